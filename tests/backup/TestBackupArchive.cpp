/*
 * Runs backups and restores of card files in throwaway folders and checks what is left on disk, in
 * the result and in the recent archive list. Each test that touches the disk builds its own Rig,
 * which supplies the folders, the staging maker and one compressor used for both directions.
 * Archives are judged from outside as well, by unzip and by Python scripts run as child processes.
 * The fsync defined here stands in front of the C library's and reads three globals, so a test
 * must set them before a backup and clear the folder name right after it.
 */
#include "archive/ZipForge.h"
#include "backup/BackupArchive.h"
#include "files/Staging.h"
#include "platform/Cp1252.h"
#include "appdata/LanguageTable.h"
#include "appdata/OptionsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvonel;
using backup::ReplaceAnswer;

namespace {

// Missing parent folders are created first, so a test can write into a target folder it has not
// made yet. An existing file is truncated, and a short write gives false.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty array as an empty file, so comparing with
// non-empty content also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries are included, so a leftover temporary file with a dot name would show
// up in a comparison. Names come back sorted, which the expected lists rely on, and a folder that
// does not exist gives an empty list.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// lstat looks at the entry itself, so a symbolic link is not mistaken for its target. The mask
// drops the file type and keeps the permission bits; -1 means the entry is missing and matches no
// expected mode.
int modeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(local(path).c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// The bytes repeat every 251 positions, and the tag shifts where the pattern starts, so cards with
// different tags differ from the first byte. With 'b' (98) the card begins 98, 129, 160. Zero
// bytes and bytes above 127 occur too, so text handling anywhere on the way would damage the
// content.
QByteArray cardBytes(char tag, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((i * 31 + tag) % 251));
    return bytes;
}

// Python's zipfile (and zlib) check an archive: names, contents, password, deflate level.
QString checkWithPython(const QString& archive, const QString& password, const QStringList& pairs, int level = -1)
{
    // Success is an empty string; otherwise the text is meant to be shown by QVERIFY2. With the
    // default level of -1 the option is left out and the script is not asked about the deflate
    // level.
    QStringList args{QStringLiteral(TARVONEL_TOOLS "/check_backup_archive.py"), archive, password};
    if (level >= 0)
        args << QStringLiteral("--level") << QString::number(level);
    args << pairs;
    QProcess python;
    python.start(QStringLiteral("python3"), args);
    // This also covers a python3 that cannot be started, because waiting on a process that is not
    // running returns false.
    if (!python.waitForFinished(60000))
        return QStringLiteral("python did not finish");
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return QString::fromLocal8Bit(python.readAllStandardError());
    return {};
}

// An archive of count entries made by Python's zipfile: the card "Banca.ovn" and count - 1 empty files.
QString writeManyEntries(const QString& archive, int count)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral(TARVONEL_TOOLS "/make_backup_fixtures.py"),
                                             QStringLiteral("--entries"), QString::number(count), archive});
    // Twice the wait of checkWithPython, since this script may have to write about ten thousand
    // entries.
    if (!python.waitForFinished(120000))
        return QStringLiteral("python did not finish");
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return QString::fromLocal8Bit(python.readAllStandardError());
    return {};
}

QString backupFixture(const QString& name)
{
    return QStringLiteral(TARVONEL_TEST_DATA "/backup/") + name;
}

// The folder whose syncs the test's fsync below counts, and the one of them it makes fail (EIO).
std::string g_failingFolderSync;
// Counts only while a folder name is set, and only syncs of that folder. The test resets it for
// each run, because the count is compared with g_failingSync, which starts at 1 for the first
// sync.
int g_folderSyncs = 0;
int g_failingSync = 0;

} // namespace

// The test executable's own fsync comes before the C library's, for the code under test too.
extern "C" int fsync(int fd)
{
    // RTLD_NEXT finds the next fsync in the library search order, which is the real one; a plain
    // call to fsync here would recurse into this function. The lookup is done once and kept.
    static const auto next = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    if (!g_failingFolderSync.empty()) {
        char link[PATH_MAX + 1] = {};
        // A descriptor carries no path, so the link under /proc/self/fd is read to learn which
        // folder is being synced. readlink adds no terminating zero, hence the explicit length n
        // in the comparison.
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, PATH_MAX);
        // The order of the conditions matters: the counter moves only after the path has matched.
        // With g_failingSync at 2, the first sync of the folder goes through to the real call and
        // the second returns the error.
        if (n > 0 && std::string(link, static_cast<std::size_t>(n)) == g_failingFolderSync &&
            ++g_folderSyncs == g_failingSync) {
            // The failure is reported as the real call would report it, with errno set and -1
            // returned, and nothing is synced.
            errno = EIO;
            return -1;
        }
    }
    return next(fd);
}

