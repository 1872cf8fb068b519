// The keyset pager: reads a list a page at a time, by key, and counts a list's rows on its server.
// Talks to the server of the list: the ERP's (con) or the shop's (con_externo).
#include "sync/run/KeysetPager.h"

#include "data/Query.h"
#include "data/SqlBuilders.h"
#include "data/SqlParams.h"
#include "data/ValueReading.h"

#include <algorithm>
#include <limits>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

const QString afterKey = u"apos"_s;

} // namespace

KeysetPager::KeysetPager(Query &page, const QString &key, int size)
    : m_page{page}
    , m_text{page.sql()}
    , m_keyField{key.section(u'.', -1)}
    , m_size{std::max(1, size)}
{
    // The list's parameters keep their values across the change of text.
    m_page.setSql(keysetPage(m_text, key, m_size, afterKey));
}

KeysetPager::~KeysetPager()
{
    m_page.setSql(m_text);
}

bool KeysetPager::openFirst()
{
    openAfter(Value{std::numeric_limits<qint64>::min()});
    m_firstPageRows = m_page.rowCount();
    return m_firstPageRows > 0;
}

bool KeysetPager::openNext()
{
    const int rows = m_page.rowCount();
    if (rows < m_size)
        return false;
    openAfter(m_page.valueAt(rows - 1, m_keyField));
    return !m_page.isEmpty();
}

int KeysetPager::count() const
{
    if (m_firstPageRows < m_size)
        return m_firstPageRows;
    QList<Assignment> params;
    for (const QString &name : parseSql(m_text).names)
        params << Assignment{name, m_page.param(name)};
    return countRows(m_page.connection(), m_page.name(), m_text, params);
}

QList<qint64> KeysetPager::keys() const
{
    QList<qint64> keys;
    for (int row = 0; row < m_page.rowCount(); ++row)
        keys << integerOrZero(m_page.valueAt(row, m_keyField));
    return keys;
}

void KeysetPager::openAfter(const Value &key)
{
    m_page.close();
    m_page.setParam(afterKey, key);
    m_page.open();
    m_page.first();
}

int countRows(const Query &list, const QList<Assignment> &params)
{
    return countRows(list.connection(), list.name(), list.sql(), params);
}

int countRows(Connection &connection, const QString &name, const QString &select, const QList<Assignment> &params)
{
    Query counter{connection, name, countingSelect(select)};
    for (const Assignment &param : params)
        counter.setParam(param.name, param.value);
    counter.open();
    return static_cast<int>(counter.asInteger(u"total"_s));
}

} // namespace vitrana
