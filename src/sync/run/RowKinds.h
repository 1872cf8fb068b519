#pragma once

#include "sync/run/RunSummary.h"

#include <QList>
#include <QString>

namespace vitrana {

class Cad;
class Query;
class SentFlag;

/// The kinds of row a run moves, in run order.
enum class RowKind { Brands, Groups, Subgroups, Units, Products, Customers, Orders, StatusPushes };

/// Where a kind's list is read: ERP rows go to the shop ("sent"), shop rows come into the ERP
/// ("received").
enum class RowSource { Erp, Shop };

/// One kind of row and every name it goes by. rowKinds() holds one entry per kind, and whatever
/// lists the kinds loops over it: a new kind is one new entry, plus the code of its phase (the
/// switches over RowKind name it when it is missing).
struct RowKindEntry
{
    RowKind kind;
    RunStep step; ///< the step of the run that moves it
    /// What scripts read: the JSON key of `--status` and `--verify`, the history's phase name and
    /// the metrics' label ("brands", "status_pushes").
    QString key;
    QString label;    ///< the operator's word ("marcas", "situações de pedidos")
    QString runError; ///< what the run's message starts with when the kind's step fails
    RowSource source;
    /// A catalogue list (brands to products): planned by the upload, counted as new, updated or
    /// unchanged.
    bool catalogue;
    /// The place in the operator's listings (the run summary, `--status`, the check for empty
    /// lists): there units come right after brands, as those texts have always named them.
    int listed;
    /// The list the phase reads (for the push, the orders whose status may be due).
    Query Cad::*list;
    /// The flag that hands a row to the next run, on the source's side: its table and key column
    /// name the row where it fails and where it is marked again. Null for the push, which has none.
    const SentFlag *flag;
    /// The catalogue's counts in the run summary; null for the other kinds.
    RunSummary::Sent RunSummary::*sent;
    /// The rows of this kind a run handled, from its summary.
    int (*handled)(const RunSummary &summary);

    /// "sent" or "received", as the history names the direction.
    QString direction() const;
};

/// Every kind, in run order.
const QList<RowKindEntry> &rowKinds();
/// Every kind in the order of the operator's listings (RowKindEntry::listed).
const QList<RowKindEntry> &rowKindsListed();
/// The entry of @p kind.
const RowKindEntry &rowKind(RowKind kind);
/// The entry whose key is @p key, or nullptr.
const RowKindEntry *rowKindWithKey(const QString &key);
/// The kind that @p step moves, or nullptr (the connection and the parameters move none).
const RowKindEntry *rowKindOfStep(RunStep step);

} // namespace vitrana
