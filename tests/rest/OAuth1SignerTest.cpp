// OAuth 1.0a signatures against published examples and an independent signer.
#include "rest/OAuth1Signer.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using vitrana::FormFields;
using vitrana::OAuth1Signer;

namespace {

// One signing case: a label for the report, the method, the URL, the body fields and the expected
// base64 signature.
struct SignatureCase
{
    const char *what;
    const char *method;
    const char *url;
    FormFields body;
    const char *expected;
};

// Lets gtest name the parameter by its label in the report.
void PrintTo(const SignatureCase &c, std::ostream *out)
{
    *out << c.what;
}

// Expected values are the OAuth Core 1.0 appendix A.5 example and signatures computed
// independently with oauthlib (RFC 5849) for the shop's one-legged form.
class WooSignature : public ::testing::TestWithParam<SignatureCase>
{};

TEST(OAuth1Signer, OAuthCoreAppendixExampleWithToken)
{
    // The four-argument constructor adds a token and token secret to the consumer pair.
    const OAuth1Signer signer{u"dpf43f3p2l4k3l03"_s, u"kd94hf93k423kf44"_s, u"nnch734d00sl2jdk"_s,
                              u"pfkkdhi9sl3r4s00"_s};
    EXPECT_EQ(signer.signature("GET", QUrl{u"http://photos.example.net/photos?file=vacation.jpg&size=original"_s},
                               u"kllo9940pd9333jh"_s, 1191242096),
              QByteArray{"tR3+Ty81lMeYAr/Fid0kMTYa/WM="});
}

TEST_P(WooSignature, MatchesAnIndependentSigner)
{
    const SignatureCase &c = GetParam();
    // The two-argument constructor signs with the consumer pair alone. The nonce and timestamp are
    // fixed so the expected signatures stay deterministic.
    const OAuth1Signer signer{u"ck_key"_s, u"cs_secret"_s};
    EXPECT_EQ(signer.signature(c.method, QUrl{QString::fromLatin1(c.url)}, u"abc123"_s, 1700000000, c.body),
              QByteArray{c.expected})
        << c.what;
}

const FormFields statusBody{{u"status"_s, u"processing"_s}};

// Cases with the same expected value prove the equivalences. A PUT body is left out of the base
// string, so the first two cases match. The default port and host case are normalised, so the
// third case matches too. A non-default port, an http URL, query parameters and a POST body each
// change the signature.
INSTANTIATE_TEST_SUITE_P(
    OAuth1Signer, WooSignature,
    ::testing::Values(
        SignatureCase{"PUT without a token, body not signed",
                      "PUT",
                      "https://shop.example.com/wp-json/wc/v3/orders/42",
                      {},
                      "egXEIO9Hr63OLANtAr62mpVpXkE="},
        SignatureCase{"a PUT body stays out of the signature", "PUT",
                      "https://shop.example.com/wp-json/wc/v3/orders/42", statusBody, "egXEIO9Hr63OLANtAr62mpVpXkE="},
        SignatureCase{"default port and upper-case host are normalised",
                      "PUT",
                      "https://Shop.Example.com:443/wp-json/wc/v3/orders/42",
                      {},
                      "egXEIO9Hr63OLANtAr62mpVpXkE="},
        SignatureCase{"another port is kept",
                      "GET",
                      "https://shop.example.com:8443/wp-json/wc/v3/orders/42",
                      {},
                      "JJ3jL4IwZeGm1p6WThjjf3tSmGA="},
        SignatureCase{"http default port",
                      "GET",
                      "http://shop.example.com:80/wp-json/wc/v3/orders/42",
                      {},
                      "Mb868M9Zygpg/45lT2778IUZe2o="},
        SignatureCase{"query parameters are signed",
                      "GET",
                      "https://shop.example.com/wp-json/wc/v3/orders?per_page=5&status=on-hold",
                      {},
                      "dAnZ6H8Q8h8YEru1wv2k+hKk9g4="},
        SignatureCase{"a POST body is signed, reserved characters and all",
                      "POST",
                      "https://shop.example.com/wp-json/wc/v3/products",
                      {{u"name"_s, u"Caneca 300 ml"_s}, {u"regular_price"_s, u"10.50"_s}, {u"note"_s, u"a+b&c=d %"_s}},
                      "NkrgRPX4Ch514+luBtWaSeoTNzc="}));

TEST(OAuth1Signer, HeaderCarriesPercentEncodedParametersAndNoToken)
{
    const OAuth1Signer signer{u"ck_key"_s, u"cs_secret"_s};
    // The method, URL, nonce and timestamp match the "http default port" case, so the signature in
    // the header is that case's value, percent-encoded.
    const QByteArray header = signer.authorizationHeader("GET",
                                                         QUrl{u"http://shop.example.com/wp-json/wc/v3/orders/42"_s},
                                                         u"abc123"_s, 1700000000);
    // The shop URL-decodes header values: a raw "+" of the signature would become a space.
    EXPECT_EQ(header, QByteArray{"OAuth oauth_consumer_key=\"ck_key\", oauth_nonce=\"abc123\", "
                                 "oauth_signature=\"Mb868M9Zygpg%2F45lT2778IUZe2o%3D\", "
                                 "oauth_signature_method=\"HMAC-SHA1\", oauth_timestamp=\"1700000000\", "
                                 "oauth_version=\"1.0\""});
}

} // namespace
