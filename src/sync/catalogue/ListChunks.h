#pragma once

namespace vitrana {

class Query;

/// Where the chunked catalogue frame reads a list's rows from, a chunk at a time.
class ListChunks
{
public:
    virtual ~ListChunks() = default;

    /// The query standing on the rows: after nextChunk() and rewind(), on the chunk's first row.
    virtual Query &rows() = 0;
    /// Opens the list; returns how many rows it holds, for the progress bar. Throws what the
    /// database throws.
    virtual int open() = 0;
    /// Moves on to the next chunk (the first, after open()), its first row current; returns how
    /// many rows it holds, 0 after the last. Throws what the database throws.
    virtual int nextChunk() = 0;
    /// Puts rows() back on the current chunk's first row.
    virtual void rewind() = 0;
    virtual void close() = 0;
};

} // namespace vitrana
