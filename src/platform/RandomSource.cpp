/*
 * Draws uniform random numbers from getrandom through a pool that each thread owns.
 * SystemRandomSource keeps no state and forwards to the calling thread's BufferedRandomSource,
 * which copies bytes out of wipe-on-fork pages and calls systemRandomBytes when they are used up.
 * An index below n comes from a 32-bit word: words in the uneven top range are thrown away, the
 * others reduced modulo n. Without pages the same calls still work, each going straight to the
 * supply.
 */
#include "RandomSource.h"

#include "platform/SecureString.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/random.h>
#include <unistd.h>

namespace tarvonel {

std::uint32_t RandomSource::uniform(std::uint32_t n)
{
    // Checked first, since the remainder below would divide by zero.
    if (n == 0)
        throw RandomError("uniform(0)");
    // Reject the top partial range so that every index is equally likely.
    const std::uint64_t span = std::uint64_t(UINT32_MAX) + 1;
    // The largest multiple of n up to 2^32. For n = 10 the remainder is 6, so accept is 4294967290
    // and the six words above 4294967289 are drawn again. A power of two gives 2^32 itself, which
    // needs the 64-bit type and rejects nothing.
    const std::uint64_t accept = span - span % n;
    for (;;) {
        std::uint32_t value = 0;
        fill(&value, sizeof value);
        if (value < accept)
            return value % n;
    }
}

void RandomSource::uniformInto(std::uint32_t n, std::span<std::uint32_t> out)
{
    for (std::uint32_t& value : out)
        value = uniform(n);
}

WipeOnForkPages::WipeOnForkPages(std::size_t size)
{
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const auto page = static_cast<std::size_t>(pageSize);
    // The last test keeps the rounding below from wrapping. Returning early leaves the object
    // empty, which its user must accept as "no memory".
    if (size == 0 || pageSize <= 0 || size > SIZE_MAX - page)
        return;
    // Up to whole pages: 5000 bytes with 4096-byte pages become 8192.
    const std::size_t rounded = (size + page - 1) / page * page;
    void* pages = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return;
    // Both are required. Pages that a fork copies would hand parent and child the same bytes, so a
    // refusal gives the mapping back.
    if (::madvise(pages, rounded, MADV_DONTDUMP) != 0 || ::madvise(pages, rounded, MADV_WIPEONFORK) != 0) {
        ::munmap(pages, rounded);
        return;
    }
    m_data = static_cast<unsigned char*>(pages);
    m_size = rounded;
}

WipeOnForkPages::~WipeOnForkPages()
{
    if (m_data == nullptr)
        return;
    secureWipe(m_data, m_size);
    ::munmap(m_data, m_size);
}

BufferedRandomSource::BufferedRandomSource(Supply supply, std::span<unsigned char> memory)
    : m_supply(std::move(supply)), m_memory(memory), m_count(m_noMemoryCount)
{
    // Zeroing also sets the count in the memory to 0, so the first draw refills the pool instead
    // of serving what the memory held.
    secureWipe(m_memory.data(), m_memory.size());
    if (m_memory.size() > sizeof(std::size_t)) {
        m_count = m_memory.data();
        m_pool = m_memory.subspan(sizeof(std::size_t));
    }
}

BufferedRandomSource::~BufferedRandomSource()
{
    secureWipe(m_memory.data(), m_memory.size());
}

std::size_t BufferedRandomSource::unserved() const
{
    // Copied bytewise, because the borrowed memory need not be aligned for a size_t.
    std::size_t count = 0;
    std::memcpy(&count, m_count, sizeof count);
    return count;
}

void BufferedRandomSource::setUnserved(std::size_t count)
{
    std::memcpy(m_count, &count, sizeof count);
}

void BufferedRandomSource::fill(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        std::size_t left = unserved();
        if (left == 0) {
            // Also true for an empty pool, whose refill would yield nothing. With a pool of 4088
            // bytes, 100 of them left, a request for 5000 takes those 100 and then 4900 directly.
            if (size >= m_pool.size()) {
                m_supply(out, size);
                return;
            }
            try {
                m_supply(m_pool.data(), m_pool.size());
            } catch (...) {
                // The count is still 0 here, so a half-made refill is never served and the next
                // call starts a new one.
                secureWipe(m_pool.data(), m_pool.size());
                throw;
            }
            left = m_pool.size();
        }
        const std::size_t n = std::min(size, left);
        // Unserved bytes sit at the pool's end: 4000 left of 4088 start at offset 88.
        unsigned char* served = m_pool.data() + (m_pool.size() - left);
        std::memcpy(out, served, n);
        secureWipe(served, n);
        setUnserved(left - n);
        out += n;
        size -= n;
    }
}

