#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvonel {

// The pass-phrase digest behind the string cipher's keys: a byte-wise absorb phase over a 256-byte
// buffer and a 128-bit state, finished by a small 128-bit mixing cipher keyed with the state that
// encrypts the buffer. It is no standard hash; every stored string-cipher text depends on it bit for bit.
struct PassphraseDigestContext
{
    std::uint32_t bufferIndex = 0;
    std::array<std::uint8_t, 256> buffer{};
    std::uint32_t stateIndex = 0;
    std::array<std::uint32_t, 4> state{};

    ~PassphraseDigestContext();
};

struct MixCipherContext
{
    bool encrypt = true;
    int rounds = 8;
    std::array<std::uint32_t, 32> subkeys{};

    ~MixCipherContext();
};

void PassphraseDigestInit(PassphraseDigestContext& context);
void PassphraseDigestUpdate(PassphraseDigestContext& context, const std::uint8_t* data, std::size_t size);
void PassphraseDigestFinal(PassphraseDigestContext& context, std::uint8_t* out, std::size_t size);
void PassphraseDigest(std::uint8_t* out, std::size_t outSize, const std::uint8_t* data, std::size_t size);

// Key buffer := the first keySize digest bytes of the pass phrase's bytes.
void GeneratePassphraseKey(std::uint8_t* key, std::size_t keySize, std::string_view passphrase);

void MixCipherInit(MixCipherContext& context, const std::uint8_t key[16], int rounds, bool encrypt);
void MixCipherEncrypt(const MixCipherContext& context, std::uint8_t block[16]);

} // namespace tarvonel