namespace {

// A program folder with its staging folder "Temp", where each run gets a private folder of its own.
struct Rig
{
    // Declared first because base and temp are initialised from it in declaration order. It is
    // also destroyed last, so the folder is removed after the compressor is gone.
    QTemporaryDir tmp;
    // The canonical path is needed for the fsync above: /proc shows paths with symbolic links
    // resolved, and a temporary folder reached through a link would not match g_failingFolderSync.
    QString base = QFileInfo(tmp.path()).canonicalFilePath();
    QString temp = base + QStringLiteral("/Tarvonel/Temp");
    QStringList stagingPaths; // every private folder handed out
    TZipForge compressor;

    // Creates the program folder but not "Temp" inside it. Tests that look into "Temp" get an
    // empty list from namesIn whether it is absent or empty.
    Rig() { QDir().mkpath(base + QStringLiteral("/Tarvonel")); }

    // The returned function keeps a pointer to this Rig and adds to its stagingPaths, so it must
    // not outlive the Rig.
    backup::StagingMaker staging()
    {
        return [this](std::string& error) -> backup::StagingFolder {
            std::optional<RowStaging> made = RowStaging::make(local(temp), error);
            // A null folder tells the caller that staging failed; the reason is in error, which
            // was handed to make.
            if (!made)
                return nullptr;
            auto holder = std::make_shared<RowStaging>(std::move(*made));
            // Recorded only after the folder was made, so the size of the list is the number of
            // private folders handed out. Tests use it to tell a refusal before staging from a
            // failure after it.
            stagingPaths.append(QString::fromStdString(holder->path()));
            // The result points at the path string but shares ownership of the whole RowStaging.
            // The staging object therefore lives until the last copy of the folder handle is gone,
            // and the path cannot dangle.
            return backup::StagingFolder(holder, &holder->path());
        };
    }

    // Gives the absolute path of the new card, or an empty string when it could not be written.
    QString card(const QString& relative, const QByteArray& bytes)
    {
        const QString path = base + QLatin1Char('/') + relative;
        return writeFile(path, bytes) ? path : QString();
    }

    // Passing no level is different from passing one: nullopt goes through to CreateBackup, and
    // only levelTable supplies a value. The compressor is the Rig's own, so its settings can be
    // read after the call.
    backup::BackupResult backupOf(const QStringList& cards, const QString& archive, const std::string& password = {},
                                  std::optional<TZFCompressionLevel> level = std::nullopt)
    {
        return backup::CreateBackup({cards, archive, password, level}, staging(), compressor);
    }

    // Without a question callback an empty one is passed on, which suits the tests whose target
    // folder holds no card that the archive could replace.
    backup::RestoreResult restoreOf(const QString& archive, const QString& folder, const std::string& password = {},
                                    const QString& openCard = {}, backup::ReplaceQuestion ask = {})
    {
        return backup::RestoreBackup({archive, folder, password, openCard}, staging(), compressor, ask);
    }
};

} // namespace

// Qt Test runs each private slot as a test and uses the slot of the same name ending in _data to
// fill its table. The test body then runs once per row, with a new Rig each time where it uses
// one, so rows leave nothing behind for each other.
class TestBackupArchive : public QObject
{
    Q_OBJECT

private slots:
    void archiveNames_data();
    void archiveNames();
    void sameCardName_data();
    void sameCardName();
    void levelTable_data();
    void levelTable();
    void roundTrip_data();
    void roundTrip();
    void dotNamedCardFailsAndKeepsOldArchive();
    void unwritableArchiveKeepsStagingClean();
    void failedFolderSyncIsReported();
    void restoreWrongPasswordReplacesNothing();
    void replaceQuestions_data();
    void replaceQuestions();
    void openCardNeverReplaced();
    void restoreRefusesFolder_data();
    void restoreRefusesFolder();
    void restoreTakesOnlyBareCards();
    void restoreRefusesArchive_data();
    void restoreRefusesArchive();
    void restoreAtTheLimits_data();
    void restoreAtTheLimits();
    void recentArchives();
    void recentArchiveNotStorable_data();
    void recentArchiveNotStorable();
};

void TestBackupArchive::archiveNames_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("name");
    QTest::newRow("folder of the card") << "/home/anna/Tarvonel/Schede/Banca.ovn"
                                        << "Schede";
    QTest::newRow("one level below the root") << "/Backup/Banca.ovn"
                                              << "Backup";
    // A card directly in the root has no folder to take a name from, so the proposed archive name
    // is empty.
    QTest::newRow("card in the root") << "/Banca.ovn"
                                      << "";
}

void TestBackupArchive::archiveNames()
{
    QFETCH(QString, card);
    QFETCH(QString, name);
    QCOMPARE(backup::DefaultArchiveName(card), name);
    // A relative path lies in the home folder; ".zip" is added even after ".zip".
    QCOMPARE(backup::ResolvePath(QStringLiteral("Schede"), QStringLiteral("/home/anna")),
             QStringLiteral("/home/anna/Schede"));
    QCOMPARE(backup::ResolvePath(QStringLiteral("/srv/b"), QStringLiteral("/home/anna")), QStringLiteral("/srv/b"));
    // The flag alone chooses the extension, .zip for true and .arj for false, and it is appended
    // without looking at what the path already ends with.
    QCOMPARE(backup::ArchiveFileName(QStringLiteral("/srv/b.zip"), true), QStringLiteral("/srv/b.zip.zip"));
    QCOMPARE(backup::ArchiveFileName(QStringLiteral("/srv/b"), false), QStringLiteral("/srv/b.arj"));
}

