// The program without a window: each action, its output and its exit status.
#include "FaultProxy.h"
#include "OtherSession.h"
#include "SyncFixture.h"
#include "SyncsAtOnce.h"

#include "config/ConfigFile.h"
#include "sync/servers/ConnectionSetup.h"
#include "sync/servers/NamedLock.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <csignal>
#include <tuple>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

/// Runs the real executable, as an operator's script would.
class HeadlessTest : public SyncFixture
{
protected:
    // Each test gets its own QTemporaryDir, so the settings file, and everything the program
    // writes next to it, never outlives the test or meets another test's files.
    QString configPath() const { return dir.filePath(u"MONITOR.INI"_s); }

    // The result of one finished run of the executable: its exit status and both output streams,
    // each decoded as UTF-8 text so Portuguese accents compare as written.
    struct Outcome
    {
        int exitCode{-1};
        QString out;
        QString err;
    };

    /// @p zone: the TZ the program runs under; empty: the test's own.
    Outcome run(const QStringList &args, const QString &zone = {})
    {
        // Each call starts a new process and blocks until it ends. Both streams are read only
        // after the exit, from what QProcess buffered while the program ran.
        QProcess process;
        // The run history of the test's settings file stays in the test's folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"STATE_DIRECTORY"_s, dir.path());
        // With no zone given, TZ is passed on as the test has it, so the program and the test read
        // local time alike; the zone test passes distinct zones to prove the program does not
        // depend on this.
        if (!zone.isEmpty())
            environment.insert(u"TZ"_s, zone);
        process.setProcessEnvironment(environment);
        // The arguments go to the program as a list, with no shell in between, so a settings path
        // with spaces or quotes needs no escaping.
        process.start(QString::fromUtf8(VITRANA_EXECUTABLE), args);
        // EXPECT rather than ASSERT: a run that does not end within 60 seconds is marked as
        // failed, yet the caller still gets what had been read so far and can report it.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Holds every file a test makes: settings files, metrics files, and the run history that
    // STATE_DIRECTORY points at. All of it is removed when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

// The same settings file the window would use drives a one-shot --sync. First it succeeds with a
// brand to send, then a dropped shop table makes a later phase break, which must turn into exit
// status 1.
TEST_F(HeadlessTest, SyncRunsLikeTheButtonAndItsExitStatusTellsTheOutcome)
{
    // The fixture's settings point at the test's ERP and shop databases. Writing them to a file is
    // what lets the separate process reach the same servers.
    ConfigFile::write(configPath(), settings);
    // A name with non-ASCII letters is used so that the check on the shop side
    // (oc_manufacturer.name) also proves the text crosses both links and the pipe unchanged.
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca Açaí', 'N')"_s);

    // Exit status 0 means a completed run. The output is streamed into the failure message so a
    // broken run shows what the program said.
    Outcome ok = run({u"--sync"_s, u"--config"_s, configPath()});
    EXPECT_EQ(ok.exitCode, 0) << ok.out.toStdString() << ok.err.toStdString();
    // Brands are the first phase, so their progress line is the very first output when there is
    // something to send.
    EXPECT_TRUE(ok.out.startsWith(u"Enviando marcas...\n"_s)) << ok.out.toStdString();
    EXPECT_TRUE(ok.out.contains(u"Sincronização de dados concluida!\nResumo da sincronização: concluída em "_s))
        << ok.out.toStdString();
    // The summary ends the output. Its counts per kind come in slash-separated triples; only
    // brands carry a 1, matching the single inserted row, and every received or failed count is 0.
    EXPECT_TRUE(ok.out.endsWith(u"marcas 1/0/0, unidades 0/0/0, grupos 0/0/0, subgrupos 0/0/0, produtos 0/0/0; "
                                "produtos ocultos desativados: 0. Recebidos: clientes novos 0, clientes atualizados 0, "
                                "pedidos importados 0. Situações enviadas: 0. Linhas com falha: 0.\n"_s))
        << ok.out.toStdString();
    // QProcess gives the program pipes rather than a terminal, and the program must detect this
    // and print plain lines only.
    EXPECT_FALSE(ok.out.contains(u'\r')) << "piped output has no progress line";
    EXPECT_EQ(shop.scalar(u"select name from oc_manufacturer"_s), u"Marca Açaí"_s);

    // Without oc_category the group phase cannot write. A pending group is inserted next so that
    // this phase really has work to do and reaches the missing table.
    shop.exec(u"drop table oc_category"_s);
    erp.exec(u"insert into grupo (codigo, descricao, sincronizado) values (1, 'G', 'N')"_s);
    Outcome failed = run({u"--sync"_s, u"--config"_s, configPath()});
    // A run that breaks in a phase exits with 1; the error line names the phase whose sending
    // failed.
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.out.contains(u"Erro ao enviar grupos. Erro: "_s)) << failed.out.toStdString();
}

// Status 2 is kept for runs that could not even start: an unknown option, or a settings file that
// cannot be read as valid settings. --help is not an error and exits 0.
TEST_F(HeadlessTest, UnusableCommandLineOrSettingsFileExitsWithTwo)
{
    EXPECT_EQ(run({u"--bogus"_s}).exitCode, 2);
    const Outcome help = run({u"--help"_s});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(u"--sync"_s));

    // The file is written by hand, not through ConfigFile::write, so that SETOR can hold text
    // where the program expects an integer.
    QFile file{configPath()};
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A minimal file: the section, monitoring on and the OpenCart mode, plus the single bad key.
    // The message must name both the file path and the exact key=value that was refused.
    file.write("[VITRANA]\nMONITORAECOMERCE=1\nOPENCART=1\nSETOR=abc\n");
    file.close();
    const Outcome bad = run({u"--sync"_s, u"--config"_s, configPath()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(configPath() + u": SETOR=abc: não é um número inteiro"_s)) << bad.err.toStdString();
}

// --watch writes for the journal instead of the terminal: every line goes to standard error behind
// a priority prefix, the timed runs keep going after a failure, and SIGTERM ends the loop with a
// normal exit.
TEST_F(HeadlessTest, WatchWritesPrefixedLinesForTheJournalAndEndsOnSigterm)
{
    // An interval of 200 ms lets several timed runs fit within the few seconds the test waits.
    settings.tempoecomerce = u"200"_s;
    ConfigFile::write(configPath(), settings);
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N');"
             "insert into grupo (codigo, descricao, sincronizado) values (1, 'G', 'N')"_s);
    shop.exec(u"drop table oc_category_to_layout"_s); // every run fails in the group phase
    QProcess process;                                 // standard error is a pipe, not a terminal
    // Started directly rather than through run(), because --watch never ends on its own and the
    // test has to read its output while it is still running.
    process.start(QString::fromUtf8(VITRANA_EXECUTABLE), {u"--watch"_s, u"--config"_s, configPath()});
    ASSERT_TRUE(process.waitForStarted());
    // Wait until at least one timed run has finished, then ask it to stop.
    QString err;
    // The loop makes at most 100 waits of 100 ms each, about ten seconds, and stops as soon as a
    // summary line shows that at least one full run has ended. Each pass appends whatever standard
    // error holds at that moment.
    for (int i = 0; i < 100 && !err.contains(u"Resumo da sincronização: "_s); ++i) {
        process.waitForReadyRead(100);
        err += QString::fromUtf8(process.readAllStandardError());
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    // NormalExit means the program caught SIGTERM and returned by itself; a process killed by the
    // signal would report CrashExit.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // The brand phase comes before groups and commits its own work, so the brand is flagged 'S'
    // even though every run breaks later, in the group phase.
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s);

    // Lines written between the last read and the exit, such as the final stop message, are still
    // in the buffer and must be added before the checks.
    err += QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << "every line goes to the journal";
    // The <6> and <3> prefixes are the syslog info and error priorities that the systemd journal
    // reads from the start of each line. Any line without one of them would be logged at the
    // default level.
    const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines)
        EXPECT_TRUE(line.startsWith(u"<6>"_s) || line.startsWith(u"<3>"_s)) << line.toStdString();
    EXPECT_TRUE(lines.contains(u"<6>Enviando marcas..."_s)) << err.toStdString();
    // Each failed timed run writes one error line and one interrupted summary. Comparing the two
    // counts therefore holds however many runs fit before SIGTERM arrived.
    EXPECT_EQ(lines.filter(u"<3>Erro ao enviar grupos. Erro: "_s).size(),
              lines.filter(u"<6>Resumo da sincronização: interrompida em grupos"_s).size())
        << err.toStdString();
    EXPECT_FALSE(lines.filter(u"<3>Erro ao enviar grupos. Erro: "_s).isEmpty()) << err.toStdString();
    // The stop message is the last thing the process writes, after any run that was in progress
    // has ended.
    EXPECT_EQ(lines.last(), u"<6>Interrompido."_s);
}

// --dry-run goes through the same phases as --sync and reports the rows it would change. Nothing
// reaches either database, not even a log row, and the exit status is the one --sync would give.
TEST_F(HeadlessTest, DryRunPrintsThePlanWritesNothingAndExitsAsSyncWould)
{
    ConfigFile::write(configPath(), settings);
    // 25 pending brands give 25 inserts into each of the two shop tables plus 25 flag updates on
    // the ERP, 75 rows in all. That is more than the 20 rows listed without --verbose.
    for (int i = 1; i <= 25; ++i)
        erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (%1, 'Marca %1', 'N')"_s.arg(i));
    // The dumps taken before the run are the baseline: any write by the dry run, including to a
    // log table, would show up as a difference.
    const QString erpBefore = erp.dump();
    const QString shopBefore = shop.dump();

    const Outcome dry = run({u"--dry-run"_s, u"--config"_s, configPath()});
    EXPECT_EQ(dry.exitCode, 0) << dry.out.toStdString() << dry.err.toStdString();
    EXPECT_TRUE(dry.out.startsWith(u"Simulação (--dry-run): nada é gravado em nenhum dos dois bancos de dados.\n"_s));
    // Per table, then the first rows, each as its key and its columns old -> new.
    for (const QString &part : {u"Simulação: alterações que a sincronização gravaria, por tabela:\n"
                                "  loja oc_manufacturer: 25 inclusões, 0 alterações\n"
                                "  loja oc_manufacturer_to_store: 25 inclusões, 0 alterações\n"
                                "  ERP marca: 0 inclusões, 25 alterações\n"
                                "Primeiras 20 de 75 linhas (todas com --verbose):\n"
                                "  loja oc_manufacturer [manufacturer_id = 1]: inclusão\n"
                                "      manufacturer_id: — → 1\n"
                                "      name: — → \"Marca 1\"\n"_s,
                                u"  ERP marca [codigo = 1]: alteração\n      sincronizado: \"N\" → \"S\"\n"_s})
        EXPECT_TRUE(dry.out.contains(part)) << dry.out.toStdString();
    // The text "]: " ends every row heading (table, key in brackets, then the kind of change), so
    // counting it counts the listed rows: 20 of the 75.
    EXPECT_EQ(dry.out.count(u"]: "_s), 20);

    // --verbose lifts the limit, so the heading announces all 75 rows and the last ERP row, brand
    // 25, is listed too.
    const Outcome all = run({u"--dry-run"_s, u"--verbose"_s, u"--config"_s, configPath()});
    EXPECT_TRUE(all.out.contains(u"\nLinhas (75):\n"_s)) << all.out.toStdString();
    EXPECT_EQ(all.out.count(u"]: "_s), 75);
    EXPECT_TRUE(all.out.contains(u"  ERP marca [codigo = 25]: alteração\n"_s));
    EXPECT_EQ(erp.dump(), erpBefore) << "no flag, no log line";
    EXPECT_EQ(shop.dump(), shopBefore);

    // A run that would fail: the same error and exit status as --sync, and still nothing written.
    shop.exec(u"drop table oc_category_to_layout"_s);
    erp.exec(u"insert into grupo (codigo, descricao, sincronizado) values (1, 'G', 'N')"_s);
    // The dumps are taken again because the test itself has just added a group and dropped a table
    // since the first baseline.
    const QString erpBeforeFailure = erp.dump();
    const QString shopBeforeFailure = shop.dump();
    const Outcome failing = run({u"--dry-run"_s, u"--config"_s, configPath()});
    // The error and the interrupted summary are the same ones --sync would print, but the
    // simulation still leaves both databases untouched.
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_TRUE(failing.out.contains(u"\nErro ao enviar grupos. Erro: "_s)) << failing.out.toStdString();
    EXPECT_TRUE(failing.out.contains(u"\nResumo da sincronização: interrompida em grupos"_s));

    EXPECT_EQ(erp.dump(), erpBeforeFailure) << "not even the error's log row";
    EXPECT_EQ(shop.dump(), shopBeforeFailure);
}

