#pragma once

#include "archive/ArchiveFile.h"
#include "archive/ZipCrypt.h"
#include "platform/ByteIo.h"
#include "platform/RandomSource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tarvonel {

// Called before each chunk with the bytes done and the bytes in all; false cancels.
using ChunkProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Thrown out of the coder when a progress handler cancels.
struct EntryCancelled
{
};
// Thrown when the coded data would not fit the 32-bit size field.
struct EntryTooLarge
{
};

// Bytes of source fed to deflate per call, by compression mode; a sync point follows each chunk
// but the last, so these sizes are part of the exact output.
std::size_t DeflateChunkSize(std::uint8_t compressionMode);

// The data of an entry without bytes (an empty file, a folder): the empty deflate stream and its
// Adler-32, so that every ZIP reader takes it.
constexpr std::uint8_t kEmptyDeflateStream[6] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x01};

struct DeflatedEntry
{
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
};

// Codes size bytes of source into the archive: with a password the 12-byte encryption header
// first, then zlib's stream at the given level without its 2-byte header (raw deflate and the
// Adler-32, most significant byte first), encrypted when there is a password. A password makes
// the source be read twice (the header carries the CRC); a source that changes between the two
// reads, or that ends early, throws IoError. zlib failures throw ECompressionError.
DeflatedEntry DeflateEntryData(const ArchiveFile& source, std::uint64_t size, std::uint8_t level,
                               std::string_view password, ByteSink& archive, RandomSource& random,
                               const ChunkProgress& progress);

// Writes the encryption header of an entry with the given CRC-32 and returns the keys that go on
// over its data: ten random bytes, then bits 16-23 and 24-31 of the CRC.
ZipCryptKeys WriteEncryptionHeader(std::string_view password, std::uint32_t crc32, ByteSink& archive,
                                   RandomSource& random);

// Decrypts the encryption header at position with the password; true when its check byte agrees
// with the CRC-32, the keys then being ready for the data.
bool ReadEncryptionHeader(const ArchiveFile& archive, std::uint64_t position, std::string_view password,
                          std::uint32_t crc32, ZipCryptKeys& keys);

// Where a decoded entry goes: counts the bytes, runs the CRC-32 and never passes the entry's stated
// size, so that no entry can inflate beyond what it declares.
class EntryOutput
{
public:
    EntryOutput(ByteSink& sink, std::uint64_t limit) : m_sink(sink), m_limit(limit) {}
    // False, writing nothing, when the bytes would pass the limit.
    bool put(const std::uint8_t* data, std::size_t size);
    std::uint64_t limit() const { return m_limit; }
    std::uint64_t written() const { return m_written; }
    std::uint32_t crc32() const { return ~m_crc; }

private:
    ByteSink& m_sink;
    std::uint64_t m_limit;
    std::uint64_t m_written = 0;
    std::uint32_t m_crc = 0xFFFFFFFFu;
};

enum class DecodeStatus { Ok, Failed, Skipped, Cancelled };

// Decodes the data of a method-0 or method-8 entry: dataSize bytes at position, decrypted with the
// keys when given. Method-0 data as long as the entry is copied as it is; any other data is taken
// for a deflate stream, with or without the Adler-32 that follows the system's own. Failed means
// damaged data (zlib error, short data, output beyond the limit); the caller still checks size and
// CRC. Read errors of the archive throw IoError, write errors of the output what the sink throws.
DecodeStatus InflateEntryData(const ArchiveFile& archive, std::uint64_t position, std::uint64_t dataSize,
                              std::uint16_t method, ZipCryptKeys* keys, EntryOutput& output,
                              const ChunkProgress& progress);

} // namespace tarvonel
