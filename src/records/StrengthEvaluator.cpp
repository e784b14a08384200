#include "StrengthEvaluator.h"

#include "platform/Cp1252.h"
#include "platform/SecureString.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tarvonel {

namespace {

// Windows-1252 bytes: digits, lower-case and upper-case letters, then 38 punctuation and accented
// characters.
constexpr char kAlphabetTable[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "\\|!\"\xA3$%&/()='?\xEC^\xF9\xA7\xE8\xE9[+*]\xF2\xE7@\xE0\xB0#,;.:-_<>";
// The letter keys row by row, twice, then 36 punctuation and accented characters.
constexpr char kKeyboardTable[] = "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM"
                                  "\\|!\"\xA3$%&/()=?^\xA7'\xEC\xF9\xE9*\xE8+[]\xE7\xB0\xF2\xE0@#,.-;:_";
// The password code table's characters after the letters, with alphabet codes 500 to 536 (533 unused).
constexpr char kPasswordSymbols[] = "\\|!\"\xA3$%&/()=?^\xA7'\xEC\xF9\xE9*\xE8+[]\xE7\xB0\xF2\xE0@#,.-;:_";
constexpr char kKeyboardOrder[] = "QWERTYUIOPASDFGHJKLZXCVBNM";

static_assert(sizeof kAlphabetTable - 1 == 100);
static_assert(sizeof kKeyboardTable - 1 == 88);
static_assert(sizeof kPasswordSymbols - 1 == 36);

constexpr int kFirstCode = 100;
constexpr int kPasswordScoreCap = 97;

int classWeight(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return 2;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return 4;
    return 6;
}

// The distinct-character list: each character once, in the order of first appearance, letters compared
// without regard to case (such pairs always share their class weight); B keeps the ASCII letters in
// upper case.
SecureString distinctCharacters(std::string_view text, bool upperCaseLetters)
{
    SecureString entries;
    entries.reserve(text.size());
    for (char c : text) {
        if (upperCaseLetters && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        bool present = false;
        for (char entry : entries.view()) {
            if (cp1252::equalWithoutCase(entry, c)) {
                present = true;
                break;
            }
        }
        if (!present)
            entries.push_back(c);
    }
    return entries;
}

int codeIn(std::string_view table, char c)
{
    const std::size_t at = table.find(c);
    return at == std::string_view::npos ? -1 : kFirstCode + static_cast<int>(at);
}

const std::array<PasswordCode, 72>& passwordCodes()
{
    static const std::array<PasswordCode, 72> table = [] {
        std::array<PasswordCode, 72> rows{};
        std::size_t r = 0;
        for (int i = 0; i < 26; ++i) {
            const char letter = static_cast<char>('A' + i);
            const int keyboard = 200 + static_cast<int>(std::string_view(kKeyboardOrder).find(letter));
            rows[r++] = {letter, 100 + i, keyboard};
        }
        for (int i = 0; i < 36; ++i) {
            // ";" takes 534: the code 533 is left out.
            const int code = 500 + i + (i >= 33 ? 1 : 0);
            rows[r++] = {kPasswordSymbols[i], code, 0};
        }
        for (int i = 0; i < 10; ++i)
            rows[r++] = {static_cast<char>('0' + i), 600 + i, 0};
        return rows;
    }();
    return table;
}

const PasswordCode* passwordCodeOf(char c)
{
    for (const PasswordCode& row : passwordCodes()) {
        if (row.character == c)
            return &row;
    }
    return nullptr;
}

std::string_view evaluatedText(std::string_view secret, int visibleLength)
{
    const std::size_t length = static_cast<std::size_t>(std::max(visibleLength, 0));
    return secret.substr(0, std::min(length, secret.size()));
}

StrengthMeter meterOf(int distinct, int score)
{
    StrengthMeter meter;
    meter.distinct = distinct;
    meter.band = BandOfScore(score);
    meter.caption = QString::number(8 * distinct) + QStringLiteral(" Bit Key ");
    return meter;
}

QString memorability(StrengthBand band, const LanguageText& text)
{
    auto pick = [&](int index, const char* italian) {
        const QString it = QString::fromLatin1(italian);
        return text ? text(index, it) : it;
    };
    switch (band) {
    case StrengthBand::Weak:
        return pick(304, "FACILE");
    case StrengthBand::Medium:
        return pick(305, "MEDIA");
    case StrengthBand::Strong:
        return pick(306, "DIFFICILE");
    }
    return {};
}

} // namespace

std::string_view MasterKeyAlphabetTable()
{
    return {kAlphabetTable, sizeof kAlphabetTable - 1};
}

std::string_view MasterKeyKeyboardTable()
{
    return {kKeyboardTable, sizeof kKeyboardTable - 1};
}

std::span<const PasswordCode> PasswordCodeTable()
{
    return passwordCodes();
}

StrengthBand BandOfScore(int score)
{
    // The boundaries belong to the band above them, so that every score has a colour and a label of
    // its own and no record keeps the label of an earlier evaluation.
    if (score < 40)
        return StrengthBand::Weak;
    if (score < 70)
        return StrengthBand::Medium;
    return StrengthBand::Strong;
}

QColor BandColour(StrengthBand band)
{
    switch (band) {
    case StrengthBand::Weak:
        return QColor(255, 0, 0);
    case StrengthBand::Medium:
        return QColor(255, 255, 0);
    case StrengthBand::Strong:
        return QColor(0, 255, 0);
    }
    return {};
}

std::optional<MasterKeyStrength> EvaluateMasterKeyStrength(std::string_view secret, int visibleLength)
{
    const std::string_view text = evaluatedText(secret, visibleLength);
    if (text.empty())
        return std::nullopt;

    const SecureString entries = distinctCharacters(text, false);
    MasterKeyStrength result;
    // Only ascending runs count, in the alphabet table and in the keyboard table alike; a character
    // without a row is left out of that table's runs, so its neighbours meet.
    int previousAlphabet = -1;
    int previousKeyboard = -1;
    for (char c : entries.view()) {
        const int weight = classWeight(static_cast<unsigned char>(c));
        const int penalty = weight == 2 ? 1 : weight == 4 ? 2 : 4;
        result.Lab_tot += weight;
        if (const int code = codeIn(MasterKeyAlphabetTable(), c); code >= 0) {
            if (previousAlphabet >= 0 && code == previousAlphabet + 1)
                result.Lab_somma += penalty;
            previousAlphabet = code;
        }
        if (const int code = codeIn(MasterKeyKeyboardTable(), c); code >= 0) {
            if (previousKeyboard >= 0 && code == previousKeyboard + 1)
                result.Lab_somma += penalty;
            previousKeyboard = code;
        }
    }
    result.Lab_pas = result.Lab_tot - result.Lab_somma;
    result.meter = meterOf(static_cast<int>(entries.size()), result.Lab_pas);
    return result;
}

std::optional<PasswordStrength> EvaluatePasswordStrength(std::string_view secret, int visibleLength,
                                                         const LanguageText& text, const QString& decimalPoint)
{
    const std::string_view evaluated = evaluatedText(secret, visibleLength);
    if (evaluated.empty())
        return std::nullopt;

    const SecureString entries = distinctCharacters(evaluated, true);
    int score = 0;
    // Runs count in both directions; a character without a row is left out, so its neighbours meet.
    const PasswordCode* previous = nullptr;
    for (char c : entries.view()) {
        const int weight = classWeight(static_cast<unsigned char>(c));
        score += weight;
        const PasswordCode* row = passwordCodeOf(c);
        if (!row)
            continue;
        if (previous) {
            const int alphabetDistance = std::abs(row->alphabet - previous->alphabet);
            const int keyboardDistance = std::abs(row->keyboard - previous->keyboard);
            if (alphabetDistance == 1 || (alphabetDistance > 1 && keyboardDistance == 1))
                score -= weight == 2 ? 1 : weight == 4 ? 3 : 5;
        }
        previous = row;
    }
    if (std::abs(score) > kPasswordScoreCap)
        score = kPasswordScoreCap;

    PasswordStrength result;
    result.Lab_tot = score;
    result.Lab_sing = formatTwoDecimals(score, static_cast<long long>(evaluated.size()), decimalPoint);
    result.meter = meterOf(static_cast<int>(entries.size()), score);
    result.Lab_mem = memorability(result.meter.band, text);
    return result;
}

} // namespace tarvonel