// Before the first import, a shop customer the ERP knows by its CPF stored without the mask is an
// update, and the status and the dry run count the ERP customers that would take the shop's
// address and phones.
TEST_F(HeadlessTest, FirstRunCountsKnownCustomersAsUpdatesAndSaysWhoTakesTheShopsDetails)
{
    ConfigFile::write(configPath(), settings);
    // The ERP customer keeps the CPF as eleven bare digits, while the shop holds the same number
    // with punctuation. Matching them is what makes shop customer 2 an update rather than a new
    // customer.
    erp.exec(u"insert into cliente (codigo, opcao, razao, cpf, fone1) values "
             "(60, 'CLIENTE', 'JOSE LIMA', '42042042042', '(16) 1111-1111')"_s);
    // An empty sql_mode switches off strict mode for this session, so the inserts may leave out
    // columns that have no default. Customer 1 has no CPF the ERP knows and is counted as an
    // insert.
    shop.exec(u"set session sql_mode = '';"
              "insert into oc_customer (customer_id, language_id, firstname, lastname, email, telephone, custom_field, "
              "sincronizado) values (1, 1, 'Maria', 'Souza', 'maria@example.com', '16 3322-1100', '{}', 'N'), "
              "(2, 1, 'Jose', 'Lima', 'jose@example.com', '16 3322-2200', '{\"3\":\"420.420.420-42\"}', 'N')"_s);
    // The only taker is ERP customer 60, the one matched by CPF; the new customer 1 is an insert
    // and has nothing of its own to overwrite.
    const QString takers = u"Clientes do ERP que receberiam o endereço e os telefones da loja: 1"_s;

    const Outcome status = run({u"--status"_s, u"--config"_s, configPath()});
    EXPECT_TRUE(status.out.split(u'\n').contains(takers)) << status.out.toStdString();
    const Outcome json = run({u"--status"_s, u"--json"_s, u"--config"_s, configPath()});
    // toInt(-1) makes a missing or non-numeric key read as -1, so the check fails instead of
    // passing on a default value.
    EXPECT_EQ(QJsonDocument::fromJson(json.out.toUtf8()).object()[u"shop_detail_takers"_s].toInt(-1), 1)
        << json.out.toStdString();

    const Outcome dry = run({u"--dry-run"_s, u"--config"_s, configPath()});
    EXPECT_EQ(dry.exitCode, 0) << dry.out.toStdString() << dry.err.toStdString();
    // The count of one insert and one update follows from the two shop customers inserted above.
    EXPECT_TRUE(dry.out.contains(u"\n  ERP cliente: 1 inclusão, 1 alteração\n"_s)) << dry.out.toStdString();
    EXPECT_TRUE(dry.out.split(u'\n').contains(takers)) << dry.out.toStdString();
}

// The demo data feeds every phase, including the push of order statuses, and the dry run must
// leave both databases exactly as their dumps had them.
TEST_F(HeadlessTest, DryRunOverTheDemoDataLeavesBothDatabasesAsTheyWere)
{
    // load presumably reads the file from a path relative to the test's working folder; the ERP
    // and shop demos are loaded separately.
    erp.load(u"demo/erp-demo.sql"_s);
    shop.load(u"demo/shop-demo.sql"_s);
    // Work for the status push as well: an imported order the ERP has finished since.
    erp.exec(u"insert into pedido (id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, status, "
             "data, hora) values (7001, 7001, 1, 1, 1, 0, 'F', '2026-03-01', '08:00:00')"_s);
    // The shop order is already imported ('S') and has status 1, while its ERP copy carries status
    // 'F' with the flag 0. That gives the status push one order to move.
    shop.exec(u"set session sql_mode = ''; insert into oc_order (order_id, language_id, order_status_id, sincronizado, "
              "date_added) values (7001, 1, 1, 'S', '2026-03-01 08:00:00')"_s);
    // With SITUACAOFINALIZADO set to 5, the finished ERP order is expected to move the shop's
    // order_status_id from 1 to 5, which the last check reads.
    settings.situacaofinalizado = 5;
    ConfigFile::write(configPath(), settings);
    // The dumps are taken after the settings change and the extra inserts, so only the dry run
    // itself could make them differ.
    const QString erpBefore = erp.dump();
    const QString shopBefore = shop.dump();

    const Outcome dry = run({u"--dry-run"_s, u"--verbose"_s, u"--config"_s, configPath()});
    EXPECT_EQ(dry.exitCode, 0) << dry.out.toStdString() << dry.err.toStdString();
    EXPECT_EQ(erp.dump(), erpBefore);
    EXPECT_EQ(shop.dump(), shopBefore);
    // Every phase had something to do.
    for (const QString &table :
         {u"loja oc_manufacturer"_s, u"loja oc_weight_class_description"_s, u"loja oc_category"_s, u"loja oc_product"_s,
          u"ERP cliente"_s, u"ERP pedido"_s, u"loja oc_order"_s})
        EXPECT_TRUE(dry.out.contains(u"\n  "_s + table + u": "_s)) << table.toStdString();
    // Under --verbose the row list shows each changed column as old → new; this line is the status
    // push of order 7001.
    EXPECT_TRUE(dry.out.contains(u"      order_status_id: 1 → 5\n"_s)) << dry.out.toStdString();
}

// --status reads both databases and counts what waits on each side, names flag columns that have
// no index, and reports the last logged run. It writes nothing, and a link that cannot be reached
// turns into exit status 2 while the other side is still reported.
TEST_F(HeadlessTest, StatusTellsWhatWaitsAndHowTheLastRunWentWithoutWriting)
{
    ConfigFile::write(configPath(), settings);
    // Brands: two 'N' and one 'S', so 2 pending. The two products are both flagged 'S', but each
    // has an unsent price row, one in table 1 and one in table 2; the status counts a single
    // product pending. Of the orders, 500 ('F') and 501 ('A') both carry flag 0, yet only one
    // status push is counted.
    erp.exec(
        u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N'), (2, 'B', 'N'), (3, 'C', 'S');"
        "insert into unidade (codigo, descricao, sincronizado) values (1, 'UN', 'N');"
        "insert into produto (codigo, nome, sincronizado) values (100, 'P', 'S'), (101, 'Q', 'S');"
        "insert into items_tabela (produto, tabela, valor, sincronizado) values (100, 1, 5, 'N'), (101, 2, 5, 'N');"
        "insert into pedido (codigo, id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, "
        "status) values (500, 800, 800, 1, 1, 1, 0, 'F'), (501, 801, 801, 1, 1, 1, 0, 'A')"_s);
    // Customers 1 to 3 are pending and 4 is already imported, so 3. Order 900 counts; 901, with
    // status 0, does not, so 1 pending order.
    shop.exec(u"set session sql_mode = '';"
              "insert into oc_customer (customer_id, language_id, sincronizado) values (1, 1, 'N'), (2, 1, 'N'), "
              "(3, 2, 'N'), (4, 1, 'S');" // 3: of another shop language, imported all the same
              "insert into oc_order (order_id, language_id, order_status_id, sincronizado) values (900, 1, 1, 'N'), "
              "(901, 1, 0, 'N')"_s); // 901: a checkout not yet placed
    // One flag of each side without its index: named with the statement that adds it.
    erp.exec(u"drop index marca_sincronizado on marca"_s);
    // Dropping one index on each side checks that both databases are inspected and that each
    // warning names the statement that would add the missing index.
    shop.exec(u"drop index oc_order_sincronizado on oc_order"_s);
    // The ERP warning comes before the shop's; the JSON check below compares the whole list, order
    // included. The shop's suggested index also covers date_added.
    const QStringList missingIndexes{
        u"Coluna sem índice no banco do ERP: marca.sincronizado; cada sincronização lê a tabela inteira para achar "
        "o que mudou. Para criar o índice: CREATE INDEX marca_sincronizado ON marca (sincronizado);"_s,
        u"Coluna sem índice no banco da loja: oc_order.sincronizado; cada sincronização lê a tabela inteira para "
        "achar o que mudou. Para criar o índice: CREATE INDEX oc_order_sincronizado ON oc_order (sincronizado, date_added);"_s};
    // Taken after the index drops, so the dumps describe the schema exactly as --status finds it.
    const QString erpBefore = erp.dump();
    const QString shopBefore = shop.dump();

    const Outcome text = run({u"--status"_s, u"--config"_s, configPath()});
    // Whole lines are compared rather than substrings, so a warning with extra or missing words
    // fails.
    for (const QString &warning : missingIndexes)
        EXPECT_TRUE(text.out.split(u'\n').contains(warning)) << warning.toStdString() << "\n" << text.out.toStdString();
    EXPECT_FALSE(text.out.contains(u"cliente.cpf"_s)) << "an index that is there is not named";
    // Missing indexes are warnings only: every count could still be read, so the exit status stays
    // 0.
    EXPECT_EQ(text.exitCode, 0) << text.out.toStdString() << text.err.toStdString();
    for (const QString &line :
         {u"Conexões: ERP: conectado, sem criptografia; loja: conectado, sem criptografia"_s,
          u"Pendente no ERP (a enviar à loja): marcas 2, unidades 1, grupos 0, subgrupos 0, produtos 1"_s,
          u"Pendente na loja (a receber no ERP): clientes 3, pedidos 1"_s, u"Situações de pedidos a enviar à loja: 1"_s,
          u"Última sincronização: nenhuma no log de atividades"_s})
        EXPECT_TRUE(text.out.split(u'\n').contains(line)) << line.toStdString() << "\n" << text.out.toStdString();

    const Outcome json = run({u"--status"_s, u"--json"_s, u"--config"_s, configPath()});
    EXPECT_EQ(json.exitCode, 0);
    QJsonParseError error;
    // The parse error is checked so that malformed JSON is reported as such, instead of showing up
    // as a list of missing keys.
    const QJsonObject status = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    const QJsonObject pending = status[u"pending"_s].toObject();
    // The same counts as in the text, under English keys; orders 1 and status_pushes 1 are the two
    // different order counts worked out above.
    const std::pair<const char *, int> expected[] = {{"products", 1}, {"brands", 2},       {"units", 1},
                                                     {"groups", 0},   {"subgroups", 0},    {"customers", 3},
                                                     {"orders", 1},   {"status_pushes", 1}};
    // Each key is read with toInt(-1), so an absent key reads as -1 and can never match an
    // expected 0.
    for (const auto &[key, count] : expected)
        EXPECT_EQ(pending[QString::fromLatin1(key)].toInt(-1), count) << key;
    // No sync has run yet, so there is nothing in the activity log and last_run is JSON null
    // rather than an empty object.
    EXPECT_TRUE(status[u"last_run"_s].isNull());
    QStringList warnings;
    for (const QJsonValue &warning : status[u"warnings"_s].toArray())
        warnings << warning.toString();
    EXPECT_EQ(warnings, missingIndexes);
    EXPECT_EQ(erp.dump(), erpBefore);
    EXPECT_EQ(shop.dump(), shopBefore);

    // After a run, the log tells when it ended and how.
    shop.exec(u"update oc_customer set sincronizado = 'S'; update oc_order set sincronizado = 'S'"_s);
    ASSERT_EQ(run({u"--sync"_s, u"--config"_s, configPath()}).exitCode, 0);
    const QJsonObject after =
        QJsonDocument::fromJson(run({u"--status"_s, u"--json"_s, u"--config"_s, configPath()}).out.toUtf8()).object();
    const QJsonObject lastRun = after[u"last_run"_s].toObject();
    EXPECT_TRUE(lastRun[u"ok"_s].toBool());
    EXPECT_TRUE(lastRun[u"message"_s].toString().startsWith(u"Resumo da sincronização: concluída em "_s));
    // The run's time is written in ISO form; an invalid parse is caught by the next check, and the
    // following one allows five minutes of drift either way.
    const QDateTime time = QDateTime::fromString(lastRun[u"time"_s].toString(), Qt::ISODate);
    EXPECT_TRUE(time.isValid()) << lastRun[u"time"_s].toString().toStdString();
    EXPECT_LT(std::abs(time.secsTo(QDateTime::currentDateTime())), 300);
    // The run has sent both pending brands, so a fresh status counts none.
    EXPECT_EQ(after[u"pending"_s].toObject()[u"brands"_s].toInt(-1), 0);

    // A link that cannot be reached: exit status 2, and what the other side holds is still told.
    settings.shop.port = u"1"_s;
    ConfigFile::write(configPath(), settings);
    const Outcome down = run({u"--status"_s, u"--json"_s, u"--config"_s, configPath()});
    // Exit status 2 when a link is down, yet the document is still complete JSON: the shop's
    // counts are null (unknown), while the ERP's still hold real numbers such as brands 0.
    EXPECT_EQ(down.exitCode, 2);
    const QJsonObject partial = QJsonDocument::fromJson(down.out.toUtf8()).object();
    // toBool(true) as the default means a missing reachable key reads as true and fails the check.
    EXPECT_FALSE(partial[u"links"_s].toObject()[u"shop"_s].toObject()[u"reachable"_s].toBool(true));
    EXPECT_TRUE(partial[u"pending"_s].toObject()[u"customers"_s].isNull());
    EXPECT_EQ(partial[u"pending"_s].toObject()[u"brands"_s].toInt(-1), 0);
    const Outcome downText = run({u"--status"_s, u"--config"_s, configPath()});
    EXPECT_EQ(downText.exitCode, 2);
    // The text names the shop's settings keys (HOST, PORTA, USUARIO, SENHA) right after the
    // connection line, so the operator knows which keys to look at.
    EXPECT_TRUE(downText.out.startsWith(u"Conexões: ERP: conectado, sem criptografia; loja: sem conexão (Loja (HOST, "
                                        "PORTA, USUARIO, SENHA): "_s))
        << downText.out.toStdString();
}

