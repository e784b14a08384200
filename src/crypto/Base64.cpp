/*
 * Converts bytes to padded Base64 text and back, three bytes to four characters. Both directions
 * rest on one alphabet: the decode table is built from it at compile time. Decoding throws on a
 * character outside the alphabet.
 */
#include "Base64.h"

#include "Errors.h"

#include <array>

namespace tarvonel::base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Lies just above the digit values 0 to 63, so padding can't be mistaken for a digit.
constexpr int kPad = 64;
constexpr int kInvalid = -1;

constexpr std::array<int, 256> makeDecodeTable()
{
    // Entries must start as invalid, because a zero would read as "A". Spaces and line breaks stay
    // invalid too.
    std::array<int, 256> table{};
    for (int& v : table)
        v = kInvalid;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    table['='] = kPad;
    return table;
}

constexpr std::array<int, 256> kDecode = makeDecodeTable();

[[noreturn]] void invalid()
{
    throw Exception("Invalid Base64 Character");
}

} // namespace

std::string encode(const std::uint8_t* data, std::size_t size)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        // "Man" becomes 0x4D616E, whose 6-bit parts 19, 22, 5 and 46 spell "TWFu".
        const std::uint32_t v = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8 | data[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = size - i;
    if (rest == 1) {
        // The missing bytes count as zero bits, so "M" gives "TQ==".
        const std::uint32_t v = std::uint32_t(data[i]) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

SecureString decode(std::string_view text)
{
    // Keeps text[i + 3] in range below; empty text passes and gives an empty result.
    if (text.size() % 4 != 0)
        invalid();
    SecureString out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
        const int a = kDecode[static_cast<unsigned char>(text[i])];
        const int b = kDecode[static_cast<unsigned char>(text[i + 1])];
        const int c = kDecode[static_cast<unsigned char>(text[i + 2])];
        const int d = kDecode[static_cast<unsigned char>(text[i + 3])];
        if (a == kInvalid || a == kPad || b == kInvalid || b == kPad || c == kInvalid || d == kInvalid)
            invalid();
        // "TQ==" yields one byte: 19 << 2 | 16 >> 4 is 77, "M".
        if (c == kPad) {
            out += static_cast<char>(a << 2 | b >> 4);
            continue;
        }
        out += static_cast<char>(a << 2 | b >> 4);
        out += static_cast<char>((b & 15) << 4 | c >> 2);
        if (d != kPad)
            out += static_cast<char>((c & 3) << 6 | d);
    }
    return out;
}

} // namespace tarvonel::base64
