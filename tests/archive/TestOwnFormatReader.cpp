/*
 * Tests reading archives of the own format at three levels: single compressed blocks, the
 * plausibility check of a block header, and whole extractions of fixture archives through
 * TZipForge. The extraction slots configure a TZipForge with password, clock and handlers, pass it
 * to extract(), and then compare the error number, the files on disk and the handler calls. An
 * injected clock lets the delay before a password test pass without waiting;
 * delayPerEncryptedEntry() alone measures it in real time.
 */
#include "archive/OwnFormatReader.h"

#include "ArchiveTestSupport.h"
#include "archive/ArchiveError.h"
#include "archive/ZipForge.h"
#include "common/LargestAllocation.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <bzlib.h>
#include <zlib.h>

using namespace tarvonel;
using namespace archivetest;
using tarvonel::test::g_largestAllocation;

namespace {

// What one extraction came to. After an exception, result keeps its default state, so its contents
// say something about the archive only when nativeError is 0.
struct Extraction
{
    TZFExtractResult result;
    int nativeError = 0; // of the EZFException raised, 0 for none
};

// Opens the archive read-only, extracts everything into target and closes it. Handlers, password
// and clock must be set on zip beforehand.
Extraction extract(TZipForge& zip, const QString& archive, const QString& target)
{
    Extraction run;
    zip.SetFileName(str(archive));
    zip.OpenArchive(fmOpenRead);
    zip.SetBaseDir(str(target));
    try {
        // Only this call is guarded: an exception from opening the archive is not turned into a
        // nativeError but leaves extract().
        run.result = zip.ExtractFiles("*.*", 63, "");
    } catch (const EZFException& e) {
        run.nativeError = e.NativeError();
    }
    // Reached after a failed extraction too, since the exception has been caught by then.
    zip.CloseArchive();
    return run;
}

// The joined name is a temporary that lives until the end of this expression, by which time
// fixture() has copied it into its QString.
QString ownFixture(const char* name)
{
    return fixture((QByteArray("ownformat/") + name).constData());
}

// Gives "path:size" for what lies below root, for example "first.txt:3000". The order is that of
// the sorted map, so expected lists must be sorted by path. Leftover partial files would show up
// here as well.
QStringList filesBelow(const QString& root)
{
    QStringList files;
    const QMap<QString, QString> listing = treeListing(root);
    for (auto it = listing.cbegin(); it != listing.cend(); ++it)
        files << QStringLiteral("%1:%2").arg(it.key()).arg(QFileInfo(QDir(root).filePath(it.key())).size());
    return files;
}

// Names in the order in which the extraction recorded them.
QStringList skippedNames(const TZFExtractResult& result)
{
    QStringList names;
    for (const TZFSkippedEntry& skipped : result.skipped)
        names << QString::fromStdString(skipped.name);
    return names;
}

// The delay before an encrypted entry's first password test: at least 256 ms.
constexpr std::chrono::milliseconds kDelay{256};

// A clock that passes the whole delay at every reading, and counts its readings.
struct FastClock
{
    // Zero after a run means that the code never came to the delay; fixtures() uses this to tell
    // whether a password test was reached.
    int reads = 0;
    std::chrono::steady_clock::time_point now{};
    // The function captures this and changes the object, so the FastClock must stay alive and in
    // place as long as the clock is being read.
    MonotonicClock clock()
    {
        return [this] {
            ++reads;
            // Advances before returning: the first reading is 256 ms, the second 512 ms. Two
            // readings are thus one full delay apart, and a wait that began at the first is over
            // at the second.
            return now += kDelay;
        };
    }
};

QByteArray zlibStream(const QByteArray& data)
{
    // Holds the capacity before the call and the real length after it. compressBound() covers the
    // worst case, so compress() can't run out of room.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
             static_cast<uLong>(data.size()));
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

QByteArray bzip2Stream(const QByteArray& data)
{
    // bzip2 output fits into the input size plus 1 percent plus 600 bytes: 303600 bytes of room
    // for an input of 300000.
    auto size = static_cast<unsigned>(data.size() + data.size() / 100 + 600);
    QByteArray out(static_cast<qsizetype>(size), '\0');
    // The cast satisfies a C signature without const; the source is not modified. The last
    // arguments are the largest block size, no messages and the default work factor.
    BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(data.constData()), static_cast<unsigned>(data.size()),
                             9, 0, 0);
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

} // namespace

