/*
 * Runs TZipForge's extraction over prepared archives and compares what ends up on disk with what
 * each case expects. Most tests go through extract(), which does one whole open, extract and close
 * cycle and hands back the result together with the native error, so that assertions run on an
 * archive already closed. filesBelow() then turns the target folder into a list of strings, and a
 * single comparison covers names, folders, sizes and stray files. The tests share no state: each
 * one makes its own temporary folder and its own component, and options, passwords and handlers
 * have to be set on that component before extract() is called.
 */
#include "archive/ZipForge.h"

#include "ArchiveTestSupport.h"
#include "archive/ArchiveError.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvonel;
using namespace archivetest;

namespace {

// Outcome of one extract() run. When ExtractFiles throws, result is never assigned, so its fields
// mean something only while nativeError is 0.
struct Extraction
{
    TZFExtractResult result;
    int nativeError = 0; // of the EZFException raised, 0 for none
};

// Settings made on zip beforehand stay in force, and the same component can be passed in again for
// another archive or target. Only ExtractFiles is guarded here: an EZFException from opening the
// archive leaves the helper and ends up in the test, so a file that does not open cannot be
// examined through it.
Extraction extract(TZipForge& zip, const QString& archive, const QString& target, const QString& mask = "*.*",
                   const QString& exclusion = {})
{
    Extraction run;
    zip.SetFileName(str(archive));
    zip.OpenArchive(fmOpenRead);
    zip.SetBaseDir(str(target));
    try {
        run.result = zip.ExtractFiles(str(mask), 63, str(exclusion));
    } catch (const EZFException& e) {
        run.nativeError = e.NativeError();
    }
    // Reached after a caught error as well, so a failed run does not leave the archive open for
    // the next one.
    zip.CloseArchive();
    return run;
}

// Relative paths of the files and folders below root, with the size of each file.
QStringList filesBelow(const QString& root)
{
    // The listing is a QMap, so the result is sorted by relative path and expected lists must be
    // written in that order: "a.txt:13", then "dir/", then "dir/b.bin:300". A folder ends in a
    // slash and has no size.
    QStringList files;
    const QMap<QString, QString> listing = treeListing(root);
    for (auto it = listing.cbegin(); it != listing.cend(); ++it) {
        const QFileInfo info(QDir(root).filePath(it.key()));
        files << (info.isDir() ? it.key() + "/" : QStringLiteral("%1:%2").arg(it.key()).arg(info.size()));
    }
    return files;
}

// Keeps the order of result.skipped, so a comparison also checks the order in which entries were
// passed over. Latin-1 maps each byte to one character and cannot fail on an odd name.
QStringList skippedNames(const TZFExtractResult& result)
{
    QStringList names;
    for (const TZFSkippedEntry& skipped : result.skipped)
        names << QString::fromLatin1(skipped.name.data(), static_cast<qsizetype>(skipped.name.size()));
    return names;
}

} // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in _data only fills the
// table for its namesake, which then runs once per row.
class TestZipExtract : public QObject
{
    Q_OBJECT

private slots:
    // Rows with error 0 list everything that must exist afterwards. Rows with error 8 expect an
    // empty list, which means that the refused entry may leave neither a partial file nor a
    // temporary one. The lists prove names and sizes, not contents.
    void fixtures_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("nativeError");
        QTest::addColumn<QStringList>("files");

