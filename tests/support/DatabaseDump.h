#pragma once

#include <QString>
#include <QStringList>

namespace vitrana::test {

class TestDatabase;

/// Every table of the database, each row as quoted values in a fixed order ("table: v1|v2|..."):
/// two dumps are equal when both databases hold the same rows.
QStringList dumpDatabase(const TestDatabase &db);

/// The first line where two dumps differ, or the empty text when they agree.
QString firstDifference(const QStringList &reference, const QStringList &chunked);

} // namespace vitrana::test
