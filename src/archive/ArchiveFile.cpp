/*
 * Gives positioned reads and writes over one POSIX descriptor that is either owned directly or
 * borrowed from an AtomicFile. openRead produces the first kind and createPending the second, and
 * m_pending tells them apart whenever the descriptor has to be released. Data passes through
 * readAt and writeAt at offsets the caller supplies, so no file position is shared between calls.
 * A pending file ends either in publish, which commits it, or in close, which drops it; the
 * destructor and move assignment both go through close.
 */
#include "archive/ArchiveFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarvonel {

ArchiveFile::ArchiveFile(int fd, std::unique_ptr<AtomicFile> pending) : m_fd(fd), m_pending(std::move(pending))
{
    struct stat st
    {
    };
    // Identity is taken once, from the descriptor. If fstat fails, device and inode both stay 0
    // and construction still succeeds.
    if (::fstat(m_fd, &st) == 0) {
        m_device = static_cast<std::uint64_t>(st.st_dev);
        m_inode = static_cast<std::uint64_t>(st.st_ino);
    }
}

ArchiveFile::~ArchiveFile()
{
    close();
}

// The source is left with -1 and no pending file, so its destructor releases nothing.
ArchiveFile::ArchiveFile(ArchiveFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_pending(std::move(other.m_pending)), m_device(other.m_device),
      m_inode(other.m_inode)
{
}

ArchiveFile& ArchiveFile::operator=(ArchiveFile&& other) noexcept
{
    if (this != &other) {
        // Whatever this object held goes first; a pending file not yet published is discarded
        // here.
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_pending = std::move(other.m_pending);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

ArchiveFile ArchiveFile::openRead(const std::string& path, bool followSymlink)
{
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followSymlink ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        throw IoError("Cannot open file " + path);
    struct stat st
    {
    };
    // The type is checked on the open descriptor, not the path, so the file tested is the file
    // that will be read. A directory also opens read-only and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IoError("Cannot open file " + path);
    }
    // Opened non-blocking only so that a FIFO swapped in cannot hang the open; reads block as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return ArchiveFile(fd, nullptr);
}

ArchiveFile ArchiveFile::createPending(const std::string& target)
{
    auto pending = std::make_unique<AtomicFile>(target, AtomicFile::Mode::Private, AtomicFile::Access::ReadWrite);
    // Fetched before the move below, which empties pending.
    const int fd = pending->fd();
    return ArchiveFile(fd, std::move(pending));
}

std::uint64_t ArchiveFile::size() const
{
    struct stat st
    {
    };
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        throw IoError("Stream read error");
    return static_cast<std::uint64_t>(st.st_size);
}

std::size_t ArchiveFile::readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) const
{
    std::size_t total = 0;
    while (total < size) {
        // pread may deliver less than asked, so the rest is requested again: with 10 bytes wanted
        // and 4 received, the next call asks for 6 at offset + 4.
        const ssize_t got = ::pread(m_fd, buffer + total, size - total, static_cast<off_t>(offset + total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw IoError("Stream read error");
        }
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

bool ArchiveFile::readExactAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) const
{
    return readAt(offset, buffer, size) == size;
}

void ArchiveFile::writeAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(m_fd, data + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw IoError("Stream write error");
        }
        done += static_cast<std::size_t>(put);
    }
}

void ArchiveFile::truncate(std::uint64_t size)
{
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
        throw IoError("Stream write error");
}

void ArchiveFile::publish()
{
    if (m_fd < 0 || !m_pending)
        throw IoError("Stream write error");
    // The descriptor belongs to the AtomicFile, so it is forgotten before the commit. The local
    // pointer then destroys the AtomicFile on return or on a throw, and this object ends up closed
    // in both cases.
    m_fd = -1;
    const std::unique_ptr<AtomicFile> pending = std::move(m_pending);
    pending->commit();
}

void ArchiveFile::close() noexcept
{
    if (m_pending) {
        m_pending.reset();
        // Cleared so that the branch below does not close a descriptor that the AtomicFile owned.
        m_fd = -1;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace tarvonel
