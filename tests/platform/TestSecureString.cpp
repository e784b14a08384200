#include "platform/SecureString.h"

#include "common/TestUtil.h"

#include <QTest>

#include <algorithm>

#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace tarvonel;

namespace {

// One mapping of this process as /proc/self/smaps describes it.
struct Mapping
{
    std::uintptr_t from = 0, to = 0;
    std::string flags; // the VmFlags line, two-letter flags separated by spaces
    bool has(const char* flag) const
    {
        return (' ' + flags + ' ').find(std::string(" ") + flag + ' ') != std::string::npos;
    }
};

std::vector<Mapping> readMappings()
{
    std::vector<Mapping> mappings;
    FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (smaps == nullptr)
        return mappings;
    char line[4096];
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long from = 0, to = 0;
        char dash = 0;
        if (std::sscanf(line, "%lx%c%lx", &from, &dash, &to) == 3 && dash == '-') {
            mappings.push_back({from, to, {}});
        } else if (std::strncmp(line, "VmFlags:", 8) == 0 && !mappings.empty()) {
            std::string flags = line + 8;
            while (!flags.empty() && (flags.back() == '\n' || flags.back() == ' '))
                flags.pop_back();
            mappings.back().flags = flags;
        }
    }
    std::fclose(smaps);
    return mappings;
}

// The flags of the mappings that hold [data, data + size); empty when the bytes are not mapped.
std::vector<Mapping> mappingsOf(const std::vector<Mapping>& all, const void* data, std::size_t size)
{
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const auto to = from + std::max<std::size_t>(size, 1);
    std::vector<Mapping> found;
    for (const Mapping& m : all) {
        if (m.from < to && from < m.to)
            found.push_back(m);
    }
    return found;
}

bool keptOutOfDumps(const std::vector<Mapping>& all, const void* data, std::size_t size)
{
    const std::vector<Mapping> found = mappingsOf(all, data, size);
    if (found.empty() || found.front().from > reinterpret_cast<std::uintptr_t>(data))
        return false;
    for (const Mapping& m : found) {
        if (!m.has("dd"))
            return false;
    }
    return true;
}

std::uint64_t lockedBytes()
{
    std::uint64_t kib = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, status)) {
            unsigned long long value = 0;
            if (std::sscanf(line, "VmLck: %llu kB", &value) == 1)
                kib = value;
        }
        std::fclose(status);
    }
    return kib * 1024;
}

// Drops CAP_IPC_LOCK from this process, with which RLIMIT_MEMLOCK does not apply.
bool dropLockPrivilege()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const std::uint32_t bit = 1u << (CAP_IPC_LOCK % 32);
    data[CAP_IPC_LOCK / 32].effective &= ~bit;
    data[CAP_IPC_LOCK / 32].permitted &= ~bit;
    data[CAP_IPC_LOCK / 32].inheritable &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Whether a page can be locked now (past the sanitizer, which turns mlock() into nothing).
bool lockIsPossible()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    void* probe =
        ::mmap(nullptr, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return true;
    const bool locked = ::syscall(SYS_mlock, probe, page) == 0;
    ::munmap(probe, static_cast<std::size_t>(page));
    return locked;
}

std::string secretText(std::size_t size, unsigned seed)
{
    return test::patternBytes(size, seed);
}

} // namespace

