#pragma once

#include "StrengthEvaluator.h"
#include "card/CardData.h"

#include <QColor>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace tarvonel {

// The figures of the three analysis windows (card summary, card-wide security, analysis of one
// password), worked out without widgets.

// VALUT and CHR as a card stores them are outside data: a VALUT that is not a whole number, and a CHR
// that is not a finite decimal number ("." or "," before the decimals), count as 0.
int RecordScore(const TPasswordRecord& record);
double RecordScorePerCharacter(const TPasswordRecord& record);

// The card cipher (Lab_Alg) as the card summary names it, with its leading blank: 1 Twofish,
// 2 Blowfish, anything else Rijndael. Blowfish is keyed with the 256-bit block key, like the others.
QString CardCipherDescription(int cipher);

// The counts of the card summary.
struct CardCounts
{
    int Lab_voci = 0; // group-tree nodes at all levels
    int Lab_pad = 0;  // top-level groups
    int Lab_fil = 0;  // subgroups
    int Lab_pas = 0;  // records
};
CardCounts CountCard(const CardData& card);

// numerator / denominator rounded to the nearest whole number, a half to the even neighbour
// (91 / 2 gives 46, 89 / 2 gives 44). The denominator must not be 0.
long long RoundHalfToEven(long long numerator, long long denominator);

// The card-wide security of a card's records (TFrmGlobal.ComputeGlobalSecurity): the first record
// with the highest and the first with the lowest score, their difference and the average.
struct GlobalSecurity
{
    int Labind = 0;  // record (index into Lv_pas1) with the lowest score
    int Labind1 = 0; // record with the highest score
    int lowest = 0;
    int highest = 0;
    long long Label1 = 0; // highest minus lowest
    long long total = 0;
    int count = 0;
    QString average;                        // the average as "0#.00", halves away from zero
    int position = 0;                       // the average rounded half to even, within the bar's 0 to 100: its position
    StrengthBand band = StrengthBand::Weak; // of the position: below 40, 40 to 69, 70 and above
};
// Nothing for a card without records.
std::optional<GlobalSecurity> ComputeGlobalSecurity(const std::vector<TPasswordRecord>& records,
                                                    const QString& decimalPoint);

// The character counters of the analysis window (TFrmAnalizza.AnalysePassword): the Master Key
// evaluator's distinct characters, alphabet runs and keyboard runs, counted by class (digit, letter a-z
// and A-Z, anything else) instead of scored.
struct PasswordAnalysis
{
    int Lab_num = 0, Lab_let = 0, Lab_cod = 0;    // every character
    int Lab_num1 = 0, Lab_let1 = 0, Lab_cod1 = 0; // distinct characters, letters without regard to case
    int Seq_num = 0, Seq_let = 0, Seq_cod = 0;    // ascending alphabet-table pairs, by the later character
    int Tast_num = 0, Tast_let = 0, Tast_cod = 0; // ascending keyboard-table pairs, by the later character

    int distinct() const { return Lab_num1 + Lab_let1 + Lab_cod1; }
};
PasswordAnalysis AnalysePassword(std::string_view password);

// The analysis window's password line: a blank, the password, two blanks and eight bits per distinct
// character (" pwd  24 Bit Key").
QString AnalysisCaption(const QString& password, const PasswordAnalysis& analysis);

// The analysis window's bands of a stored score: below 50, 50 to 69, 70 and above.
StrengthBand AnalysisBandOfScore(int score);

// The picture of the dictionary box for N° DIZIO: 101, 102, 103 for "0", "1", "2", else 13.
int DictionaryIcon(const QString& dictionaryNumber);

// The enabled state of the card commands that open these windows: the card summary (Riepilog, its
// tool button Tb12) needs a shown card, the card-wide security (Sicarc, Tb19) a record as well. The
// analysis (Analipas, Tb20, the record popup's Analisipassword1) follows the record selection
// (CardData's RecordActions).
struct AnalysisCommands
{
    bool Riepilog = false;
    bool Tb12 = false;
    bool Sicarc = false;
    bool Tb19 = false;
};
// cardShown: a card is open and neither covered nor locked.
AnalysisCommands AnalysisCommandsOf(bool cardShown, const CardData& card);

// The colours of the charts.
inline constexpr QRgb kChartSkyBlue = 0xFFA6CAF0;
inline constexpr QRgb kChartYellow = 0xFFFFFF00;
inline constexpr QRgb kChartRed = 0xFFFF0000;
inline constexpr QRgb kChartCream = 0xFFFFFBF0;
inline constexpr QRgb kChartLime = 0xFF00FF00;

// A language text with its first letter in upper case, after a blank: the grids' " Password".
QString BlankCapitalised(const QString& text);

} // namespace tarvonel
