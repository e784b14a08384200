/*
 * Runs the atomic file writer against real files in temporary folders and checks contents,
 * leftovers, permission bits and the order of system calls. Own definitions of fsync, close,
 * rename and umask stand between the writer and the C library: while g_log.recording is set they
 * note what passes, and fsync and close can fail the step named in g_log.failing with EIO. A test
 * that watches calls does its setup unrecorded, switches recording on for one write, and off again
 * before it reads the result.
 */
#include "platform/AtomicFile.h"

#include "common/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tarvonel;

namespace {

// The system calls of one write, seen through the wrappers below, and the one that is made to fail.
struct CallLog
{
    // Off outside the watched write, so that setup writes and reads by the test itself are neither
    // logged nor made to fail.
    bool recording = false;
    std::vector<std::string> calls;
    int umaskCalls = 0;
    std::string failing; // "fsync file", "close file" or "fsync folder"
};
CallLog g_log;

// Tells by fstat what a descriptor refers to. Pipes, sockets and descriptors that fstat refuses
// are "other", which matches none of the steps that can be made to fail.
std::string fdKind(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return "other";
    return S_ISDIR(st.st_mode) ? "folder" : S_ISREG(st.st_mode) ? "file" : "other";
}

// Asks the /proc link of the descriptor for its path, with symbolic links already resolved; empty
// when the link cannot be read. readlink adds no terminator, so the returned length decides where
// the text ends.
std::string fdPath(int fd)
{
    char link[PATH_MAX + 1] = {};
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, PATH_MAX);
    return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
}

