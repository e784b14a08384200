/*
 * Turns a byte string into Base64 text with AES and back again, under a key derived from a pass
 * phrase. GenerateKey must run first, since both directions throw without a key. Encryption cuts
 * the input into 16-byte blocks and ends with a block that carries the count of leftover bytes; in
 * CBC mode a random block goes in front and each block is mixed with the cipher block before it.
 * Decryption walks the same layout and uses the count to restore the length.
 */
#include "StringCipher.h"

#include "Base64.h"
#include "Errors.h"
#include "PassphraseDigest.h"

#include <cryptopp/aes.h>

#include <cstring>

namespace tarvonel {

namespace {

constexpr std::size_t kBlock = 16;

void xorBlock(std::uint8_t* dst, const std::uint8_t* src)
{
    for (std::size_t i = 0; i < kBlock; ++i)
        dst[i] ^= src[i];
}

[[noreturn]] void invalidFormat()
{
    throw ECipherException("Invalid file format");
}

} // namespace

TLbRijndael::TLbRijndael(TLbCipherMode mode, TLbKeySizeRDL keySize, RandomSource& random)
    : m_mode(mode), m_keySize(keySize), m_random(random)
{
}

TLbRijndael::~TLbRijndael()
{
    secureWipe(m_key.data(), m_key.size());
}

int TLbRijndael::KeyByteCount() const
{
    // ks256 and values outside the enum both end at 32 bytes.
    switch (m_keySize) {
    case ks128:
        return 16;
    case ks192:
        return 24;
    case ks256:
        break;
    }
    return 32;
}

void TLbRijndael::GenerateKey(std::string_view passphrase)
{
    GeneratePassphraseKey(m_key.data(), m_key.size(), passphrase);
    m_keyed = true;
}

std::string TLbRijndael::EncryptString(std::string_view plain) const
{
    if (!m_keyed)
        throw ECipherException("Rijndael: key not set");
    CryptoPP::AES::Encryption aes(m_key.data(), static_cast<std::size_t>(KeyByteCount()));
    const auto* in = reinterpret_cast<const std::uint8_t*>(plain.data());
    const std::size_t whole = plain.size() / kBlock;
    const std::size_t rest = plain.size() % kBlock;
    const bool cbc = m_mode == cmCBC;

    // Room for the whole blocks, the final count block and, in CBC, the leading random block: 20
    // input bytes make 1 + 1 + 1 blocks, or 48 bytes before Base64.
    SecureString coded((whole + 1 + (cbc ? 1 : 0)) * kBlock, '\0');
    auto* out = coded.bytes();
    std::uint8_t chain[kBlock] = {};
    if (cbc) {
        std::uint8_t first[kBlock];
        m_random.fill(first, kBlock);
        aes.ProcessBlock(first, out);
        std::memcpy(chain, out, kBlock);
        out += kBlock;
    }
    std::uint8_t block[kBlock];
    for (std::size_t i = 0; i <= whole; ++i) {
        if (i < whole) {
            std::memcpy(block, in + i * kBlock, kBlock);
        } else {
            // The final block always exists: the 0 to 15 remaining bytes, zeros, their count last.
            std::memset(block, 0, kBlock);
            if (rest != 0)
                std::memcpy(block, in + whole * kBlock, rest);
            block[kBlock - 1] = static_cast<std::uint8_t>(rest);
        }
        if (cbc)
            xorBlock(block, chain);
        aes.ProcessBlock(block, out);
        std::memcpy(chain, out, kBlock);
        out += kBlock;
    }
    secureWipe(block, sizeof block);
    return base64::encode(coded.bytes(), coded.size());
}

SecureString TLbRijndael::DecryptString(std::string_view cipherText) const
{
    if (!m_keyed)
        throw ECipherException("Rijndael: key not set");
    const SecureString coded = base64::decode(cipherText);
    const bool cbc = m_mode == cmCBC;
    const std::size_t blocks = coded.size() / kBlock;
    if (blocks < (cbc ? 2u : 1u))
        invalidFormat();

    CryptoPP::AES::Decryption aes(m_key.data(), static_cast<std::size_t>(KeyByteCount()));
    const auto* in = coded.bytes();
    std::uint8_t chain[kBlock] = {};
    std::size_t first = 0;
    if (cbc) {
        // The leading block only starts the chain and is not decrypted into the output, so the
        // text begins at block 1.
        std::memcpy(chain, in, kBlock);
        first = 1;
    }
    SecureString plain;
    plain.reserve((blocks - first) * kBlock);
    std::uint8_t block[kBlock];
    for (std::size_t i = first; i < blocks; ++i) {
        aes.ProcessBlock(in + i * kBlock, block);
        if (cbc) {
            xorBlock(block, chain);
            // The next block needs this cipher block, not the plain one now in block.
            std::memcpy(chain, in + i * kBlock, kBlock);
        }
        if (i + 1 < blocks) {
            plain.append({reinterpret_cast<const char*>(block), kBlock});
        } else {
            // EncryptString writes 0 to 15 here, so a larger count comes from a damaged text,
            // another key or another mode. An input of 16 bytes gives a final block with count 0,
            // which adds nothing.
            const std::uint8_t count = block[kBlock - 1];
            if (count > 15) {
                secureWipe(block, sizeof block);
                invalidFormat();
            }
            plain.append({reinterpret_cast<const char*>(block), count});
        }
    }
    secureWipe(block, sizeof block);
    return plain;
}

} // namespace tarvonel
