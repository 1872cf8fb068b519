// Going live on a shop that already sells, end to end with a new operator's settings: what the
// first runs take from the shop's past, its cancellations, its customers and its settings.
#include "LiveShop.h"

#include "config/OrderScope.h"
#include "sync/servers/ExpectedIndexes.h"
#include "sync/servers/ShopColumns.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

/// The real executable over the live shop, in the mode of the test's parameter.
class LiveShopTest : public ::testing::TestWithParam<ShopMode>
{
protected:
    struct Outcome
    {
        int exitCode{-1};
        QString out;
        QString err;
        QString all() const { return out + err; }
    };

    /// A new operator's settings file: the servers and their logins, the ERP's codes, the
    /// Portuguese pages' language, the finished status, the mode and @p start as PEDIDOS_DESDE
    /// (empty: left out); every other key left out, so at its default (TLS, CONFERENCIA_DIAS,
    /// SITUACOES_IGNORADAS, ...).
    void writeSettings(const QString &start)
    {
        const ServerValues e = erp.values();
        const ServerValues s = shop.values();
        QStringList lines{u"[VITRANA]"_s,
                          u"HOST="_s + s.host,
                          u"BANCO="_s + s.database,
                          u"PORTA="_s + QString::number(s.port),
                          u"USUARIO="_s + s.user,
                          u"SENHA="_s + s.password,
                          u"HOST_I="_s + e.host,
                          u"BANCO_I="_s + e.database,
                          u"PORTA_I="_s + QString::number(e.port),
                          u"USUARIO_I="_s + e.user,
                          u"SENHA_I="_s + e.password,
                          u"EMPRESA=1"_s,
                          u"USUARIO_IMPORTACAO=1"_s,
                          u"TABELA=1"_s,
                          u"TIPOMOVIMENTO=1"_s,
                          u"SETOR=1"_s,
                          u"LINGUAGEM=2"_s,
                          u"SITUACAOFINALIZADO=5"_s,
                          u"MONITORAECOMERCE=1"_s,
                          GetParam() == ShopMode::OpenCart ? u"OPENCART=1"_s : u"WORDPRESS=1"_s};
        if (!start.isEmpty())
            lines << u"PEDIDOS_DESDE="_s + start;
        writeFile(lines.join(u'\n') + u'\n');
    }

    void writeFile(const QString &text)
    {
        QFile file{configPath()};
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Readable by its owner only, as the guide installs it: it holds passwords.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(text.toUtf8());
    }

    QString configPath() const { return dir.filePath(u"MONITOR.INI"_s); }

    Outcome run(const QString &mode, const QStringList &more = {})
    {
        QProcess process;
        // The run history of the test's settings file stays in the test's folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"STATE_DIRECTORY"_s, dir.path());
        process.setProcessEnvironment(environment);
        process.start(QString::fromUtf8(VITRANA_EXECUTABLE),
                      QStringList{mode} + more + QStringList{u"--config"_s, configPath()});
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    /// The shop orders this program imported, by id.
    QList<int> imported() const
    {
        QList<int> ids;
        for (const QString &id :
             erp.rows(u"select id_integracao from pedido where empresa = 1 and usuario = 1 order by id_integracao"_s))
            ids << id.toInt();
        return ids;
    }

    /// What a first run should take: the orders placed from the start on, in any language, but
    /// none in a status left out by default nor a checkout never placed (0).
    QList<int> afterTheStart() const
    {
        const QList<int> ignored = defaultIgnoredOrderStatuses();
        return live.orderIds([&](const LiveShop::Order &o) {
            return o.placed >= live.installedAt() && o.status > 0 && !ignored.contains(o.status);
        });
    }

    /// The ERP code of the order imported from shop order @p id.
    QString erpOrder(int id) const
    {
        return erp.scalar(u"select codigo from pedido where id_integracao = %1 and usuario = 1"_s.arg(id));
    }

    QString shopFlag(int id) const
    {
        return shop.scalar(u"select sincronizado from oc_order where order_id = %1"_s.arg(id));
    }

    TestDatabase erp{{u"erp.sql"_s, u"erp-indexes.sql"_s}};
    TestDatabase shop;
    LiveShop live{erp, shop};
    QTemporaryDir dir;
};

std::string modeName(const ::testing::TestParamInfo<ShopMode> &info)
{
    return info.param == ShopMode::OpenCart ? "OpenCart" : "WordPress";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothModes, LiveShopTest, ::testing::Values(ShopMode::OpenCart, ShopMode::WordPress), modeName);

TEST_P(LiveShopTest, TheFixtureIsALiveShopWithItsColumnsAndYearsOfOrders)
{
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_order"_s).toInt(), live.orders().size());
    EXPECT_EQ(shop.scalar(u"select min(year(date_added)) from oc_order"_s), u"2021"_s);
    EXPECT_EQ(shop.rows(u"select distinct order_status_id from oc_order order by order_status_id"_s),
              (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"5"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s, u"11"_s, u"12"_s,
                           u"13"_s, u"14"_s, u"15"_s, u"16"_s}));
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_order where sincronizado <> 'N'"_s), u"0"_s);
    EXPECT_EQ(shop.scalar(u"select concat(name, '|', ifnull(produto, 'NULL')) from oc_product_description "
                          "where product_id = 41 and language_id = 2"_s),
              u"Detergente Ypê 500ml|NULL"_s);
    EXPECT_EQ(erp.scalar(u"select nome from produto where codigo = 41"_s), u"SABAO EM PO OMO 1KG"_s);
    EXPECT_EQ(shop.scalar(u"select product_id from oc_order_product where order_id = 7"_s), u"41"_s);
    EXPECT_EQ(afterTheStart(), (QList<int>{27, 28, 30, 31, 32, 35}));
}

