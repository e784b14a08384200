#pragma once

#include "platform/RandomSource.h"
#include "platform/SecureString.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace tarvonel::test {

// A secret that a test types or hands to the product, and that it then looks for in the process's
// own memory. The test never holds the secret in plain: each character is drawn at run time and kept
// XOR-ed with a random mask, so that the needle itself is no match (neither is the binary's data).
// The sanitizer's allocator writes its bookkeeping over the first bytes of a freed block: a needle
// taken from a text the product made should leave out the text's first 16 bytes.
class MaskedSecret
{
public:
    static constexpr std::size_t kAlphabetSize = 62;

    // `length` characters from A-Z, a-z, 0-9; each is given to `use` once, in order, as it is drawn.
    template <typename Use> MaskedSecret(std::size_t length, Use&& use)
    {
        m_mask.resize(length);
        m_masked.resize(length);
        systemRandom().fill(m_mask.data(), length);
        for (std::size_t i = 0; i < length; ++i) {
            const auto index = systemRandom().uniform(kAlphabetSize);
            const char c = index < 26   ? char('A' + index)
                           : index < 52 ? char('a' + index - 26)
                                        : char('0' + index - 52);
            m_masked[i] = char(c ^ m_mask[i]);
            use(c);
        }
    }

    // A text the test had to compute (a digest, a cipher text); the caller wipes its own copy.
    explicit MaskedSecret(std::string_view text)
    {
        m_mask.resize(text.size());
        m_masked.resize(text.size());
        systemRandom().fill(m_mask.data(), text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            m_masked[i] = char(text[i] ^ m_mask[i]);
    }

    std::size_t size() const { return m_masked.size(); }
    char at(std::size_t i) const { return char(m_masked[i] ^ m_mask[i]); }

    // Whether `text` is the secret, compared one character at a time.
    bool matches(std::string_view text) const
    {
        if (text.size() != size())
            return false;
        for (std::size_t i = 0; i < size(); ++i) {
            if (text[i] != at(i))
                return false;
        }
        return true;
    }

    // The places in the writable private mappings of this process (heap, freed heap, stacks, data)
    // that hold the secret as 8-bit text or as UTF-16 (QString). Read-only mappings (program and
    // library images) cannot receive a copy; pages that cannot be read are skipped, as are
    // reservations of 256 MiB or more (the sanitizers' shadow memory: no data lives there, and
    // reading the largest of them would take hours).
    std::size_t CountInMemory() const
    {
        struct Region
        {
            std::uintptr_t from, to;
        };
        std::vector<Region> regions;
        if (FILE* maps = std::fopen("/proc/self/maps", "r")) {
            char line[4096];
            while (std::fgets(line, sizeof line, maps)) {
                unsigned long from = 0, to = 0;
                char perms[5] = {};
                if (std::sscanf(line, "%lx-%lx %4s", &from, &to, perms) != 3)
                    continue;
                const bool vdso = std::strstr(line, "[vvar]") || std::strstr(line, "[vsyscall]");
                if (perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p' || vdso ||
                    to - from >= (std::uintptr_t(1) << 28))
                    continue;
                regions.push_back({from, to});
            }
            std::fclose(maps);
        }

        const std::size_t n = size();
        constexpr std::size_t kChunk = std::size_t(1) << 20;
        // Room for a needle that starts near a chunk's end (the UTF-16 form is twice as long).
        SecureString buffer(kChunk + 2 * n, '\0');
        std::size_t found = 0;
        for (const Region& r : regions) {
            for (std::uintptr_t address = r.from; address < r.to; address += kChunk) {
                const std::size_t want = std::min<std::uintptr_t>(kChunk + 2 * n, r.to - address);
                iovec local{buffer.data(), want};
                iovec remote{reinterpret_cast<void*>(address), want};
                const ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
                if (got <= 0)
                    continue;
                const std::size_t length = std::size_t(got);
                const auto* bytes = buffer.bytes();
                const int first = static_cast<unsigned char>(at(0));
                const std::size_t end = std::min(kChunk, length);
                for (const void* hit = std::memchr(bytes, first, end); hit;) {
                    const auto i = std::size_t(static_cast<const unsigned char*>(hit) - bytes);
                    found += holdsAt(bytes, length, i, 1) + holdsAt(bytes, length, i, 2);
                    hit = i + 1 < end ? std::memchr(bytes + i + 1, first, end - i - 1) : nullptr;
                }
            }
        }
        return found;
    }

private:
    // The secret at `i` with `width` bytes per character (the high byte of UTF-16 zero).
    bool holdsAt(const unsigned char* bytes, std::size_t length, std::size_t i, std::size_t width) const
    {
        if (i + width * size() > length)
            return false;
        for (std::size_t j = 0; j < size(); ++j) {
            const std::size_t p = i + width * j;
            if (bytes[p] != static_cast<unsigned char>(at(j)) || (width == 2 && bytes[p + 1] != 0))
                return false;
        }
        return true;
    }

    SecureString m_mask;
    SecureString m_masked;
};

} // namespace tarvonel::test
