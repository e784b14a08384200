#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <utility>

namespace tarvonel {

class RandomError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Source of every random draw in the program. Tests inject a scripted source to pin outputs.
class RandomSource
{
public:
    virtual ~RandomSource() = default;

    // Fills the buffer with random bytes; throws RandomError when no randomness can be had.
    virtual void fill(void* buffer, std::size_t size) = 0;

    // An index below n (n > 0), uniform, by rejection sampling over fill().
    virtual std::uint32_t uniform(std::uint32_t n);
    // Indexes below n into every element of out: exactly the draws of as many calls of uniform(n).
    virtual void uniformInto(std::uint32_t n, std::span<std::uint32_t> out);

    template <typename RandomIt> void shuffle(RandomIt first, RandomIt last)
    {
        // Fisher-Yates: position i swaps with a uniform pick among 0..i.
        for (auto i = last - first; i > 1; --i)
            std::swap(first[i - 1], first[uniform(static_cast<std::uint32_t>(i))]);
    }
};

// Page-aligned anonymous memory that is left out of core dumps and reads as zeros in a forked child
// (MADV_WIPEONFORK). Empty when the system refuses any of it. Wiped and unmapped when it goes.
class WipeOnForkPages
{
public:
    explicit WipeOnForkPages(std::size_t size);
    ~WipeOnForkPages();
    WipeOnForkPages(const WipeOnForkPages&) = delete;
    WipeOnForkPages& operator=(const WipeOnForkPages&) = delete;

    std::span<unsigned char> bytes() const { return {m_data, m_size}; }

private:
    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
};

// Serves draws from a pool in borrowed memory that a byte supply refills whole when it is spent. The
// bytes reach callers in the order the supply gives them, so every draw is the one the supply would
// give unbuffered; a request that the pool cannot hold goes to the supply directly once the pool is
// spent. Bytes are wiped from the pool as they are handed out, and the whole memory when the source
// goes. The count of unserved bytes lives in the memory itself: in WipeOnForkPages a forked child
// finds the pool spent and refills from its own supply instead of repeating the parent's bytes.
// Not safe for concurrent use.
class BufferedRandomSource final : public RandomSource
{
public:
    // Fills the whole buffer or throws RandomError.
    using Supply = std::function<void(void* buffer, std::size_t size)>;

    // `memory` must outlive the source; memory too small for the count leaves the source unbuffered.
    BufferedRandomSource(Supply supply, std::span<unsigned char> memory);
    ~BufferedRandomSource() override;
    BufferedRandomSource(const BufferedRandomSource&) = delete;
    BufferedRandomSource& operator=(const BufferedRandomSource&) = delete;

    void fill(void* buffer, std::size_t size) override;
    // The same draws as the base class's, taken straight from the pool while it holds a whole word.
    std::uint32_t uniform(std::uint32_t n) override;
    void uniformInto(std::uint32_t n, std::span<std::uint32_t> out) override;

private:
    std::size_t unserved() const;
    void setUnserved(std::size_t count);

    Supply m_supply;
    std::span<unsigned char> m_memory;
    unsigned char* m_count;
    std::span<unsigned char> m_pool;
    unsigned char m_noMemoryCount[sizeof(std::size_t)] = {};
};

// The operating system's cryptographic generator (getrandom), buffered in a pool of wipe-on-fork pages
// (unbuffered where the system has none). Safe for use from several threads: each thread draws from a
// pool of its own, so no two threads are ever handed the same bytes and no draw waits for a lock.
class SystemRandomSource final : public RandomSource
{
public:
    static constexpr std::size_t kPoolBytes = 4096;

    void fill(void* buffer, std::size_t size) override;
    std::uint32_t uniform(std::uint32_t n) override;
    void uniformInto(std::uint32_t n, std::span<std::uint32_t> out) override;
};

// Fills the buffer straight from getrandom; throws RandomError when the system has no randomness.
void systemRandomBytes(void* buffer, std::size_t size);

// The process-wide system source, for code that is handed no other.
RandomSource& systemRandom();

} // namespace tarvonel
