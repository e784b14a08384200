/*
 * Checks the conversion between Windows-1252 bytes and Unicode, and the comparisons without case
 * built on that code page. Single bytes are tested exhaustively: all 256 must survive the round
 * trip, and all 256 x 256 pairs are compared with Qt's own lower-casing. The text functions are
 * tested by rows, each giving one expected order that the compare, equal, starts-with and
 * ends-with forms must agree on.
 */
#include "platform/Cp1252.h"

#include <QTest>

using namespace tarvonel;

class TestCp1252 : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTrips()
    {
        std::string all;
        // Starts at zero, so the size check below also shows that a zero byte does not end the
        // text.
        for (int i = 0; i < 256; ++i)
            all += char(i);
        const QString text = cp1252::toUnicode(all);
        QCOMPARE(text.size(), qsizetype(256));
        QCOMPARE(cp1252::fromUnicode(text), std::optional<std::string>(all));
    }

    void mapping_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");
        QTest::newRow("euro") << 0x80 << 0x20AC;
        // Bytes without a character in the code page map to the control character of the same
        // number, which keeps the round trip lossless.
        QTest::newRow("undefined 81") << 0x81 << 0x0081;
        QTest::newRow("undefined 8D") << 0x8D << 0x008D;
        QTest::newRow("undefined 8F") << 0x8F << 0x008F;
        QTest::newRow("undefined 90") << 0x90 << 0x0090;
        QTest::newRow("undefined 9D") << 0x9D << 0x009D;
        QTest::newRow("S caron") << 0x8A << 0x0160;
        QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
        QTest::newRow("pound") << 0xA3 << 0x00A3;
        QTest::newRow("e grave") << 0xE8 << 0x00E8;
        QTest::newRow("ASCII") << 0x41 << 0x0041;
    }
    void mapping()
    {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        QCOMPARE(int(cp1252::toUnicode(static_cast<unsigned char>(byte)).unicode()), unicode);
        // The result is dereferenced directly, so a row here needs a character the code page
        // holds; the others belong in refusesWhatItCannotHold.
        QCOMPARE(int(*cp1252::fromUnicode(QChar(char16_t(unicode)))), byte);
    }

    void refusesWhatItCannotHold_data()
    {
        QTest::addColumn<int>("unicode");
        QTest::newRow("C1 control 80 (the byte is the euro)") << 0x80;
        QTest::newRow("A macron") << 0x0100;
        QTest::newRow("CJK") << 0x4E2D;
        QTest::newRow("surrogate half") << 0xD83D;
    }
    void refusesWhatItCannotHold()
    {
        QFETCH(int, unicode);
        QVERIFY(!cp1252::canEncode(QChar(char16_t(unicode))));
        // One character that cannot be encoded refuses the whole text, with no partial result for
        // "ab".
        QVERIFY(!cp1252::fromUnicode(QString("ab") + QChar(char16_t(unicode))).has_value());
    }

    // Without case, two bytes match when their Unicode characters have one small letter: the ASCII
    // letters, the accented letters, S and Z caron, OE and Y diaeresis; the multiplication sign, the
    // sharp s, the micro sign and the undefined bytes stand alone.
    void caseRule()
    {
        int pairs = 0;
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                const QChar x = cp1252::toUnicode(static_cast<unsigned char>(a));
                const QChar y = cp1252::toUnicode(static_cast<unsigned char>(b));
                const bool expected = a == b || x.toLower() == y.toLower();
                QVERIFY2(cp1252::equalWithoutCase(static_cast<unsigned char>(a), static_cast<unsigned char>(b)) ==
                             expected,
                         qPrintable(QStringLiteral("%1 %2").arg(a, 2, 16).arg(b, 2, 16)));
                // Counts each pair once, from its lower byte, and leaves out a byte matched with
                // itself.
                pairs += a < b && expected;
            }
        }
        // The total guards the expectation itself, which comes from Qt. C0-DE is 31 bytes, 30
        // without D7.
        QCOMPARE(pairs, 26 + 30 + 4); // A-Z, C0-DE but D7, the four of 80-9F
        // Folding goes to the small letter, here across the table. D7 and DF are the traps of
        // adding 0x20 to a range: they would become the division sign F7 and the small y diaeresis
        // FF.
        QCOMPARE(cp1252::foldCase(0x9F), static_cast<unsigned char>(0xFF));
        QCOMPARE(cp1252::foldCase(0xD7), static_cast<unsigned char>(0xD7));
        QCOMPARE(cp1252::foldCase(0xDF), static_cast<unsigned char>(0xDF));
    }

    void textCaseRule_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // of a against b without case
        QTest::newRow("ASCII") << "Tarvonel.INI"
                               << "tarvonel.ini" << 0;
        QTest::newRow("accented") << QString::fromUtf8("CAFFÈ.txt") << QString::fromUtf8("caffè.TXT") << 0;
        QTest::newRow("OE, S caron, Y diaeresis") << QString::fromUtf8("ŒŠŸ") << QString::fromUtf8("œšÿ") << 0;
        // Letters outside the code page stand for themselves, as the Kelvin sign does beside k.
        QTest::newRow("Greek") << QString::fromUtf8("Ω") << QString::fromUtf8("ω") << -1;
        QTest::newRow("Kelvin sign") << QString::fromUtf8("\u212A") << "k" << 1;
        QTest::newRow("sharp s") << QString::fromUtf8("ß") << "ss" << 1;
        QTest::newRow("shorter first") << "abc"
                                       << "ABCD" << -1;
        // Unfolded, B (0x42) would come before a (0x61); folded, b comes after a.
        QTest::newRow("after folding") << "B"
                                       << "a" << 1;
        QTest::newRow("empty") << ""
                               << "" << 0;
    }

    // The text forms fold each character the code page holds as its byte, and nothing else.
    void textCaseRule()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(cp1252::compareWithoutCase(a, b), order);
        // Swapping the arguments must flip the sign, and the results must be exactly -1, 0 or 1.
        QCOMPARE(cp1252::compareWithoutCase(b, a), -order);
        QCOMPARE(cp1252::equalWithoutCase(a, b), order == 0);
        // Holds only while no unequal row has b as a prefix of a + "tail" or a suffix of "head" +
        // a: a row "abcd", "abc" would match here although its order is 1.
        QCOMPARE(cp1252::startsWithWithoutCase(a + "tail", b), order == 0);
        QCOMPARE(cp1252::endsWithWithoutCase("head" + a, b), order == 0);
    }
};

QTEST_APPLESS_MAIN(TestCp1252)
#include "TestCp1252.moc"
