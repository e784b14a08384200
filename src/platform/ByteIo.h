#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvonel {

class IoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Where streaming code reads from. read() returns the bytes read (possibly fewer than asked,
// even before the end), 0 at the end of the data; it throws IoError on a read error.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual std::size_t read(std::uint8_t* buffer, std::size_t size) = 0;
    // A source whose bytes are already in memory hands out the next min(size, bytes left) of them
    // without a copy and moves past them; others return an empty span and are read.
    virtual std::span<const std::uint8_t> readInPlace(std::size_t) { return {}; }
};

// Where streaming code writes to; write() writes all bytes or throws IoError.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void write(const std::uint8_t* data, std::size_t size) = 0;
    // A sink in memory may hand out room for the next size bytes, which then count as written;
    // nullptr means the caller writes through write().
    virtual std::uint8_t* writeInPlace(std::size_t) { return nullptr; }
};

// Reads until the buffer is full or the source ends: a short read is never taken for the end.
std::size_t readFully(ByteSource& source, std::uint8_t* buffer, std::size_t size);

class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(std::string_view data) : m_data(data) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size) override;
    std::span<const std::uint8_t> readInPlace(std::size_t size) override;

private:
    std::string_view m_data;
    std::size_t m_pos = 0;
};

class StringSink final : public ByteSink
{
public:
    explicit StringSink(std::string& out) : m_out(out) {}
    void write(const std::uint8_t* data, std::size_t size) override
    {
        m_out.append(reinterpret_cast<const char*>(data), size);
    }
    std::uint8_t* writeInPlace(std::size_t size) override
    {
        const std::size_t at = m_out.size();
        m_out.resize(at + size);
        return reinterpret_cast<std::uint8_t*>(m_out.data()) + at;
    }

private:
    std::string& m_out;
};

// A file opened read-only, as a source.
class FileSource final : public ByteSource
{
public:
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t read(std::uint8_t* buffer, std::size_t size) override;

private:
    int m_fd = -1;
};

} // namespace tarvonel