// "Added the columns and ran the first --sync": the shop's past stays out, and so do the orders
// it cancelled or never placed; every order from the start on comes in.
TEST_P(LiveShopTest, TheFirstSyncTakesOnlyTheOrdersPlacedFromTheStartOn)
{
    writeSettings(live.installedAtText());
    const Outcome sync = run(u"--sync"_s);
    EXPECT_EQ(sync.exitCode, 0) << sync.all().toStdString();
    EXPECT_EQ(imported(), afterTheStart());
    for (const LiveShop::Order &o : live.orders())
        EXPECT_EQ(shopFlag(o.id), afterTheStart().contains(o.id) ? u"S"_s : u"N"_s) << o.id;
    // No instalment of an order placed before the installation: no old receivables.
    EXPECT_EQ(erp.scalar(u"select count(*) from parcelas_pedido p join pedido on pedido.codigo = p.pedido "
                         "where pedido.data < '%1'"_s.arg(live.installedAt().date().toString(Qt::ISODate))),
              u"0"_s);
}

// The same first run with PEDIDOS_DESDE left empty: refused before anything is written, asking
// where the import starts.
TEST_P(LiveShopTest, TheFirstSyncWithoutAStartIsRefusedBeforeAnythingIsWritten)
{
    writeSettings({});
    const QString erpBefore = erp.dump();
    const QString shopBefore = shop.dump();
    const Outcome sync = run(u"--sync"_s);
    EXPECT_EQ(sync.exitCode, 2) << sync.all().toStdString();
    EXPECT_TRUE(sync.all().contains(u"PEDIDOS_DESDE"_s)) << sync.all().toStdString();
    EXPECT_TRUE(sync.all().contains(u"TUDO"_s)) << sync.all().toStdString();
    EXPECT_TRUE(sync.all().contains(u"2021"_s)) << "the oldest waiting order's date: " << sync.all().toStdString();
    EXPECT_EQ(erp.dump(), erpBefore);
    EXPECT_EQ(shop.dump(), shopBefore);
    // --status and --dry-run still run, and write nothing either.
    EXPECT_NE(run(u"--status"_s).exitCode, 2);
    EXPECT_NE(run(u"--dry-run"_s).exitCode, 2);
    EXPECT_EQ(erp.dump(), erpBefore);
    EXPECT_EQ(shop.dump(), shopBefore);
}

