// Parameter binding: one execution's values, or many rows column by column, into the client library's binds.
// Talks to no server: Connection sends what is bound here.
#include "data/ClientLibrary.h"

#include <cstring>

namespace vitrana {

namespace {

/// Points @p bind at @p value, copied into @p slot in the type the value has.
void bindParam(const Value &value, ParamSlot &slot, MYSQL_BIND &bind)
{
    // Zeroing the bind first means every field a branch below leaves unset stays zero: a NULL
    // value ends with only its buffer_type set, and fixed-size numbers carry no length pointer.
    std::memset(&bind, 0, sizeof bind);
    // Shared tail of the three time branches: the caller has already filled slot.time, and the
    // bind points at it with its fixed size.
    auto setTime = [&](enum_field_types type, enum_mysql_timestamp_type kind) {
        bind.buffer_type = type;
        slot.time.time_type = kind;
        bind.buffer = &slot.time;
        bind.buffer_length = sizeof slot.time;
    };
    if (const auto *i = std::get_if<qint64>(&value)) {
        slot.integer = *i;
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &slot.integer;
    } else if (const auto *d = std::get_if<double>(&value)) {
        slot.number = *d;
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &slot.number;
    } else if (const auto *s = std::get_if<QString>(&value)) {
        // The UTF-8 bytes live in the slot, so bind.buffer stays valid as long as the slot does,
        // whatever happens to the caller's QString. The length counts bytes, not characters: "é"
        // gives 2.
        slot.bytes = s->toUtf8();
        slot.length = static_cast<unsigned long>(slot.bytes.size());
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = slot.bytes.data();
        bind.buffer_length = slot.length;
        bind.length = &slot.length;
    } else if (const auto *b = std::get_if<QByteArray>(&value)) {
        // Bytes are copied into the slot the same way and sent as a BLOB rather than as text.
        slot.bytes = *b;
        slot.length = static_cast<unsigned long>(slot.bytes.size());
        bind.buffer_type = MYSQL_TYPE_BLOB;
        bind.buffer = slot.bytes.data();
        bind.buffer_length = slot.length;
        bind.length = &slot.length;
    } else if (const auto *date = std::get_if<QDate>(&value); date && date->isValid()) {
        slot.time.year = static_cast<unsigned>(date->year());
        slot.time.month = static_cast<unsigned>(date->month());
        slot.time.day = static_cast<unsigned>(date->day());
        setTime(MYSQL_TYPE_DATE, MYSQL_TIMESTAMP_DATE);
    } else if (const auto *t = std::get_if<QTime>(&value); t && t->isValid()) {
        slot.time.hour = static_cast<unsigned>(t->hour());
        slot.time.minute = static_cast<unsigned>(t->minute());
        slot.time.second = static_cast<unsigned>(t->second());
        setTime(MYSQL_TYPE_TIME, MYSQL_TIMESTAMP_TIME);
    } else if (const auto *dt = std::get_if<QDateTime>(&value); dt && dt->isValid()) {
        const QDate day = dt->date();
        const QTime clock = dt->time();
        slot.time.year = static_cast<unsigned>(day.year());
        slot.time.month = static_cast<unsigned>(day.month());
        slot.time.day = static_cast<unsigned>(day.day());
        slot.time.hour = static_cast<unsigned>(clock.hour());
        slot.time.minute = static_cast<unsigned>(clock.minute());
        slot.time.second = static_cast<unsigned>(clock.second());
        // Milliseconds become microseconds: 250 ms gives a second_part of 250000.
        slot.time.second_part = static_cast<unsigned long>(clock.msec()) * 1000;
        setTime(MYSQL_TYPE_DATETIME, MYSQL_TIMESTAMP_DATETIME);
    } else {
        // Reached by the empty Value and by invalid temporal values.
        bind.buffer_type = MYSQL_TYPE_NULL;
    }
}

} // namespace

// Both vectors are sized once here and never resized, so the pointers each bind holds into its
// slot stay valid for the object's life.
BoundParams::BoundParams(const QList<Value> &params)
    : slots(static_cast<size_t>(params.size()))
    , binds(static_cast<size_t>(params.size()))
{
    for (size_t i = 0; i < slots.size(); ++i)
        bindParam(params[static_cast<qsizetype>(i)], slots[i], binds[i]);
}

// Only text and blob bytes count; numbers and times add nothing, so a row of integers reports 0.
qsizetype BoundParams::bytes() const
{
    qsizetype total = 0;
    for (const ParamSlot &slot : slots)
        total += slot.bytes.size();
    return total;
}

// Binds all rows column-wise, with one MYSQL_BIND per column over arrays of every row's values.
// Returns false when a row's width differs from the first row's, or when a column holds two types
// (an integer in one row, text in another). rows must not be empty, since first() is read.
bool ArrayParams::bind(const QList<QList<Value>> &rows)
{
    const size_t count = static_cast<size_t>(rows.size());
    const size_t width = static_cast<size_t>(rows.first().size());
    // Scratch space: each value is first bound alone, to learn its type and its converted bytes,
    // before being gathered into the column arrays.
    std::vector<ParamSlot> cells(count * width);
    std::vector<MYSQL_BIND> single(count * width);
    // Columns start NULL-typed, so the first non-NULL value in a column fixes that column's type.
    binds.assign(width, MYSQL_BIND{});
    for (MYSQL_BIND &bind : binds)
        bind.buffer_type = MYSQL_TYPE_NULL; // until a row holds a value
    for (size_t r = 0; r < count; ++r) {
        const QList<Value> &row = rows[static_cast<qsizetype>(r)];
        if (static_cast<size_t>(row.size()) != width)
            return false;
        for (size_t c = 0; c < width; ++c) {
            MYSQL_BIND &b = single[r * width + c];
            bindParam(row[static_cast<qsizetype>(c)], cells[r * width + c], b);
            if (b.buffer_type == MYSQL_TYPE_NULL)
                continue;
            if (binds[c].buffer_type == MYSQL_TYPE_NULL)
                binds[c].buffer_type = b.buffer_type;
            else if (binds[c].buffer_type != b.buffer_type)
                return false;
        }
    }
    columns.assign(width, Column{});
    for (size_t c = 0; c < width; ++c) {
        Column &column = columns[c];
        MYSQL_BIND &bind = binds[c];
        // Each row gets an indicator: NONE sends the value, NULL overrides whatever sits in that
        // row's array entry.
        column.indicators.assign(count, STMT_INDICATOR_NONE);
        if (bind.buffer_type == MYSQL_TYPE_NULL)
            bind.buffer_type = MYSQL_TYPE_STRING; // NULL in every row
        for (size_t r = 0; r < count; ++r) {
            ParamSlot &cell = cells[r * width + c];
            // A NULL row still pushes its cell's untouched contents into the type's array, so row
            // r sits at index r in every array.
            const bool isNull = single[r * width + c].buffer_type == MYSQL_TYPE_NULL;
            if (isNull)
                column.indicators[r] = STMT_INDICATOR_NULL;
            switch (bind.buffer_type) {
            case MYSQL_TYPE_LONGLONG:
                column.integers.push_back(cell.integer);
                break;
            case MYSQL_TYPE_DOUBLE:
                column.numbers.push_back(cell.number);
                break;
            case MYSQL_TYPE_STRING:
            case MYSQL_TYPE_BLOB:
                column.lengths.push_back(cell.length);
                // Moving the bytes into the column makes the pointers built below point at memory
                // that columns owns, not at scratch cells freed on return.
                column.bytes.push_back(std::move(cell.bytes));
                break;
            default:
                column.times.push_back(cell.time);
                break;
            }
        }
        // Values of variable length and dates go as an array of pointers, one per row.
        static char empty[1] = {0};
        // Pointers are taken only after every push to bytes or times is done, so no later
        // reallocation can move them. Only one of the two lists is filled for a given column.
        for (QByteArray &bytes : column.bytes)
            column.pointers.push_back(bytes.isEmpty() ? empty : bytes.data());
        for (MYSQL_TIME &time : column.times)
            column.pointers.push_back(reinterpret_cast<char *>(&time));
        bind.u.indicator = column.indicators.data();
        switch (bind.buffer_type) {
        // Integers and doubles go as contiguous arrays; text, blobs and times go as arrays of
        // pointers, one per row.
        case MYSQL_TYPE_LONGLONG:
            bind.buffer = column.integers.data();
            break;
        case MYSQL_TYPE_DOUBLE:
            bind.buffer = column.numbers.data();
            break;
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_BLOB:
            bind.buffer = column.pointers.data();
            bind.length = column.lengths.data();
            break;
        default:
            bind.buffer = column.pointers.data();
            bind.buffer_length = sizeof(MYSQL_TIME);
            break;
        }
    }
    return true;
}

} // namespace vitrana
