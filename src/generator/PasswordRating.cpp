/*
 * Scores a password by the variety of its characters, less a penalty for runs along the alphabet
 * or a keyboard row. One pass sets the class flags and collects the distinct characters in order
 * of first appearance. That list is then weighed and matched against both sequence tables, and the
 * score gives the band.
 */
#include "PasswordRating.h"

#include "generator/GeneratorTables.h"
#include "platform/Cp1252.h"
#include "platform/SecureString.h"

#include <vector>

namespace tarvonel::generator {

namespace {

// A row of a sequence table met by a distinct character: its weight and its sequence number.
struct Match
{
    int weight;
    int number;
};
using MatchList = std::vector<Match, WipingAllocator<Match>>;

int weightOf(char c)
{
    if (c >= '0' && c <= '9')
        return 2;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return 4;
    return 6;
}

// Matches follow the order of the distinct characters, not of the table, and characters without a
// row leave no trace. Capitals have no row in either table, so "aXb" gives the numbers 110 and
// 111, as "ab" does.
MatchList matchesIn(std::string_view table, std::string_view distinct)
{
    MatchList matches;
    for (char c : distinct) {
        for (std::size_t row = 0; row < table.size(); ++row) {
            if (table[row] == c)
                matches.push_back({weightOf(c), kFirstSequenceNumber + static_cast<int>(row)});
        }
    }
    return matches;
}

int penaltyOf(const MatchList& matches)
{
    int penalty = 0;
    for (std::size_t i = 1; i < matches.size(); ++i) {
        // The later character sets the cost, so "9a" (109, 110) costs 4. Weight 6 marks anything
        // but digits and letters, whose steps are free.
        if (matches[i].number == matches[i - 1].number + 1 && matches[i].weight != 6)
            penalty += matches[i].weight;
    }
    return penalty;
}

} // namespace

RatingBand BandOfRating(int score)
{
    if (score < 50)
        return RatingBand::Red;
    return score < 70 ? RatingBand::Yellow : RatingBand::Lime;
}

QColor RatingBandColour(RatingBand band)
{
    switch (band) {
    case RatingBand::Red:
        return QColor(255, 0, 0);
    case RatingBand::Yellow:
        return QColor(255, 255, 0);
    case RatingBand::Lime:
        return QColor(0, 255, 0);
    }
    // Reached only by a value outside the enumeration; the colour is then an invalid QColor.
    return {};
}

bool ClassFlags::of(int set) const
{
    switch (set) {
    case 1:
        return Num_Val;
    case 2:
        return Min_Val;
    case 3:
        return Mai_Val;
    case 4:
        return Spe_Val;
    case 5:
        return Cod_Val;
    default:
        return false;
    }
}

QString BitKeyCaption(int distinct)
{
    return QString::number(8 * distinct) + QStringLiteral(" Bit Key");
}

PasswordRating RatePassword(std::string_view password)
{
    PasswordRating rating;
    SecureString distinct;
    distinct.reserve(password.size());
    for (char c : password) {
        if (c >= '0' && c <= '9')
            rating.flags.Num_Val = true;
        else if (c >= 'a' && c <= 'z')
            rating.flags.Min_Val = true;
        else if (c >= 'A' && c <= 'Z')
            rating.flags.Mai_Val = true;
        bool present = false;
        for (char entry : distinct.view())
            present = present || cp1252::equalWithoutCase(entry, c);
        // The form seen first stays, and it matters for the penalty: "ab" has a step, while "Ab"
        // keeps the capital and has none.
        if (!present)
            distinct.push_back(c);
        // A character outside the table gives -1, which lies in no range, so it sets neither flag
        // though it still weighs 6.
        const int index = CharacterIndexOf(c);
        if (kSpecials.contains(index))
            rating.flags.Spe_Val = true;
        else if (kTildeAndHigh.contains(index))
            rating.flags.Cod_Val = true;
    }

    for (char c : distinct.view())
        rating.weightTotal += weightOf(c);
    // A pair can cost in both tables: "fgh" weighs 12 but loses 8 in each, for a score of -4.
    rating.penaltyTotal = penaltyOf(matchesIn(AlphabetSequenceTable(), distinct.view())) +
                          penaltyOf(matchesIn(KeyboardSequenceTable(), distinct.view()));
    rating.distinct = static_cast<int>(distinct.size());
    rating.score = rating.weightTotal - rating.penaltyTotal;
    rating.band = BandOfRating(rating.score);
    // Repeats count here, unlike in the caption.
    rating.barPosition = static_cast<int>(password.size());
    rating.caption = BitKeyCaption(rating.distinct);
    return rating;
}

} // namespace tarvonel::generator
