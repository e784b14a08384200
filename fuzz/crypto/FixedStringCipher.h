#pragma once

#include "crypto/StringCipher.h"
#include "platform/RandomSource.h"

#include <cstring>
#include <string_view>

namespace tarvonel::fuzz {

// The pass phrase behind the string cipher's seed texts; the seed tool and the fuzz target share it.
inline constexpr std::string_view kPassphrase = "fuzz pass phrase";

// Draws the same bytes every time, so the first CBC block and so every run is reproducible.
class FixedRandom final : public RandomSource
{
public:
    void fill(void* buffer, std::size_t size) override { std::memset(buffer, 0xA5, size); }
};

inline RandomSource& fixedRandom()
{
    static FixedRandom random;
    return random;
}

} // namespace tarvonel::fuzz