// What each TLS mode proves, in words and for scripts: only VERIFICAR proves who the server is,
// and only there are logins that hand over the password itself accepted.
TEST_F(HeadlessTest, StatusSaysWhatEachTlsModeProvesAndWhichLoginsItTakes)
{
    // One row of the table below: the shop's TLS mode, whether the JSON must report the link as
    // encrypted, and a phrase the mode's line has to contain.
    struct Case
    {
        QString mode;
        bool encrypted;
        QString proof; ///< a part of the mode's line
    };
    const Case cases[]{
        {u"DESATIVADO"_s, false, u"os dados viajam em claro, a senha não"_s},
        {u"PREFERIDO"_s, true, u"sem provar quem é o servidor"_s},
        {u"EXIGIDO"_s, true, u"sem provar quem é o servidor"_s},
        {u"VERIFICAR"_s, true, u"impede um atacante no caminho"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        // Only the verifying mode gets a CA file; the other modes run without one and still have
        // to connect.
        const bool verified = c.mode == u"VERIFICAR"_s;
        settings.shop.tls = c.mode;
        // The CA path comes from the test's environment, since VERIFICAR can only succeed against
        // a certificate the test server was started with.
        settings.shop.tlsCa = verified ? qEnvironmentVariable("VITRANA_TEST_TLS_CA") : QString{};
        ConfigFile::write(configPath(), settings);

        const Outcome text = run({u"--status"_s, u"--config"_s, configPath()});
        EXPECT_EQ(text.exitCode, 0) << text.out.toStdString() << text.err.toStdString();
        const QStringList lines = text.out.split(u'\n');
        // The shop's TLS line is found by its key and mode prefix; the text that follows the
        // prefix differs by mode.
        const auto shopLine = std::find_if(lines.begin(), lines.end(), [&c](const QString &line) {
            return line.startsWith(u"TLS da loja (SSL): "_s + c.mode + u": "_s);
        });
        ASSERT_NE(shopLine, lines.end()) << text.out.toStdString();
        EXPECT_TRUE(shopLine->contains(c.proof)) << shopLine->toStdString();
        EXPECT_TRUE(shopLine->contains(u"caching_sha2_password"_s)) << "MySQL 8 accounts work in every mode";
        // Whether mysql_clear_password is listed must match the mode exactly: present under
        // VERIFICAR, absent under the other three.
        EXPECT_EQ(shopLine->contains(u"mysql_clear_password"_s), verified) << shopLine->toStdString();
        // Only the shop's TLS setting changes across the cases, so the ERP line stays the disabled
        // one in every case.
        EXPECT_TRUE(lines.contains(u"TLS do ERP (SSL_I): "_s + tlsModeText(TlsMode::Disabled)))
            << text.out.toStdString();

        const QJsonObject shop = QJsonDocument::fromJson(
                                     run({u"--status"_s, u"--json"_s, u"--config"_s, configPath()}).out.toUtf8())
                                     .object()[u"links"_s]
                                     .toObject()[u"shop"_s]
                                     .toObject();
        EXPECT_EQ(shop[u"encrypted"_s].toBool(), c.encrypted);
        EXPECT_EQ(shop[u"tls_mode"_s].toString(), c.mode);
        // The default is the opposite of the expected value (false for VERIFICAR, true otherwise),
        // so a missing key fails in every case.
        EXPECT_EQ(shop[u"server_identity_proved"_s].toBool(!verified), verified);
        const QJsonArray methods = shop[u"login_methods"_s].toArray();
        EXPECT_TRUE(methods.contains(u"caching_sha2_password"_s));
        EXPECT_EQ(methods.contains(u"mysql_clear_password"_s), verified);
    }
}

// The verification as a script sees it: its exit status, the JSON document, the repair and the
// run that follows it.
TEST_F(HeadlessTest, VerifyExitsByWhatItFindsAndRepairHandsTheDriftToTheNextRun)
{
    // --verify compares what the ERP says the shop should hold with what the shop holds. It exits
    // 0 when both are in step and 1 on differences, --repair turns the ERP flags back so the next
    // run resends, and 2 if the check could not finish.
    ConfigFile::write(configPath(), settings);
    // Two brands sent by a real sync give the baseline in which the shop matches the ERP exactly.
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca', 'N'), (2, 'Outra', 'N')"_s);
    ASSERT_EQ(run({u"--sync"_s, u"--config"_s, configPath()}).exitCode, 0);
    const Outcome clean = run({u"--verify"_s, u"--config"_s, configPath()});
    EXPECT_EQ(clean.exitCode, 0) << clean.out.toStdString() << clean.err.toStdString();
    EXPECT_TRUE(clean.out.contains(u"marcas: 2 em dia, 0 diferente(s)\n"_s)) << clean.out.toStdString();
    EXPECT_TRUE(clean.out.endsWith(u"ERP e loja em dia.\n"_s)) << clean.out.toStdString();

    // One drift of each kind: brand 1's name changed in the shop, and a shop product, 999, that
    // the ERP never sent.
    shop.exec(u"set session sql_mode = '';"
              "update oc_manufacturer set name = 'Mexida' where manufacturer_id = 1;"
              "insert into oc_product (product_id, produto) values (999, 999)"_s);
    const QString erpBefore = erp.dump();
    const QString shopBefore = shop.dump();
    const Outcome json = run({u"--verify"_s, u"--json"_s, u"--config"_s, configPath()});
    // Differences alone give status 1; the error key stays null because the check itself finished.
    EXPECT_EQ(json.exitCode, 1) << json.err.toStdString();
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    const QJsonObject brands = document[u"kinds"_s].toObject()[u"brands"_s].toObject();
    // Of the two brands, one is in step and one differs. Its row carries the ERP and shop ids,
    // then one entry per differing column with the shop's value and the expected one.
    EXPECT_EQ(brands[u"in_step"_s].toInt(), 1);
    EXPECT_EQ(brands[u"differ"_s].toInt(), 1);
    const QJsonObject row = brands[u"rows"_s].toArray().at(0).toObject();
    EXPECT_EQ(row[u"erp"_s].toInt(), 1);
    EXPECT_EQ(row[u"shop"_s].toInt(), 1);
    const QJsonObject column = row[u"columns"_s].toArray().at(0).toObject();
    EXPECT_EQ(column[u"table"_s].toString(), u"oc_manufacturer"_s);
    EXPECT_EQ(column[u"column"_s].toString(), u"name"_s);
    EXPECT_EQ(column[u"shop"_s].toString(), u"Mexida"_s);
    EXPECT_EQ(column[u"expected"_s].toString(), u"Marca"_s);
    // The product with no matching ERP row is reported apart from the differing rows, as an orphan
    // with its shop id.
    const QJsonObject orphan = document[u"orphans"_s].toArray().at(0).toObject();
    EXPECT_EQ(orphan[u"kind"_s].toString(), u"products"_s);
    EXPECT_EQ(orphan[u"shop"_s].toInt(), 999);
    EXPECT_TRUE(document[u"error"_s].isNull());
    // A plain --verify, JSON or not, writes nothing to either database.
    EXPECT_EQ(erp.dump(), erpBefore);
    EXPECT_EQ(shop.dump(), shopBefore);

    const Outcome repair = run({u"--verify"_s, u"--repair"_s, u"--config"_s, configPath()});
    // --repair still exits 1, because it reports the differences it found; what it changes is the
    // ERP flags, not the shop.
    EXPECT_EQ(repair.exitCode, 1);
    EXPECT_TRUE(repair.out.contains(u"      oc_manufacturer.name: loja \"Mexida\", esperado \"Marca\"\n"_s))
        << repair.out.toStdString();
    EXPECT_TRUE(repair.out.contains(u"ERP marca: 1 marcado(s) \"N\" (1)\n"_s)) << repair.out.toStdString();
    // Ordered by codigo, brand 1 is back to 'N' and brand 2 keeps 'S', so the next sync resends
    // only the brand that drifted.
    EXPECT_EQ(erp.scalar(u"select group_concat(sincronizado order by codigo) from marca"_s), u"N,S"_s);
    ASSERT_EQ(run({u"--sync"_s, u"--config"_s, configPath()}).exitCode, 0);
    // After the resend, --verify exits 0. The text still has a line for product 999 under
    // products, and the shop's row 999 is still there.
    const Outcome mended = run({u"--verify"_s, u"--config"_s, configPath()});
    EXPECT_EQ(mended.exitCode, 0) << mended.out.toStdString();
    EXPECT_TRUE(mended.out.contains(u"  produtos oc_product: ERP 999, loja 999\n"_s)) << mended.out.toStdString();
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_product where product_id = 999"_s), u"1"_s);

    settings.shop.port = u"1"_s;
    ConfigFile::write(configPath(), settings);
    // Port 1 makes the shop link fail: the check cannot finish, so status 2 and a message naming
    // the shop's keys.
    const Outcome down = run({u"--verify"_s, u"--config"_s, configPath()});
    EXPECT_EQ(down.exitCode, 2) << down.out.toStdString();
    EXPECT_TRUE(down.out.contains(u"Conferência não concluída: Loja (HOST, PORTA, USUARIO, SENHA): "_s))
        << down.out.toStdString();
}

// An imported order the shop has cancelled since is listed by --verify and counted by --status,
// in words and for scripts, with the operator's defaults; one the ERP's staff cancelled too is not.
TEST_F(HeadlessTest, VerifyListsAndStatusCountsAnOrderTheShopCancelledAfterItsImport)
{
    ConfigFile::write(configPath(), settings);
    // Yesterday, within the verification's days: the program reads the real clock.
    const QDateTime placed = QDateTime::currentDateTime().addDays(-1);
    // Day and time are formatted apart because the ERP keeps them in the separate columns data and
    // hora, and the shop in one date_added value.
    const QString day = placed.toString(u"yyyy-MM-dd"_s);
    const QString time = placed.toString(u"HH:mm:ss"_s);
    // Both imported shop orders carry statuses the expected texts treat as cancelled. Order 900 is
    // open ('A') on the ERP as order 500, so it is listed; order 901 is also 'C' on the ERP as
    // 501, so it is not.
    shop.exec(u"set session sql_mode = '';"
              "insert into oc_order (order_id, language_id, order_status_id, sincronizado, date_added) values "
              "(900, 1, 11, 'S', '%1 %2'), (901, 1, 7, 'S', '%1 %2')"_s.arg(day, time));
    erp.exec(u"insert into pedido (codigo, id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, "
             "status, data, hora) values (500, 900, 900, 1, 1, 1, 0, 'A', '%1', '%2'), "
             "(501, 901, 901, 1, 1, 1, 0, 'C', '%1', '%2')"_s.arg(day, time));
    const QString erpBefore = erp.dump();
    const QString shopBefore = shop.dump();
    const QString problem = u"cancelado na loja depois de importado; no ERP o pedido 500 está em aberto"_s;

    const Outcome text = run({u"--verify"_s, u"--config"_s, configPath()});
    // The one differing order is enough for status 1, while the other order is counted as in step.
    EXPECT_EQ(text.exitCode, 1) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(u"pedidos: 1 em dia, 1 diferente(s)\n  ERP 500, loja 900: "_s + problem + u'\n'))
        << text.out.toStdString();
    const QJsonObject verified =
        QJsonDocument::fromJson(run({u"--verify"_s, u"--json"_s, u"--config"_s, configPath()}).out.toUtf8()).object();
    const QJsonArray rows = verified[u"kinds"_s].toObject()[u"orders"_s].toObject()[u"rows"_s].toArray();
    // Exactly one row, which proves order 901, cancelled on both sides, is left out.
    ASSERT_EQ(rows.size(), 1) << QJsonDocument{verified}.toJson().toStdString();
    EXPECT_EQ(rows[0].toObject()[u"erp"_s].toInt(), 500);
    EXPECT_EQ(rows[0].toObject()[u"shop"_s].toInt(), 900);
    EXPECT_EQ(rows[0].toObject()[u"problem"_s].toString(), problem);

    // --status gives only the count and points to --verify for the list.
    const Outcome status = run({u"--status"_s, u"--config"_s, configPath()});
    EXPECT_TRUE(status.out.split(u'\n').contains(
        u"Pedidos cancelados na loja depois de importados, ainda não cancelados no ERP: 1 (veja --verify)"_s))
        << status.out.toStdString();
    const QJsonObject counted =
        QJsonDocument::fromJson(run({u"--status"_s, u"--json"_s, u"--config"_s, configPath()}).out.toUtf8()).object();
    EXPECT_EQ(counted[u"cancelled_in_shop"_s].toInt(-1), 1);
    // Neither mode writes, not even an activity-log row.
    EXPECT_EQ(erp.dump(), erpBefore) << "neither logs nor writes";
    EXPECT_EQ(shop.dump(), shopBefore);
}

