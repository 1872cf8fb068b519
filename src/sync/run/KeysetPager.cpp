// The keyset pager: reads a list a page at a time, by key.
// Talks to the server of the list: the ERP's (con) or the shop's (con_externo).
#include "sync/run/KeysetPager.h"

#include "data/Query.h"
#include "data/SqlBuilders.h"
#include "data/SqlParams.h"
#include "sync/run/ListCount.h"

#include <algorithm>
#include <limits>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// What a page adds to the list's text; %1 is the key as the text qualifies it, %2 the page size.
const QString pageClause = u"\nand %1 > :apos\norder by %1\nlimit %2"_s;
const QString afterKey = u"apos"_s;
/// What closes the page of a union; %1 is the key as the rows name it, %2 the page size.
const QString unionPageClause = u"\norder by %1\nlimit %2"_s;

/// The text of a page of @p list. A union is paged select by select, each a page ahead of its
/// key, so that an index can serve each; the union's first rows are then the page.
QString pageText(const QString &list, const QString &key, const QString &keyField, int size)
{
    const QStringList selects = unionSelects(list);
    if (selects.size() == 1)
        return list + pageClause.arg(key).arg(size);
    QStringList pages;
    for (const QString &select : selects)
        pages << u'(' + select + pageClause.arg(key).arg(size) + u')';
    return pages.join(u"\nunion\n"_s) + unionPageClause.arg(keyField).arg(size);
}

} // namespace

KeysetPager::KeysetPager(Query &page, const QString &key, int size)
    : m_page{page}
    , m_text{page.sql()}
    , m_keyField{key.section(u'.', -1)}
    , m_size{std::max(1, size)}
{
    // The list's parameters keep their values across the change of text.
    m_page.setSql(pageText(m_text, key, m_keyField, m_size));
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
    for (int row = 0; row < m_page.rowCount(); ++row) {
        const Value key = m_page.valueAt(row, m_keyField);
        keys << (std::holds_alternative<qint64>(key) ? std::get<qint64>(key) : 0);
    }
    return keys;
}

void KeysetPager::openAfter(const Value &key)
{
    m_page.close();
    m_page.setParam(afterKey, key);
    m_page.open();
    m_page.first();
}

} // namespace vitrana
