#pragma once

#include "platform/AtomicFile.h"
#include "platform/ByteIo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tarvonel {

// A file read and written at explicit positions: the archive being read or written, and the source
// files of new entries. A write-mode file made by createPending is an AtomicFile for its target
// (unnamed where the file system allows it) until Publish puts it in place; until then the target is
// untouched.
class ArchiveFile
{
public:
    ArchiveFile() = default;
    ~ArchiveFile();
    ArchiveFile(ArchiveFile&& other) noexcept;
    ArchiveFile& operator=(ArchiveFile&& other) noexcept;
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // An existing regular file, read only; symlinks are followed only when allowed. Throws IoError.
    static ArchiveFile openRead(const std::string& path, bool followSymlink = true);
    // An empty file (mode 0600) beside target. Throws IoError when the folder cannot take it.
    static ArchiveFile createPending(const std::string& target);

    bool isOpen() const { return m_fd >= 0; }
    bool isPending() const { return m_pending != nullptr; }
    std::uint64_t size() const;
    // Identity of the file, to recognise it among the files of a folder.
    std::uint64_t device() const { return m_device; }
    std::uint64_t inode() const { return m_inode; }

    // Reads up to size bytes at offset; fewer only at the end of the file. Throws IoError.
    std::size_t readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) const;
    // Reads exactly size bytes or returns false (the file ends before).
    bool readExactAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) const;
    void writeAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size);
    void truncate(std::uint64_t size);

    // Flushes a pending file to disk and renames it over its target. Throws IoError; the pending
    // file is then removed and the target left as it was (or, when only the folder's sync failed, in
    // place and reported).
    void publish();
    // Closes the file; a pending file is removed.
    void close() noexcept;

private:
    ArchiveFile(int fd, std::unique_ptr<AtomicFile> pending);

    int m_fd = -1;
    std::unique_ptr<AtomicFile> m_pending; // owns m_fd while the file is pending
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};

// Appends at a running position of an ArchiveFile.
class ArchiveFileSink final : public ByteSink
{
public:
    ArchiveFileSink(ArchiveFile& file, std::uint64_t position) : m_file(file), m_position(position) {}
    void write(const std::uint8_t* data, std::size_t size) override
    {
        m_file.writeAt(m_position, data, size);
        m_position += size;
    }
    std::uint64_t position() const { return m_position; }

private:
    ArchiveFile& m_file;
    std::uint64_t m_position;
};

} // namespace tarvonel
