/*
 * Checks how entry names become folder steps and how files and folders are then created below a
 * base folder. A name is first split and converted, or refused as a whole; folders are opened one
 * step at a time from an already opened parent, without following links. A file is written under
 * cover and takes its final name only when it is finished. The folder tests use real files and
 * links in temporary directories, so they depend on what the file system allows.
 */
#include "archive/PathSafety.h"

#include "ArchiveTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvonel;
using namespace archivetest;

class TestPathSafety : public QObject
{
    Q_OBJECT

private slots:
    void entryPath_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QStringList>("expected"); // empty: refused

        QTest::newRow("plain") << QByteArray("a.txt") << QStringList{"a.txt"};
        QTest::newRow("nested") << QByteArray("sub/b.txt") << QStringList{"sub", "b.txt"};
        QTest::newRow("backslashes split") << QByteArray("sub\\b.txt") << QStringList{"sub", "b.txt"};
        QTest::newRow("folder entry") << QByteArray("sub/") << QStringList{"sub"};
        QTest::newRow("dot and empty steps drop") << QByteArray("./a//b") << QStringList{"a", "b"};
        QTest::newRow("colon is ordinary inside") << QByteArray("note 12:30.txt") << QStringList{"note 12:30.txt"};
        // Only a single letter before the colon at the very start counts as a drive. "ab:c" has
        // two letters, and in the next row "C:x" is not the first step.
        QTest::newRow("colon after a longer start") << QByteArray("ab:c") << QStringList{"ab:c"};
        QTest::newRow("drive letter deeper is ordinary") << QByteArray("d/C:x") << QStringList{"d", "C:x"};
        QTest::newRow("dots inside a name") << QByteArray("a..b/..c") << QStringList{"a..b", "..c"};
        // The byte E8 is è in Windows-1252 and becomes the two bytes C3 A8 in UTF-8.
        QTest::newRow("Windows-1252 becomes UTF-8")
            << QByteArray("caff\xE8.txt") << QStringList{QString::fromUtf8("caff\xC3\xA8.txt")};

        QTest::newRow("parent step") << QByteArray("../x") << QStringList();
        // The whole name is refused; the parent steps are not worked out against the folders
        // before them.
        QTest::newRow("parent step inside") << QByteArray("a/../../x") << QStringList();
        QTest::newRow("parent step by backslash") << QByteArray("a\\..\\..\\x") << QStringList();
        QTest::newRow("trailing parent step") << QByteArray("a/..") << QStringList();
        QTest::newRow("absolute") << QByteArray("/x") << QStringList();
        QTest::newRow("absolute by backslash") << QByteArray("\\x") << QStringList();
        QTest::newRow("UNC") << QByteArray("\\\\server\\share\\x") << QStringList();
        QTest::newRow("drive relative") << QByteArray("C:x") << QStringList();
        QTest::newRow("drive absolute") << QByteArray("c:\\x") << QStringList();
        // The length is given because QByteArray would otherwise stop at the NUL and test the
        // harmless name "x". Ten bytes include the parent steps behind it.
        QTest::newRow("NUL") << QByteArray("x\0/../../y", 10) << QStringList();
        QTest::newRow("empty") << QByteArray("") << QStringList();
        QTest::newRow("only dots and slashes") << QByteArray("./") << QStringList();
    }
    void entryPath()
    {
        QFETCH(QByteArray, name);
        QFETCH(QStringList, expected);
        const auto steps = SafeEntryPath(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
        // An empty list can stand for refusal because a name that leaves no steps, such as "./",
        // is refused too.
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
        QVERIFY(QFile::link(root.filePath("outside"), root.filePath("target/link")));
        const SafeFolder base = SafeFolder::OpenBase(str(root.filePath("target")));
        // The base is opened before the link is tried. The link leads to a real folder beside it,
        // so following it would succeed and leave the base.
        SafeFolder child;
        QCOMPARE(base.OpenChild("link", true, child), SafeFolder::Status::Unsafe);
        // Inspect describes the link itself, not the folder it points to.
        QCOMPARE(base.Inspect("link").kind, SafeFolder::Kind::Symlink);
        // The same call creates a missing folder, so the refusal above is due to the link and not
        // to the way of calling.
        QCOMPARE(base.OpenChild("made", true, child), SafeFolder::Status::Ok);
        QVERIFY(QFileInfo(root.filePath("target/made")).isDir());
    }

    void fileInTheWayOfAFolderFails()
    {
        QTemporaryDir root;
        QVERIFY(writeFile(root.filePath("plain"), "x"));
        const SafeFolder base = SafeFolder::OpenBase(str(root.path()));
        SafeFolder child;
        // A plain file is an ordinary failure, kept apart from Unsafe, which the test above
        // expects for a link.
        QCOMPARE(base.OpenChild("plain", true, child), SafeFolder::Status::Failed);
    }

    void pendingFileReplacesOnlyWhenFinished()
    {
        QTemporaryDir root;
        const QString target = root.filePath("card.ovn");
        QVERIFY(writeFile(target, "old contents"));
        const SafeFolder folder = SafeFolder::OpenBase(str(root.path()));
        CountingRandom random;
        {
            // This object goes out of scope without Finish, which must drop the four bytes written
            // and leave the old file as it was.
            PendingFile pending(folder, "card.ovn", random);
            pending.write(reinterpret_cast<const std::uint8_t*>("half"), 4);
        }
        QCOMPARE(readFile(target), QByteArray("old contents"));
        // Hidden files are listed as well, so a leftover temporary file would be found even if its
        // name began with a dot.
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"card.ovn"});

        PendingFile pending(folder, "card.ovn", random);
        pending.write(reinterpret_cast<const std::uint8_t*>("new"), 3);
        // Sets the modification time in seconds since 1970 and, through the second argument, makes
        // the file read-only. The checks run while the object still exists, so the replacement
        // happens here and not in the destructor.
        pending.Finish(1600000000, true);
        QCOMPARE(readFile(target), QByteArray("new"));
        const QFileInfo info(target);
        QCOMPARE(info.lastModified().toSecsSinceEpoch(), qint64(1600000000));
        QVERIFY(!(info.permissions() & QFileDevice::WriteOwner));
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"card.ovn"});
    }

    void pendingFileReplacesASymlinkItselfNotItsTarget()
    {
        QTemporaryDir root;
        QVERIFY(writeFile(root.filePath("outside.txt"), "outside"));
        QVERIFY(QFile::link(root.filePath("outside.txt"), root.filePath("link")));
        const SafeFolder folder = SafeFolder::OpenBase(str(root.path()));
        CountingRandom random;
        PendingFile pending(folder, "link", random);
        pending.write(reinterpret_cast<const std::uint8_t*>("in"), 2);
        pending.Finish(1600000000, false);
        // Writing through the link would have changed this file. Instead, the name "link" now
        // belongs to a new regular file.
        QCOMPARE(readFile(root.filePath("outside.txt")), QByteArray("outside"));
        QVERIFY(!QFileInfo(root.filePath("link")).isSymLink());
    }
};

QTEST_APPLESS_MAIN(TestPathSafety)
#include "TestPathSafety.moc"