// "Then the ERP closed those orders": the push finishes the imported orders only, and never
// writes over one the shop has cancelled since.
TEST_P(LiveShopTest, TheERPClosingItsOrdersFinishesOnlyThoseAndNeverACancelledOne)
{
    writeSettings(live.installedAtText());
    ASSERT_EQ(run(u"--sync"_s).exitCode, 0);
    shop.exec(u"update oc_order set order_status_id = 7 where order_id = 28"_s);
    erp.exec(u"update pedido set status = 'F', sincronizado = 0 where usuario = 1"_s);

    const Outcome push = run(u"--sync"_s);
    for (const LiveShop::Order &o : live.orders()) {
        const QString status = shop.scalar(u"select order_status_id from oc_order where order_id = %1"_s.arg(o.id));
        if (o.id == 28)
            EXPECT_EQ(status, u"7"_s) << "the shop's cancellation stays";
        else if (afterTheStart().contains(o.id))
            EXPECT_EQ(status, u"5"_s) << o.id;
        else
            EXPECT_EQ(status, QString::number(o.status)) << o.id;
    }
    EXPECT_TRUE(push.all().contains(u"28"_s)) << push.all().toStdString();
}

// "Marked the old orders 'S' by hand": with the start set, those are neither missing for
// --verify nor marked again by --repair, and the first run takes what came after.
TEST_P(LiveShopTest, OrdersBeforeTheStartAreNeitherMissingNorRepaired)
{
    writeSettings(live.installedAtText());
    shop.exec(u"update oc_order set sincronizado = 'S' where date_added < '%1'"_s.arg(
        live.installedAt().toString(u"yyyy-MM-dd HH:mm:ss"_s)));
    const Outcome verify = run(u"--verify"_s);
    EXPECT_EQ(verify.exitCode, 0) << verify.out.toStdString();
    EXPECT_FALSE(verify.out.contains(u"pedido ausente no ERP"_s)) << verify.out.toStdString();
    run(u"--verify"_s, {u"--repair"_s});
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_order where sincronizado = 'N' and date_added < '%1'"_s.arg(
                  live.installedAt().toString(u"yyyy-MM-dd HH:mm:ss"_s))),
              u"0"_s);
    EXPECT_EQ(run(u"--sync"_s).exitCode, 0);
    EXPECT_EQ(imported(), afterTheStart());
}

