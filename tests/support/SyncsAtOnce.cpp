/*
 * Launches every process before waiting on any, so their runs overlap, then checks each one's exit
 * code and output in start order.
 */
#include "SyncsAtOnce.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace vitrana::test {

void expectSyncsAtOnce(const QString &executable, const QStringList &configs)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QString &config : configs) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(executable, {u"--sync"_s, u"--config"_s, config});
    }
    for (const auto &process : processes) {
        // A process still running after 60 seconds fails the test and ends the checks here.
        ASSERT_TRUE(process->waitForFinished(60000));
        const QString out = QString::fromUtf8(process->readAllStandardOutput());
        EXPECT_TRUE(process->exitCode() == 0 || process->exitCode() == 3) << process->exitCode() << out.toStdString();
        // Exit code 3 alone must carry the text saying another sync was already running.
        if (process->exitCode() == 3) {
            EXPECT_TRUE(out.contains(u"sincronização já em andamento"_s)) << out.toStdString();
        }
    }
}

} // namespace vitrana::test
