/*
 * Creates, fills, queries and drops uniquely named databases on the test server through the MySQL
 * client library directly, so set-up and checks bypass the connection code under test. Each
 * TestDatabase operation opens a short-lived AdminLink to its own database and closes it when the
 * link goes out of scope. Server values come from environment variables, read again on each call;
 * connectSettings turns them into the settings of both sync connections.
 */
#include "TestDatabase.h"

#include "config/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <mysql.h>

#include <stdexcept>

namespace vitrana::test {

using namespace Qt::StringLiterals;

namespace {

// Throws for an unset or empty variable, so a missing server setting fails at once instead of
// connecting with defaults.
QString env(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error{std::string{name}
                                 + " is not set: run the tests through scripts/test, which starts the test server"};
    return value;
}

/// A plain client-library link for set-up work, apart from the code under test.
class AdminLink
{
public:
    explicit AdminLink(const QString &database)
    {
        const ServerValues server = TestDatabase::serverValues();
        m_mysql = mysql_init(nullptr);
        // Set before connecting so the session talks utf8mb4, like the databases created here.
        mysql_options(m_mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        const QByteArray host = server.host.toUtf8(), user = server.user.toUtf8(), password = server.password.toUtf8(),
                         db = database.toUtf8();
        // An empty name connects with no default database, as creating and dropping databases
        // need; CLIENT_MULTI_STATEMENTS lets exec send a whole schema file as one query.
        if (!mysql_real_connect(m_mysql, host.constData(), user.constData(), password.constData(),
                                db.isEmpty() ? nullptr : db.constData(), static_cast<unsigned>(server.port), nullptr,
                                CLIENT_MULTI_STATEMENTS))
            fail("connect");
    }
    ~AdminLink() { mysql_close(m_mysql); }

    void exec(const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (mysql_real_query(m_mysql, text.constData(), static_cast<unsigned long>(text.size())))
            fail(text.left(200).constData());
        // Every result of a multi-statement query must be consumed before the link takes another
        // query; results with rows are freed, and an error in a later statement only shows up
        // here.
        do {
            if (MYSQL_RES *res = mysql_store_result(m_mysql))
                mysql_free_result(res);
            else if (mysql_errno(m_mysql))
                fail(text.left(200).constData());
        } while (mysql_next_result(m_mysql) == 0);
        // mysql_next_result returns nonzero both at the end and on error, so the error number
        // tells which.
        if (mysql_errno(m_mysql))
            fail(text.left(200).constData());
    }

    /// Every row of a select, each value as text (NULL as "NULL").
    QList<QStringList> table(const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (mysql_real_query(m_mysql, text.constData(), static_cast<unsigned long>(text.size())))
            fail(text.constData());
        // Only statements that return a result set are accepted here; anything else throws.
        MYSQL_RES *res = mysql_store_result(m_mysql);
        if (!res)
            fail(text.constData());
        const unsigned columns = mysql_num_fields(res);
        QList<QStringList> out;
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned long *lengths = mysql_fetch_lengths(res);
            QStringList values;
            for (unsigned c = 0; c < columns; ++c)
                values << (row[c] ? QString::fromUtf8(row[c], static_cast<qsizetype>(lengths[c])) : u"NULL"_s);
            out << values;
        }
        mysql_free_result(res);
        return out;
    }

    QString scalar(const QString &sql) { return table(sql).value(0).value(0); }

    /// Every row of a select, its values joined by "|".
    QStringList rows(const QString &sql)
    {
        QStringList out;
        for (const QStringList &row : table(sql))
            out << row.join(u'|');
        return out;
    }

private:
    [[noreturn]] void fail(const char *what)
    {
        throw std::runtime_error{std::string{"test database: "} + what + ": " + mysql_error(m_mysql)};
    }

    MYSQL *m_mysql;
};

} // namespace

ServerValues TestDatabase::serverValues()
{
    ServerValues values;
    values.host = env("VITRANA_TEST_HOST");
    values.port = env("VITRANA_TEST_PORT").toInt();
    values.user = env("VITRANA_TEST_USER");
    values.password = env("VITRANA_TEST_PASSWORD");
    return values;
}

TestDatabase::TestDatabase(const QStringList &schemaFiles)
{
    // Process id plus a random 64-bit number in base 36 keeps names apart across parallel test
    // processes and within one, e.g. vt_4211_ followed by the base-36 digits.
    m_name = u"vt_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate64(), 0, 36);
    // Created over a link with no default database, since this one does not exist yet.
    AdminLink{{}}.exec(u"CREATE DATABASE `%1` CHARACTER SET utf8mb4"_s.arg(m_name));
    for (const QString &file : schemaFiles)
        load(file);
}

TestDatabase::~TestDatabase()
{
    // A destructor must not throw, so a failed drop is swallowed.
    try {
        AdminLink{{}}.exec(u"DROP DATABASE IF EXISTS `%1`"_s.arg(m_name));
    } catch (const std::exception &) {
        // A server that went away takes the database with it.
    }
}

ServerValues TestDatabase::values() const
{
    ServerValues server = serverValues();
    server.database = m_name;
    return server;
}

void TestDatabase::exec(const QString &sql) const
{
    AdminLink{m_name}.exec(sql);
}

QString TestDatabase::scalar(const QString &sql) const
{
    return AdminLink{m_name}.scalar(sql);
}

QStringList TestDatabase::rows(const QString &sql) const
{
    return AdminLink{m_name}.rows(sql);
}

QString TestDatabase::dump() const
{
    AdminLink link{m_name};
    QStringList out;
    // show tables yields one column, so each row is a table name.
    for (const QString &table : link.rows(u"show tables"_s)) {
        // The definition carries the AUTO_INCREMENT counter, which even a refused insert can move.
        out << link.rows(u"show create table `%1`"_s.arg(table));
        QStringList rows = link.rows(u"select * from `%1`"_s.arg(table));
        // Sorted because select * without order by has no fixed order, and two dumps of the same
        // data must compare equal.
        rows.sort();
        out << rows;
    }
    return out.join(u'\n');
}

void TestDatabase::load(const QString &schemaFile) const
{
    QFile file{QString::fromUtf8(VITRANA_SCHEMA_DIR "/") + schemaFile};
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error{"cannot read schema file " + file.fileName().toStdString()};
    // The whole file goes to the server as one multi-statement query.
    exec(QString::fromUtf8(file.readAll()));
}

void connectSettings(Settings &settings, const TestDatabase &erp, const TestDatabase &shop)
{
    const ServerValues e = erp.values();
    const ServerValues s = shop.values();
    settings.shop.host = s.host;
    settings.shop.port = QString::number(s.port);
    settings.shop.database = s.database;
    settings.shop.user = s.user;
    settings.shop.password = s.password;
    settings.erp.host = e.host;
    settings.erp.port = QString::number(e.port);
    settings.erp.database = e.database;
    settings.erp.user = e.user;
    settings.erp.password = e.password;
    // The row-by-row reference opens the shop link once per row, and each TLS handshake costs
    // OpenSSL 3 a lot of work: the runs go in plain text unless a test asks for TLS.
    settings.shop.tls = u"DESATIVADO"_s;
    settings.erp.tls = u"DESATIVADO"_s;
}

} // namespace vitrana::test
