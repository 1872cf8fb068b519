/*
 * Turns a test database into comparable text lines. Table names come from information_schema in
 * name order, and each table's columns are wrapped in quote() in ordinal order. Rows are joined
 * with '|' and sorted by that same list, so two databases holding the same rows give equal dumps
 * whatever order the rows went in. firstDifference walks two dumps side by side.
 */
#include "DatabaseDump.h"

#include "TestDatabase.h"

using namespace Qt::StringLiterals;

namespace vitrana::test {

QStringList dumpDatabase(const TestDatabase &db)
{
    QStringList lines;
    const QStringList tables =
        db.scalar(u"select group_concat(table_name order by table_name) from information_schema.tables "
                  "where table_schema = database()"_s)
            .split(u',');
    for (const QString &table : tables) {
        const QString columns = db.scalar(
            u"select group_concat(concat('quote(`', column_name, '`)') order by ordinal_position) "
            "from information_schema.columns where table_schema = database() and table_name = '%1'"_s.arg(table));
        const QString rows = db.scalar(
            u"set statement group_concat_max_len = 1073741824 for "
            "select group_concat(concat_ws('|', %1) order by %1 separator '\\n') from `%2`"_s.arg(columns, table));
        for (const QString &row : rows.split(u'\n', Qt::SkipEmptyParts))
            lines << table + u": "_s + row;
    }
    return lines;
}

QString firstDifference(const QStringList &reference, const QStringList &chunked)
{
    for (qsizetype i = 0; i < std::max(reference.size(), chunked.size()); ++i) {
        // The shorter list is padded with "(none)", so an extra row at the end still shows as a
        // difference.
        const QString a = i < reference.size() ? reference[i] : u"(none)"_s;
        const QString b = i < chunked.size() ? chunked[i] : u"(none)"_s;
        if (a != b)
            return u"row by row: %1\nchunked:    %2"_s.arg(a, b);
    }
    return {};
}

} // namespace vitrana::test