class TestSecureString : public QObject
{
    Q_OBJECT

private slots:
    // Sizes that fall in the smallest slot, in a middle one, on the largest slot and past it (a block
    // of its own pages).
    void bufferIsKeptOutOfCoreDumps_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("1 byte") << 1;
        QTest::newRow("16 bytes") << 16;
        QTest::newRow("a passphrase") << 100;
        QTest::newRow("8192 bytes") << 8192;
        QTest::newRow("8193 bytes") << 8193;
        QTest::newRow("100000 bytes") << 100000;
    }
    void bufferIsKeptOutOfCoreDumps()
    {
        QFETCH(int, size);
        const std::string text = secretText(static_cast<std::size_t>(size), 7);
        const SecureString secret(text);
        QVERIFY(keptOutOfDumps(readMappings(), secret.data(), secret.size()));
        QCOMPARE(reinterpret_cast<std::uintptr_t>(secret.data()) % kSecureAlignment, std::uintptr_t(0));
        QVERIFY(secret.view() == text);
    }

    void growingAndCopiedBuffersStayOutOfCoreDumps()
    {
        SecureString grown;
        for (int i = 0; i < 20000; ++i)
            grown += char('a' + i % 26);
        SecureString copy = grown;
        SecureString moved = std::move(copy);
        std::vector<std::uint8_t, WipingAllocator<std::uint8_t>> bytes(300, 0x5a);
        const auto all = readMappings();
        QVERIFY(keptOutOfDumps(all, grown.data(), grown.size()));
        QVERIFY(keptOutOfDumps(all, moved.data(), moved.size()));
        QVERIFY(keptOutOfDumps(all, bytes.data(), bytes.size()));
        QVERIFY(moved == grown);
        QCOMPARE(grown.size(), std::size_t(20000));
    }

    // As many secrets as a large card holds, of every small size, released and taken again in
    // between: each keeps its own bytes, in memory kept out of dumps.
    void manySecretsKeepTheirBytes()
    {
        constexpr std::size_t kCount = 10000;
        std::vector<SecureString> secrets;
        secrets.reserve(kCount);
        for (std::size_t i = 0; i < kCount; ++i)
            secrets.emplace_back(secretText(i % 300, static_cast<unsigned>(i)));
        for (std::size_t i = 0; i < kCount; i += 2)
            secrets[i] = SecureString();
        for (std::size_t i = 0; i < kCount; i += 2) {
            secrets[i] = SecureString(secretText(i % 500, static_cast<unsigned>(i)));
            secrets[i + 1].append(secretText(7, 1));
        }

        const auto all = readMappings();
        for (std::size_t i = 0; i < kCount; ++i) {
            const std::string expected = i % 2 == 0 ? secretText(i % 500, static_cast<unsigned>(i))
                                                    : secretText(i % 300, static_cast<unsigned>(i)) + secretText(7, 1);
            QVERIFY2(secrets[i].view() == expected, qPrintable(QString::number(i)));
            if (!expected.empty())
                QVERIFY2(keptOutOfDumps(all, secrets[i].data(), secrets[i].size()), qPrintable(QString::number(i)));
        }
    }

    // Large blocks given back and taken again for buffers of their size hold none of the bytes they
    // held and stay out of dumps; taken at once, each is a block of its own.
    void largeBlocksTakenAgainAreWiped_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("count");
        QTest::newRow("one block of 68 KiB") << 68 * 1024 << 1;
        QTest::newRow("ten blocks of 68 KiB") << 68 * 1024 << 10;
        QTest::newRow("one block of 2 MiB") << 2 * 1024 * 1024 << 1;
    }
    void largeBlocksTakenAgainAreWiped()
    {
        QFETCH(int, size);
        QFETCH(int, count);
        const auto bytes = std::size_t(size);
        for (int round = 0; round < 2; ++round) {
            std::vector<char*> blocks;
            for (int i = 0; i < count; ++i)
                blocks.push_back(static_cast<char*>(allocateSecure(bytes)));
            const auto all = readMappings();
            for (char* block : blocks) {
                QVERIFY(std::all_of(block, block + bytes, [](char c) { return c == '\0'; }));
                QVERIFY(keptOutOfDumps(all, block, bytes));
            }
            std::sort(blocks.begin(), blocks.end());
            QVERIFY(std::adjacent_find(blocks.begin(), blocks.end(), [bytes](const char* a, const char* b) {
                        return a + bytes > b;
                    }) == blocks.end());
            for (char* block : blocks) {
                std::memset(block, 's', bytes);
                releaseSecure(block, bytes);
            }
        }
    }

    // Where RLIMIT_MEMLOCK leaves room, the pages are locked in RAM as well.
    void bufferIsLockedWhereTheLimitAllows()
    {
        constexpr std::size_t kSize = 200000;
        struct rlimit limit = {};
        QCOMPARE(::getrlimit(RLIMIT_MEMLOCK, &limit), 0);
        const std::uint64_t room = 2 * kSize + 64 * 1024;
        if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < lockedBytes() + room)
            QSKIP("RLIMIT_MEMLOCK leaves no room for a lock here");
        const SecureString secret(kSize, 'k');
        for (const Mapping& m : mappingsOf(readMappings(), secret.data(), secret.size()))
            QVERIFY(m.has("lo"));
    }

    // A lock the system refuses is no error: the memory is used all the same, still out of dumps.
    void refusedLockIsNoError()
    {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // No lockable memory at all, and no privilege that would pass over the limit.
            const struct rlimit none = {0, 0};
            if (::setrlimit(RLIMIT_MEMLOCK, &none) != 0 || !dropLockPrivilege() || lockIsPossible())
                ::_exit(2);
            int failures = 0;
            std::vector<SecureString> secrets;
            for (std::size_t i = 0; i < 200; ++i)
                secrets.emplace_back(secretText(1 + i * 97 % 9000, static_cast<unsigned>(i)));
            const auto all = readMappings();
            for (std::size_t i = 0; i < secrets.size(); ++i) {
                if (secrets[i].view() != secretText(1 + i * 97 % 9000, static_cast<unsigned>(i)) ||
                    !keptOutOfDumps(all, secrets[i].data(), secrets[i].size()))
                    ++failures;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // 2: the child could not be made to refuse locks.
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_APPLESS_MAIN(TestSecureString)
#include "TestSecureString.moc"
