/*
 * Tests two SHA-1 interfaces against the same expected digests, along with the hex conversion used
 * to compare them. TLbSHA1 hashes a string in one call. TDCP_sha1 needs Init, then its updates,
 * then Final, which writes 20 bytes and ends the session, so that a further update or Final
 * throws.
 */
#include "crypto/Errors.h"
#include "crypto/Sha1.h"
#include "common/TestUtil.h"

#include <QTest>

using namespace tarvonel;
using namespace tarvonel::test;

class TestSha1 : public QObject
{
    Q_OBJECT

private slots:
    void fipsVectors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray() << "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";
        QTest::newRow("abc") << QByteArray("abc") << "A9993E364706816ABA3E25717850C26C9CD0D89D";
        QTest::newRow("448 bits") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                  << "84983E441C3BD26EBAAE4AA1F95129E5E54670F1";
        // SHA-1 padding takes at least 9 bytes, a marker byte and an 8-byte length: 55 + 9 = 64
        // fills one block exactly, while 56 + 9 = 65 spills into a second.
        QTest::newRow("55 bytes, padding fits") << QByteArray(55, 'a') << "C1C8BBDC22796E28C0E15163D20899B65621D65A";
        QTest::newRow("56 bytes, one more block") << QByteArray(56, 'a') << "C2DB330F6083854C99D4B5BFB6E8F29F201BE699";
        // The data fills its block completely, so the second block is all padding.
        QTest::newRow("64 bytes") << QByteArray(64, 'a') << "0098BA824B5C16427BD7A1122A5A442A25EC644D";
        QTest::newRow("a million a") << QByteArray(1000000, 'a') << "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F";
    }
    void fipsVectors()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, digest);
        const std::string text = input.toStdString();

        TLbSHA1 sha2;
        sha2.HashString(text);
        QCOMPARE(QString::fromStdString(BytesToHex(sha2.Digest().data(), 20)), digest);

        // The incremental component over uneven pieces gives the same digest.
        TDCP_sha1 sha;
        sha.Init();
        // Piece sizes run 1, 4, 13, 40, 24, 73 and so on, staying within 1 to 97, so updates start
        // and end at varied offsets in the 64-byte block. The min cuts the last piece to what is
        // left. Empty input skips the loop and goes straight to Final.
        for (std::size_t pos = 0, step = 1; pos < text.size(); pos += step, step = step * 3 % 97 + 1)
            sha.Update(u8(text) + pos, std::min(step, text.size() - pos));
        std::uint8_t out[20];
        sha.Final(out);
        QCOMPARE(QString::fromStdString(BytesToHex(out, 20)), digest);
    }

    void finalWritesTwentyBytesOnly()
    {
        std::uint8_t buffer[32];
        // The filler marks the 12 bytes behind the digest, so that a write past byte 19 shows up
        // below.
        std::fill(std::begin(buffer), std::end(buffer), 0xFF);
        TDCP_sha1 sha;
        sha.Init();
        sha.UpdateString("abc");
        sha.Final(buffer);
        QCOMPARE(QString::fromStdString(BytesToHex(buffer, 20)), QString("A9993E364706816ABA3E25717850C26C9CD0D89D"));
        for (int i = 20; i < 32; ++i)
            QCOMPARE(buffer[i], std::uint8_t(0xFF));
        QVERIFY(!sha.Initialized());
    }

    void notInitialized_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("second Final") << false;
        QTest::newRow("Update after Final") << true;
    }
    void notInitialized()
    {
        QFETCH(bool, update);
        TDCP_sha1 sha;
        sha.Init();
        std::uint8_t out[20];
        sha.Final(out);
        try {
            if (update)
                sha.UpdateString("x");
            else
                sha.Final(out);
            // Reached when nothing was thrown. QFAIL records the failure and returns, without
            // passing through the catch below.
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(QString(e.what()), QString("SHA1: Not initialized"));
        }
    }

    void bytesToHex_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("hex");
        // 0x0A must give two digits, 0A; dropping the zero would make the hex text ambiguous.
        QTest::newRow("leading zero and upper case") << QByteArray("\x0a\xff", 2) << "0AFF";
        QTest::newRow("none") << QByteArray() << "";
        QTest::newRow("all nibbles") << QByteArray::fromHex("0123456789abcdef") << "0123456789ABCDEF";
    }
    void bytesToHex()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, hex);
        QCOMPARE(QString::fromStdString(BytesToHex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
                 hex);
    }
};

QTEST_APPLESS_MAIN(TestSha1)
#include "TestSha1.moc"
