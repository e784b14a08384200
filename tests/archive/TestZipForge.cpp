/*
 * Creates archives with TZipForge and checks the bytes written, the folder around them, the
 * compression settings and the exceptions raised. createArchive() covers the usual cycle of open,
 * add and close and then has oracleProblems() judge the finished file; tests that care about
 * single header fields read them through localEntries(). Some tests also extract their own archive
 * again and compare the files with the source. Several depend on one rule: the target file is
 * replaced only in CloseArchive, and a failed or unfinished backup leaves it as it was. The source
 * files of the round trip are written once and reused for all its rows.
 */
#include "archive/ZipForge.h"

#include "ArchiveTestSupport.h"
#include "archive/ArchiveError.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace tarvonel;
using namespace archivetest;

namespace {

// Names come from the local headers, in the order in which the entries were written. Each byte
// becomes one character, so a Windows-1252 byte such as 0x80 does not turn into the euro sign
// here; the test for such names compares raw bytes instead.
QStringList entryNames(const QString& archive)
{
    QStringList names;
    for (const RawEntry& e : localEntries(readFile(archive)))
        names << QString::fromLatin1(e.name);
    return names;
}

// Archives everything that "*.*" finds in base and verifies the result with the oracle. A failing
// QVERIFY returns from this helper only: the test is marked as failed but the caller goes on. The
// component comes back closed, with its file name and password still set, so a caller can reopen
// an encrypted archive without giving the password again. The base folder stays set too, and has
// to be changed before extracting somewhere else.
void createArchive(TZipForge& zip, const QString& archive, const QString& base, const QByteArray& password = {})
{
    zip.SetFileName(str(archive));
    zip.OpenArchive(fmCreate);
    zip.SetPassword(password.toStdString());
    zip.SetBaseDir(str(base));
    QVERIFY(zip.AddFiles("*.*", 63, ""));
    zip.CloseArchive();
    const QString problems = oracleProblems(archive, password);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// Files left in a folder besides the ones expected: temporary names must never stay behind.
QStringList filesIn(const QString& folder)
{
    // Without QDir::Hidden, names that start with a dot would be left out on Unix, and a leftover
    // temporary file could go unnoticed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Call it after the contents are written, because writing resets the time. ReadWrite opens the
// file without truncating it.
void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

class TestZipForge : public QObject
{
    Q_OBJECT

    QTemporaryDir m_shared;
    // Contents by name relative to the source folder. The names are also the entry names, so the
    // map serves as the reference for the headers as well as for the extracted files.
    QMap<QString, QByteArray> m_roundTripFiles;

private slots:
    // Qt Test calls this once before the first test. The files stay until the test object, and
    // with it m_shared, is destroyed, and the tests only read them.
    void initTestCase()
    {
        // The sizes sit on edges: nothing at all, one byte, exactly 0x80000 (524288) bytes and one
        // byte more, which in pieces of that size leaves a last piece of a single byte. The 3 MiB
        // of random-like data hardly shrink, so output as large as the input is covered too.
        m_roundTripFiles = {
            {"empty.bin", QByteArray()},
            {"one.bin", QByteArray("x")},
            {"chunk.txt", patternBytes(0x80000, 1, true)},
            {"chunk-plus-one.txt", patternBytes(0x80001, 2, true)},
            {"random.bin", patternBytes(3 * 1024 * 1024, 3, false)},
        };
        for (auto it = m_roundTripFiles.cbegin(); it != m_roundTripFiles.cend(); ++it)
            QVERIFY(writeFile(m_shared.filePath("source/" + it.key()), it.value()));
    }

    // Four levels, each with and without a password, give eight rows.
    void roundTrip_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("password");
        // Indexed by the level itself, so the order must follow the enum from clNone, which has to
        // be 0, to clMax. A level inserted between them needs a name here.
        const char* const names[] = {"clNone", "clFastest", "clNormal", "clMax"};
        for (int level = clNone; level <= clMax; ++level) {
            QTest::addRow("%s", names[level]) << level << QByteArray();
            QTest::addRow("%s with password", names[level]) << level << QByteArray("s3cret!");
        }
    }
    void roundTrip()
    {
        QFETCH(int, level);
        QFETCH(QByteArray, password);
        QTemporaryDir dir;
        const QString archive = dir.filePath("backup.zip");
        TZipForge zip;
        zip.SetCompressionLevel(static_cast<TZFCompressionLevel>(level));
        createArchive(zip, archive, m_shared.filePath("source"), password);

        const QList<RawEntry> entries = localEntries(readFile(archive));
        QCOMPARE(entries.size(), m_roundTripFiles.size());
        for (const RawEntry& e : entries) {
            // Holds at clNone too: uncompressed data is still wrapped in a deflate stream and not
            // written as method 0.
            QCOMPARE(e.method, std::uint16_t(8));
            // Bit 0 of the ZIP flags marks an encrypted entry, and no other bit may be set.
            QCOMPARE(e.flags, std::uint16_t(password.isEmpty() ? 0 : 1));
            QCOMPARE(e.uncompressedSize, std::uint32_t(m_roundTripFiles.value(QString::fromLatin1(e.name)).size()));
        }

        // A second component does the reading, so nothing remembered from writing can help it: all
        // it knows comes from the file and the password.
        TZipForge reader;
        reader.SetPassword(password.toStdString());
        reader.SetFileName(str(archive));
        reader.OpenArchive(fmOpenRead);
        reader.SetBaseDir(str(dir.filePath("out")));
        const TZFExtractResult result = reader.ExtractFiles("*.*", 63, "");
        reader.CloseArchive();
        QVERIFY(result.allExtracted());
        QCOMPARE(result.extracted, std::size_t(m_roundTripFiles.size()));
        for (auto it = m_roundTripFiles.cbegin(); it != m_roundTripFiles.cend(); ++it)
            QVERIFY2(readFile(dir.filePath("out/" + it.key())) == it.value(), qPrintable(it.key()));
    }

    // Only the top level is collected. The folder sub gets an entry, but sub/b.txt inside it does
    // not, and .hidden is left out as well.
    void addFilesTakesTheFilesAndFoldersOfBaseDir()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("base/a.txt"), "alpha"));
        QVERIFY(writeFile(dir.filePath("base/.hidden"), "hidden"));
        QVERIFY(writeFile(dir.filePath("base/sub/b.txt"), "bravo"));
        const QString archive = dir.filePath("backup.zip");
        TZipForge zip;
        createArchive(zip, archive, dir.filePath("base"));

