// The synchronisation run: the start request, and the one frame both modes run their phases in.
// Talks to the ERP server (con) and the shop server (con_externo): reconnection, locks, parameters, phases.
#include "sync/Synchronizer.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/DbError.h"
#include "data/LinkRefusal.h"
#include "sync/catalogue/CataloguePhases.h"
#include "sync/imports/ImportPhases.h"
#include "sync/imports/OrderStartCheck.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/Clock.h"
#include "sync/run/RowKinds.h"
#include "sync/run/RunContext.h"
#include "sync/run/RunView.h"
#include "sync/run/SaidOnce.h"
#include "sync/servers/ConnectionSetup.h"
#include "sync/servers/ExpectedIndexes.h"
#include "sync/servers/HarmfulSettings.h"
#include "sync/servers/ShopColumns.h"
#include "text/Error.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// The phase that moves the rows of @p kind.
void (*phaseOf(RowKind kind))(RunContext &)
{
    switch (kind) {
    case RowKind::Brands:
        return sendBrands;
    case RowKind::Groups:
        return sendGroups;
    case RowKind::Subgroups:
        return sendSubgroups;
    case RowKind::Units:
        return sendUnits;
    case RowKind::Products:
        return sendProducts;
    case RowKind::Customers:
        return receiveCustomers;
    case RowKind::Orders:
        return receiveOrders;
    case RowKind::StatusPushes:
        return atualizasituacaopedidos;
    }
    return nullptr;
}

/// ER_BAD_FIELD_ERROR: the server's "Unknown column".
constexpr unsigned unknownColumnError = 1054;

const char parametersError[] = "Erro ao acessar os parametros do sistema. Erro: ";
const char orderStartError[] = "Erro ao conferir onde começa a importação de pedidos. Erro: ";

struct Message
{
    const char *text;
    const char *label;
};

} // namespace

/// What sets one mode's run apart from the other's.
struct ModeFrame
{
    ShopMode mode;
    /// False while a setting the run needs is empty: the run then ends without a word.
    bool (*ready)(const Settings &);
    /// The label shown while the links are set up.
    const QString &(*label)(const Settings &);
    /// The sync timer stands still during the run and starts again however it ends.
    bool holdsTimer;
    /// Both links are reconnected, not the ERP link alone (the shop link then opens on demand).
    bool reconnectsShop;
    /// The first phase error ends the run; otherwise the next phase runs.
    bool stopsAtFirstError;
    /// Shown before the status push, when set.
    Message beforeStatusPush;
    Message done;
};

namespace {

const ModeFrame openCart{
    .mode = ShopMode::OpenCart,
    .ready =
        [](const Settings &s) {
            return !s.shop.host.isEmpty() && !s.shop.database.isEmpty() && !s.erp.database.isEmpty();
        },
    .label = [](const Settings &s) -> const QString & { return s.shop.host; },
    .holdsTimer = true,
    .reconnectsShop = true,
    .stopsAtFirstError = true,
    .beforeStatusPush = {nullptr, nullptr},
    .done = {"Sincronização de dados concluida!", "SINCRONIZAÇÃO CONCLUIDA"},
};

const ModeFrame wordPress{
    .mode = ShopMode::WordPress,
    .ready = [](const Settings &s) { return !s.erp.host.isEmpty() && !s.erp.database.isEmpty(); },
    .label = [](const Settings &s) -> const QString & { return s.erp.host; },
    .holdsTimer = false,
    .reconnectsShop = false,
    .stopsAtFirstError = false,
    .beforeStatusPush = {"Atualizando situações de pedidos", "ATUALIZAÇÃO DE SITUAÇÕES DE PEDIDOS"},
    .done = {"Atualização de situações concluida!", "ATUALIZAÇÃO DE SITUAÇÃO CONCLUIDA"},
};

} // namespace

RunInProgress::RunInProgress()
    : Error{u"Há uma sincronização em andamento. Aguarde o término e tente novamente."_s}
{}

Synchronizer::Synchronizer(Cad &cad, Settings &settings, ActivityLog &log, Clock &clock, QTimer &syncTimer)
    : m_cad{cad}
    , m_settings{settings}
    , m_log{log}
    , m_clock{clock}
    , m_syncTimer{syncTimer}
    , m_locks{cad}
    , m_failedRows{log.saidOnce()}
{}

