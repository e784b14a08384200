#pragma once

#include "generator/GeneratorTables.h"
#include "generator/PasswordRating.h"
#include "platform/RandomSource.h"
#include "platform/SecureString.h"

#include <QColor>
#include <QLocale>
#include <QString>

#include <array>

namespace tarvonel::generator {

// The indicator picture beside the result: neutral, or the success picture once every chosen class
// occurs in the password (for a key of one set, whenever the box holds a password).
enum class Indicator { Neutral, Success };

// One bar of the class chart: label "1" to "5", the class flag as its value, and its colour.
struct ChartBar
{
    QString label;
    int value = 0;
    QColor colour;
};
// The five bars of the flags, set 1 to set 5, in blue, yellow, red, lime and sky blue.
std::array<ChartBar, 5> classChart(const ClassFlags& flags);

// "0#.00" of the undefined generations against the defined ones (the undefined count itself while
// there is no defined one), rounded half away from zero: 1 against 8 gives "00.13".
QString formatRatio(int undefined, int defined, const QString& decimalPoint);

// What the generator window shows of its results, named after the controls that show it.
struct ResultDisplay
{
    SecureString Edit1;                // the password box
    int Pb1 = 0;                       // run bar, 0 to 99: one step per generation
    int Pb2 = 0;                       // strength bar position: the password's length
    QString Pb2Caption;                // "Bit Key" caption, empty while the box is
    RatingBand band = RatingBand::Red; // the strength bar's colour; a reset keeps it
    Indicator Image2 = Indicator::Neutral;
    ClassFlags flags;
    int Lab_Con = 0; // generations
    int Lab_Piu = 0; // defined: keys of two or more sets whose password holds every class
    int Lab_Er = 0;  // undefined: the other generations with such keys
    QString Lab_Ris = QStringLiteral("0");
    bool chartVisible = false;
    std::array<ChartBar, 5> chart{};
    PasswordRating rating; // the last evaluation, for the window's details
};

// The logic behind the generator window: the chosen sets and the length, "A&vvia", the rating of the
// result and the counters. The window reads its controls into it and shows CurrentDisplay(); the character
// zoom and the analysis list stay with the window.
class PasswordGenerator
{
public:
    static constexpr int kMinimumLength = 5;
    static constexpr int kDefaultMaximum = 40; // before any set is chosen

    explicit PasswordGenerator(RandomSource& random, QString decimalPoint = QLocale().decimalPoint());

    // A set check box clicked: resets the results, adds or removes the set, and bounds the length by
    // the new key's maximum (an empty key leaves the maximum and the length as they are).
    void SetChosen(int set, bool chosen);
    const SetKey& CurrentSetKey() const { return m_key; }
    int MaximumLength() const { return m_maximum; }
    int Length() const { return m_length; }
    // The length box changed: kept between 5 and the maximum; an actual change resets the results.
    void SetLength(int length);

    enum class Outcome {
        NoCharacterSet, // nothing happened; the window shows its warning
        Generated,
        RunFailed, // the random source failed or the attempts ran out; the box was rated all the same
    };
    // "A&vvia": runs the key's variant, rates the password box, and updates the counters and ratio.
    Outcome Generate();
    // Rates the password box and updates flags, bar, caption, coverage counters and chart.
    void EvaluatePassword();
    void ResetResults();

    const ResultDisplay& CurrentDisplay() const { return m_display; }

private:
    RandomSource& m_random;
    QString m_decimalPoint;
    SetKey m_key;
    int m_maximum = kDefaultMaximum;
    int m_length = kMinimumLength;
    ResultDisplay m_display;
};

} // namespace tarvonel::generator
