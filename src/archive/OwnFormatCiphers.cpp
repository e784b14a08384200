/*
 * Decrypts blocks of the archive's own format with a cipher chosen by code and keyed from a
 * password hash. DecryptOwnFormatBlock drives the whole path: CreateOwnFormatCipher picks the
 * class and hash, InitKey hashes the password and passes the digest to Init, and DecryptBuffer
 * runs the chaining. TCipher holds the vector, the feedback and the mode, while subclasses supply
 * only the key schedule and the single-block functions. Keying has to come before decryption, and
 * the feedback carries state from one DecryptBuffer call to the next.
 */
#include "archive/OwnFormatCiphers.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/des.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/square.h>

#include <algorithm>
#include <cstring>

namespace tarvonel {

namespace {

// A key of at least min bytes: shorter ones are padded with zeros.
WipedBytes paddedKey(const std::uint8_t* key, std::size_t size, std::size_t min)
{
    // The result is never shorter than the key given: 16 digest bytes for a 24-byte minimum gain
    // eight zeros, while 32 bytes for a smaller minimum stay 32.
    WipedBytes padded(std::max(size, min), 0);
    if (size > 0)
        std::memcpy(padded.data(), key, size);
    return padded;
}

void xorInto(std::uint8_t* target, const std::uint8_t* other, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        target[i] ^= other[i];
}

} // namespace

WipedBytes HashDigest(THashClass hash, std::string_view data)
{
    const auto* bytes = reinterpret_cast<const CryptoPP::byte*>(data.data());
    if (hash == THashClass::THash_RipeMD128) {
        WipedBytes digest(CryptoPP::RIPEMD128::DIGESTSIZE);
        CryptoPP::RIPEMD128().CalculateDigest(digest.data(), bytes, data.size());
        return digest;
    }
    WipedBytes digest(CryptoPP::RIPEMD256::DIGESTSIZE);
    CryptoPP::RIPEMD256().CalculateDigest(digest.data(), bytes, data.size());
    return digest;
}

TCipher::TCipher(std::string className, std::size_t blockSize, std::size_t keySize)
    : m_className(std::move(className)), m_blockSize(blockSize), m_keySize(keySize)
{
    m_vector.fill(0xFF);
    m_feedback.fill(0xFF);
}

TCipher::~TCipher()
{
    secureWipe(m_vector.data(), m_vector.size());
    secureWipe(m_feedback.data(), m_feedback.size());
}

// Guards the feedback mode only; the block functions themselves do not check for a key.
void TCipher::RequireInitialized() const
{
    if (!m_initialized)
        throw ownformat::ECipherException(ownformat::kNotInitialized,
                                          m_className + " is not initialized call Init() or InitKey() before.");
}

void TCipher::InitKey(std::string_view password, const std::uint8_t* iv)
{
    // The shorter of digest and key size decides the key length: Rijndael (KeySize 32) gets 16
    // bytes from RIPEMD-128 but 32 from RIPEMD-256, and DES keeps just the first 8 of 16.
    const WipedBytes digest = HashDigest(m_hashClass, password);
    Init(digest.data(), std::min(m_keySize, digest.size()), iv);
}

void TCipher::Init(const std::uint8_t* key, std::size_t size, const std::uint8_t* iv)
{
    // Cleared first, so if SetupKey throws, a cipher that was keyed before refuses to decrypt
    // instead of running half set up.
    m_initialized = false;
    // The vector may be the caller's iv: it is read before it is reset.
    std::array<std::uint8_t, 24> given{};
    if (iv != nullptr)
        std::memcpy(given.data(), iv, m_blockSize);
    m_vector.fill(0xFF);
    m_feedback.fill(0xFF);
    // The schedule must exist before the vector is derived, because the branch without an iv calls
    // EncryptBlock.
    SetupKey(key, std::min(size, m_keySize));
    if (iv != nullptr) {
        std::memcpy(m_vector.data(), given.data(), m_blockSize);
    } else {
        std::array<std::uint8_t, 24> encrypted{};
        EncryptBlock(m_vector.data(), encrypted.data());
        m_vector = encrypted;
        secureWipe(encrypted.data(), encrypted.size());
    }
    secureWipe(given.data(), given.size());
    // Chaining starts at the vector. Keying again therefore restarts the stream, while m_vector
    // itself is not changed by decryption.
    m_feedback = m_vector;
    m_initialized = true;
}

void TCipher::DecryptBuffer(std::uint8_t* data, std::size_t size)
{
    RequireInitialized();
    const std::size_t b = m_blockSize;
    std::array<std::uint8_t, 24> cipher{};
    std::size_t at = 0;
    // Counting what remains handles any length: 20 bytes with a 16-byte block make one pass here
    // and leave 4 for the tail.
    for (; size - at >= b; at += b) {
        // Decryption overwrites the data in place, yet the feedback update needs the ciphertext,
        // so it is saved first.
        std::memcpy(cipher.data(), data + at, b);
        DecryptBlock(cipher.data(), data + at);
        // The plaintext uses the feedback as it was before this block; swapping this line with the
        // next would corrupt the output.
        xorInto(data + at, m_feedback.data(), b);
        xorInto(m_feedback.data(), cipher.data(), b);
    }
    // The tail is shorter than a block and cannot go through DecryptBlock, so the encrypted
    // feedback serves as a key stream. The feedback then absorbs all b bytes of it, not just the
    // part used.
    if (at < size) {
        std::array<std::uint8_t, 24> x{};
        EncryptBlock(m_feedback.data(), x.data());
        xorInto(data + at, x.data(), size - at);
        xorInto(m_feedback.data(), x.data(), b);
        secureWipe(x.data(), x.size());
    }
    secureWipe(cipher.data(), cipher.size());
}

TCipher_Rijndael::TCipher_Rijndael() : TCipher("TCipher_Rijndael", 16, 32) {}

void TCipher_Rijndael::SetupKey(const std::uint8_t* key, std::size_t size)
{
    m_block.setKey(key, size);
}

void TCipher_Rijndael::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    m_block.encryptBlock(in, out);
}

