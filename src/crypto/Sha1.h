#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace CryptoPP {
class SHA1;
}

namespace tarvonel {

using Sha1Digest = std::array<std::uint8_t, 20>;

// Hashes one string at a time and keeps the last digest.
class TLbSHA1
{
public:
    ~TLbSHA1();
    void HashString(std::string_view text);
    void GetDigest(std::uint8_t out[20]) const;
    const Sha1Digest& Digest() const { return m_digest; }

private:
    Sha1Digest m_digest{};
};

// An incremental SHA-1 for one use: Init, updates, Final (which wipes it again).
class TDCP_sha1
{
public:
    TDCP_sha1();
    ~TDCP_sha1();
    TDCP_sha1(const TDCP_sha1&) = delete;
    TDCP_sha1& operator=(const TDCP_sha1&) = delete;

    static constexpr const char* Algorithm = "SHA1";
    static constexpr int HashSize = 160;

    void Init();
    void Update(const std::uint8_t* data, std::size_t size); // raises "SHA1: Not initialized"
    void UpdateString(std::string_view text)
    {
        Update(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    // Writes exactly 20 bytes, then wipes; raises "SHA1: Not initialized".
    void Final(std::uint8_t out[20]);
    void Wipe();
    bool Initialized() const { return m_hash != nullptr; }

private:
    std::unique_ptr<CryptoPP::SHA1> m_hash;
};

// Two upper-case hexadecimal digits per byte, high nibble first.
std::string BytesToHex(const std::uint8_t* bytes, std::size_t count);

} // namespace tarvonel
