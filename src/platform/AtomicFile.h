#pragma once

#include "ByteIo.h"

#include <string>
#include <string_view>

namespace tarvonel {

// Writes a file so that it is either complete or untouched: the bytes go to a temporary file in the
// same folder, which is flushed to disk and renamed over the target by commit(). Destroying an
// uncommitted AtomicFile removes the temporary file and leaves the old target byte-identical.
class AtomicFile final : public ByteSink
{
public:
    enum class Mode { Normal, Private }; // Private: 0600, for files that hold secrets or personal data

    explicit AtomicFile(std::string path, Mode mode = Mode::Normal);
    ~AtomicFile() override;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const std::uint8_t* data, std::size_t size) override;
    void write(std::string_view data) { write(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()); }
    void commit();
    void cancel() noexcept;

private:
    std::string m_path;
    std::string m_tempPath;
    int m_fd = -1;
};

// Writes the whole file at once through AtomicFile; throws IoError and keeps the old file on failure.
void writeFileAtomically(const std::string& path, std::string_view data, AtomicFile::Mode mode = AtomicFile::Mode::Normal);

} // namespace tarvonel
