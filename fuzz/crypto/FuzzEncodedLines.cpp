// Decodes arbitrary stored bytes of the encoded stream and splits them into lines, checking what a
// list of lines loaded from such a file must satisfy.
#include "FuzzCheck.h"

#include "crypto/EncodedStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace tarvonel;
using fuzz::require;

namespace {

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

// CR LF is one break, a lone CR or LF is one; text after the last break is one more line.
std::size_t expectedLineCount(std::string_view body)
{
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
            ++i;
        if (isBreak(body[i]))
            ++breaks;
    }
    const bool openLast = !body.empty() && !isBreak(body.back());
    return breaks + (openLast ? 1 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view stored(reinterpret_cast<const char*>(data), size);
    const std::string text = TEncodedStream::Decode(stored);
    require(TEncodedStream::Encode(text) == stored, "encode undoes decode");
    std::vector<std::uint8_t> inPlace(data, data + size);
    TEncodedStream::Decode(inPlace.data(), inPlace.size());
    require(std::string_view(reinterpret_cast<const char*>(inPlace.data()), inPlace.size()) == text,
            "in-place decode agrees with the string form");

    const std::vector<std::string> lines = lines::split(text);
    const std::string_view body = std::string_view(text).substr(0, text.find('\0'));
    require(lines::split(body) == lines, "a NUL byte ends the text");
    require(lines.size() == expectedLineCount(body), "one line per break, plus an unterminated last line");
    std::string content;
    std::string withoutBreaks;
    for (const auto& line : lines) {
        for (const char c : line)
            require(!isBreak(c) && c != '\0', "no line holds CR, LF or NUL");
        content += line;
    }
    for (const char c : body) {
        if (!isBreak(c))
            withoutBreaks += c;
    }
    require(content == withoutBreaks, "the lines hold every byte of the text but the breaks, in order");

    require(lines::split(lines::join(lines)) == lines, "joined lines split into the same lines");
    return 0;
}
