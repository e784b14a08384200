#pragma once

#include "generator/GeneratorTables.h"
#include "platform/RandomSource.h"
#include "platform/SecureString.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace tarvonel::generator {

// A code (character or keyboard code) with the character it stands for.
struct CodedItem
{
    int code;
    char character;

    friend bool operator==(const CodedItem&, const CodedItem&) = default;
};
// Work lists derive from the password, so they live in wiping memory.
using CodedList = std::vector<CodedItem, WipingAllocator<CodedItem>>;

// How a sequence filter treats the first item of its input: the code filter always keeps it, the
// letter and keyboard filters drop it when it is close to the second.
enum class LeadingItem { Keep, DropWhenClose };

// Two items are close when their codes are equal or consecutive. The filter keeps items that are close
// neither to their predecessor in the input nor to the last kept item, then re-admits the set-aside
// items, in order, that are not close to the last kept one; no two neighbours of the result are close.
// An input of fewer than two items gives an empty result.
CodedList sequenceFilter(std::span<const CodedItem> input, LeadingItem leading);

// The four shapes of the pipeline: A digits only (code filter), B set 5 alone (repeats dropped, no
// filter), C code and keyboard filters, D with both letter sets also the case and letter filters.
enum class Shape { A, B, C, D };

// One generator variant per set key: what it draws from, how often, and whether it starts over.
struct Variant
{
    int key;
    Shape shape;
    std::array<IndexRange, 3> ranges; // the drawable character-table indexes, `rangeCount` of them
    int rangeCount;
    int drawsPerSeries;
    int series;
    int repeatTarget; // 0: no start-over

    int drawableCount() const;
    int drawCount() const { return drawsPerSeries * series; }
};
std::span<const Variant> variants(); // all 31, by ascending key
const Variant* findVariant(int setKey);

// A start-over variant gives up after this many attempts.
inline constexpr int kMaximumAttempts = 10000;

// One attempt, steps 1 to 11: draws, repeats, filters; the characters of the final list in order.
// Every draw is one RandomSource::uniform(drawable count). Throws RandomError when the source fails.
SecureString buildFinalList(const Variant& variant, RandomSource& random);

// The password before its fix-up: attempts until the final list reaches the repeat target, then its
// first `length` characters (all of them when the list is shorter). Nothing when kMaximumAttempts
// attempts all fall short. Throws RandomError when the source fails.
std::optional<SecureString> buildPassword(const Variant& variant, int length, RandomSource& random);

// The outcome of one generation: the password box after the run, and whether the run went through
// (false: the random source failed, or a start-over variant ran out of attempts).
struct GenerationRun
{
    SecureString password;
    bool completed = false;
};

// The whole run of a set key's variant: the password, then the class-coverage fix-up when the
// password has `length` characters and the length lies in the key's fix-up range. Never throws for
// a failing random source: the run stops where it failed, the password as it stood then (empty before
// the password was built, unrepaired when the fix-up failed).
GenerationRun generatePassword(int setKey, int length, RandomSource& random);

} // namespace tarvonel::generator
