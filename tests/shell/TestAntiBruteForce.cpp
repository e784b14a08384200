/*
 * Checks the two entry lists and the text generated from them. Sample positions pin the layout of
 * each list, a scripted random source pins one exact result, and the system's random source is
 * then used to check the form and length of many results.
 */
#include "shell/AntiBruteForce.h"

#include "common/TestUtil.h"

#include <QTest>

using namespace tarvonel;

class TestAntiBruteForce : public QObject
{
    Q_OBJECT

private slots:
    void lists_data()
    {
        QTest::addColumn<bool>("characters");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("entry");
        QTest::newRow("empty first") << true << 0 << QString();
        QTest::newRow("exclamation mark") << true << 1 << QStringLiteral("!");
        // Indexes 1 to 94 follow the character code less 32: "~" is 126, so 94. After the gap the
        // offset is 66: "¡" is 161, so 95, and "þ" is 254, so 188.
        QTest::newRow("tilde") << true << 94 << QStringLiteral("~");
        QTest::newRow("inverted exclamation") << true << 95 << QStringLiteral("¡");
        QTest::newRow("thorn last") << true << 188 << QStringLiteral("þ");
        QTest::newRow("zero") << false << 0 << QStringLiteral("0");
        // Negative numbers follow the ten digits, -n at index 9 + n: -1 at 10, -9 at 18.
        QTest::newRow("minus one") << false << 10 << QStringLiteral("-1");
        QTest::newRow("minus nine last") << false << 18 << QStringLiteral("-9");
    }

    void lists()
    {
        QFETCH(bool, characters);
        QFETCH(int, index);
        QFETCH(QString, entry);
        const QStringList& list = characters ? antibruteforce::List_brut() : antibruteforce::List_num();
        QCOMPARE(list.size(), characters ? 189 : 19);
        QCOMPARE(list.at(index), entry);
    }

    // last of each list under rejection sampling's modulo.
    // Random bytes 0 pick the first entry of each list every time: the empty character and "0".
    void firstEntries()
    {
        test::ScriptedRandom random(std::string(4, '\0'));
        QCOMPARE(antibruteforce::Generate(random), QStringLiteral(" ") + QString(21, QLatin1Char('0')));
    }

    void generatedLengthAndForm()
    {
        for (int run = 0; run < 200; ++run) {
            const QString text = antibruteforce::Generate(systemRandom());
            QVERIFY(text.startsWith(QLatin1Char(' ')));
            // The bounds fit a space and 21 pairs of character and number: at least 1 + 21 x (0 +
            // 1) = 22, at most 1 + 21 x (1 + 2) = 64.
            QVERIFY(text.size() >= 22 && text.size() <= 64);
        }
    }
};

QTEST_GUILESS_MAIN(TestAntiBruteForce)
#include "TestAntiBruteForce.moc"