void TestBackupArchive::sameCardName_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("equal names, two folders") << "/a/Banca.ovn"
                                              << "/b/Banca.ovn" << true;
    QTest::newRow("case differs") << "/a/BANCA.ovn"
                                  << "/b/banca.OVN" << true;
    // These letters lie outside ASCII, so a comparison that folds only A to Z would treat the two
    // cards as different.
    QTest::newRow("accented capitals fold")
        << QString::fromUtf8("/a/CITTÀ.ovn") << QString::fromUtf8("/b/città.ovn") << true;
    QTest::newRow("other names") << "/a/Banca.ovn"
                                 << "/a/Lavoro.ovn" << false;
}

// Only the file name counts, not the folder: the rows that match lie in different folders, and the
// one that does not has both cards in the same folder.
void TestBackupArchive::sameCardName()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    QCOMPARE(backup::SameCardName(first, second), same);
}

void TestBackupArchive::levelTable_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("mode"); // deflate level of the component, from the level table
    QTest::addColumn<QString>("text");
    QTest::newRow("0 maximum") << 0 << 9 << " Massimo";
    QTest::newRow("1 fastest") << 1 << 1 << " Veloce";
    QTest::newRow("2 normal") << 2 << 6 << " Normale";
    QTest::newRow("3 none") << 3 << 0 << " Nessuno";
    // Any other value leaves the component at its own level, fastest, and shows nothing.
    QTest::newRow("7") << 7 << 1 << "";
    QTest::newRow("-1") << -1 << 1 << "";
}

void TestBackupArchive::levelTable()
{
    QFETCH(int, option);
    QFETCH(int, mode);
    QFETCH(QString, text);
    LanguageTable italian;
    // A newly constructed LanguageTable already gives the Italian texts. The leading space belongs
    // to the text and is part of what is compared.
    QCOMPARE(backup::CompressionLevelText(italian, option), text);
    Rig rig;
    // Repetitive text of 8700 bytes (29 times 300), so that deflate has something to compress.
    const QByteArray content = QByteArray("Banca Popolare;conto;12345;\r\n").repeated(300);
    const QString card = rig.card(QStringLiteral("Schede/Banca.ovn"), content);
    const QString archive = rig.base + QStringLiteral("/livello.zip");
    QVERIFY(rig.backupOf({card}, archive, {}, backup::CompressionLevelOf(option)));
    // The backup sets the level on the shared compressor, so it can be read back here. Option 0
    // must give 9, and an unknown option such as 7 must give 1. The Python check then confirms the
    // level from the archive itself.
    QCOMPARE(int(rig.compressor.CompressionMode()), mode);
    const QString failure = checkWithPython(archive, QString(), {QStringLiteral("Banca.ovn=") + card}, mode);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestBackupArchive::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("no password") << QString();
    QTest::newRow("password") << QStringLiteral("Cas@ 2020 mia!");
    // unzip takes its password as the bytes of its argument, so only Python reads this one.
    QTest::newRow("Windows-1252 password") << QString::fromUtf8("perché è mia");
}

