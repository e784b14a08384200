// Prints the string cipher's text of a plain text under the fuzz key, for make_corpus.py.
// Usage: string_cipher_seed ecb|cbc <plain text>
#include "FixedStringCipher.h"

#include "crypto/StringCipher.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv)
{
    using namespace tarvonel;
    if (argc != 3 || (std::string_view(argv[1]) != "ecb" && std::string_view(argv[1]) != "cbc")) {
        std::fprintf(stderr, "usage: %s ecb|cbc <plain text>\n", argv[0]);
        return 2;
    }
    const TLbCipherMode mode = std::string_view(argv[1]) == "ecb" ? cmECB : cmCBC;
    TLbRijndael cipher(mode, ks256, fuzz::fixedRandom());
    cipher.GenerateKey(fuzz::kPassphrase);
    std::printf("%s", cipher.EncryptString(argv[2]).c_str());
    return 0;
}
