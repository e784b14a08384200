#pragma once

#include "BlockCipher.h"
#include "BlockKey.h"
#include "platform/ByteIo.h"
#include "platform/SecureString.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvonel {

// The block-cipher stream of every protected file: a 32-byte key-check header (the key encrypted
// under itself), then the data as one CBC chain from the key's initial vector, as long as the data.
namespace blockstream {

constexpr std::size_t kChunkSize = 8192;
constexpr std::size_t kHeaderSize = 32;
using Header = std::array<std::uint8_t, kHeaderSize>;

// Called after every chunk with the number of data bytes done so far.
using Progress = std::function<void(std::uint64_t done)>;

// Keys the cipher (256 bits, no initial vector) and computes the header; the chain is left reset.
Header begin(TDCP_blockcipher& cipher, const BlockKey& key);
// The header alone; the cipher is wiped at the end.
Header keyCheckHeader(TDCP_blockcipher& cipher, const BlockKey& key);

// Writes the header and the encrypted data; the cipher is wiped at the end, also on failure.
void encrypt(TDCP_blockcipher& cipher, const BlockKey& key, ByteSource& in, ByteSink& out,
             const Progress& progress = {});

// Reads and checks the header, then writes the decrypted data. Returns false, writing nothing, when
// the input is shorter than the header or the header is not this key's under this cipher. The cipher
// is wiped at the end, also on failure.
bool decrypt(TDCP_blockcipher& cipher, const BlockKey& key, ByteSource& in, ByteSink& out,
             const Progress& progress = {});

// encrypt and decrypt over memory, with the same wipe of the cipher on every way out.
std::string encryptBuffer(TDCP_blockcipher& cipher, const BlockKey& key, std::string_view plain);
std::optional<SecureString> decryptBuffer(TDCP_blockcipher& cipher, const BlockKey& key, std::string_view file);

// The same over one buffer that holds the whole file, header first, with no second copy: encrypt
// writes the header over the first kHeaderSize bytes and encrypts the rest where it lies; decrypt
// checks the header and decrypts the rest where it lies (false, and the buffer unchanged, when the
// buffer is shorter than the header or the header is not this key's). The cipher is wiped at the end.
void encryptInPlace(TDCP_blockcipher& cipher, const BlockKey& key, std::uint8_t* file, std::size_t size);
bool decryptInPlace(TDCP_blockcipher& cipher, const BlockKey& key, std::uint8_t* file, std::size_t size);

} // namespace blockstream
} // namespace tarvonel
