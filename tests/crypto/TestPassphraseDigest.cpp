/*
 * Pins the output of PassphraseDigest to fixed answers and checks the rules callers depend on:
 * short outputs are prefixes of long ones, output stops at 256 bytes, and input past 256 bytes
 * still counts. The one-shot call and the Init, Update, Final sequence on a context must agree, so
 * the one-shot helper is the reference for the incremental test.
 */
#include "crypto/PassphraseDigest.h"
#include "common/TestUtil.h"

#include <QTest>

using namespace tarvonel;
using namespace tarvonel::test;

class TestPassphraseDigest : public QObject
{
    Q_OBJECT

private:
    // Declared outside the slots section, so Qt Test does not run it as a test. The default of 32
    // bytes matches the 64 hex digits of the known answers.
    static std::string digest(const std::string& input, std::size_t size = 32)
    {
        std::string out(size, '\0');
        PassphraseDigest(reinterpret_cast<std::uint8_t*>(out.data()), size, u8(input), input.size());
        return out;
    }

    // Byte i holds i % 256, so a count of 300 ends with 299 % 256 = 43.
    static QByteArray countingBytes(int count)
    {
        QByteArray bytes(count, '\0');
        for (int i = 0; i < count; ++i)
            bytes[i] = static_cast<char>(i % 256);
        return bytes;
    }

private slots:
    void knownAnswers_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("2aa17baa76a4c4cd4b73a5f934b4cc1a6492b853fc94eb88eeb34e7ce128867b");
        QTest::newRow("empty, only the pad")
            << QByteArray() << QByteArray("0bd132aa831c56ac1f92e61084a342d27e4f9a70b731ca1d0b76a3b9da8ece2c");
        // The bytes 0, 1, 2, ... (tests/tools/make_card_fixture.py --long-inputs): past the first
        // 128 buffer bytes, and past all 256, where the input wraps to byte 0.
        QTest::newRow("200 bytes") << countingBytes(200)
                                   << QByteArray("367f251cd3dcc65a65722caa2564b26b97f6d3c89f782c6e375c83a7c156a6a4");
        QTest::newRow("300 bytes, wrapping the buffer")
            << countingBytes(300) << QByteArray("8a3bd2092b82e6cd309656451c690379d8542f7d19ecae0b6d08a17a75b14273");
    }
    void knownAnswers()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(toHex(digest(input.toStdString()))), expected);
    }

    // This rule lets a 16 or 24 byte key be taken from the front of a longer digest, as the key
    // size tests of the string cipher expect.
    void shorterOutputsArePrefixes()
    {
        const std::string full = digest("pass phrase", 256);
        for (std::size_t n : {16u, 24u, 32u, 255u})
            QCOMPARE(digest("pass phrase", n), full.substr(0, n));
        // More than 256 bytes asked still gives 256.
        std::string big(300, '\x5A');
        // The filler shows that the 300 - 256 = 44 bytes past the limit stay untouched.
        PassphraseDigest(reinterpret_cast<std::uint8_t*>(big.data()), big.size(), u8("pass phrase"), 11);
        QCOMPARE(big.substr(0, 256), full);
        QCOMPARE(big.substr(256), std::string(44, '\x5A'));
    }

    void incrementalEqualsOneShot_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("7") << 7;
        QTest::newRow("8, a whole state word pair then a full pad") << 8;
        QTest::newRow("9") << 9;
        QTest::newRow("256") << 256;
        // 600 = 2 * 256 + 88, so the input passes the end of the buffer twice.
        QTest::newRow("wraps the buffer") << 600;
    }
    void incrementalEqualsOneShot()
    {
        QFETCH(int, length);
        const std::string input = patternBytes(static_cast<std::size_t>(length));
        PassphraseDigestContext ctx;
        PassphraseDigestInit(ctx);
        // Single-byte updates force the context to carry its position from call to call, also
        // across the wrap.
        for (char c : input)
            PassphraseDigestUpdate(ctx, reinterpret_cast<const std::uint8_t*>(&c), 1);
        std::string out(32, '\0');
        PassphraseDigestFinal(ctx, reinterpret_cast<std::uint8_t*>(out.data()), out.size());
        QCOMPARE(out, digest(input));
    }

    void inputBeyondTheBufferStillCounts()
    {
        // Bytes after the first 256 wrap around and must change the digest.
        std::string a = patternBytes(300);
        std::string b = a;
        // Index 299 lands on buffer position 299 - 256 = 43. The flipped bit would go unnoticed if
        // input past 256 bytes were dropped.
        b[299] = static_cast<char>(b[299] ^ 1);
        QVERIFY(digest(a) != digest(b));
    }
};

QTEST_APPLESS_MAIN(TestPassphraseDigest)
#include "TestPassphraseDigest.moc"
