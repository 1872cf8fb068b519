/*
 * Tests over the fixture's ERP and shop databases: activity log lines (gravalog), status lines
 * sent to the view (mostrastatus), the LogBook list, lookups and inserts by buscacodigo, and the
 * connection tests. Each test acts through the fixture's objects (log, view, cad, settings) and
 * then reads the tables back with erp.scalar.
 */
#include "SyncFixture.h"

#include "data/DbError.h"
#include "sync/ConnectionSetup.h"
#include "sync/LogBook.h"
#include "sync/ReferenceLookup.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using ActivityLogTest = SyncFixture;
using ReferenceLookupTest = SyncFixture;
using ConnectionTestTest = SyncFixture;

} // namespace

TEST_F(ActivityLogTest, StoresQuotesAndBackslashesVerbatimWithTheServersDate)
{
    // The text mixes SQL quotes, backslashes and a statement separator, so reading it back
    // unchanged shows it was stored as a value and was not run.
    const QString text = u"Valor 'O''Brien' \"duplo\" C:\\caminho\\ ; drop table log_monitor; --"_s;
    log.gravalog(text);
    EXPECT_EQ(erp.scalar(u"select descricao from log_monitor"_s), text);
    EXPECT_EQ(erp.scalar(u"select monitor from log_monitor"_s), u"VITRANA"_s);
    // The select gives "1" only when the row's date is the server's current date and its time is
    // within 60 seconds of the server's clock.
    EXPECT_EQ(erp.scalar(u"select data = current_date and abs(timediff(hora, current_time)) < 60 from log_monitor"_s),
              u"1"_s);
}

TEST_F(ActivityLogTest, TooLongAMessageIsRefusedByTheServerNotCutByUs)
{
    // 3000 characters are stored whole, and 3001 throw, so the test pins the column's exact limit.
    const QString exact(3000, u'x');
    log.gravalog(exact);
    EXPECT_EQ(erp.scalar(u"select length(descricao) from log_monitor"_s), u"3000"_s);
    // The ERP link keeps the server's (strict) mode: an over-long text is an error, not a silent cut.
    EXPECT_THROW(log.gravalog(QString(3001, u'y')), DbError);
}

TEST_F(ActivityLogTest, MostrastatusGoesToTheView)
{
    log.mostrastatus(u"Enviando marcas..."_s, u"MARCA"_s, false);
    ASSERT_EQ(view.statuses.size(), 1);
    EXPECT_EQ(view.statuses[0].message, u"Enviando marcas..."_s);
    EXPECT_EQ(view.statuses[0].label, u"MARCA"_s);
    EXPECT_FALSE(view.statuses[0].balloon);
}

TEST_F(ActivityLogTest, LogBookListsTheNewestHundredAndEmptiesOnRequest)
{
    LogBook book{cad};
    EXPECT_FALSE(book.qlog().isOpen()) << "closed until the operator asks";
    // 130 rows go in, so reload must show only the newest 100, with "linha 130" as the current
    // row.
    erp.exec(u"insert into log_monitor (data, hora, monitor, descricao) "
             "select current_date, current_time, 'VITRANA', concat('linha ', seq) from seq_1_to_130"_s);
    book.refresh();
    EXPECT_FALSE(book.qlog().isOpen()) << "the periodic refresh leaves a closed list closed";
    book.reload();
    ASSERT_EQ(book.qlog().rowCount(), 100);
    EXPECT_EQ(book.qlog().asString(u"descricao"_s), u"linha 130"_s);

    // Once the list is open, refresh picks up a line written after the reload.
    log.gravalog(u"mais uma"_s);
    book.refresh();
    EXPECT_EQ(book.qlog().asString(u"descricao"_s), u"mais uma"_s);

    book.deleteAll();
    EXPECT_FALSE(book.qlog().isOpen());
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor"_s), u"0"_s);
}

