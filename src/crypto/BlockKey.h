#pragma once

#include "platform/SecureString.h"

#include <array>
#include <cstdint>

namespace tarvonel {

// The 32-byte key of the block ciphers (a SHA-1 digest and twelve 0xFF bytes); wiped when dropped.
struct BlockKey
{
    std::array<std::uint8_t, 32> bytes{};

    BlockKey() = default;
    BlockKey(const BlockKey&) = default;
    BlockKey& operator=(const BlockKey&) = default;
    ~BlockKey() { secureWipe(bytes.data(), bytes.size()); }

    const std::uint8_t* data() const { return bytes.data(); }
    friend bool operator==(const BlockKey&, const BlockKey&) = default;
};

} // namespace tarvonel
