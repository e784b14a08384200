#pragma once

#include "crypto/BlockCipher.h"
#include "crypto/EncodedStream.h"
#include "platform/ByteIo.h"
#include "platform/SecureString.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The lines of a card body, from a text in memory or as its file is read.
namespace tarvonel::cardbody {

// The first CR or LF from a position on, or the end. Sixteen bytes at a time where the processor
// compares them at once, else eight: the lowest byte of a word that equals CR or LF is found with
// the zero-byte test on the word XORed with each (the test is exact for the lowest such byte,
// which is all that is needed).
inline std::size_t nextLineBreak(const char* data, std::size_t from, std::size_t size)
{
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    for (; at + 16 <= size; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, crs), _mm_cmpeq_epi8(bytes, lfs)));
        if (hits != 0)
            return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(hits)));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101u;
        constexpr std::uint64_t highs = 0x8080808080808080u;
        for (; at + 8 <= size; at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, data + at, sizeof word);
            const std::uint64_t cr = word ^ (ones * '\r');
            const std::uint64_t lf = word ^ (ones * '\n');
            const std::uint64_t hits = (((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs;
            if (hits != 0)
                return at + static_cast<std::size_t>(std::countr_zero(hits) / 8);
        }
    }
    for (; at < size; ++at) {
        if (data[at] == '\r' || data[at] == '\n')
            return at;
    }
    return size;
}

// The line breaks in a text as LineCursor counts them (CR, LF and the pair CR LF each end one line):
// every CR and every LF that does not follow a CR. Sixteen bytes at a time where the processor
// compares them at once.
inline std::size_t countLineBreaks(const char* data, std::size_t size)
{
    std::size_t breaks = 0;
    std::size_t at = 0;
    unsigned crBefore = 0; // the byte before this one was a CR
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    for (; at + 16 <= size; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const auto cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, crs)));
        const auto lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lfs)));
        const unsigned afterCr = (cr << 1) | crBefore;
        breaks += static_cast<std::size_t>(std::popcount(cr | (lf & ~afterCr & 0xFFFFu)));
        crBefore = (cr >> 15) & 1u;
    }
#endif
    for (; at < size; ++at) {
        const char c = data[at];
        breaks += (c == '\r' || (c == '\n' && crBefore == 0)) ? 1 : 0;
        crBefore = c == '\r' ? 1u : 0u;
    }
    return breaks;
}

// The lines of a text one at a time, as a list of lines loads them: a line ends at CR, at LF or at
// the pair CR LF.
class LineCursor
{
public:
    explicit LineCursor(std::string_view text) : m_text(text) {}

    // The text from the next line on.
    std::string_view rest() const { return m_text.substr(m_pos); }

    // The next line, false at the end of the text.
    [[gnu::always_inline]] bool next(std::string_view& line)
    {
        if (m_pos >= m_text.size())
            return false;
        const std::size_t start = m_pos;
        const std::size_t stop = nextBreak(start);
        m_pos = stop;
        if (m_pos < m_text.size() && m_text[m_pos] == '\r')
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '\n')
            ++m_pos;
        line = m_text.substr(start, stop - start);
        return true;
    }

    // Records read from these lines view them in place: nothing to be told.
    template <typename Hook> void beforeRefill(Hook&&) {}

private:
    std::size_t nextBreak(std::size_t from) const { return nextLineBreak(m_text.data(), from, m_text.size()); }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The lines of a body as its file is read, as LineCursor gives them: a chunk at a time is read,
// decrypted and decoded into one small buffer of wiping memory, and a line that runs over the end of a
// chunk is carried to its front. A line's view lasts until the next refill, which the function given
// to beforeRefill hears of first. A NUL byte ends the text; what follows it is not read.
class ChunkedLines
{
public:
    // The cipher is keyed with its chain where the body starts, and the file just past the header.
    ChunkedLines(ByteSource& file, TDCP_blockcipher& cipher) : m_file(file), m_cipher(cipher), m_buffer(kChunk, '\0') {}

    template <typename Hook> void beforeRefill(Hook&& hook) { m_hook = std::forward<Hook>(hook); }