TEST_F(ReferenceLookupTest, FindsCreatesOrGivesZero)
{
    // The stored name 'JARDIM AMeRICA' is the foldedName of "jardim américa" ("é" is not
    // upper-cased, then folds to "e"). Its company is 9 while settings.empresa is 3, yet it is
    // found, so the lookup does not filter by company.
    erp.exec(u"insert into BAIRRO (codigo, NOME, empresa) values (7, 'JARDIM AMeRICA', 9);"
             "insert into PAIS (codigo, NOME) values (1, 'BRASIL')"_s);
    settings.empresa = 3;

    // Known: its code, nothing created.
    EXPECT_EQ(buscacodigo(cad, settings, u"BAIRRO"_s, u"NOME"_s, u"jardim américa"_s), 7);
    EXPECT_EQ(erp.scalar(u"select count(*) from BAIRRO"_s), u"1"_s);

    // New neighbourhood: stored folded, with the configured company.
    const int bairro = buscacodigo(cad, settings, u"BAIRRO"_s, u"NOME"_s, u"d'Ávila"_s);
    EXPECT_GT(bairro, 7);
    EXPECT_EQ(erp.scalar(u"select concat(NOME, '|', empresa) from BAIRRO where codigo = %1"_s.arg(bairro)),
              u"D AVILA|3"_s);

    // New city: folded name and folded state; found again by name alone.
    const int cidade = buscacodigo(cad, settings, u"CIDADE"_s, u"NOME"_s, u"ribeirão preto"_s, u"UF"_s, u"sp"_s);
    EXPECT_GT(cidade, 0);
    // "ribeirão preto" folds to "RIBEIRaO PRETO": ã is not an ASCII letter, so it stays lower case
    // and folds to "a".
    EXPECT_EQ(erp.scalar(u"select concat(NOME, '|', UF, '|', empresa) from CIDADE"_s), u"RIBEIRaO PRETO|SP|3"_s);
    // A different state still finds the same city, so the UF takes no part in the match.
    EXPECT_EQ(buscacodigo(cad, settings, u"CIDADE"_s, u"NOME"_s, u"Ribeirão Preto"_s, u"UF"_s, u"MG"_s), cidade);

    // Countries are only looked up.
    EXPECT_EQ(buscacodigo(cad, settings, u"PAIS"_s, u"NOME"_s, u"Brasil"_s), 1);
    // An unknown country gives 0 and adds no row, as the count of 1 below shows.
    EXPECT_EQ(buscacodigo(cad, settings, u"PAIS"_s, u"NOME"_s, u"Argentina"_s), 0);
    EXPECT_EQ(erp.scalar(u"select count(*) from PAIS"_s), u"1"_s);
}

TEST_F(ReferenceLookupTest, NamesWithQuotesAndBackslashesAreBoundNotSpliced)
{
    const int code = buscacodigo(cad, settings, u"BAIRRO"_s, u"NOME"_s, u"Vila \"Nova\" \\ 1' or '1'='1"_s);
    EXPECT_GT(code, 0);
    // The double quotes and the single quotes each fold to a blank, and the backslash is kept,
    // which gives the doubled blanks in the expected name.
    EXPECT_EQ(erp.scalar(u"select NOME from BAIRRO"_s), u"VILA  NOVA  \\ 1  OR  1 = 1"_s);
}

TEST_F(ConnectionTestTest, ReportsSuccessRefusalAndBadPortWithTheOperatorsMessages)
{
    ConnectionTestResult result = testErpConnection(cad, settings);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, u"Conexão INTERNA ok!"_s);
    EXPECT_TRUE(cad.con.isOpen());

    result = testShopConnection(cad, settings);
    EXPECT_EQ(result.message, u"Conexão EXTERNA ok!"_s);

    // A refused login gives the operator's prefix followed by the server's own text, and leaves
    // the shop link closed.
    settings.shop.password = u"wrong"_s;
    result = testShopConnection(cad, settings);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(u"Erro ao conectar com a base. Erro: Access denied for user"_s))
        << result.message.toStdString();
    EXPECT_FALSE(cad.con_externo.isOpen());

    // "33O6" holds a letter O, so toIntStrict rejects it, and its ConversionError text follows the
    // prefix word for word. The ERP link opened above ends up closed.
    settings.erp.port = u"33O6"_s;
    result = testErpConnection(cad, settings);
    EXPECT_EQ(result.message, u"Erro ao conectar com a base. Erro: '33O6' is not a valid integer value"_s);
    EXPECT_FALSE(cad.con.isOpen());
}
