#include "platform/RandomSource.h"
#include "common/TestUtil.h"

#include <QTest>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

constexpr std::size_t kCountBytes = sizeof(std::size_t); // the pool's count of unserved bytes comes first

std::string words(std::initializer_list<std::uint32_t> values)
{
    std::string bytes;
    for (std::uint32_t v : values)
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    return bytes;
}

// Hands out its bytes in order, whatever the sizes asked, and records every buffer it fills.
struct ScriptedSupply
{
    struct Call
    {
        const unsigned char* buffer;
        std::size_t size;
    };

    explicit ScriptedSupply(std::string script) : bytes(std::move(script)) {}

    BufferedRandomSource::Supply supply()
    {
        return [this](void* buffer, std::size_t size) { give(buffer, size); };
    }
    void give(void* buffer, std::size_t size)
    {
        if (size > bytes.size() - given)
            throw RandomError("script spent");
        std::memcpy(buffer, bytes.data() + given, size);
        given += size;
        calls.push_back({static_cast<const unsigned char*>(buffer), size});
    }

    std::string bytes;
    std::size_t given = 0;
    std::vector<Call> calls;
};

// The same supply without a pool: what every caller drew before the pool existed.
class UnbufferedSource final : public RandomSource
{
public:
    explicit UnbufferedSource(ScriptedSupply& supply) : m_supply(supply) {}
    void fill(void* buffer, std::size_t size) override { m_supply.give(buffer, size); }

private:
    ScriptedSupply& m_supply;
};

// Pseudo-random words, every third one at the top of the range, where uniform(3) and uniform(62)
// reject (2^32 mod 3 = 1, 2^32 mod 62 = 4); uniform(2^31 + 1) rejects about half of all words.
std::string rejectionHeavyStream(std::size_t wordCount)
{
    std::string bytes = patternBytes(wordCount * 4, 7);
    for (std::size_t i = 0; i < wordCount; i += 3) {
        const std::uint32_t top = 0xFFFFFFFFu - static_cast<std::uint32_t>(i % 5);
        std::memcpy(bytes.data() + i * 4, &top, 4);
    }
    return bytes;
}

// What a run of draws gives, as text: indexes of uniform() and uniformInto(), bytes of fill(), the order
// after shuffle().
std::vector<std::string> drawAll(RandomSource& random)
{
    std::vector<std::string> seen;
    for (int round = 0; round < 40; ++round) {
        for (std::uint32_t n : {3u, 62u, 0x80000001u, 1u, 0xFFFFFFFFu})
            seen.push_back(std::to_string(random.uniform(n)));
        for (std::size_t size : {1u, 3u, 7u, 30u}) {
            std::string bytes(size, '\0');
            random.fill(bytes.data(), size);
            seen.push_back(toHex(bytes));
        }
        // Many draws at once give what as many single draws give.
        for (std::uint32_t n : {62u, 7919u, 0xFFFFFFFFu, 0x80000001u}) {
            std::vector<std::uint32_t> many(5);
            random.uniformInto(n, many);
            std::string text;
            for (std::uint32_t value : many)
                text += std::to_string(value) + ' ';
            seen.push_back(text);
        }
        std::vector<int> order(12);
        std::iota(order.begin(), order.end(), 0);
        random.shuffle(order.begin(), order.end());
        std::string text;
        for (int i : order)
            text += std::to_string(i) + ' ';
        seen.push_back(text);
    }
    return seen;
}

std::vector<unsigned char> poolMemory(std::size_t poolBytes)
{
    return std::vector<unsigned char>(kCountBytes + poolBytes, 0);
}

bool allZero(const unsigned char* data, std::size_t size)
{
    return std::all_of(data, data + size, [](unsigned char c) { return c == 0; });
}

std::string textOf(const unsigned char* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A supply that gives position-dependent bytes without end, for the fork test.
struct CountingSupply
{
    static unsigned char byteAt(std::size_t position)
    {
        std::uint64_t x = position + 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return static_cast<unsigned char>((x ^ (x >> 31)) | 1);
    }
    static std::string stretch(std::size_t from, std::size_t size)
    {
        std::string bytes;
        for (std::size_t i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>(byteAt(from + i)));
        return bytes;
    }
    void give(void* buffer, std::size_t size)
    {
        auto* out = static_cast<unsigned char*>(buffer);
        for (std::size_t i = 0; i < size; ++i)
            out[i] = byteAt(given++);
    }

    std::size_t given = 0;
};

// Draws `size` bytes in a forked child and hands them back through a pipe; empty when the child failed.
std::string drawInChild(RandomSource& random, std::size_t size)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string bytes(size, '\0');
        random.fill(bytes.data(), size);
        const bool sent = ::write(ends[1], bytes.data(), size) == static_cast<ssize_t>(size);
        ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    std::string received(size, '\0');
    std::size_t got = 0;
    while (child > 0 && got < size) {
        const ssize_t n = ::read(ends[0], received.data() + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        got != size)
        return {};
    return received;
}

} // namespace