// Two cards from two folders: the archive holds their bare names, passes unzip and Python, and restores
// byte-identical; a stray file of the staging folder is neither archived nor deleted.
void TestBackupArchive::roundTrip()
{
    QFETCH(QString, password);
    // The compressor gets the password as Windows-1252 bytes, where "é" is the single byte E9
    // instead of the two bytes of UTF-8. The conversion result is dereferenced unchecked, so each
    // password in the table must be expressible in that code page.
    const std::string bytes = *cp1252::fromUnicode(password);
    Rig rig;
    const QString banca = rig.card(QStringLiteral("Schede/Banca.ovn"), cardBytes('b', 5000));
    const QString lavoro = rig.card(QStringLiteral("Altre/Ufficio/Lavoro.ovn"), cardBytes('l', 70000));
    // Writing this file also creates "Temp" before the first backup, so the backup has to work in
    // a staging folder that already exists and is not empty.
    QVERIFY(writeFile(rig.temp + QStringLiteral("/estraneo.txt"), "non mio"));
    // The private folder and its copies are checked while the archive is made.
    QList<int> modes;
    // The private folder is gone once backupOf returns, so its modes must be read from inside the
    // run. The first call that finds a folder records them, and the check for a non-empty list
    // makes later calls return at once, including those of the restore below, which uses the same
    // compressor.
    rig.compressor.SetOnFileProgress([&](const std::string&, double, TZFProcessOperation, TZFProgressPhase, bool&) {
        if (!modes.isEmpty() || rig.stagingPaths.isEmpty())
            return;
        const QString folder = rig.stagingPaths.last();
        modes << modeOf(folder);
        for (const QString& name : namesIn(folder))
            modes << modeOf(folder + QLatin1Char('/') + name);
    });
    const QString archive = rig.base + QStringLiteral("/Schede.zip");
    QVERIFY(rig.backupOf({banca, lavoro}, archive, bytes));
    // The folder comes first, then its two copies: only the owner may enter the folder or read and
    // write the cards in it.
    QCOMPARE(modes, (QList<int>{0700, 0600, 0600}));
    QCOMPARE(modeOf(archive), 0600);
    QCOMPARE(namesIn(rig.temp), QStringList{QStringLiteral("estraneo.txt")});
    QCOMPARE(readFile(rig.temp + QStringLiteral("/estraneo.txt")), QByteArray("non mio"));
    // The full listing shows that no temporary file of the archive was left beside it.
    QCOMPARE(namesIn(rig.base), (QStringList{QStringLiteral("Altre"), QStringLiteral("Schede"),
                                             QStringLiteral("Schede.zip"), QStringLiteral("Tarvonel")}));

    // The cast is needed because char may be signed: the byte E9 would then be negative and count
    // as below 0x80.
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(),
                 "unzip is missing (scripts/setup.sh installs it)");
        QProcess unzip;
        QStringList args{QStringLiteral("-t")};
        if (!password.isEmpty())
            args << QStringLiteral("-P") << password;
        unzip.start(QStringLiteral("unzip"), args << archive);
        QVERIFY(unzip.waitForFinished(60000));
        QVERIFY2(unzip.exitCode() == 0, unzip.readAllStandardOutput().constData());
    }
    const QString failure = checkWithPython(
        archive, password, {QStringLiteral("Banca.ovn=") + banca, QStringLiteral("Lavoro.ovn=") + lavoro});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const QString target = rig.base + QStringLiteral("/Ripristino");
    QVERIFY(QDir().mkpath(target));
    const backup::RestoreResult restored = rig.restoreOf(archive, target, bytes);
    QVERIFY(restored);
    QCOMPARE(namesIn(target), (QStringList{QStringLiteral("Banca.ovn"), QStringLiteral("Lavoro.ovn")}));
    QCOMPARE(readFile(target + QStringLiteral("/Banca.ovn")), readFile(banca));
    QCOMPARE(readFile(target + QStringLiteral("/Lavoro.ovn")), readFile(lavoro));
    // The restored card gets owner-only access as well, like the archive and the staged copies.
    QCOMPARE(modeOf(target + QStringLiteral("/Lavoro.ovn")), 0600);
    QCOMPARE(namesIn(rig.temp), QStringList{QStringLiteral("estraneo.txt")});
}

// A card whose name starts with "." would be left out of the archive: the backup fails, naming it,
// and the old archive of that name stays byte-identical.
void TestBackupArchive::dotNamedCardFailsAndKeepsOldArchive()
{
    Rig rig;
    const QString banca = rig.card(QStringLiteral("Schede/Banca.ovn"), cardBytes('b', 3000));
    const QString hidden = rig.card(QStringLiteral("Schede/.Riservata.ovn"), cardBytes('r', 3000));
    const QString archive = rig.base + QStringLiteral("/Schede.zip");
    QVERIFY(writeFile(archive, "archivio precedente"));
    const backup::BackupResult result = rig.backupOf({banca, hidden}, archive);
    // One card that did not reach the archive fails the whole backup, although the other card is
    // sound, and the result names the absent one without its folder.
    QCOMPARE(result.error, backup::BackupError::MissingEntries);
    QCOMPARE(result.missing, QStringList{QStringLiteral(".Riservata.ovn")});
    QCOMPARE(readFile(archive), QByteArray("archivio precedente"));
    QCOMPARE(namesIn(rig.base),
             (QStringList{QStringLiteral("Schede"), QStringLiteral("Schede.zip"), QStringLiteral("Tarvonel")}));
    QCOMPARE(namesIn(rig.temp), QStringList());
}

// The new archive is only a finished backup once its folder is on disk: the sync that makes its
// written archive lasting, and the one after it takes the old archive's name, are both checked.
void TestBackupArchive::failedFolderSyncIsReported()
{
    for (int failing : {1, 2}) {
        Rig rig;
        const QString banca = rig.card(QStringLiteral("Schede/Banca.ovn"), cardBytes('b', 100));
        // The archive gets a folder of its own, so that syncs of other folders are not counted.
        QVERIFY(QDir().mkpath(rig.base + QStringLiteral("/Archivi")));
        g_failingFolderSync = local(rig.base + QStringLiteral("/Archivi"));
        g_folderSyncs = 0;
        g_failingSync = failing;
        const backup::BackupResult result = rig.backupOf({banca}, rig.base + QStringLiteral("/Archivi/Schede.zip"));
        // Cleared before the first comparison, because a failing QCOMPARE returns from the test
        // and would leave the sync failure switched on for the tests that follow.
        g_failingFolderSync.clear();
        // The count must stop at the failing sync. For 1 the backup gives up after the first sync;
        // for 2 the first succeeds and the second is reached and fails.
        QCOMPARE(g_folderSyncs, failing);
        QCOMPARE(result.error, backup::BackupError::CannotArchive);
        QCOMPARE(namesIn(rig.temp), QStringList());
    }
}

