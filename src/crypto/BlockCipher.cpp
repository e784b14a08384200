#include "BlockCipher.h"

#include "Errors.h"
#include "platform/SecureString.h"

#include <cryptopp/aes.h>
#include <cryptopp/blowfish.h>
#include <cryptopp/twofish.h>

#include <cstring>

namespace tarvonel {

namespace {

// Rijndael and Twofish take short keys zero-padded to 16, 24 or 32 bytes.
std::array<std::uint8_t, 32> padKey(const std::uint8_t* key, std::size_t size, std::size_t& padded)
{
    padded = size <= 16 ? 16 : size <= 24 ? 24 : 32;
    std::array<std::uint8_t, 32> out{};
    std::memcpy(out.data(), key, size);
    return out;
}

template <typename Cipher>
void makeBoth(std::unique_ptr<CryptoPP::BlockTransformation>& enc, std::unique_ptr<CryptoPP::BlockTransformation>& dec,
              const std::uint8_t* key, std::size_t size)
{
    enc = std::make_unique<typename Cipher::Encryption>(key, size);
    dec = std::make_unique<typename Cipher::Decryption>(key, size);
}

} // namespace

TDCP_blockcipher::TDCP_blockcipher(int identifier, std::string algorithm, int blockBits, int maxKeyBits)
    : m_identifier(identifier), m_algorithm(std::move(algorithm)), m_blockBits(blockBits), m_maxKeyBits(maxKeyBits),
      m_blockBytes(static_cast<std::size_t>(blockBits / 8))
{
    Wipe();
}

TDCP_blockcipher::~TDCP_blockcipher()
{
    Wipe();
}

void TDCP_blockcipher::Init(const std::uint8_t* key, int bits, const std::uint8_t* iv)
{
    if (m_initialized)
        Wipe();
    if (bits <= 0 || bits > m_maxKeyBits || bits % 8 != 0)
        throw Exception(m_algorithm + ": Invalid key size - " + std::to_string(bits));
    MakeSchedule(key, static_cast<std::size_t>(bits / 8));
    if (iv != nullptr) {
        std::memcpy(m_iv.data(), iv, m_blockBytes);
    } else {
        std::uint8_t ones[16];
        std::memset(ones, 0xFF, sizeof ones);
        m_encryption->ProcessBlock(ones, m_iv.data());
    }
    m_chain = m_iv;
    m_initialized = true;
}

void TDCP_blockcipher::Reset()
{
    m_chain = m_iv;
}

void TDCP_blockcipher::Wipe()
{
    // The library keeps its schedules in blocks that it wipes when they are destroyed.
    m_encryption.reset();
    m_decryption.reset();
    m_iv.fill(0xFF);
    m_chain.fill(0xFF);
    m_initialized = false;
}

void TDCP_blockcipher::RequireInitialized() const
{
    if (!m_initialized)
        throw Exception(m_algorithm + ": Not initialized");
}

void TDCP_blockcipher::EncryptECB(const std::uint8_t* in, std::uint8_t* out)
{
    RequireInitialized();
    m_encryption->ProcessBlock(in, out);
}

void TDCP_blockcipher::DecryptECB(const std::uint8_t* in, std::uint8_t* out)
{
    RequireInitialized();
    m_decryption->ProcessBlock(in, out);
}

void TDCP_blockcipher::EncryptCBC(const std::uint8_t* in, std::uint8_t* out, std::size_t size)
{
    RequireInitialized();
    const std::size_t b = m_blockBytes;
    const std::size_t whole = size - size % b;
    using BT = CryptoPP::BlockTransformation;
    if (whole != 0) {
        // Each block is XORed with the one before it on the way in; the library runs that chain
        // serially, with the previous output block as the XOR input.
        m_encryption->AdvancedProcessBlocks(in, m_chain.data(), out, b, BT::BT_XorInput);
        if (whole > b)
            m_encryption->AdvancedProcessBlocks(in + b, out, out + b, whole - b, BT::BT_XorInput);
        std::memcpy(m_chain.data(), out + whole - b, b);
    }
    if (const std::size_t tail = size - whole; tail != 0) {
        std::uint8_t stream[16];
        m_encryption->ProcessBlock(m_chain.data(), stream);
        for (std::size_t i = 0; i < tail; ++i)
            out[whole + i] = in[whole + i] ^ stream[i];
        secureWipe(stream, sizeof stream);
    }
}

void TDCP_blockcipher::DecryptCBC(const std::uint8_t* in, std::uint8_t* out, std::size_t size)
{
    RequireInitialized();
    const std::size_t b = m_blockBytes;
    const std::size_t whole = size - size % b;
    using BT = CryptoPP::BlockTransformation;
    if (whole != 0) {
        std::uint8_t last[16];
        std::memcpy(last, in + whole - b, b); // saved first, for in-place use
        // Each plain block is D(C) XOR the cipher block before it. In place, the blocks are done back to
        // front so that no cipher block still needed is overwritten; apart, front to back is faster.
        const bool apart = out + whole <= in || in + whole <= out;
        if (whole > b)
            m_decryption->AdvancedProcessBlocks(in + b, in, out + b, whole - b,
                                                apart ? BT::BT_AllowParallel
                                                      : BT::BT_ReverseDirection | BT::BT_AllowParallel);
        m_decryption->ProcessAndXorBlock(in, m_chain.data(), out);
        std::memcpy(m_chain.data(), last, b);
    }
    if (const std::size_t tail = size - whole; tail != 0) {
        std::uint8_t stream[16];
        m_encryption->ProcessBlock(m_chain.data(), stream);
        for (std::size_t i = 0; i < tail; ++i)
            out[whole + i] = in[whole + i] ^ stream[i];
        secureWipe(stream, sizeof stream);
    }
}

void TDCP_rijndael::MakeSchedule(const std::uint8_t* key, std::size_t size)
{
    std::size_t padded = 0;
    auto bytes = padKey(key, size, padded);
    makeBoth<CryptoPP::AES>(m_encryption, m_decryption, bytes.data(), padded);
    secureWipe(bytes.data(), bytes.size());
}

void TDCP_twofish::MakeSchedule(const std::uint8_t* key, std::size_t size)
{
    std::size_t padded = 0;
    auto bytes = padKey(key, size, padded);
    makeBoth<CryptoPP::Twofish>(m_encryption, m_decryption, bytes.data(), padded);
    secureWipe(bytes.data(), bytes.size());
}

void TDCP_blowfish::MakeSchedule(const std::uint8_t* key, std::size_t size)
{
    // The schedule cycles the key bytes over the P-array, so a key of 1 to 3 bytes is the same
    // schedule as that key repeated to the library's minimum of 4 bytes.
    if (size >= 4) {
        makeBoth<CryptoPP::Blowfish>(m_encryption, m_decryption, key, size);
        return;
    }
    std::uint8_t repeated[6];
    const std::size_t length = size == 3 ? 6 : 4;
    for (std::size_t i = 0; i < length; ++i)
        repeated[i] = key[i % size];
    makeBoth<CryptoPP::Blowfish>(m_encryption, m_decryption, repeated, length);
    secureWipe(repeated, sizeof repeated);
}

std::unique_ptr<TDCP_blockcipher> makeBlockCipher(CardCipher cipher)
{
    switch (cipher) {
    case CardCipher::Twofish:
        return std::make_unique<TDCP_twofish>();
    case CardCipher::Blowfish:
        return std::make_unique<TDCP_blowfish>();
    case CardCipher::Rijndael:
        break;
    }
    return std::make_unique<TDCP_rijndael>();
}

} // namespace tarvonel
