/*
 * Runs as the status push phase and does nothing.
 */
#include "sync/Phases.h"

#include "sync/RunContext.h"

namespace vitrana {

void atualizasituacaopedidos(RunContext &)
{
}

} // namespace vitrana
