/*
 * Turns file data into the deflated, optionally encrypted data of a ZIP entry and back, one chunk
 * at a time. Packing sums the bytes with CRC-32, deflates them, encrypts the result in place and
 * hands it to the sink; unpacking decrypts, inflates and passes the bytes to EntryOutput, which
 * counts and sums them. The cipher keys are running state: they must pass over the 12 header bytes
 * first and then over each data byte once, in order. Packing reports trouble by exceptions,
 * unpacking mainly by a status value.
 */
#include "archive/ZipEntryCoder.h"

#include "archive/ArchiveError.h"
#include "platform/SecureString.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarvonel {

namespace {

constexpr std::uint64_t kMaxField = 0xFFFFFFFFu;
constexpr std::size_t kInflateInputChunk = 0x100000;
constexpr std::size_t kInflateOutputBuffer = 0x40000;

// Owns a zlib stream and ends it however the coding ends.
class DeflateStream
{
public:
    // When deflateInit fails the constructor throws, so the destructor does not run and deflateEnd
    // is not called.
    explicit DeflateStream(int level)
    {
        if (deflateInit(&m_stream, level) != Z_OK)
            throw ECompressionError();
    }
    ~DeflateStream() { deflateEnd(&m_stream); }
    // zlib's internal state points back to its z_stream, so a plain copy of the object would not
    // work.
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
    z_stream* operator->() { return &m_stream; }
    z_stream* get() { return &m_stream; }

private:
    z_stream m_stream{};
};

class InflateStream
{
public:
    // A failure is kept in m_ok and not thrown, because a stored entry does not need the stream;
    // InflateEntryData asks ok() only when it has to inflate.
    InflateStream() { m_ok = inflateInit(&m_stream) == Z_OK; }
    ~InflateStream()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    bool ok() const { return m_ok; }
    z_stream* operator->() { return &m_stream; }
    z_stream* get() { return &m_stream; }

private:
    z_stream m_stream{};
    bool m_ok = false;
};

void readChunk(const ArchiveFile& source, std::uint64_t offset, std::uint8_t* buffer, std::size_t size)
{
    if (!source.readExactAt(offset, buffer, size))
        throw IoError("Read error: the file ended before its size");
}

} // namespace

// The size also shapes the output, since DeflateEntryData flushes after each chunk: for a file
// longer than a chunk, another size gives other compressed bytes.
std::size_t DeflateChunkSize(std::uint8_t compressionMode)
{
    if (compressionMode >= 1 && compressionMode <= 3)
        return 0x80000;
    if (compressionMode >= 7 && compressionMode <= 9)
        return 0x180000;
    return 0x100000;
}

ZipCryptKeys WriteEncryptionHeader(std::string_view password, std::uint32_t crc32, ByteSink& archive,
                                   RandomSource& random)
{
    std::uint8_t header[kEncryptionHeaderSize];
    for (std::size_t i = 0; i < 10; ++i)
        header[i] = static_cast<std::uint8_t>(random.uniform(0x7FFFFFFFu) & 0xFF);
    // The two high bytes of the CRC let a reader check the password: 0x12345678 puts 0x34 here and
    // 0x12 into the last byte.
    header[10] = static_cast<std::uint8_t>(crc32 >> 16);
    header[11] = static_cast<std::uint8_t>(crc32 >> 24);
    ZipCryptKeys keys = ZipCryptInitKeys(password);
    ZipCryptEncrypt(keys, header, sizeof header);
    archive.write(header, sizeof header);
    return keys;
}

bool ReadEncryptionHeader(const ArchiveFile& archive, std::uint64_t position, std::string_view password,
                          std::uint32_t crc32, ZipCryptKeys& keys)
{
    std::uint8_t header[kEncryptionHeaderSize];
    if (!archive.readExactAt(position, header, sizeof header))
        return false;
    keys = ZipCryptInitKeys(password);
    ZipCryptDecryptHeader(keys, header);
    // Only one byte is compared, so about one wrong password in 256 fits as well; true means that
    // the password may be right.
    const bool fits = header[11] == static_cast<std::uint8_t>(crc32 >> 24);
    secureWipe(header, sizeof header);
    return fits;
}

