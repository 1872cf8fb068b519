#pragma once

#include <QString>

namespace vitrana {

class Query;

/// A list query read a page at a time in the order of its key, each page loaded into the list
/// query itself, so that the rows of a long list (years of shop orders on a first run) are never
/// all in memory at once. A page starts after the last key of the page before (not at an offset),
/// so rows flagged meanwhile shift nothing.
///
/// The list's own text stays its text: the pages and the count run texts built from it, and the
/// list gets its own text back when this ends.
class KeyPages
{
public:
    /// @param list the list query, its parameters assigned; its text ends in its where clause.
    /// @param table the table whose key @p key orders the pages.
    /// @param size the rows of a page, at least 1.
    KeyPages(Query &list, QString table, QString key, int size);
    ~KeyPages();
    KeyPages(const KeyPages &) = delete;
    KeyPages &operator=(const KeyPages &) = delete;

    /// Opens the list on its first page and returns the rows of the whole list: the page's own
    /// count when it is not full, otherwise what the server counts. Throws what the database throws.
    int openFirst();
    /// Opens the list on the page after the one it holds; false when there is none. Throws what
    /// the database throws.
    bool openNext();

private:
    Query &m_list;
    QString m_text;
    QString m_table;
    QString m_key;
    int m_size;
};

} // namespace vitrana