// --history lists the recorded runs, newest first; idle runs that come in a row share one record,
// and --since limits the list to days from the given one on. --status reads the same history for
// its failure count and last success.
TEST_F(HeadlessTest, HistoryListsTheRunsAndStatusTellsWhatTheHistoryKnows)
{
    ConfigFile::write(configPath(), settings);
    // With no run recorded yet the JSON is an empty array, and the status is still 0.
    const Outcome empty = run({u"--history"_s, u"--json"_s, u"--config"_s, configPath()});
    EXPECT_EQ(empty.exitCode, 0) << empty.err.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(empty.out.toUtf8()).array().isEmpty()) << empty.out.toStdString();

    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N')"_s);
    // The first sync sends the brand; the next two find nothing to do.
    ASSERT_EQ(run({u"--sync"_s, u"--config"_s, configPath()}).exitCode, 0);
    ASSERT_EQ(run({u"--sync"_s, u"--config"_s, configPath()}).exitCode, 0);
    ASSERT_EQ(run({u"--sync"_s, u"--config"_s, configPath()}).exitCode, 0);
    // Without oc_manufacturer the brand phase, the first one, cannot write the new brand, so the
    // fourth run fails there.
    shop.exec(u"drop table oc_manufacturer"_s);
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (2, 'B', 'N')"_s);
    ASSERT_EQ(run({u"--sync"_s, u"--config"_s, configPath()}).exitCode, 1);

    const Outcome listed = run({u"--history"_s, u"--json"_s, u"--config"_s, configPath()});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QJsonArray runs = QJsonDocument::fromJson(listed.out.toUtf8()).array();
    // Four runs make three records, newest first: the failure, the two idle runs merged into one,
    // and the first run, which sent a row.
    ASSERT_EQ(runs.size(), 3) << listed.out.toStdString();
    EXPECT_EQ(runs[0][u"outcome"_s].toString(), u"failed"_s);
    EXPECT_EQ(runs[0][u"stopped_at"_s].toString(), u"marcas"_s);
    EXPECT_FALSE(runs[0][u"last_error"_s].toString().isEmpty());
    EXPECT_EQ(runs[1][u"runs"_s].toInt(), 2) << "two idle runs, one record";
    EXPECT_EQ(runs[2][u"rows_sent"_s].toInt(), 1);
    EXPECT_TRUE(runs[2][u"message"_s].toString().startsWith(u"Resumo da sincronização: concluída em "_s));
    // Numbers in the C locale, whatever the operator's.
    EXPECT_TRUE(runs[2][u"duration_seconds"_s].isDouble());

    // A day given in ISO form is accepted. In text form each record takes one line, so three
    // newlines means three records.
    const Outcome fromToday = run(
        {u"--history"_s, u"--since"_s, QDate::currentDate().toString(Qt::ISODate), u"--config"_s, configPath()});
    EXPECT_EQ(fromToday.exitCode, 0);
    EXPECT_EQ(fromToday.out.count(u'\n'), 3) << fromToday.out.toStdString();
    // Two days ahead comes after every recorded run, so the list is empty.
    const Outcome future = run({u"--history"_s, u"--json"_s, u"--since"_s,
                                QDate::currentDate().addDays(2).toString(Qt::ISODate), u"--config"_s, configPath()});
    EXPECT_TRUE(QJsonDocument::fromJson(future.out.toUtf8()).array().isEmpty());
    // A day written dd/MM/yyyy is refused with status 2.
    EXPECT_EQ(run({u"--history"_s, u"--since"_s, u"13/12/2026"_s}).exitCode, 2);

    const QJsonObject status =
        QJsonDocument::fromJson(run({u"--status"_s, u"--json"_s, u"--config"_s, configPath()}).out.toUtf8()).object();
    // Only the last run failed, so one failure in a row; the alert stays "ok" at that count.
    EXPECT_EQ(status[u"failures_in_a_row"_s].toInt(-1), 1);
    EXPECT_EQ(status[u"alert"_s].toString(), u"ok"_s);
    EXPECT_TRUE(status[u"failed_rows"_s].isArray());
    const QDateTime lastSuccess = QDateTime::fromString(status[u"last_success"_s].toString(), Qt::ISODate);
    EXPECT_TRUE(lastSuccess.isValid()) << status[u"last_success"_s].toString().toStdString();
    // The last success is compared with the UTC clock, allowing five minutes either way.
    EXPECT_LT(std::abs(lastSuccess.secsTo(QDateTime::currentDateTimeUtc())), 300);
    EXPECT_FALSE(status[u"last_run"_s].toObject()[u"ok"_s].toBool(true));
}

// Starts skipped because another session holds the run lock exit with 3 and leave one record for
// the stretch, across processes, naming the session that held the lock.
TEST_F(HeadlessTest, SkippedStartsAreOneRecordOfTheHistoryNamingTheHolder)
{
    // A run refused because another session holds the run lock exits with 3 and counts as no
    // failure. Repeated refusals share one history record that names the session holding the lock.
    ConfigFile::write(configPath(), settings);
    erp.exec(u"insert into parametros (empresa) values (1)"_s);
    ASSERT_EQ(run({u"--sync"_s, u"--config"_s, configPath()}).exitCode, 0);
    // OtherSession takes the named lock over its own ERP connection, under the same name the
    // program builds from the ERP database and the company; the lock is held until that session
    // ends.
    OtherSession other{erp};
    ASSERT_TRUE(other.take(NamedLock::erpName(settings.erp.database, settings.empresa)));
    // The holder is named by its connection id, which is how the refusal message lets the operator
    // find the session.
    const QString holder = u"conexão %1 em "_s.arg(other.id());

    // Each run is a separate process, so the merging into one record is done through the history
    // file, not in memory.
    for (int i = 0; i < 2; ++i) {
        const Outcome skipped = run({u"--sync"_s, u"--config"_s, configPath()});
        EXPECT_EQ(skipped.exitCode, 3) << skipped.out.toStdString() << skipped.err.toStdString();
    }
    const QJsonArray runs =
        QJsonDocument::fromJson(run({u"--history"_s, u"--json"_s, u"--config"_s, configPath()}).out.toUtf8()).array();
    // Two records: the merged refusals, newest, and the successful run before them.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0][u"outcome"_s].toString(), u"skipped"_s);
    EXPECT_EQ(runs[0][u"runs"_s].toInt(), 2);
    EXPECT_TRUE(runs[0][u"message"_s].toString().startsWith(u"sincronização já em andamento: trava com a "_s + holder))
        << runs[0][u"message"_s].toString().toStdString();
    EXPECT_EQ(runs[1][u"outcome"_s].toString(), u"ok"_s);
    const Outcome text = run({u"--history"_s, u"--config"_s, configPath()});
    // The text form shows the number of refused starts and the reason, followed by the holder.
    EXPECT_TRUE(text.out.contains(u"(2 não iniciadas)  não iniciada (sincronização já em andamento)"_s))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(holder)) << text.out.toStdString();

    const QJsonObject status =
        QJsonDocument::fromJson(run({u"--status"_s, u"--json"_s, u"--config"_s, configPath()}).out.toUtf8()).object();
    const QJsonObject lastRun = status[u"last_run"_s].toObject();
    // The last run is the refusal: its outcome is "skipped", which is not ok, and yet it is not
    // counted as a failure.
    EXPECT_EQ(lastRun[u"outcome"_s].toString(), u"skipped"_s);
    EXPECT_FALSE(lastRun[u"ok"_s].toBool(true));
    EXPECT_EQ(status[u"failures_in_a_row"_s].toInt(-1), 0) << "a skip is no failure";
}

