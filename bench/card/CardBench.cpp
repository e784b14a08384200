// Save and open of cards with many records under each card cipher, beside the floor: the time the
// block-cipher stream alone takes over the same bytes (encrypting for a save, decrypting for an
// open). Also the peak memory of the run and the memory an open card holds against its file size.
#include "card/CardCodec.h"
#include "card/CardFile.h"
#include "card/KeyStore.h"
#include "crypto/BlockCipherStream.h"
#include "crypto/EncodedStream.h"
#include "crypto/StringCipher.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

namespace tarvonel {
namespace {

// The limit is inclusive: an open of 30 ms over a floor of 10 ms gives 3.00 and still meets the
// target.
constexpr double kOpenTarget = 3.0; // open within this many floors
// Rows of other sizes are printed but not judged, so a run without this size ends with "not
// measured".
constexpr std::size_t kTargetRecords = 10000;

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

// Linux gives ru_maxrss in KiB, hence the single division. The mark covers the whole process so
// far, including earlier ciphers and smaller cards.
double peakMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Counts allocated chunks and not what the allocator keeps free. It is used as a difference of two
// readings, so what was allocated before the card drops out.
double heapMiB()
{
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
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

// Returns 0 when the target is met or was not measured and 3 when a cipher missed it; fail ends
// the process with 1.
int run(const std::vector<std::size_t>& sizes)
{
    // The folder and the card file in it are removed when dir goes out of scope, so it must
    // outlive the last read.
    QTemporaryDir dir;
    if (!dir.isValid())
        fail("no temporary folder");
    const QString path = dir.filePath("bench.ovn");
    const SecureString master = MakeMasterString("abcde");
    // The floors call the stream directly and need the derived key, while the card functions take
    // the master string itself.
    const BlockKey key = DeriveBlockKey(master);
    KeyStore keys;
    keys.MakeRunSecret();
    keys.MakeRecordKey();

    const std::pair<CardCipher, const char*> ciphers[] = {
        {CardCipher::Rijndael, "Rijndael"},
        {CardCipher::Twofish, "Twofish"},
        {CardCipher::Blowfish, "Blowfish"},
    };
    std::printf(
        "bench_card: save (build, encrypt, write and flush a 0600 file) and open (read, decrypt, parse, check,\n"
        "take into the program) beside the block-cipher stream alone over the same bytes; milliseconds, best of "
        "runs\n\n");
    std::printf("%8s %-9s %9s %9s %9s %9s %9s %9s %9s %10s\n", "records", "cipher", "file MiB", "save", "in memory",
                "floor enc", "open", "open warm", "floor dec", "open/floor");
    std::vector<Row> rows;
    for (const std::size_t records : sizes) {
        // Large cards take long enough for three runs; smaller ones get five because short times
        // vary more.
        const int repetitions = records >= 100000 ? 3 : 5;
        // Built once per size and outside the timing, so the three ciphers save the same records.
        CardData card = makeCard(records, keys);
        const std::string keyLine = keys.RecordKey();
        double cardMiB = 0;
        double fileMiB = 0;
        for (const auto& entry : ciphers) {
            const CardCipher cipher = entry.first;
            Row row{records, entry.second, 0, 0, 0, 0, 0, 0, 0};
            std::string file;
            // Builds and encrypts without touching the disk, so the difference from save is the
            // cost of writing and flushing. The last result stays in file and sets the size of the
            // floors.
            row.saveInMemory = best(repetitions, [&] {
                const auto body = BuildCardBody(card, keyLine);
                if (!body)
                    fail("the card cannot be written");
                file = EncryptCardBody(*body, master, cipher);
            });
            row.fileMiB = static_cast<double>(file.size()) / (1024.0 * 1024.0);
            // Leaves the card on disk under the current cipher. The opens below read this file, so
            // the save has to come first in each round.
            row.save = best(repetitions, [&] {
                if (!WriteCardFile(path, card, keyLine, cipher, master))
                    fail("the card file cannot be written");
            });
            const auto cipherObject = makeBlockCipher(cipher);
            // As long as the payload without the header, so the stream handles as many bytes as
            // for the card and its output matches the file's size.
            SecureString encoded(file.size() - blockstream::kHeaderSize, '\0');
            row.encryptFloor = best(repetitions, [&] {
                const std::string out = blockstream::encryptBuffer(*cipherObject, key, encoded.view());
                if (out.size() != file.size())
                    fail("the stream wrote the wrong size");
            });
            // Decrypts the real file kept from the in-memory save, and throws the plain text away
            // without parsing it.
            row.decryptFloor = best(repetitions, [&] {
                if (!blockstream::decryptBuffer(*cipherObject, key, file))
                    fail("the stream refused its own file");
            });

            // A second key store plays the program that opens the card. It has a record key of its
            // own, so the open includes taking a card saved under another key.
            KeyStore program;
            program.MakeRunSecret();
            program.MakeRecordKey();
            CardData open;
            // No cipher is passed, so finding it out is part of the timed open. ReplaceOpenCard
            // runs only after a successful read, because || stops at the first failure.
            const auto openCard = [&] {
                CardReadResult read = ReadCardFile(path, master);
                if (!read || !ReplaceOpenCard(open, program, std::move(read.opened)))
                    fail("the card file does not open");
            };
            // Dropping the card of the previous run is a close, not part of the open. The heap goes back
            // to the system first, as a program that has just started has none to spare: the open pays
            // for the memory it takes. Warm: the heap keeps the memory of the card dropped before.
            row.open = best(repetitions, openCard, [&] {
                open = CardData();
                ::malloc_trim(0);
            });
            // The setup drops the old card but does not trim, which is the one difference from the
            // cold runs above.
            row.openWarm = best(repetitions, openCard, [&] { open = CardData(); });
            // Measured apart: taking the heap's figures costs time of its own.
            open = CardData();
            const double before = heapMiB();
            openCard();
            // Declared outside the cipher loop, so the summary line shows the value of the last
            // cipher, Blowfish; the same holds for fileMiB.
            cardMiB = heapMiB() - before;
            if (open.Lv_pas1.size() != records)
                fail("the opened card lost records");
            fileMiB = row.fileMiB;
            std::printf("%8zu %-9s %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2fx\n", row.records, row.cipher,
                        row.fileMiB, row.save, row.saveInMemory, row.encryptFloor, row.open, row.openWarm,
                        row.decryptFloor, row.open / row.decryptFloor);
            rows.push_back(row);
        }
        std::printf(
            "%8s peak memory so far (ru_maxrss) %.1f MiB; the open card holds %.1f MiB of heap, %.1fx its file\n\n", "",
            peakMiB(), cardMiB, cardMiB / fileMiB);
    }

    // Stays true when no row is judged, so a run with other sizes does not fail.
    bool met = true;
    bool measured = false;
    for (const Row& row : rows) {
        if (row.records != kTargetRecords)
            continue;
        measured = true;
        const double ratio = row.open / row.decryptFloor;
        std::printf("target: open of %zu records within %.0fx the floor, %-9s %.2fx  %s\n", kTargetRecords, kOpenTarget,
                    row.cipher, ratio, ratio <= kOpenTarget ? "met" : "MISSED");
        // One miss is enough to fail the run, but the loop goes on so that each cipher's result is
        // printed.
        met = met && ratio <= kOpenTarget;
    }
    if (!measured)
        std::printf("target: not measured (no run of %zu records)\n", kTargetRecords);
    return met ? 0 : 3;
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