void Synchronizer::setMemory(RunMemory *memory)
{
    m_log.saidOnce().setStore(memory);
    m_memory.setStore(memory);
}

void Synchronizer::requestRun()
{
    if (m_running || !m_settings.monitoring)
        return;
    switch (m_settings.shopMode) {
    case ShopMode::OpenCart:
        sincronizaopencart();
        break;
    case ShopMode::WordPress:
        sincronizawordpress();
        break;
    case ShopMode::None:
        break;
    }
}

void Synchronizer::requireIdle() const
{
    if (m_running)
        throw RunInProgress{};
}

void Synchronizer::sincronizaopencart()
{
    run(openCart);
}

void Synchronizer::sincronizawordpress()
{
    run(wordPress);
}

bool Synchronizer::guarded(const QString &prefix, const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        m_failed = true;
        m_lastError = stepErrorText(e);
        reportAndLog(m_log, prefix, m_lastError);
        return false;
    }
}

QString Synchronizer::stepErrorText(const std::exception &e)
{
    const QString text = errorText(e);
    const auto *db = dynamic_cast<const DbError *>(&e);
    // Only then is the shop asked, so that a run costs nothing more: a live shop the columns file
    // was never applied to fails here at its first list.
    if (!db || db->errorNumber() != unknownColumnError || !m_cad.con_externo.isOpen() || m_cad.con_externo.isLost())
        return text;
    try {
        const QList<ShopColumn> missing = missingShopColumns(m_cad.con_externo);
        if (namesMissingColumn(text, missing))
            return missingShopColumnsText(missing);
    } catch (const std::exception &) {
        // A login that cannot read information_schema keeps the server's own words.
    }
    return text;
}

void Synchronizer::reconnect(Connection &connection, const ServerSettings &server, const Settings &settings)
{
    openLink(connection, server, settings);
    m_securityWarnings.noteLink(connection, &connection == &m_cad.con_externo);
}

bool Synchronizer::lockRun(const Settings &settings, const std::function<void(Connection &)> &prepare)
{
    const bool taken = m_locks.acquireAll(settings, prepare);
    SaidOnce &said = m_log.saidOnce();
    // Once per settings file, not once per process: cron starts one for every run. A lock taken
    // again is remembered as well, so that a refusal that comes back is told again.
    if (const std::optional<QString> refusal = m_locks.refusal())
        said.say(SaidTopic::NamedLocksRefused, *refusal);
    if (taken) {
        said.forget(SaidTopic::RunSkipped);
        return true;
    }
    m_skipped = true;
    const QString busy = RunLocks::busyMessage();
    m_log.mostrastatus(busy, QString{}, false);
    said.say(SaidTopic::RunSkipped, busy);
    return false;
}

void Synchronizer::openParameters(const Settings &settings)
{
    Query &q = m_cad.qparametros;
    q.close();
    q.setParamInt(u"empresa"_s, settings.empresa);
    q.open();
}

void Synchronizer::checkOrderStart(const Settings &settings)
{
    const OrderStartStanding standing = orderStartStanding(m_cad, settings, m_importHistory);
    if (standing.kind != OrderStartStanding::Kind::Unanswered)
        return;
    // A dry run shows what the run would take, which is what an empty setting takes today.
    if (m_cad.con.dryRunPlan()) {
        m_log.mostrastatus(standing.question.dryRunNotice(), QString{}, false);
        return;
    }
    m_orderStartQuestion = standing.question;
}

