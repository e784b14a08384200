#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace tarvonel {

// Overwrites memory in a way the optimiser may not remove.
void secureWipe(void* data, std::size_t size) noexcept;

// Memory for secrets: taken from pages that are left out of core dumps and locked in RAM where the
// system's limit allows (a refused lock is no error). Blocks are aligned to kSecureAlignment. A block
// is wiped when it is released; releasing needs the size it was allocated with.
inline constexpr std::size_t kSecureAlignment = 16;
void* allocateSecure(std::size_t size);
void releaseSecure(void* block, std::size_t size) noexcept;

// Allocator over secret memory: every block is wiped before it is given back. Meant for bytes; the
// leak checker does not look inside these pages for pointers.
template <typename T> struct WipingAllocator
{
    static_assert(alignof(T) <= kSecureAlignment);
    using value_type = T;
    WipingAllocator() noexcept = default;
    template <typename U> WipingAllocator(const WipingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(allocateSecure(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { releaseSecure(p, n * sizeof(T)); }
    template <typename U> bool operator==(const WipingAllocator<U>&) const noexcept { return true; }
};

// A byte string for secrets: its storage lives in secret memory only (no small-string buffer inside the
// object) and is wiped whenever it is released, reallocated or cleared.
class SecureString
{
public:
    SecureString() = default;
    explicit SecureString(std::string_view text) : m_bytes(text.begin(), text.end()) {}
    SecureString(const char* data, std::size_t size) : m_bytes(data, data + size) {}
    SecureString(std::size_t size, char fill) : m_bytes(size, fill) {}
    SecureString(const SecureString&) = default;
    SecureString(SecureString&& other) noexcept : m_bytes(std::move(other.m_bytes)) { other.m_bytes.clear(); }
    SecureString& operator=(const SecureString& other)
    {
        if (this != &other) {
            wipe();
            m_bytes = other.m_bytes;
        }
        return *this;
    }
    SecureString& operator=(SecureString&& other) noexcept
    {
        if (this != &other) {
            wipe();
            m_bytes = std::move(other.m_bytes);
            other.m_bytes.clear();
        }
        return *this;
    }
    ~SecureString() { wipe(); }

    const char* data() const noexcept { return m_bytes.data(); }
    char* data() noexcept { return m_bytes.data(); }
    const unsigned char* bytes() const noexcept { return reinterpret_cast<const unsigned char*>(m_bytes.data()); }
    unsigned char* bytes() noexcept { return reinterpret_cast<unsigned char*>(m_bytes.data()); }
    std::size_t size() const noexcept { return m_bytes.size(); }
    bool empty() const noexcept { return m_bytes.empty(); }
    std::string_view view() const noexcept { return {m_bytes.data(), m_bytes.size()}; }
    operator std::string_view() const noexcept { return view(); }
    char operator[](std::size_t i) const { return m_bytes[i]; }
    char& operator[](std::size_t i) { return m_bytes[i]; }

    void reserve(std::size_t n) { m_bytes.reserve(n); }
    void resize(std::size_t n, char fill = '\0') { m_bytes.resize(n, fill); }
    void push_back(char c) { m_bytes.push_back(c); }
    SecureString& append(std::string_view text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    SecureString& operator+=(std::string_view text) { return append(text); }
    SecureString& operator+=(char c)
    {
        m_bytes.push_back(c);
        return *this;
    }

    // Zeroes the bytes and empties the string; the capacity is kept (and wiped when released).
    void wipe() noexcept
    {
        secureWipe(m_bytes.data(), m_bytes.size());
        m_bytes.clear();
    }

    friend bool operator==(const SecureString& a, const SecureString& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const SecureString& a, std::string_view b) noexcept { return a.view() == b; }

private:
    std::vector<char, WipingAllocator<char>> m_bytes;
};

inline SecureString operator+(const SecureString& a, std::string_view b)
{
    SecureString result;
    result.reserve(a.size() + b.size());
    result.append(a.view()).append(b);
    return result;
}

} // namespace tarvonel
