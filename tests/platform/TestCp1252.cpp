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
        QVERIFY(!cp1252::fromUnicode(QString("ab") + QChar(char16_t(unicode))).has_value());
    }
};

QTEST_APPLESS_MAIN(TestCp1252)
#include "TestCp1252.moc"
