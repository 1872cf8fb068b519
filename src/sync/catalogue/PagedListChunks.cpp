#include "sync/catalogue/PagedListChunks.h"

#include "sync/run/ListCount.h"

#include <algorithm>
#include <limits>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

/// The list's text for one page; %1 is the key column.
const QString pageSql = u"\nand %1 > :apos\norder by %1\nlimit %2"_s;
const QString afterKey = u"apos"_s;

} // namespace

PagedListChunks::PagedListChunks(const Query &list, QList<Assignment> params, const QString &key, int chunk)
    : m_list{list}
    , m_params{std::move(params)}
    , m_keyField{key.section(u'.', -1)}
    , m_chunk{std::max(1, chunk)}
    , m_page{list.connection(), list.name(), list.sql() + pageSql.arg(key).arg(m_chunk)}
{
}

int PagedListChunks::open()
{
    for (const Assignment &param : std::as_const(m_params))
        m_page.setParam(param.name, param.value);
    m_page.setParamInt(afterKey, std::numeric_limits<qint64>::min());
    m_page.open();
    m_started = false;
    const int rows = m_page.rowCount();
    return rows < m_chunk ? rows : countRows(m_list, m_params);
}

int PagedListChunks::nextChunk()
{
    if (!m_page.isOpen())
        return 0;
    if (m_started) {
        if (m_page.rowCount() < m_chunk)
            return 0;
        m_page.first();
        for (int i = 1; i < m_page.rowCount(); ++i)
            m_page.next();
        const qint64 last = m_page.asInteger(m_keyField);
        m_page.close();
        m_page.setParamInt(afterKey, last);
        m_page.open();
    }
    m_started = true;
    m_page.first();
    return m_page.rowCount();
}

void PagedListChunks::rewind()
{
    m_page.first();
}

void PagedListChunks::close()
{
    m_page.close();
}

} // namespace vitrana