DeflatedEntry DeflateEntryData(const ArchiveFile& source, std::uint64_t size, std::uint8_t level,
                               std::string_view password, ByteSink& archive, RandomSource& random,
                               const ChunkProgress& progress)
{
    const bool encrypted = !password.empty();
    DeflatedEntry result;
    result.uncompressedSize = size;

    if (size == 0) {
        // A copy, because encryption works in place. The CRC-32 of no bytes is 0, the value passed
        // for the header.
        std::uint8_t data[sizeof kEmptyDeflateStream];
        std::memcpy(data, kEmptyDeflateStream, sizeof data);
        result.compressedSize = sizeof data;
        if (encrypted) {
            ZipCryptKeys keys = WriteEncryptionHeader(password, 0, archive, random);
            ZipCryptEncrypt(keys, data, sizeof data);
            result.compressedSize += kEncryptionHeaderSize;
        }
        archive.write(data, sizeof data);
        return result;
    }

    const std::size_t chunk = DeflateChunkSize(level);
    std::vector<std::uint8_t> input(static_cast<std::size_t>(std::min<std::uint64_t>(chunk, size)));

    std::uint32_t headerCrc = 0xFFFFFFFFu;
    ZipCryptKeys keys;
    std::uint64_t written = 0;
    // The header stands before the data but holds part of its CRC, so an encrypted file is read
    // twice: here for the CRC and below for packing.
    if (encrypted) {
        for (std::uint64_t done = 0; done < size;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, size - done));
            readChunk(source, done, input.data(), n);
            headerCrc = Crc32Update(headerCrc, input.data(), n);
            done += n;
        }
        keys = WriteEncryptionHeader(password, ~headerCrc, archive, random);
        written = kEncryptionHeaderSize;
    }

    DeflateStream stream(level);
    // One deflate call takes a whole chunk: the output space is at least the chunk plus a tenth
    // plus 12 bytes, rounded up to 256.
    const std::size_t outputSize = (input.size() + input.size() / 10 + 12 + 255) / 256 * 256;
    std::vector<std::uint8_t> output(outputSize);
    // deflate begins with a 2-byte zlib header that a ZIP entry does not carry. The count runs
    // across calls, so both bytes are dropped even if they arrive separately; the Adler-32 at the
    // end is kept.
    std::size_t zlibHeaderLeft = 2;
    std::uint32_t crc = 0xFFFFFFFFu;

    for (std::uint64_t done = 0; done < size;) {
        if (progress && !progress(done, size))
            throw EntryCancelled{};
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, size - done));
        readChunk(source, done, input.data(), n);
        crc = Crc32Update(crc, input.data(), n);
        const bool last = done + n == size;
        // Z_SYNC_FLUSH brings out everything for this chunk before the input buffer is refilled;
        // Z_FINISH also ends the stream.
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        stream->next_in = input.data();
        stream->avail_in = static_cast<uInt>(n);
        for (;;) {
            stream->next_out = output.data();
            stream->avail_out = static_cast<uInt>(output.size());
            const int ret = deflate(stream.get(), flush);
            if (ret != Z_OK && ret != Z_STREAM_END)
                throw ECompressionError();
            std::uint8_t* produced = output.data();
            std::size_t length = output.size() - stream->avail_out;
            const std::size_t skip = std::min(zlibHeaderLeft, length);
            produced += skip;
            length -= skip;
            zlibHeaderLeft -= skip;
            if (encrypted)
                ZipCryptEncrypt(keys, produced, length);
            written += length;
            // written includes the encryption header, and the test comes before the write because
            // the ZIP size field has 32 bits.
            if (written > kMaxField)
                throw EntryTooLarge{};
            archive.write(produced, length);
            // Space left over means that deflate has nothing more to give for this chunk. The last
            // chunk goes on until Z_STREAM_END, which may take another call.
            if (last ? ret == Z_STREAM_END : stream->avail_out != 0)
                break;
        }
        done += n;
    }
    // Both passes must have seen the same bytes, or the check bytes already written would belong
    // to other data.
    if (encrypted && crc != headerCrc)
        throw IoError("Read error: the file changed while it was read");
    result.crc32 = ~crc;
    result.compressedSize = written;
    return result;
}

