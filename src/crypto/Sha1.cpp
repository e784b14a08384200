/*
 * Computes SHA-1 digests through Crypto++, either of one whole string in a single call or of data
 * fed in pieces. The one-call class keeps its last 20 bytes until the next string and wipes them
 * when destroyed. The piecewise class holds a hash object between Init and Final, and whether that
 * object exists is its only record of being initialized.
 */
#include "Sha1.h"

#include "Errors.h"
#include "platform/SecureString.h"

#include <cryptopp/sha.h>

namespace tarvonel {

TLbSHA1::~TLbSHA1()
{
    secureWipe(m_digest.data(), m_digest.size());
}

void TLbSHA1::HashString(std::string_view text)
{
    CryptoPP::SHA1 hash;
    hash.CalculateDigest(m_digest.data(), reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size());
}

void TLbSHA1::GetDigest(std::uint8_t out[20]) const
{
    std::copy(m_digest.begin(), m_digest.end(), out);
}

TDCP_sha1::TDCP_sha1() = default;

TDCP_sha1::~TDCP_sha1() = default;

void TDCP_sha1::Init()
{
    // A hash still in progress is dropped, so a second Init starts over.
    Wipe();
    m_hash = std::make_unique<CryptoPP::SHA1>();
}

void TDCP_sha1::Update(const std::uint8_t* data, std::size_t size)
{
    if (!m_hash)
        throw Exception("SHA1: Not initialized");
    m_hash->Update(data, size);
}

void TDCP_sha1::Final(std::uint8_t out[20])
{
    if (!m_hash)
        throw Exception("SHA1: Not initialized");
    m_hash->Final(out);
    Wipe();
}

void TDCP_sha1::Wipe()
{
    // The library's hash state lives in wiping blocks that are cleared when it is destroyed.
    m_hash.reset();
}

std::string BytesToHex(const std::uint8_t* bytes, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

} // namespace tarvonel
