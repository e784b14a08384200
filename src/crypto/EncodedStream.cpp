#include "EncodedStream.h"

#include "platform/Settings.h"

#include <vector>

namespace tarvonel {

TEncodedStream::TEncodedStream(const std::string& path, Mode mode)
{
    if (mode == Mode::Create)
        m_sink = std::make_unique<AtomicFile>(path);
    else
        m_source = std::make_unique<FileSource>(path);
}

TEncodedStream::~TEncodedStream() = default;

std::uint8_t TEncodedStream::KeyByte()
{
    return settings::kEncodedStreamKey;
}

void TEncodedStream::Encode(std::uint8_t* data, std::size_t size)
{
    const auto shift = static_cast<std::uint8_t>(2 * KeyByte());
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(data[i] + shift);
}

void TEncodedStream::Decode(std::uint8_t* data, std::size_t size)
{
    const auto shift = static_cast<std::uint8_t>(2 * KeyByte());
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(data[i] - shift);
}

std::string TEncodedStream::Encode(std::string_view plain)
{
    std::string out(plain);
    Encode(reinterpret_cast<std::uint8_t*>(out.data()), out.size());
    return out;
}

std::string TEncodedStream::Decode(std::string_view stored)
{
    std::string out(stored);
    Decode(reinterpret_cast<std::uint8_t*>(out.data()), out.size());
    return out;
}

std::size_t TEncodedStream::Read(std::uint8_t* buffer, std::size_t size)
{
    if (!m_source)
        throw IoError("Stream not open for reading");
    const std::size_t got = readFully(*m_source, buffer, size);
    Decode(buffer, got);
    return got;
}

std::size_t TEncodedStream::Write(const std::uint8_t* buffer, std::size_t size)
{
    if (!m_sink)
        throw IoError("Stream not open for writing");
    std::vector<std::uint8_t> copy(buffer, buffer + size);
    Encode(copy.data(), copy.size());
    m_sink->write(copy.data(), copy.size());
    return size;
}

void TEncodedStream::Commit()
{
    if (!m_sink)
        throw IoError("Stream not open for writing");
    m_sink->commit();
}

namespace lines {

std::vector<std::string> split(std::string_view text)
{
    std::vector<std::string> result;
    std::size_t pos = 0;
    // Without a NUL, find returns npos, so the text size is the smaller value.
    const std::size_t end = std::min(text.size(), text.find('\0'));
    while (pos < end) {
        std::size_t stop = pos;
        while (stop < end && text[stop] != '\r' && text[stop] != '\n')
            ++stop;
        result.emplace_back(text.substr(pos, stop - pos));
        pos = stop;
        // Testing CR before LF makes CR LF one break, while LF CR counts as two and leaves an
        // empty line between them.
        if (pos < end && text[pos] == '\r')
            ++pos;
        if (pos < end && text[pos] == '\n')
            ++pos;
    }
    return result;
}

// split restores the same list only if no line contains CR, LF or NUL.
std::string join(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> loadEncoded(const std::string& path)
{
    TEncodedStream stream(path, TEncodedStream::Mode::OpenRead);
    std::string text;
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t got = stream.Read(chunk, sizeof chunk);
        text.append(reinterpret_cast<const char*>(chunk), got);
        // Read comes back short only at the end of the file; a length that is an exact multiple of
        // 65536 takes one more read, of 0 bytes.
        if (got < sizeof chunk)
            break;
    }
    return split(text);
}

void saveEncoded(const std::string& path, const std::vector<std::string>& lines, AtomicFile::Mode mode)
{
    AtomicFile file(path, mode);
    file.write(TEncodedStream::Encode(join(lines)));
    file.commit();
}

} // namespace lines
} // namespace tarvonel
