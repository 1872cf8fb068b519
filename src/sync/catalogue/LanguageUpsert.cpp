// The by-language upsert: a shop description row written in its language, other languages left alone.
// Talks to the shop server (con_externo), on the target query's link.
#include "sync/catalogue/LanguageUpsert.h"

using namespace Qt::StringLiterals;

namespace vitrana {

LanguageUpsert::LanguageUpsert(Query &target, const QString &byLanguageSql, int fixedLanguage)
    : m_target{target}
    , m_byLanguage{target.connection(), target.name(), byLanguageSql}
    , m_fixedLanguage{fixedLanguage}
{}

bool LanguageUpsert::write(const RowWrite &row, int language)
{
    if (language == m_fixedLanguage)
        return keyedUpsert(m_target, row);
    m_byLanguage.close();
    for (const Assignment &key : row.keys)
        m_byLanguage.setParam(key.name, key.value);
    m_byLanguage.setParamInt(u"linguagem"_s, language);
    m_byLanguage.open();
    // The row of this language is updated where it stands, or added; a row of the fixed language
    // belongs to that language and is never taken over.
    return upsertOpenRow(m_byLanguage, row);
}

} // namespace vitrana
