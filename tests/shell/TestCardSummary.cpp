/*
 * Checks the texts and picture numbers that summarizeCard derives from a path, a size, a cipher
 * number, a minimised flag and a time, and the rounding of formatTwoDecimals behind its own table.
 * Everything comes in as an argument, so the paths need not exist and the clock does not matter.
 */
#include "shell/CardSummary.h"

#include <QTest>

using namespace tarvonel;

class TestCardSummary : public QObject
{
    Q_OBJECT

private slots:
    void openCard_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("cipher");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("label4");
        // The caption is three spaces and the file name up to its last dot, so "conti.2024.ovn"
        // gives "conti.2024". A name without a dot leaves just the spaces, and a dot in a folder
        // name does not count.
        QTest::newRow("Twofish, a name with a dot") << "/home/u/Banca.ovn" << 1 << "   Banca"
                                                    << " Twofish 128 Bit Block Cipher using 256 Bit Key";
        QTest::newRow("Rijndael, two dots") << "/home/u/conti.2024.ovn" << 0 << "   conti.2024"
                                            << " Rijndael 128 Bit Block Cipher using 256 Bit Key";
        QTest::newRow("Blowfish, no dot") << "/home/u/Banca" << 2 << "   "
                                          << " Blowfish 64 Bit Block Cipher using 256 Bit Key";
        QTest::newRow("a dot in the folder only") << "/home/u.v/Banca" << 0 << "   "
                                                  << " Rijndael 128 Bit Block Cipher using 256 Bit Key";
    }
    void openCard()
    {
        QFETCH(QString, path);
        QFETCH(int, cipher);
        QFETCH(QString, caption);
        QFETCH(QString, label4);
        const CardSummary s = summarizeCard(path, 2048, cipher, false, QTime(9, 5));
        QCOMPARE(s.caption, caption);
        QCOMPARE(s.label2, path);
        QCOMPARE(s.label3, QString("Byte 2048   Kb 2.00"));
        QCOMPARE(s.label4, label4);
        QVERIFY(!s.featureLinesVisible);
        QCOMPARE(s.image2, 96);
        QCOMPARE(s.image3, 15);
        QCOMPARE(s.image4, 12);
        QCOMPARE(s.trayHint, "Tarvonel Ombrisca \n" + path.mid(path.lastIndexOf('/') + 1));
    }

    void trayHintWhileMinimised()
    {
        // The minimised hint names the file with its extension and writes the time with a dot, so
        // 21:07 becomes 21.07.
        const CardSummary s = summarizeCard("/home/u/Banca.ovn", 10, 0, true, QTime(21, 7));
        QCOMPARE(s.trayHint, QString("Tarvonel Ombrisca\nBanca.ovn bloccata alle 21.07"));
    }

    void noCard_data()
    {
        QTest::addColumn<bool>("translated");
        QTest::newRow("Italian") << false;
        QTest::newRow("a language pack") << true;
    }
    void noCard()
    {
        QFETCH(bool, translated);
        // Answers with the index it was asked for, so L100 to L102 show which text each label
        // requests. The caption and the tray hint are the same in both rows.
        const TextLookup lookup = [&](int index, const QString& italian) {
            return translated ? QStringLiteral("L%1").arg(index) : italian;
        };
        // A cipher number is passed although there is no card; the fourth label must still show
        // the feature text.
        const CardSummary s = summarizeCard(QString(), std::nullopt, 1, false, QTime(), lookup);
        QCOMPARE(s.caption, QString("   Tarvonel Ombrisca 3.0.1"));
        QCOMPARE(s.trayHint, QString("Tarvonel Ombrisca"));
        QCOMPARE(s.label2, translated ? QString("L100") : QString("Valutazione e archiviazione delle password"));
        QCOMPARE(s.label3, translated ? QString("L101") : QString("Cifratura e compressione dei file, film, immagini"));
        QCOMPARE(s.label4, translated ? QString("L102") : QString("Generazione automatica delle password forti"));
        QVERIFY(s.featureLinesVisible);
        QCOMPARE(s.image2, 109);
        QCOMPARE(s.image3, 12);
        QCOMPARE(s.image4, 100);
    }

    void missingFile()
    {
        // A path without a size is a card whose file cannot be measured, which differs from having
        // no card: the size line shows a dash.
        const CardSummary s = summarizeCard("/gone/Banca.ovn", std::nullopt, 0, false, QTime());
        QCOMPARE(s.label3, QString("Byte -"));
    }

    void twoDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // 0.125 is exact in binary and so a true tie; rounding half to even would give 0.12.
        QTest::newRow("1/8 rounds half away from zero") << 0.125 << "0.13";
        QTest::newRow("2048 / 1024") << 2.0 << "2.00";
        QTest::newRow("no group separator") << 1234567.891 << "1234567.89";
        QTest::newRow("zero") << 0.0 << "0.00";
        // 1023 / 1024 is about 0.999, which rounds up to a whole 1.00.
        QTest::newRow("1023 bytes") << 1023.0 / 1024.0 << "1.00";
        QTest::newRow("negative tie") << -0.125 << "-0.13";
    }
    void twoDecimals()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatTwoDecimals(value), text);
    }
};

// No application object is created; the strings and times used here need none.
QTEST_APPLESS_MAIN(TestCardSummary)
#include "TestCardSummary.moc"
