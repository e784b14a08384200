#pragma once

#include "platform/AtomicFile.h"
#include "platform/ByteIo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvonel {

// A file stream that stores every byte b as b + 2 x key byte (mod 256), with no header. The card
// body, language packs, contacts and dictionary word files all go through it with one key byte.
class TEncodedStream
{
public:
    enum class Mode { Create, OpenRead };

    // Create writes a new file atomically: nothing replaces the old file before Commit().
    // Throws IoError when the file cannot be opened or created.
    TEncodedStream(const std::string& path, Mode mode);
    ~TEncodedStream();
    TEncodedStream(const TEncodedStream&) = delete;
    TEncodedStream& operator=(const TEncodedStream&) = delete;

    // Reads up to size bytes, filling until the end of the file; a read error throws IoError.
    std::size_t Read(std::uint8_t* buffer, std::size_t size);
    // Writes all bytes or throws IoError; the caller's buffer is not changed.
    std::size_t Write(const std::uint8_t* buffer, std::size_t size);
    void Commit();

    static std::uint8_t KeyByte();
    static void Encode(std::uint8_t* data, std::size_t size);
    static void Decode(std::uint8_t* data, std::size_t size);
    static std::string Encode(std::string_view plain);
    static std::string Decode(std::string_view stored);

private:
    std::unique_ptr<FileSource> m_source;
    std::unique_ptr<AtomicFile> m_sink;
};

namespace lines {

// Splits text as a string list loads it: a line ends at CR, at LF or at CR LF (one break); a NUL
// byte ends the text; a break at the very end adds no empty line.
std::vector<std::string> split(std::string_view text);
// Every line followed by CR LF, the last one too; no lines give no bytes.
std::string join(const std::vector<std::string>& lines);

// A list of lines kept in an encoded file.
std::vector<std::string> loadEncoded(const std::string& path);
void saveEncoded(const std::string& path, const std::vector<std::string>& lines,
                 AtomicFile::Mode mode = AtomicFile::Mode::Normal);

} // namespace lines
} // namespace tarvonel
