/*
 * Turns Windows-1252 bytes into Qt characters and back, and compares bytes and text without case
 * by one shared fold. Bytes fold through a table filled at compile time; a character is first
 * turned into its byte, folded there and turned back, so both kinds of comparison follow the same
 * rule. The equality, prefix and suffix tests over text rest on compareWithoutCase. Nothing here
 * keeps state that changes between calls.
 */
#include "Cp1252.h"

#include <algorithm>
#include <array>

namespace tarvonel::cp1252 {

namespace {

// 0x80..0x9F; the undefined bytes map to themselves.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr unsigned char foldedByte(unsigned char byte)
{
    // Capitals lie 0x20 below their small letters: 0xC9 gives 0xE9. 0xD7 lies inside the range but
    // is no letter; without the exception it would fold to 0xF7, the division sign.
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
        return static_cast<unsigned char>(byte + 0x20);
    switch (byte) {
    case 0x8A: // S caron
    case 0x8C: // OE
    case 0x8E: // Z caron
        return static_cast<unsigned char>(byte + 0x10);
    case 0x9F: // Y diaeresis, whose small letter is FF
        return 0xFF;
    default:
        return byte;
    }
}

// The fold of every byte, computed once at compile time: callers fold in loops over whole lists.
constexpr std::array<unsigned char, 256> kFolded = [] {
    std::array<unsigned char, 256> folded{};
    for (std::size_t b = 0; b < folded.size(); ++b)
        folded[b] = foldedByte(static_cast<unsigned char>(b));
    return folded;
}();

} // namespace

QChar toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighTable[byte - 0x80]);
    return QChar(byte);
}

QString toUnicode(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes)
        text.append(toUnicode(static_cast<unsigned char>(c)));
    return text;
}

std::optional<unsigned char> fromUnicode(QChar ch)
{
    const char16_t u = ch.unicode();
    // These ranges have the same value as byte and as character. The gap from 0x80 to 0x9F must go
    // through the table: U+0081 is found there, while U+0080 is not and gives nothing.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] == u)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

bool canEncode(QChar ch)
{
    return fromUnicode(ch).has_value();
}

std::optional<std::string> fromUnicode(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        const auto byte = fromUnicode(ch);
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

unsigned char foldCase(unsigned char byte)
{
    return kFolded[byte];
}

bool equalWithoutCase(unsigned char a, unsigned char b)
{
    return kFolded[a] == kFolded[b];
}

bool equalWithoutCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!equalWithoutCase(static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

QChar foldCase(QChar ch)
{
    const std::optional<unsigned char> byte = fromUnicode(ch);
    // U+0178 becomes byte 0x9F, folds to 0xFF and comes back as U+00FF; a character without a
    // byte, such as U+03A9, is returned unchanged.
    return byte ? toUnicode(foldCase(*byte)) : ch;
}

QString foldCase(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    for (const QChar ch : text)
        folded.append(foldCase(ch));
    return folded;
}

int compareWithoutCase(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        // The order follows the Unicode values of the folded characters, not their bytes: the euro
        // sign is byte 0x80 but U+20AC, so it sorts after U+00E9.
        const char16_t x = foldCase(a[i]).unicode();
        const char16_t y = foldCase(b[i]).unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal common part the shorter text sorts first, so an empty text comes before a
    // non-empty one.
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool equalWithoutCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && compareWithoutCase(a, b) == 0;
}

bool startsWithWithoutCase(QStringView text, QStringView prefix)
{
    return text.size() >= prefix.size() && equalWithoutCase(text.left(prefix.size()), prefix);
}

bool endsWithWithoutCase(QStringView text, QStringView suffix)
{
    return text.size() >= suffix.size() && equalWithoutCase(text.right(suffix.size()), suffix);
}

} // namespace tarvonel::cp1252
