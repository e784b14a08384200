#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvonel {

// The ZIP CRC-32 (reflected polynomial 0xEDB88320) as a running register: start it at 0xFFFFFFFF
// and complement it at the end; no complement happens inside.
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

// The three keys of the traditional PKWARE encryption. They are wiped when they go.
struct ZipCryptKeys
{
    std::uint32_t key0 = 0;
    std::uint32_t key1 = 0;
    std::uint32_t key2 = 0;

    ZipCryptKeys() = default;
    ZipCryptKeys(const ZipCryptKeys&) = default;
    ZipCryptKeys& operator=(const ZipCryptKeys&) = default;
    ~ZipCryptKeys();
};

constexpr std::size_t kEncryptionHeaderSize = 12;

// The starting keys updated with every byte of the password (no terminator).
ZipCryptKeys ZipCryptInitKeys(std::string_view password);
void ZipCryptUpdateKeys(ZipCryptKeys& keys, std::uint8_t plain);
void ZipCryptEncrypt(ZipCryptKeys& keys, std::uint8_t* data, std::size_t size);
void ZipCryptDecrypt(ZipCryptKeys& keys, std::uint8_t* data, std::size_t size);
// Decrypts the 12-byte encryption header in place, advancing the keys to the entry data.
void ZipCryptDecryptHeader(ZipCryptKeys& keys, std::uint8_t* header);

} // namespace tarvonel
