/*
 * Pages a list query by its key: the constructor saves the list's text, openFirst appends a key
 * condition, an order and a limit and counts the whole list, openNext reopens with the last key
 * read as :apos, and the destructor puts the saved text back.
 */
#include "sync/run/KeyPages.h"

#include "data/Query.h"
#include "data/SqlParams.h"

#include <algorithm>
#include <limits>

namespace vitrana {

KeyPages::KeyPages(Query &list, QString table, QString key, int size)
    : m_list{list}
    , m_text{list.sql()}
    , m_table{std::move(table)}
    , m_key{std::move(key)}
    , m_size{std::max(1, size)}
{
}

KeyPages::~KeyPages()
{
    m_list.setSql(m_text);
}

int KeyPages::openFirst()
{
    const QString column = m_table + u'.' + m_key;
    // The list's parameters keep their values across the change of text.
    m_list.setSql(m_text + QStringLiteral("\nand %1 > :apos\norder by %1\nlimit %2").arg(column).arg(m_size));
    // The lowest qint64 puts the first page below every key.
    m_list.setParamInt(QStringLiteral("apos"), std::numeric_limits<qint64>::min());
    m_list.open();
    m_list.first();
    // A short page is the whole list, so no count runs: size 500 and 120 rows gives 120.
    if (m_list.rowCount() < m_size)
        return m_list.rowCount();
    Query count{m_list.connection(), m_list.name() + QStringLiteral("contagem"),
                QStringLiteral("select count(*) as total from (\n%1\n) as lista").arg(m_text)};
    for (const QString &name : parseSql(m_text).names)
        count.setParam(name, m_list.param(name));
    count.open();
    return static_cast<int>(count.asInteger(QStringLiteral("total")));
}

bool KeyPages::openNext()
{
    if (m_list.rowCount() < m_size)
        return false;
    const Value last = m_list.valueAt(m_list.rowCount() - 1, m_key);
    m_list.close();
    m_list.setParam(QStringLiteral("apos"), last);
    m_list.open();
    m_list.first();
    return !m_list.isEmpty();
}

} // namespace vitrana
