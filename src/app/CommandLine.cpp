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
        else if (arg == u"--disparar") {
            action = Action::Disparar;
            // An optional order number; anything else is the next argument.
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(u'-')) {
                bool ok = false;
                const qint64 order = arguments[i + 1].toLongLong(&ok);
                if (!ok || order <= 0)
                    return fail(QStringLiteral("--disparar takes a shop order number: %1").arg(arguments[i + 1]));
                line.order = order;
                ++i;
            }
        }
        else if (arg == u"--help" || arg == u"-h")
            action = Action::Help;
        else if (arg == u"--json") {
            line.json = true;
            continue;
        } else if (arg == u"--verbose" || arg == u"-v") {
            line.verbose = true;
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
            return fail(QStringLiteral("give only one of --sync, --watch, --dry-run, --status and --disparar"));
        line.action = action;
        actionGiven = true;
    }
    if (line.json && line.action != Action::Status)
        return fail(QStringLiteral("--json goes with --status"));
    if (line.verbose && line.action != Action::DryRun)
        return fail(QStringLiteral("--verbose goes with --dry-run"));
    if (line.configPath.isEmpty())
        line.configPath = ConfigFile::defaultPath();
    return line;
}

QString CommandLine::usage()
{
    return QStringLiteral(
        "Usage: vitrana [--sync | --watch | --dry-run [--verbose] | --status [--json] | --disparar [ORDER]]\n"
        "               [--config PATH]\n"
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
        "  --disparar [ORDER]\n"
        "                  change the WooCommerce order ORDER (default 233) on the live shop: set\n"
        "                  its status to \"processing\" over the shop's REST interface and print the\n"
        "                  status the shop returned\n"
        "  --config PATH   the settings file to use (default: MONITOR.INI beside the executable)\n"
        "  -h, --help      show this text\n");
}

} // namespace vitrana
