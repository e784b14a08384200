// Passwords per second of the generator drawing from the system random source, beside `pwgen -s` making
// the same number of passwords of the same length from the same alphabet in the same run: key 123 (digits,
// small and capital letters) against pwgen's default 62 characters, and pwgen -y's 94 printable characters
// against a key only if one draws exactly those. Also key 123 drawing getrandom once per draw, as the
// source did before its pool, and two keys that no peer matches; then the peak memory of this process and
// of pwgen's own. Exits non-zero only when a measurement is broken (a run that fails, a peer that fails, a
// key whose alphabet is not the peer's); a missing pwgen is reported and its rows skipped; a slow result
// is printed, never an error.
#include "../common/PeakMemory.h"
#include "../common/RunProcess.h"
#include "generator/GenerationPipeline.h"
#include "generator/GeneratorTables.h"
#include "platform/RandomSource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvonel {
namespace {

constexpr int kDefaultCount = 100000;
constexpr int kRepetitions = 3;
constexpr double kTargetRatio = 1.0; // at least as fast as the peer

enum class PeerOutcome { Done, Missing, Failed };

// The old system source: one getrandom call per fill.
class GetrandomPerDraw final : public RandomSource
{
public:
    void fill(void* buffer, std::size_t size) override { systemRandomBytes(buffer, size); }
};

// Passwords per second of the fastest of `repetitions` runs; nothing when a run fails.
std::optional<double> bestRate(int count, int repetitions, const std::function<bool()>& run)
{
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok)
            return std::nullopt;
    }
    return count / best;
}

std::optional<double> generatorRate(int key, int length, int count, int repetitions, RandomSource& random)
{
    return bestRate(count, repetitions, [&] {
        for (int i = 0; i < count; ++i) {
            if (!generator::generatePassword(key, length, random).completed)
                return false;
        }
        return true;
    });
}

struct PeerRate
{
    PeerOutcome outcome = PeerOutcome::Failed;
    double rate = 0;
    long peakKiB = -1; // the largest of its runs; -1 when none could be read
};

PeerRate peerRate(const std::vector<std::string>& args, int count)
{
    PeerRate result;
    const std::optional<double> rate = bestRate(count, kRepetitions, [&] {
        const bench::ChildRun run = bench::runMeasured(args);
        result.outcome = !run.started      ? PeerOutcome::Missing
                         : run.succeeded() ? PeerOutcome::Done
                                           : PeerOutcome::Failed;
        result.peakKiB = std::max(result.peakKiB, run.peakKiB);
        return result.outcome == PeerOutcome::Done;
    });
    if (rate)
        result.rate = *rate;
    return result;
}

// The characters a set key's variant draws from.
std::set<char> alphabetOf(const generator::Variant& variant)
{
    std::set<char> characters;
    for (int r = 0; r < variant.rangeCount; ++r) {
        const generator::IndexRange range = variant.ranges[static_cast<std::size_t>(r)];
        for (int i = range.first; i <= range.last; ++i)
            characters.insert(generator::characterTable()[static_cast<std::size_t>(i)]);
    }
    return characters;
}

std::set<char> asciiRange(char first, char last)
{
    std::set<char> characters;
    for (char c = first; c <= last; ++c)
        characters.insert(c);
    return characters;
}

const generator::Variant* variantDrawing(const std::set<char>& alphabet)
{
    for (const generator::Variant& variant : generator::variants()) {
        if (alphabetOf(variant) == alphabet)
            return &variant;
    }
    return nullptr;
}

std::string joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args)
        text += (text.empty() ? "" : " ") + arg;
    return text;
}

void printHeader()
{
    std::printf("%-40s %12s  %-26s %12s %6s  %s\n", "", "passwords/s", "peer", "passwords/s", "ratio", "target");
}

void printOurs(const std::string& label, const std::optional<double>& rate)
{
    if (rate)
        std::printf("%-40s %12.0f", label.c_str(), *rate);
    else
        std::printf("%-40s %12s", label.c_str(), "failed");
}