class TestBufferedRandomSource : public QObject
{
    Q_OBJECT

private slots:
    // Callers see exactly the unbuffered draws, rejected words and refills wherever they fall.
    void drawsMatchTheUnbufferedSource_data()
    {
        QTest::addColumn<int>("poolBytes");
        QTest::newRow("no pool") << 0;
        QTest::newRow("1-byte pool") << 1;
        QTest::newRow("5-byte pool, words straddle every refill") << 5;
        QTest::newRow("13-byte pool") << 13;
        QTest::newRow("64-byte pool") << 64;
        QTest::newRow("pool larger than the whole run") << 20000;
    }
    void drawsMatchTheUnbufferedSource()
    {
        QFETCH(int, poolBytes);
        const std::string stream = rejectionHeavyStream(5000);
        ScriptedSupply plainSupply(stream);
        UnbufferedSource plain(plainSupply);
        const std::vector<std::string> expected = drawAll(plain);
        QVERIFY(plainSupply.given > 40 * (5 * 4 + 41 + 11 * 4)); // words were rejected

        ScriptedSupply pooledSupply(stream);
        std::vector<unsigned char> memory = poolMemory(static_cast<std::size_t>(poolBytes));
        BufferedRandomSource pooled(pooledSupply.supply(), memory);
        QCOMPARE(drawAll(pooled), expected);
    }

    void rejectionAcrossARefill_data()
    {
        QTest::addColumn<quint32>("n");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<quint32>("expected");
        // A 6-byte pool: the second word of each row is served from two fills.
        QTest::newRow("n 3, top word rejected") << 3u << QByteArray::fromStdString(words({0xFFFFFFFFu, 7u})) << 1u;
        QTest::newRow("n 3, next to top accepted")
            << 3u << QByteArray::fromStdString(words({0xFFFFFFFEu, 7u})) << 0xFFFFFFFEu % 3u;
        QTest::newRow("n 62, first rejected word")
            << 62u << QByteArray::fromStdString(words({0xFFFFFFFCu, 0xFFFFFFFBu})) << 61u;
        QTest::newRow("n 62, two rejected words")
            << 62u << QByteArray::fromStdString(words({0xFFFFFFFFu, 0xFFFFFFFCu, 100u})) << 38u;
        QTest::newRow("n 2^31+1, first rejected word")
            << 0x80000001u << QByteArray::fromStdString(words({0x80000001u, 0x80000000u})) << 0x80000000u;
        QTest::newRow("n 2^31+1, top word rejected")
            << 0x80000001u << QByteArray::fromStdString(words({0xFFFFFFFFu, 5u})) << 5u;
    }
    void rejectionAcrossARefill()
    {
        QFETCH(quint32, n);
        QFETCH(QByteArray, script);
        QFETCH(quint32, expected);
        ScriptedSupply supply(script.toStdString() + std::string(12, '\0'));
        std::vector<unsigned char> memory = poolMemory(6);
        BufferedRandomSource random(supply.supply(), memory);
        QCOMPARE(random.uniform(n), expected);
    }

    // What has been handed out is no longer in the pool; what has not is the supply's next bytes.
    void servedBytesLeaveThePool()
    {
        const std::string stream = patternBytes(64, 3) + std::string(1, '\x5A');
        ScriptedSupply supply(stream);
        std::vector<unsigned char> memory = poolMemory(16);
        BufferedRandomSource random(supply.supply(), memory);

        std::string drawn(5, '\0');
        random.fill(drawn.data(), drawn.size());
        QCOMPARE(drawn, stream.substr(0, 5));
        QCOMPARE(supply.calls.size(), std::size_t(1));
        const unsigned char* pool = supply.calls[0].buffer;
        QCOMPARE(supply.calls[0].size, std::size_t(16));
        QVERIFY(allZero(pool, 5));
        QCOMPARE(textOf(pool + 5, 11), stream.substr(5, 11));

        drawn.assign(11, '\0');
        random.fill(drawn.data(), drawn.size());
        QCOMPARE(drawn, stream.substr(5, 11));
        QVERIFY(allZero(pool, 16));

        // The next draw refills the same pool and takes its first byte.
        random.fill(drawn.data(), 1);
        QCOMPARE(drawn[0], stream[16]);
        QCOMPARE(supply.calls.size(), std::size_t(2));
        QCOMPARE(supply.calls[1].buffer, pool);
        QVERIFY(allZero(pool, 1));
        QCOMPARE(textOf(pool + 1, 15), stream.substr(17, 15));
    }

    void theMemoryIsWipedWhenTheSourceGoes()
    {
        ScriptedSupply supply(patternBytes(32, 5));
        std::vector<unsigned char> memory = poolMemory(32);
        {
            BufferedRandomSource random(supply.supply(), memory);
            random.uniform(1000);
            QVERIFY(!allZero(memory.data(), memory.size()));
        }
        QVERIFY(allZero(memory.data(), memory.size()));
    }

