#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvonel::generator {

// The generator's fixed tables. Every character is one Windows-1252 byte; codes are 4-digit numbers
// (3-digit for the sequence numbers), so comparing them as integers is comparing their decimal texts.

inline constexpr int kCharacterCount = 187;
inline constexpr int kKeyboardCount = 160;

// An inclusive range of character-table indexes.
struct IndexRange
{
    int first;
    int last;

    constexpr int count() const { return last - first + 1; }
    constexpr bool contains(int index) const { return index >= first && index <= last; }
};

// The five character classes, which are also the five sets the user chooses (set n is class n).
inline constexpr IndexRange kDigits{0, 9};
inline constexpr IndexRange kLowerCase{10, 35};
inline constexpr IndexRange kCapitals{36, 61};
inline constexpr IndexRange kSpecials{62, 100};
inline constexpr IndexRange kTildeAndHigh{101, 186};
// The specials with the tilde, as the code groups and two fix-ups see them.
inline constexpr IndexRange kSpecialsAndTilde{62, 101};
IndexRange classOfSet(int set); // set 1 to 5

// Digits "1" to "9" and "0", a to z, A to Z, 39 specials from the vertical bar to the hyphen, the
// tilde and 85 high characters.
std::string_view characterTable();
// The character code of each entry: the index plus 1000, 1002, 1003, 1004 or 1005 by group, so that
// neighbours within a group differ by 1 and the ends of two groups by at least 2.
int characterCode(int index);
// The first entry equal to the byte (case counts), or -1.
int characterIndexOf(char c);

// The digit row, the capitals row by row (QWERTY), the specials with the tilde and the high
// characters but the last (FD has no keyboard entry).
std::string_view keyboardOrderTable();
// Index plus 3000, 3002, 3004 or 3006 by range; the gaps fall at indexes 10, 26 and 53.
int keyboardCode(int index);
int keyboardIndexOf(char c);

// The evaluator's two tables; row r has the sequence number 100 + r.
std::string_view alphabetSequenceTable(); // "0" to "9", a to z, 38 specials
std::string_view keyboardSequenceTable(); // the small letters in keyboard order
inline constexpr int kFirstSequenceNumber = 100;

// The longest password a set key allows (key "1": 10, ..., "12345": 40); nothing for a text that is no
// set key.
std::optional<int> maximumLength(int setKey);

// The chosen sets: their digits in ascending order without repeats ("135"), empty while none is chosen.
class SetKey
{
public:
    // Adds the set's digit or removes every occurrence of it, then sorts the key.
    void setChosen(int set, bool chosen);
    bool contains(int set) const;
    bool empty() const { return m_key.empty(); }
    std::string_view text() const { return m_key; }
    int value() const; // 0 while empty

private:
    std::string m_key;
};

} // namespace tarvonel::generator
