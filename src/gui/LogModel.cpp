#include "gui/LogModel.h"

#include "sync/LogBook.h"

namespace vitrana {

namespace {

const char *const columnNames[] = {"data", "hora", "descricao", "monitor"};

} // namespace

LogModel::LogModel(LogBook &book, QObject *parent)
    : QAbstractTableModel{parent}
    , m_book{book}
{
}

int LogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_book.qlog().rowCount();
}

int LogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant LogModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const QString column = QString::fromLatin1(columnNames[index.column()]);
    const Value value = m_book.qlog().valueAt(index.row(), column);
    if (const auto *date = std::get_if<QDate>(&value))
        return date->toString(QStringLiteral("dd/MM/yyyy"));
    if (const auto *time = std::get_if<QTime>(&value))
        return time->toString(QStringLiteral("hh:mm"));
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *number = std::get_if<qint64>(&value))
        return *number;
    return {};
}

QVariant LogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 4)
        return {};
    return QString::fromLatin1(columnNames[section]);
}

QString LogModel::description(int row) const
{
    const Value value = m_book.qlog().valueAt(row, QStringLiteral("descricao"));
    const auto *text = std::get_if<QString>(&value);
    return text ? *text : QString{};
}

} // namespace vitrana
