#include "AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvonel {

AtomicFile::AtomicFile(std::string path, Mode mode) : m_path(std::move(path))
{
    m_tempPath = m_path + ".XXXXXX";
    m_fd = ::mkostemp(m_tempPath.data(), O_CLOEXEC);
    if (m_fd < 0)
        throw IoError("Cannot create file " + m_path);
    // mkostemp makes the file 0600; a normal file gets the usual mode under the umask.
    if (mode == Mode::Normal) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, 0666 & ~mask);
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
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed || ::rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        throw IoError("Write error: " + m_path);
    }
    m_tempPath.clear();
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

} // namespace tarvonel
