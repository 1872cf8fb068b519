// The REST adapter: reloads a MemTable from each JSON answer its RestResponse takes.
// Talks to no server.
#include "rest/RestAdapter.h"

#include "rest/MemTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vitrana {

RestAdapter::RestAdapter(MemTable &table, const QString &rootElement)
    : m_table{table}
    , m_rootElement{rootElement}
{}

void RestAdapter::setActive(bool active)
{
    m_active = active;
    if (!active)
        m_table.emptyTable();
}

void RestAdapter::reload(const QJsonDocument &document)
{
    if (!m_active)
        return;
    QJsonValue records;
    if (document.isObject())
        records = m_rootElement.isEmpty() ? QJsonValue{document.object()} : document.object().value(m_rootElement);
    else if (document.isArray() && m_rootElement.isEmpty())
        records = document.array();
    m_table.loadJson(records);
}

} // namespace vitrana
