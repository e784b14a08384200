#pragma once

#include "card/CardData.h"
#include "platform/NumberFormat.h"

#include <QColor>
#include <QLocale>
#include <QString>

#include <optional>
#include <span>
#include <string_view>

namespace tarvonel {

// The two strength evaluators: the Master Key dialog's (A) and the record editor's (B). Both count the
// distinct characters of a secret (letters without regard to case), weight them by class (digit 2,
// letter a-z/A-Z 4, anything else 6) and subtract penalties for characters that follow each other
// in an alphabet or keyboard order. Secrets are Windows-1252 bytes.

// Row r of each Master Key table has code 100 + r.
std::string_view MasterKeyAlphabetTable(); // List_valori: 100 characters
std::string_view MasterKeyKeyboardTable(); // List_cod: 88 characters

// A row of the password code table (ListBox1): the character, its alphabet code and its keyboard
// code (000 for every character that is not a letter).
struct PasswordCode
{
    char character;
    int alphabet;
    int keyboard;
};
std::span<const PasswordCode> PasswordCodeTable(); // 72 rows

// The bands of a score: below 40, 40 to 69, 70 and above.
enum class StrengthBand { Weak, Medium, Strong };
StrengthBand BandOfScore(int score);
// The bar's gradient end colour of a band: red, yellow, lime.
QColor BandColour(StrengthBand band);

// What the strength bar shows: its end colour and its caption, eight bits per distinct character
// ("64 Bit Key ").
struct StrengthMeter
{
    int distinct = 0;
    StrengthBand band = StrengthBand::Weak;
    QString caption;

    QColor colour() const { return BandColour(band); }
};

struct MasterKeyStrength
{
    int Lab_tot = 0;   // weight total
    int Lab_somma = 0; // penalty total
    int Lab_pas = 0;   // score: weight total minus penalties, unbounded
    StrengthMeter meter;
};

struct PasswordStrength
{
    int Lab_tot = 0;  // score after penalties, capped at 97: the record's VALUT
    QString Lab_sing; // score per character, "0#.00": the record's CHR
    QString Lab_mem;  // "FACILE", "MEDIA" or "DIFFICILE" (language texts 304-306): the record's MEMOR
    StrengthMeter meter;
};

// Both evaluate the first visibleLength characters of the secret and never read past the shorter of
// the two: visibleLength is the number of characters of the visible field, the secret what it stands
// for (the masked field's hidden text, or the visible text itself). Nothing when that leaves no text:
// the window then sets the bar's position to 0 and leaves every result as it was.
std::optional<MasterKeyStrength> EvaluateMasterKeyStrength(std::string_view secret, int visibleLength);
std::optional<PasswordStrength> EvaluatePasswordStrength(std::string_view secret, int visibleLength,
                                                         const LanguageText& text = {},
                                                         const QString& decimalPoint = QLocale().decimalPoint());

} // namespace tarvonel
