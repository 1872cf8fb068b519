// Result decoding: a statement's result columns described, fetched and read into values.
// Reads the rows from the server the statement ran on: the ERP's (con) or the shop's (con_externo).
#include "data/ClientLibrary.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

Field describe(const MYSQL_FIELD &f)
{
    Field field;
    field.name = fromC(f.name);
    field.orgName = fromC(f.org_name);
    field.orgTable = fromC(f.org_table);
    field.database = fromC(f.db);
    field.primaryKey = (f.flags & PRI_KEY_FLAG) != 0;
    field.autoIncrement = (f.flags & AUTO_INCREMENT_FLAG) != 0;
    // Field::binary is set from the character set number alone, whatever the column type;
    // readColumn then returns such Text and Blob columns as QByteArray instead of decoding them as
    // UTF-8.
    field.binary = f.charsetnr == 63;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        field.kind = Field::Kind::Integer;
        break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        field.kind = Field::Kind::Number;
        break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        field.kind = Field::Kind::Decimal;
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        field.kind = Field::Kind::Date;
        break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        field.kind = Field::Kind::DateTime;
        break;
    case MYSQL_TYPE_TIME:
        field.kind = Field::Kind::Time;
        break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        field.kind = Field::Kind::Blob;
        break;
    // Any type not listed above, such as CHAR, VARCHAR or ENUM, is treated as text and gets a
    // character width.
    default: {
        field.kind = Field::Kind::Text;
        const MARIADB_CHARSET_INFO *cs = mariadb_get_charset_by_nr(f.charsetnr);
        // f.length counts bytes, so dividing by the widest character of the column's charset gives
        // characters: a VARCHAR(50) in a four-byte charset reports 200 and yields width 50; an
        // unknown charset or a zero char_maxlen divides by 1.
        const unsigned perChar = cs && cs->char_maxlen > 0 ? cs->char_maxlen : 1;
        field.width = static_cast<int>(f.length / perChar);
        break;
    }
    }
    return field;
}

/// Storage that one result column is fetched into.
struct ColumnSlot
{
    // A fetch writes only the member that matches the bind's buffer type; isNull, error and length
    // are filled for every column.
    qint64 integer{0};
    double number{0};
    MYSQL_TIME time{};
    QByteArray bytes;
    unsigned long length{0};
    my_bool isNull{0};
    my_bool error{0};
};

/// Points @p bind at @p cell in the buffer type that suits the column.
void bindColumn(const MYSQL_FIELD &f, const Field &field, ColumnSlot &cell, MYSQL_BIND &bind)
{
    // Zeroing first clears every bind member not set below, such as is_unsigned for non-integer
    // columns.
    std::memset(&bind, 0, sizeof bind);
    bind.is_null = &cell.isNull;
    bind.error = &cell.error;
    bind.length = &cell.length;
    switch (field.kind) {
    case Field::Kind::Integer:
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &cell.integer;
        bind.is_unsigned = (f.flags & UNSIGNED_FLAG) != 0;
        break;
    case Field::Kind::Number:
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &cell.number;
        break;
    case Field::Kind::Date:
    case Field::Kind::DateTime:
    case Field::Kind::Time:
        // Date, DateTime and Time columns share the MYSQL_TIME buffer; the buffer type follows the
        // server type so that the library fills the matching parts of it.
        bind.buffer_type = f.type == MYSQL_TYPE_TIME                                   ? MYSQL_TYPE_TIME
                           : f.type == MYSQL_TYPE_DATE || f.type == MYSQL_TYPE_NEWDATE ? MYSQL_TYPE_DATE
                                                                                       : MYSQL_TYPE_DATETIME;
        bind.buffer = &cell.time;
        bind.buffer_length = sizeof cell.time;
        break;
    // Decimal, Text and Blob columns are fetched as strings, so a decimal keeps its exact digits.
    default:
        // Taking at least one byte keeps data() pointing at a real buffer when every value in the
        // column is empty or NULL; a longer value is reported as truncation, which fetchRows
        // handles.
        cell.bytes.resize(static_cast<qsizetype>(std::max<unsigned long>(f.max_length, 1)));
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = cell.bytes.data();
        bind.buffer_length = static_cast<unsigned long>(cell.bytes.size());
        break;
    }
}

