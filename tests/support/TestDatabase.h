#pragma once

#include "QtPrinters.h"
#include "data/Connection.h"

#include <QString>
#include <QStringList>

namespace vitrana {
struct Settings;
}

namespace vitrana::test {

/// A database of its own on the throw-away server that scripts/test starts (its address comes in
/// VITRANA_TEST_HOST/PORT/USER/PASSWORD), created with the given schema files of db/ and dropped
/// again at the end, so tests never share rows and can run in any order.
class TestDatabase
{
public:
    /// @param schemaFiles file names under db/ (for example "erp.sql"), loaded in order.
    explicit TestDatabase(const QStringList &schemaFiles = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString name() const { return m_name; }
    /// Server values that reach this database with the test login.
    ServerValues values() const;

    /// Runs one or more statements (separated by ";") in this database; throws on error.
    void exec(const QString &sql) const;
    /// First column of the first row of a select, as text ("NULL" for a NULL, "" for no row).
    QString scalar(const QString &sql) const;
    /// Every row of a select, its columns joined by "|" ("NULL" for a NULL), in the order given.
    QStringList rows(const QString &sql) const;
    /// Every table's definition and rows, as text: two dumps are equal when nothing was written.
    QString dump() const;
    /// Loads a file of db/ into this database.
    void load(const QString &schemaFile) const;

    /// Server values of the test server without a database.
    static ServerValues serverValues();

private:
    QString m_name;
};

/// Points both connections of the settings at the two test databases, with the test login.
void connectSettings(Settings &settings, const TestDatabase &erp, const TestDatabase &shop);

} // namespace vitrana::test