        QTest::newRow("stored entries are copied")
            << "stored-entries.zip" << QByteArray() << 0 << QStringList{"a.txt:13", "dir/", "dir/b.bin:300"};
        QTest::newRow("method 0 holding a level-0 stream is decoded")
            << "method0-level0-deflate.zip" << QByteArray() << 0 << QStringList{"level0.txt:5000"};
        QTest::newRow("raw deflate without trailer")
            << "raw-deflate-no-trailer.zip" << QByteArray() << 0 << QStringList{"raw.txt:20000"};
        QTest::newRow("1000 bytes in front are corrected")
            << "prefix-1000-bytes.zip" << QByteArray() << 0 << QStringList{"first.txt:4000", "second.txt:100"};
        QTest::newRow("false end record inside data")
            << "false-end-record.zip" << QByteArray() << 0 << QStringList{"first.txt:12", "trap.bin:35"};
        QTest::newRow("password") << "password-right.zip" << QByteArray("right") << 0
                                  << QStringList{"one.txt:7000", "two.txt:900"};
        // The last colon is the separator added by filesBelow(): the file is called "note
        // 12:30.txt" and has 6 bytes. A colon in the middle of a name is accepted, unlike the
        // drive forms in hostileNamesStayInside_data().
        QTest::newRow("colon inside a name")
            << "colon-name.zip" << QByteArray() << 0 << QStringList{"note 12:30.txt:6"};
        // Python's zipfile; the end record lies 60022 bytes before the end of the file.
        QTest::newRow("archive comment of 60000 bytes")
            << "long-comment.zip" << QByteArray() << 0 << QStringList{"commento.txt:2000"};
        // These entries are ordinary user files and must survive. A clean-up that went by the name
        // alone would delete them again.
        QTest::newRow("names like the component's temporary files")
            << "temp-like-names.zip" << QByteArray() << 0
            << QStringList{".tarvonel-abcdefghijkl:15", ".tarvonel-notes.txt:6", "dir/",
                           "dir/.tarvonel-0123456789ab:12"};
        QTest::newRow("data descriptor is refused") << "data-descriptor.zip" << QByteArray() << 8 << QStringList();
        QTest::newRow("inflating beyond the size is refused")
            << "inflates-beyond-size.zip" << QByteArray() << 8 << QStringList();
        QTest::newRow("other methods fail as damaged") << "unknown-method.zip" << QByteArray() << 8 << QStringList();
    }
    void fixtures()
    {
        QFETCH(QString, archive);
        QFETCH(QByteArray, password);
        QFETCH(int, nativeError);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        TZipForge zip;
        zip.SetPassword(password.toStdString());
        const Extraction run = extract(zip, fixture(qPrintable(archive)), dir.path());
        QCOMPARE(run.nativeError, nativeError);
        // Compared for failing rows too, before the result is looked at, because what an aborted
        // run leaves on disk matters as much as its error code.
        QCOMPARE(filesBelow(dir.path()), files);
        if (nativeError == 0)
            QVERIFY(run.result.allExtracted());
    }

    // The last row has no path; the test writes a file of zero bytes for it.
    void damagedArchivesDoNotOpen_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::newRow("text file") << fixture("not-an-archive.txt");
        QTest::newRow("no end record") << fixture("no-end-record.zip");
        QTest::newRow("central header without signature") << fixture("central-header-no-signature.zip");
        QTest::newRow("empty file") << QString();
    }
    void damagedArchivesDoNotOpen()
    {
        QFETCH(QString, archive);
        QTemporaryDir dir;
        if (archive.isEmpty()) {
            archive = dir.filePath("empty.zip");
            QVERIFY(writeFile(archive, QByteArray()));
        }
        // Taken before the attempt, so that the comparison at the end shows a failed open did not
        // alter the file.
        const QByteArray before = readFile(archive);
        TZipForge zip;
        zip.SetFileName(str(archive));
        try {
            zip.OpenArchive(fmOpenRead);
            QFAIL("opened");
        } catch (const EZFException& e) {
            QCOMPARE(e.NativeError(), 8);
        }
        // OpenArchive must leave the component closed when it throws, so no CloseArchive is needed
        // after the failure.
        QVERIFY(!zip.IsOpen());
        QCOMPARE(readFile(archive), before);
    }

    // The archives hold two entries each: one with the hostile name and one called safe.txt, which
    // has to come out all the same. The counts of one extracted and one skipped in the test depend
    // on that.
    void hostileNamesStayInside_data()
    {
        QTest::addColumn<QString>("archive");
        // Given relative to root. The link itself is always called "link" and lies in the target:
        // "outside" makes it point to a folder, "outside/secret.txt" to a file.
        QTest::addColumn<QString>("plant"); // a symlink planted in the target first
        QTest::newRow("../x") << "hostile-dotdot.zip"
                              << "";
        QTest::newRow("a/../../x") << "hostile-nested-dotdot.zip"
                                   << "";
        QTest::newRow("a\\..\\..\\x") << "hostile-backslash-dotdot.zip"
                                      << "";
        QTest::newRow("/x") << "hostile-absolute.zip"
                            << "";
        QTest::newRow("\\x") << "hostile-backslash-absolute.zip"
                             << "";
        QTest::newRow("C:x") << "hostile-drive.zip"
                             << "";
        QTest::newRow("C:\\x") << "hostile-drive-backslash.zip"
                               << "";
        QTest::newRow("NUL") << "hostile-nul.zip"
                             << "";
        QTest::newRow("through a symlinked folder") << "hostile-through-symlink.zip"
                                                    << "outside";
        QTest::newRow("onto a symlinked file") << "hostile-onto-symlink.zip"
                                               << "outside/secret.txt";
    }
    // The target lies two levels below root, so a name with one step up, like "../x", would land
    // in root/deep, where the second listing shows it. The whole tree is compared rather than the
    // target alone, because an escaped file appears somewhere else by definition.
    void hostileNamesStayInside()
    {
        QFETCH(QString, archive);
        QFETCH(QString, plant);
        QTemporaryDir sandbox;
        const QString root = sandbox.filePath("root");
        const QString target = root + "/deep/target";
        // What the symlink rows could reach: a write that followed the link would change this file
        // or add one beside it.
        QVERIFY(writeFile(root + "/outside/secret.txt", "secret"));
        QVERIFY(QDir().mkpath(target));
        if (!plant.isEmpty())
            QVERIFY(QFile::link(root + "/" + plant, target + "/link"));
        // Has to come after the link is planted. Otherwise the link could itself count as a
        // difference.
        const QMap<QString, QString> before = treeListing(root);

        TZipForge zip;
        const Extraction run = extract(zip, fixture(qPrintable(archive)), target);
        // A refused name is no error for the run: the entry is recorded as skipped and the others
        // are still extracted.
        QCOMPARE(run.nativeError, 0);
        QCOMPARE(run.result.extracted, std::size_t(1));
        QCOMPARE(run.result.skipped.size(), std::size_t(1));
        QCOMPARE(run.result.skipped.at(0).reason, TZFSkipReason::UnsafeName);

        QMap<QString, QString> after = treeListing(root);
        // take() removes the one file that is meant to be new, so the rest must match the earlier
        // listing exactly. Had safe.txt not been extracted, take() would return an empty string
        // and the check would fail.
        QCOMPARE(after.take("deep/target/safe.txt").isEmpty(), false);
        QCOMPARE(after, before);
        // Neither listing covers the root of the file system, where an absolute name would go.
        QVERIFY(!QFileInfo::exists("/x"));
        // Looks one level higher than the listings above, at the siblings of root.
        QCOMPARE(filesBelow(sandbox.path()).filter(QStringLiteral("escaped")), QStringList());
    }

    // Two runs on one component show how long a typed password lives: for the rest of the open
    // archive, but not beyond it. The configured password "wrong" is never replaced by the typed
    // one.
    void wrongThenRightPasswordThroughTheQuestion()
    {
        QTemporaryDir dir;
        TZipForge zip;
        zip.SetPassword("wrong");
        QStringList asked;
        // The password argument works both ways: it arrives holding the one that failed and is
        // overwritten with the next to try. Leaving the bool alone means that the entry is not to
        // be skipped.
        zip.SetOnPassword([&](const std::string& entry, SecureString& password, bool&) {
            asked << QString::fromStdString(entry);
            // Inside a lambda a failing QCOMPARE returns from the lambda only. The failure is
            // still recorded, but the test goes on with the password unchanged.
            QCOMPARE(password.view(), std::string_view("wrong"));
            password = SecureString("right");
        });
        const Extraction first = extract(zip, fixture("password-right.zip"), dir.filePath("first"));
        QCOMPARE(first.nativeError, 0);
        QVERIFY(first.result.allExtracted());
        // The typed password serves the later entries of the archive.
        QCOMPARE(asked, QStringList{"one.txt"});
        QCOMPARE(zip.Password().view(), std::string_view("wrong"));

        // CloseArchive wiped the typed password: the next archive asks again. Cancelling skips
        // the entries and leaves their old files as they were.
        QVERIFY(writeFile(dir.filePath("second/one.txt"), "old one"));
        // Replaces the first handler. Skipping applies to the entry asked about, so the next one
        // brings a new question.
        zip.SetOnPassword([&](const std::string& entry, SecureString&, bool& skip) {
            asked << QString::fromStdString(entry);
            skip = true;
        });
        const Extraction second = extract(zip, fixture("password-right.zip"), dir.filePath("second"));
        QCOMPARE(second.nativeError, 0);
        QVERIFY(!second.result.allExtracted());
        QCOMPARE(skippedNames(second.result), (QStringList{"one.txt", "two.txt"}));
        QCOMPARE(second.result.skipped.at(0).reason, TZFSkipReason::PasswordCancelled);
        // The list runs on over both extractions: one question in the first, then one for each of
        // the two entries in the second, since cancelling supplies no password to carry over.
        QCOMPARE(asked, (QStringList{"one.txt", "one.txt", "two.txt"}));
        // The 7 bytes are those of "old one". No two.txt appears, so a cancelled entry does not
        // leave an empty file either.
        QCOMPARE(filesBelow(dir.filePath("second")), QStringList{"one.txt:7"});
        QCOMPARE(readFile(dir.filePath("second/one.txt")), QByteArray("old one"));
    }

    // With neither a password nor a handler the entries are skipped and listed. The run does not
    // end with error 8 as it does for damaged data.
    void withoutAQuestionEncryptedEntriesAreSkipped()
    {
        QTemporaryDir dir;
        TZipForge zip;
        const Extraction run = extract(zip, fixture("password-right.zip"), dir.path());
        QCOMPARE(run.nativeError, 0);
        QCOMPARE(skippedNames(run.result), (QStringList{"one.txt", "two.txt"}));
        QCOMPARE(filesBelow(dir.path()), QStringList());
    }

    // The entry fails only once data has been inflated beyond its size, so output must not go
    // straight into the existing file. Its old bytes have to be there after the error.
    void failedEntryLeavesTheOldFileByteIdentical()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("bomb.bin"), "the old file"));
        TZipForge zip;
        const Extraction run = extract(zip, fixture("inflates-beyond-size.zip"), dir.path());
        QCOMPARE(run.nativeError, 8);
        QCOMPARE(readFile(dir.filePath("bomb.bin")), QByteArray("the old file"));
        // QDir::Hidden brings in names that start with a dot, so a leftover temporary file of that
        // kind would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"bomb.bin"});
    }

    // Both files exist beforehand, and the rows vary the mode, the age of the files and the
    // answers given. "always" runs against files from 2030 and "never" against files from 2000,
    // the dates at which omIfNewer would decide the opposite way, so a mode that looked at dates
    // by mistake would fail.
    void existingFiles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("existingYear");   // the entries are dated 2020
        QTest::addColumn<QList<int>>("answers"); // of the overwrite question, in turn; none: no question
        QTest::addColumn<QStringList>("replaced");
        QTest::addColumn<int>("questions");
        const QStringList both{"a.txt", "dir/b.bin"};
        QTest::newRow("always") << int(omAlways) << 2030 << QList<int>() << both << 0;
        QTest::newRow("never") << int(omNever) << 2000 << QList<int>() << QStringList() << 0;
        // The mode names describe the entry, not the file on disk: 2020 is newer than 2000, so
        // both are replaced. Against 2030 the entry is older and the files stay.
        QTest::newRow("if newer, entry newer") << int(omIfNewer) << 2000 << QList<int>() << both << 0;
        QTest::newRow("if newer, entry older") << int(omIfNewer) << 2030 << QList<int>() << QStringList() << 0;
        QTest::newRow("if older, entry older") << int(omIfOlder) << 2030 << QList<int>() << both << 0;
        QTest::newRow("if older, entry newer") << int(omIfOlder) << 2000 << QList<int>() << QStringList() << 0;
        // One answer per file, in archive order: yes for a.txt, no for dir/b.bin, hence two
        // questions and one replacement. The "to all" answers below settle both files with a
        // single question.
        QTest::newRow("prompt: yes, no") << int(omPrompt) << 2000 << QList<int>{oaYes, oaNo} << QStringList{"a.txt"}
                                         << 2;
        QTest::newRow("prompt: yes to all") << int(omPrompt) << 2000 << QList<int>{oaYesToAll} << both << 1;
        QTest::newRow("prompt: no to all") << int(omPrompt) << 2000 << QList<int>{oaNoToAll} << QStringList() << 1;
        // Without a handler nobody can agree to the overwrite, so the files are kept as if the
        // answer had been no.
        QTest::newRow("prompt without a question") << int(omPrompt) << 2000 << QList<int>() << QStringList() << 0;
    }
    void existingFiles()
    {
        QFETCH(int, mode);
        QFETCH(int, existingYear);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, replaced);
        QFETCH(int, questions);
        QTemporaryDir dir;
        for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("dir/b.bin")}) {
            QVERIFY(writeFile(dir.filePath(name), "existing"));
            QFile file(dir.filePath(name));
            // ReadWrite keeps the contents, whereas WriteOnly alone would truncate the file and
            // the "existing" marker would be gone. The time is set after writing, because writing
            // sets it to the present.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(
                file.setFileTime(QDateTime(QDate(existingYear, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
        }
        TZipForge zip;
        zip.Options().OverwriteMode = static_cast<TZFOverwriteMode>(mode);
        int asked = 0;
        QStringList targets;
        if (!answers.isEmpty()) {
            zip.SetOnConfirmOverwrite([&](const std::string& existing, const std::string& entry) {
                targets << QDir(dir.path()).relativeFilePath(QString::fromStdString(existing)) + " for " +
                               QString::fromStdString(entry);
                // Past the end of the list the answer is oaNo, and the question is counted all the
                // same. After oaYesToAll, for example, a needless second question would make asked
                // 2 instead of 1 and fail the row.
                return static_cast<TZFOverwriteAnswer>(answers.value(asked++, oaNo));
            });
        }
        const Extraction run = extract(zip, fixture("stored-entries.zip"), dir.path());
        QCOMPARE(run.nativeError, 0);
        QCOMPARE(asked, questions);
        if (questions > 0)
            QCOMPARE(targets.first(), QStringLiteral("a.txt for a.txt"));
        QStringList got;
        for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("dir/b.bin")}) {
            // The marker has 8 bytes and the entries have 13 and 300, so a replaced file can never
            // be mistaken for a kept one.
            if (readFile(dir.filePath(name)) != "existing")
                got << name;
        }
        QCOMPARE(got, replaced);
        // Only the two files count: the folder entry dir/ is not reported as skipped although the
        // folder exists. With a.txt alone replaced, 2 - 1 leaves one skipped entry.
        QCOMPARE(run.result.skipped.size(), std::size_t(2 - replaced.size()));
        for (const TZFSkippedEntry& skipped : run.result.skipped)
            QCOMPARE(skipped.reason, TZFSkipReason::NotOverwritten);
    }

    // The source file is made read-only before it is archived, so the entry itself carries that
    // attribute and hands it on to the extracted file.
    void readOnlyFiles()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("base/locked.txt"), "new contents"));
        QVERIFY(QFile::setPermissions(dir.filePath("base/locked.txt"), QFileDevice::ReadOwner));
        const QString archive = dir.filePath("backup.zip");
        TZipForge zip;
        zip.SetFileName(str(archive));
        zip.OpenArchive(fmCreate);
        zip.SetBaseDir(str(dir.filePath("base")));
        QVERIFY(zip.AddFiles("*.*", 63, ""));
        zip.CloseArchive();
        const QString problems = oracleProblems(archive, {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems));

        // An existing read-only file is replaced by default and then carries the entry's attributes.
        const QString out = dir.filePath("out/locked.txt");
        QVERIFY(writeFile(out, "old"));
        QVERIFY(QFile::setPermissions(out, QFileDevice::ReadOwner));
        QVERIFY(extract(zip, archive, dir.filePath("out")).result.allExtracted());
        QCOMPARE(readFile(out), QByteArray("new contents"));
        QVERIFY(!(QFileInfo(out).permissions() & QFileDevice::WriteOwner));

        // With ReplaceReadOnly off it stays.
        QVERIFY(QFile::remove(out));
        QVERIFY(writeFile(out, "old"));
        QVERIFY(QFile::setPermissions(out, QFileDevice::ReadOwner));
        zip.Options().ReplaceReadOnly = false;
        // A kept read-only file is reported with its own reason, distinct from NotOverwritten, and
        // is no error.
        const Extraction kept = extract(zip, archive, dir.filePath("out"));
        QCOMPARE(kept.result.skipped.size(), std::size_t(1));
        QCOMPARE(kept.result.skipped.at(0).reason, TZFSkipReason::ReadOnlyTarget);
        QCOMPARE(readFile(out), QByteArray("old"));
    }

    // The same archive serves all rows: a.txt, the folder dir/ and dir/b.bin.
    void selection_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("exclusion");
        QTest::addColumn<bool>("recurse");
        QTest::addColumn<bool>("createDirs");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("*.* takes names without a dot")
            << "*.*"
            << "" << true << true << QStringList{"a.txt:13", "dir/", "dir/b.bin:300"};
        // The mask does not match dir/, but the folder is still made because b.bin needs it.
        QTest::newRow("mask") << "*.bin"
                              << "" << true << true << QStringList{"dir/", "dir/b.bin:300"};
        QTest::newRow("exact name ignores case") << "A.TXT"
                                                 << "" << true << true << QStringList{"a.txt:13"};
        // Excluding the file does not exclude its folder, which "*.*" selects as an entry of its
        // own.
        QTest::newRow("exclusion") << "*.*"
                                   << "*.bin" << true << true << QStringList{"a.txt:13", "dir/"};
        QTest::newRow("recurse off") << "*.*"
                                     << "" << false << true << QStringList{"a.txt:13"};
        // The folder part of the name is dropped: dir/b.bin lands directly in the target as b.bin,
        // and dir/ is not made.
        QTest::newRow("create dirs off") << "*.*"
                                         << "" << true << false << QStringList{"a.txt:13", "b.bin:300"};
    }
    void selection()
    {
        QFETCH(QString, mask);
        QFETCH(QString, exclusion);
        QFETCH(bool, recurse);
        QFETCH(bool, createDirs);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        TZipForge zip;
        zip.Options().Recurse = recurse;
        zip.Options().CreateDirs = createDirs;
        const Extraction run = extract(zip, fixture("stored-entries.zip"), dir.filePath("out"), mask, exclusion);
        QCOMPARE(run.nativeError, 0);
        QCOMPARE(filesBelow(dir.filePath("out")), files);
    }

    // The handler is asked at the start of each file, before any of its data is written.
    // Cancelling there keeps what was already extracted, including the folder dir/, and creates
    // nothing for b.bin.
    void cancelStopsBeforeTheNextFile()
    {
        QTemporaryDir dir;
        TZipForge zip;
        zip.SetOnFileProgress(
            [](const std::string& name, double, TZFProcessOperation operation, TZFProgressPhase phase, bool& cancel) {
                // Assigned on every call, so it is false for all events but the one that is meant
                // to stop the run.
                cancel = operation == poExtract && phase == ppStart && name == "dir/b.bin";
            });
        const Extraction run = extract(zip, fixture("stored-entries.zip"), dir.path());
        QVERIFY(run.result.cancelled);
        QVERIFY(!run.result.allExtracted());
        QCOMPARE(filesBelow(dir.path()), (QStringList{"a.txt:13", "dir/"}));
    }

    // Checks extraction against archives written by an independent tool, and is skipped where that
    // tool is not installed.
    void archivesOfInfoZipExtract()
    {
        const QString zipTool = QStandardPaths::findExecutable("zip");
        if (zipTool.isEmpty())
            QSKIP("Info-ZIP zip is not available");
        QTemporaryDir dir;
        const QString source = dir.filePath("source");
        // The last argument of patternBytes chooses between text that deflates well and bytes that
        // do not. The second kind is needed to make zip store an entry.
        QVERIFY(writeFile(source + "/text.txt", patternBytes(200000, 1, true)));
        QVERIFY(writeFile(source + "/random.bin", patternBytes(50000, 2, false)));
        QVERIFY(writeFile(source + "/empty.txt", QByteArray()));
        QVERIFY(writeFile(source + "/sub/nested.txt", "nested"));
        QProcess process;
        // Run from inside the source folder on ".", so that entry names are relative to it and the
        // extracted tree can be compared directly with the source.
        process.setWorkingDirectory(source);
        process.start(zipTool, {"-q", "-r", dir.filePath("tool.zip"), "."});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        // zip stores what does not compress: the archive has method-0 entries with data.
        bool storedWithData = false;
        // Guards the purpose of the test: if zip had deflated everything, method 0 would go
        // untested without notice. The empty file is left out because it has no data to copy.
        for (const RawEntry& e : localEntries(readFile(dir.filePath("tool.zip"))))
            storedWithData = storedWithData || (e.method == 0 && e.uncompressedSize > 0);
        QVERIFY(storedWithData);

        TZipForge zip;
        const Extraction run = extract(zip, dir.filePath("tool.zip"), dir.filePath("out"));
        QCOMPARE(run.nativeError, 0);
        QVERIFY(run.result.allExtracted());
        QCOMPARE(treeListing(dir.filePath("out")), treeListing(source));
    }

    void missingTargetFolderIsMade()
    {
        QTemporaryDir dir;
        TZipForge zip;
        const Extraction run = extract(zip, fixture("stored-entries.zip"), dir.filePath("new/deeper"));
        QVERIFY(run.result.allExtracted());
        // "hello stored" and the newline make up the 13 bytes that other tests expect for a.txt.
        QCOMPARE(readFile(dir.filePath("new/deeper/a.txt")), QByteArray("hello stored\n"));
    }
};

// Defines main() without creating an application object. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestZipExtract)
#include "TestZipExtract.moc"