void Synchronizer::run(const ModeFrame &frame)
{
    if (m_running)
        return;
    m_running = true;
    m_failed = false;
    m_skipped = false;
    m_refusal.reset();
    m_orderStartQuestion.reset();
    m_securityWarnings.discard();
    if (frame.holdsTimer)
        m_syncTimer.stop();
    m_log.view().setRunActive(true);
    // However the run ends, the next start request is accepted (and a held timer runs again).
    const auto done = qScopeGuard([this, &frame] {
        // A zero interval stands for a timer that never ticks; starting one would make it spin.
        if (frame.holdsTimer && m_syncTimer.interval() > 0)
            m_syncTimer.start();
        m_running = false;
        m_log.view().setRunActive(false);
    });

    // The run works on the settings as they are now; what is typed during its yields waits for the
    // next one.
    RunContext run{m_cad, m_settings, m_log, m_clock, frame.mode};
    if (!frame.ready(run.settings))
        return;
    m_log.view().setLabel(frame.label(run.settings));

    run.locks = &m_locks;
    run.failedRowLog = &m_failedRows;
    run.memory = &m_memory;
    run.settingsFindings = [this, &run]() -> const SettingsFindings & { return checkedSettings(run); };
    // Explicitly, as the ERP link stays open after the run; after the summary, which the run
    // writes under its lock. The shop lock goes with the shop link, closed just before.
    const auto unlock = qScopeGuard([this] { m_locks.releaseAll(); });
    // The shop link, and the statements prepared on it, serve the whole run; none is held between
    // runs.
    const auto closeShop = qScopeGuard([this] { m_cad.con_externo.close(); });
    run.checkCatalogueFirst = true;
    // Both links tell the tally what the run posts, for as long as the run lasts.
    m_cad.con.setObserver(&run.counts);
    m_cad.con_externo.setObserver(&run.counts);
    const auto unobserve = qScopeGuard([this] {
        m_cad.con.setObserver(nullptr);
        m_cad.con_externo.setObserver(nullptr);
    });
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        runSteps(frame, run);
    } catch (const StopRequested &) {
        run.counts.summary.stopRequested = true;
        finish(run.counts.summary, elapsed.elapsed());
        throw;
    }
    // A skipped run touched nothing, and says so once (lockRun), not with a summary each time;
    // the history still hears of it, so that a lock held for long raises the alert.
    if (m_skipped) {
        RunSummary &skip = run.counts.summary;
        skip.skipped = true;
        if (const std::optional<LockHolder> holder = m_locks.busyHolder())
            skip.heldBy = holder->text();
        skip.milliseconds = elapsed.elapsed();
        skip.finished = m_clock.utcNow();
        if (m_runEnded)
            m_runEnded(skip);
        return;
    }
    // Refused before its first write: nothing to summarise, log or record, only the question.
    if (m_orderStartQuestion) {
        m_failed = true;
        m_log.view().askOrderStart(*m_orderStartQuestion);
        return;
    }
    // A phase a harmful setting held failed without an error of its own.
    if (!run.counts.summary.failures.isEmpty() || !run.counts.summary.failedSteps.isEmpty())
        m_failed = true;
    finish(run.counts.summary, elapsed.elapsed());
}

void Synchronizer::runSteps(const ModeFrame &frame, RunContext &run)
{
    RunSummary &summary = run.counts.summary;
    // One step of the run, guarded; false when it reported an error.
    const auto step = [&](RunStep which, const QString &prefix, const std::function<void()> &work) {
        run.counts.setStep(which);
        if (guarded(prefix, work))
            return true;
        if (!summary.failedSteps.contains(which))
            summary.failedSteps << which;
        summary.lastError = m_lastError;
        return false;
    };
    const auto stop = [&summary](RunStep at) { summary.stoppedAt = at; };

    const Settings &settings = run.settings;
    if (!step(RunStep::Connection, connectionErrorPrefix(),
              [this, &frame, &settings] { connectAndLock(frame, settings); }))
        return stop(RunStep::Connection);
    if (m_skipped)
        return;
    // Connecting and locking may take a while on a slow link; that is no pause.
    run.startTurns();
    m_securityWarnings.noteRestAddress(settings);
    // Before the first write of the run, the catalogue's included.
    if (!step(RunStep::Parameters, QString::fromUtf8(orderStartError),
              [this, &settings] { checkOrderStart(settings); }))
        return stop(RunStep::Parameters);
    if (m_orderStartQuestion)
        return;
    if (!step(RunStep::Parameters, QString::fromUtf8(parametersError), [this, &settings] { openParameters(settings); }))
        return stop(RunStep::Parameters);

    const auto show = [this](const Message &m) {
        m_log.mostrastatus(QString::fromUtf8(m.text), QString::fromUtf8(m.label), false);
    };
    for (const RowKindEntry &kind : rowKinds()) {
        const bool push = kind.kind == RowKind::StatusPushes;
        if (push) {
            // A shop link the run opened on demand is known only now.
            if (!frame.reconnectsShop)
                m_securityWarnings.noteLink(m_cad.con_externo, true);
            if (frame.beforeStatusPush.text)
                show(frame.beforeStatusPush);
        }
        // Without its lock the run may not go on in either mode; the push, last, reports its
        // error and the run ends as usual.
        if (!step(kind.step, kind.runError, [&] { phaseOf(kind.kind)(run); }) && !push
            && (frame.stopsAtFirstError || run.lockLost()))
            return stop(kind.step);
    }
    show(frame.done);
}