    bool next(std::string_view& line)
    {
        for (;;) {
            const char* data = m_buffer.data();
            const std::size_t stop = nextLineBreak(data, m_at, m_end);
            // A CR at the end of what is read may be the first half of CR LF.
            if (stop < m_end && (m_textDone || data[stop] != '\r' || stop + 1 < m_end)) {
                line = std::string_view(data + m_at, stop - m_at);
                m_at = stop + 1;
                if (data[stop] == '\r' && m_at < m_end && data[m_at] == '\n')
                    ++m_at;
                return true;
            }
            if (m_textDone) {
                if (m_at >= m_end)
                    return false;
                line = std::string_view(data + m_at, m_end - m_at);
                m_at = m_end;
                return true;
            }
            refill();
        }
    }

    // The next whole lines as they stand, their line breaks included: at most `most` of them (more
    // than none), as many as what is read holds, after a refill when it holds none; `count` says how
    // many. The view lasts as a line's does. False at the end of the text.
    bool nextRun(std::uint64_t most, std::string_view& run, std::uint64_t& count)
    {
        for (;;) {
            const char* data = m_buffer.data();
            std::size_t end = m_end;
            // A CR at the end of what is read may be the first half of CR LF.
            if (!m_textDone && end > m_at && data[end - 1] == '\r')
                --end;
            const std::size_t breaks = countLineBreaks(data + m_at, end - m_at);
            if (breaks > most) {
                LineCursor lines(std::string_view(data + m_at, end - m_at));
                std::string_view line;
                for (std::uint64_t i = 0; i < most; ++i)
                    lines.next(line);
                return takeRun(end - lines.rest().size(), most, run, count);
            }
            if (breaks > 0) {
                std::size_t stop = end;
                while (data[stop - 1] != '\r' && data[stop - 1] != '\n')
                    --stop;
                return takeRun(stop, breaks, run, count);
            }
            if (m_textDone) {
                if (m_at >= m_end)
                    return false;
                return takeRun(m_end, 1, run, count);
            }
            refill();
        }
    }

    // Whether the text, read to its end, ended in CR LF.
    bool endsWithLineBreak() const { return m_textDone && m_textBytes >= 2 && m_last[0] == '\r' && m_last[1] == '\n'; }

private:
    static constexpr std::size_t kChunk = 64 * 1024; // a whole number of every card cipher's blocks

    bool takeRun(std::size_t stop, std::uint64_t lines, std::string_view& run, std::uint64_t& count)
    {
        run = std::string_view(m_buffer.data() + m_at, stop - m_at);
        count = lines;
        m_at = stop;
        return true;
    }

    void refill()
    {
        if (m_hook)
            m_hook();
        const std::size_t carried = m_end - m_at;
        std::memmove(m_buffer.data(), m_buffer.data() + m_at, carried);
        m_at = 0;
        m_end = carried;
        if (m_buffer.size() < carried + kChunk)
            m_buffer.resize(std::max(2 * m_buffer.size(), carried + kChunk));
        auto* bytes = m_buffer.bytes() + carried;
        const std::size_t got = readFully(m_file, bytes, kChunk);
        // Every chunk but the last is whole blocks, so the chain runs on as over the whole body.
        m_cipher.DecryptCBC(bytes, bytes, got);
        TEncodedStream::Decode(bytes, got);
        const void* nul = std::memchr(bytes, 0, got);
        const std::size_t kept = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - bytes) : got;
        for (std::size_t i = kept >= 2 ? kept - 2 : 0; i < kept; ++i) {
            m_last[0] = m_last[1];
            m_last[1] = static_cast<char>(bytes[i]);
        }
        m_textBytes += kept;
        m_end = carried + kept;
        m_textDone = nul != nullptr || got < kChunk;
    }

    ByteSource& m_file;
    TDCP_blockcipher& m_cipher;
    SecureString m_buffer;
    std::function<void()> m_hook;
    std::size_t m_at = 0;  // where the next line starts
    std::size_t m_end = 0; // the end of the text read so far
    std::uint64_t m_textBytes = 0;
    std::array<char, 2> m_last{};
    bool m_textDone = false;
};

} // namespace tarvonel::cardbody
