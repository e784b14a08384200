// Writes a seed key file for the fuzz path to standard output: "key SECRET" the file the program
// writes, "lines N" a file whose text holds N lines, "crlf SECRET" a key file whose text is followed
// by CR LF.
#include "card/KeyFile.h"

#include "FuzzKeyFilePath.h"
#include "crypto/BlockCipher.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tarvonel;

namespace {

std::vector<std::string> words(int dictionary, int letter)
{
    return {std::string(1, static_cast<char>('a' + letter)) + std::to_string(dictionary) + "parola"};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string mode = argv[1];
    const std::string path = fuzz::kKeyFilePath;
    std::string bytes;
    if (mode == "key") {
        bytes = keyfile::Encode(path, argv[2], systemRandom(), words);
    } else if (mode == "lines") {
        std::vector<SecureString> lines(static_cast<std::size_t>(std::atoi(argv[2])),
                                        SecureString(std::string_view("w")));
        bytes = keyfile::EncodeLines(path, lines, systemRandom());
    } else if (mode == "crlf") {
        const std::string file = keyfile::Encode(path, argv[2], systemRandom(), words);
        TDCP_rijndael cipher;
        std::string c(file.size() - blockstream::kHeaderSize, '\0');
        blockstream::begin(cipher, keyfile::KeyFileBlockKey(path));
        cipher.DecryptCBC(reinterpret_cast<const std::uint8_t*>(file.data()) + blockstream::kHeaderSize,
                          reinterpret_cast<std::uint8_t*>(c.data()), c.size());
        cipher.Wipe();
        bytes = blockstream::encryptBuffer(cipher, keyfile::KeyFileBlockKey(path), c + "\r\n");
    } else {
        return 2;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
}