// A shop server that refuses named locks (a Galera node) is warned of once per settings file, not by
// every --sync that cron starts; once it takes them again, a refusal that comes back is told again.
TEST_F(HeadlessTest, AShopRefusingNamedLocksIsWarnedOfOncePerSettingsFile)
{
    // The proxy sits between the program and the shop server and answers every statement
    // containing get_lock with error 1235, so the shop refuses named locks.
    FaultProxy galera;
    galera.refuseStatements("get_lock", 1235);
    // The shop link goes through the proxy's port on the loopback address.
    settings.shop.host = u"127.0.0.1"_s;
    settings.shop.port = QString::number(galera.port());
    // The proxy reads the statements of a link in clear.
    settings.shop.tls = u"DESATIVADO"_s;
    ConfigFile::write(configPath(), settings);
    erp.exec(u"insert into parametros (empresa) values (1)"_s);
    // The warning is counted in the ERP's activity log, the log that every process shares.
    const auto warnings = [this] {
        return erp
            .scalar(u"select count(*) from log_monitor where descricao like "
                    "'O servidor da loja não aceita travas nomeadas (%): a sincronização segue sem a trava "
                    "da loja'"_s)
            .toInt();
    };
    // Every sync must succeed: a refused lock is only warned about, and the run goes on without
    // the shop's lock.
    const auto sync = [this] {
        const Outcome outcome = run({u"--sync"_s, u"--config"_s, configPath()});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.out.toStdString() << outcome.err.toStdString();
    };

    // Three processes in a row, a single warning.
    for (int i = 0; i < 3; ++i) {
        sync();
        EXPECT_EQ(warnings(), 1) << "run " << i;
    }
    // Once the lock is taken again, nothing new is logged; a refusal that returns after that is a
    // new fact and gives a second warning.
    galera.stopRefusingStatements();
    sync();
    EXPECT_EQ(warnings(), 1);
    galera.refuseStatements("get_lock", 1235);
    sync();
    EXPECT_EQ(warnings(), 2);
}

namespace {

/// How far @p t is from now, in seconds.
qint64 secondsFromNow(const QDateTime &t)
{
    // The absolute value lets a time slightly ahead of the test's clock pass just as well as one
    // slightly behind it.
    return std::abs(t.secsTo(QDateTime::currentDateTimeUtc()));
}

/// The value of the metric @p name in a Prometheus text file.
double metricValue(const QString &text, const QString &name)
{
    // Matches a whole line: the metric name, optionally a {labels} block, one space, the value.
    // For a line reading name{config="loja1"} 42 the second capture is "42". The name goes into
    // the pattern unescaped, which suits names made only of letters and underscores.
    const QRegularExpressionMatch match =
        QRegularExpression{u"^%1(\\{[^}]*\\})? (\\S+)$"_s.arg(name), QRegularExpression::MultilineOption}.match(text);
    // -1 means the metric is absent, and a timestamp check compared against now then fails.
    return match.hasMatch() ? match.captured(2).toDouble() : -1;
}

/// A local time shown as dd/MM/yyyy HH:mm:ss at the start of @p text, read in @p zone.
QDateTime shownTime(const QString &text, const QString &zone)
{
    // Only the first 19 characters are parsed, the length of dd/MM/yyyy HH:mm:ss, so whatever
    // follows on the line is ignored.
    const QDateTime shown = QDateTime::fromString(text.left(19), u"dd/MM/yyyy HH:mm:ss"_s);
    // The wall-clock time is reattached to the zone the program ran in. This makes the comparison
    // with the UTC clock independent of the test's own TZ.
    return QDateTime{shown.date(), shown.time(), QTimeZone{zone.toUtf8()}};
}

} // namespace

// West and east of UTC the records hold the true instant, marked UTC; what people read is the
// local time of the zone the program runs in.
TEST_F(HeadlessTest, MetricsAndJsonHoldUtcAndTextShowsLocalTimeUnderAnyZone)
{
    // One zone behind UTC and one ahead, so a time written in local time by mistake would be hours
    // off in either direction.
    for (const QString &zone : {u"America/Sao_Paulo"_s, u"Asia/Tokyo"_s}) {
        SCOPED_TRACE(zone.toStdString());
        // The city part of the zone names a separate settings file and metrics file for each zone,
        // so each starts with a history of its own and one run (checked below as one record).
        const QString name = zone.section(u'/', 1);
        const QString config = dir.filePath(name + u".INI"_s);
        settings.metricasArquivo = dir.filePath(name + u".prom"_s);
        ConfigFile::write(config, settings);
        // The zone is passed to every run of this case, since the program reads TZ anew in each
        // process.
        ASSERT_EQ(run({u"--sync"_s, u"--config"_s, config}, zone).exitCode, 0);
        // Read after the run, so the metric times should be at most a few seconds earlier than
        // now.
        const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());

        QFile metrics{settings.metricasArquivo};
        ASSERT_TRUE(metrics.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(metrics.readAll());
        EXPECT_LT(std::abs(metricValue(text, u"vitrana_last_run_timestamp_seconds"_s) - now), 60) << text.toStdString();
        EXPECT_LT(std::abs(metricValue(text, u"vitrana_last_success_timestamp_seconds"_s) - now), 60)
            << text.toStdString();

        const QJsonObject status = QJsonDocument::fromJson(
                                       run({u"--status"_s, u"--json"_s, u"--config"_s, config}, zone).out.toUtf8())
                                       .object();
        const QString lastSuccess = status[u"last_success"_s].toString();
        // A trailing Z marks UTC; a local time without an offset would not end with it.
        EXPECT_TRUE(lastSuccess.endsWith(u'Z')) << lastSuccess.toStdString();
        EXPECT_LT(secondsFromNow(QDateTime::fromString(lastSuccess, Qt::ISODate)), 60) << lastSuccess.toStdString();

        const QJsonArray history = QJsonDocument::fromJson(
                                       run({u"--history"_s, u"--json"_s, u"--config"_s, config}, zone).out.toUtf8())
                                       .array();
        ASSERT_EQ(history.size(), 1);
        // Both keys are checked because a record can stand for several runs, the first and the
        // last started.
        for (const QString &key : {u"started"_s, u"last_started"_s}) {
            const QString started = history[0][key].toString();
            EXPECT_TRUE(started.endsWith(u'Z')) << started.toStdString();
            EXPECT_LT(secondsFromNow(QDateTime::fromString(started, Qt::ISODate)), 60) << started.toStdString();
        }

        const Outcome listed = run({u"--history"_s, u"--config"_s, config}, zone);
        // The text history begins with the run's local time, which shownTime reads back in the
        // same zone.
        EXPECT_LT(secondsFromNow(shownTime(listed.out, zone)), 60) << listed.out.toStdString();
        const Outcome plain = run({u"--status"_s, u"--config"_s, config}, zone);
        const QString label = u"Última sincronização concluída: "_s;
        // The status line is found by its label, and the time is read from just after it.
        const qsizetype at = plain.out.indexOf(label);
        ASSERT_GE(at, 0) << plain.out.toStdString();
        EXPECT_LT(secondsFromNow(shownTime(plain.out.mid(at + label.size()), zone)), 60) << plain.out.toStdString();
    }
}

namespace {

/// A settings file that no headless mode may use, and what the one line about it says.
struct BrokenSettings
{
    // Names the case in failure messages only.
    const char *name;
    QByteArray content; ///< empty: no file at all
    QString problem;    ///< after "FILE: "
};

} // namespace

// Each mode refuses the file before connecting anywhere: the settings point at a listener of the
// test's own, which must see no connection.
TEST_F(HeadlessTest, AnUnusableSettingsFileIsRefusedBeforeAnyConnectionByEveryMode)
{
    // Listening on localhost at a port the system picks; the settings below point both links
    // there, so any connection attempt would be queued on this server.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    // Every case built on this starts with both hosts and ports set to the listener, then adds its
    // one bad key.
    const QByteArray reach = "[VITRANA]\nMONITORAECOMERCE=1\nOPENCART=1\nHOST=127.0.0.1\nHOST_I=127.0.0.1\nPORTA="
                             + QByteArray::number(listener.serverPort())
                             + "\nPORTA_I=" + QByteArray::number(listener.serverPort()) + "\n";
    // In the port case PORTA appears twice, first the listener's port and then abc; the expected
    // message names abc, so the later value is the one read.
    const BrokenSettings cases[] = {
        {"missing file", {}, u"o arquivo de configurações não existe"_s},
        {"no section", "[OUTRA]\nHOST=loja\n", u"falta a seção [VITRANA]"_s},
        {"port", reach + "PORTA=abc\n", u"PORTA=abc: não é um número inteiro"_s},
        {"negative timeout", reach + "TEMPO_LEITURA=-5\n",
         u"TEMPO_LEITURA=-5: deve ser um número inteiro de segundos de 1 a 3600"_s},
        {"long timeout", reach + "TEMPO_CONEXAO=3601\n",
         u"TEMPO_CONEXAO=3601: deve ser um número inteiro de segundos de 1 a 3600"_s},
        {"interval", reach + "TEMPOECOMERCE=dez\n", u"TEMPOECOMERCE=dez: não é um número inteiro de milissegundos"_s},
        {"company", reach + "EMPRESA=x\n", u"EMPRESA=x: não é um número inteiro"_s},
        {"code", reach + "SITUACAOPAGO=1.5\n", u"SITUACAOPAGO=1.5: não é um número inteiro"_s},
        {"switch", reach + "MONITORAECOMERCE=sim\n", u"MONITORAECOMERCE=sim: deve ser 0 (desligado) ou 1 (ligado)"_s},
    };
    for (const BrokenSettings &c : cases) {
        // The file is removed before each case, so the missing-file case really has no file.
        QFile::remove(configPath());
        if (!c.content.isEmpty()) {
            QFile file{configPath()};
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // Every headless mode that reads the settings is tried with each broken file.
        for (const QString &mode : {u"--sync"_s, u"--watch"_s, u"--status"_s, u"--dry-run"_s}) {
            const std::string what{std::string{c.name} + " " + mode.toStdString()};
            const Outcome outcome = run({mode, u"--config"_s, configPath()});
            EXPECT_EQ(outcome.exitCode, 2) << what << outcome.out.toStdString() << outcome.err.toStdString();
            // --watch writes for the journal: each line behind its priority.
            const QString priority = mode == u"--watch" ? u"<3>"_s : QString{};
            // The whole of standard error must be this one line: the program name, the path, then
            // the problem.
            EXPECT_EQ(outcome.err, priority + u"vitrana: "_s + configPath() + u": "_s + c.problem + u'\n') << what;
            EXPECT_EQ(outcome.out, QString{}) << what;
            // A timeout of 0 only checks whether a connection is already waiting; a mode that had
            // tried to connect would have left one behind.
            EXPECT_FALSE(listener.waitForNewConnection(0)) << what << ": something connected";
        }
    }
}

TEST_F(HeadlessTest, BothShopModesOnRunWordPressAndSaySo)
{
    // The file is written in WordPress mode and then patched so that OPENCART is on as well, a
    // combination the settings object itself would not hold.
    settings.shopMode = ShopMode::WordPress;
    ConfigFile::write(configPath(), settings);
    QFile file{configPath()};
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The patch assumes the written file holds OPENCART=0 in WordPress mode; if the text is not
    // found, both modes would not be on and the warning check below fails.
    const QByteArray content = file.readAll().replace("OPENCART=0", "OPENCART=1");
    file.resize(0);
    file.write(content);
    file.close();

    const Outcome both = run({u"--sync"_s, u"--config"_s, configPath()});
    // Both modes on is only warned about, on standard error with the path, and WordPress is the
    // mode that runs.
    EXPECT_TRUE(both.err.contains(configPath()
                                  + u": OPENCART=1 e WORDPRESS=1: os dois modos estão ligados; vale "
                                    "WORDPRESS"_s))
        << both.err.toStdString();
    // The order-status phase line appears in the output, proof that the run did go ahead.
    EXPECT_TRUE(both.out.contains(u"Atualizando situações de pedidos\n"_s)) << both.out.toStdString();
}

// Monitoring off or no mode chosen: --sync says why nothing runs, touches neither database and
// exits 0.
TEST_F(HeadlessTest, SyncWithNothingToRunSaysWhyAndWritesNothing)
{
    // A pending brand that must stay unsent in both cases.
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N')"_s);
    const struct
    {
        bool monitoring;
        ShopMode mode;
        QString line;
    } cases[] = {
        {false, ShopMode::OpenCart, u"O monitoramento está desligado (MONITORAECOMERCE): nada a sincronizar.\n"_s},
        {true, ShopMode::None, u"Nenhum modo escolhido (OPENCART ou WORDPRESS): nada a sincronizar.\n"_s},
    };
    // Each case must exit 0 and print only its reason as the whole of standard output.
    for (const auto &c : cases) {
        settings.monitoring = c.monitoring;
        settings.shopMode = c.mode;
        ConfigFile::write(configPath(), settings);
        const Outcome idle = run({u"--sync"_s, u"--config"_s, configPath()});
        EXPECT_EQ(idle.exitCode, 0) << idle.err.toStdString();
        EXPECT_EQ(idle.out, c.line);
    }
    // After both cases the brand is still 'N' and the shop has no manufacturer, so neither run
    // wrote anything.
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"N"_s);
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_manufacturer"_s), u"0"_s);
}

