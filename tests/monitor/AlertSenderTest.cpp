// Sending alerts: the body, failed deliveries and unsafe addresses.
#include "WebhookReceiver.h"

#include "config/AlertAddress.h"
#include "monitor/AlertPolicy.h"
#include "monitor/AlertSender.h"
#include "monitor/HistoryStore.h"
#include "monitor/RunMonitor.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

// What a webhook receives: every key always there, null for what is not known, the waiting rows
// only when they could be counted.
TEST(AlertSenderTest, TheBodyHoldsEveryKeyWithNullForWhatIsNotKnown)
{
    // The failing event carries a time and an error. The recovered one leaves both empty, and the
    // body has to turn each empty value into a JSON null rather than drop the key.
    const AlertEvent failing{u"failing"_s, u"3 falharam"_s, QDateTime{QDate{2026, 12, 1}, QTime{8, 0}, Qt::UTC},
                             u"recusada"_s};
    const AlertEvent recovered{u"recovered"_s, u"voltou"_s, {}, {}};
    // A count of zero still appears under its own key. So an empty queue stays distinct from
    // counts that could not be taken, which the body writes as null.
    const QList<QPair<QString, int>> pending{{u"products"_s, 2}, {u"status_pushes"_s, 0}};
    // The expected bodies list their keys in alphabetical order and are compared byte for byte. So
    // the key order and the compact form are part of what is tested.
    const struct
    {
        AlertEvent event;
        bool counted;
        QByteArray body;
    } cases[] = {
        {failing, true,
         R"({"event":"failing","last_error":"recusada","pending":{"products":2,"status_pushes":0},)"
         R"("since":"2026-12-01T08:00:00Z","text":"3 falharam"})"},
        {recovered, false, R"({"event":"recovered","last_error":null,"pending":null,"since":null,"text":"voltou"})"},
        {recovered, true,
         R"({"event":"recovered","last_error":null,"pending":{"products":2,"status_pushes":0},)"
         R"("since":null,"text":"voltou"})"},
    };
    // The last two cases share an event and differ only in the counted flag. When it is false,
    // pending becomes null even though the counts are passed in.
    for (const auto &c : cases)
        EXPECT_EQ(AlertSender::body(c.event, pending, c.counted), c.body) << c.body.constData();
}

