/*
 * Lays out the characters a password is drawn from and gives each an index, a character code and,
 * for all but some, a keyboard code; it also holds the byte sequences the rating compares against.
 * One constexpr object is filled in the order characters, keyboard, codes, reverse indexes,
 * because later tables are read from earlier ones, and the lookup functions just read it. The
 * pipeline and the rating share these indexes, so moving an entry changes its class and its codes
 * together. SetKey turns the chosen sets into the ascending number that maximumLength switches on.
 */
#include "GeneratorTables.h"

#include <algorithm>
#include <array>

namespace tarvonel::generator {

namespace {

// Entries 62 to 186: the specials (62-100), the tilde (101) and the high characters (102-186).
constexpr char kSpecialsAndHigh[] = "\x7C\x21\x22\xA3\x24\x25\x26\x2F\x28\x29"
                                    "\x3D\x3F\x5E\xE9\x2A\xE7\xB0\xA7\x80\x3B"
                                    "\x3A\x5C\x3E\x2C\x3C\x2E\x5F\xE8\x2B\x5B"
                                    "\x5D\x27\xEC\xF2\xE0\x40\x23\xF9\x2D\x7E"
                                    "\xE2\xE3\x91\xC5\xA1\xA2\xA4\xC9\xCA\xA5"
                                    "\xF4\xA6\xA8\xA9\xC4\xAA\xAB\xF5\xAC\xCD"
                                    "\xCE\xAD\xAE\xAF\xB1\xB2\xC2\xB3\xB4\xB5"
                                    "\xB6\xB7\xB8\xC0\xB9\xBA\xBB\xBC\xBD\xBE"
                                    "\xBF\xC1\xC3\xC6\xC8\xCB\xCC\xCF\xD0\xD1"
                                    "\xD2\xD3\xFB\xD6\xD7\xD8\xD9\xDA\xDB\xDC"
                                    "\xDD\xDE\xDF\xE1\xD4\xD5\xE4\xE5\xE6\xFE"
                                    "\xFF\xEA\xEB\xED\xEE\xEF\xF0\xF1\xF3\xF6"
                                    "\xF7\xF8\xFA\xFC\xFD";
// Behind 10 digits, 26 small letters and 26 capitals, these 125 bytes fill the 187 entries
// exactly; a byte lost or added would push the entries after it out of their class ranges and
// codes.
static_assert(sizeof kSpecialsAndHigh - 1 == 125);

constexpr std::string_view kDigitRow = "1234567890";
constexpr std::string_view kSmall = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kLarge = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kKeyboardLetters = "QWERTYUIOPASDFGHJKLZXCVBNM";

// Starts with 0, unlike the digit row above, so 0 and 1 are neighbours here while 9 and 0 are not.
// Capitals have no row.
constexpr char kAlphabetSequence[] = "0123456789abcdefghijklmnopqrstuvwxyz"
                                     "\x5C\x7C\x21\x22\xA3\x24\x25\x26\x2F\x28"
                                     "\x29\x3D\x27\x3F\xEC\x5E\xF9\xA7\xE8\xE9"
                                     "\x5B\x2B\x2A\x5D\xF2\xE7\x40\xE0\xB0\x23"
                                     "\x2C\x3B\x2E\x3A\x2D\x5F\x3C\x3E";
static_assert(sizeof kAlphabetSequence - 1 == 74);
constexpr std::string_view kKeyboardSequence = "qwertyuiopasdfghjklzxcvbnm";

// The tables are built at compile time, with a reverse lookup per byte for each, so that a lookup is
// one load and no start-up guard.
struct Tables
{
    std::array<char, kCharacterCount> characters{};
    std::array<char, kKeyboardCount> keyboard{};
    std::array<int, kCharacterCount> codes{};
    std::array<int, kKeyboardCount> keyboardCodes{};
    std::array<short, 256> characterIndex{};
    std::array<short, 256> keyboardIndex{};

