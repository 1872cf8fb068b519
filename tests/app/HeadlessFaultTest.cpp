// The headless command over a shop link that stalls or is refused: the exit status and the
// message an operator's script sees, and the next --sync that completes.
#include "FaultProxy.h"
#include "SyncFixture.h"
#include "SyncsAtOnce.h"

#include "config/ConfigFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class HeadlessFaultTest : public SyncFixture
{
protected:
    HeadlessFaultTest()
    {
        settings.shop.host = u"127.0.0.1"_s;
        settings.shop.port = QString::number(shopLink.port());
        ConfigFile::write(configPath(), settings);
        QFile file{configPath()};
        EXPECT_TRUE(file.open(QIODevice::Append));
        file.write("TEMPO_CONEXAO=2\nTEMPO_LEITURA=2\nTEMPO_ESCRITA=2\n");
    }

    QString configPath() const { return dir.filePath(u"MONITOR.INI"_s); }

    struct Outcome
    {
        int exitCode{-1};
        QString out;
        QString err;
        qint64 ms{0};
    };

    Outcome sync()
    {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(QString::fromUtf8(VITRANA_EXECUTABLE), {u"--sync"_s, u"--config"_s, configPath()});
        EXPECT_TRUE(process.waitForFinished(60000));
        Outcome outcome{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                        QString::fromUtf8(process.readAllStandardError()), timer.elapsed()};
        EXPECT_FALSE(outcome.err.contains(u"Sanitizer"_s)) << outcome.err.toStdString();
        return outcome;
    }

    QTemporaryDir dir;
    FaultProxy shopLink;
};

} // namespace

TEST_F(HeadlessFaultTest, AStalledOrRefusingShopExitsWithOneNamingTheLinkAndTheNextSyncCompletes)
{
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca', 'N')"_s);

    shopLink.stallFor(30s);
    const Outcome stalled = sync();
    EXPECT_EQ(stalled.exitCode, 1);
    EXPECT_TRUE(stalled.out.contains(
        u"Erro ao conectar com a base. Erro: Loja (HOST, PORTA, USUARIO, SENHA): Conexão EXTERNA (loja): tempo de conexão "
        "esgotado (2 s)"_s))
        << stalled.out.toStdString();
    // The process's own start and its ERP link count too: the bound is the stall's 30 s, which the
    // 2 s of TEMPO_CONEXAO cut short.
    EXPECT_LT(stalled.ms, 15000) << "TEMPO_CONEXAO bounds the wait";
    shopLink.clear();

    shopLink.refuse(true);
    const Outcome refused = sync();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains(
        u"Erro ao conectar com a base. Erro: Loja (HOST, PORTA, USUARIO, SENHA): Conexão EXTERNA (loja): "_s))
        << refused.out.toStdString();
    shopLink.refuse(false);

    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"N"_s);
    const Outcome ok = sync();
    EXPECT_EQ(ok.exitCode, 0) << ok.out.toStdString() << ok.err.toStdString();
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_manufacturer"_s), u"1"_s);
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s);
}

// Two settings files that share a shop but not an ERP (a test copy of the ERP, a second company)
// exclude each other through the shop's own lock: run at once over a slow shop link, every order
// lands in one ERP only, and the run that found the shop taken exits with 3.
TEST_F(HeadlessFaultTest, TwoErpsOnOneShopRunAtOnceImportEachOrderIntoOneOfThem)
{
    TestDatabase otherErp{{u"erp.sql"_s, u"erp-indexes.sql"_s}};
    for (const TestDatabase *db : {&erp, &otherErp})
        db->exec(u"insert into parametros (empresa, boleto, cartao_avista, condicao, historico_venda) "
                 "values (1, 11, 12, 20, 7);"
                 "insert into condicao (codigo, empresa, ativo) values (20, 1, 'S');"
                 "insert into items_condicao (condicao, ordem, periodo) values (20, 1, 10)"_s);
    shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"
              "insert into oc_order (order_id, customer_id, order_status_id, language_id, date_added) "
              "select 100 + seq, 0, 1, 1, '2026-11-20 14:05:09' from seq_1_to_10;"
              "insert into oc_order_total (order_id, code, title, value) "
              "select 100 + seq, 'total', 'Total', 50 from seq_1_to_10;"
              "insert into oc_product (product_id, produto) values (301, 301);"
              "insert into oc_order_product (order_id, product_id, name, quantity, price, total) "
              "select 100 + seq, 301, 'item', 1, 50, 50 from seq_1_to_10;"
              "insert into oc_order_history (order_id, order_status_id, comment, date_added) "
              "select 100 + seq, 1, 'Forma de pagamento: Boleto', '2026-11-20 14:05:09' from seq_1_to_10"_s);
    const QString otherConfig = dir.filePath(u"OUTRO.INI"_s);
    Settings other = settings;
    other.erp.database = otherErp.name();
    ConfigFile::write(otherConfig, other);
    // Each order's round trips take long enough for the two runs to overlap.
    shopLink.setDelay(15ms);

    expectSyncsAtOnce(QString::fromUtf8(VITRANA_EXECUTABLE), {configPath(), otherConfig});

    const QString inFirst = erp.scalar(u"select count(*) from pedido"_s);
    const QString inSecond = otherErp.scalar(u"select count(*) from pedido"_s);
    EXPECT_EQ(inFirst.toInt() + inSecond.toInt(), 10) << inFirst.toStdString() << " + " << inSecond.toStdString();
    EXPECT_TRUE(inFirst == u"0"_s || inSecond == u"0"_s) << "one run had the shop to itself";
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_order where sincronizado = 'S'"_s), u"10"_s);
}
