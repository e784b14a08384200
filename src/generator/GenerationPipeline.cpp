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

// The sequence filter over plain memory: writes the kept items to `out` and returns their number;
// `aside` takes the set-aside ones. Both hold at least input.size() items and overlap nothing.
std::size_t filterInto(std::span<const CodedItem> input, LeadingItem leading, CodedItem* out, CodedItem* aside)
{
    std::size_t kept = 0;
    std::size_t setAside = 0;
    for (std::size_t i = 1; i < input.size(); ++i) {
        if (i == 1 && (leading == LeadingItem::Keep || !close(input[0], input[1])))
            out[kept++] = input[0];
        if (close(input[i], input[i - 1]) || (kept > 0 && close(input[i], out[kept - 1])))
            aside[setAside++] = input[i];
        else
            out[kept++] = input[i];
    }
    for (std::size_t j = 0; j < setAside; ++j) {
        if (kept == 0 || !close(aside[j], out[kept - 1]))
            out[kept++] = aside[j];
    }
    return kept;
}

// What an attempt looks up per item, by character index or by byte, taken once from the tables.
struct Lookups
{
    std::array<CodedItem, kCharacterCount> item{}; // by index: its code and character
    std::array<int, 256> smallLetterCode{};        // by byte: the code of its ASCII small letter form
    std::array<int, 256> keyboardCode{};           // by byte: the keyboard code of its capital form, -1 for none

    Lookups()
    {
        for (int i = 0; i < kCharacterCount; ++i)
            item[static_cast<std::size_t>(i)] = {characterCode(i), characterTable()[static_cast<std::size_t>(i)]};
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            const int small = characterIndexOf(asciiLower(c));
            smallLetterCode[static_cast<std::size_t>(b)] = small >= 0 ? characterCode(small) : -1;
            const int key = keyboardIndexOf(asciiUpper(c));
            keyboardCode[static_cast<std::size_t>(b)] = key >= 0 ? generator::keyboardCode(key) : -1;
        }
    }
};

const Lookups& lookups()
{
    static const Lookups built;
    return built;
}

// The variant's drawable indexes in character-table order: a draw of v takes the v-th.
struct DrawPool
{
    std::array<std::uint8_t, kCharacterCount> index{};
    std::uint32_t size = 0;

    explicit DrawPool(const Variant& variant)
    {
        for (int r = 0; r < variant.rangeCount; ++r) {
            const IndexRange range = variant.ranges[static_cast<std::size_t>(r)];
            for (int i = range.first; i <= range.last; ++i)
                index[size++] = static_cast<std::uint8_t>(i);
        }
    }
};

// The lists of one attempt. They derive from the password, so they live in wiping memory; each
// thread keeps one, reused by every attempt and wiped whole when a build ends, so that between
// builds it holds zeros only (the flags of an attempt are cleared as it ends).
struct Workspace
{
    std::array<unsigned char, kCharacterCount> drawn; // by character index: already in the distinct list
    std::array<unsigned char, 256> folded;            // by folded byte: already past the case filter
    std::array<CodedItem, kCharacterCount + 1> first; // one spare slot for the draw that adds nothing
    std::array<CodedItem, kCharacterCount> second;
    std::array<CodedItem, kCharacterCount> aside;
    std::array<std::uint32_t, 128> draws; // the next draws of the distinct list, taken at once
};

class WorkspaceMemory
{
public:
    WorkspaceMemory() : m_space(new (allocateSecure(sizeof(Workspace))) Workspace{}) {}
    ~WorkspaceMemory()
    {
        m_space->~Workspace();
        releaseSecure(m_space, sizeof(Workspace));
    }
    WorkspaceMemory(const WorkspaceMemory&) = delete;
    WorkspaceMemory& operator=(const WorkspaceMemory&) = delete;

    Workspace& get() { return *m_space; }

private:
    Workspace* m_space;
};

// The thread's workspace for one build, wiped when the build ends, a failing draw included.
class BuildSpace
{
public:
    BuildSpace() : m_space(memory().get()) {}
    ~BuildSpace() { secureWipe(&m_space, sizeof m_space); }
    BuildSpace(const BuildSpace&) = delete;
    BuildSpace& operator=(const BuildSpace&) = delete;

    Workspace& get() { return m_space; }

private:
    static WorkspaceMemory& memory()
    {
        thread_local WorkspaceMemory space;
        return space;
    }
    Workspace& m_space;
};

