// The headless command: --sync, --watch, --dry-run, --status, --history, --verify and --disparar.
// Talks to the ERP (con) and shop (con_externo) servers, the run history (SQLite) and the WooCommerce REST API.
#include "app/Headless.h"

#include "app/CommandLine.h"
#include "app/Core.h"
#include "app/Reports.h"
#include "app/ServiceNotifier.h"
#include "app/TerminalView.h"
#include "config/ConfigFile.h"
#include "config/SettingKey.h"
#include "data/ChangePlan.h"
#include "monitor/AlertSender.h"
#include "monitor/RunMonitor.h"
#include "rest/CadE.h"
#include "sync/run/Clock.h"
#include "sync/servers/RunLocks.h"
#include "sync/verify/DailyVerification.h"
#include "sync/verify/ShopVerifier.h"
#include "sync/verify/SyncStatus.h"
#include "text/Error.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTime>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

std::atomic<bool> stopRequested{false};
int wakePipe[2] = {-1, -1};

extern "C" void onStopSignal(int)
{
    stopRequested.store(true);
    const char byte = 1;
    // Only async-signal-safe work here: the flag and one byte to wake the event loop.
    [[maybe_unused]] const auto written = ::write(wakePipe[1], &byte, 1);
}

void installStopHandlers()
{
    if (::pipe(wakePipe) != 0)
        return;
    struct sigaction action
    {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

constexpr int exitOk = 0;
constexpr int exitRunFailed = 1;
constexpr int exitUsage = 2;
constexpr int exitUnreachable = 2;
constexpr int exitAlreadyRunning = 3;
constexpr int exitStopped = 130;

int runSync(Core &core, TerminalView &view)
{
    const std::optional<NothingToRun> idle = core.nothingToRun();
    if (idle == NothingToRun::MonitoringOff) {
        view.printLine(u"O monitoramento está desligado (MONITORAECOMERCE): nada a sincronizar."_s);
        return exitOk;
    }
    if (idle == NothingToRun::NoMode) {
        view.printLine(u"Nenhum modo escolhido (OPENCART ou WORDPRESS): nada a sincronizar."_s);
        return exitOk;
    }
    Synchronizer &sync = core.synchronizer;
    try {
        sync.requestRun();
    } catch (const StopRequested &) {
        view.printLine(u"Interrompido."_s);
        return exitStopped;
    }
    if (sync.lastRunSkipped())
        return exitAlreadyRunning;
    return sync.lastRunFailed() ? exitRunFailed : exitOk;
}

int runDryRun(Core &core, TerminalView &view, const ChangePlan &plan, bool verbose)
{
    view.printLine(u"Simulação (--dry-run): nada é gravado em nenhum dos dois bancos de dados."_s);
    const int status = runSync(core, view);
    for (const QString &line : planReport(plan, core.cad, verbose ? -1 : planRowsShown))
        view.printLine(line);
    return status;
}

// Where a login's password came from, never its value: "credential", "file" or "none" (empty).
QString passwordSource(const ServerSettings &server)
{
    if (!server.passwordCredential.isEmpty())
        return u"credential"_s;
    return server.password.isEmpty() ? u"none"_s : u"file"_s;
}

// The settings file's key of a login's password (SENHA, SENHA_I).
QString passwordKey(ServerSettings Settings::*server)
{
    for (const SettingKey &key : settingKeys()) {
        const ServerField *field = std::get_if<ServerField>(&key.member);
        if (field && field->server == server && field->field == &ServerSettings::password)
            return key.name.toString();
    }
    return {};
}

QString passwordSourceText(const Settings &settings, ServerSettings Settings::*login)
{
    const ServerSettings &server = settings.*login;
    const QString key = passwordKey(login);
    if (!server.passwordCredential.isEmpty())
        return u"da credencial %1"_s.arg(server.passwordCredential);
    return server.password.isEmpty() ? u"vazia (%1)"_s.arg(key) : u"do arquivo de configurações (%1)"_s.arg(key);
}

/// --status: reads the settings itself, so that nothing of the start-up (no connection set-up,
/// no log row for a bad setting) comes before the report.
int runStatus(Core &core, TerminalView &view, const CommandLine &line)
{
    try {
        ConfigFile::read(line.configPath, core.settings);
    } catch (const Error &e) {
        std::fprintf(stderr, "vitrana: %s: %s\n", qUtf8Printable(line.configPath),
                     qUtf8Printable(terminalText(e.message())));
        return exitUsage;
    }
    const SyncStatus status = readSyncStatus(core.cad, core.settings);
    const HistoryStatus history = HistoryStatus::read(line.configPath);
    const Settings &settings = core.settings;
    if (line.json) {
        QJsonObject root = QJsonDocument::fromJson(statusJson(status, history)).object();
        root.insert(u"passwords"_s,
                    QJsonObject{{u"erp"_s, passwordSource(settings.erp)}, {u"shop"_s, passwordSource(settings.shop)}});
        const QByteArray json = QJsonDocument{root}.toJson(QJsonDocument::Indented);
        std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
        std::fflush(stdout);
    } else {
        for (const QString &text : statusText(status, history))
            view.printLine(text);
        view.printLine(u"Senhas: ERP %1; loja %2"_s.arg(passwordSourceText(settings, &Settings::erp),
                                                        passwordSourceText(settings, &Settings::shop)));
    }
    if (!status.erp.reachable || !status.shop.reachable)
        return exitUnreachable;
    return status.errors.isEmpty() ? exitOk : exitRunFailed;
}

/// --verify [--repair]: reads the settings itself, as --status does.
int runVerify(Core &core, Clock &clock, TerminalView &view, const CommandLine &line)
{
    try {
        ConfigFile::read(line.configPath, core.settings);
    } catch (const Error &e) {
        std::fprintf(stderr, "vitrana: %s: %s\n", qUtf8Printable(line.configPath),
                     qUtf8Printable(terminalText(e.message())));
        return exitUsage;
    }
    ShopVerifier verifier{core.cad, core.settings, core.log, clock};
    const VerifyReport report = verifier.verify();
    const int firstRows = line.verbose ? -1 : planRowsShown;
    if (line.json) {
        const QByteArray json = verifyJson(report, firstRows);
        std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
        std::fflush(stdout);
    } else {
        for (const QString &text : verifyText(report, firstRows))
            view.printLine(text);
    }
    if (report.error)
        return exitUnreachable;
    if (line.repair && !report.inStep()) {
        try {
            const std::optional<RepairOutcome> repaired = verifier.repair(report);
            if (!repaired) {
                std::fprintf(stderr, "vitrana: %s\n", qUtf8Printable(RunLocks::busyMessage()));
                return exitAlreadyRunning;
            }
            // With --json standard output holds the document alone. Orders left apart change
            // nothing in the exit status.
            for (const QString &text : repaired->marked + repaired->apart) {
                if (line.json)
                    std::fprintf(stderr, "%s\n", qUtf8Printable(terminalText(text)));
                else
                    view.printLine(text);
            }
        } catch (const std::exception &e) {
            std::fprintf(stderr, "vitrana: %s\n", qUtf8Printable(terminalText(errorText(e))));
            return exitUnreachable;
        }
    }
    return report.inStep() ? exitOk : exitRunFailed;
}

/// --history: the local records only; neither database is asked.
int runHistory(TerminalView &view, const CommandLine &line)
{
    QList<RunRecord> runs;
    try {
        const HistoryStore store{HistoryStore::pathFor(line.configPath), HistoryStore::Access::ReadOnly};
        runs = store.runs(line.since.isValid() ? line.since.startOfDay() : QDateTime{});
    } catch (const Error &e) {
        std::fprintf(stderr, "vitrana: %s\n", qUtf8Printable(terminalText(e.message())));
        return exitRunFailed;
    }
    if (line.json) {
        const QByteArray json = historyJson(runs);
        std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
        std::fflush(stdout);
    } else {
        for (const QString &text : historyText(runs))
            view.printLine(text);
    }
    return exitOk;
}

int runDisparar(TerminalView &view, const Settings &settings, qint64 order)
{
    CadE cad_e{settings};
    try {
        cad_e.atualizastatuspedido(order);
    } catch (const Error &e) {
        std::fprintf(stderr, "vitrana: %s\n", qUtf8Printable(terminalText(e.message())));
        return exitRunFailed;
    }
    view.printLine(u"Situação do pedido: %1"_s.arg(cad_e.FDMematualizapedido().value(u"status"_s)));
    return exitOk;
}

// The next timed run's time of day, for the operator.
QString nextRunAt(const QTimer &syncTimer, const QString &format = u"HH:mm:ss"_s)
{
    const int wait{syncTimer.isActive() ? syncTimer.remainingTime() : syncTimer.interval()};
    return QTime::currentTime().addMSecs(wait).toString(format);
}

// The line systemctl status shows after each run: "última sincronização 14:02: ok, 3 pedidos;
// próxima às 14:12".
QString serviceStatus(const Core &core, const QTimer &syncTimer, int interval)
{
    const Synchronizer &sync = core.synchronizer;
    const QString now = QTime::currentTime().toString(u"HH:mm"_s);
    QString line;
    if (!core.settings.monitoring || core.settings.shopMode == ShopMode::None) {
        line = u"monitoramento desligado ou nenhum modo escolhido: nada a sincronizar"_s;
    } else if (sync.lastRunSkipped()) {
        line = u"sincronização das %1 não feita: outra já em andamento"_s.arg(now);
    } else {
        const RunSummary &summary = sync.lastSummary();
        QString outcome = u"ok"_s;
        if (summary.stoppedAt)
            outcome = u"erro em %1"_s.arg(stepName(*summary.stoppedAt));
        else if (!summary.ok())
            outcome = u"com erro"_s;
        const QString at = summary.finished.isValid() ? summary.finished.toLocalTime().toString(u"HH:mm"_s) : now;
        line = u"última sincronização %1: %2, %3 pedidos"_s.arg(at, outcome).arg(summary.ordersImported);
    }
    if (interval > 0)
        line += u"; próxima às %1"_s.arg(nextRunAt(syncTimer, u"HH:mm"_s));
    if (interval > 0 && core.slowingDown())
        line += u" (tentativas espaçadas: conexão recusada)"_s;
    return line;
}

int runWatch(Core &core, Clock &clock, TerminalView &view, int interval)
{
    Synchronizer &sync = core.synchronizer;
    QTimer &syncTimer = core.syncTimer;
    // The watchdog is fed between runs by the event loop, and during a run and the daily
    // verification by their yields and by every answer a link gets: work that goes on, however
    // long, feeds it; a link blocked longer than its own timeouts allow stops feeding it.
    ServiceNotifier notifier;
    view.setYieldHook([&notifier] { notifier.pingIfDue(); });
    for (Connection *link : {&core.cad.con, &core.cad.con_externo})
        link->setProgressHook([&notifier] { notifier.pingIfDue(); });
    // Between runs only, on the same thread: the verification never meets a run on the links.
    DailyVerification daily{core.cad, core.settings, core.log, clock};
    const auto runOnce = [&] {
        // WordPress mode leaves the timer ticking through a run, so a tick can come from a run's
        // yield: the run is on the stack, and the verification would reopen its links under it.
        if (sync.isRunning())
            return;
        try {
            sync.requestRun();
        } catch (const StopRequested &) {
            QCoreApplication::quit();
            return;
        }
        notifier.status(serviceStatus(core, syncTimer, interval));
        const bool verified = daily.runIfDue();
        if (verified)
            view.printLine(u"Conferência diária gravada no log de atividades."_s);
        if (interval > 0)
            view.printLine(u"Próxima sincronização às %1."_s.arg(nextRunAt(syncTimer)));
    };
    if (interval <= 0)
        view.printLine(u"O intervalo de sincronização (TEMPOECOMERCE) é 0: o timer não dispara; "
                       "só a sincronização inicial."_s);
    QObject::connect(&syncTimer, &QTimer::timeout, &syncTimer, runOnce);
    QSocketNotifier wake{wakePipe[0], QSocketNotifier::Read};
    QObject::connect(&wake, &QSocketNotifier::activated, &wake, [&] {
        char byte;
        [[maybe_unused]] const auto got = ::read(wakePipe[0], &byte, 1);
        // During a run the flag ends it at its next yield; between runs we can leave now.
        if (!sync.isRunning())
            QCoreApplication::quit();
    });
    if (interval > 0) {
        // Ticking from now on; a run that holds the timer restarts it at its end.
        syncTimer.start(interval);
        view.printLine(u"Observando: uma sincronização agora e depois a cada %1 ms."_s.arg(interval));
    }
    // The settings are checked and read: ready, before the first run.
    notifier.ready(ServiceNotifier::ownWatchdog(core.settings));
    // The first run comes at once, not a whole interval after the start; the run starts the timer
    // again at its end.
    QTimer::singleShot(0, &syncTimer, runOnce);
    QCoreApplication::exec();
    notifier.stopping();
    view.setYieldHook({});
    for (Connection *link : {&core.cad.con, &core.cad.con_externo})
        link->setProgressHook({});
    view.printLine(u"Interrompido."_s);
    return exitOk;
}

/// The settings file checked before anything connects: each problem on a line of its own and
/// false when there is one; warnings go out and the command goes on.
bool settingsUsable(TerminalView &view, const QString &path)
{
    const SettingsCheck check{ConfigFile::check(path)};
    for (const QString &warning : check.warnings)
        view.printError(u"vitrana: aviso: "_s + warning);
    for (const QString &problem : check.problems)
        view.printError(u"vitrana: "_s + problem);
    return check.problems.isEmpty();
}

} // namespace

int runHeadless(const CommandLine &line)
{
    installStopHandlers();
    TerminalView view{stopRequested};
    // A service's journal reads the level of each line from its prefix.
    if (line.action == CommandLine::Action::Watch && isatty(STDERR_FILENO) != 1)
        view.useSyslogPrefixes();
    Clock clock;
    Core core{view, clock};
    // The status writes nothing either: whatever might try is only recorded.
    ChangePlan plan;
    if (line.action == CommandLine::Action::DryRun || line.action == CommandLine::Action::Status
        || (line.action == CommandLine::Action::Verify && !line.repair))
        core.setDryRun(&plan);
    if (!settingsUsable(view, line.configPath))
        return exitUsage;
    if (line.action == CommandLine::Action::Status)
        return runStatus(core, view, line);
    if (line.action == CommandLine::Action::History)
        return runHistory(view, line);
    if (line.action == CommandLine::Action::Verify)
        return runVerify(core, clock, view, line);

    const StartupOutcome start = core.start(line.configPath);
    if (!start.ok) {
        view.printError(u"vitrana: %1: %2"_s.arg(line.configPath, start.error));
        return exitUsage;
    }

    switch (line.action) {
    case CommandLine::Action::Sync: {
        const int status = runSync(core, view);
        // An alert of this run gets its bounded time before the program ends.
        core.monitor.waitForAlerts(AlertSender::postTimeoutMs + 1000);
        return status;
    }
    case CommandLine::Action::Watch:
        return runWatch(core, clock, view, start.interval);
    case CommandLine::Action::DryRun:
        return runDryRun(core, view, plan, line.verbose);
    case CommandLine::Action::Disparar:
        return runDisparar(view, core.settings, line.order);
    default:
        return exitUsage;
    }
}

} // namespace vitrana
