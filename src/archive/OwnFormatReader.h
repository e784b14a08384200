#pragma once

#include "archive/ArchiveFile.h"
#include "archive/ZipEntryCoder.h"
#include "platform/SecureString.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tarvonel {

// The archive component's own block format: a ZIP entry of a method other than 0 and 8 holds a
// 50-byte block header, then block count blocks, each a 4-byte length and that many bytes: the
// block compressed (when the header says so) and then encrypted as a whole (unless the cipher code
// is 0xFFFF). The system only reads it.
constexpr std::size_t kOwnFormatHeaderSize = 50;
constexpr std::uint16_t kOwnFormatNotEncrypted = 0xFFFF;
constexpr std::uint8_t kBlockMethodZlib = 0;
constexpr std::uint8_t kBlockMethodBzip2 = 1;
constexpr std::uint8_t kBlockMethodPpmd = 2;

// Busy decryption before the first password test of an encrypted entry, so that guessing passwords
// against an archive is slow.
constexpr std::chrono::milliseconds kPasswordTestDelay{256};

// The block header; bytes 4-7, 12-15 and 44-49 are not read.
struct OwnFormatHeader
{
    std::uint32_t blockSize = 0; // uncompressed bytes of every block but the last
    std::uint32_t totalSize = 0; // uncompressed bytes of the entry
    std::uint32_t blockCount = 0;
    std::uint8_t blockMethod = 0;
    bool compressed = false;
    std::uint16_t cipherCode = kOwnFormatNotEncrypted;
    std::uint32_t checkCrc = 0; // CRC-32 of the check block after decryption
    std::array<std::uint8_t, 16> checkBlock{};

    static OwnFormatHeader parse(const std::uint8_t* bytes);
    bool encrypted() const { return cipherCode != kOwnFormatNotEncrypted; }
};

// Whether an entry with this header can decode to statedSize bytes from dataSize bytes of data at
// all: its blocks fit the data, the block sizes add up to the total, the total is the stated size
// and each block can be decoded here. One that cannot fails before any password is asked for.
bool OwnFormatHeaderCanBeRight(const OwnFormatHeader& header, std::uint64_t statedSize, std::uint64_t dataSize);

// Receives decompressed bytes in chunks; false stops the decompression.
using BlockOutput = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// Decompresses one block: a complete zlib stream (method 0) or bzip2 stream (method 1) of length
// bytes, handed to output chunk by chunk in a buffer of fixed size, so that memory stays the same
// whatever a header claims. True when the stream ends with exactly expected bytes. An empty input,
// a result of 0 bytes, a damaged stream, input that ends first, output beyond expected and every
// other method fail; PPMd blocks (method 2) are not decoded here and fail too.
bool DecompressOwnFormatBlock(std::uint8_t method, const std::uint8_t* bytes, std::size_t length,
                              std::uint64_t expected, const BlockOutput& output);

enum class PasswordAnswer {
    Retry, // a new password was given
    Skip,  // the question was cancelled: skip the entry
    Fail,  // no question may be asked: the entry fails
};

using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

// What the reader takes from the component around it.
struct OwnFormatHooks
{
    std::function<const SecureString&()> password; // the password to try now
    std::function<PasswordAnswer()> askPassword;   // after a password that does not fit
    ChunkProgress progress;                        // before each block: bytes of the entry done, in all
    MonotonicClock clock;                          // times the delay before the first password test
};

// Decodes the own-format entry whose dataSize bytes of data start at position into output, whose
// limit is the entry's stated size. An encrypted entry first spends kPasswordTestDelay decrypting
// its check block, then tests the password (its check block must decrypt to its check CRC) and asks
// for another one until it fits. Every block is read, decrypted, decompressed and written in turn;
// no block is read whose length runs past the entry's data or past what its stated size can still
// compress to. Failed for damaged data; the caller checks the size and CRC-32 of what was written.
// Read errors of the archive throw IoError.
DecodeStatus ReadOwnFormatEntry(const ArchiveFile& archive, std::uint64_t position, std::uint64_t dataSize,
                                EntryOutput& output, const OwnFormatHooks& hooks);

} // namespace tarvonel
