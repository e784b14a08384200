/*
 * Decodes one entry of the block format into an output, with one block in memory at a time.
 * ReadOwnFormatEntry parses the header and turns away an impossible one before a password is asked
 * for, lets testPassword settle on a password, then takes the blocks in order.
 * DecompressOwnFormatBlock sends a compressed block through inflateBlock or bunzipBlock, and a
 * ChunkCounter passes their chunks on and holds them to the expected length. The size arithmetic
 * in the block loop leans on the header checks, so those have to run first.
 */
#include "archive/OwnFormatReader.h"

#include "archive/OwnFormatCiphers.h"
#include "archive/ZipCrypt.h"
#include "archive/ZipHeaders.h"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarvonel {

namespace {

constexpr std::size_t kOutputChunk = 0x10000;

// The most a compressed block can take for its uncompressed bytes: bzip2 grows incompressible
// data by about 1% and 600 bytes, zlib by far less.
std::uint64_t maxCompressedSize(std::uint64_t expected)
{
    // For 65536 expected bytes this allows 65536 + 1024 + 1024 = 67584. The flat 1024 matters for
    // small blocks, where the sixty-fourth is next to nothing.
    return expected + expected / 64 + 1024;
}

// Owns the inflate state, so that each return path of inflateBlock releases it. The stream may be
// used only when ok() is true.
class ZlibInflate
{
public:
    ZlibInflate() { m_ok = inflateInit(&m_stream) == Z_OK; }
    ~ZlibInflate()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    // zlib's internal state points back to the z_stream it was set up with, so the object has to
    // stay where it is.
    ZlibInflate(const ZlibInflate&) = delete;
    ZlibInflate& operator=(const ZlibInflate&) = delete;
    bool ok() const { return m_ok; }
    z_stream& stream() { return m_stream; }

private:
    // Zeroed because inflateInit reads the allocator fields, and null ones select zlib's own
    // allocator.
    z_stream m_stream{};
    bool m_ok = false;
};

// The same ownership for bzip2, whose state also keeps a pointer to its bz_stream, hence no
// copying here either.
class Bzip2Decompress
{
public:
    // No verbose output, normal-memory mode.
    Bzip2Decompress() { m_ok = BZ2_bzDecompressInit(&m_stream, 0, 0) == BZ_OK; }
    ~Bzip2Decompress()
    {
        if (m_ok)
            BZ2_bzDecompressEnd(&m_stream);
    }
    Bzip2Decompress(const Bzip2Decompress&) = delete;
    Bzip2Decompress& operator=(const Bzip2Decompress&) = delete;
    bool ok() const { return m_ok; }
    bz_stream& stream() { return m_stream; }

private:
    bz_stream m_stream{};
    bool m_ok = false;
};

// Hands out a chunk of output, never letting the block pass its expected length.
class ChunkCounter
{
public:
    // Only a reference to output is kept, so the function object must outlive the counter.
    ChunkCounter(std::uint64_t expected, const BlockOutput& output) : m_expected(expected), m_output(output) {}
    bool Put(const std::uint8_t* data, std::size_t size)
    {
        // A decoder call may take input without producing anything yet; that is no failure.
        if (size == 0)
            return true;
        // The subtraction cannot wrap, since m_produced never passes m_expected. With 100 bytes
        // expected and 90 produced, a chunk of 11 is refused before any of it reaches the output.
        if (size > m_expected - m_produced)
            return false;
        m_produced += size;
        return m_output(data, size);
    }
    bool Complete() const { return m_produced == m_expected; }

private:
    std::uint64_t m_expected;
    std::uint64_t m_produced = 0;
    const BlockOutput& m_output;
};

// Refills one chunk buffer until the stream ends. The length must fit zlib's uInt, which
// DecompressOwnFormatBlock checks before it calls.
bool inflateBlock(const std::uint8_t* bytes, std::size_t length, ChunkCounter& counter)
{
    ZlibInflate inflater;
    if (!inflater.ok())
        return false;
    z_stream& s = inflater.stream();
    std::vector<std::uint8_t> chunk(kOutputChunk);
    s.next_in = const_cast<std::uint8_t*>(bytes);
    s.avail_in = static_cast<uInt>(length);
    for (;;) {
        s.next_out = chunk.data();
        s.avail_out = static_cast<uInt>(chunk.size());
        const int ret = inflate(&s, Z_NO_FLUSH);
        // Handed on before ret is looked at, because the call that reports Z_STREAM_END can also
        // deliver the last bytes.
        if (!counter.Put(chunk.data(), chunk.size() - s.avail_out))
            return false;
        if (ret == Z_STREAM_END)
            return true;
        // Z_BUF_ERROR: the input ended before the stream did.
        if (ret != Z_OK)
            return false;
    }
}

bool bunzipBlock(const std::uint8_t* bytes, std::size_t length, ChunkCounter& counter)
{
    Bzip2Decompress decompressor;
    if (!decompressor.ok())
        return false;
    bz_stream& s = decompressor.stream();
    std::vector<std::uint8_t> chunk(kOutputChunk);
    s.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes));
    s.avail_in = static_cast<unsigned>(length);
    for (;;) {
        s.next_out = reinterpret_cast<char*>(chunk.data());
        s.avail_out = static_cast<unsigned>(chunk.size());
        const int ret = BZ2_bzDecompress(&s);
        const std::size_t produced = chunk.size() - s.avail_out;
        if (!counter.Put(chunk.data(), produced))
            return false;
        if (ret == BZ_STREAM_END)
            return true;
        if (ret != BZ_OK)
            return false;
        // BZ2_bzDecompress goes on returning BZ_OK when its input runs out, so a cut-off stream
        // shows only as no input left and nothing produced; without this test the loop would not
        // end. Input used up alone is not enough, as more output may still wait inside the
        // decoder.
        if (s.avail_in == 0 && produced == 0)
            return false;
    }
}

