#include "SecureString.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace tarvonel {

void secureWipe(void* data, std::size_t size) noexcept
{
    if (data != nullptr && size != 0)
        explicit_bzero(data, size);
}

namespace {

// Secrets are small and many: they share arenas of pages, cut into slots of a few sizes, so that one
// page-level call (map, keep out of dumps, lock) serves many of them. Each size is at most half again
// the one below it, which bounds the waste of a slot.
constexpr std::array<std::size_t, 18> kSlotSizes{16,  32,  48,   64,   96,   128,  192,  256,  384,
                                                 512, 768, 1024, 1536, 2048, 3072, 4096, 6144, 8192};
constexpr std::size_t kLarge = kSlotSizes.size();
constexpr std::size_t kArenaSize = 64 * 1024;

static_assert(kSlotSizes[0] % kSecureAlignment == 0);

std::size_t slotClass(std::size_t size) noexcept
{
    for (std::size_t i = 0; i < kSlotSizes.size(); ++i) {
        if (size <= kSlotSizes[i])
            return i;
    }
    return kLarge;
}

std::size_t pageRounded(std::size_t size)
{
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    if (size > std::size_t(-1) - page)
        throw std::bad_alloc();
    return (size + page - 1) / page * page;
}

// Fresh private pages, left out of core dumps and locked in RAM when RLIMIT_MEMLOCK allows; pages that
// cannot be locked are used all the same.
void* mapSecretPages(std::size_t size)
{
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    ::madvise(pages, size, MADV_DONTDUMP);
    // Straight to the system: the address sanitizer turns the mlock() function into nothing.
    ::syscall(SYS_mlock, pages, size);
    return pages;
}

// Released slots are kept on one list per size, never returned to the system: the pool stays at the
// largest amount of secrets held at once. Free slots are poisoned for the address sanitizer, so a use
// after release is caught as it would be on the heap.
class SecretPool
{
public:
    void* allocate(std::size_t size)
    {
        const std::size_t cls = slotClass(size);
        if (cls == kLarge)
            return allocateLarge(size);
        std::lock_guard guard(m_mutex);
        void* slot = takeSlot(cls);
        ASAN_UNPOISON_MEMORY_REGION(slot, size);
        return slot;
    }

    void release(void* block, std::size_t size) noexcept
    {
        if (block == nullptr)
            return;
        secureWipe(block, size);
        const std::size_t cls = slotClass(size);
        if (cls == kLarge) {
            releaseLarge(block, pageRounded(size));
            return;
        }
        std::lock_guard guard(m_mutex);
        auto* slot = static_cast<Slot*>(block);
        ASAN_POISON_MEMORY_REGION(slot, kSlotSizes[cls]);
        ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(Slot));
        slot->next = m_free[cls];
        ASAN_POISON_MEMORY_REGION(slot, sizeof(Slot));
        m_free[cls] = slot;
    }

private:
    struct Slot
    {
        Slot* next;
    };

    void* takeSlot(std::size_t cls)
    {
        if (Slot* slot = m_free[cls]) {
            ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(Slot));
            m_free[cls] = slot->next;
            ASAN_POISON_MEMORY_REGION(slot, sizeof(Slot));
            return slot;
        }
        const std::size_t slotSize = kSlotSizes[cls];
        if (m_arenaLeft < slotSize) {
            // The tail of the old arena, smaller than this slot, stays unused.
            m_arenaNext = static_cast<std::uint8_t*>(mapSecretPages(kArenaSize));
            m_arenaLeft = kArenaSize;
            ASAN_POISON_MEMORY_REGION(m_arenaNext, kArenaSize);
        }
        void* slot = m_arenaNext;
        m_arenaNext += slotSize;
        m_arenaLeft -= slotSize;
        return slot;
    }

    void* allocateLarge(std::size_t size)
    {
        const std::size_t mapped = pageRounded(size);
        void* block = takeKept(mapped);
        if (block == nullptr)
            block = mapSecretPages(mapped);
        ASAN_UNPOISON_MEMORY_REGION(block, size);
        ASAN_POISON_MEMORY_REGION(static_cast<std::uint8_t*>(block) + size, mapped - size);
        return block;
    }

    // A large block, wiped, is kept for the next of its size, the oldest kept ones unmapped to make
    // room, while the kept ones stay small in all: a reader that takes and gives back the same buffers
    // again and again maps them once.
    void releaseLarge(void* block, std::size_t mapped) noexcept
    {
        std::array<KeptBlock, 16> dropped{};
        std::size_t droppedCount = 0;
        bool kept = false;
        {
            std::lock_guard guard(m_mutex);
            if (mapped <= kKeptBytes) {
                while (m_keptCount == m_kept.size() || m_keptBytes + mapped > kKeptBytes) {
                    dropped[droppedCount++] = m_kept[0];
                    m_keptBytes -= m_kept[0].mapped;
                    std::move(m_kept.begin() + 1, m_kept.begin() + static_cast<std::ptrdiff_t>(m_keptCount),
                              m_kept.begin());
                    --m_keptCount;
                }
                ASAN_POISON_MEMORY_REGION(block, mapped);
                m_kept[m_keptCount++] = {block, mapped};
                m_keptBytes += mapped;
                kept = true;
            }
        }
        for (std::size_t i = 0; i < droppedCount; ++i) {
            ASAN_UNPOISON_MEMORY_REGION(dropped[i].block, dropped[i].mapped);
            ::munmap(dropped[i].block, dropped[i].mapped);
        }
        if (!kept) {
            ASAN_UNPOISON_MEMORY_REGION(block, mapped);
            ::munmap(block, mapped);
        }
    }

    void* takeKept(std::size_t mapped)
    {
        std::lock_guard guard(m_mutex);
        for (std::size_t i = 0; i < m_keptCount; ++i) {
            if (m_kept[i].mapped == mapped) {
                void* block = m_kept[i].block;
                std::move(m_kept.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                          m_kept.begin() + static_cast<std::ptrdiff_t>(m_keptCount),
                          m_kept.begin() + static_cast<std::ptrdiff_t>(i));
                --m_keptCount;
                m_keptBytes -= mapped;
                return block;
            }
        }
        return nullptr;
    }

    struct KeptBlock
    {
        void* block;
        std::size_t mapped;
    };
    static constexpr std::size_t kKeptBytes = 1024 * 1024;

    std::mutex m_mutex;
    std::array<KeptBlock, 16> m_kept{};
    std::size_t m_keptCount = 0;
    std::size_t m_keptBytes = 0;
    std::array<Slot*, kSlotSizes.size()> m_free{};
    std::uint8_t* m_arenaNext = nullptr;
    std::size_t m_arenaLeft = 0;
};

// Never destroyed: secrets held by other static objects are released after every destructor ran.
SecretPool& pool()
{
    static SecretPool* const instance = new SecretPool;
    return *instance;
}

} // namespace

void* allocateSecure(std::size_t size)
{
    return pool().allocate(size);
}

void releaseSecure(void* block, std::size_t size) noexcept
{
    pool().release(block, size);
}

} // namespace tarvonel
