#include "FileOps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvonel {

namespace {

int linkDescriptor(int fd, int folderFd, const char* name)
{
    // The descriptor's entry under /proc names the file for linkat without the privilege that
    // AT_EMPTY_PATH asks for.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, folderFd, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return -1;
    return ::linkat(fd, "", folderFd, name, AT_EMPTY_PATH);
}

} // namespace

int FileOps::openRead(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    // O_NONBLOCK only kept the open from waiting on a FIFO; reads of a regular file never block.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int FileOps::createExclusive(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int FileOps::createUnnamed(const std::string& folder)
{
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

int FileOps::linkUnnamed(int fd, const std::string& path)
{
    return linkDescriptor(fd, AT_FDCWD, path.c_str());
}

ssize_t FileOps::read(int fd, void* buffer, std::size_t size)
{
    return ::read(fd, buffer, size);
}

ssize_t FileOps::write(int fd, const void* data, std::size_t size)
{
    return ::write(fd, data, size);
}

int FileOps::sync(int fd)
{
    return ::fsync(fd);
}

int FileOps::startWriteBack(int fd, off_t offset, off_t size)
{
    return ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
}

int FileOps::close(int fd)
{
    return ::close(fd);
}

int FileOps::fstat(int fd, struct stat& info)
{
    return ::fstat(fd, &info);
}

int FileOps::lstat(const std::string& path, struct stat& info)
{
    return ::lstat(path.c_str(), &info);
}

int FileOps::renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // File systems without RENAME_NOREPLACE: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0)
        return -1;
    ::unlink(from.c_str());
    return 0;
}

int FileOps::renameReplacing(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str());
}

int FileOps::unlink(const std::string& path)
{
    return ::unlink(path.c_str());
}

int FileOps::makeFolder(const std::string& path, mode_t mode)
{
    return ::mkdir(path.c_str(), mode);
}

int FileOps::removeFolder(const std::string& path)
{
    return ::rmdir(path.c_str());
}

int FileOps::syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int synced = ::fsync(fd);
    const int saved = errno;
    // A close can report a late error too.
    const int closed = ::close(fd);
    if (synced != 0)
        errno = saved;
    return synced == 0 && closed == 0 ? 0 : -1;
}

int FileOps::createExclusiveAt(int folderFd, const std::string& name)
{
    return ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int FileOps::createUnnamedAt(int folderFd)
{
    return ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

int FileOps::linkUnnamedAt(int fd, int folderFd, const std::string& name)
{
    return linkDescriptor(fd, folderFd, name.c_str());
}

int FileOps::renameReplacingAt(int folderFd, const std::string& from, const std::string& to)
{
    return ::renameat(folderFd, from.c_str(), folderFd, to.c_str());
}

int FileOps::unlinkAt(int folderFd, const std::string& name)
{
    return ::unlinkat(folderFd, name.c_str(), 0);
}

FileOps& systemFileOps()
{
    static FileOps ops;
    return ops;
}

} // namespace tarvonel
