#pragma once

#include "data/Query.h"

namespace vitrana {

class Cad;

/// The activity log as the window lists it: the newest 100 rows, newest first. Closed until the
/// operator asks for it.
class LogBook
{
public:
    explicit LogBook(Cad &cad);

    /// "Atualiza log": close and open again.
    void reload();
    /// The periodic refresh: re-reads the rows when the list is open, does nothing when closed.
    void refresh();
    /// "Apagar log" after the operator said yes: closes the list and deletes every log row.
    void deleteAll();

    Query &qlog() { return m_qlog; }

private:
    Cad &m_cad;
    Query m_qlog;
};

} // namespace vitrana
