// A catalogue list read a page at a time by its key, each page a chunk.
// Reads the ERP server (con), whose catalogue lists these are.
#include "sync/catalogue/PagedListChunks.h"

namespace vitrana {

PagedListChunks::PagedListChunks(const Query &list, QList<Assignment> params, const QString &key, int chunk)
    : m_params{std::move(params)}
    , m_page{list.connection(), list.name(), list.sql()}
    , m_pages{m_page, key, chunk}
{}

int PagedListChunks::open()
{
    for (const Assignment &param : std::as_const(m_params))
        m_page.setParam(param.name, param.value);
    m_pages.openFirst();
    m_started = false;
    return m_pages.count();
}

int PagedListChunks::nextChunk()
{
    if (!m_page.isOpen())
        return 0;
    if (m_started && !m_pages.openNext())
        return 0;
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