class TestOwnFormatReader : public QObject
{
    Q_OBJECT

private slots:
    void decompress_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<qlonglong>("expected");
        QTest::addColumn<bool>("ok");
        // Compresses well and is long enough to leave the decompressor in several pieces, which
        // decompress() insists on for the rows that succeed.
        const QByteArray text = patternBytes(300000, 1, true);
        const QByteArray z = zlibStream(text);
        const QByteArray bz = bzip2Stream(text);
        const qlonglong n = text.size();
        QTest::newRow("zlib over several output chunks") << 0 << z << text << n << true;
        QTest::newRow("bzip2 over several output chunks") << 1 << bz << text << n << true;
        // The stated size must be met exactly. One byte too many and one byte too few are both
        // failures, even though the stream itself is intact.
        QTest::newRow("zlib, more output than expected") << 0 << z << text << n - 1 << false;
        QTest::newRow("zlib, less output than expected") << 0 << z << text << n + 1 << false;
        QTest::newRow("bzip2, more output than expected") << 1 << bz << text << n - 1 << false;
        // The last 4 bytes of a zlib stream are its Adler-32 checksum. The data can still be
        // unpacked in full, yet the block must be refused because its end is never confirmed.
        QTest::newRow("zlib ends before the stream") << 0 << z.left(z.size() - 4) << text << n << false;
        // The end mark and the checksum of a bzip2 stream take 80 bits, so cutting 10 bytes keeps
        // the decoder from reaching the end of the stream.
        QTest::newRow("bzip2 ends before the stream") << 1 << bz.left(bz.size() - 10) << text << n << false;
        QByteArray damaged = z;
        // A xor with a value other than 0 is sure to change the byte. The damage shows up as an
        // invalid code or, at the latest, in the checksum.
        damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
        QTest::newRow("zlib damaged") << 0 << damaged << text << n << false;
        QTest::newRow("raw deflate without the zlib header") << 0 << z.mid(2) << text << n << false;
        QTest::newRow("bzip2 data as zlib") << 0 << bz << text << n << false;
        // The suffix LL matters: QTest checks that each value has the very type of its column,
        // here qlonglong.
        QTest::newRow("empty input") << 0 << QByteArray() << QByteArray() << 10LL << false;
        // A valid stream whose length matches the expected 0 bytes is refused all the same; an
        // empty entry is expressed by a block count of 0 instead.
        QTest::newRow("a stream of 0 bytes") << 0 << zlibStream(QByteArray()) << QByteArray() << 0LL << false;
        // Method 2 fails whatever follows, even though an intact zlib stream is part of the input.
        QTest::newRow("PPMd") << 2 << (QByteArray::fromHex("f5600000") + z) << text << n << false;
        QTest::newRow("unknown method") << 3 << z << text << n << false;
    }
    void decompress()
    {
        QFETCH(int, method);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, plain);
        QFETCH(qlonglong, expected);
        QFETCH(bool, ok);
        QByteArray output;
        std::size_t largestChunk = 0;
        // The output goes to the callback in pieces; returning true asks for more. The pieces are
        // joined for the comparison, and the largest one is remembered.
        const bool done = DecompressOwnFormatBlock(
            static_cast<std::uint8_t>(method), reinterpret_cast<const std::uint8_t*>(input.constData()),
            static_cast<std::size_t>(input.size()), static_cast<std::uint64_t>(expected),
            [&](const std::uint8_t* data, std::size_t size) {
                largestChunk = std::max(largestChunk, size);
                output.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
                return true;
            });
        QCOMPARE(done, ok);
        // Holds for failing rows too: a stream longer than stated may not push more than the
        // stated size to the callback, 299999 bytes in the n - 1 rows.
        QVERIFY(output.size() <= expected);
        if (ok) {
            QCOMPARE(output, plain);
            // Proves that the output came in more than one piece and was not collected in memory
            // first. A successful row with a very short text would fail here.
            QVERIFY(largestChunk < static_cast<std::size_t>(plain.size()));
        }
    }

    // The expected limits follow from a header of 50 bytes, a 4-byte length for each block, and at
    // least one byte of data for each compressed block.
    void headerCanBeRight_data()
    {
        QTest::addColumn<uint>("blockSize");
        QTest::addColumn<uint>("totalSize");
        QTest::addColumn<uint>("blockCount");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<qulonglong>("statedSize");
        QTest::addColumn<qulonglong>("dataSize");
        QTest::addColumn<bool>("right");
        QTest::newRow("one block") << 100u << 100u << 1u << 0 << true << 100ULL << 80ULL << true;
        QTest::newRow("partial last block") << 100u << 250u << 3u << 1 << true << 250ULL << 200ULL << true;
        // Two full blocks already make 200 bytes, more than the total of 199, so no third block
        // can be left.
        QTest::newRow("blocks before the last exceed the total")
            << 100u << 199u << 3u << 0 << true << 199ULL << 200ULL << false;
        // Two full blocks use up the total of 200, which leaves nothing for the third. That rules
        // out a compressed header but not a stored one, as the next row shows.
        QTest::newRow("last compressed block would be empty")
            << 100u << 200u << 3u << 0 << true << 200ULL << 200ULL << false;
        // Stored data has a known length: 50 for the header, 3 * 4 for the block lengths and 200
        // for the bytes make 262. The row after it has one byte less and fails.
        QTest::newRow("last stored block empty") << 100u << 200u << 3u << 0 << false << 200ULL << 262ULL << true;
        QTest::newRow("stored blocks longer than the data")
            << 100u << 200u << 3u << 0 << false << 200ULL << 261ULL << false;
        QTest::newRow("total differs from the stated size")
            << 100u << 100u << 1u << 0 << true << 101ULL << 200ULL << false;
        QTest::newRow("no blocks, nothing stated") << 100u << 0u << 0u << 0 << true << 0ULL << 50ULL << true;
        QTest::newRow("no blocks, data stated") << 100u << 5u << 0u << 0 << true << 5ULL << 50ULL << false;
        // Ten compressed blocks need 50 + 10 * 4 + 10 * 1 = 100 bytes, so 99 is too few and the
        // next row just fits.
        QTest::newRow("block lengths beyond the data") << 10u << 100u << 10u << 0 << true << 100ULL << 99ULL << false;
        QTest::newRow("block lengths just fit") << 10u << 100u << 10u << 0 << true << 100ULL << 100ULL << true;
        // Compressed blocks must use a method that can be unpacked. The next row has the same
        // method but stored blocks, for which it is irrelevant.
        QTest::newRow("PPMd blocks") << 100u << 100u << 1u << 2 << true << 100ULL << 200ULL << false;
        QTest::newRow("stored blocks ignore the method")
            << 100u << 100u << 1u << 2 << false << 100ULL << 200ULL << true;
        // Two blocks of size 0 can't add up to 100 bytes.
        QTest::newRow("compressed blocks of size 0") << 0u << 100u << 2u << 0 << true << 100ULL << 200ULL << false;
        // Guards against overflow: the blocks before the last would hold 0xFFFFFFFE * 0xFFFFFFFF
        // bytes, which wraps to 2 in 32-bit arithmetic and would then look harmless.
        QTest::newRow("largest count and size")
            << 0xFFFFFFFFu << 0xFFFFFFFFu << 0xFFFFFFFFu << 0 << true << 0xFFFFFFFFULL << 0xFFFFFFFFULL << false;
        QTest::newRow("shorter than a header") << 0u << 0u << 0u << 0 << true << 0ULL << 49ULL << false;
    }
    void headerCanBeRight()
    {
        QFETCH(uint, blockSize);
        QFETCH(uint, totalSize);
        QFETCH(uint, blockCount);
        QFETCH(int, method);
        QFETCH(bool, compressed);
        QFETCH(qulonglong, statedSize);
        QFETCH(qulonglong, dataSize);
        QFETCH(bool, right);
        // Only the five fields the rows vary are set; the others keep the defaults of
        // OwnFormatHeader.
        OwnFormatHeader header;
        header.blockSize = blockSize;
        header.totalSize = totalSize;
        header.blockCount = blockCount;
        header.blockMethod = static_cast<std::uint8_t>(method);
        header.compressed = compressed;
        QCOMPARE(OwnFormatHeaderCanBeRight(header, statedSize, dataSize), right);
    }

    // Archives of an independent writer (tests/tools/make_ownformat_fixtures.py). Encrypted entries
    // hold the password "right"; "delayed" says whether the password test was reached.
    void fixtures_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("nativeError");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("delayed");
        // The position in this list is the cipher code and the text is part of the file name: code
        // 2 reads "cipher2-des-ripemd128.zip" and expects code2.txt with 3500 bytes. Reordering
        // the list breaks the match.
        const char* const ciphers[] = {"rijndael-ripemd128", "rijndael-ripemd256", "des-ripemd128",
                                       "tdes3-ripemd128",    "blowfish-ripemd256", "twofish-ripemd128",
                                       "twofish-ripemd256",  "square-ripemd128"};
        for (int code = 0; code < 8; ++code) {
            QTest::addRow("cipher %d, %s", code, ciphers[code])
                << QStringLiteral("cipher%1-%2.zip").arg(code).arg(ciphers[code]) << QByteArray("right") << 0
                << QStringList{QStringLiteral("code%1.txt:3500").arg(code)} << true;
        }
        // Any password passes here because nothing is decrypted, but the delay still applies since
        // the entry counts as encrypted.
        QTest::newRow("cipher code 8: check block and blocks used as they are")
            << "cipher8-undecrypted-stored.zip" << QByteArray("any password") << 0 << QStringList{"code8.txt:2100"}
            << true;
        QTest::newRow("not encrypted, zlib blocks")
            << "plain-zlib-blocks.zip" << QByteArray() << 0 << QStringList{"zlib.txt:70000"} << false;
        QTest::newRow("not encrypted, bzip2 blocks")
            << "plain-bzip2-blocks.zip" << QByteArray() << 0 << QStringList{"bzip2.txt:70000"} << false;
        QTest::newRow("one stored block")
            << "plain-stored-one-block.zip" << QByteArray() << 0 << QStringList{"stored.bin:777"} << false;
        // The counterpart of the next row: no blocks are fine for an empty entry, which still
        // produces a file of 0 bytes, but an error for an entry that declares data.
        QTest::newRow("block count 0") << "block-count-zero.zip" << QByteArray() << 0 << QStringList{"empty.txt:0"}
                                       << false;
        QTest::newRow("block count 0 for an entry with data")
            << "block-count-zero-declares-data.zip" << QByteArray() << 8 << QStringList() << false;
        // In the rows that expect error 8 the file list is empty, so a block that fails may not
        // leave a partial file behind.
        QTest::newRow("stored block of the wrong length")
            << "stored-block-wrong-length.zip" << QByteArray() << 8 << QStringList() << false;
        QTest::newRow("PPMd block") << "ppmd-block.zip" << QByteArray() << 8 << QStringList() << false;
        QTest::newRow("truncated header") << "truncated-header.zip" << QByteArray() << 8 << QStringList() << false;
        // Headers that cannot be right fail before the delay and before any question, whatever
        // the password.
        QTest::newRow("header total differs from the entry")
            << "header-size-mismatch.zip" << QByteArray("wrong") << 8 << QStringList() << false;
        QTest::newRow("block count beyond the data")
            << "oversized-block-count.zip" << QByteArray("wrong") << 8 << QStringList() << false;
        QTest::newRow("block size beyond the data")
            << "oversized-block-size.zip" << QByteArray() << 8 << QStringList() << false;
        QTest::newRow("block length beyond the entry")
            << "block-longer-than-entry.zip" << QByteArray() << 8 << QStringList() << false;
        QTest::newRow("bzip2 entry of another ZIP writer (method 12)")
            << "foreign-method12-bzip2.zip" << QByteArray() << 8 << QStringList() << false;
    }
    void fixtures()
    {
        QFETCH(QString, archive);
        QFETCH(QByteArray, password);
        QFETCH(int, nativeError);
        QFETCH(QStringList, files);
        QFETCH(bool, delayed);
        QTemporaryDir dir;
        TZipForge zip;
        zip.SetPassword(password.toStdString());
        FastClock clock;
        zip.SetClock(clock.clock());
        int questions = 0;
        // No row should lead to a question, so the handler counts its calls and skips; an
        // unexpected question then shows up as a count and doesn't loop.
        zip.SetOnPassword([&](const std::string&, SecureString&, bool& skip) {
            ++questions;
            skip = true;
        });
        const Extraction run = extract(zip, ownFixture(qPrintable(archive)), dir.path());
        QCOMPARE(run.nativeError, nativeError);
        QCOMPARE(filesBelow(dir.path()), files);
        QCOMPARE(questions, 0);
        // The clock is read only for the delay, so a reading tells that the password test was
        // reached, and none tells that a bad header was refused before it.
        QCOMPARE(clock.reads > 0, delayed);
        // Checked only on success, since after an exception result was never assigned.
        if (nativeError == 0)
            QVERIFY(run.result.allExtracted());
    }

    void oversizedHeadersAllocateLittle_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::newRow("block size of 4 GiB in an entry stating 4 GiB") << "oversized-block-size.zip";
        QTest::newRow("block length of 2 GiB") << "block-longer-than-entry.zip";
        QTest::newRow("block count of 4 G") << "oversized-block-count.zip";
        QTest::newRow("header total beyond the entry") << "header-size-mismatch.zip";
    }
    void oversizedHeadersAllocateLittle()
    {
        QFETCH(QString, archive);
        QTemporaryDir dir;
        TZipForge zip;
        // Reset after the directory and the TZipForge exist, so the figure covers the extraction
        // alone.
        g_largestAllocation = 0;
        const Extraction run = extract(zip, ownFixture(qPrintable(archive)), dir.path());
        // Taken at once, because the checks and messages below allocate memory themselves.
        const std::size_t largest = g_largestAllocation;
        QCOMPARE(run.nativeError, 8);
        // The limit is 1 MiB, far below the 2 to 4 GiB the headers claim: sizes must be checked
        // against the entry before memory is reserved for them.
        QVERIFY2(largest < 0x100000, qPrintable(QStringLiteral("allocated %1 bytes at once").arg(largest)));
    }

    // The delay comes once per entry, before its first password test; the password typed for the
    // first entry serves the second without a question.
    void wrongThenRightPassword()
    {
        QTemporaryDir dir;
        TZipForge zip;
        zip.SetPassword("wrong");
        QStringList events;
        auto now = std::chrono::steady_clock::time_point{};
        // Logs its readings into the same list as the questions, so the order of delay and
        // questions can be compared as one sequence.
        zip.SetClock([&] {
            events << "tick";
            return now += kDelay;
        });
        QStringList answers{"still wrong", "right"};
        zip.SetOnPassword([&](const std::string& entry, SecureString& password, bool& skip) {
            events << "ask " + QString::fromStdString(entry);
            // With no answers left the entry is skipped, so a failing test ends instead of asking
            // forever.
            if (answers.isEmpty())
                skip = true;
            else
                password = SecureString(answers.takeFirst().toStdString());
        });
        const Extraction run = extract(zip, ownFixture("two-encrypted-entries.zip"), dir.path());
        QCOMPARE(run.nativeError, 0);
        QVERIFY(run.result.allExtracted());
        // Two readings make up the delay of the first entry. "wrong" fails, and both questions
        // follow without a further delay. The second entry has its own delay but no question, as
        // "right" is already known.
        QCOMPARE(events, (QStringList{"tick", "tick", "ask first.txt", "ask first.txt", "tick", "tick"}));
        QCOMPARE(filesBelow(dir.path()), (QStringList{"first.txt:3000", "second.txt:1000"}));
    }

    void passwordQuestion_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("handler");     // a question handler that cancels
        QTest::addColumn<bool>("noQuestions"); // the component may not ask
        QTest::addColumn<int>("nativeError");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<int>("questions");
        const QString own = ownFixture("cipher6-twofish-ripemd256.zip");
        // An archive with the traditional ZIP encryption, to show that the ban on questions works
        // the same way for both kinds.
        const QString traditional = fixture("password-right.zip");
        QTest::newRow("cancelled: skipped") << own << true << false << 0 << QStringList{"code6.txt"} << 1;
        // Without a handler the entry is skipped like a cancelled one: no error, but it is listed
        // among the skipped.
        QTest::newRow("nobody to ask: skipped") << own << false << false << 0 << QStringList{"code6.txt"} << 0;
        // The ban outweighs the handler: although one is set, it is not called, and the extraction
        // fails with error 8.
        QTest::newRow("no questions: fails") << own << true << true << 8 << QStringList() << 0;
        QTest::newRow("no questions, traditional encryption: fails")
            << traditional << true << true << 8 << QStringList() << 0;
    }
    void passwordQuestion()
    {
        QFETCH(QString, archive);
        QFETCH(bool, handler);
        QFETCH(bool, noQuestions);
        QFETCH(int, nativeError);
        QFETCH(QStringList, skipped);
        QFETCH(int, questions);
        QTemporaryDir dir;
        // Has the name of the entry in the own-format archive, so the last check can show that an
        // entry refused for its password does not overwrite or remove an existing file.
        QVERIFY(writeFile(dir.filePath("code6.txt"), "old file"));
        TZipForge zip;
        zip.SetPassword("wrong");
        FastClock clock;
        zip.SetClock(clock.clock());
        zip.SetNoQuestions(noQuestions);
        int asked = 0;
        if (handler) {
            zip.SetOnPassword([&](const std::string&, SecureString&, bool& skip) {
                ++asked;
                skip = true;
            });
        }
        const Extraction run = extract(zip, archive, dir.path());
        QCOMPARE(run.nativeError, nativeError);
        // In the failing rows the list is empty because the exception kept result at its default.
        QCOMPARE(skippedNames(run.result), skipped);
        QCOMPARE(asked, questions);
        QCOMPARE(readFile(dir.filePath("code6.txt")), QByteArray("old file"));
    }

    // Measured on the monotonic clock: each encrypted entry spends at least the delay before its
    // first password test, the first one before the question about its password.
    void delayPerEncryptedEntry()
    {
        QTemporaryDir dir;
        TZipForge zip;
        zip.SetPassword("wrong");
        QElapsedTimer timer;
        // For each entry, the time it was announced and the time its password had been tested, in
        // milliseconds on the same timer.
        QMap<QString, qint64> started, tested;
        // After ppStart, the first report of another phase marks the end of the password test,
        // unless the question has already set the time.
        zip.SetOnFileProgress([&](const std::string& name, double, TZFProcessOperation, TZFProgressPhase phase, bool&) {
            const QString entry = QString::fromStdString(name);
            if (phase == ppStart)
                started[entry] = timer.elapsed();
            else if (!tested.contains(entry))
                tested[entry] = timer.elapsed();
        });
        // For the first entry the question itself proves that the test took place. It answers
        // "right", which also serves the second entry, whose time therefore comes from the
        // progress handler.
        zip.SetOnPassword([&](const std::string& name, SecureString& password, bool&) {
            tested[QString::fromStdString(name)] = timer.elapsed();
            password = SecureString("right");
        });
        timer.start();
        const Extraction run = extract(zip, ownFixture("two-encrypted-entries.zip"), dir.path());
        QCOMPARE(run.nativeError, 0);
        // Makes sure that both entries were seen, since the loop below checks only what is in the
        // map. keys() is sorted by name.
        QCOMPARE(started.keys(), (QStringList{"first.txt", "second.txt"}));
        for (const QString& entry : started.keys()) {
            const qint64 waited = tested.value(entry) - started.value(entry);
            // Whole milliseconds are precise enough: rounding both times down can't shorten a wait
            // of 256 ms, as 0.9 and 256.9 become 0 and 256.
            QVERIFY2(waited >= 256, qPrintable(entry + QStringLiteral(": %1 ms").arg(waited)));
        }
    }
};

QTEST_APPLESS_MAIN(TestOwnFormatReader)
#include "TestOwnFormatReader.moc"
