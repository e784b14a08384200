/*
 * Turns stored records and a typed password into the figures that the analysis windows show,
 * without touching a widget. Scores are first read from their stored text by RecordScore, and
 * ComputeGlobalSecurity then gathers them into extremes, average and band. AnalysePassword reduces
 * a password to its distinct characters and counts neighbouring table rows among them through
 * countRuns. The functions keep no state between calls, so they can be called in any order.
 */
#include "CardAnalysis.h"

#include "platform/Cp1252.h"
#include "platform/NumberFormat.h"
#include "platform/SecureString.h"

#include <algorithm>
#include <cmath>

namespace tarvonel {

namespace {

enum class CharacterClass { Digit, Letter, Other };

// Only ASCII letters count as letters; an accented one such as byte 0xE8 is Other.
CharacterClass classOf(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return CharacterClass::Digit;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return CharacterClass::Letter;
    return CharacterClass::Other;
}

void countIn(CharacterClass cls, int& digits, int& letters, int& others)
{
    switch (cls) {
    case CharacterClass::Digit:
        ++digits;
        break;
    case CharacterClass::Letter:
        ++letters;
        break;
    case CharacterClass::Other:
        ++others;
        break;
    }
}

// Counts the ascending pairs of a table's matches: each distinct character that has a row in the
// table, in order; a character without a row is left out, so its neighbours meet.
void countRuns(std::string_view distinct, std::string_view table, int& digits, int& letters, int& others)
{
    std::size_t previous = std::string_view::npos;
    for (char c : distinct) {
        const std::size_t row = table.find(c);
        if (row == std::string_view::npos)
            continue;
        // With the table "abcd" and the characters "a%bd", a sets row 0, % is skipped, b in row 1
        // counts one letter and d in row 3 counts nothing. Descending pairs count nothing either.
        if (previous != std::string_view::npos && row == previous + 1)
            countIn(classOf(static_cast<unsigned char>(c)), digits, letters, others);
        previous = row;
    }
}

} // namespace

// The score is not limited to 0 to 100; ComputeGlobalSecurity limits only the bar position.
int RecordScore(const TPasswordRecord& record)
{
    bool ok = false;
    const int score = record.VALUT.toInt(&ok);
    return ok ? score : 0;
}

double RecordScorePerCharacter(const TPasswordRecord& record)
{
    QString text = record.CHR.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString CardCipherDescription(int cipher)
{
    switch (cipher) {
    case 1:
        return QStringLiteral(" Twofish 128 Bit Block Cipher using 256 Bit Key");
    case 2:
        return QStringLiteral(" Blowfish 64 Bit Block Cipher using 256 Bit Key");
    default:
        return QStringLiteral(" Rijndael 128 Bit Block Cipher using 256 Bit Key");
    }
}

CardCounts CountCard(const CardData& card)
{
    CardCounts counts;
    counts.Lab_voci = card.GroupCount();
    // Depth 0 marks a top-level group and all deeper nodes are subgroups: 8 nodes with 3 at depth
    // 0 give Lab_fil 5.
    counts.Lab_pad = static_cast<int>(
        std::count_if(card.Tw2.begin(), card.Tw2.end(), [](const GroupNode& node) { return node.depth == 0; }));
    counts.Lab_fil = counts.Lab_voci - counts.Lab_pad;
    counts.Lab_pas = static_cast<int>(card.Lv_pas1.size());
    return counts;
}

long long RoundHalfToEven(long long numerator, long long denominator)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // Floor division, then the remainder against half the denominator.
    long long quotient = numerator / denominator;
    long long remainder = numerator % denominator;
    // C++ division truncates towards zero, so a negative remainder is moved to the floor. For -5 /
    // 2, quotient -2 and remainder -1 become -3 and 1; the tie at an odd quotient then gives -2.
    if (remainder < 0) {
        --quotient;
        remainder += denominator;
    }
    if (2 * remainder > denominator || (2 * remainder == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

std::optional<GlobalSecurity> ComputeGlobalSecurity(const std::vector<TPasswordRecord>& records,
                                                    const QString& decimalPoint)
{
    if (records.empty())
        return std::nullopt;
    GlobalSecurity g;
    // Starting from the first record keeps both indexes valid at 0 even when all scores are equal.
    g.lowest = g.highest = RecordScore(records.front());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int score = RecordScore(records[i]);
        g.total += score;
        // The first record of a score keeps its place: only a strictly lower or higher one replaces it.
        if (score < g.lowest) {
            g.lowest = score;
            g.Labind = static_cast<int>(i);
        }
        if (score > g.highest) {
            g.highest = score;
            g.Labind1 = static_cast<int>(i);
        }
    }
    g.count = static_cast<int>(records.size());
    // Widened before the subtraction, because the difference of two extreme int scores may not fit
    // an int.
    g.Label1 = static_cast<long long>(g.highest) - g.lowest;
    g.average = formatTwoDecimals(g.total, g.count, decimalPoint);
    // Text and position round separately: a total of 139 over 2 records shows 69.50, but the
    // position becomes 70 and so falls in the Strong band.
    g.position = static_cast<int>(std::clamp<long long>(RoundHalfToEven(g.total, g.count), 0, 100));
    g.band = BandOfScore(g.position);
    return g;
}

PasswordAnalysis AnalysePassword(std::string_view password)
{
    PasswordAnalysis a;
    SecureString distinct;
    // Room for the worst case, all characters different, so that the buffer need not grow while
    // the password is read.
    distinct.reserve(password.size());
    for (char c : password) {
        const CharacterClass cls = classOf(static_cast<unsigned char>(c));
        countIn(cls, a.Lab_num, a.Lab_let, a.Lab_cod);
        const std::string_view seen = distinct.view();
        // Case is ignored and the first spelling is kept: "Aa1" counts two letters but one
        // distinct letter, and countRuns later looks up the capital A.
        const bool present =
            std::any_of(seen.begin(), seen.end(), [c](char entry) { return cp1252::equalWithoutCase(entry, c); });
        if (present)
            continue;
        distinct.push_back(c);
        countIn(cls, a.Lab_num1, a.Lab_let1, a.Lab_cod1);
    }
    countRuns(distinct.view(), MasterKeyAlphabetTable(), a.Seq_num, a.Seq_let, a.Seq_cod);
    countRuns(distinct.view(), MasterKeyKeyboardTable(), a.Tast_num, a.Tast_let, a.Tast_cod);
    return a;
}

// Repeats add no bits: "aab" has two distinct characters and shows 16 Bit Key.
QString AnalysisCaption(const QString& password, const PasswordAnalysis& analysis)
{
    return QLatin1Char(' ') + password + QStringLiteral("  ") + QString::number(8 * analysis.distinct()) +
           QStringLiteral(" Bit Key");
}

// The lower limit differs from that of BandOfScore: a score of 45 is Weak here and Medium there.
StrengthBand AnalysisBandOfScore(int score)
{
    // As BandOfScore: a boundary score belongs to the band above it.
    if (score < 50)
        return StrengthBand::Weak;
    if (score < 70)
        return StrengthBand::Medium;
    return StrengthBand::Strong;
}

// The text is compared exactly, so "00" or " 0" gets picture 13.
int DictionaryIcon(const QString& dictionaryNumber)
{
    if (dictionaryNumber == QLatin1String("0"))
        return 101;
    if (dictionaryNumber == QLatin1String("1"))
        return 102;
    if (dictionaryNumber == QLatin1String("2"))
        return 103;
    return 13;
}

AnalysisCommands AnalysisCommandsOf(bool cardShown, const CardData& card)
{
    AnalysisCommands c;
    c.Riepilog = c.Tb12 = cardShown;
    // A shown card without records can still open its summary, but not the card-wide security.
    c.Sicarc = c.Tb19 = cardShown && !card.Lv_pas1.empty();
    return c;
}

QString BlankCapitalised(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral(" ");
    return QLatin1Char(' ') + text.left(1).toUpper() + text.mid(1);
}

} // namespace tarvonel
