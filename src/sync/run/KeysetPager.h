#pragma once

#include "data/KeyedUpsert.h"
#include "data/Value.h"

#include <QList>
#include <QString>

namespace vitrana {

class Connection;
class Query;

/// A list read a page at a time in the order of its unique integer key (keyset paging), so that
/// however long the list is (years of shop orders on a first run, the whole catalogue) only one
/// page of it is in memory. A page starts after the last key of the page before, not at an
/// offset, so rows flagged meanwhile shift nothing. The list's text ends in its where clause; each
/// page is the text keysetPage (data/SqlBuilders.h) writes from it, its `:apos` below every key on
/// the first page and the last key of the page before on the next. A list that is a union is paged
/// select by select and the union's first rows kept. A page is read only after a full one. The
/// whole list is counted (count()) by the server only when the first page is full, through
/// countRows (below) over the list's own text (countingSelect).
///
/// The pages are read into a query the caller names (the list itself, or a query of its own made
/// with the list's text); its other parameters keep their values, and it gets its own text back
/// when the pager ends.
class KeysetPager
{
public:
    /// @param page the query the pages are read into; its text is the list's, its parameters
    ///        assigned.
    /// @param key the list's unique integer key as the text qualifies it ("produto.codigo"); the
    ///        rows name it by its last part ("codigo").
    /// @param size rows to a page, at least 1.
    KeysetPager(Query &page, const QString &key, int size);
    ~KeysetPager();
    KeysetPager(const KeysetPager &) = delete;
    KeysetPager &operator=(const KeysetPager &) = delete;

    /// Opens the first page, on its first row; false when the list holds no row. Throws what the
    /// database throws.
    bool openFirst();
    /// Opens the page after the one held, on its first row; false when there is none (the page
    /// held was not full, or the next one is empty). Throws what the database throws.
    bool openNext();
    /// The rows of the whole list, once openFirst() ran: the first page's own count when it is not
    /// full, otherwise what the server counts. Throws what the database throws.
    int count() const;
    /// The keys of the page held, in its order.
    QList<qint64> keys() const;

private:
    /// Reads the page after @p key.
    void openAfter(const Value &key);

    Query &m_page;
    QString m_text;
    QString m_keyField;
    int m_size;
    int m_firstPageRows{0};
};

/// The rows @p list would hold with these parameter values, counted by the server with the
/// list's own text (see countingSelect). Throws what the database throws.
int countRows(const Query &list, const QList<Assignment> &params = {});

/// The rows @p select would return on @p connection with these parameter values, counted by the
/// server in one statement, `select count(*) as total from ...` (see countingSelect); @p name
/// names the statement in errors. Throws what the database throws.
int countRows(Connection &connection, const QString &name, const QString &select, const QList<Assignment> &params = {});

} // namespace vitrana
