#pragma once

#include <QString>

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

} // namespace tarvonel::cp1252
