#pragma once

#include <string_view>

namespace tarvonel {

// Windows-1252 upper case of a byte (letters with a capital form in the code page; others unchanged).
char Cp1252Upper(char c);

// Two Windows-1252 characters equal, with or without regard to case.
bool SameCharacter(char a, char b, bool ignoreCase);
// Two names equal, with or without regard to case.
bool SameName(std::string_view a, std::string_view b, bool ignoreCase);

// Matches a name against a mask of "*" (any run of characters) and "?" (any one character). The
// mask "*.*" matches every name, one without a "." too. A "*" never matches the empty end of a
// name unless it is the last character of the mask, so "x*y" does not match "x".
bool WildcardMatch(std::string_view name, std::string_view mask, bool ignoreCase);

} // namespace tarvonel
