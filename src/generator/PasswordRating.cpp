/*
 * Scores a password by the kinds of distinct characters it has, less a penalty for runs in
 * alphabetical or keyboard order. ratePassword makes one pass that sets the class flags and
 * collects the distinct characters, then weighs that list and checks it against both sequence
 * tables. The resulting score picks the band, while the bar position comes from the full length
 * and the caption from the distinct count.
 */
#include "PasswordRating.h"

#include "generator/GeneratorTables.h"
#include "platform/Cp1252.h"
#include "platform/SecureString.h"

#include <array>

namespace tarvonel::generator {

namespace {

// Only ASCII letters weigh 4; an accented letter falls through to 6 like a special.
int weightOf(char c)
{
    if (c >= '0' && c <= '9')
        return 2;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return 4;
    return 6;
}

// The rows of a sequence table that the distinct characters meet, taken in order (character by
// character, each character's rows top down): each row whose number follows the one met before
// costs its weight, unless that weight is 6.
int penaltyIn(std::string_view table, std::string_view distinct)
{
    int penalty = 0;
    // Row numbers start at 100, so -2 cannot be followed by a match on the first character.
    int previous = -2; // no row met yet
    for (char c : distinct) {
        const int weight = weightOf(c);
        for (std::size_t row = 0; row < table.size(); ++row) {
            if (table[row] != c)
                continue;
            const int number = kFirstSequenceNumber + static_cast<int>(row);
            // Only ascending steps count: "abc" meets 110, 111, 112 and costs 8, "cba" costs
            // nothing. A character without a row leaves the previous number alone, so "aXb" still
            // costs 4 in the alphabet table.
            if (number == previous + 1 && weight != 6)
                penalty += weight;
            previous = number;
        }
    }
    return penalty;
}

} // namespace

// 49 is red, 50 and 69 are yellow, 70 is lime.
RatingBand bandOfRating(int score)
{
    if (score < 50)
        return RatingBand::Red;
    return score < 70 ? RatingBand::Yellow : RatingBand::Lime;
}

QColor ratingBandColour(RatingBand band)
{
    switch (band) {
    case RatingBand::Red:
        return QColor(255, 0, 0);
    case RatingBand::Yellow:
        return QColor(255, 255, 0);
    case RatingBand::Lime:
        return QColor(0, 255, 0);
    }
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

// Counts 8 bits per distinct character: 12 of them give "96 Bit Key".
QString bitKeyCaption(int distinct)
{
    return QString::number(8 * distinct) + QStringLiteral(" Bit Key");
}

PasswordRating ratePassword(std::string_view password)
{
    PasswordRating rating;
    SecureString distinct;
    // The distinct list cannot outgrow the password, so this one reservation is enough.
    distinct.reserve(password.size());
    // By folded byte: a character of that fold is already among the distinct ones.
    std::array<unsigned char, 256> seen{};
    for (char c : password) {
        if (c >= '0' && c <= '9')
            rating.flags.Num_Val = true;
        else if (c >= 'a' && c <= 'z')
            rating.flags.Min_Val = true;
        else if (c >= 'A' && c <= 'Z')
            rating.flags.Mai_Val = true;
        // Upper and lower case share a slot, so "aAb" is weighed as "ab"; the flags are set
        // outside this check, and the A still counts as a capital.
        unsigned char& present = seen[cp1252::foldCase(static_cast<unsigned char>(c))];
        if (present == 0)
            distinct.push_back(c);
        present = 1;
        // A byte outside the table gives -1, which lies in neither range and sets no flag.
        const int index = characterIndexOf(c);
        if (kSpecials.contains(index))
            rating.flags.Spe_Val = true;
        else if (kTildeAndHigh.contains(index))
            rating.flags.Cod_Val = true;
    }

    for (char c : distinct.view())
        rating.weightTotal += weightOf(c);
    secureWipe(seen.data(), seen.size());
    rating.penaltyTotal =
        penaltyIn(alphabetSequenceTable(), distinct.view()) + penaltyIn(keyboardSequenceTable(), distinct.view());
    rating.distinct = static_cast<int>(distinct.size());
    // Can fall below zero, since a pair adjacent in both tables is charged twice: "fgh" weighs 12,
    // costs 8 in each table and scores -4, which is red.
    rating.score = rating.weightTotal - rating.penaltyTotal;
    rating.band = bandOfRating(rating.score);
    rating.barPosition = static_cast<int>(password.size());
    rating.caption = bitKeyCaption(rating.distinct);
    return rating;
}

} // namespace tarvonel::generator
