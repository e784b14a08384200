#include "MemoryFill.h"

#include <system_error>

#include <sys/mman.h>
#include <unistd.h>

namespace tarvonel {

namespace {
// Smaller blocks are not worth a thread.
constexpr std::uintptr_t kWorthIt = 1024 * 1024;
} // namespace

MemoryFill::MemoryFill(void* memory, std::size_t size)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + size) & ~(page - 1);
    if (end < start + kWorthIt)
        return;
    try {
        m_thread =
            std::thread([start, end] { ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE); });
    } catch (const std::system_error&) {
        // No thread: the caller takes the pages itself.
    }
}

MemoryFill::~MemoryFill()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace tarvonel
