#pragma once

#include "data/Connection.h"

#include <QString>

namespace vitrana::test {

class TestDatabase;

/// Another session on a test database, as a run of another process or machine has it: it takes
/// and gives named locks the way a run does.
class OtherSession
{
public:
    explicit OtherSession(const TestDatabase &database);

    /// get_lock(@p name, @p waitSeconds); true when this session now holds it.
    bool take(const QString &name, int waitSeconds = 0);
    /// release_lock(@p name).
    void give(const QString &name);
    /// This session's connection id, as the server names it to others.
    qint64 id();
    /// Ends the session; the server frees its locks once it has seen it leave.
    void close();

private:
    qint64 ask(const QString &sql, const QString &name);

    Connection m_link;
};

} // namespace vitrana::test
