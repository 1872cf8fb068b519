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

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;
using vitrana::CadE;
using vitrana::Settings;

namespace {

// errorOf runs the full status update and turns a thrown vitrana::Error into its message text, or
// into the fixed "(no error)" text when the call returns normally. Tests can then compare one
// string. Exceptions of any other type are not caught and fail the test.
QString errorOf(CadE &cad)
{
    try {
        cad.atualizastatuspedido();
    } catch (const vitrana::Error &e) {
        return e.message();
    }
    return u"(no error)"_s;
}

// Reduces the shop's recorded requests to their HTTP methods, kept in recorded order, so a whole
// exchange such as GET, PUT can be checked with one list comparison.
QStringList methods(const QList<QJsonObject> &requests)
{
    QStringList result;
    for (const QJsonObject &request : requests)
        result << request.value(u"method").toString();
    return result;
}

// Reads one header from the recording's "headers" object; an absent header comes back as an empty
// string, so startsWith and contains checks fail instead of throwing.
QString header(const QJsonObject &request, const char *name)
{
    return request.value(u"headers").toObject().value(QString::fromLatin1(name)).toString();
}

class CadETest : public ::testing::Test
{
protected:
    // One TestShop serves the whole suite: it is created before the first test and deleted after
    // the last. Each test uses its own scenario name so that its recorded requests stay apart from
    // the others'.
    static void SetUpTestSuite() { shop = new TestShop; }
    static void TearDownTestSuite()
    {
        delete shop;
        shop = nullptr;
    }

    void SetUp() override
    {
        // If the shop failed to start, every test stops here with the shop's own error text rather
        // than failing later on a connection error.
        ASSERT_TRUE(shop->isRunning()) << qPrintable(shop->error());
        use(cad);
    }

    void use(CadE &module)
    {
        // The client takes the shop's SSL configuration so it accepts the local certificate; the
        // untrusted-certificate case deliberately skips use() to test the opposite. The 10 s
        // timeout bounds every call.
        module.client().setSslConfiguration(shop->sslConfiguration());
        module.client().setTimeout(10s);
    }