// The server's own text stays, after the database and the keys to check; and it is said once,
// although the activity log (on the ERP) cannot take it either.
TEST_F(HeadlessTest, AWrongPasswordNamesItsDatabaseOnce)
{
    // A pointer to member picks which server's settings get the wrong password, so one loop covers
    // the ERP and the shop.
    struct Case
    {
        ServerSettings Settings::*server;
        QString named;
    };
    const Case cases[] = {
        {&Settings::erp,
         u"Erro ao conectar com a base. Erro: ERP (HOST_I, PORTA_I, USUARIO_I, SENHA_I): Access denied"_s},
        {&Settings::shop, u"Erro ao conectar com a base. Erro: Loja (HOST, PORTA, USUARIO, SENHA): Access denied"_s},
    };
    for (const Case &c : cases) {
        // The change goes into a copy, so the fixture's settings stay right for the next case.
        Settings wrong = settings;
        (wrong.*c.server).password = u"not the password"_s;
        ConfigFile::write(configPath(), wrong);
        const Outcome failed = run({u"--sync"_s, u"--config"_s, configPath()});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_TRUE(failed.out.contains(c.named)) << failed.out.toStdString();
        // The server's text appears exactly once across both streams, even though writing it to
        // the activity log also fails.
        EXPECT_EQ((failed.out + failed.err).count(u"Access denied"_s), 1)
            << failed.out.toStdString() << failed.err.toStdString();
    }
}

// What this program says in the headless modes is Portuguese; the quoted texts of the ERP's own
// window and the servers' texts are not ours.
TEST_F(HeadlessTest, NoEnglishTextOfOursInTheHeadlessModes)
{
    // Fragments of English wording; none may appear in anything the program itself prints in these
    // modes.
    const QStringList english{u"Usage"_s,        u"Try '"_s,       u"unknown option"_s, u"needs a"_s,
                              u"goes with"_s,    u"Monitoring"_s,  u"nothing to"_s,     u"Watching"_s,
                              u"Stopped"_s,      u"not written"_s, u"Cannot"_s,         u"the configuration"_s,
                              u"Order status"_s, u"interval is"_s};
    // With monitoring off, the sync with a valid file ends at once with its reason and never
    // reaches the databases.
    settings.monitoring = false;
    ConfigFile::write(configPath(), settings);
    QString said;
    // The runs cover help, an unknown option, --json alone, --config without a value, two modes at
    // once, a sync, a status and a missing settings file, so the usage, error, idle and status
    // texts are all read.
    for (const QStringList &args :
         {QStringList{u"--help"_s}, QStringList{u"--bogus"_s}, QStringList{u"--json"_s}, QStringList{u"--config"_s},
          QStringList{u"--sync"_s, u"--watch"_s}, QStringList{u"--sync"_s, u"--config"_s, configPath()},
          QStringList{u"--status"_s, u"--config"_s, configPath()},
          QStringList{u"--sync"_s, u"--config"_s, dir.filePath(u"nenhum.ini"_s)}}) {
        const Outcome outcome = run(args);
        said += outcome.out + outcome.err;
    }
    for (const QString &text : english)
        EXPECT_FALSE(said.contains(text)) << text.toStdString() << "\n" << said.toStdString();
}

// The first run comes at once, not a whole interval (here ten minutes) after the start.
TEST_F(HeadlessTest, WatchRunsAtOnceAndSaysWhenTheNextRunIsDue)
{
    // Ten minutes between runs: the first run can only show up within the wait if it starts at
    // once.
    settings.tempoecomerce = u"600000"_s;
    ConfigFile::write(configPath(), settings);
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N')"_s);
    QProcess process;
    process.start(QString::fromUtf8(VITRANA_EXECUTABLE), {u"--watch"_s, u"--config"_s, configPath()});
    ASSERT_TRUE(process.waitForStarted());
    QString err;
    // When the line came, read at once rather than after the process has ended.
    QTime seen;
    // At most 150 waits of 100 ms, about 15 seconds, until the line with the next due time
    // appears.
    for (int i = 0; i < 150 && !err.contains(u"Próxima sincronização às "_s); ++i) {
        process.waitForReadyRead(100);
        err += QString::fromUtf8(process.readAllStandardError());
        // Updated on every pass, so when the loop ends it holds the time of the read that brought
        // the line, at most about 100 ms late.
        seen = QTime::currentTime();
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(30000));
    // After SIGTERM the program exits by itself with status 0.
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s);
    const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << err.toStdString();
    // The first line states the plan: a run now, then one every interval in milliseconds.
    EXPECT_EQ(lines[0], u"<6>Observando: uma sincronização agora e depois a cada 600000 ms."_s);
    const QString next = lines.filter(u"<6>Próxima sincronização às "_s).value(0);
    // The eight characters after the prefix are the due time as HH:mm:ss.
    const QTime due = QTime::fromString(next.mid(u"<6>Próxima sincronização às "_s.size(), 8), u"HH:mm:ss"_s);
    ASSERT_TRUE(due.isValid()) << next.toStdString();
    // Over midnight the due time is on the next day.
    EXPECT_NEAR((seen.secsTo(due) + 86400) % 86400, 600, 30) << next.toStdString();
}

// The window and the service may both start a run: two runs at once must not import a customer
// or an order twice. The one that finds the other running exits with 3 and touches nothing.
TEST_F(HeadlessTest, TwoSyncsStartedTogetherImportEachCustomerAndOrderOnce)
{
    ConfigFile::write(configPath(), settings);
    // The parameters row, a payment condition and its single instalment are what the ERP needs
    // before it can take shop orders in.
    erp.exec(u"insert into parametros (empresa, boleto, cartao_avista, condicao, historico_venda) "
             "values (1, 11, 12, 20, 7);"
             "insert into condicao (codigo, empresa, ativo) values (20, 1, 'S');"
             "insert into items_condicao (condicao, ordem, periodo) values (20, 1, 10)"_s);
    // The sequence table seq_1_to_40 yields 1 to 40, so each statement makes 40 rows: customers
    // with distinct CPFs from 10000000001 up, their addresses, one order each (101 to 140) with a
    // total, one item and a history line. The product 301 is the item's product on the shop side.
    shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"
              "insert into oc_customer (customer_id, language_id, firstname, lastname, email, custom_field, "
              "date_added) select seq, 1, 'Cliente', seq, concat('c', seq, '@example.com'), "
              "concat('{\"3\":\"', 10000000000 + seq, '\"}'), '2026-11-02 08:15:00' from seq_1_to_40;"
              "insert into oc_address (customer_id, address_1, address_2, city, postcode, custom_field) "
              "select seq, 'Rua', 'Centro', 'Franca', '14400000', '{\"1\":\"10\"}' from seq_1_to_40;"
              "insert into oc_order (order_id, customer_id, order_status_id, language_id, date_added) "
              "select 100 + seq, seq, 1, 1, '2026-11-20 14:05:09' from seq_1_to_40;"
              "insert into oc_order_total (order_id, code, title, value) "
              "select 100 + seq, 'total', 'Total', 50 from seq_1_to_40;"
              "insert into oc_product (product_id, produto) values (301, 301);"
              "insert into oc_order_product (order_id, product_id, name, quantity, price, total) "
              "select 100 + seq, 301, 'item', 1, 50, 50 from seq_1_to_40;"
              "insert into oc_order_history (order_id, order_status_id, comment, date_added) "
              "select 100 + seq, 1, 'Forma de pagamento: Boleto', '2026-11-20 14:05:09' from seq_1_to_40"_s);

    // Two processes with the same settings file start together; the helper checks their exit
    // statuses, where the one that finds the other running exits with 3.
    expectSyncsAtOnce(QString::fromUtf8(VITRANA_EXECUTABLE), {configPath(), configPath()});

    // count against count(distinct) on the shop ids: 40/40 means no customer and no order was
    // imported twice.
    EXPECT_EQ(erp.scalar(u"select concat(count(*), '/', count(distinct id_internet)) from cliente"_s), u"40/40"_s);
    EXPECT_EQ(erp.scalar(u"select concat(count(*), '/', count(distinct id_integracao)) from pedido"_s), u"40/40"_s);
    // One item per order; a second import of any order would push this count above 40.
    EXPECT_EQ(erp.scalar(u"select count(*) from items_pedido"_s), u"40"_s);
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_order where sincronizado = 'S'"_s), u"40"_s);
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_customer where sincronizado = 'S'"_s), u"40"_s);
}

// A service keeps the ERP password out of the settings file: systemd hands it over as the
// credential vitrana.senha_i, and --status says where it came from without showing it.
TEST_F(HeadlessTest, AnEmptyErpPasswordTakesTheCredentialAndStatusNamesItsSource)
{
    // The real password is kept so it can go into the credential file and be looked for in every
    // output.
    const QString password = settings.erp.password;
    ASSERT_FALSE(password.isEmpty()) << "the test server's login has a password";
    settings.erp.password.clear();
    ConfigFile::write(configPath(), settings);
    QTemporaryDir credentials;
    // The file name is what the program reads from CREDENTIALS_DIRECTORY when SENHA_I is empty.
    QFile secret{credentials.filePath(u"vitrana.senha_i"_s)};
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    // The trailing newline must be tolerated: the sync below only logs in if it is dropped.
    secret.write(password.toUtf8() + '\n');
    secret.close();
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca', 'N')"_s);

    // Like run, but with CREDENTIALS_DIRECTORY set for each call and TZ left as the test has it.
    const auto runWith = [&](const QStringList &args, const QString &credentialsDir) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"STATE_DIRECTORY"_s, dir.path());
        environment.insert(u"CREDENTIALS_DIRECTORY"_s, credentialsDir);
        process.setProcessEnvironment(environment);
        process.start(QString::fromUtf8(VITRANA_EXECUTABLE), args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return Outcome{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                       QString::fromUtf8(process.readAllStandardError())};
    };

    // A folder that does not exist holds no credential, so the empty password is tried as it is
    // and the ERP refuses the login.
    const Outcome without = runWith({u"--sync"_s, u"--config"_s, configPath()}, dir.filePath(u"nenhuma"_s));
    EXPECT_EQ(without.exitCode, 1) << "the empty password itself is refused";

    // A credential that is there but cannot be read is a settings error, not a login without one.
    QTemporaryDir broken;
    // QFile::link creates vitrana.senha_i pointing at a file that is never made, so the credential
    // exists but cannot be read.
    ASSERT_TRUE(QFile::link(broken.filePath(u"apagada"_s), broken.filePath(u"vitrana.senha_i"_s)));
    const Outcome dangling = runWith({u"--sync"_s, u"--config"_s, configPath()}, broken.path());
    // This is status 2, a settings error, and the message names the key, the credential and its
    // missing target.
    EXPECT_EQ(dangling.exitCode, 2);
    EXPECT_TRUE(dangling.err.startsWith(u"vitrana: "_s + configPath() + u": SENHA_I=: a credencial vitrana.senha_i ("_s)
                && dangling.err.contains(u", que não existe"_s))
        << dangling.err.toStdString();

    // With the readable credential the ERP login succeeds and the brand is sent.
    const Outcome sync = runWith({u"--sync"_s, u"--config"_s, configPath()}, credentials.path());
    EXPECT_EQ(sync.exitCode, 0) << sync.out.toStdString() << sync.err.toStdString();
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s);

    // --status names only where each password came from; JSON gives "credential" or "file" for
    // scripts.
    const Outcome status = runWith({u"--status"_s, u"--config"_s, configPath()}, credentials.path());
    EXPECT_EQ(status.exitCode, 0) << status.out.toStdString() << status.err.toStdString();
    EXPECT_TRUE(
        status.out.contains(u"Senhas: ERP da credencial vitrana.senha_i; loja do arquivo de configurações (SENHA)"_s))
        << status.out.toStdString();
    const Outcome json = runWith({u"--status"_s, u"--json"_s, u"--config"_s, configPath()}, credentials.path());
    const QJsonObject passwords = QJsonDocument::fromJson(json.out.toUtf8()).object()[u"passwords"_s].toObject();
    EXPECT_EQ(passwords[u"erp"_s].toString(), u"credential"_s) << json.out.toStdString();
    EXPECT_EQ(passwords[u"shop"_s].toString(), u"file"_s);
    // None of the three outputs may contain the password itself.
    for (const Outcome &outcome : {sync, status, json})
        EXPECT_FALSE((outcome.out + outcome.err).contains(password)) << "never the value";
}