void TestBackupArchive::unwritableArchiveKeepsStagingClean()
{
    Rig rig;
    const QString banca = rig.card(QStringLiteral("Schede/Banca.ovn"), cardBytes('b', 100));
    // The folder "manca" does not exist and the backup does not create it, so the failure comes
    // from making the archive, after the staging step.
    const backup::BackupResult result = rig.backupOf({banca}, rig.base + QStringLiteral("/manca/Schede.zip"));
    QCOMPARE(result.error, backup::BackupError::CannotArchive);
    QCOMPARE(namesIn(rig.temp), QStringList());
    // A card that cannot be read stops the backup before any archive is made.
    const QString archive = rig.base + QStringLiteral("/Schede.zip");
    QCOMPARE(rig.backupOf({banca, rig.base + QStringLiteral("/Schede/Manca.ovn")}, archive).error,
             backup::BackupError::Staging);
    QVERIFY(!QFileInfo::exists(archive));
    QCOMPARE(namesIn(rig.temp), QStringList());
}

void TestBackupArchive::restoreWrongPasswordReplacesNothing()
{
    Rig rig;
    const QString banca = rig.card(QStringLiteral("Schede/Banca.ovn"), cardBytes('b', 4000));
    const QString lavoro = rig.card(QStringLiteral("Schede/Lavoro.ovn"), cardBytes('l', 4000));
    const QString archive = rig.base + QStringLiteral("/Schede.zip");
    QVERIFY(rig.backupOf({banca, lavoro}, archive, "giusta"));
    const QString target = rig.base + QStringLiteral("/Ripristino");
    // An existing card with the name of an archived one, so that a replacement would be visible.
    // Writing it also creates the target folder.
    QVERIFY(writeFile(target + QStringLiteral("/Banca.ovn"), "scheda attuale"));
    int asked = 0;
    // The answer would allow each replacement, so the unchanged card shows that the restore
    // stopped before it came to ask.
    const auto ask = [&](const QString&) {
        ++asked;
        return ReplaceAnswer::YesToAll;
    };
    for (const std::string& wrong : {std::string("sbagliata"), std::string()}) {
        const backup::RestoreResult result = rig.restoreOf(archive, target, wrong, {}, ask);
        QCOMPARE(result.error, backup::RestoreError::CannotDecompress);
        // Lavoro.ovn is new to this folder and would need no question, yet it must not appear
        // either: nothing is written when decompression fails.
        QCOMPARE(namesIn(target), QStringList{QStringLiteral("Banca.ovn")});
        QCOMPARE(readFile(target + QStringLiteral("/Banca.ovn")), QByteArray("scheda attuale"));
    }
    QCOMPARE(asked, 0);
    // A damaged archive is no success either.
    QByteArray damaged = readFile(archive);
    // XOR with a non-zero value is certain to change the byte, while the length of the archive
    // stays the same.
    damaged[damaged.size() / 3] = static_cast<char>(damaged[damaged.size() / 3] ^ 0x55);
    QVERIFY(writeFile(archive, damaged));
    QCOMPARE(rig.restoreOf(archive, target, "giusta", {}, ask).error, backup::RestoreError::CannotDecompress);
    QCOMPARE(readFile(target + QStringLiteral("/Banca.ovn")), QByteArray("scheda attuale"));
    QCOMPARE(namesIn(rig.temp), QStringList());
}

void TestBackupArchive::replaceQuestions_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("replaced");
    using A = ReplaceAnswer;
    // Answers travel through the table as integers, which QList<int> carries without registering
    // another type; replaceQuestions turns them back into ReplaceAnswer.
    const auto list = [](std::initializer_list<A> answers) {
        QList<int> out;
        for (A a : answers)
            out << int(a);
        return out;
    };
    const QStringList all{QStringLiteral("A.ovn"), QStringLiteral("B.ovn"), QStringLiteral("C.ovn")};
    QTest::newRow("yes, no, yes") << list({A::Yes, A::No, A::Yes}) << all << QStringList{"A.ovn", "C.ovn"};
    QTest::newRow("yes to all") << list({A::YesToAll}) << QStringList{"A.ovn"} << all;
    QTest::newRow("no to all") << list({A::NoToAll}) << QStringList{"A.ovn"} << QStringList();
    // Traced: A is asked and kept, B is asked and answered with yes to all, then C is replaced
    // without a question. Two questions are asked, and B and C are replaced.
    QTest::newRow("no, then yes to all") << list({A::No, A::YesToAll}) << QStringList{"A.ovn", "B.ovn"}
                                         << QStringList{"B.ovn", "C.ovn"};
    QTest::newRow("yes, then no to all") << list({A::Yes, A::NoToAll}) << QStringList{"A.ovn", "B.ovn"}
                                         << QStringList{"A.ovn"};
}

