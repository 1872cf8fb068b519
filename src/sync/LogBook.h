#pragma once

#include "data/Query.h"

namespace vitrana {

class Cad;
class Synchronizer;

/// The activity log as the window lists it: the newest 100 rows, newest first. Closed until the
/// operator asks for it.
///
/// A run reconnects the ERP link, which closes the list under the window; the periodic refresh
/// opens it again. Nothing here touches the ERP link while a run is in progress.
class LogBook
{
public:
    LogBook(Cad &cad, const Synchronizer &sync);

    /// "Atualiza log": close and open again. Throws RunInProgress during a run.
    void reload();
    /// The periodic refresh: re-reads the rows when refreshDue(), does nothing otherwise.
    void refresh();
    /// True while the operator has the rows listed ("Atualiza log" pressed, no "Apagar log"
    /// since), whether the list is open or a run's reconnection closed it, and no run is in progress.
    bool refreshDue() const;
    /// "Apagar log" after the operator said yes: closes the list and deletes every log row.
    /// Throws RunInProgress during a run.
    void deleteAll();

    Query &qlog() { return m_qlog; }

private:
    Cad &m_cad;
    const Synchronizer &m_sync;
    Query m_qlog;
    bool m_listed{false};
};

} // namespace vitrana
