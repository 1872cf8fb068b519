#pragma once

#include "data/RowChange.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vitrana {

class Connection;

/// The steps of a run, in run order, as the summary names them.
enum class RunStep {
    Connection,
    Parameters,
    Brands,
    Groups,
    Subgroups,
    Units,
    Products,
    Customers,
    Orders,
    StatusPush
};

/// The operator's name of a step ("marcas", "situações de pedidos").
QString stepName(RunStep step);

/// A shop row the run could not take over, named by its kind ("cliente", "pedido") and its shop key.
/// It keeps its flag "N" and is tried again by the next run.
struct FailedRow
{
    QString kind;
    QString key;
    QString message; ///< the error's own message

    /// "pedido 600: forma de pagamento não reconhecida".
    QString text() const;
    bool operator==(const FailedRow &) const = default;
};

/// What one run did: how many rows each phase handled and how, what failed, how long it took.
struct RunSummary
{
    /// Catalogue rows sent: new in the shop, changed there, or sent again without a change.
    struct Sent
    {
        int added{0};
        int updated{0};
        int unchanged{0};
    };

    Sent brands;
    Sent units;
    Sent groups;
    Sent subgroups;
    Sent products;
    int hiddenSwitchedOff{0}; ///< hidden products switched off in the shop
    int customersAdded{0};
    int customersUpdated{0};
    int ordersImported{0};
    int statusesPushed{0};
    int failedRows{0};         ///< rows whose work ended in an error
    QList<FailedRow> failures; ///< the import rows among them, which did not end their phase
    /// Imported orders the shop has cancelled since, first named by this run (their log lines):
    /// each goes out as an alert.
    QStringList shopCancellations;

    QList<RunStep> failedSteps;       ///< steps that reported an error, in run order
    std::optional<RunStep> stoppedAt; ///< the step whose error ended the run early
    bool stopRequested{false};        ///< the program was asked to stop during the run
    /// Another run held a lock: this one did nothing (RunLocks::busyMessage).
    bool skipped{false};
    QString heldBy;    ///< who held it ("conexão 1234 em host:porta"); empty when unknown
    QString lastError; ///< the own message of the last error a step reported
    qint64 milliseconds{0};
    QDateTime finished; ///< UTC; when the run ended (shown in local time)

    /// No step reported an error, no row failed and the run went to its end.
    bool ok() const { return failedSteps.isEmpty() && !stoppedAt && !stopRequested && !skipped && failures.isEmpty(); }
    /// An ok run that found nothing to do: no row sent, received, pushed or failed.
    bool idle() const;
    /// Catalogue rows sent to the shop (new, changed, unchanged and hidden ones switched off).
    int rowsSent() const;
    /// Customers and orders taken over from the shop.
    int rowsReceived() const;

    /// The line for the activity log and the headless output: "Resumo da sincronização: " and
    /// how the run ended, its duration and every count.
    QString text() const;
    /// A short form for a tool tip: end time, outcome and the main counts.
    QString shortText() const;

    /// What every summary line starts with.
    static QString prefix();
    /// For a line of the activity log: nothing when it is no summary, else whether its run went
    /// without an error.
    static std::optional<bool> outcomeOf(const QString &line);
};

/// Counts a run's work where it happens: the catalogue rows from the rows the phases post to the
/// shop (told by the shop connection), the other phases at their own per-row step. Knows the step
/// the run is in and the row a phase is working on.
class RunTally : public WriteObserver
{
public:
    /// @param shop the connection whose posted rows are the catalogue sent.
    explicit RunTally(const Connection &shop);

    RunSummary summary;

    void setStep(RunStep step) { m_step = step; }
    RunStep step() const { return m_step; }

    /// Brackets the work on one row of the current step.
    void beginRow();
    /// The row's work is done: a catalogue row is counted as new, updated or unchanged from what
    /// it posted; a row that @p failed counts as failed.
    void endRow(bool failed);
    /// The current row, if any, failed on its own: it counts as one failed row, and its endRow
    /// changes nothing more.
    void rowFailed();

    /// The current product row is a hidden one: its change counts as a switch-off.
    void hiddenProduct() { m_hidden = true; }
    void customerReceived(bool added);
    void orderImported() { ++summary.ordersImported; }
    void statusPushed() { ++summary.statusesPushed; }

    void rowPosted(const Connection &connection, const RowChange &change) override;

private:
    RunSummary::Sent *sentOfStep();

    const Connection &m_shop;
    RunStep m_step{RunStep::Connection};
    bool m_inRow{false};
    bool m_hidden{false};
    int m_posts{0};
    int m_appended{0};
    bool m_changed{false};
};

} // namespace vitrana