void TCipher_Rijndael::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    m_block.decryptBlock(in, out);
}

TCipher_Twofish::TCipher_Twofish() : TCipher("TCipher_Twofish", 16, 32) {}

void TCipher_Twofish::SetupKey(const std::uint8_t* key, std::size_t size)
{
    m_block.setKey(key, size);
}

void TCipher_Twofish::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    m_block.encryptBlock(in, out);
}

void TCipher_Twofish::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    m_block.decryptBlock(in, out);
}

// Defined here because the header only forward-declares BlockTransformation, and unique_ptr needs
// the complete type to delete it.
TLibraryCipher::~TLibraryCipher() = default;

void TLibraryCipher::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    m_encryption->ProcessBlock(in, out);
}

void TLibraryCipher::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    m_decryption->ProcessBlock(in, out);
}

TCipher_1DES::TCipher_1DES() : TLibraryCipher("TCipher_1DES", 8, 8) {}

void TCipher_1DES::SetupKey(const std::uint8_t* key, std::size_t size)
{
    const WipedBytes k = paddedKey(key, size, 8);
    m_encryption = std::make_unique<CryptoPP::DES::Encryption>(k.data(), 8);
    m_decryption = std::make_unique<CryptoPP::DES::Decryption>(k.data(), 8);
}

TCipher_Blowfish::TCipher_Blowfish() : TLibraryCipher("TCipher_Blowfish", 8, 56) {}

void TCipher_Blowfish::SetupKey(const std::uint8_t* key, std::size_t size)
{
    // Padding applies only below the library's minimum length; beyond that the key keeps its own
    // length, so a 32-byte digest makes a 32-byte key.
    const WipedBytes k = paddedKey(key, size, CryptoPP::Blowfish::MIN_KEYLENGTH);
    m_encryption = std::make_unique<CryptoPP::Blowfish::Encryption>(k.data(), k.size());
    m_decryption = std::make_unique<CryptoPP::Blowfish::Decryption>(k.data(), k.size());
}

TCipher_Square::TCipher_Square() : TLibraryCipher("TCipher_Square", 16, 16) {}

void TCipher_Square::SetupKey(const std::uint8_t* key, std::size_t size)
{
    const WipedBytes k = paddedKey(key, size, 16);
    m_encryption = std::make_unique<CryptoPP::Square::Encryption>(k.data(), 16);
    m_decryption = std::make_unique<CryptoPP::Square::Decryption>(k.data(), 16);
}

