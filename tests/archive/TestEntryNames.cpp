/*
 * Checks how entry names are converted between Windows-1252 and UTF-8, how the stored name is
 * derived from a path, and how paths are matched against masks below a base folder. Qt Test runs
 * each _data slot before the test of the same name, which then runs once per row and fetches the
 * columns by name, so column names and types must agree in both. The tests work on path strings
 * and create no files.
 */
#include "archive/EntryNames.h"

#include <QDir>
#include <QTest>

#include <string>

using namespace tarvonel;

class TestEntryNames : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTrips()
    {
        // Starts at 1, so the string holds each byte value except NUL, 255 in all.
        std::string all;
        for (int b = 1; b < 256; ++b)
            all += static_cast<char>(b);
        const std::string utf8 = Cp1252ToUtf8(all);
        // One UTF-16 unit per byte, also for 81, 8D, 8F, 90 and 9D, which Windows-1252 leaves
        // unassigned; a dropped byte would change the size.
        QCOMPARE(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).size(), qsizetype(255));
        QCOMPARE(Utf8ToCp1252(utf8).value_or(""), all);
        // A Latin-1 conversion would give C2 80 here and still pass the round trip above.
        QCOMPARE(Cp1252ToUtf8("\x80"), std::string("\xE2\x82\xAC")); // euro sign
    }

    void unencodableNamesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("Japanese") << QByteArray("\xE6\x97\xA5\xE6\x9C\xAC.txt");
        QTest::newRow("emoji") << QByteArray("\xF0\x9F\x98\x80");
        QTest::newRow("broken sequence") << QByteArray("a\xC3");
        QTest::newRow("lone continuation") << QByteArray("\x80x");
        // C0 AF is a two-byte spelling of 2F, the slash, which UTF-8 forbids; a lenient decoder
        // would return a path separator.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF");
    }
    void unencodableNamesAreRefused()
    {
        QFETCH(QByteArray, utf8);
        QVERIFY(!Utf8ToCp1252(utf8.toStdString()).has_value());
    }

    void storedEntryName_data()
    {
        // The mode passes through the table as an int and is cast back in the test, so the enum
        // needs no Qt meta-type.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("storePath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file in base, relative") << "/base/a.txt" << int(spRelativePath) << "a.txt";
        QTest::newRow("relative path given") << "a.txt" << int(spRelativePath) << "a.txt";
        QTest::newRow("subfolder, relative") << "/base/sub" << int(spRelativePath) << "sub";
        QTest::newRow("nested file, relative") << "/base/sub/b.txt" << int(spRelativePath) << "sub/b.txt";
        QTest::newRow("nested file, no path") << "/base/sub/b.txt" << int(spNoPath) << "b.txt";
        QTest::newRow("full path has no leading slash") << "/base/sub/b.txt" << int(spFullPath) << "base/sub/b.txt";
        QTest::newRow("backslash turns into slash") << "/base/a\\b" << int(spRelativePath) << "a/b";
        // The path is shorter than the base "/base/" the test passes, yet must give an empty name.
        QTest::newRow("base itself gives nothing") << "/base" << int(spRelativePath) << "";
    }
    void storedEntryName()
    {
        QFETCH(QString, path);
        QFETCH(int, storePath);
        QFETCH(QString, expected);
        const std::string name =
            StoredEntryName(path.toStdString(), "/base/", static_cast<TZFStorePathMode>(storePath));
        QCOMPARE(QString::fromStdString(name), expected);
    }

    void matchesFileMask_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("expected");
        QTest::newRow("*.* takes a file of the base") << "/base/a.txt"
                                                      << "*.*" << true;
        QTest::newRow("*.* takes a subfolder of the base") << "/base/sub"
                                                           << "*.*" << true;
        // A mask without a folder part covers direct children of the base only.
        QTest::newRow("*.* leaves files of subfolders") << "/base/sub/b.txt"
                                                        << "*.*" << false;
        QTest::newRow("folder part reaches a subfolder") << "/base/sub/b.txt"
                                                         << "sub/*.txt" << true;
        QTest::newRow("backslash folder part") << "/base/sub/b.txt"
                                               << "sub\\*.txt" << true;
        QTest::newRow("file name ignores case") << "/base/A.TXT"
                                                << "*.txt" << true;
        // Folder parts are compared exactly, while the row above lets the file name differ in
        // case.
        QTest::newRow("folder part keeps case") << "/base/sub/b.txt"
                                                << "SUB/*.txt" << false;
        QTest::newRow("other folder") << "/elsewhere/a.txt"
                                      << "*.*" << false;
        QTest::newRow("name mismatch") << "/base/a.txt"
                                       << "*.zip" << false;
    }
    void matchesFileMask()
    {
        QFETCH(QString, path);
        QFETCH(QString, mask);
        QFETCH(bool, expected);
        QCOMPARE(MatchesFileMask(path.toStdString(), mask.toStdString(), "/base"), expected);
    }

    void emptyBaseIsTheCurrentFolderAndStaysIt()
    {
        const QString before = QDir::currentPath();
        QCOMPARE(QString::fromStdString(FullFolderPath("")), before);
        // "sub/.." cancels out and the trailing slash goes, which leaves x below the current
        // folder.
        QCOMPARE(QString::fromStdString(FullFolderPath("sub/../x/")), before + "/x");
        QVERIFY(MatchesFileMask((before + "/a.txt").toStdString(), "*.*", ""));
        // Resolving an empty base must not change the process's working directory, on which other
        // relative paths depend.
        QCOMPARE(QDir::currentPath(), before);
    }
};

QTEST_APPLESS_MAIN(TestEntryNames)
#include "TestEntryNames.moc"
