/*
 * Checks the size, summary and scan texts of the send list, and the flags it derives from file
 * names and sizes. The locale set in initTestCase runs before the other slots, and point() reads
 * it back, so every expected number carries a decimal comma.
 */
#include "contacts/SendList.h"
#include "appdata/LanguageTable.h"

#include <QLocale>
#include <QTest>

using namespace tarvonel;

class TestSendList : public QObject
{
    Q_OBJECT

    LanguageTable m_italian;

    // Read at call time, so it follows the default locale; without initTestCase the comma texts
    // would fail on a machine set to another locale.
    static QChar point() { return QLocale().decimalPoint().at(0); }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0Kb";
        // 1 / 1024 = 0.00098, which three decimals round to 0,001, so a file of one byte does not
        // show as empty.
        QTest::newRow("1") << qint64(1) << "0,001Kb";
        QTest::newRow("1023") << qint64(1023) << "0,999Kb";
        // A fraction keeps three decimals, zeros included, while whole Kb such as 2048 / 1024 = 2
        // show none.
        QTest::newRow("1536") << qint64(1536) << "1,500Kb";
        QTest::newRow("2048") << qint64(2048) << "2Kb";
        // 1000 / 1024 = 0.9765625: a tie at the fourth decimal goes up.
        QTest::newRow("1000, half away from zero") << qint64(1000) << "0,977Kb";
        // The cast comes first so that the product is computed in 64 bits; 5368709120 would
        // overflow an int.
        QTest::newRow("5 GiB") << qint64(5) * 1024 * 1024 * 1024 << "5242880Kb";
    }

    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(sendlist::sizeText(bytes, point()), text);
    }

    void sizeReadBack()
    {
        QCOMPARE(sendlist::sizeFromText(QStringLiteral("1,500Kb"), point()), 1.5);
        QCOMPARE(sendlist::sizeFromText(QStringLiteral("2Kb"), point()), 2.0);
        // A text without digits reads as zero and not as an error.
        QCOMPARE(sendlist::sizeFromText(QStringLiteral("Kb"), point()), 0.0);
    }

    void summary_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("sizes");
        QTest::addColumn<QString>("text");
        QTest::newRow("two files of 2 Kb")
            << 2 << QStringList{"2Kb", "2Kb"} << "File selezionati: 2   Dimensione:  4 Kb |  0,00 Mb ";
        // The count comes from the rows argument, not from the length of the size list, so an
        // empty list still reports three files.
        QTest::newRow("none ticked of three")
            << 3 << QStringList{} << "File selezionati: 3   Dimensione:  0 Kb |  0,00 Mb ";
        QTest::newRow("half a Kb rounds up")
            << 1 << QStringList{"1,500Kb"} << "File selezionati: 1   Dimensione:  2 Kb |  0,00 Mb ";
        // 1024 + 512 = 1536 Kb, and 1536 / 1024 = 1,50 Mb; the 4 Kb of the first row are 0.004 Mb
        // and show as 0,00.
        QTest::newRow("a Mb and more") << 2 << QStringList{"1024Kb", "512Kb"}
                                       << "File selezionati: 2   Dimensione:  1536 Kb |  1,50 Mb ";
    }

    void summary()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, sizes);
        QFETCH(QString, text);
        QCOMPARE(sendlist::summaryOf(m_italian, rows, sizes, point()), text);
    }

    void flags()
    {
        QVERIFY(sendlist::compressionFlagByName(QStringLiteral("/d/a.txt.hkj.Criptato")));
        QVERIFY(!sendlist::compressionFlagByName(QStringLiteral("/d/a.txt.Criptato")));
        // The limit is in Kb and exclusive: 6999 Kb is below 7000 and sets the flag, exactly 7000
        // Kb does not.
        QVERIFY(sendlist::compressionFlagBySize(6999 * 1024, 7000));
        QVERIFY(!sendlist::compressionFlagBySize(7000 * 1024, 7000));
        QVERIFY(sendlist::isEncryptedName(QStringLiteral("/d/a.Criptato")));
        // The extension is matched with its case, so a lower-case spelling does not count as
        // encrypted.
        QVERIFY(!sendlist::isEncryptedName(QStringLiteral("/d/a.criptato")));
        QVERIFY(!sendlist::isEncryptedName(QStringLiteral("/d/a.ovn")));
    }

    void scanTexts()
    {
        QCOMPARE(sendlist::scanAborted(m_italian), QStringLiteral("Ricerca annullata: "));
        QCOMPARE(sendlist::scanFinished(m_italian, 2, 3, 0.25, point()),
                 QStringLiteral("Cartelle esaminate durante la scansione: 2   File cifrati individuati: 3  Tempo di "
                                "scansione 0,250 secondi"));
    }
};

QTEST_MAIN(TestSendList)
#include "TestSendList.moc"
