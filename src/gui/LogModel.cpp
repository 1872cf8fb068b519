// The activity log rows for the log grid, copied, so that a run's reconnection leaves the grid as it was.
// Talks to no server: it shows what LogBook read from the ERP server (con).
#include "gui/LogModel.h"

#include "data/ValueReading.h"
#include "sync/LogBook.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

const char *const columnNames[] = {"data", "hora", "descricao", "monitor"};
constexpr int descricaoColumn = 2;

QVariant shown(const Value &value)
{
    if (const auto *date = std::get_if<QDate>(&value))
        return date->toString(u"dd/MM/yyyy"_s);
    if (const auto *time = std::get_if<QTime>(&value))
        return time->toString(u"hh:mm"_s);
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *number = std::get_if<qint64>(&value))
        return *number;
    return {};
}

} // namespace

LogModel::LogModel(LogBook &book, QObject *parent)
    : QAbstractTableModel{parent}
    , m_book{book}
{}

void LogModel::takeRows() noexcept
{
    m_rows.clear();
    const Query &list = m_book.qlog();
    if (!list.isOpen())
        return;
    try {
        for (int r = 0; r < list.rowCount(); ++r) {
            Row row;
            if (const std::optional<qint64> codigo = heldInteger(list.valueAt(r, u"codigo"_s)))
                row.codigo = *codigo;
            for (int c = 0; c < 4; ++c)
                row.cells[c] = shown(list.valueAt(r, QString::fromLatin1(columnNames[c])));
            m_rows << row;
        }
    } catch (const std::exception &) {
        // The list holds its fixed columns once open; should it not, the grid stays empty.
        m_rows.clear();
    }
}

int LogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant LogModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return m_rows[index.row()].cells[index.column()];
}

QVariant LogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 4)
        return {};
    return QString::fromLatin1(columnNames[section]);
}

QString LogModel::description(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].cells[descricaoColumn].toString() : QString{};
}

qint64 LogModel::key(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].codigo : -1;
}

int LogModel::rowOf(qint64 key) const
{
    if (key < 0)
        return -1;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].codigo == key)
            return r;
    }
    return -1;
}

} // namespace vitrana