// Each existing card is asked about; a new card of the archive is written whatever the answers.
void TestBackupArchive::replaceQuestions()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, replaced);
    Rig rig;
    QStringList cards;
    // D.ovn is put into the archive but not into the target folder, so it is the new card that
    // needs no question.
    for (const char* name : {"A.ovn", "B.ovn", "C.ovn", "D.ovn"})
        cards << rig.card(QStringLiteral("Schede/") + QLatin1String(name), QByteArray("nuova ") + name);
    const QString archive = rig.base + QStringLiteral("/Schede.zip");
    QVERIFY(rig.backupOf(cards, archive));
    const QString target = rig.base + QStringLiteral("/Cartella");
    for (const char* name : {"A.ovn", "B.ovn", "C.ovn"})
        QVERIFY(writeFile(target + QLatin1Char('/') + QLatin1String(name), QByteArray("vecchia ") + name));
    QStringList questions;
    const backup::RestoreResult result = rig.restoreOf(archive, target, {}, {}, [&](const QString& existing) {
        questions << QFileInfo(existing).fileName();
        // The question is recorded first, so the first one has size 1 and takes answer 0. A
        // question beyond the listed answers gets No instead of reading past the end, and the
        // comparison of questions then shows it.
        return ReplaceAnswer(answers.value(int(questions.size()) - 1, int(ReplaceAnswer::No)));
    });
    // Declined cards do not make the restore a failure: it succeeds even when the answer is no to
    // all.
    QVERIFY(result);
    QCOMPARE(questions, asked);
    for (const char* name : {"A.ovn", "B.ovn", "C.ovn"}) {
        const QByteArray want = (replaced.contains(QLatin1String(name)) ? "nuova " : "vecchia ") + QByteArray(name);
        QCOMPARE(readFile(target + QLatin1Char('/') + QLatin1String(name)), want);
    }
    QCOMPARE(readFile(target + QStringLiteral("/D.ovn")), QByteArray("nuova D.ovn"));
}

void TestBackupArchive::openCardNeverReplaced()
{
    Rig rig;
    const QString banca = rig.card(QStringLiteral("Schede/Banca.ovn"), "nuova banca");
    const QString lavoro = rig.card(QStringLiteral("Schede/Lavoro.ovn"), "nuovo lavoro");
    const QString archive = rig.base + QStringLiteral("/Schede.zip");
    QVERIFY(rig.backupOf({banca, lavoro}, archive));
    const QString target = rig.base + QStringLiteral("/Cartella");
    QVERIFY(writeFile(target + QStringLiteral("/Banca.ovn"), "aperta"));
    QVERIFY(writeFile(target + QStringLiteral("/Lavoro.ovn"), "vecchio lavoro"));
    QStringList questions;
    // The open card named through another spelling of its folder is still the open card.
    const QString open = rig.base + QStringLiteral("/Cartella/../Cartella/Banca.ovn");
    // Yes to all is answered for Lavoro.ovn, and still the open card must be left out: it is
    // neither asked about nor covered by that answer.
    const backup::RestoreResult result = rig.restoreOf(archive, target, {}, open, [&](const QString& existing) {
        questions << QFileInfo(existing).fileName();
        return ReplaceAnswer::YesToAll;
    });
    QVERIFY(result);
    QCOMPARE(questions, QStringList{QStringLiteral("Lavoro.ovn")});
    // The skipped card is reported by its path in the target folder, not in the spelling that was
    // passed in.
    QCOMPARE(result.openCard, QStringList{target + QStringLiteral("/Banca.ovn")});
    QCOMPARE(readFile(target + QStringLiteral("/Banca.ovn")), QByteArray("aperta"));
    QCOMPARE(readFile(target + QStringLiteral("/Lavoro.ovn")), QByteArray("nuovo lavoro"));
}

void TestBackupArchive::restoreRefusesFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("error");
    QTest::newRow("empty") << "" << int(backup::RestoreError::NoFolder);
    QTest::newRow("blanks") << "   " << int(backup::RestoreError::NoFolder);
    QTest::newRow("missing") << "/manca/del/tutto" << int(backup::RestoreError::MissingFolder);
    // "FILE" is a marker, since the path of a real file is known only once the test has built its
    // Rig.
    QTest::newRow("a file") << "FILE" << int(backup::RestoreError::MissingFolder);
}

void TestBackupArchive::restoreRefusesFolder()
{
    QFETCH(QString, folder);
    QFETCH(int, error);
    Rig rig;
    const QString banca = rig.card(QStringLiteral("Schede/Banca.ovn"), "banca");
    const QString archive = rig.base + QStringLiteral("/Schede.zip");
    QVERIFY(rig.backupOf({banca}, archive));
    if (folder == QLatin1String("FILE"))
        folder = banca;
    QCOMPARE(int(rig.restoreOf(archive, folder).error), error);
    QCOMPARE(readFile(banca), QByteArray("banca"));
    // The one recorded folder belongs to the backup that made the archive.
    QVERIFY(rig.stagingPaths.size() == 1); // no private folder for a refused restore
}

