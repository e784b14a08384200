#pragma once

#include "records/StrengthEvaluator.h"
#include "ui/StrengthBar.h"

#include <optional>

namespace tarvonel {

// Shows an evaluator's result on a strength bar; no result (an empty secret) sets the position to 0
// and leaves colour and caption as they are.
template <typename Strength> void showStrength(StrengthBar& bar, const std::optional<Strength>& strength)
{
    if (strength)
        bar.showMeter(strength->meter.colour(), strength->meter.caption);
    else
        bar.setValue(0);
}

} // namespace tarvonel
