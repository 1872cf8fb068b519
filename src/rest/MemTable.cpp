// The in-memory table of text fields that the REST answers fill, with its edits, posts and change signal.
// Talks to no server: it holds what the WooCommerce REST API answered.
#include "rest/MemTable.h"

#include "text/Error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// Turns one JSON member into field text; null and undefined reach the default branch and give
// empty text, while 19.99 gives "19.99" through the shortest round-trip form below.
QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers (ids, quantities) without a decimal part or exponent, as the shop wrote them.
        if (number == static_cast<double>(static_cast<qint64>(number)) && qAbs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        // Fractions and whole numbers beyond the limit above land here, so 1.5 gives "1.5" and
        // 1e16 gives "1e+16".
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    // Nested objects and arrays stay as compact JSON, so a caller can parse them back from the
    // field text.
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument{value.toObject()}.toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument{value.toArray()}.toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

} // namespace

// m_fixedFields is fixed here and decides whether close(), emptyTable() and loadJson() clear and
// rebuild the field list.
MemTable::MemTable(const QString &name, const QStringList &fields, QObject *parent)
    : QObject{parent}
    , m_name{name}
    , m_fields{fields}
    , m_fixedFields{!fields.isEmpty()}
{}

int MemTable::fieldIndex(const QString &field) const
{
    return static_cast<int>(m_fields.indexOf(field));
}

void MemTable::open()
{
    if (isActive())
        return;
    m_state = State::Browse;
    Q_EMIT changed();
}

// Any pending buffer is dropped without posting, and close() works on a table that is already
// closed.
void MemTable::close()
{
    m_buffer.clear();
    m_records.clear();
    if (!m_fixedFields)
        m_fields.clear();
    m_current = -1;
    m_state = State::Inactive;
    Q_EMIT changed();
}

void MemTable::setRecNo(int row)
{
    requireActive();
    // post() writes an Edit buffer into m_current, so moving the current record mid-edit would
    // overwrite a different row.
    if (m_state != State::Browse)
        throw Error{u"%1: post or cancel the pending edit first"_s.arg(m_name)};
    if (row < 0 || row >= recordCount())
        throw Error{u"%1: record %2 does not exist"_s.arg(m_name).arg(row)};
    m_current = row;
    Q_EMIT changed();
}

QString MemTable::value(const QString &field) const
{
    const int column = requireField(field);
    // Edit and Insert read the buffer, so a value set by setValue() shows before post(), even for
    // a row not stored yet.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(column);
    // In Browse on an empty table m_current is -1, which the row overload answers with empty text.
    return value(m_current, column);
}

QString MemTable::value(int row, int column) const
{
    if (row < 0 || row >= recordCount())
        return {};
    return m_records.at(row).value(column);
}

void MemTable::edit()
{
    requireActive();
    if (m_state != State::Browse)
        return;
    // With no current record there is nothing to copy, so editing turns into appending.
    if (m_current < 0) {
        append();
        return;
    }
    // The stored record stays untouched until post(), so cancel() restores it simply by dropping
    // this copy.
    m_buffer = m_records.at(m_current);
    m_state = State::Edit;
}

void MemTable::append()
{
    requireActive();
    // A pending edit is discarded first, never posted.
    cancel();
    // One empty entry per field, so setValue() can index the buffer by column.
    m_buffer = QStringList(m_fields.size());
    m_state = State::Insert;
}

void MemTable::setValue(const QString &field, const QString &text)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw Error{u"%1 is not in edit or insert mode"_s.arg(m_name)};
    m_buffer[requireField(field)] = text;
}

void MemTable::post()
{
    if (m_state == State::Edit) {
        m_records[m_current] = m_buffer;
    } else if (m_state == State::Insert) {
        m_records.append(m_buffer);
        // With 3 records, posting an insert stores index 3, makes it current and leaves
        // recordCount() at 4.
        m_current = recordCount() - 1;
    } else {
        throw Error{u"%1 is not in edit or insert mode"_s.arg(m_name)};
    }
    m_buffer.clear();
    m_state = State::Browse;
    Q_EMIT changed();
}

void MemTable::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // No changed() here: the stored records and current row are as they were.
    m_buffer.clear();
    m_state = State::Browse;
}

void MemTable::emptyTable()
{
    cancel();
    m_records.clear();
    if (!m_fixedFields)
        m_fields.clear();
    m_current = -1;
    Q_EMIT changed();
}

void MemTable::loadJson(const QJsonValue &json)
{
    // Cancelling first keeps an old buffer from being posted into the new records.
    cancel();
    m_records.clear();
    if (!m_fixedFields)
        m_fields.clear();
    // A closed table opens; an open one is in Browse after cancel().
    if (m_state == State::Inactive)
        m_state = State::Browse;

    QJsonArray elements;
    // Anything other than an object or array leaves elements empty and the table with no records.
    if (json.isObject())
        elements.append(json);
    else if (json.isArray())
        elements = json.toArray();

    // Fields are the union of all elements' keys, sorted: [{"id":1},{"name":"x","id":2}] gives
    // fields id, name and records ["1",""] and ["2","x"].
    if (!m_fixedFields) {
        for (const QJsonValue element : std::as_const(elements)) {
            const QJsonObject object = element.toObject();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it)
                if (!m_fields.contains(it.key()))
                    m_fields.append(it.key());
        }
        m_fields.sort();
    }
    for (const QJsonValue element : std::as_const(elements)) {
        const QJsonObject object = element.toObject();
        // toObject() of a non-object element is empty, so its record holds only empty texts.
        QStringList record(m_fields.size());
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            const auto member = object.constFind(m_fields.at(i));
            if (member != object.constEnd())
                record[i] = jsonText(*member);
        }
        m_records.append(record);
    }
    // The first record becomes current, or -1 when there are none.
    m_current = m_records.isEmpty() ? -1 : 0;
    Q_EMIT changed();
}

void MemTable::requireActive() const
{
    if (!isActive())
        throw Error{u"%1 is closed"_s.arg(m_name)};
}

int MemTable::requireField(const QString &field) const
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw Error{u"%1: field '%2' not found"_s.arg(m_name, field)};
    return index;
}

} // namespace vitrana
