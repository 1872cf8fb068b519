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
        RowWrite byLanguage = row;
        byLanguage.keys << Assignment{QStringLiteral("linguagem"), Value{qint64{language}}};
        m_byLanguage.close();
        for (const Assignment &key : std::as_const(byLanguage.keys))
            m_byLanguage.setParam(key.name, key.value);
        m_byLanguage.open();
        if (!m_byLanguage.isEmpty())
            return keyedUpsert(m_byLanguage, byLanguage);
    }
    return keyedUpsert(m_target, row);
}

} // namespace vitrana
