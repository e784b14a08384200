#include "ClassFixups.h"

#include "generator/GeneratorTables.h"

#include <array>
#include <cstring>

namespace tarvonel::generator {

namespace {

enum class Form {
    EndAt,     // delete the character at a position, append the drawn one
    FrontAt,   // delete the character at a position, put the drawn one in front
    LastEnd,   // delete the last character, append the drawn one
    CaseFirst, // change the first character to the missing case
    Move,      // move the first letter of the other case to the end, in the missing case
};

struct Repair
{
    IndexRange checked; // the class list whose absence calls the repair
    Form form;
    int position; // 1-based, for EndAt and FrontAt
    int draw;     // the repair draws from the first `draw` entries of the class list
};

struct Member
{
    int key;
    int longest; // fix-up range: 5 to this length
    std::array<Repair, 3> repairs;
    // Entries of repairs from this index on are kNoRepair and are never run.
    int repairCount;
};

constexpr Repair end(IndexRange list, int position, int draw)
{
    return {list, Form::EndAt, position, draw};
}
constexpr Repair front(IndexRange list, int position, int draw)
{
    return {list, Form::FrontAt, position, draw};
}
constexpr Repair last(IndexRange list, int draw)
{
    return {list, Form::LastEnd, 0, draw};
}
constexpr Repair caseFirst(IndexRange list)
{
    return {list, Form::CaseFirst, 0, 0};
}
constexpr Repair move(IndexRange list)
{
    return {list, Form::Move, 0, 0};
}
constexpr Repair kNoRepair{};

constexpr Member member(int key, int longest, Repair a)
{
    return {key, longest, {a, kNoRepair, kNoRepair}, 1};
}
constexpr Member member(int key, int longest, Repair a, Repair b)
{
    return {key, longest, {a, b, kNoRepair}, 2};
}
constexpr Member member(int key, int longest, Repair a, Repair b, Repair c)
{
    return {key, longest, {a, b, c}, 3};
}

// Five sets give 10 pairs, 10 triples, 5 groups of four and 1 of all five: 26 keys, whose digits
// are the set numbers in rising order. Repairs run in the order of the row, and each position
// refers to the text the previous repair left: for 12345, "abcde" with draws 7, K and ! becomes
// "bcde7", "bde7K" and "bd7K!".
constexpr std::array<Member, 26> kMembers{
    member(12, 19, end(kDigits, 1, 10)),
    member(13, 19, end(kDigits, 1, 10)),
    member(14, 29, end(kDigits, 1, 10)),
    member(15, 34, end(kDigits, 1, 10)),
    member(23, 19, caseFirst(kLowerCase), caseFirst(kCapitals)),
    member(24, 19, end(kLowerCase, 1, 26)),
    member(25, 24, end(kLowerCase, 1, 26)),
    member(34, 29, end(kCapitals, 1, 26), end(kSpecials, 2, 38)),
    member(35, 29, end(kCapitals, 1, 26), end(kTildeAndHigh, 2, 85)),
    member(45, 9, end(kSpecials, 1, 39)),
    member(123, 29, last(kDigits, 10), move(kLowerCase), move(kCapitals)),
    member(124, 29, end(kDigits, 1, 10), end(kLowerCase, 2, 26), end(kSpecialsAndTilde, 4, 38)),
    member(125, 30, end(kDigits, 1, 10), end(kLowerCase, 4, 26)),
    member(134, 29, end(kDigits, 1, 10), end(kCapitals, 4, 26)),
    member(135, 30, end(kDigits, 1, 10), end(kCapitals, 4, 26)),
    member(145, 29, end(kDigits, 1, 10), end(kSpecials, 2, 38)),
    member(234, 29, end(kLowerCase, 1, 26), end(kCapitals, 2, 26)),
    member(235, 29, end(kLowerCase, 1, 26), end(kCapitals, 4, 26)),
    member(245, 29, end(kLowerCase, 1, 26), end(kSpecialsAndTilde, 1, 38)),
    member(345, 29, end(kCapitals, 1, 26), end(kSpecialsAndTilde, 4, 38)),
    member(1234, 9, front(kDigits, 1, 10), front(kCapitals, 3, 26), last(kSpecials, 38)),
    member(1235, 29, front(kDigits, 1, 10), front(kLowerCase, 2, 26), last(kCapitals, 26)),
    member(1245, 9, end(kDigits, 1, 10), end(kLowerCase, 2, 26), end(kSpecials, 3, 38)),
    member(1345, 29, end(kDigits, 1, 10), end(kCapitals, 2, 26), end(kSpecials, 3, 38)),
    member(2345, 29, end(kLowerCase, 1, 26), end(kCapitals, 2, 26)),
    member(12345, 24, end(kDigits, 1, 10), end(kCapitals, 2, 26), end(kSpecials, 3, 38)),
};

const Member* findMember(int key)
{
    for (const Member& m : kMembers) {
        if (m.key == key)
            return &m;
    }
    return nullptr;
}

bool occurs(std::string_view password, IndexRange list)
{
    for (char c : password) {
        if (list.contains(characterIndexOf(c)))
            return true;
    }
    return false;
}

// The class list's case conversions touch the ASCII letters only.
char toCaseOf(IndexRange list, char c)
{
    // The list is recognised by its first index alone; a character that is no letter of the
    // opposite case comes back unchanged.
    if (list.first == kLowerCase.first && c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    if (list.first == kCapitals.first && c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    return c;
}

// The position a replacing repair takes its character out of, or nothing when the text has none there.
std::optional<std::size_t> replacedAt(const Repair& repair, std::size_t size)
{
    const std::size_t at = repair.form == Form::LastEnd ? size - 1 : static_cast<std::size_t>(repair.position - 1);
    if (size == 0 || at >= size)
        return std::nullopt;
    return at;
}

bool replaces(const Repair& repair)
{
    return repair.form == Form::EndAt || repair.form == Form::FrontAt || repair.form == Form::LastEnd;
}

// Takes the character at `at` out and puts `c` at the end, in place.
void replaceToEnd(SecureString& text, std::size_t at, char c)
{
    char* bytes = text.data();
    std::memmove(bytes + at, bytes + at + 1, text.size() - at - 1);
    bytes[text.size() - 1] = c;
}

// Takes the character at `at` out and puts `c` in front, in place.
void replaceToFront(SecureString& text, std::size_t at, char c)
{
    char* bytes = text.data();
    std::memmove(bytes + 1, bytes, at);
    bytes[0] = c;
}

// Applies a repair; a replacing one puts in the character drawn for it.
void apply(const Repair& repair, SecureString& text, char drawn)
{
    switch (repair.form) {
    case Form::EndAt:
    case Form::FrontAt:
    case Form::LastEnd:
        if (const std::optional<std::size_t> at = replacedAt(repair, text.size())) {
            if (repair.form == Form::FrontAt)
                replaceToFront(text, *at, drawn);
            else
                replaceToEnd(text, *at, drawn);
        }
        return;
    case Form::CaseFirst:
        if (!text.empty())
            text[0] = toCaseOf(repair.checked, text[0]);
        return;
    case Form::Move: {
        // The first letter of the other case, wherever it stands.
        const IndexRange other = repair.checked.first == kLowerCase.first ? kCapitals : kLowerCase;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (other.contains(characterIndexOf(text[i]))) {
                replaceToEnd(text, i, toCaseOf(repair.checked, text[i]));
                return;
            }
        }
        return;
    }
    }
}

} // namespace

std::optional<int> fixUpLimit(int setKey)
{
    const Member* m = findMember(setKey);
    return m ? std::optional<int>(m->longest) : std::nullopt;
}

void ensureClasses(int setKey, SecureString& password, RandomSource& random)
{
    const Member* m = findMember(setKey);
    if (!m)
        return;
    std::array<bool, 3> missing{};
    for (int r = 0; r < m->repairCount; ++r)
        missing[static_cast<std::size_t>(r)] =
            !occurs(password.view(), m->repairs[static_cast<std::size_t>(r)].checked);
    // No repair changes the length, so which repairs draw is known from the password as it came: every
    // draw is taken first, in the repairs' order, and a failing source leaves the password untouched.
    std::array<char, 3> drawn{};
    try {
        for (int r = 0; r < m->repairCount; ++r) {
            const Repair& repair = m->repairs[static_cast<std::size_t>(r)];
            if (missing[static_cast<std::size_t>(r)] && replaces(repair) && replacedAt(repair, password.size()))
                drawn[static_cast<std::size_t>(r)] =
                    characterTable()[static_cast<std::size_t>(repair.checked.first) +
                                     random.uniform(static_cast<std::uint32_t>(repair.draw))];
        }
    } catch (...) {
        secureWipe(drawn.data(), drawn.size());
        throw;
    }
    for (int r = 0; r < m->repairCount; ++r) {
        if (missing[static_cast<std::size_t>(r)])
            apply(m->repairs[static_cast<std::size_t>(r)], password, drawn[static_cast<std::size_t>(r)]);
    }
    secureWipe(drawn.data(), drawn.size());
}

} // namespace tarvonel::generator