// 404 drops its message after a line; 429 and 500 keep the queue and the error for --status, with
// one line per episode; a 301 is not followed and its error names where it pointed.
TEST(AlertSenderTest, FailedDeliveriesAreToldOncePerEpisodeAndShownInTheStatus)
{
    QTemporaryDir dir;
    const QString configPath = dir.filePath(u"ALERTAS.INI"_s);
    // STATE_DIRECTORY steers pathFor into the temporary directory. The scope guard unsets it even
    // when an assertion leaves the test early.
    qputenv("STATE_DIRECTORY", dir.path().toLocal8Bit());
    const auto unset = qScopeGuard([] { qunsetenv("STATE_DIRECTORY"); });
    // Both the store and HistoryStatus::read derive their file from configPath, so the status read
    // below sees this very store.
    HistoryStore store{HistoryStore::pathFor(configPath)};
    AlertSender sender{store};
    QStringList lines;
    QObject::connect(&sender, &AlertSender::notice, &sender, [&](const QString &line) { lines << line; });
    test::WebhookReceiver receiver;
    // Each round scripts the receiver's replies, clears the collected notice lines, flushes the
    // queue, and waits up to 5000 ms. The sender must be idle once the wait returns.
    const auto round = [&](QList<test::WebhookReceiver::Reply> replies) {
        receiver.script = replies;
        lines.clear();
        sender.flush(receiver.url());
        sender.waitForRound(5000);
        EXPECT_FALSE(sender.busy());
    };
    for (const char *body : {"{\"n\":1}", "{\"n\":2}", "{\"n\":3}"})
        store.queueAlert(body);

    // Trace: three bodies are queued. The 404 answers n:1, which is dropped with one line. The 500
    // answers n:2, the round stops, and n:2 and n:3 stay, making two queued and two lines.
    round({{404, {}}, {500, {}}});
    EXPECT_EQ(store.queuedAlerts().size(), 2) << "the 404 drops its message, the 500 keeps the next";
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(u"HTTP 404"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(u"HTTP 500"_s) && lines[1].contains(u"2 na fila"_s)) << lines[1].toStdString();
    const HistoryStatus status = HistoryStatus::read(configPath);
    EXPECT_EQ(status.alertsQueued, 2);
    EXPECT_TRUE(status.alertDeliveryError.contains(u"HTTP 500"_s)) << status.alertDeliveryError.toStdString();

    // The 429 follows the 500 without a delivery in between, so no line is told. The stored error
    // is still replaced by the newer status.
    round({{429, {}}});
    EXPECT_EQ(store.queuedAlerts().size(), 2) << "429 is taken again later";
    EXPECT_TRUE(lines.isEmpty()) << "same episode: " << lines.join(u'\n').toStdString();
    EXPECT_TRUE(AlertSender::deliveryError(store).contains(u"HTTP 429"_s));

    const QByteArray moved = receiver.url().toLatin1() + "/moved";
    receiver.requests.clear();
    // The 301 points at a path on the same receiver. Only the original POST may arrive, and the
    // stored error must carry the pointed-to address.
    round({{301, moved}});
    EXPECT_EQ(receiver.requests, QStringList{u"POST /hook"_s}) << "the redirect is not followed";
    EXPECT_EQ(store.queuedAlerts().size(), 2);
    EXPECT_TRUE(AlertSender::deliveryError(store).contains(QString::fromLatin1(moved)))
        << AlertSender::deliveryError(store).toStdString();

    // With no scripted reply, both queued bodies get through. The queue and the error clear
    // together, and a success tells no line.
    round({});
    EXPECT_TRUE(store.queuedAlerts().isEmpty());
    EXPECT_TRUE(AlertSender::deliveryError(store).isEmpty());
    EXPECT_TRUE(lines.isEmpty());

    // The delivery above ended the episode, so this single 500 counts as a new one and is told
    // again.
    store.queueAlert("{\"n\":4}");
    round({{500, {}}});
    EXPECT_EQ(lines.size(), 1) << "a new episode after a delivery is told again";
}

TEST(AlertSenderTest, TheAlertAddressIsWarnedOfWhenItCannotReceiveOrTravelsInClear)
{
    const struct
    {
        const char16_t *url;
        bool usable;
        const char16_t *warning; ///< a part of it; empty: no warning
    } cases[] = {
        {u"", false, u""},
        {u"https://hooks.example.com/x", true, u""},
        {u"http://127.0.0.1:9093/api", true, u""},
        {u"http://localhost/hook", true, u""},
        {u"http://[::1]:8080/hook", true, u""},
        {u"http://alertas.example.com/hook", true, u"http:// com alertas.example.com"},
        {u"hooks.example.com/x", false, u"endereço inválido"},
        {u"ftp://example.com/x", false, u"endereço inválido"},
        {u"https:///x", false, u"endereço inválido"},
        {u"http://exa mple.com/", false, u"endereço inválido"},
    };
    for (const auto &c : cases) {
        const QString url = QString::fromUtf16(c.url);
        EXPECT_EQ(alertAddressUsable(url), c.usable) << url.toStdString();
        const QString warning = alertAddressWarning(url);
        const QString part = QString::fromUtf16(c.warning);
        // An empty part matches any warning, so for those cases this check is what proves the
        // warning is empty.
        EXPECT_EQ(warning.isEmpty(), part.isEmpty()) << url.toStdString() << ": " << warning.toStdString();
        EXPECT_TRUE(warning.contains(part)) << url.toStdString() << ": " << warning.toStdString();
    }
}
