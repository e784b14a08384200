/*
 * Turns a set key and a length into a password by drawing random characters and filtering out
 * neighbours whose codes lie too near each other. The key selects a row of a constant table, and
 * the row's shape decides how many filters the draws pass: none, character codes, or character
 * codes followed by keyboard codes. Whole lists are rebuilt until one reaches the row's target
 * size, and only then is the list cut to length. The random source is the only state carried from
 * one attempt to the next.
 */
#include "GenerationPipeline.h"

#include "generator/ClassFixups.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace tarvonel::generator {

namespace {

// An empty range: with last below first, a loop from first to last runs zero times.
constexpr IndexRange kNone{0, -1};

// The three overloads set rangeCount to the number of ranges given, so loops bounded by it never
// reach the kNone fillers.
constexpr Variant variant(int key, Shape shape, IndexRange a, int perSeries, int series, int target)
{
    return {key, shape, {a, kNone, kNone}, 1, perSeries, series, target};
}
constexpr Variant variant(int key, Shape shape, IndexRange a, IndexRange b, int perSeries, int series, int target)
{
    return {key, shape, {a, b, kNone}, 2, perSeries, series, target};
}
constexpr Variant variant(int key, Shape shape, IndexRange a, IndexRange b, IndexRange c, int perSeries, int series,
                          int target)
{
    return {key, shape, {a, b, c}, 3, perSeries, series, target};
}

using enum Shape;
// The digits of a key name its sets in ascending order, so 135 is found but 531 is not. A target
// of 0 accepts the first list whatever its size.
constexpr std::array<Variant, 31> kVariants{
    variant(1, A, {0, 9}, 10, 25, 10),
    variant(2, C, {10, 35}, 26, 12, 26),
    variant(3, C, {36, 61}, 26, 12, 26),
    variant(4, C, {62, 100}, 120, 2, 39),
    variant(5, B, {101, 185}, 86, 1, 0),
    variant(12, C, {0, 35}, 36, 6, 36),
    variant(13, C, {0, 9}, {36, 61}, 36, 6, 36),
    variant(14, C, {0, 9}, {62, 100}, 50, 2, 40),
    variant(15, C, {0, 9}, {101, 186}, 96, 1, 0),
    variant(23, D, {10, 61}, 52, 16, 26),
    variant(24, C, {10, 35}, {62, 100}, 66, 2, 0),
    variant(25, C, {10, 35}, {101, 186}, 112, 1, 0),
    variant(34, C, {36, 99}, 143, 1, 0),
    variant(35, C, {36, 61}, {101, 186}, 112, 1, 0),
    variant(45, C, {62, 186}, 125, 1, 0),
    variant(123, D, {0, 61}, 62, 6, 36),
    variant(124, C, {0, 35}, {62, 99}, 76, 4, 0),
    variant(125, C, {0, 35}, {101, 186}, 122, 1, 0),
    variant(134, C, {0, 9}, {36, 99}, 75, 4, 0),
    variant(135, C, {0, 9}, {36, 61}, {101, 186}, 122, 1, 0),
    variant(145, C, {0, 9}, {62, 186}, 135, 1, 0),
    variant(234, D, {10, 100}, 92, 1, 0),
    variant(235, D, {10, 61}, {101, 185}, 138, 1, 0),
    variant(245, C, {10, 35}, {62, 186}, 151, 1, 0),
    variant(345, C, {36, 186}, 151, 1, 0),
    variant(1234, D, {0, 99}, 102, 1, 0),
    variant(1235, D, {0, 61}, {101, 186}, 148, 1, 0),
    variant(1245, C, {0, 35}, {62, 186}, 161, 1, 0),
    variant(1345, C, {0, 9}, {36, 186}, 161, 1, 0),
    variant(2345, D, {10, 186}, 177, 1, 0),
    variant(12345, D, {0, 186}, 187, 1, 0),
};

// Equal codes count as close too: 65 is close to 64, 65 and 66, but not to 67.
bool close(const CodedItem& a, const CodedItem& b)
{
    return std::abs(a.code - b.code) < 2;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The index is not checked here; the table rows keep it within 0 to 186.
CodedItem characterItem(int index)
{
    return {CharacterCode(index), CharacterTable()[static_cast<std::size_t>(index)]};
}

SecureString charactersOf(const CodedList& items)
{
    SecureString characters;
    characters.reserve(items.size());
    for (const CodedItem& item : items)
        characters.push_back(item.character);
    return characters;
}

} // namespace

// Reorders items so that no two neighbours in the result are close, dropping those that cannot be
// placed. Codes 10, 11, 20, 21 first keep 10, 20 and set aside 11, 21, which then fit at the end:
// 10, 20, 11, 21. An input of fewer than two items gives an empty list, because the loop starts at
// the second.
CodedList SequenceFilter(std::span<const CodedItem> input, LeadingItem leading)
{
    CodedList kept;
    CodedList setAside;
    kept.reserve(input.size());
    setAside.reserve(input.size());
    for (std::size_t i = 1; i < input.size(); ++i) {
        // With DropWhenClose, a first item close to the second is lost for good, not set aside:
        // 10, 11, 20 becomes 20, 11.
        if (i == 1 && (leading == LeadingItem::Keep || !close(input[0], input[1])))
            kept.push_back(input[0]);
        // Both tests matter, since the previous input item may itself have been set aside. In 10,
        // 11, 12 the 12 waits because of 11, although 10 is the last one kept.
        if (close(input[i], input[i - 1]) || (!kept.empty() && close(input[i], kept.back())))
            setAside.push_back(input[i]);
        else
            kept.push_back(input[i]);
    }
    // Each item gets one second chance, against the current end of the list only; 11 after a final
    // 12 is dropped.
    for (const CodedItem& item : setAside) {
        if (kept.empty() || !close(item, kept.back()))
            kept.push_back(item);
    }
    return kept;
}

int Variant::drawableCount() const
{
    int count = 0;
    for (int r = 0; r < rangeCount; ++r)
        count += ranges[static_cast<std::size_t>(r)].count();
    return count;
}

std::span<const Variant> Variants()
{
    return kVariants;
}

// Returns null for a key without a row, which GeneratePassword relies on.
const Variant* FindVariant(int setKey)
{
    for (const Variant& v : kVariants) {
        if (v.key == setKey)
            return &v;
    }
    return nullptr;
}

SecureString BuildFinalList(const Variant& variant, RandomSource& random)
{
    // The draw pool, in character-table order.
    std::vector<int> pool;
    pool.reserve(static_cast<std::size_t>(variant.drawableCount()));
    for (int r = 0; r < variant.rangeCount; ++r) {
        const IndexRange range = variant.ranges[static_cast<std::size_t>(r)];
        // Both ends are included: key 13 yields 0 to 9 and 36 to 61, a pool of 36.
        for (int i = range.first; i <= range.last; ++i)
            pool.push_back(i);
    }

    CodedList draws;
    draws.reserve(static_cast<std::size_t>(variant.drawCount()));
    for (int d = 0; d < variant.drawCount(); ++d)
        draws.push_back(characterItem(pool[random.uniform(static_cast<std::uint32_t>(pool.size()))]));

    CodedList distinct;
    distinct.reserve(draws.size());
    // Draws are made with replacement, so repeats are expected; the first occurrence keeps its
    // place.
    for (const CodedItem& item : draws) {
        if (std::find(distinct.begin(), distinct.end(), item) == distinct.end())
            distinct.push_back(item);
    }
    if (variant.shape == Shape::B)
        return charactersOf(distinct);

    const CodedList codeKept = SequenceFilter(distinct, LeadingItem::Keep);
    if (variant.shape == Shape::A)
        return charactersOf(codeKept);

    CodedList letters; // character codes, ready for keyboard coding
    if (variant.shape == Shape::D) {
        // No letter in both cases (accented ones included); whichever case came first stays.
        SecureString caseFiltered;
        for (const CodedItem& item : codeKept) {
            bool present = false;
            for (char c : caseFiltered.view())
                present = present || cp1252::equalWithoutCase(c, item.character);
            if (!present)
                caseFiltered.push_back(item.character);
        }
        // A capital carries the code of its small letter, so "B" after "a" is now close.
        CodedList recoded;
        recoded.reserve(caseFiltered.size());
        // Only the code changes; the character keeps its case for the password.
        for (char c : caseFiltered.view())
            recoded.push_back({CharacterCode(CharacterIndexOf(asciiLower(c))), c});
        letters = SequenceFilter(recoded, LeadingItem::DropWhenClose);
    } else {
        letters = codeKept;
    }

    CodedList keyboardCoded;
    keyboardCoded.reserve(letters.size());
    for (const CodedItem& item : letters) {
        const int at = KeyboardIndexOf(asciiUpper(item.character));
        if (at >= 0) // the last high character has no keyboard entry
            keyboardCoded.push_back({KeyboardCode(at), item.character});
    }
    // Upper-casing for the lookup gives "a" and "A" the same keyboard code, so this pass also
    // keeps them from standing side by side in shape C, where both may survive.
    return charactersOf(SequenceFilter(keyboardCoded, LeadingItem::DropWhenClose));
}

std::optional<SecureString> BuildPassword(const Variant& variant, int length, RandomSource& random)
{
    for (int attempt = 0; attempt < kMaximumAttempts; ++attempt) {
        SecureString final = BuildFinalList(variant, random);
        // The size is tested before the cut, so the requested length does not influence which
        // lists are accepted. Key 1 needs all ten digits even for a length of 4.
        if (static_cast<int>(final.size()) < variant.repeatTarget)
            continue;
        // A list shorter than the length is returned as it is, and a negative length gives an
        // empty password.
        if (length < static_cast<int>(final.size()))
            final.resize(static_cast<std::size_t>(std::max(length, 0)));
        return final;
    }
    return std::nullopt;
}

GenerationRun GeneratePassword(int setKey, int length, RandomSource& random)
{
    GenerationRun run;
    const Variant* variant = FindVariant(setKey);
    if (!variant)
        return run;
    try {
        std::optional<SecureString> built = BuildPassword(*variant, length, random);
        if (!built)
            return run;
        run.password = std::move(*built);
        const std::optional<int> longest = FixUpLimit(setKey);
        // The classes are enforced only on a password of exactly the requested length, from 5 up
        // to the key's limit; a list that came out short is left alone.
        if (longest && static_cast<int>(run.password.size()) == length && length >= 5 && length <= *longest)
            EnsureClasses(setKey, run.password, random);
        // Set last, because EnsureClasses may throw after run.password has been filled; completed,
        // not the password's content, tells success.
        run.completed = true;
    } catch (const RandomError&) {
    } catch (const std::bad_alloc&) {
    }
    return run;
}

} // namespace tarvonel::generator
