#include "SyncFixture.h"

#include "config/ConfigFile.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

/// Runs the real executable, as an operator's script would.
class HeadlessTest : public SyncFixture
{
protected:
    QString configPath() const { return dir.filePath(u"MONITOR.INI"_s); }

    struct Outcome
    {
        int exitCode{-1};
        QString out;
        QString err;
    };

    Outcome run(const QStringList &args)
    {
        QProcess process;
        process.start(QStringLiteral(VITRANA_EXECUTABLE), args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(HeadlessTest, SyncRunsLikeTheButtonAndItsExitStatusTellsTheOutcome)
{
    ConfigFile::write(configPath(), settings);
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca Açaí', 'N')"_s);

    Outcome ok = run({u"--sync"_s, u"--config"_s, configPath()});
    EXPECT_EQ(ok.exitCode, 0) << ok.out.toStdString() << ok.err.toStdString();
    EXPECT_TRUE(ok.out.startsWith(u"Enviando marcas...\n"_s)) << ok.out.toStdString();
    EXPECT_TRUE(ok.out.endsWith(u"Sincronização de dados concluida!\n"_s)) << ok.out.toStdString();
    EXPECT_FALSE(ok.out.contains(u'\r')) << "piped output has no progress line";
    EXPECT_EQ(shop.scalar(u"select name from oc_manufacturer"_s), u"Marca Açaí"_s);

    shop.exec(u"drop table oc_category"_s);
    erp.exec(u"insert into grupo (codigo, descricao, sincronizado) values (1, 'G', 'N')"_s);
    Outcome failed = run({u"--sync"_s, u"--config"_s, configPath()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.out.contains(u"Erro ao enviar grupos. Erro: "_s)) << failed.out.toStdString();
}

TEST_F(HeadlessTest, UnusableCommandLineOrSettingsFileExitsWithTwo)
{
    EXPECT_EQ(run({u"--bogus"_s}).exitCode, 2);
    const Outcome help = run({u"--help"_s});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(u"--sync"_s));

    QFile file{configPath()};
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[VITRANA]\nMONITORAECOMERCE=1\nOPENCART=1\nSETOR=abc\n");
    file.close();
    const Outcome bad = run({u"--sync"_s, u"--config"_s, configPath()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(u"'abc' is not a valid integer value"_s)) << bad.err.toStdString();
}

TEST_F(HeadlessTest, WatchEndsOnSigterm)
{
    settings.tempoecomerce = u"200"_s;
    ConfigFile::write(configPath(), settings);
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N')"_s);
    QProcess process;
    process.start(QStringLiteral(VITRANA_EXECUTABLE), {u"--watch"_s, u"--config"_s, configPath()});
    ASSERT_TRUE(process.waitForStarted());
    // Wait until at least one timed run has finished, then ask it to stop.
    QString out;
    for (int i = 0; i < 100 && !out.contains(u"Sincronização de dados concluida!"_s); ++i) {
        process.waitForReadyRead(100);
        out += QString::fromUtf8(process.readAllStandardOutput());
    }
    EXPECT_TRUE(out.contains(u"Sincronização de dados concluida!"_s)) << out.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s);
}
