/*
 * Checks how the random source turns raw draws into bounded numbers and shuffles, and how it
 * behaves when threads share it. Exact results are tested on ScriptedRandom, fed with bytes built
 * by words(), so the draws are known in advance. Tests on systemRandom() instead check properties
 * that hold for real random output, apart from negligible odds.
 */
#include "platform/RandomSource.h"
#include "common/TestUtil.h"

#include <QTest>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// Joins the raw bytes of the values in host order, so a 32-bit draw read back on the same machine
// is the listed value.
std::string words(std::initializer_list<std::uint32_t> values)
{
    std::string bytes;
    for (std::uint32_t v : values)
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    return bytes;
}

} // namespace

class TestRandomSource : public QObject
{
    Q_OBJECT

private slots:
    void uniformRejectsTheTopPartialRange_data()
    {
        QTest::addColumn<quint32>("n");
        QTest::addColumn<quint32>("first");
        QTest::addColumn<quint32>("second");
        QTest::addColumn<quint32>("expected");
        // 2^32 mod 187 = 103: draws at or above 2^32 - 103 are thrown away.
        QTest::newRow("accepted") << 187u << 200u << 0u << 200u % 187u;
        // If accepted, this draw would give 102; the expected 5 comes from the second draw.
        QTest::newRow("top value rejected") << 187u << 0xFFFFFFFFu << 5u << 5u;
        QTest::newRow("first rejected value") << 187u << 0xFFFFFFFFu - 102u << 7u << 7u;
        // 2^32 - 104 is one below a multiple of 187 and gives 186; a limit one too low would give
        // 7 instead.
        QTest::newRow("last accepted value") << 187u << 0xFFFFFFFFu - 103u << 7u << (0xFFFFFFFFu - 103u) % 187u;
        QTest::newRow("power of two never rejects") << 16u << 0xFFFFFFFFu << 1u << 15u;
    }
    void uniformRejectsTheTopPartialRange()
    {
        QFETCH(quint32, n);
        QFETCH(quint32, first);
        QFETCH(quint32, second);
        QFETCH(quint32, expected);
        ScriptedRandom random(words({first, second}));
        QCOMPARE(random.uniform(n), expected);
    }

    void uniformOfZeroIsRefused() { QVERIFY_THROWS_EXCEPTION(RandomError, systemRandom().uniform(0)); }

    void systemDrawsStayInRange()
    {
        std::vector<int> seen(10, 0);
        for (int i = 0; i < 5000; ++i)
            ++seen[systemRandom().uniform(10)];
        // The standard deviation is about 21, so 300 lies over nine deviations below the mean and
        // chance will not fail this.
        for (int count : seen)
            QVERIFY(count > 300); // each of ten values drawn about 500 times
    }

    // Threads drawing at once never get the same pool bytes: 16-byte draws all differ.
    void concurrentDrawsNeverRepeat()
    {
        constexpr int kThreads = 4;
        constexpr int kDraws = 20000;
        // Sized before the threads start: each thread appends only to its own inner list, so the
        // test needs no lock.
        std::vector<std::vector<std::string>> drawn(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&drawn, t] {
                for (int i = 0; i < kDraws; ++i) {
                    std::string bytes(16, '\0');
                    systemRandom().fill(bytes.data(), bytes.size());
                    drawn[static_cast<std::size_t>(t)].push_back(std::move(bytes));
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        std::set<std::string> distinct;
        for (const auto& list : drawn)
            distinct.insert(list.begin(), list.end());
        QCOMPARE(distinct.size(), std::size_t(kThreads) * kDraws);
    }

    void shuffleIsFisherYates()
    {
        // Draws 0, 0, 0: each position i swaps with 0, from the end down.
        ScriptedRandom random(words({0, 0, 0}));
        std::vector<int> v = {1, 2, 3, 4};
        // The list goes through {4, 2, 3, 1} and {3, 2, 4, 1} to {2, 3, 4, 1}; position 0 needs no
        // draw of its own.
        random.shuffle(v.begin(), v.end());
        QCOMPARE(v, (std::vector<int>{2, 3, 4, 1}));
    }

    void shuffleIsAPermutation()
    {
        std::vector<int> v(187);
        std::iota(v.begin(), v.end(), 0);
        auto shuffled = v;
        systemRandom().shuffle(shuffled.begin(), shuffled.end());
        // A shuffle may return the same order, but for 187 values the odds are 1 in 187!.
        QVERIFY(shuffled != v);
        std::sort(shuffled.begin(), shuffled.end());
        QCOMPARE(shuffled, v);
    }
};

QTEST_APPLESS_MAIN(TestRandomSource)
#include "TestRandomSource.moc"