    constexpr Tables()
    {
        std::size_t at = 0;
        for (std::string_view part : {kDigitRow, kSmall, kLarge, std::string_view(kSpecialsAndHigh, 125)}) {
            for (char c : part)
                characters[at++] = c;
        }
        at = 0;
        // Reads the characters already placed, so it must follow the loop above. Taking 124 of the
        // 125 bytes from index 62 leaves out the last one: 10 + 26 + 124 = 160.
        for (std::string_view part : {kDigitRow, kKeyboardLetters, std::string_view(characters.data() + 62, 124)}) {
            for (char c : part)
                keyboard[at++] = c;
        }
        // The jumps keep the pipeline's closeness test (a difference below 2) from matching across
        // groups: "0" has 1009 and "a" 1012, "z" 1037 and "A" 1039. The hyphen and the tilde share
        // a group, so their 1104 and 1105 are close.
        for (int i = 0; i < kCharacterCount; ++i)
            codes[i] = i + (i <= 9 ? 1000 : i <= 35 ? 1002 : i <= 61 ? 1003 : i <= 101 ? 1004 : 1005);
        // G and H get 3026 and 3027 and count as close; J, the next entry, starts at 3030 and is
        // not close to H.
        for (int i = 0; i < kKeyboardCount; ++i)
            keyboardCodes[i] = i + (i <= 9 ? 3000 : i <= 25 ? 3002 : i <= 52 ? 3004 : 3006);
        // A byte without an entry stays at -1. Small letters have none in the keyboard table, so
        // the pipeline capitalises a letter before looking it up.
        characterIndex.fill(-1);
        keyboardIndex.fill(-1);
        // From the end, so that the first entry of a byte wins, as a search from the front finds it.
        for (int i = kCharacterCount - 1; i >= 0; --i)
            characterIndex[static_cast<unsigned char>(characters[i])] = static_cast<short>(i);
        for (int i = kKeyboardCount - 1; i >= 0; --i)
            keyboardIndex[static_cast<unsigned char>(keyboard[i])] = static_cast<short>(i);
    }
};

constexpr Tables kTables;

} // namespace

// A set outside 1 to 5 throws std::out_of_range: set 0 becomes a huge unsigned index, which at()
// rejects.
IndexRange classOfSet(int set)
{
    static constexpr std::array<IndexRange, 5> kClasses{kDigits, kLowerCase, kCapitals, kSpecials, kTildeAndHigh};
    return kClasses.at(static_cast<std::size_t>(set - 1));
}

std::string_view characterTable()
{
    return {kTables.characters.data(), kTables.characters.size()};
}

// Throws std::out_of_range outside 0 to 186, so a -1 from characterIndexOf has to be sorted out
// before the call.
int characterCode(int index)
{
    return kTables.codes.at(static_cast<std::size_t>(index));
}

int characterIndexOf(char c)
{
    // Without the cast, a high byte such as E9 would be a negative index wherever char is signed.
    return kTables.characterIndex[static_cast<unsigned char>(c)];
}

std::string_view keyboardOrderTable()
{
    return {kTables.keyboard.data(), kTables.keyboard.size()};
}

int keyboardCode(int index)
{
    return kTables.keyboardCodes.at(static_cast<std::size_t>(index));
}

int keyboardIndexOf(char c)
{
    return kTables.keyboardIndex[static_cast<unsigned char>(c)];
}

std::string_view alphabetSequenceTable()
{
    return {kAlphabetSequence, sizeof kAlphabetSequence - 1};
}

std::string_view keyboardSequenceTable()
{
    return kKeyboardSequence;
}

// Keys limited below 40 can yield only so many distinct characters: 10 digits, 26 letters, 39
// specials. Key 23 stays at 26 rather than 52 because the pipeline keeps a letter in one case
// only, and 123 adds the ten digits to reach 36. The digits must ascend: 21 is no key and gives
// nothing.
std::optional<int> maximumLength(int setKey)
{
    switch (setKey) {
    case 1:
        return 10;
    case 2:
    case 3:
    case 23:
        return 26;
    case 12:
    case 13:
    case 123:
        return 36;
    case 4:
        return 39;
    case 5:
    case 14:
    case 15:
    case 24:
    case 25:
    case 34:
    case 35:
    case 45:
    case 124:
    case 125:
    case 134:
    case 135:
    case 145:
    case 234:
    case 235:
    case 245:
    case 345:
    case 1234:
    case 1235:
    case 1245:
    case 1345:
    case 2345:
    case 12345:
        return 40;
    default:
        return std::nullopt;
    }
}

void SetKey::setChosen(int set, bool chosen)
{
    if (set < 1 || set > 5)
        return;
    const char digit = static_cast<char>('0' + set);
    if (chosen)
        m_key.push_back(digit);
    else
        std::erase(m_key, digit);
    // Sorting first brings equal digits together, which unique needs: choosing 3 twice gives "33",
    // then "3" again.
    std::sort(m_key.begin(), m_key.end());
    m_key.erase(std::unique(m_key.begin(), m_key.end()), m_key.end());
}

bool SetKey::contains(int set) const
{
    return m_key.find(static_cast<char>('0' + set)) != std::string::npos;
}

// Reads the digits as one decimal number: "135" goes through 1 and 13 to 135.
int SetKey::value() const
{
    int value = 0;
    for (char digit : m_key)
        value = value * 10 + (digit - '0');
    return value;
}

} // namespace tarvonel::generator
