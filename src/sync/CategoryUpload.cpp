#include "sync/Phases.h"

#include "sync/RunContext.h"

namespace vitrana {

void sendGroups(RunContext &)
{
}

void sendSubgroups(RunContext &)
{
}

} // namespace vitrana
