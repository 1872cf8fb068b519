// Setting one WooCommerce order's status against a local HTTPS shop, errors included.
#include "TestShop.h"

#include "config/Settings.h"
#include "rest/CadE.h"
#include "rest/OAuthStamps.h"
#include "text/Error.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSet>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vitrana::CadE;
using vitrana::Settings;

namespace {

QString errorOf(CadE &cad)
{
    try {
        cad.atualizastatuspedido();
    } catch (const vitrana::Error &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

QStringList methods(const QList<QJsonObject> &requests)
{
    QStringList result;
    for (const QJsonObject &request : requests)
        result << request.value(u"method").toString();
    return result;
}

QString header(const QJsonObject &request, const char *name)
{
    return request.value(u"headers").toObject().value(QString::fromLatin1(name)).toString();
}

class CadETest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { shop = new TestShop; }
    static void TearDownTestSuite()
    {
        delete shop;
        shop = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(shop->isRunning()) << qPrintable(shop->error());
        use(cad);
    }

    void use(CadE &module)
    {
        module.client().setSslConfiguration(shop->sslConfiguration());
        module.client().setTimeout(10s);
    }

    void access(const QString &url, const QString &key = QString::fromLatin1(TestShop::consumerKey),
                const QString &secret = QString::fromLatin1(TestShop::consumerSecret))
    {
        settings.wcUrl = url;
        settings.wcConsumerKey = key;
        settings.wcConsumerSecret = secret;
    }

    static TestShop *shop;
    // Created before the access is set: the module must read the settings when it is called.
    Settings settings;
    CadE cad{settings};
};

TestShop *CadETest::shop = nullptr;

TEST_F(CadETest, GetThenPutSetsTheOrderToProcessingEachTime)
{
    struct Base
    {
        QString scenario;
        QString url;
    };
    const QList<Base> bases{
        {QStringLiteral("ok-https"), shop->httpsBase(QStringLiteral("ok-https"))},
        {QStringLiteral("ok-slash"), shop->httpsBase(QStringLiteral("ok-slash")) + u'/'},
        {QStringLiteral("ok-http"), shop->httpBase(QStringLiteral("ok-http"))},
    };
    for (const Base &base : bases) {
        SCOPED_TRACE(qPrintable(base.url));
        Settings own;
        CadE module{own};
        use(module);
        own.wcUrl = base.url;
        own.wcConsumerKey = QString::fromLatin1(TestShop::consumerKey);
        own.wcConsumerSecret = QString::fromLatin1(TestShop::consumerSecret);

        ASSERT_NO_THROW(module.atualizastatuspedido());
        EXPECT_EQ(module.FDMematualizapedido().recordCount(), 1);
        EXPECT_EQ(module.FDMematualizapedido().value(QStringLiteral("status")), u"processing");
        EXPECT_FALSE(module.FDMempedido().isActive());
        EXPECT_EQ(module.FDMempedido().recordCount(), 0);
        ASSERT_NO_THROW(module.atualizastatuspedido()) << "a second press sends the update again";

        const QList<QJsonObject> requests = shop->requests(base.scenario);
        ASSERT_EQ(methods(requests), (QStringList{QStringLiteral("GET"), QStringLiteral("PUT"), QStringLiteral("GET"),
                                                  QStringLiteral("PUT")}));
        QSet<QString> nonces;
        for (const QJsonObject &request : requests) {
            EXPECT_TRUE(request.value(u"signature_ok").toBool()) << "verified by oauthlib with the consumer secret";
            EXPECT_EQ(request.value(u"path").toString(), QStringLiteral("/%1/wp-json/wc/v3/orders/233").arg(base.scenario));
            EXPECT_EQ(header(request, "Accept"), u"application/json, text/plain; q=0.9, text/html;q=0.8,");
            EXPECT_EQ(header(request, "Accept-Charset"), u"utf-8, *;q=0.8");
            EXPECT_TRUE(header(request, "Authorization").startsWith(u"OAuth "));
            EXPECT_FALSE(header(request, "Authorization").contains(QString::fromLatin1(TestShop::consumerSecret)));
            EXPECT_FALSE(header(request, "Authorization").contains(u"oauth_token"));
            nonces.insert(request.value(u"nonce").toString());
        }
        EXPECT_EQ(nonces.size(), 4) << "a fresh nonce for every request";
        EXPECT_EQ(requests[0].value(u"body").toString(), QString{});
        EXPECT_EQ(requests[1].value(u"body").toString(), u"status=processing");
        EXPECT_TRUE(header(requests[1], "Content-Type").startsWith(u"application/x-www-form-urlencoded"));
    }
}

TEST_F(CadETest, TheOrderAnswerFillsTheOrderTables)
{
    access(shop->httpsBase(QStringLiteral("ok-tables")));
    cad.requestpedido().execute();

    const vitrana::MemTable &order = cad.FDMempedido();
    ASSERT_EQ(order.recordCount(), 1);
    EXPECT_EQ(order.fields().size(), 42);
    EXPECT_EQ(order.value(QStringLiteral("id")), u"233");
    EXPECT_EQ(order.value(QStringLiteral("status")), u"on-hold");
    EXPECT_EQ(order.value(QStringLiteral("customer_note")), u"Entregar à tarde");
    EXPECT_EQ(order.value(QStringLiteral("prices_include_tax")), u"false");
    EXPECT_EQ(order.value(QStringLiteral("billing")), u"{\"city\":\"São Paulo\",\"first_name\":\"Ana\"}");
    EXPECT_EQ(order.value(QStringLiteral("refunds")), QString{}) << "not in the answer";
    EXPECT_EQ(cad.FDMematualizapedido().value(QStringLiteral("status")), u"on-hold");
    EXPECT_EQ(cad.FDMemproduto().recordCount(), 0) << "the product tables belong to another response";
    EXPECT_EQ(cad.FDMemproduto().fields().size(), 66);
}

struct ErrorCase
{
    const char *scenario;
    bool wrongSecret;
    QStringList sent;
    QStringList mentions;
};

void PrintTo(const ErrorCase &c, std::ostream *out)
{
    *out << c.scenario;
}

class CadEErrorTest : public CadETest, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(CadEErrorTest, AnErrorAnswerStopsTheOperationAndSaysWhy)
{
    const ErrorCase &c = GetParam();
    const QString scenario = QString::fromLatin1(c.scenario);
    access(shop->httpsBase(scenario), QString::fromLatin1(TestShop::consumerKey),
           c.wrongSecret ? QStringLiteral("cs_0000000000000000000000000000000000000000")
                         : QString::fromLatin1(TestShop::consumerSecret));

    const QString error = errorOf(cad);
    for (const QString &part : c.mentions)
        EXPECT_TRUE(error.contains(part)) << qPrintable(error) << "\nlacks: " << qPrintable(part);
    EXPECT_EQ(methods(shop->requests(scenario)), c.sent);
}

const QStringList getOnly{QStringLiteral("GET")};

INSTANTIATE_TEST_SUITE_P(
    Answers, CadEErrorTest,
    ::testing::Values(
        ErrorCase{"ok-badsecret", true, getOnly,
                  {QStringLiteral("GET wp-json/wc/v3/orders/233"), QStringLiteral("HTTP status 401"),
                   QStringLiteral("Invalid signature - provided signature does not match.")}},
        ErrorCase{"notfound", false, getOnly, {QStringLiteral("HTTP status 404"), QStringLiteral("ID inválido.")}},
        ErrorCase{"putfail",
                  false,
                  {QStringLiteral("GET"), QStringLiteral("PUT")},
                  {QStringLiteral("PUT wp-json/wc/v3/orders/233"), QStringLiteral("HTTP status 500"),
                   QStringLiteral("Houve um erro crítico neste site.")}},
        ErrorCase{"htmlerror", false, getOnly, {QStringLiteral("HTTP status 502"), QStringLiteral("Bad Gateway")}},
        ErrorCase{"html", false, getOnly, {QStringLiteral("Response content is not valid JSON")}}));

TEST_F(CadETest, WrongSecretIsCaughtByTheIndependentCheckToo)
{
    access(shop->httpsBase(QStringLiteral("ok-wrongsecret")), QString::fromLatin1(TestShop::consumerKey),
           QStringLiteral("cs_1111111111111111111111111111111111111111"));
    errorOf(cad);
    const auto requests = shop->requests(QStringLiteral("ok-wrongsecret"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests[0].value(u"signature_ok").toBool());
}

TEST_F(CadETest, NoAnswerIsATransportFailure)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    {
        SCOPED_TRACE("unreachable: a closed local port");
        access(QStringLiteral("https://127.0.0.1:%1/shop").arg(closedPort));
        EXPECT_TRUE(errorOf(cad).startsWith(u"REST request failed: ")) << qPrintable(errorOf(cad));
    }
    {
        SCOPED_TRACE("a certificate nobody vouched for");
        Settings own;
        CadE untrusting{own}; // system authorities only
        own.wcUrl = shop->httpsBase(QStringLiteral("ok-untrusted"));
        own.wcConsumerKey = QString::fromLatin1(TestShop::consumerKey);
        own.wcConsumerSecret = QString::fromLatin1(TestShop::consumerSecret);
        const QString error = errorOf(untrusting);
        EXPECT_TRUE(error.startsWith(u"REST request failed: ")) << qPrintable(error);
        EXPECT_TRUE(shop->requests(QStringLiteral("ok-untrusted")).isEmpty()) << "nothing reached the shop";
    }
    {
        SCOPED_TRACE("time-out");
        access(shop->httpsBase(QStringLiteral("slow-timeout")));
        cad.client().setTimeout(300ms);
        QElapsedTimer clock;
        clock.start();
        const QString error = errorOf(cad);
        EXPECT_TRUE(error.startsWith(u"REST request failed: ")) << qPrintable(error);
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(methods(shop->requests(QStringLiteral("slow-timeout"))), getOnly);
    }
}

TEST_F(CadETest, MissingAccessSettingsSendNothing)
{
    struct Case
    {
        bool url, key, secret;
        QString missing;
    };
    const QString scenario = QStringLiteral("ok-unset");
    for (const Case &c : {Case{false, false, false, QStringLiteral("WC_URL, WC_CONSUMER_KEY, WC_CONSUMER_SECRET")},
                          Case{true, false, true, QStringLiteral("WC_CONSUMER_KEY")},
                          Case{true, true, false, QStringLiteral("WC_CONSUMER_SECRET")},
                          Case{false, true, true, QStringLiteral("WC_URL")}}) {
        access(c.url ? shop->httpsBase(scenario) : QString{},
               c.key ? QString::fromLatin1(TestShop::consumerKey) : QStringLiteral("  "),
               c.secret ? QString::fromLatin1(TestShop::consumerSecret) : QString{});
        const QString error = errorOf(cad);
        EXPECT_EQ(error, QStringLiteral("The WooCommerce REST access is not configured: %1 not set").arg(c.missing));
    }
    access(QStringLiteral("127.0.0.1/ok-unset"));
    EXPECT_EQ(errorOf(cad), u"WC_URL is not an https:// or http:// address");
    EXPECT_TRUE(shop->requests(scenario).isEmpty());
}

// Nonces with characters that need percent-encoding in the header, numbered to stay fresh.
class AwkwardStamps : public vitrana::OAuthStamps
{
public:
    QString nonce() override { return QStringLiteral("n o+n/c=e~%1").arg(++m_count); }
    qint64 timestamp() override { return QDateTime::currentSecsSinceEpoch(); }

private:
    int m_count{0};
};

TEST_F(CadETest, HeaderValuesSurviveTheShopsUrlDecoding)
{
    access(shop->httpsBase(QStringLiteral("ok-stamps")));
    cad.client().setStamps(std::make_unique<AwkwardStamps>());
    ASSERT_NO_THROW(cad.atualizastatuspedido());
    const auto requests = shop->requests(QStringLiteral("ok-stamps"));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].value(u"nonce").toString(), u"n o+n/c=e~1");
    EXPECT_EQ(requests[1].value(u"nonce").toString(), u"n o+n/c=e~2");
}

} // namespace
