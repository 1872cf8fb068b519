// A short catalogue list read whole, in its own order, and handed out a chunk at a time.
// Reads the ERP server (con), whose catalogue lists these are.
#include "sync/catalogue/WholeListChunks.h"

#include "data/Query.h"

#include <algorithm>

namespace vitrana {

WholeListChunks::WholeListChunks(Query &list, int chunk)
    : m_list{list}
    , m_chunk{std::max(1, chunk)}
{}

int WholeListChunks::open()
{
    m_list.open();
    m_list.first();
    m_total = m_list.rowCount();
    m_start = 0;
    m_rows = 0;
    return m_total;
}

int WholeListChunks::nextChunk()
{
    m_start += m_rows;
    m_rows = std::clamp(m_total - m_start, 0, m_chunk);
    rewind();
    return m_rows;
}

void WholeListChunks::rewind()
{
    if (m_rows == 0)
        return;
    m_list.first();
    for (int i = 0; i < m_start; ++i)
        m_list.next();
}

void WholeListChunks::close()
{
    m_list.close();
}

} // namespace vitrana
