// Test helper: runs the program's own start (whose instance key is this executable) and, when it
// returns, prints "dumpable D core SOFT HARD" as the process then stands.
#include "shell/Program.h"

#include <cstdio>

#include <sys/prctl.h>
#include <sys/resource.h>

int main(int, char** argv)
{
    // Start from a process that could write a core file, so that the start is what takes it away.
    struct rlimit core = {};
    ::getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = core.rlim_max;
    ::setrlimit(RLIMIT_CORE, &core);
    char* arguments[] = {argv[0], nullptr};
    const int result = tarvonel::runProgram(1, arguments);
    ::getrlimit(RLIMIT_CORE, &core);
    std::printf("dumpable %d core %llu %llu\n", ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0),
                static_cast<unsigned long long>(core.rlim_cur), static_cast<unsigned long long>(core.rlim_max));
    return result;
}