// One row against a peer; the peer's alphabet must be the key's.
double mib(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

// One row against a peer; the peer's alphabet must be the key's. Returns the peer's peak memory, -1 when unknown.
long comparedRow(int key, int length, const std::vector<std::string>& peer, int count, bool& broken)
{
    const std::optional<double> ours = generatorRate(key, length, count, kRepetitions, systemRandom());
    printOurs("key " + std::to_string(key) + ", length " + std::to_string(length), ours);
    const PeerRate theirs = peerRate(peer, count);
    const std::string name = joined({peer.begin(), peer.end() - 1}); // without the count
    switch (theirs.outcome) {
    case PeerOutcome::Missing:
        std::printf("  %-26s %12s\n", name.c_str(), "not installed or cannot run, skipped");
        break;
    case PeerOutcome::Failed:
        std::printf("  %-26s %12s\n", name.c_str(), "failed");
        broken = true;
        break;
    case PeerOutcome::Done:
        std::printf("  %-26s %12.0f", name.c_str(), theirs.rate);
        if (ours) {
            const double ratio = *ours / theirs.rate;
            std::printf(" %6.2f  at least %.2f: %s", ratio, kTargetRatio, ratio >= kTargetRatio ? "met" : "not met");
        }
        std::printf("\n");
        break;
    }
    if (!ours)
        broken = true;
    return theirs.peakKiB;
}

void aloneRow(const std::string& label, int key, int length, int count, int repetitions, RandomSource& random,
              const std::string& note, bool& broken)
{
    const std::optional<double> ours = generatorRate(key, length, count, repetitions, random);
    printOurs(label, ours);
    std::printf("  %s\n", note.c_str());
    if (!ours)
        broken = true;
}

int run(int count)
{
    const std::string countText = std::to_string(count);
    const std::set<char> pwgenDefault = [] {
        std::set<char> characters = asciiRange('0', '9');
        characters.merge(asciiRange('a', 'z'));
        characters.merge(asciiRange('A', 'Z'));
        return characters;
    }();
    const std::set<char> pwgenSymbols = asciiRange('!', '~');

    std::printf("%d passwords per run, best of %d runs; the generator draws from the system random source\n\n", count,
                kRepetitions);
    printHeader();
    bool broken = false;
    long pwgenPeakKiB = -1;

    const generator::Variant* digitsAndLetters = generator::findVariant(123);
    if (!digitsAndLetters || alphabetOf(*digitsAndLetters) != pwgenDefault) {
        std::printf("key 123 does not draw pwgen -s's 62 characters; no like-for-like row\n");
        broken = true;
    } else {
        pwgenPeakKiB = comparedRow(123, 16, {"pwgen", "-s", "-c", "-n", "-1", "16", countText}, count, broken);
    }

    if (const generator::Variant* symbols = variantDrawing(pwgenSymbols)) {
        pwgenPeakKiB = std::max(
            pwgenPeakKiB, comparedRow(symbols->key, 16, {"pwgen", "-s", "-y", "-1", "16", countText}, count, broken));
    } else {
        std::printf("pwgen -s -y: no set key draws exactly its %zu characters (! to ~); row skipped\n",
                    pwgenSymbols.size());
    }

    // The source as it was, for the before and after in one run: a tenth of the count, once.
    GetrandomPerDraw perDraw;
    const int slowCount = std::max(1, count / 10);
    const std::string slowNote = "(getrandom per draw, " + std::to_string(slowCount) + " passwords, one run)";
    aloneRow("key 123, length 16, unbuffered", 123, 16, slowCount, 1, perDraw, slowNote, broken);

    struct Unmatched
    {
        int key;
        int length;
    };
    for (const Unmatched row : {Unmatched{12345, 24}, Unmatched{1, 10}}) {
        const generator::Variant* variant = generator::findVariant(row.key);
        const std::string note =
            "(no peer draws its " + std::to_string(variant ? alphabetOf(*variant).size() : 0) + " characters)";
        aloneRow("key " + std::to_string(row.key) + ", length " + std::to_string(row.length), row.key, row.length,
                 count, kRepetitions, systemRandom(), note, broken);
    }

    // VmHWM, not ru_maxrss: a process's ru_maxrss keeps the figure of whatever started it.
    std::printf("\npeak memory (VmHWM): this process %.1f MiB", mib(bench::residentPeakKiB()));
    if (pwgenPeakKiB >= 0)
        std::printf("; pwgen %.1f MiB (its own process, read at its exit)", mib(pwgenPeakKiB));
    std::printf("\n");
    if (broken)
        std::printf("a measurement is broken (see above)\n");
    return broken ? 1 : 0;
}

} // namespace
} // namespace tarvonel

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : tarvonel::kDefaultCount;
    return tarvonel::run(count);
}
