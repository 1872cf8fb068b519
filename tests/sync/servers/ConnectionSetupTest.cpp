// Opening the links: success, refusal and a bad port, in the operator's words.
#include "SyncFixture.h"

#include "sync/servers/ConnectionSetup.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using ConnectionSetupTest = SyncFixture;

} // namespace

TEST_F(ConnectionSetupTest, ReportsSuccessRefusalAndBadPortWithTheOperatorsMessages)
{
    settings.erp.tls.clear(); // the default mode, which takes the test server's TLS
    settings.shop.tls.clear();
    // Price table 1 has prices: the ERP's test names no harmful setting.
    erp.exec(u"insert into items_tabela (produto, tabela, valor, sincronizado) values (1, 1, 10, 'S')"_s);
    ConnectionTestResult result = testErpConnection(cad, settings);
    EXPECT_TRUE(result.ok);
    // The described message word for word, then how the link travels (the test server speaks TLS).
    EXPECT_TRUE(result.message.startsWith(u"Conexão INTERNA ok!\nConexão criptografada (TLSv1."_s))
        << result.message.toStdString();
    EXPECT_TRUE(cad.con.isOpen());

    result = testShopConnection(cad, settings);
    EXPECT_TRUE(result.message.startsWith(u"Conexão EXTERNA ok!\nConexão criptografada (TLSv1."_s))
        << result.message.toStdString();
    settings.shop.tls = u"desativado"_s;
    result = testShopConnection(cad, settings);
    EXPECT_EQ(result.message, u"Conexão EXTERNA ok!\nConexão sem criptografia"_s);
    settings.erp.tls = u"SEMPRE"_s;
    result = testErpConnection(cad, settings);
    EXPECT_EQ(
        result.message,
        u"Erro ao conectar com a base. Erro: SSL_I deve ser DESATIVADO, PREFERIDO, EXIGIDO ou VERIFICAR: 'SEMPRE'"_s);
    settings.erp.tls.clear();

    settings.shop.password = u"wrong"_s;
    result = testShopConnection(cad, settings);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(
        u"Erro ao conectar com a base. Erro: Loja (HOST, PORTA, USUARIO, SENHA): Access denied for user"_s))
        << result.message.toStdString();
    EXPECT_FALSE(cad.con_externo.isOpen());

    settings.erp.port = u"33O6"_s;
    result = testErpConnection(cad, settings);
    EXPECT_EQ(result.message, u"Erro ao conectar com a base. Erro: '33O6' is not a valid integer value"_s);
    EXPECT_FALSE(cad.con.isOpen());
}
