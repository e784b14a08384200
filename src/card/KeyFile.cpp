#include "card/KeyFile.h"

#include "crypto/BlockCipher.h"
#include "crypto/Errors.h"
#include "crypto/Sha1.h"
#include "crypto/StringCipher.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace tarvonel {

namespace {

constexpr int kDictionaryCount = 3;
constexpr int kLetterCount = 26;

// Wipes the cipher however the operation ends.
struct WipeOnExit
{
    TDCP_blockcipher& cipher;
    ~WipeOnExit() { cipher.Wipe(); }
};

// Line `wanted` of a text split as a string list splits it (CR, LF or CR LF end a line, a NUL ends the
// text), and whether the text has that many lines; the text is never copied into unwiped memory.
bool lineOf(const SecureString& text, std::size_t wanted, SecureString& out)
{
    std::size_t line = 0;
    std::size_t start = 0;
    std::size_t end = text.size();
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        end = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
    std::size_t i = 0;
    while (i < end) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        if (line == wanted) {
            out = SecureString(text.data() + start, i - start);
            return true;
        }
        ++line;
        i += (c == '\r' && i + 1 < end && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    // A last line without a break counts; a break at the very end adds no empty line.
    if (start < end && line == wanted) {
        out = SecureString(text.data() + start, end - start);
        return true;
    }
    return false;
}

} // namespace

void AddRandomDictionaryWords(std::vector<SecureString>& lines, RandomSource& random, const WordFileReader& words)
{
    if (!words)
        throw KeyFileError("no dictionary");
    // Word files found missing or empty are dropped from the draw, so every word is found in at most
    // 78 draws and a dictionary without any word is a failure, never a short key file.
    std::vector<int> files(kDictionaryCount * kLetterCount);
    std::iota(files.begin(), files.end(), 0);
    for (int n = 0; n < kChaffWordCount; ++n) {
        for (;;) {
            if (files.empty())
                throw KeyFileError("no dictionary words");
            const std::size_t pick = random.uniform(static_cast<std::uint32_t>(files.size()));
            const int file = files[pick];
            std::vector<std::string> found = words(file / kLetterCount, file % kLetterCount);
            found.erase(std::remove(found.begin(), found.end(), std::string()), found.end());
            if (found.empty()) {
                files.erase(files.begin() + static_cast<std::ptrdiff_t>(pick));
                continue;
            }
            lines.emplace_back(found[random.uniform(static_cast<std::uint32_t>(found.size()))]);
            break;
        }
    }
}

namespace keyfile {

std::string PathDigestHex(std::string_view path)
{
    TLbSHA1 sha;
    sha.HashString(path);
    return BytesToHex(sha.Digest().data(), sha.Digest().size());
}

BlockKey KeyFileBlockKey(std::string_view path)
{
    const std::string h = PathDigestHex(path);
    BlockKey key;
    key.bytes.fill(0xFF);
    TDCP_sha1 sha;
    sha.Init();
    sha.UpdateString(h);
    sha.UpdateString(path);
    sha.UpdateString(h);
    sha.Final(key.bytes.data());
    return key;
}

blockstream::Header KeyCheckHeader(std::string_view path)
{
    TDCP_rijndael cipher;
    return blockstream::keyCheckHeader(cipher, KeyFileBlockKey(path));
}

bool IsStorableSecret(std::string_view secret)
{
    return !secret.empty() && secret.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string EncodeLines(std::string_view path, const std::vector<SecureString>& lines, RandomSource& random)
{
    SecureString text;
    for (const SecureString& line : lines) {
        text.append(line.view());
        text.append("\r\n");
    }
    const std::string h = PathDigestHex(path);
    TLbRijndael lbrd(cmCBC, ks256, random);
    lbrd.GenerateKey(h + std::string(path));
    // The file's bytes decode with the path alone: every copy of them is wiped after use.
    std::string c = lbrd.EncryptString(text.view());
    TDCP_rijndael cipher;
    WipeOnExit wipe{cipher};
    std::string bytes = blockstream::encryptBuffer(cipher, KeyFileBlockKey(path), c);
    secureWipe(c.data(), c.size());
    return bytes;
}

std::string Encode(std::string_view path, std::string_view secret, RandomSource& random, const WordFileReader& words)
{
    if (!IsStorableSecret(secret))
        throw KeyFileError("secret not storable");
    std::vector<SecureString> lines;
    lines.reserve(kKeyFileLineCount);
    AddRandomDictionaryWords(lines, random, words);
    lines.emplace_back(secret);
    AddRandomDictionaryWords(lines, random, words);
    return EncodeLines(path, lines, random);
}

Decoded Decode(std::string_view path, std::string_view fileBytes)
{
    Decoded result;
    if (fileBytes.size() < blockstream::kHeaderSize || fileBytes.size() > kMaximumKeyFileBytes)
        return result;

    // The header is computed to start the chain, and the stored one passed over unread.
    SecureString c(fileBytes.size() - blockstream::kHeaderSize, '\0');
    {
        TDCP_rijndael cipher;
        WipeOnExit wipe{cipher};
        blockstream::begin(cipher, KeyFileBlockKey(path));
        cipher.DecryptCBC(reinterpret_cast<const std::uint8_t*>(fileBytes.data()) + blockstream::kHeaderSize, c.bytes(),
                          c.size());
    }
    if (c.size() >= 2 && c[c.size() - 2] == '\r' && c[c.size() - 1] == '\n')
        c.resize(c.size() - 2);
    if (c.empty()) {
        result.status = Decoded::Status::TooFewLines;
        return result;
    }

    SecureString text;
    try {
        TLbRijndael lbrd(cmCBC, ks256);
        lbrd.GenerateKey(PathDigestHex(path) + std::string(path));
        text = lbrd.DecryptString(c.view());
    } catch (const Exception&) {
        return result;
    }
    if (!lineOf(text, kKeyFileSecretLine, result.secret)) {
        result.status = Decoded::Status::TooFewLines;
        return result;
    }
    result.status = Decoded::Status::Ok;
    return result;
}

} // namespace keyfile

std::string KeyFilePathBytes(const QString& path)
{
    return path.toUtf8().toStdString();
}

void WriteKeyFileAt(const QString& path, std::string_view secret, RandomSource& random, const WordFileReader& words)
{
    const std::string f = KeyFilePathBytes(path);
    std::string bytes = keyfile::Encode(f, secret, random, words);
    try {
        writeFileAtomically(f, bytes, AtomicFile::Mode::Private);
    } catch (...) {
        secureWipe(bytes.data(), bytes.size());
        throw;
    }
    secureWipe(bytes.data(), bytes.size());
}

} // namespace tarvonel
