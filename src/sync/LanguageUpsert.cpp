#include "sync/LanguageUpsert.h"

namespace vitrana {

LanguageUpsert::LanguageUpsert(Query &target, const QString &byLanguageSql, int fixedLanguage)
    : m_target{target}
    , m_byLanguage{target.connection(), target.name(), byLanguageSql}
    , m_fixedLanguage{fixedLanguage}
{
}

bool LanguageUpsert::write(const RowWrite &row, int language)
{
    if (language != m_fixedLanguage) {
        m_byLanguage.close();
        for (const Assignment &key : row.keys)
            m_byLanguage.setParam(key.name, key.value);
        m_byLanguage.setParamInt(QStringLiteral("linguagem"), language);
        m_byLanguage.open();
        // The row found is updated where it stands, without selecting it a second time.
        if (!m_byLanguage.isEmpty())
            return upsertOpenRow(m_byLanguage, row);
    }
    return keyedUpsert(m_target, row);
}

} // namespace vitrana
