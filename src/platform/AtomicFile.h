#pragma once

#include "ByteIo.h"

#include <string>
#include <string_view>

namespace tarvonel {

// Writes a file so that it is either complete or untouched: the bytes go to a temporary file in the
// same folder (unnamed until commit where the file system allows it, so a kill leaves nothing behind),
// which commit() syncs to disk, closes (checking the close), renames over the target and
// then makes lasting by syncing the folder. Destroying an uncommitted AtomicFile removes the temporary
// file and leaves the old target byte-identical. The process-wide umask is never changed.
class AtomicFile final : public ByteSink
{
public:
    // Normal: the mode of the file it replaces, or the usual mode of a new file under the umask.
    // Private: 0600, for files that hold secrets or personal data.
    enum class Mode { Normal, Private };
    // ReadWrite: the file is also read back at explicit positions through fd() before commit.
    enum class Access { WriteOnly, ReadWrite };

    explicit AtomicFile(std::string path, Mode mode = Mode::Normal, Access access = Access::WriteOnly);
    ~AtomicFile() override;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const std::uint8_t* data, std::size_t size) override;
    void write(std::string_view data) { write(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()); }
    // Throws IoError when a step fails. Up to the rename the old file stays as it was; a failed sync of
    // the folder after the rename is reported as well, since the new file may then not survive a crash.
    void commit();
    void cancel() noexcept;
    // The open file, for positioned reads and writes until commit() or cancel(); -1 after.
    int fd() const { return m_fd; }

private:
    bool linkTemporary();

    std::string m_path;
    std::string m_tempPath;
    int m_fd = -1;
    bool m_unnamed = false;
};

// Writes the whole file at once through AtomicFile; throws IoError and keeps the old file on failure.
void writeFileAtomically(const std::string& path, std::string_view data,
                         AtomicFile::Mode mode = AtomicFile::Mode::Normal);

// The same for callers that report failures as a value: false when the file could not be written, and
// the old file, if any, is then byte-identical.
bool tryWriteFileAtomically(const std::string& path, std::string_view data,
                            AtomicFile::Mode mode = AtomicFile::Mode::Normal) noexcept;

} // namespace tarvonel