    // Writes the three access settings into the fixture's shared settings. Key and secret default
    // to the credentials the shop accepts, so a test passes only the values it wants to vary.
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
    // Members are initialised in declaration order, so settings exists before cad is built from
    // it.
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
    // Each base has its own scenario, so the shop records it separately; the trailing slash and
    // plain http variants must reach the same order path.
    const QList<Base> bases{
        {u"ok-https"_s, shop->httpsBase(u"ok-https"_s)},
        {u"ok-slash"_s, shop->httpsBase(u"ok-slash"_s) + u'/'},
        {u"ok-http"_s, shop->httpBase(u"ok-http"_s)},
    };
    for (const Base &base : bases) {
        SCOPED_TRACE(qPrintable(base.url));
        // A fresh Settings and module per base, with access set only after construction, checks
        // again that the settings are read at call time.
        Settings own;
        CadE module{own};
        use(module);
        own.wcUrl = base.url;
        own.wcConsumerKey = QString::fromLatin1(TestShop::consumerKey);
        own.wcConsumerSecret = QString::fromLatin1(TestShop::consumerSecret);

        ASSERT_NO_THROW(module.atualizastatuspedido());
        // After a successful update the update table holds a single record with status
        // "processing", while the order table is left closed and empty.
        EXPECT_EQ(module.FDMematualizapedido().recordCount(), 1);
        EXPECT_EQ(module.FDMematualizapedido().value(u"status"_s), u"processing");
        EXPECT_FALSE(module.FDMempedido().isActive());
        EXPECT_EQ(module.FDMempedido().recordCount(), 0);
        ASSERT_NO_THROW(module.atualizastatuspedido()) << "a second press sends the update again";

        const QList<QJsonObject> requests = shop->requests(base.scenario);
        // Two calls, each a GET of order 233 followed by a PUT of its status, give exactly four
        // requests in this order.
        ASSERT_EQ(methods(requests), (QStringList{u"GET"_s, u"PUT"_s, u"GET"_s, u"PUT"_s}));
        QSet<QString> nonces;
        for (const QJsonObject &request : requests) {
            EXPECT_TRUE(request.value(u"signature_ok").toBool()) << "verified by oauthlib with the consumer secret";
            EXPECT_EQ(request.value(u"path").toString(), u"/%1/wp-json/wc/v3/orders/233"_s.arg(base.scenario));
            EXPECT_EQ(header(request, "Accept"), u"application/json, text/plain; q=0.9, text/html;q=0.8,");
            EXPECT_EQ(header(request, "Accept-Charset"), u"utf-8, *;q=0.8");
            EXPECT_TRUE(header(request, "Authorization").startsWith(u"OAuth "));
            // One-legged signing: the header carries neither the consumer secret nor a token.
            EXPECT_FALSE(header(request, "Authorization").contains(QString::fromLatin1(TestShop::consumerSecret)));
            EXPECT_FALSE(header(request, "Authorization").contains(u"oauth_token"));
            nonces.insert(request.value(u"nonce").toString());
        }
        // Four distinct values in the set means no nonce was reused across the two calls.
        EXPECT_EQ(nonces.size(), 4) << "a fresh nonce for every request";
        // The GET carries no body; the PUT sends its status as a form-encoded body.
        EXPECT_EQ(requests[0].value(u"body").toString(), QString{});
        EXPECT_EQ(requests[1].value(u"body").toString(), u"status=processing");
        EXPECT_TRUE(header(requests[1], "Content-Type").startsWith(u"application/x-www-form-urlencoded"));
    }
}

TEST_F(CadETest, TheOrderAnswerFillsTheOrderTables)
{
    access(shop->httpsBase(u"ok-tables"_s));
    // execute() runs only the order request and loads its answer, with no PUT, so the tables can
    // be checked as the answer left them.
    cad.requestpedido().execute();

    const vitrana::MemTable &order = cad.FDMempedido();
    ASSERT_EQ(order.recordCount(), 1);
    // The order table has 42 fixed fields. Members absent from the answer, such as refunds, read
    // as empty, and a nested object such as billing is stored as compact JSON text.
    EXPECT_EQ(order.fields().size(), 42);
    EXPECT_EQ(order.value(u"id"_s), u"233");
    EXPECT_EQ(order.value(u"status"_s), u"on-hold");
    EXPECT_EQ(order.value(u"customer_note"_s), u"Entregar à tarde");
    EXPECT_EQ(order.value(u"prices_include_tax"_s), u"false");
    EXPECT_EQ(order.value(u"billing"_s), u"{\"city\":\"São Paulo\",\"first_name\":\"Ana\"}");
    EXPECT_EQ(order.value(u"refunds"_s), QString{}) << "not in the answer";
    // Loading the order also copies its current status into the update table.
    EXPECT_EQ(cad.FDMematualizapedido().value(u"status"_s), u"on-hold");
    EXPECT_EQ(cad.FDMemproduto().recordCount(), 0) << "the product tables belong to another response";
    EXPECT_EQ(cad.FDMemproduto().fields().size(), 66);
}

// One error scenario: whether to sign with a wrong secret, the methods the shop must have
// received, and the fragments the error message must contain.
struct ErrorCase
{
    const char *scenario;
    bool wrongSecret;
    QStringList sent;
    QStringList mentions;
};

// Lets gtest print the scenario name instead of raw bytes when it reports a parameter.
void PrintTo(const ErrorCase &c, std::ostream *out)
{
    *out << c.scenario;
}

class CadEErrorTest : public CadETest, public ::testing::WithParamInterface<ErrorCase>
{};

TEST_P(CadEErrorTest, AnErrorAnswerStopsTheOperationAndSaysWhy)
{
    const ErrorCase &c = GetParam();
    const QString scenario = QString::fromLatin1(c.scenario);
    // Only the bad-secret case replaces the accepted secret.
    access(shop->httpsBase(scenario), QString::fromLatin1(TestShop::consumerKey),
           c.wrongSecret ? u"cs_0000000000000000000000000000000000000000"_s
                         : QString::fromLatin1(TestShop::consumerSecret));

    const QString error = errorOf(cad);
    for (const QString &part : c.mentions)
        EXPECT_TRUE(error.contains(part)) << qPrintable(error) << "\nlacks: " << qPrintable(part);
    // A GET that fails stops the operation before any PUT; only putfail records both requests.
    EXPECT_EQ(methods(shop->requests(scenario)), c.sent);
}

const QStringList getOnly{u"GET"_s};

INSTANTIATE_TEST_SUITE_P(
    Answers, CadEErrorTest,
    ::testing::Values(ErrorCase{"ok-badsecret",
                                true,
                                getOnly,
                                {u"GET wp-json/wc/v3/orders/233"_s, u"HTTP status 401"_s,
                                 u"Invalid signature - provided signature does not match."_s}},
                      ErrorCase{"notfound", false, getOnly, {u"HTTP status 404"_s, u"ID inválido."_s}},
                      ErrorCase{"putfail",
                                false,
                                {u"GET"_s, u"PUT"_s},
                                {u"PUT wp-json/wc/v3/orders/233"_s, u"HTTP status 500"_s,
                                 u"Houve um erro crítico neste site."_s}},
                      ErrorCase{"htmlerror", false, getOnly, {u"HTTP status 502"_s, u"Bad Gateway"_s}},
                      ErrorCase{"html", false, getOnly, {u"Response content is not valid JSON"_s}}));

// The shop's own check of the signature flags the request as well, independently of the error
// answer it returns.
TEST_F(CadETest, WrongSecretIsCaughtByTheIndependentCheckToo)
{
    access(shop->httpsBase(u"ok-wrongsecret"_s), QString::fromLatin1(TestShop::consumerKey),
           u"cs_1111111111111111111111111111111111111111"_s);
    errorOf(cad);
    const auto requests = shop->requests(u"ok-wrongsecret"_s);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests[0].value(u"signature_ok").toBool());
}

