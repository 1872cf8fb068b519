#include "app/CommandLine.h"

#include "config/ConfigFile.h"

namespace vitrana {

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    auto fail = [&line](const QString &message) {
        line.action = Action::Error;
        line.error = message;
        return line;
    };
    bool actionGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        Action action = Action::Window;
        if (arg == u"--sync")
            action = Action::Sync;
        else if (arg == u"--watch")
            action = Action::Watch;
        else if (arg == u"--dry-run")
            action = Action::DryRun;
        else if (arg == u"--status")
            action = Action::Status;
        else if (arg == u"--verify")
            action = Action::Verify;
        else if (arg == u"--disparar")
            action = Action::Disparar;
        else if (arg == u"--help" || arg == u"-h")
            action = Action::Help;
        else if (arg == u"--json") {
            line.json = true;
            continue;
        } else if (arg == u"--verbose" || arg == u"-v") {
            line.verbose = true;
            continue;
        } else if (arg == u"--repair") {
            line.repair = true;
            continue;
        } else if (arg == u"--config") {
            if (i + 1 >= arguments.size())
                return fail(QStringLiteral("--config needs a file path"));
            line.configPath = arguments[++i];
            continue;
        } else if (arg.startsWith(QLatin1String("--config="))) {
            line.configPath = arg.mid(9);
            if (line.configPath.isEmpty())
                return fail(QStringLiteral("--config needs a file path"));
            continue;
        } else {
            return fail(QStringLiteral("unknown option: %1").arg(arg));
        }
        if (action == Action::Help) {
            line.action = Action::Help;
            return line;
        }
        if (actionGiven && line.action != action)
            return fail(QStringLiteral("give only one of --sync, --watch, --dry-run, --status, --verify and --disparar"));
        line.action = action;
        actionGiven = true;
    }
    if (line.json && line.action != Action::Status && line.action != Action::Verify)
        return fail(QStringLiteral("--json goes with --status or --verify"));
    if (line.verbose && line.action != Action::DryRun && line.action != Action::Verify)
        return fail(QStringLiteral("--verbose goes with --dry-run or --verify"));
    if (line.repair && line.action != Action::Verify)
        return fail(QStringLiteral("--repair goes with --verify"));
    if (line.configPath.isEmpty())
        line.configPath = ConfigFile::defaultPath();
    return line;
}

QString CommandLine::usage()
{
    return QStringLiteral(
        "Usage: vitrana [--sync | --watch | --dry-run [--verbose] | --status [--json]\n"
        "               | --verify [--json] [--verbose] [--repair] | --disparar] [--config PATH]\n"
        "\n"
        "Keeps an online shop in step with the ERP: sends the catalogue to the shop, imports new\n"
        "customers and orders, and pushes finished or sent order statuses back.\n"
        "\n"
        "Without an option the desktop window opens.\n"
        "\n"
        "  --sync          run one synchronisation, exactly as the \"Sincronizar\" button does,\n"
        "                  print each status message as a line, and exit: 0 when the run reported\n"
        "                  no error, 1 when it reported one, 2 for a bad command line or settings file\n"
        "  --watch         run the synchronisation on its timer without a window (for a server);\n"
        "                  SIGINT or SIGTERM end it between rows. When standard error is not a\n"
        "                  terminal, every line goes there with a syslog priority prefix\n"
        "  --dry-run       run one synchronisation that writes nothing to either database and\n"
        "                  print what it would insert and update, per table and for the first rows\n"
        "                  (every row with --verbose); exit status as --sync\n"
        "  --status        print what waits on both sides and how the last run went, writing\n"
        "                  nothing (as JSON with --json); exit 0 when both databases answer,\n"
        "                  2 when one cannot be reached\n"
        "  --verify        compare both sides, writing nothing: per kind the rows in step and the\n"
        "                  rows that differ, the first of them with their keys and columns (all\n"
        "                  with --verbose), and the shop rows whose ERP code is gone (never\n"
        "                  deleted); as JSON with --json. Exit 0 when in step, 1 when something\n"
        "                  differs, 2 when a link is unusable\n"
        "  --repair        with --verify: also set the sync flags of exactly the rows that differ\n"
        "                  to \"N\", so that the next run sends or imports them again\n"
        "  --disparar      set the configured WooCommerce order's status to \"processing\" over the\n"
        "                  shop's REST interface and print the status the shop returned\n"
        "  --config PATH   the settings file to use (default: MONITOR.INI beside the executable)\n"
        "  -h, --help      show this text\n");
}

} // namespace vitrana
