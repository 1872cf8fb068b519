#pragma once

#include "data/KeyedUpsert.h"
#include "data/Query.h"
#include "sync/catalogue/ListChunks.h"
#include "sync/run/KeysetPager.h"

#include <QList>
#include <QString>

namespace vitrana {

/// A list read a page at a time in the order of its key (KeysetPager), each page a chunk, so that
/// memory stays flat however long the list is. Its length is counted only when it does not fit in
/// one page.
class PagedListChunks : public ListChunks
{
public:
    /// @param list the list whose text (ending in its where clause) and name the pages take; it
    ///        is not itself opened
    /// @param params the list's parameter values
    /// @param key the list's unique integer key column, as the text qualifies it ("produto.codigo")
    /// @param chunk rows to a page, at least 1
    PagedListChunks(const Query &list, QList<Assignment> params, const QString &key, int chunk);

    Query &rows() override { return m_page; }
    int open() override;
    int nextChunk() override;
    void rewind() override;
    void close() override;

private:
    QList<Assignment> m_params;
    Query m_page;
    KeysetPager m_pages;
    bool m_started{false};
};

} // namespace vitrana