void Synchronizer::connectAndLock(const ModeFrame &frame, const Settings &settings)
{
    try {
        reconnect(m_cad.con, settings.erp, settings);
        // The shop link is reached only once the ERP lock is held; in WordPress mode it keeps
        // its settings and opens for its lock (one lost in an earlier run is tried afresh).
        lockRun(settings, [this, &frame, &settings](Connection &link) {
            if (&link != &m_cad.con_externo)
                return;
            if (frame.reconnectsShop)
                reconnect(m_cad.con_externo, settings.shop, settings);
            else
                m_cad.con_externo.forgetLoss();
        });
    } catch (const DbError &e) {
        // The ERP link opens first: while it is closed, the refusal is its own.
        if (const std::optional<LinkRefusal> cause = linkRefusal(e))
            m_refusal = RefusedLink{*cause, (m_cad.con.isOpen() ? m_cad.con_externo : m_cad.con).caption()};
        throw;
    }
}

void Synchronizer::saySecurityWarnings()
{
    for (const NotedWarning &warning : m_securityWarnings.take())
        m_log.saidOnce().say(SaidTopic::SecurityWarning, warning.memoryName(), warning.text);
}

void Synchronizer::warnMissingIndexes()
{
    const std::pair<Connection *, IndexSide> links[]{{&m_cad.con, IndexSide::Erp},
                                                     {&m_cad.con_externo, IndexSide::Shop}};
    qsizetype missing[2]{0, 0};
    for (std::size_t i = 0; i < std::size(links); ++i) {
        const auto &[link, side] = links[i];
        // A link the run did not open (WordPress mode may leave the shop's closed) is not opened
        // for advice.
        if (!link->isOpen() || link->isLost())
            continue;
        try {
            missing[i] = missingIndexes(*link, side).size();
        } catch (const std::exception &) {
            // The run's own statements went through; a login that cannot read information_schema
            // changes nothing of what it did, nor of what was said.
            return;
        }
    }
    // One line for them all, which --status details: each index its own line would bury the
    // run's errors. A count that changes is told again; none missing is remembered, so that a
    // loss coming back is told.
    m_log.saidOnce().say(SaidTopic::MissingIndex, u"indices_ausentes"_s, missingIndexesLine(missing[0], missing[1]));
}

const SettingsFindings &Synchronizer::checkedSettings(const RunContext &run)
{
    bool checked = false;
    const SettingsFindings &found = m_checkedSettings.findings(m_cad.con, m_cad.con_externo, run.settings, run.mode,
                                                               &checked);
    if (!checked)
        return found;
    // A key put right is remembered as such, so that its harm coming back is told again.
    SaidOnce &said = m_log.saidOnce();
    for (const QString &key : checkedSettingKeys()) {
        QString text;
        for (const HarmfulSetting &harm : found.harmful)
            if (harm.key == key)
                text = harm.text;
        said.say(SaidTopic::SettingsCheck, u"configuracao_nociva_"_s + key.toLower(), text);
    }
    for (const QString &table : shopTablesChecked())
        said.say(SaidTopic::SettingsCheck, u"configuracao_nao_conferida_"_s + table, found.skipped.value(table));
    return found;
}

void Synchronizer::finish(RunSummary &summary, qint64 milliseconds)
{
    summary.milliseconds = milliseconds;
    summary.finished = m_clock.utcNow();
    m_lastSummary = summary;
    m_log.view().showSummary(summary);
    // A run that found nothing to do leaves no row: at a 10 s interval those would be most of the
    // log. The local history keeps it.
    // Nor does it give the link warnings, which wait for a run that has something to say.
    if (summary.idle()) {
        m_securityWarnings.discard();
    } else {
        saySecurityWarnings();
        warnMissingIndexes();
        logLine(m_log, summary.text());
    }
    if (m_runEnded)
        m_runEnded(summary);
}

} // namespace vitrana