    // A supply that fails part-way leaves nothing of its bytes to be served; the next draw asks again.
    void aFailedRefillLeavesThePoolEmpty()
    {
        const std::string stream = patternBytes(16, 9);
        ScriptedSupply supply(stream);
        bool failOnce = true;
        std::vector<unsigned char> memory = poolMemory(16);
        BufferedRandomSource random(
            [&](void* buffer, std::size_t size) {
                if (failOnce) {
                    failOnce = false;
                    std::memset(buffer, 0xAA, size / 2);
                    throw RandomError("no randomness");
                }
                supply.give(buffer, size);
            },
            memory);
        std::string drawn(4, '\0');
        QVERIFY_THROWS_EXCEPTION(RandomError, random.fill(drawn.data(), drawn.size()));
        QVERIFY(allZero(memory.data(), memory.size()));
        random.fill(drawn.data(), drawn.size());
        QCOMPARE(drawn, stream.substr(0, 4));
    }

    // Memory that cannot hold the count (what the system source gets when the kernel refuses the
    // pages): every request goes to the supply as asked, and the memory is never written.
    void tooLittleMemoryLeavesTheSourceUnbuffered_data()
    {
        QTest::addColumn<int>("memoryBytes");
        QTest::newRow("none") << 0;
        QTest::newRow("just the count") << int(kCountBytes);
    }
    void tooLittleMemoryLeavesTheSourceUnbuffered()
    {
        QFETCH(int, memoryBytes);
        ScriptedSupply supply(patternBytes(64, 11));
        std::vector<unsigned char> memory(static_cast<std::size_t>(memoryBytes), 0);
        BufferedRandomSource random(supply.supply(), memory);
        std::string drawn(7, '\0');
        random.fill(drawn.data(), 3);
        random.fill(drawn.data(), 7);
        QCOMPARE(drawn, supply.bytes.substr(3, 7));
        QCOMPARE(supply.calls.size(), std::size_t(2));
        QCOMPARE(supply.calls[0].size, std::size_t(3));
        QCOMPARE(supply.calls[1].size, std::size_t(7));
        QVERIFY(allZero(memory.data(), memory.size()));
    }

    // In wipe-on-fork pages a child finds the pool spent: it draws from its own supply, never the
    // parent's remaining bytes and never the zeros the kernel left.
    void aForkedChildRefillsFromItsOwnSupply()
    {
        WipeOnForkPages pages(4096);
        if (pages.bytes().empty())
            QSKIP("the system gives no wipe-on-fork pages");
        CountingSupply supply;
        BufferedRandomSource random([&](void* buffer, std::size_t size) { supply.give(buffer, size); }, pages.bytes());
        std::string first(8, '\0');
        random.fill(first.data(), first.size());
        QCOMPARE(first, CountingSupply::stretch(0, 8));
        const std::size_t poolEnd = supply.given;
        QVERIFY(poolEnd > 16);

        const std::string child = drawInChild(random, 8);
        QCOMPARE(child.size(), std::size_t(8));
        QCOMPARE(child, CountingSupply::stretch(poolEnd, 8));

        std::string parent(8, '\0');
        random.fill(parent.data(), parent.size());
        QCOMPARE(parent, CountingSupply::stretch(8, 8));
        QCOMPARE(supply.given, poolEnd);
    }

    // The system source over getrandom: the parent's pool is part-used when it forks.
    void aForkedChildDrawsFreshSystemBytes()
    {
        std::string before(16, '\0');
        systemRandom().fill(before.data(), before.size());
        const std::string child = drawInChild(systemRandom(), 32);
        QCOMPARE(child.size(), std::size_t(32));
        std::string parent(32, '\0');
        systemRandom().fill(parent.data(), parent.size());
        QVERIFY(child != parent);
        QVERIFY(child != std::string(32, '\0'));
        QVERIFY(parent != std::string(32, '\0'));
    }

    void wipeOnForkPagesAreZeroInAChild()
    {
        WipeOnForkPages pages(100);
        if (pages.bytes().empty())
            QSKIP("the system gives no wipe-on-fork pages");
        QVERIFY(pages.bytes().size() >= 100);
        std::memset(pages.bytes().data(), 0x77, pages.bytes().size());

        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const bool wiped = allZero(pages.bytes().data(), pages.bytes().size());
            const char verdict = wiped ? 'Z' : 'K';
            ::_exit(::write(ends[1], &verdict, 1) == 1 ? 0 : 1);
        }
        ::close(ends[1]);
        char verdict = 0;
        QCOMPARE(::read(ends[0], &verdict, 1), ssize_t(1));
        ::close(ends[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(verdict, 'Z');
        QCOMPARE(pages.bytes()[0], static_cast<unsigned char>(0x77));
    }
};

QTEST_APPLESS_MAIN(TestBufferedRandomSource)
#include "TestBufferedRandomSource.moc"