Value readColumn(const Field &field, const ColumnSlot &slot)
{
    // NULL is checked first, because the buffers may still hold a previous row's value.
    if (slot.isNull)
        return {};
    switch (field.kind) {
    case Field::Kind::Integer:
        return slot.integer;
    case Field::Kind::Number:
        return slot.number;
    case Field::Kind::Date:
        if (slot.time.year == 0 && slot.time.month == 0 && slot.time.day == 0)
            return {}; // a zero date has no calendar value
        return QDate{static_cast<int>(slot.time.year), static_cast<int>(slot.time.month),
                     static_cast<int>(slot.time.day)};
    case Field::Kind::DateTime:
        if (slot.time.year == 0 && slot.time.month == 0 && slot.time.day == 0)
            return {};
        // second_part holds microseconds, so dividing by 1000 gives milliseconds: 123456 becomes
        // 123.
        return naiveDateTime(QDate{static_cast<int>(slot.time.year), static_cast<int>(slot.time.month),
                                   static_cast<int>(slot.time.day)},
                             QTime{static_cast<int>(slot.time.hour), static_cast<int>(slot.time.minute),
                                   static_cast<int>(slot.time.second), static_cast<int>(slot.time.second_part / 1000)});
    case Field::Kind::Time:
        // A TIME value can exceed a day while QTime cannot, so the hours wrap: 25:30:00 becomes
        // 01:30:00; fractional seconds are dropped.
        return QTime{static_cast<int>(slot.time.hour % 24), static_cast<int>(slot.time.minute),
                     static_cast<int>(slot.time.second)};
    case Field::Kind::Decimal:
        // Exactly slot.length bytes are taken, because the buffer may be longer than the value it
        // holds.
        return QString::fromLatin1(slot.bytes.constData(), static_cast<qsizetype>(slot.length));
    case Field::Kind::Text:
    case Field::Kind::Blob:
        if (field.binary)
            return QByteArray{slot.bytes.constData(), static_cast<qsizetype>(slot.length)};
        return QString::fromUtf8(slot.bytes.constData(), static_cast<qsizetype>(slot.length));
    }
    return {};
}

} // namespace

// Reads the whole result of an executed statement into out, replacing what it held; waited is
// restarted first so the caller measures from the start of the fetch.
void fetchRows(MYSQL_STMT *stmt, ResultSet &out, QElapsedTimer &waited)
{
    waited.restart();
    // Storing the whole result on the client makes the row count known for the reserve below.
    if (mysql_stmt_store_result(stmt))
        throw statementError(stmt);
    const unsigned columns = mysql_stmt_field_count(stmt);
    out.fields.clear();
    out.rows.clear();
    // The slots and binds must outlive the last fetch, because the library writes into them
    // through the pointers that bindColumn sets.
    std::vector<ColumnSlot> cells(columns);
    std::vector<MYSQL_BIND> resultBinds(columns);
    for (unsigned c = 0; c < columns; ++c) {
        const MYSQL_FIELD &f = stmt->fields[c];
        out.fields << describe(f);
        // back() is the Field just appended, so the bind matches its kind.
        bindColumn(f, out.fields.back(), cells[c], resultBinds[c]);
    }
    if (mysql_stmt_bind_result(stmt, resultBinds.data()))
        throw statementError(stmt);
    out.rows.reserve(static_cast<qsizetype>(mysql_stmt_num_rows(stmt)));
    for (;;) {
        // 0 means a row was fetched, 1 an error, MYSQL_NO_DATA the end, and MYSQL_DATA_TRUNCATED a
        // row in which some value did not fit its buffer.
        const int rc = mysql_stmt_fetch(stmt);
        if (rc == MYSQL_NO_DATA)
            break;
        if (rc == 1)
            throw statementError(stmt);
        if (rc == MYSQL_DATA_TRUNCATED) {
            // The buffers are sized from the lengths the client library measured; a longer value
            // would be read past its buffer.
            for (unsigned c = 0; c < columns; ++c) {
                // The columns whose error flag the library set are the truncated ones; when none
                // is set, the row is read as usual.
                if (cells[c].error)
                    throw DbError{
                        u"Column %1 holds a value longer than the %2 bytes announced for it"_s.arg(out.fields[c].name)
                            .arg(cells[c].bytes.size())};
            }
        }
        QList<Value> row;
        row.reserve(columns);
        // Each row is copied out of the slots, since the next fetch overwrites them.
        for (unsigned c = 0; c < columns; ++c)
            row << readColumn(out.fields[c], cells[c]);
        out.rows << std::move(row);
    }
    // The stored rows are released only after every row has been copied into out.
    mysql_stmt_free_result(stmt);
}

} // namespace vitrana