TEST_F(CadETest, NoAnswerIsATransportFailure)
{
    // Listening and then closing gives a local port that nothing listens on, so the connection is
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    {
        SCOPED_TRACE("unreachable: a closed local port");
        access(u"https://127.0.0.1:%1/shop"_s.arg(closedPort));
        EXPECT_TRUE(errorOf(cad).startsWith(u"REST request failed: ")) << qPrintable(errorOf(cad));
    }
    {
        SCOPED_TRACE("a certificate nobody vouched for");
        Settings own;
        // Without use() the client keeps the system authorities, so the TLS handshake fails before
        // any HTTP request is recorded.
        CadE untrusting{own}; // system authorities only
        own.wcUrl = shop->httpsBase(u"ok-untrusted"_s);
        own.wcConsumerKey = QString::fromLatin1(TestShop::consumerKey);
        own.wcConsumerSecret = QString::fromLatin1(TestShop::consumerSecret);
        const QString error = errorOf(untrusting);
        EXPECT_TRUE(error.startsWith(u"REST request failed: ")) << qPrintable(error);
        EXPECT_TRUE(shop->requests(u"ok-untrusted"_s).isEmpty()) << "nothing reached the shop";
    }
    {
        SCOPED_TRACE("time-out");
        access(shop->httpsBase(u"slow-timeout"_s));
        // With a 300 ms timeout, a call that ends in under 3 s shows the timeout ended it; only
        // the GET reached the shop.
        cad.client().setTimeout(300ms);
        QElapsedTimer clock;
        clock.start();
        const QString error = errorOf(cad);
        EXPECT_TRUE(error.startsWith(u"REST request failed: ")) << qPrintable(error);
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(methods(shop->requests(u"slow-timeout"_s)), getOnly);
    }
}

TEST_F(CadETest, MissingAccessSettingsSendNothing)
{
    struct Case
    {
        bool url, key, secret;
        QString missing;
    };
    const QString scenario = u"ok-unset"_s;
    // Each case blanks some settings. A key of two spaces counts as unset, so blank values are
    // judged after trimming. The missing names are listed in URL, key, secret order.
    for (const Case &c : {Case{false, false, false, u"WC_URL, WC_CONSUMER_KEY, WC_CONSUMER_SECRET"_s},
                          Case{true, false, true, u"WC_CONSUMER_KEY"_s},
                          Case{true, true, false, u"WC_CONSUMER_SECRET"_s}, Case{false, true, true, u"WC_URL"_s}}) {
        access(c.url ? shop->httpsBase(scenario) : QString{},
               c.key ? QString::fromLatin1(TestShop::consumerKey) : u"  "_s,
               c.secret ? QString::fromLatin1(TestShop::consumerSecret) : QString{});
        const QString error = errorOf(cad);
        EXPECT_EQ(error, u"The WooCommerce REST access is not configured: %1 not set"_s.arg(c.missing));
    }
    access(u"127.0.0.1/ok-unset"_s);
    EXPECT_EQ(errorOf(cad), u"WC_URL is not an https:// or http:// address");
    // None of these configuration errors reaches the shop.
    EXPECT_TRUE(shop->requests(scenario).isEmpty());
}

// Nonces with characters that need percent-encoding in the header, numbered to stay fresh.
class AwkwardStamps : public vitrana::OAuthStamps
{
public:
    // Each nonce holds a space, plus, slash, equals sign and tilde, all of which need
    // percent-encoding in the header. The counter keeps every nonce unique, and the timestamp is
    // real so the shop accepts it.
    QString nonce() override { return u"n o+n/c=e~%1"_s.arg(++m_count); }
    qint64 timestamp() override { return QDateTime::currentSecsSinceEpoch(); }

private:
    int m_count{0};
};

TEST_F(CadETest, HeaderValuesSurviveTheShopsUrlDecoding)
{
    access(shop->httpsBase(u"ok-stamps"_s));
    // setStamps replaces the client's source of nonces and timestamps for the requests that
    // follow.
    cad.client().setStamps(std::make_unique<AwkwardStamps>());
    ASSERT_NO_THROW(cad.atualizastatuspedido());
    const auto requests = shop->requests(u"ok-stamps"_s);
    ASSERT_EQ(requests.size(), 2);
    // The shop records each nonce after decoding it; getting back exactly what was sent shows the
    // header encoding survives the round trip.
    EXPECT_EQ(requests[0].value(u"nonce").toString(), u"n o+n/c=e~1");
    EXPECT_EQ(requests[1].value(u"nonce").toString(), u"n o+n/c=e~2");
}

} // namespace