// "An order placed and cancelled before the next run" is never imported and is named once; an
// imported order the shop cancels afterwards is named by the log, --verify and --status.
TEST_P(LiveShopTest, ACancelledOrderIsNeverImportedAndACancellationAfterTheImportIsSeen)
{
    writeSettings(live.installedAtText());
    ASSERT_EQ(run(u"--sync"_s).exitCode, 0);
    live.placeOrder(36, 101, 100, 7, 2, 130);
    shop.exec(u"update oc_order set order_status_id = 7 where order_id = 27"_s);

    const Outcome sync = run(u"--sync"_s);
    EXPECT_EQ(erpOrder(36), QString{});
    EXPECT_EQ(shopFlag(36), u"N"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao like '%pedido 36%'"_s), u"1"_s);
    run(u"--sync"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao like '%pedido 36%'"_s), u"1"_s)
        << "named once";

    const Outcome verify = run(u"--verify"_s);
    EXPECT_TRUE(verify.out.contains(
        u"cancelado na loja depois de importado; no ERP o pedido %1 está em aberto"_s.arg(erpOrder(27))))
        << verify.out.toStdString();
    EXPECT_EQ(erp.scalar(u"select status from pedido where id_integracao = 27 and usuario = 1"_s), u"A"_s)
        << "the ERP order is left to the staff";
    const Outcome status = run(u"--status"_s);
    EXPECT_TRUE(status.out.contains(u"cancelad"_s)) << status.out.toStdString();
}

// "--status before the first run": the waiting rows' oldest dates, and the past counted apart.
TEST_P(LiveShopTest, StatusBeforeTheFirstRunDatesWhatWaitsAndCountsThePastApart)
{
    writeSettings(live.installedAtText());
    const Outcome status = run(u"--status"_s);
    EXPECT_TRUE(status.out.contains(u"pedidos anteriores a "_s)) << status.out.toStdString();
    EXPECT_TRUE(status.out.contains(u"fora da importação"_s)) << status.out.toStdString();
    const Outcome json = run(u"--status"_s, {u"--json"_s});
    const QJsonObject pending = QJsonDocument::fromJson(json.out.toUtf8()).object().value(u"pending"_s).toObject();
    EXPECT_EQ(pending.value(u"orders"_s).toInt(-1), afterTheStart().size()) << json.out.toStdString();
    const Outcome dry = run(u"--dry-run"_s);
    EXPECT_TRUE(dry.out.contains(live.installedAtText().left(10)) || dry.out.contains(u"anteriores"_s))
        << dry.out.toStdString();
}

// "Shop customers whose CPF the ERP stores as digits only", and the other way round: found.
TEST_P(LiveShopTest, AShopCustomerIsFoundByCPFWithOrWithoutMask)
{
    writeSettings(live.installedAtText());
    run(u"--sync"_s);
    EXPECT_EQ(erp.scalar(u"select id_internet from cliente where codigo = 5001"_s), u"101"_s);
    EXPECT_EQ(erp.scalar(u"select id_internet from cliente where codigo = 5002"_s), u"102"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from cliente where replace(replace(cpf, '.', ''), '-', '') in "
                         "('98765432100', '12345678909')"_s),
              u"2"_s)
        << "no second ERP customer";
    EXPECT_EQ(erp.scalar(u"select cliente from pedido where id_integracao = 27 and usuario = 1"_s), u"5001"_s);
}

// "A registered shop customer without CPF, whom the ERP knows by e-mail": found under the
// careful rule; a near match with a CPF of its own is not taken, and is named.
TEST_P(LiveShopTest, ACustomerWithoutCPFIsFoundByEmailOnlyUnderTheCarefulRule)
{
    writeSettings(live.installedAtText());
    const Outcome sync = run(u"--sync"_s);
    EXPECT_EQ(erp.scalar(u"select id_internet from cliente where codigo = 5003"_s), u"103"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from cliente where email = 'carla.mendes@example.com'"_s), u"1"_s);
    // Elisa's e-mail is an ERP customer's with another CPF: a new customer, the near match named.
    EXPECT_EQ(erp.scalar(u"select count(*) from cliente where email = 'elisa.rocha@example.com'"_s), u"2"_s);
    EXPECT_EQ(erp.scalar(u"select id_internet from cliente where codigo = 5005"_s), u"0"_s);
    EXPECT_NE(erp.scalar(u"select count(*) from log_monitor where descricao like '%5005%'"_s), u"0"_s);
    // The guest Fábio is the one ERP customer with his e-mail, not the supplier with the same one.
    EXPECT_EQ(erp.scalar(u"select cliente from pedido where id_integracao = 32 and usuario = 1"_s), u"5006"_s);
}

// "An ERP customer with notes matched by CPF": the notes, phones and e-mail are kept, whichever
// form of the CPF found it.
TEST_P(LiveShopTest, TheERPsNotesAndPhonesAreKeptWhenTheCustomerIsFound)
{
    writeSettings(live.installedAtText());
    run(u"--sync"_s);
    for (const auto &[erpCustomer, shopCustomer] : {std::pair{5001, 101}, std::pair{5002, 102}}) {
        SCOPED_TRACE(erpCustomer);
        EXPECT_EQ(erp.scalar(u"select id_internet from cliente where codigo = %1"_s.arg(erpCustomer)),
                  QString::number(shopCustomer));
        EXPECT_EQ(erp.scalar(u"select observacao from cliente where codigo = %1"_s.arg(erpCustomer)),
                  u"Cliente desde 2015; só boleto"_s);
        EXPECT_NE(erp.scalar(u"select ifnull(fone1, '') from cliente where codigo = %1"_s.arg(erpCustomer)), QString{});
        EXPECT_NE(erp.scalar(u"select ifnull(email, '') from cliente where codigo = %1"_s.arg(erpCustomer)), QString{});
    }
}

// "An order placed on the English pages" of a shop whose LINGUAGEM is Portuguese: counted,
// imported, and verified like any other.
TEST_P(LiveShopTest, AnOrderPlacedInAnotherLanguageIsCountedImportedAndVerified)
{
    writeSettings(live.installedAtText());
    const Outcome json = run(u"--status"_s, {u"--json"_s});
    const QJsonObject pending = QJsonDocument::fromJson(json.out.toUtf8()).object().value(u"pending"_s).toObject();
    EXPECT_EQ(pending.value(u"orders"_s).toInt(-1), afterTheStart().size()) << json.out.toStdString();
    run(u"--sync"_s);
    EXPECT_NE(erpOrder(30), QString{});
    EXPECT_EQ(erp.scalar(u"select count(*) from cliente where id_internet = 106"_s), u"1"_s);
    shop.exec(u"update oc_order set sincronizado = 'S' where order_id = 30"_s);
    erp.exec(u"delete from pedido where id_integracao = 30"_s);
    const Outcome verify = run(u"--verify"_s);
    EXPECT_EQ(verify.exitCode, 1) << verify.out.toStdString();
    EXPECT_TRUE(verify.out.contains(u"loja 30: pedido ausente no ERP"_s)) << verify.out.toStdString();
}

// "The example settings file, with only the servers and passwords filled in": refused while it
// says nothing of where the import starts; given the start, the settings that would do harm are
// named and hold only what they would harm, and the orders still come in.
TEST_P(LiveShopTest, TheExampleSettingsFileNamesAndHoldsTheSettingsThatWouldDoHarm)
{
    QFile example{QString::fromUtf8(VITRANA_EXAMPLE_SETTINGS)};
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    const ServerValues e = erp.values();
    const ServerValues s = shop.values();
    const QList<std::pair<QString, QString>> filled{{u"HOST"_s, s.host},
                                                    {u"BANCO"_s, s.database},
                                                    {u"PORTA"_s, QString::number(s.port)},
                                                    {u"USUARIO"_s, s.user},
                                                    {u"SENHA"_s, s.password},
                                                    {u"HOST_I"_s, e.host},
                                                    {u"BANCO_I"_s, e.database},
                                                    {u"PORTA_I"_s, QString::number(e.port)},
                                                    {u"USUARIO_I"_s, e.user},
                                                    {u"SENHA_I"_s, e.password},
                                                    {u"OPENCART"_s, GetParam() == ShopMode::OpenCart ? u"1"_s : u"0"_s},
                                                    {u"WORDPRESS"_s,
                                                     GetParam() == ShopMode::WordPress ? u"1"_s : u"0"_s}};
    QStringList lines = QString::fromUtf8(example.readAll()).split(u'\n');
    for (QString &line : lines)
        for (const auto &[key, value] : filled)
            if (line.startsWith(key + u'='))
                line = key + u'=' + value;
    writeFile(lines.join(u'\n'));
    const QString shopBefore = shop.dump();
    EXPECT_EQ(run(u"--sync"_s).exitCode, 2);
    EXPECT_EQ(shop.dump(), shopBefore);

    const Outcome status = run(u"--status"_s);
    QStringList harmful{u"TABELA"_s, u"SITUACAOFINALIZADO"_s};
    // The shop's languages hold only the descriptions that OpenCart mode writes.
    if (GetParam() == ShopMode::OpenCart)
        harmful << u"LINGUAGEM"_s;
    for (const QString &key : harmful)
        EXPECT_TRUE(status.out.contains(u"Configuração nociva: "_s + key + u'='))
            << key.toStdString() << status.out.toStdString();

    writeFile(lines.join(u'\n') + u"\nPEDIDOS_DESDE="_s + live.installedAtText() + u'\n');
    const Outcome sync = run(u"--sync"_s);
    EXPECT_EQ(sync.exitCode, 1) << sync.all().toStdString();
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_product where price <= 0"_s), u"0"_s) << "no product at R$ 0,00";
    // Under the import user the example leaves (USUARIO_IMPORTACAO=0).
    EXPECT_EQ(erp.rows(u"select id_integracao from pedido where empresa = 1 order by id_integracao"_s).size(),
              afterTheStart().size())
        << "the orders still come in" << sync.all().toStdString();
}

// "A stock shop without the program's columns": the run and --status name the missing columns
// and the file that adds them; applied (twice, as a hurried operator may), the run goes through.
TEST_P(LiveShopTest, AShopWithoutTheColumnsIsToldTheFileAndWorksOnceItIsApplied)
{
    for (const ShopColumn &c : programShopColumns())
        shop.exec(u"alter table %1 drop column %2"_s.arg(c.table, c.column));
    writeSettings(live.installedAtText());
    const QString told = u"a loja não tem as colunas oc_manufacturer.marca, oc_weight_class_description.unidade, "
                         "oc_category_description.grupo, oc_category_description.subgrupo, oc_attribute.subgrupo, "
                         "oc_product.produto, oc_product_description.produto, oc_customer.cliente, "
                         "oc_customer.sincronizado, oc_order.sincronizado: aplique db/shop-columns.sql"_s;

    const Outcome failed = run(u"--sync"_s);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.all().contains(told)) << failed.all().toStdString();
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido"_s), u"0"_s);
    const Outcome status = run(u"--status"_s);
    EXPECT_EQ(status.exitCode, 1);
    EXPECT_TRUE(status.all().contains(told)) << status.all().toStdString();

    live.applyColumns();
    live.applyColumns();
    const Outcome sync = run(u"--sync"_s);
    EXPECT_EQ(sync.exitCode, 0) << sync.all().toStdString();
    EXPECT_FALSE(sync.all().contains(u"shop-columns.sql"_s));
    EXPECT_FALSE(imported().isEmpty());
}

// "The first run on an ERP without the recommended indexes": one line of advice, pointing to
// --status and the index files, which still lists every index.
TEST_P(LiveShopTest, AnERPWithoutItsIndexesGetsOneLineOfAdvice)
{
    const QList<ExpectedIndex> indexes = expectedIndexes(IndexSide::Erp);
    for (const ExpectedIndex &index : indexes)
        erp.exec(u"alter table %1 drop index if exists %2"_s.arg(index.table, index.name));
    writeSettings(live.installedAtText());
    run(u"--sync"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao like 'Coluna sem índice%'"_s), u"0"_s);
    const Outcome status = run(u"--status"_s);
    // An expected index whose columns another index of the table starts with is not missing.
    const qsizetype missing = status.out.count(u"Coluna sem índice no banco do ERP"_s);
    EXPECT_GE(missing, indexes.size() - 1) << status.out.toStdString();
    const QStringList advice = erp.rows(
        u"select descricao from log_monitor where descricao like '%erp-indexes.sql%'"_s);
    ASSERT_EQ(advice.size(), 1);
    EXPECT_TRUE(advice.constFirst().startsWith(u"Faltam %1 índices recomendados"_s.arg(missing)))
        << advice.constFirst().toStdString();
    EXPECT_TRUE(advice.constFirst().contains(u"--status"_s)) << advice.constFirst().toStdString();
}

// "An order of the owner's own detergent (shop product 41, made by hand) when the ERP's product
// 41 is a washing powder": held, never booked as the washing powder.
TEST_P(LiveShopTest, AnOrderOfAHandMadeProductIsHeldNotBookedAsTheERPsProduct)
{
    // The ERP's catalogue is taken as sent here: what its upload does to the owner's product 41
    // is the catalogue's own case; this one is the order's.
    erp.exec(u"update marca set sincronizado = 'S'; update unidade set sincronizado = 'S';"
             "update grupo set sincronizado = 'S'; update subgrupo set sincronizado = 'S';"
             "update produto set sincronizado = 'S'; update items_tabela set sincronizado = 'S'"_s);
    live.placeOrder(36, 104, 41, 1, 2, 140);
    writeSettings(live.installedAtText());
    const Outcome sync = run(u"--sync"_s);
    EXPECT_EQ(sync.exitCode, 1) << sync.all().toStdString();
    EXPECT_EQ(erpOrder(36), QString{});
    EXPECT_EQ(shopFlag(36), u"N"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from items_pedido where produto = 41"_s), u"0"_s);
    EXPECT_TRUE(sync.all().contains(u"pedido 36"_s)) << sync.all().toStdString();
    EXPECT_TRUE(sync.all().contains(u"41"_s)) << sync.all().toStdString();
    QList<int> others = afterTheStart();
    others.removeAll(36);
    EXPECT_EQ(imported(), others) << "the other orders come in";
}

// "--dry-run before the first run": it counts the ERP customers the run then makes, a customer the
// ERP already has being an update.
TEST_P(LiveShopTest, TheDryRunCountsTheCustomersTheRunMakes)
{
    writeSettings(live.installedAtText());
    const Outcome dry = run(u"--dry-run"_s);
    const QRegularExpressionMatch line = QRegularExpression{u"ERP cliente: (\\d+) inclus\\S+, (\\d+) altera"_s}.match(
        dry.out);
    ASSERT_TRUE(line.hasMatch()) << dry.out.toStdString();
    const int before = erp.scalar(u"select count(*) from cliente"_s).toInt();
    run(u"--sync"_s);
    EXPECT_EQ(line.captured(1).toInt(), erp.scalar(u"select count(*) from cliente"_s).toInt() - before);
    EXPECT_GE(line.captured(2).toInt(), 3) << "Ana, Bruno and Carla are updates";
}