TCipher_3TDES::TCipher_3TDES() : TCipher("TCipher_3TDES", 24, 24) {}

TCipher_3TDES::~TCipher_3TDES() = default;

void TCipher_3TDES::SetupKey(const std::uint8_t* key, std::size_t size)
{
    const WipedBytes k = paddedKey(key, size, 24);
    // Both directions are built for each of the three keys, since encryption itself runs the
    // middle key backwards. A 16-byte digest fills the first two keys, and the third comes from
    // the padding.
    for (std::size_t i = 0; i < 3; ++i) {
        m_encryption[i] = std::make_unique<CryptoPP::DES::Encryption>(k.data() + 8 * i, 8);
        m_decryption[i] = std::make_unique<CryptoPP::DES::Decryption>(k.data() + 8 * i, 8);
    }
}

namespace {

void eachThird(const CryptoPP::BlockTransformation& des, std::uint8_t* block)
{
    for (std::size_t i = 0; i < 24; i += 8)
        des.ProcessBlock(block + i);
}

void swapMiddle(std::uint8_t* block)
{
    // Exchanges bytes 4-7 with 8-11, which mixes the first two thirds; bytes 16-23 are never
    // moved. Applying it twice restores the block.
    std::swap_ranges(block + 4, block + 8, block + 8);
}

} // namespace

void TCipher_3TDES::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    // Copying first lets all later steps work in place, and memmove permits in and out to be the
    // same buffer.
    std::memmove(out, in, 24);
    eachThird(*m_encryption[0], out);
    swapMiddle(out);
    eachThird(*m_decryption[1], out);
    swapMiddle(out);
    eachThird(*m_encryption[2], out);
}

void TCipher_3TDES::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    std::memmove(out, in, 24);
    // Undoes EncryptBlock from its last step to its first, each DES pass replaced by its opposite.
    // The swap is its own inverse and stays where it is.
    eachThird(*m_decryption[2], out);
    swapMiddle(out);
    eachThird(*m_encryption[1], out);
    swapMiddle(out);
    eachThird(*m_decryption[0], out);
}

std::unique_ptr<TCipher> CreateOwnFormatCipher(std::uint16_t cipherCode)
{
    std::unique_ptr<TCipher> cipher;
    THashClass hash = THashClass::THash_RipeMD128;
    // The high byte has no influence: 0x0105 selects Twofish just as 5 does.
    switch (cipherCode & 0xFF) {
    case 0:
        cipher = std::make_unique<TCipher_Rijndael>();
        break;
    case 1:
        cipher = std::make_unique<TCipher_Rijndael>();
        hash = THashClass::THash_RipeMD256;
        break;
    case 2:
        cipher = std::make_unique<TCipher_1DES>();
        break;
    case 3:
        cipher = std::make_unique<TCipher_3TDES>();
        break;
    case 4:
        cipher = std::make_unique<TCipher_Blowfish>();
        hash = THashClass::THash_RipeMD256;
        break;
    case 5:
        cipher = std::make_unique<TCipher_Twofish>();
        break;
    case 6:
        cipher = std::make_unique<TCipher_Twofish>();
        hash = THashClass::THash_RipeMD256;
        break;
    case 7:
        cipher = std::make_unique<TCipher_Square>();
        break;
    default:
        return nullptr;
    }
    // Must precede InitKey, which would otherwise hash with the class default, RIPEMD-256.
    cipher->SetHashClass(hash);
    return cipher;
}

// An unknown code counts as success, so true does not prove that anything was decrypted. No result
// tells whether the password was right either, as nothing here checks the plaintext.
bool DecryptOwnFormatBlock(std::uint16_t cipherCode, std::uint8_t* bytes, std::size_t length,
                           std::string_view password) noexcept
{
    try {
        std::unique_ptr<TCipher> cipher = CreateOwnFormatCipher(cipherCode);
        if (!cipher)
            return true;
        // The initial vector is the cipher's own, a block of 0xFF bytes, taken as it is.
        cipher->InitKey(password, cipher->Vector());
        // Each call has its own cipher, so the feedback starts afresh and blocks can be decrypted
        // in any order.
        cipher->DecryptBuffer(bytes, length);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace tarvonel
