#pragma once

#include "data/BatchUpsert.h"
#include "data/KeyedUpsert.h"
#include "data/Value.h"
#include "sync/catalogue/CategoryPaths.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace vitrana {

class Cad;
class Query;
class RunContext;
class SentFlag;

/// The language WordPress shops are written in.
constexpr int wordPressLanguage = 2;

/// A lookup parameter of a shop table's writes and the column it matches.
using KeyColumn = BatchUpsert::KeyColumn;

/// A shop table that catalogue rows are written to, described once for both ways of writing.
struct ShopTable
{
    /// A description table whose row-by-row target selects one fixed language in its own text:
    /// row by row its rows are found through this select instead (see LanguageUpsert), by the
    /// write's key `linguagem`.
    struct ByLanguage
    {
        QString sql;       ///< the target's select with the language as the parameter `linguagem`
        int fixedLanguage; ///< the language the target's own text selects
    };

    QString name;
    /// How the writes' keys find a row: every key of a write names one of these parameters.
    QList<KeyColumn> keys;
    /// The column a chunk's rows are read by: one of the key columns, holding the rows' ids.
    QString lookup;
    /// The query the row-by-row upload writes the table through.
    Query Cad::*rowTarget{nullptr};
    std::optional<ByLanguage> byLanguage{};
};

/// One shop write of a catalogue row.
struct ShopWrite
{
    enum class Kind {
        /// The keyed upsert of `row`: the first row its keys find is updated, or a row is added
        /// (with `row.insertOnly` too).
        Upsert,
        /// The first row the keys find is updated with `row.columns`; nothing when there is none.
        UpdateOnly,
        /// The path rows of `path.category` become the wanted ones (see wantedPaths): rows that
        /// say anything else go, missing ones are added.
        Paths,
        /// The path rows of `path.category` are read and left alone (the table must be readable).
        ReadPaths,
    };

    Kind kind{Kind::Upsert};
    /// The table of Upsert and UpdateOnly; `oc_category_path` for the others.
    const ShopTable *table{nullptr};
    RowWrite row{};
    CategoryPath path{};
    /// Row by row, the shop link closes after this write when it wrote a row: no shop link is
    /// held between these points, which are part of the row-by-row upload's behaviour.
    bool closesLinkAfter{false};
};

/// An ERP flag of a catalogue row, set once the shop writes are done, only while the row still
/// holds `version` (see SentFlag).
struct FlagWrite
{
    const SentFlag *flag{nullptr};
    QList<Assignment> keys{}; ///< in the order of the flag's keys
    Value version{};
};

/// What the upload writes for one catalogue row, in the order the row-by-row upload writes it.
struct RowPlan
{
    /// The id the row's shop rows are read by (each table's lookup column).
    qint64 id{0};
    QList<ShopWrite> writes{};
    QList<FlagWrite> flags{};
    /// A product the shop does not show: the run's summary counts it as switched off.
    bool hiddenProduct{false};
    /// Row by row, the shop link is closed before the row's first write too.
    bool startsOnFreshLink{false};
    /// Set when a value of the row fails to convert part-way: row by row, the writes listed are
    /// made and then this error ends the row, unflagged; a chunk holding the row writes nothing.
    std::exception_ptr failure{};
};

/// What the catalogue upload would write for the current row of its list, without writing
/// anything. Each reads the row and the run's settings, clock and parameters (`qparametros`) as
/// the upload does at that row, and throws what forming the row throws (a combined id that does
/// not fit, for a subgroup in OpenCart mode). The upload itself runs these plans: one by one on
/// the shop's queries (row by row, and in dry runs), or a chunk at a time (CatalogueChunk). A
/// caller that compares the shop with the ERP reads, for each write, the rows its keys find in
/// its table (each key names a column through `ShopTable::keys`; the first row found is the one
/// written) and compares the columns (and, where no row is found, what the insert would add),
/// and compares the path rows of each Paths write's category with wantedPaths.
RowPlan planBrand(const RunContext &run, const Query &list);
RowPlan planUnit(const RunContext &run, const Query &list);
RowPlan planGroup(const RunContext &run, const Query &list);
RowPlan planSubgroup(const RunContext &run, const Query &list);
RowPlan planProduct(const RunContext &run, const Query &list);

/// The flag @p flag of the current row of @p list: its key columns and its version `versao`.
FlagWrite rowFlag(const SentFlag &flag, const Query &list);

/// A catalogue phase as the run frames it: its status message, its list and how each row is
/// planned.
struct CataloguePhase
{
    QString message;
    QString label;
    Query *list{nullptr};
    std::function<void()> assignParams{}; ///< may be empty
    bool listBeforeMessage{false};        ///< open the list before showing the start message
    RowPlan (*plan)(const RunContext &run, const Query &list){nullptr};
};

} // namespace vitrana
