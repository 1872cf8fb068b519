// The headless command over a shop link that stalls or is refused: the exit status and the
// message an operator's script sees, and the next --sync that completes.
#include "FaultProxy.h"
#include "SyncFixture.h"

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
        process.start(QStringLiteral(VITRANA_EXECUTABLE), {u"--sync"_s, u"--config"_s, configPath()});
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
    EXPECT_TRUE(stalled.out.contains(u"Erro ao conectar com a base. Erro: Loja (HOST, PORTA, USUARIO, SENHA): Conexão EXTERNA (loja): tempo de conexão "
                                     "esgotado (2 s)"_s))
        << stalled.out.toStdString();
    EXPECT_LT(stalled.ms, 6000) << "TEMPO_CONEXAO bounds the wait";
    shopLink.clear();

    shopLink.refuse(true);
    const Outcome refused = sync();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains(u"Erro ao conectar com a base. Erro: Loja (HOST, PORTA, USUARIO, SENHA): Conexão EXTERNA (loja): "_s))
        << refused.out.toStdString();
    shopLink.refuse(false);

    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"N"_s);
    const Outcome ok = sync();
    EXPECT_EQ(ok.exitCode, 0) << ok.out.toStdString() << ok.err.toStdString();
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_manufacturer"_s), u"1"_s);
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s);
}
