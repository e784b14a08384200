#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvonel {

namespace {

// The folder part of a path, for the sync after the rename.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden name beside the target that no other writer uses (a folder scan passes over it): O_EXCL
// refuses one that exists, so a guessed or repeated name costs only another try.
std::string temporaryName(const std::string& path, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    unsigned long long noise = 0;
    if (::getrandom(&noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise))
        noise = 0;
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.%u.%012llx.tmp", static_cast<long>(::getpid()), counter++, attempt,
                  noise & 0xFFFFFFFFFFFFull);
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, start) + "." + path.substr(start) + suffix;
}

bool syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

} // namespace

AtomicFile::AtomicFile(std::string path, Mode mode, Access access) : m_path(std::move(path))
{
    // The mode is given to open(), which applies the umask itself; the umask is never read or set,
    // because another thread may be creating files at the same moment.
    const mode_t wanted = mode == Mode::Private ? 0600 : 0666;
    const int rw = access == Access::ReadWrite ? O_RDWR : O_WRONLY;
    // Unnamed until commit where the file system allows it, so that a killed writer leaves nothing.
    m_fd = ::open(folderOf(m_path).c_str(), O_TMPFILE | rw | O_CLOEXEC, wanted);
    m_unnamed = m_fd >= 0;
    for (unsigned attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_tempPath = temporaryName(m_path, attempt);
        m_fd = ::open(m_tempPath.c_str(), rw | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, wanted);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_tempPath.clear();
        throw IoError("Cannot create file " + m_path);
    }
    // A private file is exactly 0600 even under an unusual umask that took the owner's bits; a normal
    // file that replaces another keeps the permissions the user gave the old one.
    struct stat old
    {
    };
    const bool keepOld = mode == Mode::Normal && ::stat(m_path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const bool chmodded = mode == Mode::Private ? ::fchmod(m_fd, 0600) == 0
                          : keepOld             ? ::fchmod(m_fd, old.st_mode & 07777) == 0
                                                : true;
    if (!chmodded) {
        cancel();
        throw IoError("Cannot create file " + m_path);
    }
}

AtomicFile::~AtomicFile()
{
    cancel();
}

void AtomicFile::write(const std::uint8_t* data, std::size_t size)
{
    if (m_fd < 0)
        throw IoError("Write after close: " + m_path);
    while (size > 0) {
        const ssize_t put = ::write(m_fd, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw IoError("Write error: " + m_path);
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
}

void AtomicFile::commit()
{
    if (m_fd < 0)
        throw IoError("Write after close: " + m_path);
    const bool synced = ::fsync(m_fd) == 0;
    // An unnamed file gets its temporary name only now, just before the rename.
    if (synced && m_unnamed && !linkTemporary()) {
        cancel();
        throw IoError("Write error: " + m_path);
    }
    // A close can report a write error of a network or full file system that nothing before showed.
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed || ::rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        throw IoError("Write error: " + m_path);
    }
    m_tempPath.clear();
    // The rename lives in the folder; until the folder is on disk a crash can bring back the old file.
    if (!syncFolder(folderOf(m_path)))
        throw IoError("Write error: " + m_path);
}

bool AtomicFile::linkTemporary()
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        m_tempPath = temporaryName(m_path, attempt);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, m_tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    m_tempPath.clear();
    return false;
}

void AtomicFile::cancel() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

void writeFileAtomically(const std::string& path, std::string_view data, AtomicFile::Mode mode)
{
    AtomicFile file(path, mode);
    file.write(data);
    file.commit();
}

bool tryWriteFileAtomically(const std::string& path, std::string_view data, AtomicFile::Mode mode) noexcept
{
    try {
        writeFileAtomically(path, data, mode);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace tarvonel
