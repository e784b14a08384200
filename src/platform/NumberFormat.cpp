#include "platform/NumberFormat.h"

#include <cstdlib>

namespace tarvonel {

QString formatTwoDecimals(long long numerator, long long denominator, const QString& decimalPoint)
{
    const bool negative = (numerator < 0) != (denominator < 0) && numerator != 0;
    const unsigned long long a = static_cast<unsigned long long>(std::llabs(numerator)) * 100u;
    const unsigned long long b = static_cast<unsigned long long>(std::llabs(denominator));
    // Integer rounding: a tie such as 0.125 goes away from zero, with no binary fraction in the way.
    const unsigned long long hundredths = (2 * a + b) / (2 * b);
    const QString whole = QString::number(hundredths / 100).rightJustified(2, QLatin1Char('0'));
    const QString cents = QString::number(hundredths % 100).rightJustified(2, QLatin1Char('0'));
    return (negative && hundredths != 0 ? QStringLiteral("-") : QString()) + whole + decimalPoint + cents;
}

} // namespace tarvonel
