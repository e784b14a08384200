#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>

namespace tarvonel::cp1252 {

// Windows-1252, with the five undefined bytes (81, 8D, 8F, 90, 9D) mapped to the C1 controls of the
// same value, so that every byte string round-trips through Unicode.
QChar toUnicode(unsigned char byte);
QString toUnicode(std::string_view bytes);

// The byte for a character, or nothing when Windows-1252 cannot hold it.
std::optional<unsigned char> fromUnicode(QChar ch);
bool canEncode(QChar ch);

// The whole text as bytes, or nothing when any character cannot be held (never a "?").
std::optional<std::string> fromUnicode(const QString& text);

// The one rule for comparing without case: the ASCII letters and the Latin letters that Windows-1252
// holds in both cases (A-Z, the accented capitals C0-DE but the multiplication sign, S/Z caron, OE and
// Y diaeresis) fold to their small letters; every other byte stands for itself.
unsigned char foldCase(unsigned char byte);
bool equalWithoutCase(unsigned char a, unsigned char b);
inline bool equalWithoutCase(char a, char b)
{
    return equalWithoutCase(static_cast<unsigned char>(a), static_cast<unsigned char>(b));
}

// The same rule over byte strings of the code page.
bool equalWithoutCase(QByteArrayView a, QByteArrayView b);

// The same rule over text: a character Windows-1252 holds folds as its byte does; every other
// character stands for itself.
QChar foldCase(QChar ch);
QString foldCase(QStringView text);
bool equalWithoutCase(QStringView a, QStringView b);
// Negative, zero or positive as a sorts before, with or after b once both are folded.
int compareWithoutCase(QStringView a, QStringView b);
bool startsWithWithoutCase(QStringView text, QStringView prefix);
bool endsWithWithoutCase(QStringView text, QStringView suffix);

} // namespace tarvonel::cp1252
