#pragma once

#include "platform/RandomSource.h"
#include "platform/SecureString.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvonel {

enum TLbCipherMode { cmECB = 0, cmCBC = 1 };
enum TLbKeySizeRDL { ks128 = 0, ks192 = 1, ks256 = 2 };

// The string cipher: AES over a byte string with a final count block, as Base64 text. The key comes
// from a pass phrase through PassphraseDigest. ECB is deterministic; CBC puts a random first block in
// front, so two encryptions of one text differ.
class TLbRijndael
{
public:
    explicit TLbRijndael(TLbCipherMode mode = cmCBC, TLbKeySizeRDL keySize = ks256,
                         RandomSource& random = systemRandom());
    ~TLbRijndael();
    TLbRijndael(const TLbRijndael&) = delete;
    TLbRijndael& operator=(const TLbRijndael&) = delete;

    TLbCipherMode CipherMode() const { return m_mode; }
    void SetCipherMode(TLbCipherMode mode) { m_mode = mode; }
    TLbKeySizeRDL KeySize() const { return m_keySize; }
    int KeyByteCount() const;

    // Keeps the whole 32-byte digest of the pass phrase, so that a later key size change takes the
    // right prefix of the last pass phrase's digest and never stale bytes.
    void GenerateKey(std::string_view passphrase);
    void SetKeySize(TLbKeySizeRDL keySize) { m_keySize = keySize; }

    std::string EncryptString(std::string_view plain) const;
    // Raises ECipherException "Invalid file format" or Exception "Invalid Base64 Character".
    SecureString DecryptString(std::string_view cipherText) const;

private:
    TLbCipherMode m_mode;
    TLbKeySizeRDL m_keySize;
    RandomSource& m_random;
    std::array<std::uint8_t, 32> m_key{};
    bool m_keyed = false;
};

} // namespace tarvonel
