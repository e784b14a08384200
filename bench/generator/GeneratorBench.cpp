// Passwords per second of the generator, drawing from the system random source, for key 12345 at
// length 24 and key 1 at length 10, beside `pwgen -s -y` making the same number of passwords of the
// same length in the same run. Also the peak memory of the run.
#include "../common/RunProcess.h"
#include "generator/GenerationPipeline.h"
#include "platform/RandomSource.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarvonel {
namespace {

constexpr int kDefaultCount = 20000;
constexpr int kRepetitions = 3;

double secondsOf(const std::function<bool()>& run, bool& ok)
{
    const auto start = std::chrono::steady_clock::now();
    ok = run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Passwords per second of the fastest repetition; nothing when a run fails.
std::optional<double> bestRate(int count, const std::function<bool()>& run)
{
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < kRepetitions; ++i) {
        bool ok = false;
        best = std::min(best, secondsOf(run, ok));
        if (!ok)
            return std::nullopt;
    }
    return count / best;
}

using tarvonel::bench::runProcess;

double peakMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void printRate(const std::optional<double>& rate)
{
    if (rate)
        std::printf(" %16.0f", *rate);
    else
        std::printf(" %16s", "n/a");
}

int run(int count)
{
    struct Case
    {
        int key;
        int length;
    };
    std::printf("%d passwords per run, best of %d runs\n\n", count, kRepetitions);
    std::printf("%-22s %16s %16s\n", "", "passwords/s", "pwgen -s -y/s");
    for (const Case c : {Case{12345, 24}, Case{1, 10}}) {
        std::size_t characters = 0;
        const std::optional<double> ours = bestRate(count, [&] {
            for (int i = 0; i < count; ++i) {
                const generator::GenerationRun made = generator::GeneratePassword(c.key, c.length, systemRandom());
                if (!made.completed)
                    return false;
                characters += made.password.size();
            }
            return true;
        });
        const std::optional<double> pwgen = bestRate(count, [&] {
            return runProcess({"pwgen", "-s", "-y", "-1", std::to_string(c.length), std::to_string(count)});
        });
        const std::string label = "key " + std::to_string(c.key) + ", length " + std::to_string(c.length);
        std::printf("%-22s", label.c_str());
        printRate(ours);
        printRate(pwgen);
        std::printf("\n");
        if (characters == 0)
            std::printf("%22s (no password was made)\n", "");
    }
    std::printf("\npeak memory (ru_maxrss) %.1f MiB\n", peakMiB());
    return 0;
}

} // namespace
} // namespace tarvonel

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : tarvonel::kDefaultCount;
    return tarvonel::run(count);
}
