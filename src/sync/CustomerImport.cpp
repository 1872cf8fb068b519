#include "sync/Phases.h"

#include "sync/RunContext.h"

namespace vitrana {

void receiveCustomers(RunContext &)
{
}

} // namespace vitrana
