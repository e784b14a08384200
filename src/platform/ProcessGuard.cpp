#include "ProcessGuard.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace tarvonel {

bool makeProcessUndumpable() noexcept
{
    const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    // The hard limit too, so that nothing later in the process can raise the core size again.
    const struct rlimit none = {0, 0};
    const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
    return undumpable && noCore;
}

} // namespace tarvonel
