#pragma once

#include "ui/FieldBalloon.h"

#include <QString>

namespace tarvonel::testing {

// The balloon on screen as its reader sees it: the title, a line break and the text; empty while no
// balloon is up.
inline QString shownBalloonText()
{
    const TFieldBalloon* balloon = shownFieldBalloon();
    return balloon ? balloon->title() + QLatin1Char('\n') + balloon->text() : QString();
}

} // namespace tarvonel::testing
