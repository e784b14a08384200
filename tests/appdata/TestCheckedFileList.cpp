#include "appdata/CheckedFileList.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

using namespace tarvonel;
using filerows::List;
using filerows::Row;

namespace {

Row row(const QString& path, qint64 size = 0, bool checked = true, bool listed = true)
{
    Row made;
    made.path = path;
    made.name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    made.size = size;
    made.checked = checked;
    made.listed = listed;
    return made;
}

} // namespace

class TestCheckedFileList : public QObject
{
    Q_OBJECT

private slots:
    // The duplicate check looks at listed rows only, and compares paths without regard to case.
    void holds_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("held");
        QTest::newRow("the same path") << "/d/Foto.jpg" << true;
        QTest::newRow("another case") << "/D/foto.JPG" << true;
        QTest::newRow("accented letter in another case") << QString::fromUtf8("/d/élan.txt") << true;
        QTest::newRow("another folder") << "/e/Foto.jpg" << false;
        QTest::newRow("a longer name") << "/d/Foto.jpg.Criptato" << false;
        QTest::newRow("a row of an encrypted scan") << "/d/scan.Criptato" << false;
    }
    void holds()
    {
        QFETCH(QString, asked);
        QFETCH(bool, held);
        List list;
        list.append(row(QStringLiteral("/d/Foto.jpg")));
        list.append(row(QString::fromUtf8("/d/Élan.txt")));
        list.append(row(QStringLiteral("/d/scan.Criptato"), 0, true, false));
        QCOMPARE(list.holds(asked), held);
    }

    void checkedRows()
    {
        List list;
        QCOMPARE(list.checkedCount(), 0);
        QVERIFY(!list.anyChecked());
        list.append(row(QStringLiteral("/d/a"), 2048));
        list.append(row(QStringLiteral("/d/b"), 1536, false));
        list.append(row(QStringLiteral("/d/c"), 1000));
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.checkedCount(), 2);
        QCOMPARE(list.checkedPaths(), (QStringList{"/d/a", "/d/c"}));
        QCOMPARE(list.sizeTexts(QChar(','), true), (QStringList{"2Kb", "0,977Kb"}));
        QCOMPARE(list.sizeTexts(QChar('.'), false), (QStringList{"2Kb", "1.500Kb", "0.977Kb"}));
        list.setChecked(0, false);
        QCOMPARE(list.checkedPaths(), QStringList{"/d/c"});
        list.setAllChecked(true);
        QCOMPARE(list.checkedCount(), 3);
        list.setAllChecked(false);
        QVERIFY(!list.anyChecked());
        QCOMPARE(list.sizeTexts(QChar(','), true), QStringList());
        list.clear();
        QVERIFY(list.empty());
        QVERIFY(!list.holds(QStringLiteral("/d/a")));
    }

    // A file's row takes its bare name and modification time from the file system, the size as given.
    void fileRow()
    {
        QTemporaryDir tmp;
        const QString path = tmp.path() + QStringLiteral("/nota spese.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("abc"), 3);
        file.close();
        std::tm local{};
        local.tm_year = 2027 - 1900;
        local.tm_mon = 0;
        local.tm_mday = 5;
        local.tm_hour = 14;
        local.tm_min = 5;
        local.tm_sec = 9;
        local.tm_isdst = -1;
        const std::time_t when = std::mktime(&local);
        const timespec times[2] = {{when, 0}, {when, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

        const Row made = filerows::fileRow(path, 7);
        QCOMPARE(made.path, path);
        QCOMPARE(made.name, QStringLiteral("nota spese.txt"));
        QCOMPARE(made.size, qint64(7));
        QCOMPARE(made.modified, QDateTime(QDate(2027, 1, 5), QTime(14, 5, 9)));
        QVERIFY(made.checked);
        QVERIFY(made.listed);
        QCOMPARE(made.picture, -1);
    }
};

QTEST_GUILESS_MAIN(TestCheckedFileList)
#include "TestCheckedFileList.moc"
