#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvonel {

// The Rijndael block function on 16-byte blocks: the AES rounds of FIPS-197 over a key of up to 32
// bytes, zero-padded to whole words; keys of up to 16, up to 24 and more bytes take 4, 6 or 8 key
// words and 10, 12 or 14 rounds.
//
// Keys of 8 words take the archive ciphers' variant expansion unless the standard one is asked for:
// each step chains all seven words after the first to the word before, then adds SubWord of the
// fourth word into the fifth and chains the last three once more. FIPS-197 instead adds SubWord of
// the fourth word into the fifth before the last three are chained, once. Keys of 4 and 6 words
// expand as in FIPS-197 either way.
class RijndaelVariant
{
public:
    enum class Expansion { Standard, Variant };

    static constexpr std::size_t kBlockSize = 16;
    static constexpr std::size_t kMaxKeySize = 32;

    explicit RijndaelVariant(Expansion expansion) : m_expansion(expansion) {}
    ~RijndaelVariant();
    RijndaelVariant(const RijndaelVariant&) = delete;
    RijndaelVariant& operator=(const RijndaelVariant&) = delete;

    // A key longer than 32 bytes is cut to 32.
    void setKey(const std::uint8_t* key, std::size_t size);
    int rounds() const { return m_rounds; }

    void encryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    void decryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

private:
    Expansion m_expansion;
    int m_rounds = 0;
    std::array<std::uint8_t, kBlockSize * 15> m_roundKeys{};
};

} // namespace tarvonel