// An archive of another writer: only its bare card comes back, the rest is left alone.
void TestBackupArchive::restoreTakesOnlyBareCards()
{
    Rig rig;
    const QString target = rig.base + QStringLiteral("/Cartella");
    QVERIFY(QDir().mkpath(target));
    const backup::RestoreResult result =
        rig.restoreOf(QStringLiteral(TARVONEL_TEST_DATA "/backup/mixed-entries.zip"), target);
    // Entries that are not bare cards are passed over without turning the restore into a failure.
    QVERIFY(result);
    QCOMPARE(namesIn(target), QStringList{QStringLiteral("Banca.ovn")});
    QCOMPARE(readFile(target + QStringLiteral("/Banca.ovn")), QByteArray("scheda della banca\r\n").repeated(20));
    QCOMPARE(namesIn(rig.temp), QStringList());
}

void TestBackupArchive::restoreRefusesArchive_data()
{
    QTest::addColumn<QString>("archive"); // a fixture, or empty for the archive of "entries" entries
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("error");
    // The limit itself, 67108864 bytes, is accepted: restoreAtTheLimits has a card that declares
    // exactly that size, one byte less than here.
    QTest::newRow("a card declaring 64 MiB + 1 byte")
        << "card-too-large.zip" << 0 << int(backup::RestoreError::CardTooLarge);
    QTest::newRow("two entries of one name") << "duplicate-cards.zip" << 0 << int(backup::RestoreError::DuplicateCard);
    QTest::newRow("line feed in a card's name")
        << "card-name-lf.zip" << 0 << int(backup::RestoreError::ControlCharacter);
    QTest::newRow("DEL in a card's name") << "card-name-del.zip" << 0 << int(backup::RestoreError::ControlCharacter);
    QTest::newRow("C1 byte 9D in a card's name")
        << "card-name-c1.zip" << 0 << int(backup::RestoreError::ControlCharacter);
    // Names are checked for every kind of entry, even one that is not the card being restored, so
    // a bad name elsewhere refuses the whole archive.
    QTest::newRow("escape in another entry's name")
        << "other-name-esc.zip" << 0 << int(backup::RestoreError::ControlCharacter);
    QTest::newRow("10,001 entries") << "" << 10001 << int(backup::RestoreError::TooManyEntries);
}

// An archive beyond a limit is refused from its directory: no private folder is made, nothing is asked,
// the card of the folder stays and no card of the archive (each holds a sound one) is written.
void TestBackupArchive::restoreRefusesArchive()
{
    QFETCH(QString, archive);
    QFETCH(int, entries);
    QFETCH(int, error);
    Rig rig;
    // A positive count means that the archive is generated into the Rig's folder; otherwise the
    // row names a fixture.
    if (entries > 0) {
        archive = rig.base + QStringLiteral("/Molte.zip");
        const QString failure = writeManyEntries(archive, entries);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    } else {
        archive = backupFixture(archive);
    }
    const QString target = rig.base + QStringLiteral("/Cartella");
    QVERIFY(writeFile(target + QStringLiteral("/Banca.ovn"), "scheda attuale"));
    int asked = 0;
    const backup::RestoreResult result = rig.restoreOf(archive, target, {}, {}, [&](const QString&) {
        ++asked;
        return ReplaceAnswer::YesToAll;
    });
    QCOMPARE(int(result.error), error);
    QVERIFY(result.restored.isEmpty());
    QCOMPARE(asked, 0);
    QCOMPARE(namesIn(target), QStringList{QStringLiteral("Banca.ovn")});
    QCOMPARE(readFile(target + QStringLiteral("/Banca.ovn")), QByteArray("scheda attuale"));
    // No private folder was requested at all, which places the refusal before staging. An archive
    // that passes the limits leaves one entry here, as restoreAtTheLimits checks.
    QCOMPARE(rig.stagingPaths, QStringList());
}

void TestBackupArchive::restoreAtTheLimits_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QStringList>("restored"); // empty: the archive passes the limits, then fails to extract
    QTest::newRow("10,000 entries") << "" << 10000 << QStringList{"Banca.ovn"};
    // Within an archive, names are duplicates only when their case matches too, unlike in
    // SameCardName. Both files must fit in one folder, so this row needs a file system that
    // distinguishes case.
    QTest::newRow("names differing in case are two cards")
        << "case-pair.zip" << 0 << QStringList{"BANCA.ovn", "Banca.ovn"};
    // Its data is far shorter than the size it declares.
    QTest::newRow("a card declaring exactly 64 MiB") << "card-64mib.zip" << 0 << QStringList{};
}

