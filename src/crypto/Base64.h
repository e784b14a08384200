#pragma once

#include "platform/SecureString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvonel::base64 {

// Standard alphabet, "=" padding, no line breaks.
std::string encode(const std::uint8_t* data, std::size_t size);

// Decodes groups of four characters: the first two from the alphabet, the third and fourth from the
// alphabet or "="; a third "=" gives one byte (the fourth must still be valid but adds nothing), a
// fourth "=" alone gives two. Raises Exception "Invalid Base64 Character" on anything else, a short last group
// included.
SecureString decode(std::string_view text);

} // namespace tarvonel::base64
