/*
 * Checks Base64 in both directions: known pairs are encoded and decoded back, then the decoder
 * alone is given unusual and malformed text. Decoding works on groups of four characters, and
 * padding closes a group, not the whole text. Malformed input must throw one fixed message instead
 * of yielding partial data.
 */
#include "crypto/Base64.h"
#include "crypto/Errors.h"
#include "common/TestUtil.h"

#include <QTest>

using namespace tarvonel;
using namespace tarvonel::test;

class TestBase64 : public QObject
{
    Q_OBJECT

private slots:
    void encode_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("f") << QByteArray("f") << QByteArray("Zg==");
        QTest::newRow("fo") << QByteArray("fo") << QByteArray("Zm8=");
        QTest::newRow("foo") << QByteArray("foo") << QByteArray("Zm9v");
        QTest::newRow("foobar") << QByteArray("foobar") << QByteArray("Zm9vYmFy");
        // The bits of ff fe fd split into 63, 63, 59 and 61, giving "//79"; bytes treated as
        // signed could break this.
        QTest::newRow("high bytes") << QByteArray("\xff\xfe\xfd", 3) << QByteArray("//79");
        // 120 bytes become 160 characters, long enough to show an encoder that wraps its lines;
        // the expected text is Qt's own unwrapped result.
        QTest::newRow("no line breaks") << QByteArray(120, 'a') << QByteArray(QByteArray(120, 'a').toBase64());
    }
    void encode()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, text);
        const std::string out = base64::encode(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size());
        QCOMPARE(QByteArray::fromStdString(out), text);
        QCOMPARE(QByteArray::fromStdString(std::string(base64::decode(out).view())), plain);
    }

    void decodeAccepts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("plain");
        // "Zg" already carries the eight bits of 'f', so the 'A' after the '=' adds nothing.
        QTest::newRow("third '=' ignores the fourth character") << QByteArray("Zg=A") << QByteArray("f");
        QTest::newRow("fourth '=' gives two bytes") << QByteArray("Zm8=") << QByteArray("fo");
        QTest::newRow("padding inside the text") << QByteArray("Zg==Zm9v") << QByteArray("ffoo");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void decodeAccepts()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, plain);
        QCOMPARE(QByteArray::fromStdString(std::string(base64::decode(text.toStdString()).view())), plain);
    }

    void decodeRefuses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("minus") << QByteArray("Zm9-");
        QTest::newRow("star") << QByteArray("*m9v");
        QTest::newRow("'=' first") << QByteArray("=m9v");
        QTest::newRow("'=' second") << QByteArray("Z=9v");
        QTest::newRow("five characters") << QByteArray("Zm9vY");
        QTest::newRow("short last group") << QByteArray("Zm9vYm");
        QTest::newRow("line break") << QByteArray("Zm9v\nYmFy");
        // The explicit length keeps the NUL as a fourth character; without it the row would only
        // test another short group.
        QTest::newRow("NUL") << QByteArray("Zm9\0", 4);
    }
    void decodeRefuses()
    {
        QFETCH(QByteArray, text);
        try {
            base64::decode(text.toStdString());
            // Reached only if decode() returned normally, so a silent acceptance counts as a
            // failure.
            QFAIL("accepted");
        } catch (const Exception& e) {
            QCOMPARE(QString(e.what()), QString("Invalid Base64 Character"));
        }
    }
};

QTEST_APPLESS_MAIN(TestBase64)
#include "TestBase64.moc"
