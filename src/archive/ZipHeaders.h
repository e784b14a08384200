#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace tarvonel::zip {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;

constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflate = 8;

constexpr std::uint32_t kAttrReadOnly = 0x01;
constexpr std::uint32_t kAttrHidden = 0x02;
constexpr std::uint32_t kAttrSystem = 0x04;
constexpr std::uint32_t kAttrVolume = 0x08;
constexpr std::uint32_t kAttrFolder = 0x10;
// A file's archive attribute: set on every file that is written or changed, as the file systems that
// keep it do.
constexpr std::uint32_t kAttrArchive = 0x20;

// Little-endian fields.
inline std::uint16_t get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Local file header, 30 bytes before the name and extra field.
struct LocalHeader
{
    std::uint32_t signature = kLocalSignature;
    std::uint16_t versionNeeded = kVersion;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;

    static LocalHeader parse(const std::uint8_t* bytes);
    void serialize(std::uint8_t* bytes) const;
};

// Central directory header, 46 bytes before the name, extra field and comment.
struct CentralHeader
{
    std::uint32_t signature = kCentralSignature;
    std::uint16_t versionMadeBy = kVersion;
    std::uint16_t versionNeeded = kVersion;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    std::uint16_t commentLength = 0;
    std::uint16_t diskNumberStart = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;

    static CentralHeader parse(const std::uint8_t* bytes);
    void serialize(std::uint8_t* bytes) const;
    // The local header that goes with it.
    LocalHeader local() const;
};

// End of central directory record, 22 bytes before the archive comment.
struct EndRecord
{
    std::uint32_t signature = kEndSignature;
    std::uint16_t diskNumber = 0;
    std::uint16_t centralDisk = 0;
    std::uint16_t entriesOnDisk = 0;
    std::uint16_t totalEntries = 0;
    std::uint32_t centralSize = 0;
    std::uint32_t centralOffset = 0;
    std::uint16_t commentLength = 0;

    static EndRecord parse(const std::uint8_t* bytes);
    void serialize(std::uint8_t* bytes) const;
};

// DOS date in the high 16 bits, DOS time in the low 16 bits, of a local time; years before 1980
// and after 2107, which the fields cannot hold, are clamped to the first and last moment they can.
std::uint32_t dosDateTime(std::time_t time);
// The local time of a DOS date and time; fields out of range are brought into it.
std::time_t timeOfDosDateTime(std::uint32_t dosDateTime);

} // namespace tarvonel::zip
