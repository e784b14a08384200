/*
 * Exercises how archive entry names become paths and how extracted files reach the disk. Raw names
 * go through safeEntryPath, which gives a list of steps or refuses. Folders are opened with
 * SafeFolder::openBase and then step by step with openChild. A PendingFile made in such a folder
 * takes write calls and replaces the target at finish; destroyed without finish, it leaves the old
 * file alone. ScriptedOps can stand in for the system calls beneath PendingFile, so that a chosen
 * step fails. Tests that touch the disk make their own temporary folder, so no state passes from
 * one to the next.
 */
#include "archive/PathSafety.h"

#include "ArchiveTestSupport.h"
#include "platform/FileOps.h"
#include "platform/NewFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace tarvonel;
using namespace archivetest;

namespace {

// The system's calls, with the unnamed file refused as on a file system without O_TMPFILE, or one
// step failing with EIO.
class ScriptedOps final : public FileOps
{
public:
    // Set both fields before the object goes to a PendingFile, since creating the file is already
    // one of the scripted steps.
    bool noUnnamed = false;
    QString failing; // "create", "sync", "link", "close", "rename" or nothing

    int createUnnamedAt(int folderFd) override
    {
        // This test comes before the one for "create", so with both set the unnamed attempt
        // reports EOPNOTSUPP and the EIO comes from createExclusiveAt. That is how the "hidden
        // temporary, create" row reaches the second way of creating a file.
        if (noUnnamed)
            return fail(EOPNOTSUPP);
        return failing == "create" ? fail(EIO) : FileOps::createUnnamedAt(folderFd);
    }
    int createExclusiveAt(int folderFd, const std::string& name) override
    {
        return failing == "create" ? fail(EIO) : FileOps::createExclusiveAt(folderFd, name);
    }
    int sync(int fd) override { return failing == "sync" ? fail(EIO) : FileOps::sync(fd); }
    int linkUnnamedAt(int fd, int folderFd, const std::string& name) override
    {
        return failing == "link" ? fail(EIO) : FileOps::linkUnnamedAt(fd, folderFd, name);
    }
    int close(int fd) override
    {
        // The descriptor is really closed even when a failure is to be reported; returning early
        // would leak it.
        const int closed = FileOps::close(fd);
        return failing == "close" ? fail(EIO) : closed;
    }
    int renameReplacingAt(int folderFd, const std::string& from, const std::string& to) override
    {
        return failing == "rename" ? fail(EIO) : FileOps::renameReplacingAt(folderFd, from, to);
    }

private:
    // Follows the convention of the system calls, -1 with the reason in errno, so the caller can't
    // tell a scripted failure from a real one.
    static int fail(int error)
    {
        errno = error;
        return -1;
    }
};

// Hidden is needed to see temporaries, whose names start with a dot, and System to see entries
// such as broken links that QDir otherwise leaves out. A leftover of either sort would then show
// up in the comparison.
QStringList everything(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool unnamedFilesWork(const QString& folder)
{
    // O_TMPFILE takes the folder's path, not a file name, and has to be combined with write
    // access. The file never gets a name, so closing the descriptor is all the cleanup there is.
    const int fd = ::open(folder.toLocal8Bit().constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

// Qt Test runs a slot ending in _data before the slot it is named after, then calls that one once
// per row, where QFETCH reads the columns by name and type.
class TestPathSafety : public QObject
{
    Q_OBJECT

private slots:
    void entryPath_data()
    {
        QTest::addColumn<QByteArray>("name");
        // An empty list can serve as the mark for refusal because a name that yields no steps,
        // such as "./", is itself refused and never comes back as an empty path.
        QTest::addColumn<QStringList>("expected"); // empty: refused

        QTest::newRow("plain") << QByteArray("a.txt") << QStringList{"a.txt"};
        QTest::newRow("nested") << QByteArray("sub/b.txt") << QStringList{"sub", "b.txt"};
        QTest::newRow("backslashes split") << QByteArray("sub\\b.txt") << QStringList{"sub", "b.txt"};
        QTest::newRow("folder entry") << QByteArray("sub/") << QStringList{"sub"};
        // Splitting gives ".", "a", "" and "b"; the first and third are dropped, which leaves a
        // and b.
        QTest::newRow("dot and empty steps drop") << QByteArray("./a//b") << QStringList{"a", "b"};
        QTest::newRow("colon is ordinary inside") << QByteArray("note 12:30.txt") << QStringList{"note 12:30.txt"};
        // Together with "C:x" below, this row sets the limit of the drive rule: one letter and a
        // colon at the very start are refused, two letters before the colon are not.
        QTest::newRow("colon after a longer start") << QByteArray("ab:c") << QStringList{"ab:c"};
        QTest::newRow("drive letter deeper is ordinary") << QByteArray("d/C:x") << QStringList{"d", "C:x"};
        QTest::newRow("dots inside a name") << QByteArray("a..b/..c") << QStringList{"a..b", "..c"};
        // The byte E8 followed by a dot is not valid UTF-8, so it is read as Windows-1252, where
        // it is U+00E8, and comes out as the two bytes C3 A8.
        QTest::newRow("Windows-1252 becomes UTF-8")
            << QByteArray("caff\xE8.txt") << QStringList{QString::fromUtf8("caff\xC3\xA8.txt")};

        QTest::newRow("parent step") << QByteArray("../x") << QStringList();
        QTest::newRow("parent step inside") << QByteArray("a/../../x") << QStringList();
        QTest::newRow("parent step by backslash") << QByteArray("a\\..\\..\\x") << QStringList();
        // This path would end at the base folder and not above it, yet it is refused: a parent
        // step is not resolved against the steps before it.
        QTest::newRow("trailing parent step") << QByteArray("a/..") << QStringList();
        QTest::newRow("absolute") << QByteArray("/x") << QStringList();
        QTest::newRow("absolute by backslash") << QByteArray("\\x") << QStringList();
        QTest::newRow("UNC") << QByteArray("\\\\server\\share\\x") << QStringList();
        QTest::newRow("drive relative") << QByteArray("C:x") << QStringList();
        QTest::newRow("drive absolute") << QByteArray("c:\\x") << QStringList();
        // The length of 10 has to be given, because without it QByteArray would stop at the NUL
        // and the row would test the harmless name "x".
        QTest::newRow("NUL") << QByteArray("x\0/../../y", 10) << QStringList();
        QTest::newRow("empty") << QByteArray("") << QStringList();
        QTest::newRow("only dots and slashes") << QByteArray("./") << QStringList();
    }
    void entryPath()
    {
        QFETCH(QByteArray, name);
        QFETCH(QStringList, expected);
        // The view is built from pointer and size so that a NUL inside the name reaches the
        // function. It borrows the bytes of name, which outlives the call.
        const auto steps = safeEntryPath(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
        if (expected.isEmpty()) {
            QVERIFY(!steps.has_value());
            return;
        }
        QVERIFY(steps.has_value());
        QStringList got;
        for (const std::string& step : *steps)
            got << QString::fromStdString(step);
        QCOMPARE(got, expected);
    }

    void symlinkedFolderIsRefused()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("target"));
        QVERIFY(QDir(root.path()).mkpath("outside"));
        // The link leads to a folder that exists, so following it would succeed; the Unsafe status
        // below can then only come from refusing the link itself.
        QVERIFY(QFile::link(root.filePath("outside"), root.filePath("target/link")));
        const SafeFolder base = SafeFolder::openBase(str(root.filePath("target")));
        SafeFolder child;
        QCOMPARE(base.openChild("link", true, child), SafeFolder::Status::Unsafe);
        QCOMPARE(base.inspect("link").kind, SafeFolder::Kind::Symlink);
        // Nothing called "made" exists yet, so this call also shows that a missing folder is
        // created, and that child can be used again after a refusal.
        QCOMPARE(base.openChild("made", true, child), SafeFolder::Status::Ok);
        QVERIFY(QFileInfo(root.filePath("target/made")).isDir());
    }

    void fileInTheWayOfAFolderFails()
    {
        QTemporaryDir root;
        QVERIFY(writeFile(root.filePath("plain"), "x"));
        const SafeFolder base = SafeFolder::openBase(str(root.path()));
        SafeFolder child;
        // A plain file in the way gives Failed, whereas a symlink gives Unsafe; callers can tell
        // an obstacle from a path that might lead elsewhere.
        QCOMPARE(base.openChild("plain", true, child), SafeFolder::Status::Failed);
    }

    void pendingFileReplacesOnlyWhenFinished()
    {
        QTemporaryDir root;
        const QString target = root.filePath("card.ovn");
        QVERIFY(writeFile(target, "old contents"));
        const SafeFolder folder = SafeFolder::openBase(str(root.path()));
        CountingRandom random;
        {
            // The inner scope ends without finish, so the destructor has to discard the four bytes
            // written and any temporary before the checks that follow.
            PendingFile pending(folder, "card.ovn", random);
            pending.write(reinterpret_cast<const std::uint8_t*>("half"), 4);
        }
        QCOMPARE(readFile(target), QByteArray("old contents"));
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"card.ovn"});

        PendingFile pending(folder, "card.ovn", random);
        pending.write(reinterpret_cast<const std::uint8_t*>("new"), 3);
        // The first argument is the modification time in seconds since 1970, the second makes the
        // file read-only; the checks below read both back from the file under its final name.
        pending.finish(1600000000, true);
        QCOMPARE(readFile(target), QByteArray("new"));
        const QFileInfo info(target);
        QCOMPARE(info.lastModified().toSecsSinceEpoch(), qint64(1600000000));
        QVERIFY(!(info.permissions() & QFileDevice::WriteOwner));
        // pending is still alive here, so finish itself must have removed the temporary name; the
        // destructor has had no chance to.
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"card.ovn"});
    }

    // The names users really have come out as they went in, and nothing else is left beside them.
    void pendingFileKeepsEveryName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("accents") << QString::fromUtf8("perch\xC3\xA9 s\xC3\xAC.doc");
        QTest::newRow("leading dot") << QStringLiteral(".bash_profile");
        QTest::newRow("non-Latin letters") << QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt");
        QTest::newRow("blanks and a euro sign") << QString::fromUtf8("conto \xE2\x82\xAC 2024.txt");
    }
    void pendingFileKeepsEveryName()
    {
        QFETCH(QString, name);
        QTemporaryDir root;
        const SafeFolder folder = SafeFolder::openBase(str(root.path()));
        CountingRandom random;
        PendingFile pending(folder, name.toStdString(), random);
        pending.write(reinterpret_cast<const std::uint8_t*>("dati"), 4);
        pending.finish(1600000000, false);
        // Hidden is needed for the ".bash_profile" row as well, since that file would otherwise be
        // missing from the list although it was written properly.
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QCOMPARE(readFile(root.filePath(name)), QByteArray("dati"));
    }

    void pendingFileShowsNoNameButAHiddenTemporary_data()
    {
        QTest::addColumn<bool>("noUnnamed");
        QTest::newRow("unnamed") << false;
        QTest::newRow("hidden temporary") << true;
    }
    void pendingFileShowsNoNameButAHiddenTemporary()
    {
        QFETCH(bool, noUnnamed);
        QTemporaryDir root;
        // Only the unnamed row depends on the file system; the other row is refused by ScriptedOps
        // and runs everywhere.
        if (!noUnnamed && !unnamedFilesWork(root.path()))
            QSKIP("the temporary folder's file system makes no unnamed files");
        const QString target = root.filePath("card.ovn");
        QVERIFY(writeFile(target, "old contents"));
        const SafeFolder folder = SafeFolder::openBase(str(root.path()));
        CountingRandom random;
        ScriptedOps ops;
        ops.noUnnamed = noUnnamed;
        // The order matters: the unfinished round must come first, while the target still holds
        // the old contents. After the finished round the comparison with "old contents" would
        // fail.
        for (const bool finish : {false, true}) {
            PendingFile pending(folder, "card.ovn", random, ops);
            pending.write(reinterpret_cast<const std::uint8_t*>("new"), 3);
            QStringList names = everything(root.path());
            // removeOne returns false when the name is absent, so this also checks that the target
            // stays in place while its replacement is being written.
            QVERIFY(names.removeOne("card.ovn"));
            if (noUnnamed) {
                // A crashed extraction leaves a name that the next run's sweep knows.
                QCOMPARE(names.size(), 1);
                QVERIFY(QRegularExpression("^\\.tarvonel-[0-9a-z]{12}\\.part$").match(names[0]).hasMatch());
                QVERIFY(isNewFileLeftoverName(str(names[0])));
            } else {
                QCOMPARE(names, QStringList());
            }
            if (finish)
                pending.finish(1600000000, false);
            // In the round without finish this reads the target while the pending file is still
            // open, before its destructor runs.
            QCOMPARE(readFile(target), finish ? QByteArray("new") : QByteArray("old contents"));
        }
        QCOMPARE(everything(root.path()), QStringList{"card.ovn"});
    }

    void pendingFileFailureKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("noUnnamed");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        for (const bool noUnnamed : {false, true}) {
            const char* const mode = noUnnamed ? "hidden temporary, " : "unnamed, ";
            QTest::addRow("%screate", mode) << noUnnamed << "create"
                                            << "Cannot create file card.ovn";
            QTest::addRow("%ssync", mode) << noUnnamed << "sync"
                                          << "Write error: card.ovn";
            // Linking belongs to the unnamed way, where the file must be given a name before it
            // can be renamed over the target. A file created with a name skips that step, so the
            // failure would never be triggered.
            if (!noUnnamed)
                QTest::addRow("%slink", mode) << noUnnamed << "link"
                                              << "Write error: card.ovn";
            QTest::addRow("%sclose", mode) << noUnnamed << "close"
                                           << "Write error: card.ovn";
            QTest::addRow("%srename", mode) << noUnnamed << "rename"
                                            << "Write error: card.ovn";
        }
    }
    void pendingFileFailureKeepsTheOldFile()
    {
        QFETCH(bool, noUnnamed);
        QFETCH(QString, failing);
        QFETCH(QString, message);
        QTemporaryDir root;
        const QString target = root.filePath("card.ovn");
        QVERIFY(writeFile(target, "old contents"));
        const SafeFolder folder = SafeFolder::openBase(str(root.path()));
        CountingRandom random;
        ScriptedOps ops;
        ops.noUnnamed = noUnnamed;
        ops.failing = failing;
        QString thrown;
        try {
            // The constructor stands inside the try block because a failed creation may throw
            // before there is any object to write to.
            PendingFile pending(folder, "card.ovn", random, ops);
            pending.write(reinterpret_cast<const std::uint8_t*>("new"), 3);
            pending.finish(1600000000, false);
        } catch (const IoError& error) {
            thrown = QString::fromStdString(error.what());
        }
        // If nothing was thrown, the string is still empty and this comparison fails, so each row
        // demands an error. By now the pending file has been unwound, and the folder listing below
        // sees what its cleanup left.
        QCOMPARE(thrown, message);
        QCOMPARE(readFile(target), QByteArray("old contents"));
        QCOMPARE(everything(root.path()), QStringList{"card.ovn"});
    }

    void pendingFileReplacesASymlinkItselfNotItsTarget()
    {
        QTemporaryDir root;
        QVERIFY(writeFile(root.filePath("outside.txt"), "outside"));
        QVERIFY(QFile::link(root.filePath("outside.txt"), root.filePath("link")));
        const SafeFolder folder = SafeFolder::openBase(str(root.path()));
        CountingRandom random;
        // Opening "link" for writing would follow it and overwrite outside.txt. Renaming over it
        // replaces the link's own directory entry, so outside.txt keeps its contents and the name
        // becomes a regular file.
        PendingFile pending(folder, "link", random);
        pending.write(reinterpret_cast<const std::uint8_t*>("in"), 2);
        pending.finish(1600000000, false);
        QCOMPARE(readFile(root.filePath("outside.txt")), QByteArray("outside"));
        QVERIFY(!QFileInfo(root.filePath("link")).isSymLink());
    }
};

// No application object is created, as nothing here needs an event loop. The .moc file included
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestPathSafety)
#include "TestPathSafety.moc"
