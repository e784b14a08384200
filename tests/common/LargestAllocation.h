#pragma once

// The largest single allocation through operator new since the last reset, for tests that show what
// sizes read from a file make a reader allocate. It replaces the global operator new and delete, so
// include it in exactly one source file of a test executable.

#include <atomic>
#include <cstdlib>
#include <new>

namespace tarvonel::test {
inline std::atomic<std::size_t> g_largestAllocation{0};
}

void* operator new(std::size_t size)
{
    std::size_t seen = tarvonel::test::g_largestAllocation.load(std::memory_order_relaxed);
    while (size > seen &&
           !tarvonel::test::g_largestAllocation.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
