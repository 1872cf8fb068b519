#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace vitrana {

/// What the program was asked to do.
struct CommandLine
{
    enum class Action { Window, Sync, Watch, DryRun, Status, History, Verify, Disparar, Help, Error };

    Action action{Action::Window};
    QString configPath;  ///< the settings file; the default one beside the executable when not given
    QString error;       ///< for Action::Error: what is wrong with the command line
    bool json{false};    ///< --status, --history, --verify: the report as JSON
    QDate since;         ///< --history --since AAAA-MM-DD: records from that day on; invalid for all
    bool verbose{false}; ///< --dry-run, --verify: every row, not only the first ones
    bool repair{false};  ///< --verify: mark the rows that differ for the next run
    qint64 order{233};   ///< --disparar: the shop order whose status it sets

    /// Parses the arguments (program name first). Never throws.
    static CommandLine parse(const QStringList &arguments);
    /// The text of --help.
    static QString usage();
};

} // namespace vitrana