// Spends the delay, then tests passwords until one fits the check block.
DecodeStatus testPassword(const OwnFormatHeader& header, const OwnFormatHooks& hooks)
{
    std::array<std::uint8_t, 16> work{};
    const auto wiped = [&](DecodeStatus status) {
        secureWipe(work.data(), work.size());
        return status;
    };
    // The result of these decryptions is not looked at: they only take time.
    const auto start = hooks.clock();
    // The body runs at least once, and the clock is read after each decryption.
    do {
        work = header.checkBlock;
        DecryptOwnFormatBlock(header.cipherCode, work.data(), work.size(), hooks.password().view());
    } while (hooks.clock() - start < kPasswordTestDelay);

    // Each round starts again from the stored check block, since decryption overwrites work, and
    // fetches the password anew because askPassword may have changed it.
    for (;;) {
        work = header.checkBlock;
        if (!DecryptOwnFormatBlock(header.cipherCode, work.data(), work.size(), hooks.password().view()))
            return wiped(DecodeStatus::Failed);
        if (~Crc32Update(0xFFFFFFFFu, work.data(), work.size()) == header.checkCrc)
            return wiped(DecodeStatus::Ok);
        switch (hooks.askPassword()) {
        // Leaves only the switch; the loop then tests the new password without spending the delay
        // again.
        case PasswordAnswer::Retry:
            break;
        case PasswordAnswer::Skip:
            return wiped(DecodeStatus::Skipped);
        case PasswordAnswer::Fail:
            return wiped(DecodeStatus::Failed);
        }
    }
}

} // namespace

// Reads fixed offsets without knowing the length, so the caller must supply all
// kOwnFormatHeaderSize bytes. The check block fills bytes 28 to 43.
OwnFormatHeader OwnFormatHeader::parse(const std::uint8_t* bytes)
{
    OwnFormatHeader h;
    h.blockSize = zip::get32(bytes);
    h.totalSize = zip::get32(bytes + 8);
    h.blockCount = zip::get32(bytes + 16);
    h.blockMethod = bytes[20];
    h.compressed = bytes[21] != 0;
    h.cipherCode = zip::get16(bytes + 22);
    h.checkCrc = zip::get32(bytes + 24);
    std::memcpy(h.checkBlock.data(), bytes + 28, h.checkBlock.size());
    return h;
}

bool OwnFormatHeaderCanBeRight(const OwnFormatHeader& header, std::uint64_t statedSize, std::uint64_t dataSize)
{
    if (dataSize < kOwnFormatHeaderSize)
        return false;
    const std::uint64_t count = header.blockCount;
    const std::uint64_t room = dataSize - kOwnFormatHeaderSize;
    // Each block carries its 4-byte length, a compressed one at least one byte of data besides.
    if (count * (header.compressed ? 5 : 4) > room)
        return false;
    // Without blocks only an empty entry is right; totalSize is not compared in this case.
    if (count == 0)
        return statedSize == 0;
    if (header.totalSize != statedSize)
        return false;
    // The bytes of all blocks but the last; two 32-bit factors cannot overflow 64 bits. Three
    // blocks with a block size of 65536 and a total of 150000 give 131072, which leaves 18928 for
    // the last. Keeping this within totalSize stops that subtraction in ReadOwnFormatEntry from
    // wrapping.
    const std::uint64_t before = (count - 1) * header.blockSize;
    if (before > header.totalSize)
        return false;
    // Stored blocks need their own size plus the length fields: 150000 bytes in three blocks take
    // 150012 after the header.
    if (!header.compressed)
        return 4 * count + header.totalSize <= room;
    if (header.blockMethod != kBlockMethodZlib && header.blockMethod != kBlockMethodBzip2)
        return false;
    // A compressed block of 0 bytes never decodes.
    return header.totalSize > before && (count == 1 || header.blockSize > 0);
}

