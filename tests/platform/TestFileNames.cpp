/*
 * Checks that findFileIgnoringCase finds a file whatever the case of its name, prefers the exact
 * spelling, and otherwise returns the path as asked. Each row fills a fresh temporary folder with
 * the names in "present", then compares the full path returned for "asked".
 */
#include "platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvonel;

class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void find_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("found");

        QTest::newRow("exact name") << QStringList{"Tips.ini"} << "Tips.ini"
                                    << "Tips.ini";
        QTest::newRow("other case") << QStringList{"TIPS.INI"} << "Tips.ini"
                                    << "TIPS.INI";
        // Needs a file system that tells case apart, or both names would be one file.
        QTest::newRow("exact name wins") << QStringList{"tips.ini", "Tips.ini"} << "Tips.ini"
                                         << "Tips.ini";
        QTest::newRow("extension in capitals") << QStringList{"English.PKG"} << "English.pkg"
                                               << "English.PKG";
        // Nothing matches, so the asked name itself comes back, ready for creating the file.
        QTest::newRow("missing: the name to write") << QStringList{"other.ini"} << "Tips.ini"
                                                    << "Tips.ini";
        QTest::newRow("a folder is no file") << QStringList{"TIPS.INI/"} << "Tips.ini"
                                             << "Tips.ini";
        QTest::newRow("no partial match") << QStringList{"Tips.ini.bak"} << "Tips.ini"
                                          << "Tips.ini";
    }

    void find()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, asked);
        QFETCH(QString, found);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString& name : present) {
            // A trailing slash in a row marks a folder; it is cut off before mkdir.
            if (name.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir(dir.path()).mkdir(name.chopped(1)));
                continue;
            }
            QFile file(dir.filePath(name));
            // Opening for writing is enough to create the file; its contents play no part.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(findFileIgnoringCase(dir.path(), asked), dir.filePath(found));
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "TestFileNames.moc"
