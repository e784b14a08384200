#pragma once

#include <QString>

namespace tarvonel {

// numerator / denominator as "0#.00": at least two integer digits, two decimals rounded half away from
// zero, no group separator (1 / 8 gives "00.13"). The denominator must not be 0.
QString formatTwoDecimals(long long numerator, long long denominator, const QString& decimalPoint);

} // namespace tarvonel
