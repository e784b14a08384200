// Save and open of cards with many records under each card cipher, beside the floor: the time the
// block-cipher stream alone takes over the same bytes (encrypting for a save, decrypting for an
// open). Also the memory: the peak of an open against the open card's own size and the file's, the
// open card against its file, and what a closed card leaves behind.
#include "../common/PeakMemory.h"

#include "card/CardCodec.h"
#include "card/CardFile.h"
#include "card/KeyStore.h"
#include "crypto/BlockCipherStream.h"
#include "crypto/StringCipher.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tarvonel {
namespace {

constexpr double kOpenTarget = 3.0;       // open within this many decrypt floors
constexpr double kSaveTarget = 2.0;       // save within this many encrypt floors
constexpr double kCardTarget = 3.0;       // an open card's heap within this many file sizes
constexpr double kClosedTargetMiB = 10.0; // resident size after a close, beyond the one before the open
constexpr std::size_t kTimedSizes[] = {10000, 100000};
constexpr std::size_t kClosedSize = 100000;

// Declared noreturn so that callers can go on as if the checked condition held.
[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "bench_card: %s\n", what.c_str());
    std::exit(1);
}

// The steady clock does not jump when the system time is set, so a difference cannot come out
// negative.
double millisecondsOf(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of the runs; setup runs before each, untimed.
double best(int repetitions, const std::function<void()>& run, const std::function<void()>& setup = {})
{
    // Starting from infinity lets the first run set the value. The minimum is kept rather than the
    // mean because other activity on the machine can only add time.
    double fastest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < repetitions; ++i) {
        if (setup)
            setup();
        fastest = std::min(fastest, millisecondsOf(run));
    }
    return fastest;
}

constexpr double kMiB = 1024.0 * 1024.0;

// Heap in use, the blocks malloc maps on their own included.
double heapMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / kMiB;
}

// The resident size now, from /proc/self/statm.
double residentMiB()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        fail("no /proc/self/statm");
    unsigned long size = 0;
    unsigned long resident = 0;
    const int read = std::fscanf(file, "%lu %lu", &size, &resident);
    std::fclose(file);
    if (read != 2)
        fail("/proc/self/statm unreadable");
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / kMiB;
}

// The resident peak since the last reset; resets are refused on some kernels.
double peakResidentMiB()
{
    const long peak = bench::residentPeakKiB();
    if (peak < 0)
        fail("no VmHWM in /proc/self/status");
    return static_cast<double>(peak) / 1024.0;
}

// What the first touch of fresh memory costs here: the system hands out a page at its first write,
// and an open that takes new memory pays that for every page of the card.
double freshMemoryMsPerMiB()
{
    constexpr std::size_t size = 32 * 1024 * 1024;
    const long page = ::sysconf(_SC_PAGESIZE);
    double fastest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i) {
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            fail("no memory for the page measurement");
        auto* bytes = static_cast<volatile char*>(memory);
        fastest = std::min(fastest, millisecondsOf([&] {
                               for (std::size_t at = 0; at < size; at += static_cast<std::size_t>(page))
                                   bytes[at] = 1;
                           }));
        ::munmap(memory, size);
    }
    return fastest / (static_cast<double>(size) / kMiB);
}

// A card as the record editor fills it: the default groups, records spread over them, passwords as
// string-cipher text under the record key.
CardData makeCard(std::size_t records, const KeyStore& keys)
{
    CardData card;
    // Must come before the loop, which reads the group names from Tw2.
    card.SetDefaultGroups();
    // One cipher object, keyed once with the unwrapped record key, encrypts the password of each
    // record.
    TLbRijndael lbrd(cmCBC, ks256);
    lbrd.GenerateKey(keys.UnwrapRecordKey());
    card.Lv_pas1.reserve(records);
    for (std::size_t i = 0; i < records; ++i) {
        TPasswordRecord r;
        const QString n = QString::number(i);
        r.IDENTIFICATIVO = QStringLiteral("Servizio ") + n;
        r.URL = QStringLiteral("https://www.servizio") + n + QStringLiteral(".example/accesso");
        r.USER_NAME = QStringLiteral("utente.") + n;
        // The number makes the passwords differ: record 3 gets "Pw23757#x" before encryption.
        r.PASSWORD = lbrd.EncryptString("Pw" + std::to_string(i * 7919) + "#x");
        r.PAROLA = QStringLiteral("parola");
        // Runs from 1 to 13 and starts again: records 0 and 13 both get 1. Tw2 therefore needs at
        // least 14 entries, and its entry 0 is not used here.
        r.ABX = static_cast<int>(1 + i % 13);
        r.GRUPPI = card.Tw2[static_cast<std::size_t>(r.ABX)].text;
        // Minutes and seconds come from the record number, padded to two digits: record 3725 gives
        // 62 % 60 = 2 and 5, so "10.02.05". The text repeats after 3600 records.
        r.DATA = QStringLiteral("01/02/24 10.%1.%2")
                     .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(i % 60, 2, 10, QLatin1Char('0'));
        r.VALUT = QString::number(40 + i % 60);
        r.IMG = static_cast<int>(i % 98);
        r.MEMOR = QStringLiteral("MEDIA");
        r.DIZIO = QStringLiteral("Tutti i dizionari");
        r.CHR = QString::number(i % 20);
        r.N_DIZIO = QStringLiteral("4");
        card.Lv_pas1.push_back(std::move(r));
    }
    // The records were put straight into Lv_pas1, so the index is rebuilt once after the last of
    // them.
    card.RebuildListIndex();
    return card;
}

