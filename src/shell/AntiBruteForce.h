#pragma once

#include "platform/RandomSource.h"

#include <QString>
#include <QStringList>

namespace tarvonel::antibruteforce {

// `List_brut`: 189 entries, the empty text, then the characters 0x21 to 0x7E and 0xA1 to 0xFE of
// Windows-1252, each in code order.
const QStringList& List_brut();
// `List_num`: "0" to "9", then "-1" to "-9".
const QStringList& List_num();

constexpr int kDraws = 21;

// A new anti-brute-force string: a blank, 21 draws from List_brut (the empty entry adds nothing), then
// 21 draws from List_num; 22 to 64 characters.
QString Generate(RandomSource& random);

} // namespace tarvonel::antibruteforce
