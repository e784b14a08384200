#pragma once

#include "platform/RandomSource.h"

#include <QTest>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvonel::test {

// Hands out a fixed list of draws, one per uniform() call. Running out of the script fails the test
// (unless told that the end stands for a failing source), as does a draw from an unexpected count or
// a request for raw bytes: every draw of the generator must be exactly one uniform(count).
class ScriptedDraws final : public RandomSource
{
public:
    struct Draw
    {
        std::uint32_t count; // 0: any count
        std::uint32_t value;
    };

    explicit ScriptedDraws(std::vector<Draw> draws) : m_draws(std::move(draws)) {}
    // Values all drawn from one count (0: any).
    ScriptedDraws(const std::vector<std::uint32_t>& values, std::uint32_t count)
    {
        for (std::uint32_t v : values)
            m_draws.push_back({count, v});
    }

    // From now on the end of the script throws RandomError as a failing source would, without failing.
    void failAtEnd() { m_failAtEnd = true; }

    void fill(void*, std::size_t) override
    {
        QTest::qFail("the generator asked for raw bytes instead of a draw", __FILE__, __LINE__);
        throw RandomError("raw bytes");
    }

    std::uint32_t uniform(std::uint32_t n) override
    {
        if (m_used >= m_draws.size()) {
            if (!m_failAtEnd)
                QTest::qFail(("the draw script ran out after " + std::to_string(m_used) + " draws").c_str(), __FILE__,
                             __LINE__);
            throw RandomError("script ran out");
        }
        const Draw draw = m_draws[m_used++];
        if ((draw.count != 0 && draw.count != n) || draw.value >= n) {
            QTest::qFail(("draw " + std::to_string(m_used - 1) + " is from " + std::to_string(n) + ", scripted " +
                          std::to_string(draw.count) + ":" + std::to_string(draw.value))
                             .c_str(),
                         __FILE__, __LINE__);
            throw RandomError("script mismatch");
        }
        return draw.value;
    }

    std::size_t used() const { return m_used; }
    std::size_t size() const { return m_draws.size(); }

private:
    std::vector<Draw> m_draws;
    std::size_t m_used = 0;
    bool m_failAtEnd = false;
};

// A fast deterministic source (splitmix64) for sweeps; `limit` caps every draw's count, so that the
// draws stay among the first `limit` entries of whatever is drawn from.
class SweepRandom final : public RandomSource
{
public:
    explicit SweepRandom(std::uint64_t seed, std::uint32_t limit = 0) : m_state(seed), m_limit(limit) {}
    void fill(void* buffer, std::size_t size) override
    {
        auto* out = static_cast<unsigned char*>(buffer);
        for (std::size_t i = 0; i < size; ++i)
            out[i] = static_cast<unsigned char>(next());
    }
    std::uint32_t uniform(std::uint32_t n) override
    {
        const std::uint32_t span = m_limit != 0 && m_limit < n ? m_limit : n;
        return static_cast<std::uint32_t>(((next() >> 32) * span) >> 32);
    }

private:
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t m_state;
    std::uint32_t m_limit;
};

// Passes draws on to whichever source is current, so one generator can be fed several sources.
class SwitchableRandom final : public RandomSource
{
public:
    explicit SwitchableRandom(RandomSource& first) : m_current(&first) {}
    void use(RandomSource& source) { m_current = &source; }
    void fill(void* buffer, std::size_t size) override { m_current->fill(buffer, size); }
    std::uint32_t uniform(std::uint32_t n) override { return m_current->uniform(n); }

private:
    RandomSource* m_current;
};

} // namespace tarvonel::test
