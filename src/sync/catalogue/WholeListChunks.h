#pragma once

#include "sync/catalogue/ListChunks.h"

namespace vitrana {

/// A list read whole, in its own order, and handed out a chunk at a time: for the short lists
/// (brands, units, groups, subgroups), whose order decides which of two subgroups that share a
/// category wins and which rows are flagged before a failing one.
class WholeListChunks : public ListChunks
{
public:
    /// @param chunk rows to a chunk, at least 1
    WholeListChunks(Query &list, int chunk);

    Query &rows() override { return m_list; }
    int open() override;
    int nextChunk() override;
    void rewind() override;
    void close() override;

private:
    Query &m_list;
    int m_chunk;
    int m_total{0};
    int m_start{0};
    int m_rows{0};
};

} // namespace vitrana
