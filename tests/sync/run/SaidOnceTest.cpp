// The one home of what is said once: each topic said once in the memory it keeps, and again where
// that memory is lost (a new process, no store, a text that changed or went away).
#include "SyncFixture.h"

#include "sync/run/ActivityLog.h"
#include "sync/run/RunMemory.h"
#include "sync/run/SaidOnce.h"

#include <QHash>

#include <memory>
#include <vector>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

/// The local store as the processes of one settings file share it.
class SharedStore : public RunMemory
{
public:
    QString recall(const QString &name) override { return m_texts.value(name); }
    void remember(const QString &name, const QString &text) override { m_texts[name] = text; }

private:
    QHash<QString, QString> m_texts;
};

/// A view that keeps the lines the activity log could not keep.
class FailureView : public RecordingView
{
public:
    void showLogFailure(const QString &line) override { failures << line; }
    QStringList failures;
};

class SaidOnceTest : public SyncFixture
{
protected:
    /// A new process of the same settings file, remembering nothing of its own yet; with @p store
    /// when given.
    SaidOnce &process(RunMemory *store)
    {
        m_logs.push_back(std::make_unique<ActivityLog>(cad, failureView));
        m_logs.back()->saidOnce().setStore(store);
        return m_logs.back()->saidOnce();
    }
    /// The rows of the activity log that hold @p text (no quote in it).
    int logged(const QString &text) const
    {
        return erp.scalar(u"select count(*) from log_monitor where descricao = '%1'"_s.arg(text)).toInt();
    }

    FailureView failureView;
    SharedStore store;

private:
    std::vector<std::unique_ptr<ActivityLog>> m_logs;
};

} // namespace

TEST_F(SaidOnceTest, EachTopicIsSaidOnceInItsMemoryAndAgainWhereThatMemoryIsLost)
{
    struct Case
    {
        SaidTopic topic;
        const char *name; ///< empty: the topic's own
        bool store;       ///< the processes share a store
        int oneProcess;   ///< lines after saying it twice in one process
        int nextProcess;  ///< lines a new process adds by saying it once
    };
    // A failed row's lines start with its name; the log tells a new process what it last said.
    const Case cases[]{
        // clang-format off
        // topic                        name                   store  one next
        {SaidTopic::FailedRow,          "marca 7",             false, 1,  0},
        {SaidTopic::CancelledOrder,     "",                    false, 1,  0},
        {SaidTopic::RefusedPush,        "",                    false, 1,  0},
        {SaidTopic::ShopCancellation,   "",                    false, 1,  0},
        {SaidTopic::SecurityWarning,    "aviso:loja:teste",    true,  1,  0},
        {SaidTopic::SecurityWarning,    "aviso:loja:teste",    false, 1,  1},
        {SaidTopic::NamedLocksRefused,  "",                    true,  1,  0},
        {SaidTopic::NamedLocksRefused,  "",                    false, 2,  1},
        {SaidTopic::LooseOrderTables,   "",                    true,  1,  0},
        {SaidTopic::LooseOrderTables,   "",                    false, 2,  1},
        {SaidTopic::MissingIndex,       "indices_ausentes",    true,  1,  0},
        {SaidTopic::MissingIndex,       "indices_ausentes",    false, 2,  1},
        {SaidTopic::SettingsCheck,      "configuracao_nociva", true,  1,  0},
        {SaidTopic::SettingsCheck,      "configuracao_nociva", false, 1,  1},
        {SaidTopic::RunSkipped,         "",                    true,  1,  1},
        // clang-format on
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString text = (name.isEmpty() ? u"linha"_s : name) + u": dito %1"_s.arg(++n);
        SCOPED_TRACE(text.toStdString());
        RunMemory *const shared = c.store ? &store : nullptr;
        const auto say = [&](SaidOnce &said) {
            if (SaidOnce::memoryOf(c.topic) == SaidMemory::Log)
                said.sayLines(c.topic, {text});
            else if (name.isEmpty())
                said.say(c.topic, text);
            else
                said.say(c.topic, name, text);
        };
        SaidOnce &first = process(shared);
        say(first);
        say(first);
        EXPECT_EQ(logged(text), c.oneProcess);
        say(process(shared));
        EXPECT_EQ(logged(text), c.oneProcess + c.nextProcess);
    }
}

