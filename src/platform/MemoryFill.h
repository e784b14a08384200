#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>

namespace tarvonel {

// Has the system give a large block of fresh memory its pages on a second thread, while the caller
// fills the block from its start: the caller then seldom waits for a page of its own. Where the system
// cannot (an old kernel), the caller takes each page at its first write as before. The object waits
// for the second thread when it goes.
class MemoryFill
{
public:
    MemoryFill(void* memory, std::size_t size);
    ~MemoryFill();
    MemoryFill(const MemoryFill&) = delete;
    MemoryFill& operator=(const MemoryFill&) = delete;

private:
    std::thread m_thread;
};

} // namespace tarvonel
