#include "archive/WildcardMatch.h"

namespace tarvonel {

char Cp1252Upper(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 0x20);
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<char>(b - 0x20);
    switch (b) {
    case 0x9A:
        return static_cast<char>(0x8A); // š Š
    case 0x9C:
        return static_cast<char>(0x8C); // œ Œ
    case 0x9E:
        return static_cast<char>(0x8E); // ž Ž
    case 0xFF:
        return static_cast<char>(0x9F); // ÿ Ÿ
    default:
        return c;
    }
}

bool SameCharacter(char a, char b, bool ignoreCase)
{
    return a == b || (ignoreCase && Cp1252Upper(a) == Cp1252Upper(b));
}

bool SameName(std::string_view a, std::string_view b, bool ignoreCase)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!SameCharacter(a[i], b[i], ignoreCase))
            return false;
    }
    return true;
}

bool WildcardMatch(std::string_view name, std::string_view mask, bool ignoreCase)
{
    if (mask == "*.*")
        return true;
    // Greedy walk that goes back to the last "*" on a mismatch and lets it take one more
    // character; only the last "*" ever needs to be revisited.
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    for (;;) {
        if (mask.substr(m) == "*")
            return true;
        // A "*" may take characters of the name but not its empty end.
        if (n == name.size())
            return m == mask.size();
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
            continue;
        }
        if (m < mask.size() && (mask[m] == '?' || SameCharacter(mask[m], name[n], ignoreCase))) {
            ++m;
            ++n;
            continue;
        }
        if (starMask == std::string_view::npos)
            return false;
        m = starMask + 1;
        n = ++starName;
    }
}

} // namespace tarvonel