        QCOMPARE(entryNames(archive), (QStringList{"a.txt", "sub/"}));
        const RawEntry folder = localEntries(readFile(archive)).at(1);
        QCOMPARE(folder.crc32, 0u);
        QCOMPARE(folder.uncompressedSize, 0u);
        // A folder entry is not empty on disk: it has 6 bytes of data although its uncompressed
        // size is 0.
        QCOMPARE(folder.data, QByteArray::fromHex("030000000001"));
    }

    void folderEntriesWithPasswordCarryTheHeader()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("base/sub"));
        const QString archive = dir.filePath("backup.zip");
        TZipForge zip;
        createArchive(zip, archive, dir.filePath("base"), "s3cret");
        const QList<RawEntry> entries = localEntries(readFile(archive));
        QCOMPARE(entries.size(), 1);
        // The 12 bytes of the ZIP encryption header plus the 6 bytes that a folder entry has
        // without a password.
        QCOMPARE(entries.at(0).compressedSize, 18u);
        QCOMPARE(entries.at(0).flags, std::uint16_t(1));
    }

    void newEmptyArchiveIsTheEndRecord()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("empty.zip");
        TZipForge zip;
        zip.SetFileName(str(archive));
        zip.OpenArchive(fmCreate);
        zip.CloseArchive();
        // The 4 bytes of the signature and 18 zero bytes make up the 22 of an end record without a
        // comment. Counts, sizes and offsets are all 0 because there are no entries.
        QCOMPARE(readFile(archive), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        QCOMPARE(filesIn(dir.path()), QStringList{"empty.zip"});
        const QString problems = oracleProblems(archive, {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // The action column is an index into the array in exceptionTexts(), so the rows and that array
    // must keep the same numbering.
    void exceptionTexts_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("nativeError");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<QString>("text"); // %1: the missing file's path
        // The text shows the native error padded to five digits, 12 as 00012. The smaller code
        // beside it is available through ErrorCode() only.
        QTest::newRow("missing file") << 0 << 12 << 6 << "Compressor: File \"%1\" not found - Native error: 00012";
        QTest::newRow("blank file name") << 1 << 10 << 5
                                         << "Compressor: File name is blank. Specify appropriate file name"
                                            " - Native error: 00010";
        // The component does have a name in this test, but this message is raised without the
        // "Compressor: " in front.
        QTest::newRow("compression mode, no name")
            << 2 << 5 << 2 << "Invalid compression mode. Mode must be in [0-9] range - Native error: 00005";
        QTest::newRow("not open") << 3 << 13 << 7 << "Compressor: Archive is not open - Native error: 00013";
        QTest::newRow("not an archive") << 4 << 8 << 4 << "Compressor: Invalid check sum of file - Native error: 00008";
    }
    void exceptionTexts()
    {
        QFETCH(int, action);
        QFETCH(int, nativeError);
        QFETCH(int, errorCode);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString missing = dir.filePath("missing.zip");
        TZipForge zip;
        zip.SetName("Compressor");
        // The comma operator joins two calls into one statement. The first only sets the name; the
        // second is the one expected to throw.
        const std::function<void()> actions[] = {
            [&] { zip.SetFileName(str(missing)), zip.OpenArchive(fmOpenRead); },
            [&] { zip.OpenArchive(fmOpenRead); },
            [&] { zip.SetCompressionMode(10); },
            [&] { zip.AddFiles("*.*", 63, ""); },
            [&] { zip.SetFileName(str(fixture("not-an-archive.txt"))), zip.OpenArchive(fmOpenRead); },
        };
        try {
            actions[action]();
            QFAIL("no exception");
        } catch (const EZFException& e) {
            QCOMPARE(e.NativeError(), nativeError);
            QCOMPARE(e.ErrorCode(), errorCode);
            // arg() is used only where the text has a %1, because Qt prints a warning when there
            // is no place marker to fill.
            QCOMPARE(QString::fromStdString(e.what()), text.contains("%1") ? text.arg(missing) : text);
        }
        // Applies to every action: a failed open must not leave the component half open.
        QVERIFY(!zip.IsOpen());
    }

    // Level and mode are two views of one setting. Setting a level picks a single mode, while
    // several modes share one level: clNormal sets mode 6, but mode 4 also reads back as clNormal.
    // The second table tests the borders, with 3 still clFastest, 4 already clNormal and 7 already
    // clMax.
    void compressionLevelAndMode()
    {
        TZipForge zip;
        QCOMPARE(zip.CompressionLevel(), clFastest);
        QCOMPARE(zip.CompressionMode(), std::uint8_t(1));
        QCOMPARE(QString::fromStdString(zip.CurrentVersion()), QStringLiteral("1.00 Beta"));
        const std::pair<TZFCompressionLevel, int> levels[] = {{clNone, 0}, {clFastest, 1}, {clNormal, 6}, {clMax, 9}};
        for (const auto& [level, mode] : levels) {
            zip.SetCompressionLevel(level);
            QCOMPARE(int(zip.CompressionMode()), mode);
        }
        const std::pair<int, TZFCompressionLevel> modes[] = {{0, clNone},   {3, clFastest}, {4, clNormal},
                                                             {6, clNormal}, {7, clMax},     {9, clMax}};
        for (const auto& [mode, level] : modes) {
            zip.SetCompressionMode(std::uint8_t(mode));
            QCOMPARE(zip.CompressionLevel(), level);
        }
        // A refused mode must not change the setting. The 9 checked next was left by the last pair
        // of the loop.
        QVERIFY_THROWS_EXCEPTION(EZFException, zip.SetCompressionMode(10));
        QCOMPARE(int(zip.CompressionMode()), 9);
    }

    void newArchiveReplacesTheOldOneOnlyAtClose()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("base/a.txt"), "alpha"));
        const QString archive = dir.filePath("backup.zip");
        QVERIFY(writeFile(archive, "previous backup"));
        TZipForge zip;
        zip.SetFileName(str(archive));
        zip.OpenArchive(fmCreate);
        zip.SetBaseDir(str(dir.filePath("base")));
        QVERIFY(zip.AddFiles("*.*", 63, ""));
        // The point of the test: the new entry has been added, yet the old file is still complete
        // under its name. Only CloseArchive swaps the new archive in.
        QCOMPARE(readFile(archive), QByteArray("previous backup"));
        zip.CloseArchive();
        QCOMPARE(entryNames(archive), QStringList{"a.txt"});
        const QString problems = oracleProblems(archive, {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QCOMPARE(filesIn(dir.path()), QStringList{"backup.zip"});
    }

    // A backup that fails in any way leaves the previous archive byte-identical and no stray files.
    void failedBackupKeepsThePreviousArchive_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("source shrinks while read") << "shrink";
        QTest::newRow("progress handler cancels") << "cancel";
        QTest::newRow("file beyond 4 GiB") << "huge";
        QTest::newRow("name outside Windows-1252") << "name";
        QTest::newRow("component destroyed before close") << "noclose";
    }
    // The failure key decides both how the fault is set up and which reaction is expected: a false
    // return for cancelling, IoError for the shrinking file, EZFException 23 for the two entries
    // that the format cannot hold, and no error at all where the close is missing. The final
    // checks are the same for all rows.
    void failedBackupKeepsThePreviousArchive()
    {
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString base = dir.filePath("base");
        const QString big = base + "/big.txt";
        // 0x100001 is two pieces of 0x80000 bytes plus one byte, large enough for progress to be
        // reported while part of the file is still unread.
        QVERIFY(writeFile(big, patternBytes(0x100001, 4, true)));
        if (failure == "huge") {
            QFile huge(base + "/huge.bin");
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // One byte beyond 4 GiB no longer fits the 32-bit size field of a ZIP header, whose
            // highest value is 4294967295. resize() only sets the length, so on file systems with
            // sparse files this takes hardly any space.
            QVERIFY(huge.resize(qint64(0x100000000) + 1));
        }
        if (failure == "name")
            QVERIFY(writeFile(base + QString::fromUtf8("/\xE6\x97\xA5\xE6\x9C\xAC.txt"), "nihon"));
        const QString archive = dir.filePath("backup.zip");
        const QByteArray previous = "previous backup bytes";
        QVERIFY(writeFile(archive, previous));

        {
            // The block ends the component's life before the final checks. For "noclose" its
            // destructor is what has to discard the unfinished archive.
            TZipForge zip;
            zip.SetName("Compressor");
            zip.SetOnFileProgress(
                [&](const std::string&, double progress, TZFProcessOperation, TZFProgressPhase phase, bool& cancel) {
                    // Acts only after some data has been read. Cutting the file to 100 bytes at
                    // that point makes the next read come up short, which a cut made before the
                    // start would not do.
                    if (phase != ppProcess || progress == 0)
                        return;
                    if (failure == "shrink")
                        QFile::resize(big, 100);
                    cancel = failure == "cancel";
                });
            zip.SetFileName(str(archive));
            zip.OpenArchive(fmCreate);
            zip.SetBaseDir(str(base));
            if (failure == "noclose") {
                QVERIFY(zip.AddFiles("*.*", 63, ""));
            } else if (failure == "cancel") {
                // Cancelling is no error: AddFiles reports it by returning false.
                QVERIFY(!zip.AddFiles("*.*", 63, ""));
            } else if (failure == "shrink") {
                QVERIFY_THROWS_EXCEPTION(IoError, zip.AddFiles("*.*", 63, ""));
            } else {
                try {
                    zip.AddFiles("*.*", 63, "");
                    QFAIL("no exception");
                } catch (const EZFException& e) {
                    QCOMPARE(e.NativeError(), 23);
                    // Only the beginning is compared, since the rest contains a path that differs
                    // with each run.
                    QVERIFY(QString::fromStdString(e.what()).startsWith("Compressor: Cannot create file \""));
                }
            }
            // Closing after the failure publishes nothing.
            if (failure != "noclose")
                zip.CloseArchive();
        }
        QCOMPARE(readFile(archive), previous);
        QCOMPARE(filesIn(dir.path()), QStringList{"backup.zip"});
    }

    // Two AddFiles calls within one open archive. The second must continue behind the entries of
    // the first, and the order of the names follows the order of the calls.
    void secondBatchAppendsToTheFirst()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("base/a.txt"), patternBytes(70000, 1, true)));
        QVERIFY(writeFile(dir.filePath("base/b.bin"), patternBytes(70000, 2, false)));
        const QString archive = dir.filePath("backup.zip");
        TZipForge zip;
        zip.SetFileName(str(archive));
        zip.OpenArchive(fmCreate);
        zip.SetPassword("s3cret");
        zip.SetBaseDir(str(dir.filePath("base")));
        QVERIFY(zip.AddFiles("*.txt", 63, ""));
        QVERIFY(zip.AddFiles("*.bin", 63, ""));
        zip.CloseArchive();
        QCOMPARE(entryNames(archive), (QStringList{"a.txt", "b.bin"}));
        const QString problems = oracleProblems(archive, "s3cret");
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // The archive lies in the folder being backed up. Neither its previous version nor the file
    // being written may turn up as an entry.
    void archiveNeverCollectsItself()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("a.txt"), "alpha"));
        const QString archive = dir.filePath("backup.zip");
        QVERIFY(writeFile(archive, "previous backup"));
        TZipForge zip;
        createArchive(zip, archive, dir.path());
        QCOMPARE(entryNames(archive), QStringList{"a.txt"});
    }

    // Both files have the same contents, so the mask alone explains the difference in size.
    void noCompressionMasksStoreAtModeZero()
    {
        QTemporaryDir dir;
        const QByteArray text = patternBytes(100000, 5, true);
        QVERIFY(writeFile(dir.filePath("base/card.txt"), text));
        QVERIFY(writeFile(dir.filePath("base/photo.jpg"), text));
        const QString archive = dir.filePath("backup.zip");
        TZipForge zip;
        zip.SetNoCompressionMasks({"*.jpg"});
        createArchive(zip, archive, dir.filePath("base"));
        const QList<RawEntry> entries = localEntries(readFile(archive));
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries.at(0).compressedSize < 20000);  // card.txt, deflated
        // A stored deflate block holds at most 65535 bytes, so 100000 bytes need at least two,
        // each with a few bytes of overhead. The result is therefore larger than the input, while
        // the method remains 8.
        QVERIFY(entries.at(1).compressedSize > 100000); // photo.jpg, stored deflate blocks
        QCOMPARE(entries.at(1).method, std::uint16_t(8));
    }

    // A DOS date has 7 bits for the years from 1980, which ends the range at 2107, and it counts
    // seconds in steps of two, which makes 58 the last value. Times outside are moved to the
    // nearest end instead of wrapping around. The last row uses an even second because an odd one
    // could not come back unchanged.
    void dosTimesAreClamped_data()
    {
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QDateTime>("stored");
        QTest::newRow("before 1980") << QDateTime(QDate(1975, 6, 1), QTime(10, 0))
                                     << QDateTime(QDate(1980, 1, 1), QTime(0, 0));
        QTest::newRow("after 2107") << QDateTime(QDate(2200, 6, 1), QTime(10, 0))
                                    << QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
        QTest::newRow("in range, even seconds")
            << QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)) << QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8));
    }
    void dosTimesAreClamped()
    {
        QFETCH(QDateTime, modified);
        QFETCH(QDateTime, stored);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("base/a.txt"), "alpha"));
        setModified(dir.filePath("base/a.txt"), modified);
        const QString archive = dir.filePath("backup.zip");
        TZipForge zip;
        createArchive(zip, archive, dir.filePath("base"));

        const QByteArray bytes = readFile(archive);
        // The archive starts with the local header of its only entry, which holds the time at
        // offset 10 and the date at 12, two bytes each. For 2021-03-04 05:06:08 the date is 41 *
        // 512 + 3 * 32 + 4 = 21092 and the time 5 * 2048 + 6 * 32 + 4 = 10436.
        const std::uint32_t time = le(bytes, 10, 2);
        const std::uint32_t date = le(bytes, 12, 2);
        const QDateTime got(QDate(int(date >> 9) + 1980, int((date >> 5) & 15), int(date & 31)),
                            QTime(int(time >> 11), int((time >> 5) & 63), int(time & 31) * 2));
        QCOMPARE(got, stored);

        zip.SetFileName(str(archive));
        zip.OpenArchive(fmOpenRead);
        zip.SetBaseDir(str(dir.filePath("out")));
        QVERIFY(zip.ExtractFiles("*.*", 63, "").allExtracted());
        zip.CloseArchive();
        // The extracted file gets the clamped time; the original one is lost with the archive.
        QCOMPARE(QFileInfo(dir.filePath("out/a.txt")).lastModified(), stored);
    }

    // The archive is placed outside the work folder, so a.txt is the only file there to collect.
    void emptyBaseDirIsTheCurrentFolderWhichStays()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("work/a.txt"), "alpha"));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.filePath("work")));
        const QString archive = dir.filePath("backup.zip");
        TZipForge zip;
        createArchive(zip, archive, QString());
        const QString after = QDir::currentPath();
        // The current folder belongs to the whole process. It is restored before the comparisons,
        // because a failing one returns at once and would leave later tests in a folder that is
        // about to be deleted.
        QDir::setCurrent(before);
        QCOMPARE(after, dir.filePath("work"));
        QCOMPARE(entryNames(archive), QStringList{"a.txt"});
    }

    void windows1252NamesAndPasswords()
    {
        QTemporaryDir dir;
        const QString name = QString::fromUtf8("caff\xC3\xA8 \xE2\x82\xAC.txt"); // caffè €.txt
        QVERIFY(writeFile(dir.filePath("base/" + name), "espresso"));
        // Given as raw bytes, not as UTF-8, and passed on to the component unchanged.
        const QByteArray password("p\xE4ss\x80");
        const QString archive = dir.filePath("backup.zip");
        TZipForge zip;
        createArchive(zip, archive, dir.filePath("base"), password);
        // The euro sign becomes the single byte 0x80, which Latin-1 does not offer; there this
        // name could not be written at all.
        QCOMPARE(localEntries(readFile(archive)).at(0).name, QByteArray("caff\xE8 \x80.txt"));
        zip.SetFileName(str(archive));
        zip.OpenArchive(fmOpenRead);
        zip.SetBaseDir(str(dir.filePath("out")));
        QVERIFY(zip.ExtractFiles("*.*", 63, "").allExtracted());
        zip.CloseArchive();
        QCOMPARE(readFile(dir.filePath("out/" + name)), QByteArray("espresso"));
    }

    // The refusal is an IoError, not an EZFException with a native error.
    void archivesOpenedForReadingAreNotWritten()
    {
        TZipForge zip;
        zip.SetFileName(str(fixture("stored-entries.zip")));
        zip.OpenArchive(fmOpenRead);
        QVERIFY_THROWS_EXCEPTION(IoError, zip.AddFiles("*.*", 63, ""));
    }

    // BeginUpdate starts a batch that has not been written yet, so there is no finished archive to
    // extract from. The error must leave the batch in place for CancelUpdate to end.
    void extractingDuringABatchIsRefused()
    {
        QTemporaryDir dir;
        TZipForge zip;
        zip.SetName("Compressor");
        zip.SetFileName(str(dir.filePath("new.zip")));
        zip.OpenArchive(fmCreate);
        zip.BeginUpdate();
        try {
            zip.ExtractFiles("*.*", 63, "");
            QFAIL("no exception");
        } catch (const EZFException& e) {
            QCOMPARE(e.NativeError(), 26);
        }
        zip.CancelUpdate();
    }
};

// The macro defines main(), so this test and the one for extraction have to be built as separate
// programs.
QTEST_APPLESS_MAIN(TestZipForge)
#include "TestZipForge.moc"