bool DecompressOwnFormatBlock(std::uint8_t method, const std::uint8_t* bytes, std::size_t length,
                              std::uint64_t expected, const BlockOutput& output)
{
    // The upper limit on length lets the decoders hold it in their 32-bit avail_in.
    if (length == 0 || expected == 0 || length > 0xFFFFFFFFu)
        return false;
    ChunkCounter counter(expected, output);
    bool ended = false;
    if (method == kBlockMethodZlib)
        ended = inflateBlock(bytes, length, counter);
    else if (method == kBlockMethodBzip2)
        ended = bunzipBlock(bytes, length, counter);
    // The counter only stops output that is too long, so a stream that ends early is caught by
    // Complete().
    return ended && counter.Complete();
}

DecodeStatus ReadOwnFormatEntry(const ArchiveFile& archive, std::uint64_t position, std::uint64_t dataSize,
                                EntryOutput& output, const OwnFormatHooks& hooks)
{
    std::uint8_t headerBytes[kOwnFormatHeaderSize];
    if (dataSize < kOwnFormatHeaderSize || !archive.readExactAt(position, headerBytes, sizeof headerBytes))
        return DecodeStatus::Failed;
    const OwnFormatHeader header = OwnFormatHeader::parse(headerBytes);
    if (!OwnFormatHeaderCanBeRight(header, output.limit(), dataSize))
        return DecodeStatus::Failed;

    if (header.encrypted()) {
        const DecodeStatus status = testPassword(header, hooks);
        if (status != DecodeStatus::Ok)
            return status;
    }

    const BlockOutput put = [&](const std::uint8_t* data, std::size_t size) { return output.put(data, size); };
    std::vector<std::uint8_t> block;
    // Counted from the start of the header. It never passes dataSize, because each length is
    // checked before it is added, and the subtractions in the loop depend on that.
    std::uint64_t consumed = kOwnFormatHeaderSize;
    std::uint64_t written = 0;
    for (std::uint32_t i = 0; i < header.blockCount; ++i) {
        // The progress hook may be empty. Cancelling here leaves the earlier blocks in the output.
        if (hooks.progress && !hooks.progress(consumed, dataSize))
            return DecodeStatus::Cancelled;
        std::uint8_t lengthBytes[4];
        if (dataSize - consumed < sizeof lengthBytes ||
            !archive.readExactAt(position + consumed, lengthBytes, sizeof lengthBytes))
            return DecodeStatus::Failed;
        consumed += sizeof lengthBytes;
        const std::uint32_t n = zip::get32(lengthBytes);
        const std::uint64_t expected = i + 1 == header.blockCount ? header.totalSize - written : header.blockSize;
        const std::uint64_t most = header.compressed ? maxCompressedSize(expected) : expected;
        // Checked before the buffer is resized, so that a damaged length cannot demand memory
        // beyond what the entry's data and the block's size allow.
        if (n > dataSize - consumed || n > most || (!header.compressed && n != expected))
            return DecodeStatus::Failed;

        block.resize(n);
        if (!archive.readExactAt(position + consumed, block.data(), n))
            return DecodeStatus::Failed;
        // A block that does not decrypt fails in what follows, or at the final check.
        if (header.encrypted())
            DecryptOwnFormatBlock(header.cipherCode, block.data(), n, hooks.password().view());
        if (header.compressed) {
            if (!DecompressOwnFormatBlock(header.blockMethod, block.data(), n, expected, put))
                return DecodeStatus::Failed;
        } else if (n > 0 && !output.put(block.data(), n)) {
            return DecodeStatus::Failed;
        }
        // Both branches have delivered exactly expected bytes by now, so written matches what the
        // output received.
        written += expected;
        consumed += n;
    }
    return DecodeStatus::Ok;
}

} // namespace tarvonel
