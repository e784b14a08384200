#pragma once

#include "platform/ByteIo.h"
#include "platform/FileOps.h"
#include "platform/NewFile.h"
#include "platform/RandomSource.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvonel {

// The folder steps of an entry name as file names on disk (UTF-8), or nothing when the name could
// lead out of the target folder: a NUL, a leading "/" or "\", a drive prefix ("C:"), a ".." step.
// Names split on "/" and "\"; empty and "." steps are dropped; ":" elsewhere is an ordinary
// character.
std::optional<std::vector<std::string>> safeEntryPath(std::string_view entryName);

// An open folder, never reached through a symlink below the folder it was opened from.
class SafeFolder
{
public:
    SafeFolder() = default;
    ~SafeFolder();
    SafeFolder(SafeFolder&& other) noexcept;
    SafeFolder& operator=(SafeFolder&& other) noexcept;
    SafeFolder(const SafeFolder&) = delete;
    SafeFolder& operator=(const SafeFolder&) = delete;

    // The target folder itself; throws IoError when it is no folder.
    static SafeFolder openBase(const std::string& path);

    enum class Status { Ok, Unsafe, Failed };
    // Opens a subfolder, creating it (0700) when asked and missing. Unsafe when it is a symlink.
    Status openChild(const std::string& name, bool create, SafeFolder& child) const;

    enum class Kind { Missing, File, Folder, Symlink, Other };
    struct Item
    {
        Kind kind = Kind::Missing;
        bool readOnly = false; // no write permission for its owner
        std::time_t modified = 0;
    };
    Item inspect(const std::string& name) const;

    int fd() const { return m_fd; }

private:
    explicit SafeFolder(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// A file being extracted: made in its folder as a NewFile (unnamed, or under a hidden temporary) and
// renamed over the target only by finish(), so that a failed, refused or cancelled entry leaves the old
// file as it was.
class PendingFile final : public ByteSink
{
public:
    // Throws IoError when no file can be created in the folder.
    PendingFile(const SafeFolder& folder, std::string name, RandomSource& random, FileOps& ops = systemFileOps());
    ~PendingFile() override;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    void write(const std::uint8_t* data, std::size_t size) override;
    // Sets the time and the read-only state, flushes the file to disk and renames it over the
    // target. Throws IoError; the temporary file is then removed.
    void finish(std::time_t modified, bool readOnly);
    // Removes the temporary file.
    void discard() noexcept;

private:
    std::string m_name;
    NewFile m_file;
};

} // namespace tarvonel
