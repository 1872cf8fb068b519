#include "sync/Phases.h"

#include "sync/RunContext.h"

namespace vitrana {

void receiveOrders(RunContext &)
{
}

} // namespace vitrana
