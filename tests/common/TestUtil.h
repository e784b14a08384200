#pragma once

#include "platform/ByteIo.h"
#include "platform/RandomSource.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tarvonel::test {

// Characters that are not hex digits are skipped, so "de ad" gives two bytes.
inline std::string fromHex(std::string_view hex)
{
    return QByteArray::fromHex(QByteArray(hex.data(), static_cast<qsizetype>(hex.size()))).toStdString();
}

inline std::string toHex(std::string_view bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toStdString();
}

// Points into the view's own memory; the pointer is valid only as long as that memory is.
inline const std::uint8_t* u8(std::string_view s)
{
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Bytes that differ from position to position, for round trips.
inline std::string patternBytes(std::size_t size, unsigned seed = 1)
{
    std::string out(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& c : out) {
        // Unsigned arithmetic wraps at 32 bits, so a seed gives the same bytes everywhere. Seed 0
        // starts from x = 1, which becomes 1103527590; its top 8 bits give 65, the letter "A".
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return out;
}

// Replays a fixed byte sequence, then repeats it; for pinning random draws.
class ScriptedRandom final : public RandomSource
{
public:
    // The sequence needs at least one byte, as the position is taken modulo its length. With "ab",
    // a fill of 3 gives "aba" and the next fill begins with "b".
    explicit ScriptedRandom(std::string bytes) : m_bytes(std::move(bytes)) {}
    void fill(void* buffer, std::size_t size) override
    {
        auto* out = static_cast<char*>(buffer);
        for (std::size_t i = 0; i < size; ++i)
            out[i] = m_bytes[m_pos++ % m_bytes.size()];
    }

private:
    std::string m_bytes;
    std::size_t m_pos = 0;
};

class FailingRandom final : public RandomSource
{
public:
    void fill(void*, std::size_t) override { throw RandomError("no randomness"); }
};

// Returns at most `step` bytes per read, to show that short reads never end the data.
class TricklingSource final : public ByteSource
{
public:
    // The data is not copied and must outlive the source. A step of 0 would make the first read
    // look like the end of the data.
    TricklingSource(std::string_view data, std::size_t step) : m_data(data), m_step(step) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size) override
    {
        const std::size_t n = std::min({size, m_step, m_data.size() - m_pos});
        std::memcpy(buffer, m_data.data() + m_pos, n);
        m_pos += n;
        // A step of 3 is followed by 4, and 7 by 1; a first step of 10 is followed by 4.
        m_step = m_step % 7 + 1; // vary the piece sizes
        return n;
    }

private:
    std::string_view m_data;
    std::size_t m_step;
    std::size_t m_pos = 0;
};

// Delivers goodBytes times "x" and then throws instead of reporting an end: with 5 good bytes,
// reads of 4 return 4, then 1, then throw.
class FailingSource final : public ByteSource
{
public:
    explicit FailingSource(std::size_t goodBytes) : m_left(goodBytes) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size) override
    {
        if (m_left == 0)
            throw IoError("Read error");
        const std::size_t n = std::min(size, m_left);
        std::memset(buffer, 'x', n);
        m_left -= n;
        return n;
    }

private:
    std::size_t m_left;
};

} // namespace tarvonel::test
