// The memory of an open: what a read card holds at its peak and what is left of it once closed. Every
// block the program takes is counted: the heap's through the sanitizer allocator's hooks, or, without
// a sanitizer, by standing in for malloc and its kin (which the libraries then call too), each block
// by its usable size; the wiping memory of platform/SecureString by the bytes asked for, through
// stand-ins for its three functions defined here, so that the library's own never link in.
#include "card/CardCodec.h"
#include "card/CardFile.h"
#include "card/CardTestSupport.h"
#include "card/KeyStore.h"
#include "platform/SecureString.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>
#include <string.h>
#include <sys/mman.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TARVONEL_SANITIZER_ALLOCATOR 1
#endif
#endif
#if !defined(TARVONEL_SANITIZER_ALLOCATOR) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
#define TARVONEL_SANITIZER_ALLOCATOR 1
#endif

#if defined(TARVONEL_SANITIZER_ALLOCATOR)
#include <sanitizer/allocator_interface.h>
#endif

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// Bytes held now and the most held since the last reset.
std::atomic<long long> g_held{0};
std::atomic<long long> g_peak{0};

void counted(std::size_t size)
{
    const long long now =
        g_held.fetch_add(static_cast<long long>(size), std::memory_order_relaxed) + static_cast<long long>(size);
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void released(std::size_t size)
{
    g_held.fetch_sub(static_cast<long long>(size), std::memory_order_relaxed);
}

long long held()
{
    return g_held.load(std::memory_order_relaxed);
}

long long resetPeak()
{
    const long long now = held();
    g_peak.store(now, std::memory_order_relaxed);
    return now;
}

long long peak()
{
    return g_peak.load(std::memory_order_relaxed);
}

#if defined(TARVONEL_SANITIZER_ALLOCATOR)
void onMalloc(const volatile void*, std::size_t size)
{
    counted(size);
}

void onFree(const volatile void* block)
{
    // Called before the block is released, so its size is still known.
    released(__sanitizer_get_allocated_size(const_cast<const void*>(block)));
}

const bool g_hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
#else
const bool g_hooked = true;
#endif

} // namespace

#if !defined(TARVONEL_SANITIZER_ALLOCATOR)
// malloc and its kin over glibc's own entry points, each block counted by its usable size at both
// ends. The executable's definitions take the place of the C library's for the libraries too.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size)
{
    void* block = __libc_malloc(size);
    if (block != nullptr)
        counted(malloc_usable_size(block));
    return block;
}

void* calloc(std::size_t count, std::size_t size)
{
    void* block = __libc_calloc(count, size);
    if (block != nullptr)
        counted(malloc_usable_size(block));
    return block;
}

void* realloc(void* block, std::size_t size)
{
    const std::size_t old = block != nullptr ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved != nullptr) {
        released(old);
        counted(malloc_usable_size(moved));
    } else if (size == 0) {
        released(old);
    }
    return moved;
}

void free(void* block)
{
    if (block != nullptr)
        released(malloc_usable_size(block));
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    void* block = __libc_memalign(alignment, size);
    if (block != nullptr)
        counted(malloc_usable_size(block));
    return block;
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = memalign(alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *out = block;
    return 0;
}
}
#endif

// Wiping memory as pages of its own, counted by the bytes asked for, wiped on release as the
// platform's is.
namespace tarvonel {

void secureWipe(void* data, std::size_t size) noexcept
{
    if (data != nullptr && size != 0)
        explicit_bzero(data, size);
}

void* allocateSecure(std::size_t size)
{
    void* block =
        ::mmap(nullptr, std::max<std::size_t>(size, 1), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    counted(size);
    return block;
}

void releaseSecure(void* block, std::size_t size) noexcept
{
    if (block == nullptr)
        return;
    secureWipe(block, size);
    ::munmap(block, std::max<std::size_t>(size, 1));
    released(size);
}

} // namespace tarvonel

class TestCardMemory : public QObject
{
    Q_OBJECT

    static constexpr int kRecords = 20000;

    QTemporaryDir m_dir;
    QString m_path;
    SecureString m_master = MakeMasterString("abcde");
    KeyStore m_keys;
    long long m_fileSize = 0;

    // Reads the card file and takes it into the card data as the program's open does.
    void open(CardData& card)
    {
        CardReadResult read = ReadCardFile(m_path, m_master.view());
        QVERIFY(read);
        QVERIFY(ReplaceOpenCard(card, m_keys, std::move(read.opened)));
        QCOMPARE(card.Lv_pas1.size(), std::size_t(kRecords));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(g_hooked);
        {
            // The wiping memory is counted: the stand-ins above are the ones linked.
            const long long start = held();
            const SecureString probe(4096, 'x');
            QVERIFY(held() - start >= 4096);
        }
        QVERIFY(m_dir.isValid());
        m_path = QDir(m_dir.path()).filePath(QStringLiteral("many.ovn"));
        m_keys.MakeRunSecret();
        m_keys.MakeRecordKey();
        CardData card;
        card.SetDefaultGroups();
        card.Lv_pas1.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i)
            card.Lv_pas1.push_back(makeRecord(m_keys, 1 + i % 13, QStringLiteral("Servizio %1").arg(i),
                                              QStringLiteral("pw %1").arg(i * 7919), i));
        card.RebuildListIndex();
        card.Listalfa = personalAlphabet();
        QVERIFY(WriteCardFile(m_path, card, m_keys.RecordKey(), CardCipher::Rijndael, m_master.view()));
        m_fileSize = QFileInfo(m_path).size();
        QVERIFY(m_fileSize > 2 * 1024 * 1024);

        // A first open and close: what the program makes once for every open to come (tables, the
        // random source, the key store's record key under this card) is made here, not counted below.
        CardData first;
        open(first);
        first.Clear();
    }

    void closedCardLeavesNothing()
    {
        const long long before = held();
        {
            CardData card;
            open(card);
            QVERIFY(held() - before > m_fileSize);
            card.Clear();
            QCOMPARE(held(), before);
        }
        QCOMPARE(held(), before);
    }

    // At no time does an open hold more than the card it ends with and one copy of the file: the file
    // is decrypted and parsed where it was read, and that buffer goes before the open ends.
    void openPeakIsCardAndOneFile()
    {
        const long long before = resetPeak();
        CardReadResult read = ReadCardFile(m_path, m_master.view());
        QVERIFY(read);
        const long long card = held() - before;
        const long long highest = peak() - before;
        QVERIFY2(highest <= card + m_fileSize,
                 qPrintable(QStringLiteral("peak %1 bytes beyond the start, the card %2 and the file %3")
                                .arg(highest)
                                .arg(card)
                                .arg(m_fileSize)));
        QVERIFY(highest > m_fileSize);
    }
};

QTEST_APPLESS_MAIN(TestCardMemory)
#include "TestCardMemory.moc"
