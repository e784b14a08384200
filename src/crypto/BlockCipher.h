#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace CryptoPP {
class BlockTransformation;
}

namespace tarvonel {

// A block cipher in the program's CBC recipe: the chain runs on from call to call, and a last
// partial block is XORed with the encryption of the chaining value, so output is as long as input.
class TDCP_blockcipher
{
public:
    virtual ~TDCP_blockcipher();
    TDCP_blockcipher(const TDCP_blockcipher&) = delete;
    TDCP_blockcipher& operator=(const TDCP_blockcipher&) = delete;

    int Identifier() const { return m_identifier; }
    const std::string& Algorithm() const { return m_algorithm; }
    int BlockSize() const { return m_blockBits; }   // bits
    int MaxKeySize() const { return m_maxKeyBits; } // bits
    bool Initialized() const { return m_initialized; }

    // Keys the cipher with the first bits / 8 bytes of key. Without an initial vector it is the
    // encryption of an all-0xFF block under the new key. Raises "<name>: Invalid key size - <bits>".
    void Init(const std::uint8_t* key, int bits, const std::uint8_t* iv = nullptr);
    void Reset();
    void Wipe();

    void EncryptECB(const std::uint8_t* in, std::uint8_t* out);
    void DecryptECB(const std::uint8_t* in, std::uint8_t* out);
    void EncryptCBC(const std::uint8_t* in, std::uint8_t* out, std::size_t size);
    void DecryptCBC(const std::uint8_t* in, std::uint8_t* out, std::size_t size);

    const std::uint8_t* InitialVector() const { return m_iv.data(); }

protected:
    TDCP_blockcipher(int identifier, std::string algorithm, int blockBits, int maxKeyBits);

    // Builds both directions' schedules from a key of 1 to MaxKeySize / 8 bytes.
    virtual void MakeSchedule(const std::uint8_t* key, std::size_t size) = 0;

    std::unique_ptr<CryptoPP::BlockTransformation> m_encryption;
    std::unique_ptr<CryptoPP::BlockTransformation> m_decryption;

private:
    void RequireInitialized() const;

    int m_identifier;
    std::string m_algorithm;
    int m_blockBits;
    int m_maxKeyBits;
    std::size_t m_blockBytes;
    bool m_initialized = false;
    std::array<std::uint8_t, 16> m_iv{};
    std::array<std::uint8_t, 16> m_chain{};
};

class TDCP_rijndael final : public TDCP_blockcipher
{
public:
    TDCP_rijndael() : TDCP_blockcipher(9, "Rijndael", 128, 256) {}

private:
    void MakeSchedule(const std::uint8_t* key, std::size_t size) override;
};

class TDCP_twofish final : public TDCP_blockcipher
{
public:
    TDCP_twofish() : TDCP_blockcipher(6, "Twofish", 128, 256) {}

private:
    void MakeSchedule(const std::uint8_t* key, std::size_t size) override;
};

class TDCP_blowfish final : public TDCP_blockcipher
{
public:
    TDCP_blowfish() : TDCP_blockcipher(5, "Blowfish", 64, 448) {}

private:
    void MakeSchedule(const std::uint8_t* key, std::size_t size) override;
};

// The card cipher codes: 0 Rijndael, 1 Twofish, 2 Blowfish.
enum class CardCipher { Rijndael = 0, Twofish = 1, Blowfish = 2 };
std::unique_ptr<TDCP_blockcipher> makeBlockCipher(CardCipher cipher);

} // namespace tarvonel
