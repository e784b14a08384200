/*
 * Keeps a running CRC register and a byte-wise stream cipher driven by three keys. The password
 * sets the keys; each data byte then takes one keystream byte from key2 and feeds its plain value
 * back. Calls must therefore follow the data in order, the header first, with the same
 * ZipCryptKeys carried through.
 */
#include "archive/ZipCrypt.h"

#include "platform/SecureString.h"

#include <zlib.h>

#include <limits>

namespace tarvonel {

namespace {

constexpr std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // For n = 0x80, seven shifts leave 1 and the eighth gives the entry 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

inline std::uint32_t crcByte(std::uint32_t crc, std::uint8_t byte)
{
    return kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

inline std::uint8_t keystreamByte(const ZipCryptKeys& keys)
{
    // The 16-bit limit keeps the product within 32 bits. For key2 = 0x100, temp is 0x102, the
    // product 0x10506 and the result 0x05.
    const std::uint32_t temp = (keys.key2 | 2) & 0xFFFF;
    return static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
}

} // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size)
{
    // zlib complements on the way in and out; undo both to keep the running register.
    uLong value = ~crc & 0xFFFFFFFFu;
    // zlib takes the length as a uInt, so larger sizes go in pieces; size 0 returns crc unchanged.
    while (size > 0) {
        const std::size_t n = std::min<std::size_t>(size, std::numeric_limits<uInt>::max());
        value = ::crc32(value, data, static_cast<uInt>(n));
        data += n;
        size -= n;
    }
    return ~static_cast<std::uint32_t>(value);
}

ZipCryptKeys::~ZipCryptKeys()
{
    secureWipe(this, sizeof *this);
}

void ZipCryptUpdateKeys(ZipCryptKeys& keys, std::uint8_t plain)
{
    // The order matters: key1 uses the new key0, and key2 the top byte of the new key1.
    keys.key0 = crcByte(keys.key0, plain);
    keys.key1 = (keys.key1 + (keys.key0 & 0xFF)) * 134775813u + 1;
    keys.key2 = crcByte(keys.key2, static_cast<std::uint8_t>(keys.key1 >> 24));
}

ZipCryptKeys ZipCryptInitKeys(std::string_view password)
{
    ZipCryptKeys keys;
    keys.key0 = 0x12345678u;
    keys.key1 = 0x23456789u;
    keys.key2 = 0x34567890u;
    for (const char c : password)
        ZipCryptUpdateKeys(keys, static_cast<std::uint8_t>(c));
    return keys;
}

void ZipCryptEncrypt(ZipCryptKeys& keys, std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        // The key update still needs the plain byte after data[i] is overwritten.
        const std::uint8_t plain = data[i];
        data[i] = static_cast<std::uint8_t>(plain ^ keystreamByte(keys));
        ZipCryptUpdateKeys(keys, plain);
    }
}

void ZipCryptDecrypt(ZipCryptKeys& keys, std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(data[i] ^ keystreamByte(keys));
        // data[i] is plain by now, so the keys advance just as they did in ZipCryptEncrypt.
        ZipCryptUpdateKeys(keys, data[i]);
    }
}

void ZipCryptDecryptHeader(ZipCryptKeys& keys, std::uint8_t* header)
{
    ZipCryptDecrypt(keys, header, kEncryptionHeaderSize);
}

} // namespace tarvonel
