#include "BlockCipherStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tarvonel::blockstream {

namespace {

constexpr std::size_t kDirectRun = 16 * kChunkSize;

// Wipes the cipher however the operation ends.
struct WipeOnExit
{
    TDCP_blockcipher& cipher;
    ~WipeOnExit() { cipher.Wipe(); }
};

class SecureBuffer
{
public:
    explicit SecureBuffer(std::size_t size) : m_bytes(size) {}
    ~SecureBuffer() { secureWipe(m_bytes.data(), m_bytes.size()); }
    std::uint8_t* data() { return m_bytes.data(); }

private:
    std::vector<std::uint8_t, WipingAllocator<std::uint8_t>> m_bytes;
};

} // namespace

Header begin(TDCP_blockcipher& cipher, const BlockKey& key)
{
    cipher.Init(key.data(), std::min(256, cipher.MaxKeySize()));
    Header header;
    std::memcpy(header.data(), key.data(), kHeaderSize);
    cipher.EncryptCBC(header.data(), header.data(), kHeaderSize);
    cipher.Reset();
    return header;
}

Header keyCheckHeader(TDCP_blockcipher& cipher, const BlockKey& key)
{
    WipeOnExit wipe{cipher};
    return begin(cipher, key);
}

// Runs the chain over the data in chunks, without copies where the source and sink are in memory.
template <typename Transform>
void runChunks(ByteSource& in, ByteSink& out, const Progress& progress, Transform transform)
{
    SecureBuffer chunk(kChunkSize);
    SecureBuffer result(kChunkSize);
    std::uint64_t done = 0;
    for (;;) {
        // Data already in memory runs in longer stretches of whole chunks: the chain does not depend on
        // how it is cut, and the cipher's per-call cost no longer counts.
        const std::uint8_t* data = nullptr;
        std::size_t got = 0;
        std::size_t asked = kChunkSize;
        if (const auto direct = in.readInPlace(kDirectRun); !direct.empty()) {
            data = direct.data();
            got = direct.size();
            asked = kDirectRun;
        } else {
            got = readFully(in, chunk.data(), kChunkSize);
            data = chunk.data();
        }
        if (got == 0)
            break;
        if (std::uint8_t* target = out.writeInPlace(got)) {
            transform(data, target, got);
        } else {
            for (std::size_t at = 0; at < got; at += kChunkSize) {
                const std::size_t n = std::min(kChunkSize, got - at);
                transform(data + at, result.data(), n);
                out.write(result.data(), n);
            }
        }
        if (progress) {
            for (std::size_t at = kChunkSize; at < got; at += kChunkSize)
                progress(done + at);
            progress(done + got);
        }
        done += got;
        // Only the last piece can be short: it ends the data.
        if (got < asked)
            break;
    }
}

void encrypt(TDCP_blockcipher& cipher, const BlockKey& key, ByteSource& in, ByteSink& out, const Progress& progress)
{
    WipeOnExit wipe{cipher};
    const Header header = begin(cipher, key);
    out.write(header.data(), header.size());
    runChunks(in, out, progress,
              [&](const std::uint8_t* from, std::uint8_t* to, std::size_t size) { cipher.EncryptCBC(from, to, size); });
}

bool decrypt(TDCP_blockcipher& cipher, const BlockKey& key, ByteSource& in, ByteSink& out, const Progress& progress)
{
    WipeOnExit wipe{cipher};
    Header stored;
    if (readFully(in, stored.data(), stored.size()) != stored.size())
        return false;
    if (begin(cipher, key) != stored)
        return false;
    runChunks(in, out, progress,
              [&](const std::uint8_t* from, std::uint8_t* to, std::size_t size) { cipher.DecryptCBC(from, to, size); });
    return true;
}

std::string encryptBuffer(TDCP_blockcipher& cipher, const BlockKey& key, std::string_view plain)
{
    WipeOnExit wipe{cipher};
    const Header header = begin(cipher, key);
    std::string file(kHeaderSize + plain.size(), '\0');
    std::memcpy(file.data(), header.data(), kHeaderSize);
    auto* data = reinterpret_cast<std::uint8_t*>(file.data()) + kHeaderSize;
    const auto* src = reinterpret_cast<const std::uint8_t*>(plain.data());
    // The chain runs on from chunk to chunk, so one call over the whole buffer gives the same bytes.
    cipher.EncryptCBC(src, data, plain.size());
    return file;
}

std::optional<SecureString> decryptBuffer(TDCP_blockcipher& cipher, const BlockKey& key, std::string_view file)
{
    WipeOnExit wipe{cipher};
    if (file.size() < kHeaderSize)
        return std::nullopt;
    Header stored;
    std::memcpy(stored.data(), file.data(), kHeaderSize);
    if (begin(cipher, key) != stored)
        return std::nullopt;
    SecureString plain(file.size() - kHeaderSize, '\0');
    cipher.DecryptCBC(reinterpret_cast<const std::uint8_t*>(file.data()) + kHeaderSize, plain.bytes(), plain.size());
    return plain;
}

void encryptInPlace(TDCP_blockcipher& cipher, const BlockKey& key, std::uint8_t* file, std::size_t size)
{
    WipeOnExit wipe{cipher};
    if (size < kHeaderSize)
        throw std::invalid_argument("The buffer has no room for the header");
    const Header header = begin(cipher, key);
    std::memcpy(file, header.data(), kHeaderSize);
    cipher.EncryptCBC(file + kHeaderSize, file + kHeaderSize, size - kHeaderSize);
}

bool decryptInPlace(TDCP_blockcipher& cipher, const BlockKey& key, std::uint8_t* file, std::size_t size)
{
    WipeOnExit wipe{cipher};
    if (size < kHeaderSize)
        return false;
    const Header header = begin(cipher, key);
    if (std::memcmp(header.data(), file, kHeaderSize) != 0)
        return false;
    cipher.DecryptCBC(file + kHeaderSize, file + kHeaderSize, size - kHeaderSize);
    return true;
}

} // namespace tarvonel::blockstream
