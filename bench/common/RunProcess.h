#pragma once

#include "PeakMemory.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarvonel::bench {

struct ChildOptions
{
    std::string folder;                   // the working folder; empty: the benchmark's
    bool quiet = true;                    // standard output thrown away
    bool quietErrors = false;             // standard error thrown away
    std::vector<std::string> environment; // "NAME=value" lines; empty: the benchmark's environment
};

struct ChildRun
{
    bool started = false; // false: the program is not installed or cannot be run
    int exitCode = -1;    // -1 when it ended by a signal
    long peakKiB = -1;    // its own resident peak; -1 when the kernel did not let it be read
    double seconds = 0;   // from the start to the end of the process

    bool succeeded() const { return started && exitCode == 0; }
};

namespace detail {

struct Argv
{
    explicit Argv(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            pointers.push_back(const_cast<char*>(line.c_str()));
        pointers.push_back(nullptr);
    }
    char** data() { return pointers.data(); }
    std::vector<char*> pointers;
};

// ptrace takes its number arguments in its pointer-sized data argument.
inline void* word(long value)
{
    return reinterpret_cast<void*>(value);
}

inline int exitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace detail

// Starts a program without a shell and without waiting for it; -1 when it cannot be started.
inline pid_t startProcess(const std::vector<std::string>& args, const ChildOptions& options = {})
{
    detail::Argv argv(args);
    detail::Argv envp(options.environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.quiet)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (options.quietErrors)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    pid_t pid = -1;
    const int started = posix_spawnp(&pid, argv.data()[0], &actions, nullptr, argv.data(),
                                     options.environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

// Waits for a child and returns its exit code, -1 when a signal ended it.
inline int waitProcess(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return detail::exitCodeOf(status);
}

// Runs a program to its end, timed, and reads its own resident peak at its exit. The wait4 rusage of a
// child is not enough: the kernel carries the parent's memory figure into the child through fork
// (its resident size then) or posix_spawn (its peak) and keeps it across exec, so every reference
// command would show the benchmark's own figure. The child is therefore traced only to be stopped at
// its exit, where VmHWM of its own memory image is read before it is released.
inline ChildRun runMeasured(const std::vector<std::string>& args, const ChildOptions& options = {})
{
    ChildRun run;
    detail::Argv argv(args);
    detail::Argv envp(options.environment);
    char** const environment = options.environment.empty() ? environ : envp.data();
    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return run;
    }
    if (pid == 0) {
        ::close(report[0]);
        int failure = 0;
        if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0)
            failure = errno;
        if (failure == 0 && (options.quiet || options.quietErrors)) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null < 0 || (options.quiet && ::dup2(null, STDOUT_FILENO) < 0) ||
                (options.quietErrors && ::dup2(null, STDERR_FILENO) < 0))
                failure = errno;
        }
        if (failure == 0) {
            // Refused tracing (a seccomp profile, Yama) leaves the peak unknown, not the run broken.
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::execvpe(argv.data()[0], argv.data(), environment);
            failure = errno;
        }
        [[maybe_unused]] const ssize_t written = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(report[1]);
    int failure = 0;
    ssize_t got = 0;
    do
        got = ::read(report[0], &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    run.started = got == 0;

    bool traced = false;
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) < 0) {
            if (errno == EINTR)
                continue;
            run.started = false;
            return run;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        if (!WIFSTOPPED(status))
            continue;
        int deliver = WSTOPSIG(status);
        if (deliver == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXIT) {
            run.peakKiB = residentPeakKiB(pid);
            deliver = 0;
        } else if (deliver == SIGTRAP && !traced) {
            // The stop after the exec: from here on only the exit stops the child.
            traced = true;
            ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, detail::word(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
            deliver = 0;
        }
        ::ptrace(PTRACE_CONT, pid, nullptr, detail::word(deliver));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exitCode = detail::exitCodeOf(status);
    return run;
}

// Runs a command with standard output thrown away; false when it cannot start or does not exit with 0.
inline bool runProcess(const std::vector<std::string>& args)
{
    const pid_t pid = startProcess(args);
    return pid > 0 && waitProcess(pid) == 0;
}

} // namespace tarvonel::bench