void TestBackupArchive::restoreAtTheLimits()
{
    QFETCH(QString, archive);
    QFETCH(int, entries);
    QFETCH(QStringList, restored);
    Rig rig;
    if (entries > 0) {
        archive = rig.base + QStringLiteral("/Molte.zip");
        const QString failure = writeManyEntries(archive, entries);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    } else {
        archive = backupFixture(archive);
    }
    const QString target = rig.base + QStringLiteral("/Cartella");
    QVERIFY(QDir().mkpath(target));
    const backup::RestoreResult result = rig.restoreOf(archive, target);
    // One private folder shows that the archive got past the limit checks, also in the row where
    // extraction then fails.
    QCOMPARE(rig.stagingPaths.size(), qsizetype(1));
    QCOMPARE(namesIn(rig.temp), QStringList());
    if (restored.isEmpty()) {
        // The error must be the one from extraction and not CardTooLarge, which is what tells an
        // accepted size from a refused one.
        QCOMPARE(result.error, backup::RestoreError::CannotDecompress);
        QCOMPARE(namesIn(target), QStringList());
        return;
    }
    QVERIFY(result);
    QCOMPARE(namesIn(target), restored);
    QCOMPARE(readFile(target + QStringLiteral("/Banca.ovn")), QByteArray("scheda della banca\r\n").repeated(20));
}

// Lines after 117: a missing archive's line goes unless it begins "RECENT"; an archive is listed once,
// compared without case.
void TestBackupArchive::recentArchives()
{
    Rig rig;
    OptionsFile options(rig.base + QStringLiteral("/Tarvonel"));
    QVERIFY(options.ensureExists());
    QVERIFY(options.load());
    const QString kept = rig.base + QStringLiteral("/Vecchio.zip");
    QVERIFY(writeFile(kept, "zip"));
    // Of the five lines, the existing archive stays, the vanished one and the empty line go, and
    // both lines beginning "RECENT" stay. "RECENTE.zip" is among them because only the beginning
    // of the line is compared.
    for (const QString& line : {kept, rig.base + QStringLiteral("/Sparito.zip"), QStringLiteral("RECENT sparito.zip"),
                                QStringLiteral("RECENTE.zip"), QString()})
        QVERIFY(options.appendLine(line));
    // Loading returns just the archive that exists, while the two kept "RECENT" lines remain in
    // the options without being listed.
    QCOMPARE(backup::LoadRecentArchives(options), QStringList{kept});
    // Positions 0 to 117 hold the options themselves, so the archive lines start at position 118.
    QCOMPARE(options.lines().mid(118),
             (QStringList{kept, QStringLiteral("RECENT sparito.zip"), QStringLiteral("RECENTE.zip")}));

    const QString made = rig.base + QStringLiteral("/Schede.zip");
    // This archive was not created on disk, so adding a line does not depend on the file being
    // there.
    QCOMPARE(backup::AddRecentArchive(options, made), backup::RecentOutcome::Appended);
    QCOMPARE(backup::AddRecentArchive(options, rig.base + QStringLiteral("/SCHEDE.ZIP")),
             backup::RecentOutcome::AlreadyListed);
    QCOMPARE(backup::AddRecentArchive(options, made), backup::RecentOutcome::AlreadyListed);
    QCOMPARE(options.lines().mid(118).count(made), 1);
    QVERIFY(options.save());
    QByteArray file = readFile(options.savePath());
    // The new archive is the last line of the saved file, closed by a carriage return and a line
    // feed.
    QVERIFY(file.endsWith(QFile::encodeName(made) + "\r\n"));
}

void TestBackupArchive::recentArchiveNotStorable_data()
{
    QTest::addColumn<QString>("name");
    // The list keeps one archive per line, so a name containing a line break would be read back as
    // two lines.
    QTest::newRow("line feed") << QStringLiteral("Sche\nde.zip");
    QTest::newRow("carriage return") << QStringLiteral("Sche\rde.zip");
    QTest::newRow("not Windows-1252") << QString::fromUtf8("Łódź.zip");
}

void TestBackupArchive::recentArchiveNotStorable()
{
    QFETCH(QString, name);
    Rig rig;
    OptionsFile options(rig.base + QStringLiteral("/Tarvonel"));
    QVERIFY(options.ensureExists());
    QVERIFY(options.load());
    const QByteArray before = readFile(options.savePath());
    QCOMPARE(backup::AddRecentArchive(options, rig.base + QLatin1Char('/') + name), backup::RecentOutcome::NotStorable);
    // The refused name adds no line: the options still have the 118 lines they start with.
    QCOMPARE(options.lineCount(), 118);
    QVERIFY(options.replaceLine(99, QStringLiteral("TarvoBackupFileExtensionZip = False")));
    QVERIFY(options.save());
    // After an unrelated option is changed and saved, the file may differ from its earlier bytes
    // in that one value only, so the refused name has left no trace in what is written.
    QCOMPARE(readFile(options.savePath()),
             QByteArray(before).replace("TarvoBackupFileExtensionZip = True", "TarvoBackupFileExtensionZip = False"));
}

// The tests need no window system, so this main creates a QCoreApplication. The moc output is
// included below because the class with Q_OBJECT is declared in a source file instead of a header.
QTEST_GUILESS_MAIN(TestBackupArchive)
#include "TestBackupArchive.moc"
