#pragma once

#include "data/KeyedUpsert.h"
#include "data/Query.h"

#include <QString>

namespace vitrana {

/// A shop description table whose fixed lookup names one language while the phase may write
/// another (the configured one). The fixed lookup alone never finds a row written in another
/// language again, so a repeated upload would insert it a second time (a duplicate row or a key
/// violation), and it would relabel the fixed language's row, which that language then lacks.
/// This target writes the row of the language written: through the fixed lookup when the two
/// are the same, otherwise by looking the row up in that language, updating it when found and
/// adding it when not. Rows of other languages are left alone.
///
/// Lives for one phase: it holds a second statement on the target's connection, which closing
/// that connection closes as well.
class LanguageUpsert
{
public:
    /// @param target the query with the fixed lookup; its text is not touched.
    /// @param byLanguageSql the same select with the language as the parameter `linguagem`.
    /// @param fixedLanguage the language the target's own text selects.
    LanguageUpsert(Query &target, const QString &byLanguageSql, int fixedLanguage);

    /// Writes @p row (whose columns assign `language_id` = @p language) as a keyed upsert.
    /// Returns true when a row was appended. Throws what the database throws.
    bool write(const RowWrite &row, int language);

private:
    Query &m_target;
    Query m_byLanguage;
    int m_fixedLanguage;
};

} // namespace vitrana
