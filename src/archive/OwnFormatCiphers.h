#pragma once

#include "archive/RijndaelVariant.h"
#include "archive/TwofishVariant.h"
#include "crypto/Errors.h"
#include "platform/SecureString.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace CryptoPP {
class BlockTransformation;
}

namespace tarvonel {

using WipedBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

namespace ownformat {

// Failures of the archive ciphers, with their error code; the string cipher has a class of the same
// name in the enclosing namespace.
class ECipherException : public Exception
{
public:
    ECipherException(std::int32_t errorCode, const std::string& message) : Exception(message), m_errorCode(errorCode) {}
    std::int32_t ErrorCode() const { return m_errorCode; }

private:
    std::int32_t m_errorCode;
};

constexpr std::int32_t kNotInitialized = 3;

} // namespace ownformat

enum class THashClass { THash_RipeMD128, THash_RipeMD256 };

// The digest of the bytes in one pass: 16 bytes for RIPEMD-128, 32 for RIPEMD-256.
WipedBytes HashDigest(THashClass hash, std::string_view data);

// A block cipher of the archive's own format, used in its double-feedback mode. Keying wipes the
// vector and feedback to 0xFF bytes and builds the key schedule; the schedule is wiped with the
// object. Decrypting before a key was set raises ownformat::ECipherException code 3.
class TCipher
{
public:
    virtual ~TCipher();
    TCipher(const TCipher&) = delete;
    TCipher& operator=(const TCipher&) = delete;

    const std::string& ClassName() const { return m_className; }
    std::size_t BlockSize() const { return m_blockSize; }
    std::size_t KeySize() const { return m_keySize; }
    bool Initialized() const { return m_initialized; }

    void SetHashClass(THashClass hash) { m_hashClass = hash; }
    // Keys the cipher from the hash of the password's bytes: the first min(KeySize, digest size)
    // digest bytes go to Init.
    void InitKey(std::string_view password, const std::uint8_t* iv);
    // Builds the key schedule from size key bytes (more than KeySize are cut). The initial vector is
    // one block copied from iv, or without one the encryption of a block of 0xFF bytes; the feedback
    // starts at it.
    void Init(const std::uint8_t* key, std::size_t size, const std::uint8_t* iv);
    // The initial vector: 0xFF bytes after keying unless one was given.
    const std::uint8_t* Vector() const { return m_vector.data(); }

    // The double-feedback mode over whole blocks C: P := D(C) xor F, then F := F xor C. A last
    // partial block of t bytes: X := E(F), P := C xor the first t bytes of X, F := F xor X. In place;
    // the feedback runs on from call to call.
    void DecryptBuffer(std::uint8_t* data, std::size_t size);

    // The block functions E and D.
    virtual void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const = 0;
    virtual void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const = 0;

protected:
    TCipher(std::string className, std::size_t blockSize, std::size_t keySize);
    // Builds the schedule from size bytes, 0 < size <= KeySize or 0 for an empty key.
    virtual void SetupKey(const std::uint8_t* key, std::size_t size) = 0;

private:
    void RequireInitialized() const;

    std::string m_className;
    std::size_t m_blockSize;
    std::size_t m_keySize;
    THashClass m_hashClass = THashClass::THash_RipeMD256;
    bool m_initialized = false;
    std::array<std::uint8_t, 24> m_vector{};
    std::array<std::uint8_t, 24> m_feedback{};
};

// Rijndael with the variant expansion of 32-byte keys; 16-byte keys are AES-128.
class TCipher_Rijndael final : public TCipher
{
public:
    TCipher_Rijndael();
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const override;
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const override;

private:
    void SetupKey(const std::uint8_t* key, std::size_t size) override;
    RijndaelVariant m_block{RijndaelVariant::Expansion::Variant};
};

// Twofish with the variant odd subkeys.
class TCipher_Twofish final : public TCipher
{
public:
    TCipher_Twofish();
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const override;
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const override;

private:
    void SetupKey(const std::uint8_t* key, std::size_t size) override;
    TwofishVariant m_block{TwofishVariant::OddSubkeys::Variant};
};

// A cipher whose block function comes from Crypto++.
class TLibraryCipher : public TCipher
{
public:
    ~TLibraryCipher() override;
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const override;
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const override;

protected:
    using TCipher::TCipher;
    std::unique_ptr<CryptoPP::BlockTransformation> m_encryption;
    std::unique_ptr<CryptoPP::BlockTransformation> m_decryption;
};

// DES (FIPS 46-3) with an 8-byte key.
class TCipher_1DES final : public TLibraryCipher
{
public:
    TCipher_1DES();

private:
    void SetupKey(const std::uint8_t* key, std::size_t size) override;
};

// Blowfish as published, the key bytes repeated cyclically: a key of n bytes is an n-byte key.
class TCipher_Blowfish final : public TLibraryCipher
{
public:
    TCipher_Blowfish();

private:
    void SetupKey(const std::uint8_t* key, std::size_t size) override;
};

// Square as published, 8 rounds, a 16-byte key.
class TCipher_Square final : public TLibraryCipher
{
public:
    TCipher_Square();

private:
    void SetupKey(const std::uint8_t* key, std::size_t size) override;
};

// Three DES blocks side by side in one 24-byte block, keys K1, K2, K3 = key bytes 0-7, 8-15, 16-23:
// each third is encrypted under K1, bytes 4-7 and 8-11 swap, each is decrypted under K2, the bytes
// swap back, and each is encrypted under K3.
class TCipher_3TDES final : public TCipher
{
public:
    TCipher_3TDES();
    ~TCipher_3TDES() override;
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const override;
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const override;

private:
    void SetupKey(const std::uint8_t* key, std::size_t size) override;
    std::unique_ptr<CryptoPP::BlockTransformation> m_encryption[3];
    std::unique_ptr<CryptoPP::BlockTransformation> m_decryption[3];
};

// The cipher that the low byte of an own-format cipher code names, set to the hash its key comes
// from; none (nullptr) for 8 to 255.
//   0 Rijndael/RIPEMD-128  1 Rijndael/RIPEMD-256  2 DES/RIPEMD-128      3 3TDES/RIPEMD-128
//   4 Blowfish/RIPEMD-256  5 Twofish/RIPEMD-128   6 Twofish/RIPEMD-256  7 Square/RIPEMD-128
std::unique_ptr<TCipher> CreateOwnFormatCipher(std::uint16_t cipherCode);

// Decrypts length bytes in place with a fresh cipher of the code keyed from the password, its
// initial vector a block of 0xFF bytes. Codes 8 to 255 leave the bytes as they are. False after any
// error inside.
bool DecryptOwnFormatBlock(std::uint16_t cipherCode, std::uint8_t* bytes, std::size_t length,
                           std::string_view password) noexcept;

} // namespace tarvonel