// Times are in milliseconds. run fills the row by position, so the order of the fields has to
// match the list there.
struct Row
{
    std::size_t records = 0;
    const char* cipher = "";
    double fileMiB = 0;
    double save = 0;
    double saveInMemory = 0;
    double encryptFloor = 0;
    double open = 0;
    double openWarm = 0;
    double decryptFloor = 0;
};

struct Memory
{
    std::size_t records = 0;
    double fileMiB = 0;
    double cardHeapMiB = 0;     // heap the open card holds
    double cardResidentMiB = 0; // resident size the open card adds
    double openPeakMiB = 0;     // resident peak during the open, beyond the size before it
    double closedMiB = 0;       // resident size after the close, beyond the size before the open
};

struct Bench
{
    QString path;
    SecureString master = MakeMasterString("abcde");
    BlockKey key = DeriveBlockKey(master);
    KeyStore keys;
    std::vector<Row> rows;
    std::vector<Memory> memory;

    Bench(const QString& folder) : path(QDir(folder).filePath("bench.ovn"))
    {
        keys.MakeRunSecret();
        keys.MakeRecordKey();
    }

    // Opens the card file as the program does: read, then taken into the program's card data.
    void open(CardData& into, KeyStore& program)
    {
        CardReadResult read = ReadCardFile(path, master);
        if (!read || !ReplaceOpenCard(into, program, std::move(read.opened)))
            fail("the card file does not open");
    }

    void timeCipher(const CardData& card, std::size_t records, CardCipher cipher, const char* name)
    {
        const int repetitions = records >= 100000 ? 3 : 5;
        const std::string keyLine = keys.RecordKey();
        Row row{records, name, 0, 0, 0, 0, 0, 0, 0};
        std::size_t fileSize = 0;
        row.saveInMemory = best(repetitions, [&] {
            const auto file = BuildCardFile(card, keyLine, master, cipher);
            if (!file)
                fail("the card cannot be written");
            fileSize = file->size();
        });
        row.save = best(repetitions, [&] {
            if (!WriteCardFile(path, card, keyLine, cipher, master))
                fail("the card file cannot be written");
        });
        row.fileMiB = static_cast<double>(fileSize) / kMiB;
        const CardFileBytes file = ReadCardFileBytes(path);
        if (!file || file.bytes.size() != fileSize)
            fail("the card file is not the size written");
        const auto cipherObject = makeBlockCipher(cipher);
        const SecureString plain(fileSize - blockstream::kHeaderSize, '\0');
        row.encryptFloor = best(repetitions, [&] {
            if (blockstream::encryptBuffer(*cipherObject, key, plain.view()).size() != fileSize)
                fail("the stream wrote the wrong size");
        });
        row.decryptFloor = best(repetitions, [&] {
            if (!blockstream::decryptBuffer(*cipherObject, key, file.bytes))
                fail("the stream refused its own file");
        });

        KeyStore program;
        program.MakeRunSecret();
        program.MakeRecordKey();
        CardData opened;
        // The card of the run before is closed as the program closes one, which gives its memory
        // back to the system: the open pays for the memory it takes, as the first open of a run does.
        // Warm: the heap keeps the memory of the card dropped before.
        row.open = best(
            repetitions, [&] { open(opened, program); }, [&] { opened.Clear(); });
        row.openWarm = best(
            repetitions, [&] { open(opened, program); }, [&] { opened = CardData(); });
        // What was opened is what was saved, byte for byte once written again.
        const auto saved = BuildCardBody(card, keyLine);
        const auto reopened = BuildCardBody(opened, program.RecordKey());
        if (!saved || !reopened || saved->view() != reopened->view())
            fail("the opened card is not the card saved");
        std::printf("%8zu %-9s %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2fx %9.2fx\n", row.records,
                    row.cipher, row.fileMiB, row.save, row.saveInMemory, row.encryptFloor, row.open, row.openWarm,
                    row.decryptFloor, row.save / row.encryptFloor, row.open / row.decryptFloor,
                    row.openWarm / row.decryptFloor);
        rows.push_back(row);
    }

