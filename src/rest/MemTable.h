#pragma once

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vitrana {

/// An in-memory table of text fields, filled from JSON answers of the shop. Edits and appends
/// go to a buffer that post() writes at once; there is no required-field check. Every change
/// is announced by changed() so that a view can redraw.
class MemTable : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };

    /// @param fields the fixed fields in order; none means the table takes one field per member
    ///        of the JSON it is loaded from, in name order (a parsed JSON object keeps no other).
    explicit MemTable(const QString &name, const QStringList &fields = {}, QObject *parent = nullptr);

    QString name() const { return m_name; }
    QStringList fields() const { return m_fields; }
    bool hasFixedFields() const { return m_fixedFields; }
    /// Index of @p field, -1 when the table has no such field.
    int fieldIndex(const QString &field) const;

    State state() const { return m_state; }
    bool isActive() const { return m_state != State::Inactive; }
    /// Opens the table (empty when it was closed). No effect when it is open.
    void open();
    /// Cancels a pending edit, empties the table and closes it.
    void close();

    int recordCount() const { return static_cast<int>(m_records.size()); }
    /// Index of the current record, -1 when the table is empty or closed.
    int recNo() const { return m_current; }
    /// Makes @p row current. Throws vitrana::Error when it is out of range or an edit is pending.
    void setRecNo(int row);

    /// The text of @p field in the current record (the edit buffer while editing); empty when
    /// there is no current record. Throws vitrana::Error for an unknown field.
    QString value(const QString &field) const;
    /// The stored text at @p row, @p column; empty when out of range.
    QString value(int row, int column) const;

    /// Starts editing the current record; on an empty table, starts appending a new one instead.
    /// Throws vitrana::Error when the table is closed.
    void edit();
    /// Starts appending a new, empty record. Throws vitrana::Error when the table is closed.
    void append();
    /// Sets @p field in the edit buffer. Throws vitrana::Error outside edit or insert mode or
    /// for an unknown field.
    void setValue(const QString &field, const QString &text);
    /// Writes the edit buffer (an appended record becomes the last and current one). Throws
    /// vitrana::Error outside edit or insert mode.
    void post();
    /// Drops the edit buffer. No effect outside edit or insert mode.
    void cancel();

    /// Removes every record (and, without fixed fields, every field); the table stays open.
    void emptyTable();
    /// Empties the table, opens it and fills it from @p json: one record for an object, one per
    /// element for an array (an element that is not an object gives a record with empty fields),
    /// none for anything else. Each member fills the field of the same name as text: strings as
    /// they are, numbers and booleans in JSON notation, null as empty, objects and arrays as
    /// compact JSON text, kept whole. Members without a field are ignored; fields without a
    /// member stay empty.
    void loadJson(const QJsonValue &json);

Q_SIGNALS:
    /// The fields, the records or the current record changed.
    void changed();

private:
    void requireActive() const;
    int requireField(const QString &field) const;

    QString m_name;
    QStringList m_fields;
    bool m_fixedFields;
    State m_state{State::Inactive};
    QList<QStringList> m_records;
    int m_current{-1};
    QStringList m_buffer;
};

} // namespace vitrana