namespace {

// The base class's bound for n: 2^32 less 2^32 mod n, the remainder taken in 32 bits (2^32 - n leaves
// the same remainder).
std::uint64_t acceptBelow(std::uint32_t n)
{
    // For n = 10, 2^32 - 10 leaves 6, giving 4294967290 as in the base class.
    return (std::uint64_t(UINT32_MAX) + 1) - (std::uint32_t(0) - n) % n;
}

// value % n by a multiplication with a reciprocal made once per n; exact for every 32-bit value and n.
struct Remainder
{
    // For n = 1 the sum wraps to 0, and of() then returns 0, the right remainder.
    explicit Remainder(std::uint32_t n) : divisor(n), reciprocal(UINT64_MAX / n + 1) {}
    std::uint32_t of(std::uint32_t value) const
    {
        // The wrapped product keeps only the fraction of value / n, scaled by 2^64; times n, its
        // upper half is the remainder. For 7 and 4 the reciprocal is 2^62, low is 3 * 2^62 and the
        // result 3.
        const std::uint64_t low = reciprocal * value;
        return static_cast<std::uint32_t>((static_cast<unsigned __int128>(low) * divisor) >> 64);
    }
    std::uint64_t divisor;
    std::uint64_t reciprocal;
};

} // namespace

std::uint32_t BufferedRandomSource::uniform(std::uint32_t n)
{
    std::uint32_t value = 0;
    uniformInto(n, {&value, 1});
    return value;
}

void BufferedRandomSource::uniformInto(std::uint32_t n, std::span<std::uint32_t> out)
{
    if (n == 0)
        throw RandomError("uniform(0)");
    const std::uint64_t accept = acceptBelow(n);
    const Remainder remainder(n);
    for (std::uint32_t& result : out) {
        for (;;) {
            std::uint32_t value = 0;
            const std::size_t left = unserved();
            if (left >= sizeof value) {
                // The pool's next word, wiped where it stood; the order is fill()'s.
                unsigned char* served = m_pool.data() + (m_pool.size() - left);
                std::memcpy(&value, served, sizeof value);
                volatile unsigned char* wipe = served;
                for (std::size_t i = 0; i < sizeof value; ++i)
                    wipe[i] = 0;
                setUnserved(left - sizeof value);
            } else {
                // Fewer than four bytes left: fill() takes them, refills and completes the word,
                // so no byte of the supply is skipped.
                fill(&value, sizeof value);
            }
            if (value < accept) {
                result = remainder.of(value);
                break;
            }
        }
    }
}

void systemRandomBytes(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        // May deliver fewer bytes than asked, hence the loop; an interrupted call is simply
        // repeated.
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

namespace {

// This thread's pool, made at its first draw and wiped when the thread ends.
struct ThreadPool
{
    // Declared before the source that borrows it: built first and destroyed last, so the source's
    // final wipe still finds the pages mapped.
    WipeOnForkPages pages{SystemRandomSource::kPoolBytes};
    BufferedRandomSource buffered{systemRandomBytes, pages.bytes()};
};

BufferedRandomSource& threadPool()
{
    thread_local ThreadPool pool;
    return pool.buffered;
}

} // namespace

void SystemRandomSource::fill(void* buffer, std::size_t size)
{
    threadPool().fill(buffer, size);
}

std::uint32_t SystemRandomSource::uniform(std::uint32_t n)
{
    return threadPool().uniform(n);
}

void SystemRandomSource::uniformInto(std::uint32_t n, std::span<std::uint32_t> out)
{
    threadPool().uniformInto(n, out);
}

RandomSource& systemRandom()
{
    static SystemRandomSource source;
    return source;
}

} // namespace tarvonel
