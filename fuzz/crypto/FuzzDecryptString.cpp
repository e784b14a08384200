// Decrypts arbitrary text with the string cipher in both modes under one fixed key. The two failures
// the cipher documents are expected; any other exception escapes and crashes the run.
#include "FixedStringCipher.h"
#include "FuzzCheck.h"

#include "crypto/Base64.h"
#include "crypto/Errors.h"
#include "crypto/StringCipher.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

using namespace tarvonel;
using fuzz::require;

namespace {

enum class Outcome { Plain, BadBase64, BadFormat };

struct Decrypted
{
    Outcome outcome;
    std::optional<SecureString> plain;
};

Decrypted decrypt(const TLbRijndael& cipher, std::string_view text)
{
    try {
        return {Outcome::Plain, cipher.DecryptString(text)};
    } catch (const ECipherException& e) {
        require(std::string_view(e.what()) == "Invalid file format", "a cipher failure says Invalid file format");
        return {Outcome::BadFormat, std::nullopt};
    } catch (const Exception& e) {
        require(std::string_view(e.what()) == "Invalid Base64 Character",
                "a Base64 failure says Invalid Base64 Character");
        return {Outcome::BadBase64, std::nullopt};
    }
}

// The plain text is the data blocks (after the first random block in CBC) less the final count
// block's 1 to 16 unused bytes; coded bytes past the last whole block are ignored.
void checkLength(std::string_view text, TLbCipherMode mode, std::size_t plainSize)
{
    const std::size_t blocks = base64::decode(text).size() / 16;
    const std::size_t dataBlocks = blocks - (mode == cmCBC ? 2 : 1);
    require(plainSize >= dataBlocks * 16 && plainSize < dataBlocks * 16 + 16, "plain length fits the block count");
}

TLbRijndael& keyedCipher()
{
    static TLbRijndael cipher(cmCBC, ks256, fuzz::fixedRandom());
    static const bool keyed = [] {
        cipher.GenerateKey(fuzz::kPassphrase);
        return true;
    }();
    (void)keyed;
    return cipher;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TLbRijndael& cipher = keyedCipher();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Outcome outcomes[2] = {};
    int run = 0;
    for (const TLbCipherMode mode : {cmECB, cmCBC}) {
        cipher.SetCipherMode(mode);
        const Decrypted got = decrypt(cipher, text);
        outcomes[run++] = got.outcome;
        if (got.plain) {
            checkLength(text, mode, got.plain->size());
            require(cipher.DecryptString(cipher.EncryptString(*got.plain)) == *got.plain,
                    "a decrypted text encrypts and decrypts back to itself");
        }
        // The input taken as a plain text: every byte string survives a round trip.
        require(cipher.DecryptString(cipher.EncryptString(text)) == text, "any plain text round-trips");
    }
    // Base64 is decoded before the mode matters, so both modes reject the same texts as Base64.
    require((outcomes[0] == Outcome::BadBase64) == (outcomes[1] == Outcome::BadBase64), "both modes agree on Base64");
    return 0;
}
