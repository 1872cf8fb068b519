#include "sync/Phases.h"

#include "sync/RunContext.h"

namespace vitrana {

void sendProducts(RunContext &)
{
}

} // namespace vitrana
