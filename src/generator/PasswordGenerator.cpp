/*
 * Drives one generation from the chosen sets to the figures on display. Generate runs the pipeline
 * for the current key and length, stores the password, has it rated, then refreshes the ratio and
 * the run count. Changes to the sets or an actual change of length go through ResetResults, so the
 * counters describe runs with one key and one length.
 */
#include "PasswordGenerator.h"

#include "generator/GenerationPipeline.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <utility>

namespace tarvonel::generator {

std::array<ChartBar, 5> classChart(const ClassFlags& flags)
{
    static const std::array<QColor, 5> kColours{QColor(0, 0, 255), QColor(255, 255, 0), QColor(255, 0, 0),
                                                QColor(0, 255, 0), QColor(166, 202, 240)};
    std::array<ChartBar, 5> bars;
    for (int set = 1; set <= 5; ++set)
        bars[static_cast<std::size_t>(set - 1)] = {QString::number(set), flags.of(set) ? 1 : 0,
                                                   kColours[static_cast<std::size_t>(set - 1)]};
    return bars;
}

// A zero divisor is replaced by 1, so 3 undefined against 0 defined is formatted as 3 / 1.
QString formatRatio(int undefined, int defined, const QString& decimalPoint)
{
    return formatTwoDecimals(std::max(undefined, 0), defined > 0 ? defined : 1, decimalPoint);
}

PasswordGenerator::PasswordGenerator(RandomSource& random, QString decimalPoint)
    : m_random(random), m_decimalPoint(std::move(decimalPoint))
{
}

void PasswordGenerator::SetChosen(int set, bool chosen)
{
    ResetResults();
    m_key.setChosen(set, chosen);
    if (m_key.empty())
        return;
    if (const std::optional<int> maximum = generator::maximumLength(m_key.value())) {
        // Must be set before SetLength, which clamps to it. At length 20, going from key 12 to key
        // 1 lowers the maximum from 36 to 10 and the length with it; a higher maximum later does
        // not raise the length again.
        m_maximum = *maximum;
        if (m_length > m_maximum)
            SetLength(m_maximum);
    }
}

void PasswordGenerator::SetLength(int length)
{
    const int bounded = std::clamp(length, kMinimumLength, m_maximum);
    // Compares the clamped value, so asking for 3 while the length is 5 keeps the results.
    if (bounded == m_length)
        return;
    m_length = bounded;
    ResetResults();
}

PasswordGenerator::Outcome PasswordGenerator::Generate()
{
    if (m_key.empty())
        return Outcome::NoCharacterSet;
    m_display.Edit1.wipe();
    m_display.Image2 = Indicator::Neutral;
    m_display.Pb1 = (m_display.Pb1 + 1) % 100;

    GenerationRun run = generatePassword(m_key.value(), m_length, m_random);
    // Taken over even when the run failed, so an empty or unrepaired password is rated and counted
    // too.
    m_display.Edit1 = std::move(run.password);
    EvaluatePassword();
    // Follows the evaluation because that is what raises the two counters.
    m_display.Lab_Ris = formatRatio(m_display.Lab_Er, m_display.Lab_Piu, m_decimalPoint);
    ++m_display.Lab_Con;
    return run.completed ? Outcome::Generated : Outcome::RunFailed;
}

// Each call with a key of two or more sets raises one of the two counters, so rating the same box
// twice counts it twice.
void PasswordGenerator::EvaluatePassword()
{
    ResultDisplay& d = m_display;
    d.Image2 = Indicator::Neutral;
    d.rating = ratePassword(d.Edit1.view());
    d.flags = d.rating.flags;
    d.Pb2 = d.rating.barPosition;
    d.band = d.rating.band;
    d.Pb2Caption = d.rating.caption;

    if (m_key.text().size() == 1) {
        // An empty box is no success, whatever the key.
        if (!d.Edit1.empty())
            d.Image2 = Indicator::Success;
    } else if (!m_key.empty()) {
        // Each chosen set needs its flag: key 13 with a password of digits alone is counted in
        // Lab_Er.
        bool every = true;
        for (char digit : m_key.text())
            every = every && d.flags.of(digit - '0');
        if (every) {
            ++d.Lab_Piu;
            d.Image2 = Indicator::Success;
        } else {
            ++d.Lab_Er;
        }
    }
    d.chart = classChart(d.flags);
    d.chartVisible = true;
}

void PasswordGenerator::ResetResults()
{
    // Saved across the assignment, which returns the other fields, both bars and the counters
    // included, to their defaults.
    const RatingBand band = m_display.band;
    m_display = ResultDisplay();
    m_display.band = band;
}

} // namespace tarvonel::generator
