// The command line: actions, options and usage errors.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

// Each case parses the program name followed by its arguments and checks the action. The other
// fields are checked only when the action is not Error.
TEST(CommandLineParse, ActionsOptionsAndUsageErrors)
{
    // Fields a case leaves out keep these defaults, so a short case expects no json, no verbose,
    // no repair and order 233.
    struct Case
    {
        QStringList args;
        CommandLine::Action action;
        QString config;
        bool json{false};
        bool verbose{false};
        qint64 order{233};
        bool repair{false};
    };
    // Errors cover an unknown option, a missing value, a bare word, two actions at once, and
    // options outside their action (--json alone, --verbose with --sync, --repair outside
    // --verify, --since outside --history). They also cover a non-ISO date after --since and a
    // non-numeric or zero order after --disparar. --help wins over --sync.
    const Case cases[] = {
        {{}, CommandLine::Action::Window, {}},
        {{u"--sync"_s}, CommandLine::Action::Sync, {}},
        {{u"--watch"_s, u"--config"_s, u"/etc/vitrana.ini"_s}, CommandLine::Action::Watch, u"/etc/vitrana.ini"_s},
        {{u"--config=a.ini"_s, u"--disparar"_s}, CommandLine::Action::Disparar, u"a.ini"_s},
        {{u"--sync"_s, u"--help"_s}, CommandLine::Action::Help, {}},
        {{u"--frobnicate"_s}, CommandLine::Action::Error, {}},
        {{u"--config"_s}, CommandLine::Action::Error, {}},
        {{u"--sync"_s, u"--watch"_s}, CommandLine::Action::Error, {}},
        {{u"sync"_s}, CommandLine::Action::Error, {}},
        {{u"--dry-run"_s}, CommandLine::Action::DryRun, {}},
        {{u"--verbose"_s, u"--dry-run"_s, u"--config"_s, u"b.ini"_s},
         CommandLine::Action::DryRun,
         u"b.ini"_s,
         false,
         true},
        {{u"--status"_s}, CommandLine::Action::Status, {}},
        {{u"--status"_s, u"--json"_s}, CommandLine::Action::Status, {}, true},
        {{u"--json"_s}, CommandLine::Action::Error, {}},
        {{u"--sync"_s, u"--verbose"_s}, CommandLine::Action::Error, {}},
        {{u"--status"_s, u"--dry-run"_s}, CommandLine::Action::Error, {}},
        {{u"--verify"_s}, CommandLine::Action::Verify, {}},
        {{u"--verify"_s, u"--json"_s, u"--verbose"_s, u"--repair"_s},
         CommandLine::Action::Verify,
         {},
         true,
         true,
         233,
         true},
        {{u"--repair"_s}, CommandLine::Action::Error, {}},
        {{u"--sync"_s, u"--repair"_s}, CommandLine::Action::Error, {}},
        {{u"--verify"_s, u"--status"_s}, CommandLine::Action::Error, {}},
        {{u"--history"_s}, CommandLine::Action::History, {}},
        {{u"--history"_s, u"--since"_s, u"2026-12-01"_s, u"--json"_s}, CommandLine::Action::History, {}, true},
        {{u"--history"_s, u"--since"_s, u"01/12/2026"_s}, CommandLine::Action::Error, {}},
        {{u"--history"_s, u"--since"_s}, CommandLine::Action::Error, {}},
        {{u"--sync"_s, u"--since"_s, u"2026-12-01"_s}, CommandLine::Action::Error, {}},
        {{u"--disparar"_s, u"1234"_s}, CommandLine::Action::Disparar, {}, false, false, 1234},
        {{u"--disparar"_s, u"--config"_s, u"c.ini"_s}, CommandLine::Action::Disparar, u"c.ini"_s},
        {{u"--disparar"_s, u"12a"_s}, CommandLine::Action::Error, {}},
        {{u"--disparar"_s, u"0"_s}, CommandLine::Action::Error, {}},
    };
    for (const Case &c : cases) {
        // parse takes the full argument list, so the program name goes first.
        const CommandLine line = CommandLine::parse(QStringList{u"vitrana"_s} + c.args);
        EXPECT_EQ(line.action, c.action) << c.args.join(u' ').toStdString();
        if (c.action != CommandLine::Action::Error) {
            EXPECT_EQ(line.json, c.json);
            EXPECT_EQ(line.order, c.order) << c.args.join(u' ').toStdString();
            EXPECT_EQ(line.verbose, c.verbose);
            EXPECT_EQ(line.repair, c.repair);
        }
        // An empty config in a case means "not checked", not that the path must be empty.
        if (!c.config.isEmpty()) {
            EXPECT_EQ(line.configPath, c.config);
        }
        if (c.action == CommandLine::Action::Error) {
            // Every Error result carries a message.
            EXPECT_FALSE(line.error.isEmpty());
        }
    }
}
