/*
 * Turns operating system bytes into unbiased indexes; uniform() draws through the virtual fill(),
 * so a derived source changes both.
 */
#include "RandomSource.h"

#include <cerrno>
#include <sys/random.h>

namespace tarvonel {

std::uint32_t RandomSource::uniform(std::uint32_t n)
{
    if (n == 0)
        throw RandomError("uniform(0)");
    // Reject the top partial range so that every index is equally likely.
    const std::uint64_t span = std::uint64_t(UINT32_MAX) + 1;
    // For n = 10, span % n is 6, so values from 4294967290 up are redrawn. A power of two accepts
    // 2^32 values, hence 64 bits.
    const std::uint64_t accept = span - span % n;
    for (;;) {
        std::uint32_t value = 0;
        fill(&value, sizeof value);
        if (value < accept)
            return value % n;
    }
}

void SystemRandomSource::fill(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        // A call may deliver fewer bytes than asked.
        const ssize_t got = getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw RandomError("The system random source is not available");
        }
        out += got;
        size -= static_cast<std::size_t>(got);
    }
}

RandomSource& systemRandom()
{
    static SystemRandomSource source;
    return source;
}

} // namespace tarvonel
