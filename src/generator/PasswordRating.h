#pragma once

#include <QColor>
#include <QString>

#include <string_view>

namespace tarvonel::generator {

// The generator's own colour bands of a score: below 50 red, 50 to 69 yellow, 70 and above lime.
enum class RatingBand { Red, Yellow, Lime };
RatingBand bandOfRating(int score);
QColor ratingBandColour(RatingBand band);

// Which classes occur in a password; flag n belongs to set n.
struct ClassFlags
{
    bool Num_Val = false; // a digit
    bool Min_Val = false; // a small letter a-z
    bool Mai_Val = false; // a capital A-Z
    bool Spe_Val = false; // a special other than the tilde
    bool Cod_Val = false; // the tilde or a high character

    bool of(int set) const; // set 1 to 5
};

// The rating of a generated password. The distinct characters are counted with letters compared
// without regard to case, weighted 2 for a digit, 4 for an ASCII letter and 6 for anything else;
// ascending steps in the alphabet or keyboard sequence tables cost the weight of the later character
// (digits 2, letters 4, others nothing). No cap and no floor.
struct PasswordRating
{
    int distinct = 0;
    int weightTotal = 0;
    int penaltyTotal = 0;
    int score = 0;
    RatingBand band = RatingBand::Red;
    int barPosition = 0; // the strength bar's position: the number of characters
    QString caption;     // eight bits per distinct character: "40 Bit Key"
    ClassFlags flags;
};
PasswordRating ratePassword(std::string_view password);

// The strength bar's caption for a number of distinct characters.
QString bitKeyCaption(int distinct);

} // namespace tarvonel::generator