    // The memory of one open and close, measured apart: taking the figures costs time of its own.
    void measureMemory(std::size_t records, double fileMiB)
    {
        KeyStore program;
        program.MakeRunSecret();
        program.MakeRecordKey();
        Memory m{records, fileMiB, 0, 0, 0, 0};
        {
            CardData card;
            card.Clear();
            const double heapBefore = heapMiB();
            const double residentBefore = residentMiB();
            const bool peakReset = bench::resetResidentPeak();
            open(card, program);
            m.openPeakMiB = peakReset ? peakResidentMiB() - residentBefore : -1;
            m.cardHeapMiB = heapMiB() - heapBefore;
            m.cardResidentMiB = residentMiB() - residentBefore;
            if (card.Lv_pas1.size() != records)
                fail("the opened card lost records");
            card.Clear();
            m.closedMiB = residentMiB() - residentBefore;
        }
        std::printf("%8zu memory: open card %.1f MiB of heap (%.2fx its file of %.2f MiB), %.1f MiB resident; "
                    "open peak %.1f MiB beyond the size before; after the close %+.1f MiB\n",
                    records, m.cardHeapMiB, m.cardHeapMiB / fileMiB, fileMiB, m.cardResidentMiB, m.openPeakMiB,
                    m.closedMiB);
        memory.push_back(m);
    }
};

int run(const std::vector<std::size_t>& sizes)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        fail("no temporary folder");
    Bench bench(dir.path());
    const std::pair<CardCipher, const char*> ciphers[] = {
        {CardCipher::Rijndael, "Rijndael"},
        {CardCipher::Twofish, "Twofish"},
        {CardCipher::Blowfish, "Blowfish"},
    };
    const double pageCost = freshMemoryMsPerMiB();
    std::printf(
        "bench_card: save (build, encrypt, write and sync a 0600 file; in memory: build and encrypt) and open\n"
        "(read, decrypt, parse, check, take into the program; warm: the heap still holds a dropped card's memory)\n"
        "beside the block-cipher stream alone over the same bytes (floor); milliseconds, best of runs.\n"
        "First touch of fresh memory costs %.2f ms per MiB here.\n\n",
        pageCost);
    std::printf("%8s %-9s %9s %9s %9s %9s %9s %9s %9s %10s %10s %10s\n", "records", "cipher", "file MiB", "save",
                "in memory", "floor enc", "open", "open warm", "floor dec", "save/floor", "open/floor", "warm/floor");
    for (const std::size_t records : sizes) {
        const CardData card = makeCard(records, bench.keys);
        for (const auto& [cipher, name] : ciphers)
            bench.timeCipher(card, records, cipher, name);
        bench.measureMemory(records, bench.rows.back().fileMiB);
        std::printf("\n");
    }

    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    for (const Row& row : bench.rows) {
        if (std::find(std::begin(kTimedSizes), std::end(kTimedSizes), row.records) == std::end(kTimedSizes))
            continue;
        const double open = row.open / row.decryptFloor;
        const double save = row.save / row.encryptFloor;
        std::printf("target: %6zu records %-9s open %5.2fx the decrypt floor (at most %.0fx) %-6s  "
                    "save %5.2fx the encrypt floor (at most %.0fx) %s\n",
                    row.records, row.cipher, open, kOpenTarget, verdict(open <= kOpenTarget), save, kSaveTarget,
                    verdict(save <= kSaveTarget));
    }
    for (const Memory& m : bench.memory) {
        const double bound = m.cardResidentMiB + m.fileMiB;
        if (m.openPeakMiB < 0)
            std::printf("target: %6zu records open peak not measured: the kernel refused to start the peak again\n",
                        m.records);
        else
            std::printf(
                "target: %6zu records open peak %.1f MiB (at most the card's %.1f + the file's %.2f = %.1f) %s\n",
                m.records, m.openPeakMiB, m.cardResidentMiB, m.fileMiB, bound, verdict(m.openPeakMiB <= bound));
        std::printf("target: %6zu records open card %.2fx its file (at most %.0fx) %s\n", m.records,
                    m.cardHeapMiB / m.fileMiB, kCardTarget, verdict(m.cardHeapMiB / m.fileMiB <= kCardTarget));
        if (m.records == kClosedSize)
            std::printf("target: %6zu records closed card leaves %+.1f MiB resident (within %.0f) %s\n", m.records,
                        m.closedMiB, kClosedTargetMiB, verdict(m.closedMiB <= kClosedTargetMiB));
    }
    // A slow machine misses targets and says so; only a broken measurement fails the run.
    return 0;
}

} // namespace
} // namespace tarvonel

// Usage: bench_card [records ...], default 1000 10000 100000.
int main(int argc, char** argv)
{
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const unsigned long long value = std::strtoull(argv[i], &end, 10);
        // Refuses text without digits, trailing characters and zero: "10k" stops at the k, so *end
        // is not the terminator.
        if (end == argv[i] || *end != '\0' || value == 0) {
            std::fprintf(stderr, "usage: %s [records ...]\n", argv[0]);
            return 2;
        }
        sizes.push_back(static_cast<std::size_t>(value));
    }
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    // Ascending order matters because the peak memory mark never falls: a large card run first
    // would hide the peaks of the smaller ones.
    std::sort(sizes.begin(), sizes.end());
    try {
        return tarvonel::run(sizes);
    } catch (const std::exception& e) {
        // Exit code 1 marks a failed run, apart from 2 for wrong arguments and 3 for a missed
        // target.
        std::fprintf(stderr, "bench_card: %s\n", e.what());
        return 1;
    }
}