// RTLD_NEXT skips this executable and finds the definition that follows it in the search order.
// Calling the function by its plain name would enter the wrapper again without end.
template <typename Fn> Fn real(const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

// A file that cannot be opened reads as empty. The tests expect non-empty contents throughout, so
// a missing file still fails their comparison.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The test executable's own definitions come before the C library's, for the code under test too.
extern "C" int fsync(int fd)
{
    static const auto next = real<int (*)(int)>("fsync");
    if (g_log.recording) {
        const std::string kind = fdKind(fd);
        const std::string call = "fsync " + kind;
        // The folder's path goes to the log alone; the comparison with g_log.failing uses the bare
        // "fsync folder", as a test row cannot know the temporary path.
        g_log.calls.push_back(kind == "folder" ? call + " " + fdPath(fd) : call);
        if (g_log.failing == call) {
            errno = EIO;
            return -1;
        }
    }
    return next(fd);
}

extern "C" int close(int fd)
{
    static const auto next = real<int (*)(int)>("close");
    // Closing a folder is passed on unlogged, so the expected list of steps holds no entry for it.
    if (g_log.recording && fdKind(fd) == "file") {
        g_log.calls.push_back("close file");
        if (g_log.failing == "close file") {
            // The descriptor is really closed before the error is reported, as Linux does, so the
            // simulated failure leaks nothing. errno is set afterwards because the real call may
            // change it.
            next(fd);
            errno = EIO;
            return -1;
        }
    }
    return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    if (g_log.recording)
        g_log.calls.push_back("rename to " + QFileInfo(QString::fromLocal8Bit(to)).fileName().toStdString());
    return next(from, to);
}

extern "C" mode_t umask(mode_t mask) noexcept
{
    static const auto next = real<mode_t (*)(mode_t)>("umask");
    if (g_log.recording)
        ++g_log.umaskCalls;
    return next(mask);
}

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test and each data row. A failed check returns from the test at
    // once, perhaps with recording still on, and the reset keeps that from reaching the next one.
    void cleanup() { g_log = {}; }

    void commitReplacesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        writeFileAtomically(path.toStdString(), "old");
        writeFileAtomically(path.toStdString(), "new contents");
        QCOMPARE(readAll(path), QByteArray("new contents"));
        // QDir::Hidden makes a leftover temporary file show up even if its name starts with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"card.ovn"});
    }

    void uncommittedWriteLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        writeFileAtomically(path.toStdString(), "old");
        {
            // The object goes out of scope without a commit, which must drop the written bytes.
            AtomicFile file(path.toStdString());
            file.write(std::string_view("half written"));
            // A write in progress has no name, so a killed writer leaves nothing behind.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"card.ovn"});
        }
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"card.ovn"});
    }

    // The file is on disk and closed before it replaces the old one, and the rename itself is made
    // lasting by syncing the folder that holds it.
    void stepsComeInOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        writeFileAtomically(path.toStdString(), "old");
        g_log.recording = true;
        writeFileAtomically(path.toStdString(), "new");
        g_log.recording = false;
        // The log holds the resolved path from /proc, so the expected one must be canonical too,
        // or a temporary folder behind a symbolic link would not match.
        const std::string folder = QFileInfo(dir.path()).canonicalFilePath().toStdString();
        QCOMPARE(g_log.calls, (std::vector<std::string>{"fsync file", "close file", "rename to card.ovn",
                                                        "fsync folder " + folder}));
        QCOMPARE(readAll(path), QByteArray("new"));
    }

    // The expected contents tell on which side of the rename a step lies: a failure before it
    // keeps "old", one after it finds "new" in place.
    void failedStep_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("sync of the file") << "fsync file" << QByteArray("old");
        QTest::newRow("close of the file") << "close file" << QByteArray("old");
        // The rename has happened; the failure is still reported, as the new file may not last.
        QTest::newRow("sync of the folder") << "fsync folder" << QByteArray("new");
    }
    void failedStep()
    {
        QFETCH(QString, failing);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        writeFileAtomically(path.toStdString(), "old");
        g_log.failing = failing.toStdString();
        g_log.recording = true;
        QVERIFY_THROWS_EXCEPTION(IoError, writeFileAtomically(path.toStdString(), "new"));
        g_log.recording = false;
        QCOMPARE(readAll(path), expected);
        // The failed write must also clean up after itself, whichever step failed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"card.ovn"});
    }

    // A write that the file system refuses part way (here a file-size cap, which also holds for root).
    void refusedWriteFailsAndKeepsTheFile_data()
    {
        // Both sizes exceed the cap of 1024 bytes set in the test, so neither write can complete.
        QTest::addColumn<int>("size");
        QTest::newRow("a few kilobytes") << 3000;
        QTest::newRow("more than one buffer") << 100 * 1024;
    }
    void refusedWriteFailsAndKeepsTheFile()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        writeFileAtomically(path.toStdString(), "old");
        {
            test::FileSizeLimit limit(1024);
            // Without this check, a cap that did not take hold would look like a writer that fails
            // to report errors.
            QVERIFY(limit.active());
            QVERIFY_THROWS_EXCEPTION(IoError, writeFileAtomically(path.toStdString(), std::string(size, 'x')));
        }
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"card.ovn"});
    }

    // The same failure through both forms: one throws IoError, the other returns false.
    void missingFolderFails()
    {
        QVERIFY_THROWS_EXCEPTION(IoError, writeFileAtomically("/nonexistent/folder/x", "data"));
        QVERIFY(!tryWriteFileAtomically("/nonexistent/folder/x", "data"));
    }

    // A normal new file gets 0666 less the mask: 022 gives 0644, 077 gives 0600. Over an old file
    // its mode wins, so 0755 stays 0755 under 077. A private file is 0600 in each case; with mask
    // 0277, creation with 0600 alone would leave 0400, so the mode has to be set in a way the mask
    // does not touch.
    void privateFilesAreOwnerOnly_data()
    {
        QTest::addColumn<bool>("isPrivate");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("oldMode"); // of the file it replaces; -1: none
        QTest::addColumn<int>("expected");
        QTest::newRow("private") << true << 022 << -1 << 0600;
        QTest::newRow("private, mask that takes the owner's bits") << true << 0277 << -1 << 0600;
        QTest::newRow("private over a readable file") << true << 022 << 0644 << 0600;
        QTest::newRow("normal") << false << 022 << -1 << 0644;
        QTest::newRow("normal, strict mask") << false << 077 << -1 << 0600;
        QTest::newRow("normal keeps the old file's mode") << false << 022 << 0640 << 0640;
        QTest::newRow("normal keeps an executable mode") << false << 077 << 0755 << 0755;
    }
    void privateFilesAreOwnerOnly()
    {
        QFETCH(bool, isPrivate);
        QFETCH(int, mask);
        QFETCH(int, oldMode);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("f");
        const QByteArray native = QFile::encodeName(path);
        if (oldMode >= 0) {
            QVERIFY(tryWriteFileAtomically(native.toStdString(), "old"));
            // chmod ignores the umask, so the old file has exactly the row's mode.
            QCOMPARE(chmod(native.constData(), static_cast<mode_t>(oldMode)), 0);
        }
        // This call and the restoring one also pass through the wrapper above; they stay outside
        // the recorded stretch so that the count covers the writer alone.
        const mode_t oldMask = umask(static_cast<mode_t>(mask));
        // Other threads may create files meanwhile: the writer must leave the umask alone.
        g_log.recording = true;
        const bool written = tryWriteFileAtomically(native.toStdString(), "x",
                                                    isPrivate ? AtomicFile::Mode::Private : AtomicFile::Mode::Normal);
        g_log.recording = false;
        // Restored before any check, since a failing check returns at once and would leave the
        // mask to the tests that follow.
        umask(oldMask);
        QVERIFY(written);
        QCOMPARE(readAll(path), QByteArray("x"));
        QCOMPARE(g_log.umaskCalls, 0);
        struct stat st
        {
        };
        QCOMPARE(stat(native.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), expected);
    }
};

QTEST_APPLESS_MAIN(TestAtomicFile)
#include "TestAtomicFile.moc"
