#pragma once

#include "crypto/BlockCipherStream.h"
#include "crypto/BlockKey.h"
#include "platform/RandomSource.h"
#include "platform/SecureString.h"

#include <QString>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvonel {

class KeyFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The words of one dictionary word file (dictionary 0 Italian, 1 English, 2 Latin; letter 0 to 25 for
// "A" to "Z"), as Windows-1252 lines; empty when the file is missing or holds no word.
using WordFileReader = std::function<std::vector<std::string>(int dictionary, int letter)>;

constexpr int kChaffWordCount = 20;
constexpr int kKeyFileLineCount = 2 * kChaffWordCount + 1;
constexpr int kKeyFileSecretLine = kChaffWordCount;
// A key file holds some hundred bytes; anything far beyond is not one and is not read.
constexpr std::size_t kMaximumKeyFileBytes = 1024 * 1024;

// Appends 20 chaff words, each a random line of the word file of a random dictionary and a random
// letter. A drawn file that is missing or empty is dropped and the draw is made again among the
// others; throws KeyFileError when no word file holds a word.
void AddRandomDictionaryWords(std::vector<SecureString>& lines, RandomSource& random, const WordFileReader& words);

// The key file format: the key-check header of the key-file block key under Rijndael, then the
// string-cipher text of the 41 lines, both keyed from the file's own full path F (UTF-8 bytes).
namespace keyfile {

// H: the 40 upper-case hexadecimal digits of the SHA-1 of F.
std::string PathDigestHex(std::string_view path);
// SHA-1 of H, F, H, then twelve 0xFF bytes.
BlockKey KeyFileBlockKey(std::string_view path);
blockstream::Header KeyCheckHeader(std::string_view path);

// A secret the format can carry: not empty, and no CR, LF or NUL (which would split or end the text).
bool IsStorableSecret(std::string_view secret);

// The bytes of a key file for the path: 20 chaff words, the secret, 20 chaff words. Throws
// KeyFileError for a secret that cannot be stored or when no chaff word can be drawn.
std::string Encode(std::string_view path, std::string_view secret, RandomSource& random, const WordFileReader& words);
// The same from the 41 lines as they stand.
std::string EncodeLines(std::string_view path, const std::vector<SecureString>& lines, RandomSource& random);

struct Decoded
{
    enum class Status {
        Ok,          // secret holds line 20
        NotAccepted, // not a key file for this path
        TooFewLines, // it decodes, but to fewer than 21 lines
    };
    Status status = Status::NotAccepted;
    SecureString secret;
};

// Reads a key file's bytes under the path they were opened by. The header is passed over unchecked;
// the text may be followed by CR LF.
Decoded Decode(std::string_view path, std::string_view fileBytes);

} // namespace keyfile

// The file as the file dialog names it, as the bytes F of the format.
std::string KeyFilePathBytes(const QString& path);

// Writes the key file for secret at path, atomically and with mode 0600. Throws KeyFileError for a
// secret that cannot be stored or when no chaff word can be drawn, IoError when the file cannot be
// written (the old file is then left as it was).
void WriteKeyFileAt(const QString& path, std::string_view secret, RandomSource& random, const WordFileReader& words);

} // namespace tarvonel
