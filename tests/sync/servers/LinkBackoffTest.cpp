// How long the timed runs wait while a server keeps refusing a link: which failures count, the
// doubling, the reset. No server and no clock: runs' outcomes go in, waits come out.
#include "sync/servers/LinkBackoff.h"
#include "config/Settings.h"
#include "data/DbError.h"
#include "data/LinkRefusal.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 second{1000};
constexpr qint64 minute{60 * second};

TEST(LinkBackoff, TheWaitDoublesFromTheIntervalFromTheSecondRefusalUpToFifteenMinutes)
{
    const struct
    {
        int refusals;
        qint64 interval;
        qint64 wait;
    } cases[] = {
        {0, 10 * second, 10 * second},
        {1, 10 * second, 10 * second},
        {2, 10 * second, 20 * second},
        {3, 10 * second, 40 * second},
        {7, 10 * second, 640 * second},
        {8, 10 * second, 15 * minute},
        {1000, 10 * second, 15 * minute},
        {2, 7 * minute, 14 * minute},
        {3, 7 * minute, 15 * minute},
        // An interval longer than the longest wait is the operator's and stays.
        {5, 20 * minute, 20 * minute},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinkBackoff::waitAfter(c.refusals, c.interval), c.wait) << c.refusals << " x " << c.interval;

    // What it is for: at the default 10 s, the server's 100 errors came in 17 minutes.
    qint64 total{0};
    for (int refusals = 1; refusals < 100; ++refusals)
        total += LinkBackoff::waitAfter(refusals, 10 * second);
    EXPECT_GT(total, 23 * 60 * minute);
}

// The refusals that count are those a server repeats the same way at every try; a server down, a
// lost or timed-out link, or a setting of ours is no refusal.
TEST(LinkBackoff, RefusalsAreTheTlsTheLoginMethodAndTheLoginTurnedAway)
{
    const std::pair<unsigned, std::optional<LinkRefusal>> cases[] = {
        {2026, LinkRefusal::Tls},          // CR_SSL_CONNECTION_ERROR: no TLS, none in common, a certificate
        {5010, LinkRefusal::LoginMethod},  // CR_PLUGIN_NOT_ALLOWED
        {2061, LinkRefusal::LoginMethod},  // CR_AUTH_PLUGIN_ERR
        {1045, LinkRefusal::AccessDenied}, // ER_ACCESS_DENIED_ERROR
        {1698, LinkRefusal::AccessDenied}, // ER_ACCESS_DENIED_NO_PASSWORD_ERROR
        {2002, std::nullopt},              // the socket is not there
        {2003, std::nullopt},              // nothing listens on the port
        {2013, std::nullopt},              // lost during the handshake
        {1049, std::nullopt},              // no such database: the login went through
        {0, std::nullopt},                 // our own check (an unreadable certificate)
    };
    for (const auto &[number, refusal] : cases)
        EXPECT_EQ(linkRefusal(DbError{u"recusado"_s, number}), refusal) << number;
}

// One run after another, each row its outcome and the wait that follows.
TEST(LinkBackoff, RepeatedRefusalsOfOneCauseSlowDownUntilTheSettingsChangeOrALinkSucceeds)
{
    Settings usual;
    Settings mended;
    mended.erp.password = u"nova"_s;
    const RefusedLink noTls{LinkRefusal::Tls, u"EXTERNA (loja)"_s};
    const RefusedLink denied{LinkRefusal::AccessDenied, u"INTERNA (ERP)"_s};
    const RefusedLink deniedShop{LinkRefusal::AccessDenied, u"EXTERNA (loja)"_s};
    enum Notice { None, Slowing, Back };
    const struct
    {
        const char *what;
        std::optional<RefusedLink> refusal;
        bool linked;
        const Settings &settings;
        qint64 wait;
        Notice notice;
    } runs[] = {
        {"a first refusal may be a passing one", noTls, false, usual, 10 * second, None},
        {"the second starts the slowing, said once", noTls, false, usual, 20 * second, Slowing},
        {"third", noTls, false, usual, 40 * second, None},
        {"a server out of reach neither counts nor resets", std::nullopt, false, usual, 40 * second, None},
        {"fourth", noTls, false, usual, 80 * second, None},
        {"a link that opens resets, said once", std::nullopt, true, usual, 10 * second, Back},
        {"a new first refusal", noTls, false, usual, 10 * second, None},
        {"another cause counts afresh", denied, false, usual, 10 * second, None},
        {"so does the same cause on the other link", deniedShop, false, usual, 10 * second, None},
        {"a repetition", deniedShop, false, usual, 20 * second, Slowing},
        {"other settings count afresh, unannounced", deniedShop, false, mended, 10 * second, None},
        {"and slow down again", deniedShop, false, mended, 20 * second, Slowing},
        {"a run that did not get as far as its links", std::nullopt, false, mended, 20 * second, None},
        {"a run that linked under other settings", std::nullopt, true, usual, 10 * second, None},
        {"nothing was counted", std::nullopt, true, usual, 10 * second, None},
    };
    LinkBackoff backoff;
    for (const auto &run : runs) {
        EXPECT_EQ(backoff.runEnded(run.refusal, run.linked, run.settings, 10 * second), run.wait) << run.what;
        EXPECT_EQ(backoff.slowingDown(), run.wait > 10 * second) << run.what;
        const QString notice = backoff.takeNotice();
        switch (run.notice) {
        case None:
            EXPECT_EQ(notice, QString{}) << run.what;
            break;
        case Slowing:
            EXPECT_TRUE(notice.startsWith(u"Conexão "_s + run.refusal->link + u" recusada de novo ("_s)
                        && notice.contains(u"até 15 min"_s) && notice.contains(u"max_connect_errors"_s))
                << run.what << ": " << notice.toStdString();
            break;
        case Back:
            EXPECT_EQ(notice, u"Conexão EXTERNA (loja) aceita: a sincronização volta ao intervalo normal."_s)
                << run.what;
            break;
        }
        EXPECT_EQ(backoff.takeNotice(), QString{}) << "said once";
    }
}

// The window tells of every edit: only settings other than those refused end a longer wait.
TEST(LinkBackoff, AnEditOfTheSettingsEndsALongerWait)
{
    Settings settings;
    LinkBackoff backoff;
    const RefusedLink denied{LinkRefusal::AccessDenied, u"INTERNA (ERP)"_s};
    EXPECT_FALSE(backoff.settingsChanged(settings)) << "nothing counted yet";
    backoff.runEnded(denied, false, settings, 10 * second);
    backoff.runEnded(denied, false, settings, 10 * second);
    ASSERT_TRUE(backoff.slowingDown());
    EXPECT_FALSE(backoff.settingsChanged(settings)) << "the same settings";
    EXPECT_TRUE(backoff.slowingDown());
    settings.erp.password = u"corrigida"_s;
    EXPECT_TRUE(backoff.settingsChanged(settings));
    EXPECT_FALSE(backoff.slowingDown());
    EXPECT_EQ(backoff.runEnded(denied, false, settings, 10 * second), 10 * second) << "counted afresh";
}

} // namespace