bool EntryOutput::put(const std::uint8_t* data, std::size_t size)
{
    // Subtracting avoids the overflow that m_written + size could have. With a limit of 100 and 90
    // bytes written, a piece of 11 is refused whole.
    if (size > m_limit - m_written)
        return false;
    m_sink.write(data, size);
    m_crc = Crc32Update(m_crc, data, size);
    m_written += size;
    return true;
}

DecodeStatus InflateEntryData(const ArchiveFile& archive, std::uint64_t position, std::uint64_t dataSize,
                              std::uint16_t method, ZipCryptKeys* keys, EntryOutput& output,
                              const ChunkProgress& progress)
{
    std::vector<std::uint8_t> input(static_cast<std::size_t>(std::min<std::uint64_t>(kInflateInputChunk, dataSize)));
    // Method 0 with a data size other than the limit is not copied but goes through inflate.
    const bool stored = method == 0 && dataSize == output.limit();

    InflateStream stream;
    std::vector<std::uint8_t> buffer;
    if (!stored) {
        if (!stream.ok())
            return DecodeStatus::Failed;
        // The entry data lacks a zlib header; give it one so that zlib also checks the Adler-32
        // that follows the system's own streams. Plain raw deflate of other writers simply ends.
        static const std::uint8_t zlibHeader[2] = {0x78, 0x01};
        buffer.resize(kInflateOutputBuffer);
        stream->next_in = const_cast<std::uint8_t*>(zlibHeader);
        stream->avail_in = sizeof zlibHeader;
        stream->next_out = buffer.data();
        stream->avail_out = static_cast<uInt>(buffer.size());
        if (inflate(stream.get(), Z_NO_FLUSH) != Z_OK)
            return DecodeStatus::Failed;
    }

    for (std::uint64_t consumed = 0; consumed < dataSize;) {
        if (progress && !progress(consumed, dataSize))
            return DecodeStatus::Cancelled;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(input.size(), dataSize - consumed));
        if (!archive.readExactAt(position + consumed, input.data(), n))
            return DecodeStatus::Failed;
        // position and dataSize must leave out the encryption header, and keys must already have
        // passed over it, as they have after ReadEncryptionHeader.
        if (keys != nullptr)
            ZipCryptDecrypt(*keys, input.data(), n);
        consumed += n;

        if (stored) {
            if (!output.put(input.data(), n))
                return DecodeStatus::Failed;
            continue;
        }
        stream->next_in = input.data();
        stream->avail_in = static_cast<uInt>(n);
        for (;;) {
            stream->next_out = buffer.data();
            stream->avail_out = static_cast<uInt>(buffer.size());
            const int ret = inflate(stream.get(), Z_NO_FLUSH);
            const std::size_t have = buffer.size() - stream->avail_out;
            // The output is delivered before ret is examined, since the call that ends the stream
            // can also bring its last bytes.
            if (have != 0 && !output.put(buffer.data(), have))
                return DecodeStatus::Failed;
            if (ret == Z_STREAM_END)
                return DecodeStatus::Ok;
            // Not a failure here: inflate could make no progress, and the next chunk supplies more
            // input.
            if (ret == Z_BUF_ERROR)
                break;
            if (ret != Z_OK)
                return DecodeStatus::Failed;
            // A full buffer may hide more pending output, so the loop goes on even when the input
            // is used up.
            if (stream->avail_in == 0 && stream->avail_out != 0)
                break;
        }
    }
    // Reached when the data runs out without Z_STREAM_END, as raw deflate without an Adler-32
    // does. Ok then does not say that the output reached its limit.
    return DecodeStatus::Ok;
}

} // namespace tarvonel
