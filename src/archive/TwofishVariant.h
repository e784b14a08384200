#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvonel {

// The Twofish block function on 16-byte blocks: 16 rounds with input and output whitening, the h
// function over q0, q1 and the MDS matrix, key-dependent S-boxes from the Reed-Solomon code. Keys of
// up to 16, up to 24 and more bytes are 128-, 192- and 256-bit keys, zero-padded.
//
// With A = h(2i, Me) and B = ROL(h(2i + 1, Mo), 8), the even subkeys are A + B. The odd ones are
// ROL(A + 2B, 9) in the standard form and ROL(A + (B >> 1), 9) in the archive ciphers' variant.
class TwofishVariant
{
public:
    enum class OddSubkeys { Standard, Variant };

    static constexpr std::size_t kBlockSize = 16;
    static constexpr std::size_t kMaxKeySize = 32;

    explicit TwofishVariant(OddSubkeys oddSubkeys) : m_oddSubkeys(oddSubkeys) {}
    ~TwofishVariant();
    TwofishVariant(const TwofishVariant&) = delete;
    TwofishVariant& operator=(const TwofishVariant&) = delete;

    // A key longer than 32 bytes is cut to 32.
    void setKey(const std::uint8_t* key, std::size_t size);

    void encryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    void decryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

private:
    std::uint32_t g(std::uint32_t x) const;

    OddSubkeys m_oddSubkeys;
    std::array<std::uint32_t, 40> m_subkeys{};
    // g of the key, one table per input byte: the key-dependent S-box followed by its MDS column.
    std::array<std::array<std::uint32_t, 256>, 4> m_sbox{};
};

} // namespace tarvonel