// Two shops on one machine, each a copy of the example settings: each keeps its own run history
// and its own metrics file in the example's metrics folder, every series labelled with its name.
TEST_F(HeadlessTest, TwoInstancesFromTheExampleSettingsKeepTheirOwnHistoryAndMetrics)
{
    // A state folder shared by both instances, and a metrics folder standing in for the example's.
    const QString state = dir.filePath(u"state"_s);
    const QString metrics = dir.filePath(u"metrics"_s);
    ASSERT_TRUE(QDir{}.mkpath(state) && QDir{}.mkpath(metrics));
    for (const QString &name : {u"loja1"_s, u"loja2"_s}) {
        const QString path = dir.filePath(name + u".INI"_s);
        // Each instance starts as an unchanged copy of the example settings, under its own name.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(VITRANA_EXAMPLE_SETTINGS), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Settings instance;
        ConfigFile::read(path, instance);
        // The example's metrics setting names a folder (trailing slash), and each instance keeps
        // it a folder here, only a different one.
        ASSERT_TRUE(instance.metricasArquivo.endsWith(u'/')) << "the example names a folder";
        instance.shop = settings.shop;
        instance.erp = settings.erp;
        instance.metricasArquivo = metrics + u'/';
        ConfigFile::write(path, instance);

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both processes share one state folder, so the separate history files below come from the
        // settings names, not from separate folders.
        environment.insert(u"STATE_DIRECTORY"_s, state);
        process.setProcessEnvironment(environment);
        process.start(QString::fromUtf8(VITRANA_EXECUTABLE), {u"--sync"_s, u"--config"_s, path});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString()
                                         << process.readAllStandardError().toStdString();
    }

    // The history files are matched by pattern and listed in name order, so loja1's comes first.
    const QStringList stores = QDir{state}.entryList({u"historico-*.sqlite"_s}, QDir::Files);
    ASSERT_EQ(stores.size(), 2) << stores.join(u' ').toStdString();
    EXPECT_TRUE(stores[0].startsWith(u"historico-loja1-"_s) && stores[1].startsWith(u"historico-loja2-"_s));
    // The files in the metrics folder are exactly one per instance, named after its settings file.
    EXPECT_EQ(QDir{metrics}.entryList(QDir::Files), (QStringList{u"vitrana-loja1.prom"_s, u"vitrana-loja2.prom"_s}));
    for (const QString &name : {u"loja1"_s, u"loja2"_s}) {
        QFile file{QDir{metrics}.filePath(u"vitrana-%1.prom"_s.arg(name))};
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList samples =
            QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression{u"^[^#]"_s});
        ASSERT_FALSE(samples.isEmpty());
        // Every sample's label block must begin with the config label of its own instance.
        const QString label = u"{config=\"%1\""_s.arg(name);
        for (const QString &sample : samples)
            EXPECT_TRUE(sample.contains(label)) << sample.toStdString();
        // One successful run, counted under outcome "ok".
        EXPECT_TRUE(samples.contains(u"vitrana_runs_total{config=\"%1\",outcome=\"ok\"} 1"_s.arg(name)))
            << samples.join(u'\n').toStdString();
    }
}

// One-shot runs from cron: an idle run on this machine's database leaves the activity log alone,
// and a warning is logged once for the settings file, not once per process.
TEST_F(HeadlessTest, IdleRunsLeaveTheActivityLogAloneAndAWarningIsLoggedOncePerSettingsFile)
{
    // Both links in the default mode to a server on this machine that offers no TLS: they fall
    // back to plain text, which is no news for a link that never leaves the machine.
    FaultProxy withoutTls;
    // The proxy hides TLS from both links, so the default mode has to fall back to plain text.
    withoutTls.hideTls(true);
    for (ServerSettings *server : {&settings.erp, &settings.shop}) {
        // Clearing the mode leaves each link in the default mode.
        server->tls.clear();
        server->host = u"127.0.0.1"_s;
        server->port = QString::number(withoutTls.port());
    }
    ConfigFile::write(configPath(), settings);
    // The activity log is counted as a whole, so any row at all from an idle run would be noticed.
    const auto rows = [this] { return erp.scalar(u"select count(*) from log_monitor"_s).toInt(); };
    const int before = rows();
    // Nothing is pending, so all three runs are idle.
    for (int round = 0; round < 3; ++round) {
        const Outcome idle = run({u"--sync"_s, u"--config"_s, configPath()});
        ASSERT_EQ(idle.exitCode, 0) << idle.out.toStdString() << idle.err.toStdString();
    }
    EXPECT_EQ(rows(), before)
        << erp.scalar(u"select group_concat(descricao separator '\\n') from log_monitor"_s).toStdString();

    // A warning that holds (the REST keys in clear) waits for a run with rows, and is given once
    // across processes.
    settings.wcUrl = u"http://loja.example"_s;
    // WC_URL is set to a plain http address, a warning the program should hold until a run that
    // sends rows.
    ConfigFile::write(configPath(), settings);
    const auto warnings = [this] {
        return erp.scalar(u"select count(*) from log_monitor where descricao like 'Aviso: WC_URL usa http://%'"_s)
            .toInt();
    };
    // This run is idle, so no warning yet.
    ASSERT_EQ(run({u"--sync"_s, u"--config"_s, configPath()}).exitCode, 0);
    EXPECT_EQ(warnings(), 0) << "an idle run gives no warning";
    // A new brand each time makes both runs send rows, yet the warning is logged only once across
    // the two processes.
    for (int brand = 1; brand <= 2; ++brand) {
        erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (%1, 'M', 'N')"_s.arg(brand));
        ASSERT_EQ(run({u"--sync"_s, u"--config"_s, configPath()}).exitCode, 0);
        EXPECT_EQ(warnings(), 1) << "run " << brand;
    }
}

namespace {

/// An ERP ready to take shop orders in (parameters row, a payment condition, the customer linked
/// to the shop's customer 5) and shop orders of that customer, each a product of 50 paid by boleto:
/// id, status, language and date.
void addOrdersToImport(const TestDatabase &erp, const TestDatabase &shop,
                       const QList<std::tuple<int, int, int, const char *>> &orders)
{
    // insert ignore and the deletes let the function be called again without duplicating rows: the
    // parameters and the condition stay, while the instalment and customer 5 are replaced by one
    // fresh row each.
    erp.exec(u"insert ignore into parametros (empresa, boleto, cartao_avista, condicao, historico_venda) "
             "values (1, 11, 12, 20, 7);"
             "insert ignore into condicao (codigo, empresa, ativo) values (20, 1, 'S');"
             "delete from items_condicao; insert into items_condicao (condicao, ordem, periodo) values (20, 1, 10);"
             "delete from cliente where id_internet = 5;"
             "insert into cliente (empresa, opcao, razao, id_internet) values (1, 'CLIENTE', 'CLIENTE 5', 5)"_s);
    // The items' product is the program's in the shop: an order of a hand-made product would be held.
    shop.exec(u"insert ignore into oc_product (product_id, produto) values (301, 301)"_s);
    // QString::arg replaces the lowest-numbered placeholder in all its places: the id fills every
    // %1, then status, language and date fill %2, %3 and %4 in turn.
    for (const auto &[id, status, language, date] : orders)
        shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"
                  "insert into oc_order (order_id, customer_id, order_status_id, language_id, date_added) "
                  "values (%1, 5, %2, %3, '%4');"
                  "insert into oc_order_total (order_id, code, title, value) values (%1, 'total', 'Total', 50);"
                  "insert into oc_order_product (order_id, product_id, name, quantity, price, total) "
                  "values (%1, 301, 'item', 1, 50, 50);"
                  "insert into oc_order_history (order_id, order_status_id, comment, date_added) "
                  "values (%1, 1, 'Forma de pagamento: Boleto', '%4')"_s.arg(id)
                      .arg(status)
                      .arg(language)
                      .arg(QString::fromLatin1(date)));
}

} // namespace

// A shop in use, a first run and PEDIDOS_DESDE left empty, as a new operator has it: --sync and
// --watch stop before the first write with exit status 2 and the question; --status and --dry-run
// tell the same numbers and do their work.
TEST_F(HeadlessTest, AFirstImportWithoutPedidosDesdeIsRefusedAndStatusAndDryRunTellTheNumbers)
{
    // PEDIDOS_DESDE empty, as a new operator would leave it.
    settings.pedidosDesde.clear();
    ConfigFile::write(configPath(), settings);
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca', 'N')"_s);
    // Orders 101 and 102 are waiting, the latter in the other language; 103 is cancelled and not
    // counted. That gives 2 waiting, and 101 is the oldest.
    addOrdersToImport(erp, shop,
                      {{101, 5, 1, "2021-03-12 10:00:00"},
                       {102, 1, 2, "2025-06-01 08:30:00"},   // placed on the shop's other language
                       {103, 7, 1, "2019-01-01 00:00:00"}}); // cancelled: never imported
    const QString erpBefore = erp.dump();
    const QString shopBefore = shop.dump();
    const QString situation = u"A loja tem 2 pedidos aguardando importação, o mais antigo feito em 12/03/2021 10:00"_s;
    // The moment of installing, by the shop server's clock, as the setting takes it.
    const QRegularExpression fromNow{u"PEDIDOS_DESDE=\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d \\(a partir de agora"_s};

    // Both modes that write must refuse before the first write.
    for (const QString &action : {u"--sync"_s, u"--watch"_s}) {
        SCOPED_TRACE(action.toStdString());
        const Outcome refused = run({action, u"--config"_s, configPath()});
        // --watch writes to standard error and --sync to standard output, so both streams are
        // searched together.
        const QString said = refused.out + refused.err;
        EXPECT_EQ(refused.exitCode, 2) << said.toStdString();
        for (const QString &part : {u"Sincronização não iniciada, nada foi gravado. "_s, situation,
                                    u"ou PEDIDOS_DESDE=TUDO (todo o histórico da loja entra no ERP)"_s})
            EXPECT_TRUE(said.contains(part)) << part.toStdString() << "\n" << said.toStdString();
        // The suggested start is the shop server's current time, so only its shape is matched.
        EXPECT_TRUE(fromNow.match(said).hasMatch()) << said.toStdString();
        EXPECT_EQ(erp.dump(), erpBefore) << "not the catalogue, not a log row";
        EXPECT_EQ(shop.dump(), shopBefore);
    }

    // --status reports the situation without refusing, and exits 0.
    const Outcome status = run({u"--status"_s, u"--config"_s, configPath()});
    EXPECT_EQ(status.exitCode, 0) << status.out.toStdString() << status.err.toStdString();
    EXPECT_TRUE(status.out.contains(u'\n' + situation)) << status.out.toStdString();
    EXPECT_TRUE(fromNow.match(status.out).hasMatch()) << status.out.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(
                                 run({u"--status"_s, u"--json"_s, u"--config"_s, configPath()}).out.toUtf8())
                                 .object()[u"order_start"_s]
                                 .toObject();
    // "unanswered" marks that the setting has not been answered yet; the oldest order comes with
    // no UTC mark.
    EXPECT_EQ(json[u"standing"_s].toString(), u"unanswered"_s);
    EXPECT_EQ(json[u"waiting"_s].toInt(), 2);
    EXPECT_EQ(json[u"oldest"_s].toString(), u"2021-03-12T10:00:00"_s);

    // The dry run says it, then shows what an empty setting would take: every order waiting.
    const Outcome dry = run({u"--dry-run"_s, u"--config"_s, configPath()});
    // The dry run goes on as if the whole history were to be imported, and the orders it would
    // take are listed under ERP pedido.
    EXPECT_EQ(dry.exitCode, 0) << dry.out.toStdString() << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(u"\nAviso: "_s + situation)) << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains(u"A simulação segue como se fosse PEDIDOS_DESDE=TUDO."_s)) << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains(u"  ERP pedido: "_s)) << dry.out.toStdString();
    EXPECT_EQ(erp.dump(), erpBefore);
    EXPECT_EQ(shop.dump(), shopBefore);
}