// A cause mended and back, a message that changed, a row that went through: each is news again.
TEST_F(SaidOnceTest, ATextIsSaidAgainOnceItChangedWentAwayOrWasForgotten)
{
    SaidOnce &said = process(&store);
    const QString lost = u"indice_ausente_marca.sincronizado"_s;
    said.say(SaidTopic::MissingIndex, lost, u"sem índice"_s);
    said.say(SaidTopic::MissingIndex, lost, QString{});
    said.say(SaidTopic::MissingIndex, lost, QString{});
    said.say(SaidTopic::MissingIndex, lost, u"sem índice"_s);
    said.say(SaidTopic::MissingIndex, lost, u"ainda sem índice"_s);
    EXPECT_EQ(logged(u"sem índice"_s), 2) << "an empty text is remembered, so the text comes back as news";
    EXPECT_EQ(logged(u"ainda sem índice"_s), 1);
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao = ''"_s), u"0"_s);

    const QString row = u"marca 7"_s;
    said.say(SaidTopic::FailedRow, row, u"marca 7: recusada"_s);
    said.forget(SaidTopic::FailedRow, row);
    said.say(SaidTopic::FailedRow, row, u"marca 7: recusada"_s);
    EXPECT_EQ(logged(u"marca 7: recusada"_s), 2) << "a row that went through and fails again";

    // A new process asks the log for the row's newest line: said again only when it changed.
    SaidOnce &next = process(&store);
    next.say(SaidTopic::FailedRow, row, u"marca 7: recusada"_s);
    next.say(SaidTopic::FailedRow, u"marca 70"_s, u"marca 70: outra"_s);
    next.say(SaidTopic::FailedRow, row, u"marca 7: recusada de novo"_s);
    EXPECT_EQ(logged(u"marca 7: recusada"_s), 2);
    EXPECT_EQ(logged(u"marca 7: recusada de novo"_s), 1);
    SaidOnce &third = process(&store);
    third.say(SaidTopic::FailedRow, row, u"marca 7: recusada"_s);
    EXPECT_EQ(logged(u"marca 7: recusada"_s), 3) << "the log's newest line for the row is another";

    said.say(SaidTopic::RunSkipped, u"ocupada"_s);
    said.forget(SaidTopic::RunSkipped);
    said.say(SaidTopic::RunSkipped, u"ocupada"_s);
    said.say(SaidTopic::RunSkipped, u"ocupada"_s);
    EXPECT_EQ(logged(u"ocupada"_s), 2) << "a stretch of skips ended by a run that went through";
}

TEST_F(SaidOnceTest, LinesKeptInTheLogAreAskedForInOneStatementAndEachSaidOnce)
{
    SaidOnce &said = process(nullptr);
    said.sayLines(SaidTopic::RefusedPush, {u"pedido 1: recusado"_s});
    const quint64 before = cad.con.statementCount();
    const QStringList fresh = said.sayLines(SaidTopic::RefusedPush, {u"pedido 1: recusado"_s, u"pedido 2: recusado"_s,
                                                                     u"pedido 2: recusado"_s, u"pedido 3: recusado"_s});
    EXPECT_EQ(cad.con.statementCount() - before, 3u) << "one question, then the two new lines";
    EXPECT_EQ(fresh, (QStringList{u"pedido 2: recusado"_s, u"pedido 3: recusado"_s})) << "what it said now";
    EXPECT_EQ(erp.rows(u"select descricao from log_monitor order by codigo"_s),
              (QStringList{u"pedido 1: recusado"_s, u"pedido 2: recusado"_s, u"pedido 3: recusado"_s}));

    // A log that cannot be asked says every line rather than lose one; the next one that can says none.
    erp.exec(u"rename table log_monitor to log_fora"_s);
    said.sayLines(SaidTopic::RefusedPush, {u"pedido 1: recusado"_s});
    erp.exec(u"rename table log_fora to log_monitor"_s);
    said.sayLines(SaidTopic::RefusedPush, {u"pedido 1: recusado"_s});
    EXPECT_EQ(logged(u"pedido 1: recusado"_s), 1);
}

// Why the log could not keep a line goes to the view, once per reason: not again for every line,
// not when it is the error on the screen already, and again after a line the log kept.
TEST_F(SaidOnceTest, ALogThatCannotKeepALineIsToldOncePerReason)
{
    ActivityLog own{cad, failureView};
    erp.exec(u"rename table log_monitor to log_fora"_s);
    own.writeRowOrWarn(u"um"_s, {});
    own.writeRowOrWarn(u"dois"_s, {});
    ASSERT_EQ(failureView.failures.size(), 1);
    EXPECT_TRUE(failureView.failures[0].startsWith(u"registro de atividades não gravado: "_s));
    const QString reason = failureView.failures[0].section(u": "_s, 1);

    erp.exec(u"rename table log_fora to log_monitor"_s);
    own.writeRowOrWarn(u"tres"_s, {});
    erp.exec(u"rename table log_monitor to log_fora"_s);
    own.writeRowOrWarn(u"quatro"_s, u"Erro: "_s + reason);
    own.writeRowOrWarn(u"cinco"_s, {});
    EXPECT_EQ(failureView.failures.size(), 1) << "the reason was on the screen already";

    erp.exec(u"rename table log_fora to log_monitor"_s);
    own.writeRowOrWarn(u"seis"_s, {});
    erp.exec(u"rename table log_monitor to log_fora"_s);
    own.writeRowOrWarn(u"sete"_s, {});
    EXPECT_EQ(failureView.failures.size(), 2);
    erp.exec(u"rename table log_fora to log_monitor"_s);
    EXPECT_EQ(erp.rows(u"select descricao from log_monitor order by codigo"_s), (QStringList{u"tres"_s, u"seis"_s}));
}