// One attempt, steps 1 to 11; the final list lies in the workspace.
std::span<const CodedItem> attempt(const Variant& variant, const DrawPool& pool, RandomSource& random, Workspace& w)
{
    const Lookups& table = lookups();

    // The distinct list is built as the draws come: a draw whose character is already listed adds nothing.
    std::size_t distinct = 0;
    for (std::size_t done = 0, count = static_cast<std::size_t>(variant.drawCount()); done < count;) {
        const std::span<std::uint32_t> draws(w.draws.data(), std::min(w.draws.size(), count - done));
        random.uniformInto(pool.size, draws);
        for (const std::uint32_t draw : draws) {
            // Without a branch: every draw writes the next slot, only a first occurrence moves past it.
            const std::uint8_t index = pool.index[draw];
            w.first[distinct] = table.item[index];
            distinct += w.drawn[index] ^ 1U;
            w.drawn[index] = 1;
        }
        done += draws.size();
    }
    secureWipe(w.drawn.data(), w.drawn.size());
    secureWipe(w.draws.data(), sizeof w.draws);
    if (variant.shape == Shape::B)
        return {w.first.data(), distinct};

    const std::size_t codeKept =
        filterInto({w.first.data(), distinct}, LeadingItem::Keep, w.second.data(), w.aside.data());
    if (variant.shape == Shape::A)
        return {w.second.data(), codeKept};

    std::span<const CodedItem> letters{w.second.data(), codeKept};
    if (variant.shape == Shape::D) {
        // No letter in both cases (accented ones included); whichever case came first stays. A
        // capital carries the code of its small letter, so "B" after "a" is now close.
        std::size_t caseKept = 0;
        for (const CodedItem& item : letters) {
            unsigned char& seen = w.folded[cp1252::foldCase(static_cast<unsigned char>(item.character))];
            if (seen == 0) {
                seen = 1;
                w.first[caseKept++] = {table.smallLetterCode[static_cast<unsigned char>(item.character)],
                                       item.character};
            }
        }
        secureWipe(w.folded.data(), w.folded.size());
        letters = {w.second.data(),
                   filterInto({w.first.data(), caseKept}, LeadingItem::DropWhenClose, w.second.data(), w.aside.data())};
    }

    std::size_t keyboardCoded = 0;
    for (const CodedItem& item : letters) {
        const int code = table.keyboardCode[static_cast<unsigned char>(item.character)];
        if (code >= 0) // the last high character has no keyboard entry
            w.first[keyboardCoded++] = {code, item.character};
    }
    return {w.second.data(),
            filterInto({w.first.data(), keyboardCoded}, LeadingItem::DropWhenClose, w.second.data(), w.aside.data())};
}

SecureString charactersOf(std::span<const CodedItem> items)
{
    SecureString characters;
    characters.reserve(items.size());
    for (const CodedItem& item : items)
        characters.push_back(item.character);
    return characters;
}

} // namespace

CodedList sequenceFilter(std::span<const CodedItem> input, LeadingItem leading)
{
    CodedList kept(input.size());
    CodedList setAside(input.size());
    kept.resize(filterInto(input, leading, kept.data(), setAside.data()));
    return kept;
}

int Variant::drawableCount() const
{
    int count = 0;
    for (int r = 0; r < rangeCount; ++r)
        count += ranges[static_cast<std::size_t>(r)].count();
    return count;
}

std::span<const Variant> variants()
{
    return kVariants;
}

const Variant* findVariant(int setKey)
{
    for (const Variant& v : kVariants) {
        if (v.key == setKey)
            return &v;
    }
    return nullptr;
}

SecureString buildFinalList(const Variant& variant, RandomSource& random)
{
    const DrawPool pool(variant);
    BuildSpace space;
    return charactersOf(attempt(variant, pool, random, space.get()));
}

std::optional<SecureString> buildPassword(const Variant& variant, int length, RandomSource& random)
{
    const DrawPool pool(variant);
    BuildSpace space;
    for (int tries = 0; tries < kMaximumAttempts; ++tries) {
        std::span<const CodedItem> final = attempt(variant, pool, random, space.get());
        if (static_cast<int>(final.size()) < variant.repeatTarget)
            continue;
        if (length < static_cast<int>(final.size()))
            final = final.first(static_cast<std::size_t>(std::max(length, 0)));
        return charactersOf(final);
    }
    return std::nullopt;
}

GenerationRun generatePassword(int setKey, int length, RandomSource& random)
{
    GenerationRun run;
    const Variant* variant = findVariant(setKey);
    if (!variant)
        return run;
    try {
        std::optional<SecureString> built = buildPassword(*variant, length, random);
        if (!built)
            return run;
        run.password = std::move(*built);
        const std::optional<int> longest = fixUpLimit(setKey);
        if (longest && static_cast<int>(run.password.size()) == length && length >= 5 && length <= *longest)
            ensureClasses(setKey, run.password, random);
        run.completed = true;
    } catch (const RandomError&) {
    } catch (const std::bad_alloc&) {
    }
    return run;
}

} // namespace tarvonel::generator
