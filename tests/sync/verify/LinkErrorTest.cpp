// The status and the verification name the database that did not open.
#include "SyncFixture.h"

#include "sync/verify/ShopVerifier.h"
#include "sync/verify/SyncStatus.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using LinkErrorTest = SyncFixture;

// A link that does not open is named, with the keys to check, before the server's own words: in
// the status and the verification as in a run.
TEST_F(LinkErrorTest, StatusAndVerificationNameTheDatabaseThatDidNotOpen)
{
    struct Case
    {
        ServerSettings Settings::*server;
        SyncStatus::Link SyncStatus::*link;
        QString named;
    };
    const Case cases[] = {
        {&Settings::erp, &SyncStatus::erp, u"ERP (HOST_I, PORTA_I, USUARIO_I, SENHA_I): Access denied"_s},
        {&Settings::shop, &SyncStatus::shop, u"Loja (HOST, PORTA, USUARIO, SENHA): Access denied"_s},
    };
    for (const Case &c : cases) {
        Settings wrong = settings;
        (wrong.*c.server).password = u"not the password"_s;

        const SyncStatus status = readSyncStatus(cad, wrong);
        const SyncStatus::Link &link = status.*c.link;
        EXPECT_FALSE(link.reachable);
        EXPECT_TRUE(link.error.startsWith(c.named)) << link.error.toStdString();

        const VerifyReport report = ShopVerifier{cad, wrong, log, clock}.verify();
        ASSERT_TRUE(report.error);
        EXPECT_TRUE(report.error->startsWith(c.named)) << report.error->toStdString();
    }
}

} // namespace
