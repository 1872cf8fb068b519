#pragma once

// The data layer's own view of MariaDB Connector/C: the one header that includes the client
// library, for the sources of src/data only (no public header of the folder includes it).

#include "data/DbError.h"
#include "data/ResultSet.h"
#include "data/Value.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <errmsg.h>
#include <mariadb_ctype.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <vector>

class QElapsedTimer;

namespace vitrana {

/// A C string of the client library as text; empty for nullptr.
QString fromC(const char *text);

/// Errors after which the link is gone or in an unknown state; server errors (a refused login, a
/// bad statement) leave it usable.
bool breaksLink(unsigned error);

/// The last error of @p mysql, as the client library or the server gave it.
DbError linkError(MYSQL *mysql);
/// The last error of @p stmt, as the client library or the server gave it.
DbError statementError(MYSQL_STMT *stmt);

/// Storage that a bound parameter points into; lives until the statement has run.
struct ParamSlot
{
    qint64 integer{0};
    double number{0};
    QByteArray bytes;
    MYSQL_TIME time{};
    unsigned long length{0};
};

/// The parameter values of one execution, bound; the binds point into the slots.
struct BoundParams
{
    explicit BoundParams(const QList<Value> &params);

    /// Bytes of text and binary values.
    qsizetype bytes() const;

    std::vector<ParamSlot> slots;
    std::vector<MYSQL_BIND> binds;
};

/// The values of many executions, bound column by column for array execution: each parameter's
/// buffer is an array with one value (or, for texts, one pointer and one length) per row, and an
/// indicator per row says which rows hold NULL.
struct ArrayParams
{
    /// False when a parameter has values of different kinds in different rows (the server takes
    /// one type per parameter), or a row has another number of values than the first.
    bool bind(const QList<QList<Value>> &rows);

    struct Column
    {
        std::vector<qint64> integers;
        std::vector<double> numbers;
        std::vector<QByteArray> bytes;
        std::vector<char *> pointers;
        std::vector<unsigned long> lengths;
        std::vector<MYSQL_TIME> times;
        std::vector<char> indicators;
    };

    std::vector<Column> columns;
    std::vector<MYSQL_BIND> binds;
};

/// Reads the whole result of the statement just run into @p out. Throws the statement's own
/// DbError; @p waited times the wait for the rows.
void fetchRows(MYSQL_STMT *stmt, ResultSet &out, QElapsedTimer &waited);

} // namespace vitrana
