#include "sync/Phases.h"

#include "sync/RunContext.h"

namespace vitrana {

void sendBrands(RunContext &)
{
}

void sendUnits(RunContext &)
{
}

} // namespace vitrana
