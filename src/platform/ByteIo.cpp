/*
 * Implements the byte sources: readFully() loops over any source until the buffer is full,
 * MemorySource walks a view it doesn't own, and FileSource owns one descriptor from constructor to
 * destructor.
 */
#include "ByteIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarvonel {

std::size_t readFully(ByteSource& source, std::uint8_t* buffer, std::size_t size)
{
    std::size_t total = 0;
    while (total < size) {
        const std::size_t got = source.read(buffer + total, size - total);
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

std::size_t MemorySource::read(std::uint8_t* buffer, std::size_t size)
{
    // m_pos never passes the size, so the subtraction cannot wrap; at the end n is 0.
    const std::size_t n = std::min(size, m_data.size() - m_pos);
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (n != 0)
        std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    return n;
}

std::span<const std::uint8_t> MemorySource::readInPlace(std::size_t size)
{
    const std::size_t n = std::min(size, m_data.size() - m_pos);
    const auto* at = reinterpret_cast<const std::uint8_t*>(m_data.data()) + m_pos;
    m_pos += n;
    return {at, n};
}

FileSource::FileSource(const std::string& path)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw IoError("Cannot open file " + path);
}

FileSource::~FileSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::size_t FileSource::read(std::uint8_t* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        // A signal that interrupts the read before any data came is no error, so the call is
        // repeated.
        if (errno != EINTR)
            throw IoError("Read error");
    }
}

} // namespace tarvonel
