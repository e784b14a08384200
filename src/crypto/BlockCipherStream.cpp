#include "BlockCipherStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarvonel::blockstream {

namespace {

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
    std::vector<std::uint8_t> m_bytes;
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

void encrypt(TDCP_blockcipher& cipher, const BlockKey& key, ByteSource& in, ByteSink& out, const Progress& progress)
{
    WipeOnExit wipe{cipher};
    const Header header = begin(cipher, key);
    out.write(header.data(), header.size());
    SecureBuffer chunk(kChunkSize);
    std::uint64_t done = 0;
    for (;;) {
        const std::size_t got = readFully(in, chunk.data(), kChunkSize);
        if (got == 0)
            break;
        cipher.EncryptCBC(chunk.data(), chunk.data(), got);
        out.write(chunk.data(), got);
        done += got;
        if (progress)
            progress(done);
        if (got < kChunkSize)
            break;
    }
}

bool decrypt(TDCP_blockcipher& cipher, const BlockKey& key, ByteSource& in, ByteSink& out, const Progress& progress)
{
    WipeOnExit wipe{cipher};
    Header stored;
    if (readFully(in, stored.data(), stored.size()) != stored.size())
        return false;
    if (begin(cipher, key) != stored)
        return false;
    SecureBuffer chunk(kChunkSize);
    std::uint64_t done = 0;
    for (;;) {
        const std::size_t got = readFully(in, chunk.data(), kChunkSize);
        if (got == 0)
            break;
        cipher.DecryptCBC(chunk.data(), chunk.data(), got);
        out.write(chunk.data(), got);
        done += got;
        if (progress)
            progress(done);
        if (got < kChunkSize)
            break;
    }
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

} // namespace tarvonel::blockstream