// The upgrade leaves an installation that has imported as it was: an empty PEDIDOS_DESDE imports
// as it always has, and --status suggests setting it. Its history tells it, and on a new machine
// (a history of its own) the databases do.
TEST_F(HeadlessTest, AnInstallationThatHasImportedGoesOnWithoutPedidosDesdeAndStatusSuggestsIt)
{
    // The same empty setting as in the refused case; what differs is that this installation has
    // already run.
    settings.pedidosDesde.clear();
    ConfigFile::write(configPath(), settings);
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca', 'N')"_s);
    // Nothing waits yet: the first run goes through, and the installation is in use from then on.
    const Outcome first = run({u"--sync"_s, u"--config"_s, configPath()});
    ASSERT_EQ(first.exitCode, 0) << first.out.toStdString() << first.err.toStdString();
    // The orders are added only after the first run, once the installation counts as in use.
    addOrdersToImport(erp, shop, {{101, 5, 1, "2021-03-12 10:00:00"}, {102, 1, 1, "2025-06-01 08:30:00"}});

    const Outcome status = run({u"--status"_s, u"--config"_s, configPath()});
    EXPECT_EQ(status.exitCode, 0);
    // The status suggests the setting in one line and, unlike a first run, does not speak of
    // orders waiting.
    EXPECT_EQ(status.out.split(u'\n').filter(u"PEDIDOS_DESDE"_s).size(), 1) << "one line" << status.out.toStdString();
    EXPECT_TRUE(status.out.contains(u"\nPEDIDOS_DESDE está vazio: a importação de pedidos segue sem data de início"_s))
        << status.out.toStdString();
    EXPECT_FALSE(status.out.contains(u"aguardando importação"_s));

    const Outcome sync = run({u"--sync"_s, u"--config"_s, configPath()});
    EXPECT_EQ(sync.exitCode, 0) << sync.out.toStdString() << sync.err.toStdString();
    // Both orders are imported, since an empty setting imports with no start date.
    EXPECT_EQ(erp.scalar(u"select group_concat(id_integracao order by id_integracao) from pedido"_s), u"101,102"_s);

    // The same settings file on another machine: no history, but the databases hold its imports.
    const QString moved = dir.filePath(u"outra-maquina.INI"_s);
    // A copy under another name has no history of its own, as if on another machine.
    ASSERT_TRUE(QFile::copy(configPath(), moved));
    addOrdersToImport(erp, shop, {{104, 1, 1, "2026-01-05 09:00:00"}});
    const Outcome elsewhere = run({u"--sync"_s, u"--config"_s, moved});
    EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.out.toStdString() << elsewhere.err.toStdString();
    // The databases already hold this installation's imports, so the moved file goes on importing
    // too.
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido where id_integracao = 104"_s), u"1"_s);
}

// --status and --dry-run split the shop's orders by where the import starts, and --status dates the
// oldest row waiting. PEDIDOS_DESDE holds a date: what these reports split by.
TEST_F(HeadlessTest, StatusAndDryRunCountTheOrdersBeforeTheStartApart)
{
    // The start date splits the shop's orders into the ones that are imported and the ones left
    // out.
    settings.pedidosDesde = u"2020-01-01"_s;
    ConfigFile::write(configPath(), settings);
    // Orders 700 and 701 come before the start, whatever their language; 710 comes after it, so 1
    // pending and 2 apart.
    shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"
              "insert into oc_order (order_id, language_id, order_status_id, date_added, sincronizado) values "
              "(700, 1, 5, '2019-06-01 10:00:00', 'N'), (701, 2, 5, '2019-12-31 23:59:00', 'N'), "
              "(710, 2, 1, '2020-02-01 09:15:00', 'N')"_s);

    const QStringList text = run({u"--status"_s, u"--config"_s, configPath()}).out.split(u'\n');
    // The start is shown with a time of day, 00:00, because a date alone is read as the start of
    // that day.
    EXPECT_TRUE(text.contains(u"2 pedidos anteriores a 2020-01-01 00:00, fora da importação"_s))
        << text.join(u'\n').toStdString();
    // The oldest pending order is 710, shown in dd/MM/yyyy HH:mm form; the earlier orders are not
    // counted.
    EXPECT_TRUE(text.contains(u"Pendentes mais antigos: pedidos 01/02/2020 09:15"_s)) << text.join(u'\n').toStdString();

    const QJsonObject json =
        QJsonDocument::fromJson(run({u"--status"_s, u"--json"_s, u"--config"_s, configPath()}).out.toUtf8()).object();
    EXPECT_EQ(json[u"pending"_s][u"orders"_s].toInt(), 1);
    EXPECT_EQ(json[u"oldest_pending"_s][u"orders"_s].toString(), u"2020-02-01T09:15:00"_s);
    const QJsonObject apart = json[u"orders_apart"_s].toObject();
    EXPECT_EQ(apart[u"start"_s].toString(), u"2020-01-01T00:00:00"_s);
    EXPECT_EQ(apart[u"before_start"_s].toInt(), 2);
    // None of these orders has a status that would be ignored, so both ignored counts add up to 0.
    EXPECT_EQ(apart[u"ignored_status_recent"_s].toInt() + apart[u"ignored_status_old"_s].toInt(), 0);

    const QString dryRun = run({u"--dry-run"_s, u"--config"_s, configPath()}).out;
    EXPECT_TRUE(dryRun.split(u'\n').contains(
        u"Pedidos da loja: 1 a partir de 2020-01-01 00:00, a importar; 2 anteriores, fora da importação"_s))
        << dryRun.toStdString();
}

// A settings file as the example leaves it: TABELA, LINGUAGEM, SITUACAOFINALIZADO and
// SITUACAOENVIADOEXT commented out (0), the "sent" push off. --status names each key that would do
// harm against these databases, in text and JSON; --sync holds what each would harm, sends the rest
// and fails.
TEST_F(HeadlessTest, SettingsLeftAsTheExampleLeavesThemAreNamedAndHoldWhatTheyWouldHarm)
{
    // A 0 for this key turns the "sent" push off, so SITUACAOENVIADOEXT is not judged below.
    settings.enviado = 0;
    ConfigFile::write(configPath(), settings);
    {
        QFile file{configPath()};
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        file.close();
        // Removing the four keys makes them read as 0, as in the example.
        lines.removeIf([](const QString &line) {
            return line.startsWith(u"TABELA="_s) || line.startsWith(u"LINGUAGEM="_s)
                   || line.startsWith(u"SITUACAOFINALIZADO="_s) || line.startsWith(u"SITUACAOENVIADOEXT="_s);
        });
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join(u'\n').toUtf8());
    }
    // A brand, a product and a price of table 1, so brands can go on while products are held.
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca', 'N');"
             "insert into produto (codigo, nome, data, mostrarnainternet, ativo, sincronizado) "
             "values (100, 'P', '2026-01-15', 'S', 'S', 'N');"
             "insert into items_tabela (produto, tabela, valor, sincronizado) values (100, 1, 19.9, 'N')"_s);
    // Three keys do harm against these databases; the order of the list is the order the JSON must
    // give.
    const QStringList harmful{
        u"TABELA=0: a tabela de preços 0 não tem nenhum preço no ERP (items_tabela); o envio de produtos à loja fica "
        "retido até TABELA ser corrigida"_s,
        u"LINGUAGEM=0: o idioma 0 não é um idioma ativo da loja (oc_language, status 1); as descrições (unidades, "
        "grupos, subgrupos e produtos) não são enviadas à loja até LINGUAGEM ser corrigida"_s,
        u"SITUACAOFINALIZADO=0: a situação 0 é a de pedido não concluído do OpenCart, não uma situação da loja "
        "(oc_order_status); as situações de pedidos finalizados no ERP não são enviadas à loja até "
        "SITUACAOFINALIZADO ser corrigida"_s};

    const Outcome text = run({u"--status"_s, u"--config"_s, configPath()});
    // Harmful settings are reported, but every count was read, so the exit status stays 0.
    EXPECT_EQ(text.exitCode, 0) << "every count was read" << text.out.toStdString() << text.err.toStdString();
    for (const QString &harm : harmful)
        EXPECT_TRUE(text.out.split(u'\n').contains(u"Configuração nociva: "_s + harm)) << harm.toStdString() << "\n"
                                                                                       << text.out.toStdString();
    EXPECT_FALSE(text.out.contains(u"SITUACAOENVIADOEXT="_s)) << "the sent push is off";

    const Outcome json = run({u"--status"_s, u"--json"_s, u"--config"_s, configPath()});
    EXPECT_EQ(json.exitCode, 0);
    QStringList keys;
    QStringList held;
    QStringList messages;
    for (const QJsonValue &harm : QJsonDocument::fromJson(json.out.toUtf8())[u"harmful_settings"_s].toArray()) {
        keys << harm[u"key"_s].toString();
        held << harm[u"held"_s].toString();
        messages << harm[u"message"_s].toString();
    }
    // The keys, what each one holds back and the messages line up in the same order as in the
    // text.
    EXPECT_EQ(keys, (QStringList{u"TABELA"_s, u"LINGUAGEM"_s, u"SITUACAOFINALIZADO"_s}));
    EXPECT_EQ(held, (QStringList{u"product_upload"_s, u"descriptions"_s, u"finished_status_push"_s}));
    EXPECT_EQ(messages, harmful);

    const Outcome sync = run({u"--sync"_s, u"--config"_s, configPath()});
    // The run fails, while the brand is still sent and the product is held with its flag 'N'.
    EXPECT_EQ(sync.exitCode, 1) << sync.out.toStdString() << sync.err.toStdString();
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s) << "brands go on";
    EXPECT_EQ(erp.scalar(u"select sincronizado from produto"_s), u"N"_s);
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_product"_s), u"0"_s);
    // Each harm is logged in the activity log exactly once, with the same words as the status.
    for (const QString &harm : harmful)
        EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao = '%1'"_s.arg(harm)), u"1"_s)
            << harm.toStdString();
}
