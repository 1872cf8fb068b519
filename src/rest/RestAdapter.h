#pragma once

#include <QString>

class QJsonDocument;

namespace vitrana {

class MemTable;

/// Binds a MemTable to a RestResponse: while active, every answer the response takes reloads
/// the table from the answer's JSON, from the root element where one is set.
class RestAdapter
{
public:
    /// @param rootElement member of the answer's top-level object that holds the records; empty
    ///        for the whole answer.
    explicit RestAdapter(MemTable &table, const QString &rootElement = {});

    MemTable &table() const { return m_table; }
    QString rootElement() const { return m_rootElement; }
    bool isActive() const { return m_active; }
    /// Activating takes effect with the next answer; deactivating empties the table at once.
    void setActive(bool active);

    /// When active: reloads the table from @p document, or empties it when @p document is null
    /// (an answer that is not JSON) or lacks the root element.
    void reload(const QJsonDocument &document);

private:
    MemTable &m_table;
    QString m_rootElement;
    bool m_active{true};
};

} // namespace vitrana
