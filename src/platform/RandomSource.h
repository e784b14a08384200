#pragma once

#include <cstddef>
#include <cstdint>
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

    template <typename RandomIt>
    void shuffle(RandomIt first, RandomIt last)
    {
        // Fisher-Yates: position i swaps with a uniform pick among 0..i.
        for (auto i = last - first; i > 1; --i)
            std::swap(first[i - 1], first[uniform(static_cast<std::uint32_t>(i))]);
    }
};

// The operating system's cryptographic generator (getrandom).
class SystemRandomSource final : public RandomSource
{
public:
    void fill(void* buffer, std::size_t size) override;
};

// The process-wide system source, for code that is handed no other.
RandomSource& systemRandom();

} // namespace tarvonel
