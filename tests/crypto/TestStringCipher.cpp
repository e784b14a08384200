/*
 * Tests TLbRijndael, which turns a string into Base64 text of AES blocks, by rebuilding expected
 * blocks independently. GenerateKey sets the key before a cipher is used; aesBlock derives the
 * same key and encrypts one block directly with Crypto++, and decoded strips the Base64 so that
 * blocks can be compared. The final block holds the bytes left over after the whole 16-byte blocks
 * and, in its last byte, their count. CBC output has one more block in front, made from random
 * bytes, so exact block checks use ECB or a scripted random source.
 */
#include "crypto/Base64.h"
#include "crypto/Errors.h"
#include "crypto/PassphraseDigest.h"
#include "crypto/StringCipher.h"
#include "common/TestUtil.h"

#include <QTest>

#include <cryptopp/aes.h>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// The full 32-byte key is derived and AES takes its first keyBytes, which must be 16, 24 or 32.
// The block must hold at least 16 bytes, as ProcessBlock reads that many whatever the length of
// the view.
std::string aesBlock(std::string_view passphrase, std::size_t keyBytes, std::string_view block)
{
    std::uint8_t key[32];
    GeneratePassphraseKey(key, sizeof key, passphrase);
    CryptoPP::AES::Encryption aes(key, keyBytes);
    std::string out(16, '\0');
    aes.ProcessBlock(u8(block), reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

std::string decoded(std::string_view text)
{
    // Copied within this statement, because the decoded temporary is gone once it ends.
    return std::string(base64::decode(text).view());
}

} // namespace

class TestStringCipher : public QObject
{
    Q_OBJECT

private slots:
    void lengths_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("plainLength");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<int>("padding");
        // ECB gives (plain / 16 + 1) * 16 bytes and CBC 16 more; Base64 then makes 4 characters
        // from 3 bytes, rounded up. For 91, ECB has 6 blocks, 96 bytes and 128 characters without
        // padding. CBC has 112 bytes, so 38 groups and 152 characters, the last two being padding.
        const struct
        {
            int plain, ecb, ecbPad, cbc, cbcPad;
        } rows[] = {
            {0, 24, 2, 44, 1},  {1, 24, 2, 44, 1},  {15, 24, 2, 44, 1}, {16, 44, 1, 64, 0},
            {17, 44, 1, 64, 0}, {31, 44, 1, 64, 0}, {32, 64, 0, 88, 2}, {91, 128, 0, 152, 2},
        };
        for (const auto& r : rows) {
            QTest::addRow("ECB %d", r.plain) << int(cmECB) << r.plain << r.ecb << r.ecbPad;
            QTest::addRow("CBC %d", r.plain) << int(cmCBC) << r.plain << r.cbc << r.cbcPad;
        }
    }
    void lengths()
    {
        QFETCH(int, mode);
        QFETCH(int, plainLength);
        QFETCH(int, textLength);
        QFETCH(int, padding);
        TLbRijndael cipher{TLbCipherMode(mode)};
        cipher.GenerateKey("key");
        const std::string plain = patternBytes(static_cast<std::size_t>(plainLength));
        const std::string text = cipher.EncryptString(plain);
        QCOMPARE(int(text.size()), textLength);
        const auto pads = text.size() - text.find_last_not_of('=') - 1;
        QCOMPARE(int(pads), padding);
        QCOMPARE(std::string(cipher.DecryptString(text).view()), plain);
    }

    void finalBlockCarriesCount_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("15 data bytes and the count 15") << 15;
        QTest::newRow("16: a data block and a count-only block") << 16;
        QTest::newRow("empty") << 0;
    }
    void finalBlockCarriesCount()
    {
        QFETCH(int, length);
        const std::string plain(static_cast<std::size_t>(length), 'q');
        TLbRijndael cipher(cmECB);
        cipher.GenerateKey("pass");
        const std::string coded = decoded(cipher.EncryptString(plain));
        const std::size_t whole = plain.size() / 16;
        QCOMPARE(coded.size(), (whole + 1) * 16);
        // Rebuilds the final block: leftover bytes, zero fill, then the count. For 15 it is
        // fifteen q bytes and 15. For 16, whole is 1 and the tail is empty, which leaves all zeros
        // with count 0; empty input gives that same block.
        std::string last(16, '\0');
        last.replace(0, plain.size() % 16, plain.substr(whole * 16));
        last[15] = static_cast<char>(plain.size() % 16);
        QCOMPARE(coded.substr(whole * 16), aesBlock("pass", 32, last));
    }

    void ecbIsDeterministicCbcIsNot()
    {
        TLbRijndael ecb(cmECB), cbc(cmCBC);
        ecb.GenerateKey("k");
        cbc.GenerateKey("k");
        QCOMPARE(ecb.EncryptString("same text"), ecb.EncryptString("same text"));
        const std::string a = cbc.EncryptString("same text");
        const std::string b = cbc.EncryptString("same text");
        QVERIFY(a != b);
        // Both texts decrypt without extra data, since the random block travels at the front of
        // the text.
        QCOMPARE(std::string(cbc.DecryptString(a).view()), std::string("same text"));
        QCOMPARE(std::string(cbc.DecryptString(b).view()), std::string("same text"));
    }

    void cbcFirstBlockComesFromTheRandomSource()
    {
        const std::string r1(16, '\x11'), r2(16, '\x22');
        // The script holds one 16-byte block for each of the two EncryptString calls. The first
        // coded block must be the AES encryption of that random block, and the second call must
        // take fresh bytes instead of using r1 again.
        ScriptedRandom random(r1 + r2);
        TLbRijndael cipher(cmCBC, ks256, random);
        cipher.GenerateKey("k");
        QCOMPARE(decoded(cipher.EncryptString("x")).substr(0, 16), aesBlock("k", 32, r1));
        QCOMPARE(decoded(cipher.EncryptString("x")).substr(0, 16), aesBlock("k", 32, r2));
    }

    void keySizeUsesDigestPrefix_data()
    {
        QTest::addColumn<int>("keySize");
        QTest::addColumn<int>("bytes");
        QTest::newRow("128") << int(ks128) << 16;
        QTest::newRow("192") << int(ks192) << 24;
        QTest::newRow("256") << int(ks256) << 32;
    }
    void keySizeUsesDigestPrefix()
    {
        QFETCH(int, keySize);
        QFETCH(int, bytes);
        TLbRijndael cipher{cmECB, TLbKeySizeRDL(keySize)};
        cipher.GenerateKey("phrase");
        const std::string block(16, 'z');
        std::string expected = block;
        expected[15] = 0; // 16 data bytes: the final block is all zeros with count 0
        const std::string coded = decoded(cipher.EncryptString(block));
        // A smaller key is the front of the same digest, so ks128 must match AES keyed with the
        // first 16 of the 32 derived bytes.
        QCOMPARE(coded.substr(0, 16), aesBlock("phrase", std::size_t(bytes), block));
        // Comparing the whole rest also proves that exactly one more block follows.
        QCOMPARE(coded.substr(16), aesBlock("phrase", std::size_t(bytes), std::string(16, '\0')));
    }

    void keySizeChangeNeverUsesStaleBytes()
    {
        // Keyed at 128 bits, then widened without a new key: the wider key is that pass phrase's.
        TLbRijndael widened(cmECB, ks128);
        widened.GenerateKey("phrase");
        widened.SetKeySize(ks256);
        TLbRijndael fresh(cmECB, ks256);
        fresh.GenerateKey("phrase");
        // ECB makes equal keys visible as equal text. If widening kept just the 16 bytes in use
        // before, key bytes 16 to 31 would differ and so would the text.
        QCOMPARE(widened.EncryptString("text"), fresh.EncryptString("text"));
    }

    // Both outcomes are valid because a wrong key garbles the count byte too. A count above 15
    // raises the format error, while a smaller one can let garbled bytes through. CBC starts from
    // random bytes, so the outcome can change from run to run.
    void wrongKeyGivesOtherBytesOrFormatError()
    {
        TLbRijndael right(cmCBC), wrong(cmCBC);
        right.GenerateKey("right");
        wrong.GenerateKey("wrong");
        const std::string text = right.EncryptString("the secret text");
        try {
            QVERIFY(wrong.DecryptString(text).view() != std::string_view("the secret text"));
        } catch (const ECipherException& e) {
            QCOMPARE(QString(e.what()), QString("Invalid file format"));
        }
    }

    void decryptRefuses_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        TLbRijndael ecb(cmECB);
        ecb.GenerateKey("k");
        // A final block whose count byte reads 16.
        const std::string bad = base64::encode(u8(aesBlock("k", 32, std::string(15, 'a') + '\x10')), 16);
        // Empty text decodes to no blocks, so there is no final block to take a count from.
        QTest::newRow("empty ECB") << int(cmECB) << QByteArray() << "Invalid file format";
        QTest::newRow("empty CBC") << int(cmCBC) << QByteArray() << "Invalid file format";
        // In CBC the first block is the random one, so a single block leaves no final block with a
        // count.
        QTest::newRow("one block CBC") << int(cmCBC) << QByteArray(QByteArray(16, 'a').toBase64())
                                       << "Invalid file format";
        QTest::newRow("count above 15") << int(cmECB) << QByteArray::fromStdString(bad) << "Invalid file format";
        // Eight characters is a valid length, so the dash, which is not in the standard Base64
        // alphabet, is what must be refused.
        QTest::newRow("bad character") << int(cmECB) << QByteArray("AAAA-AAA") << "Invalid Base64 Character";
        // After one group of four, a lone character carries 6 bits, too few for a byte.
        QTest::newRow("five characters") << int(cmECB) << QByteArray("AAAAA") << "Invalid Base64 Character";
    }
    void decryptRefuses()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        TLbRijndael cipher{TLbCipherMode(mode)};
        cipher.GenerateKey("k");
        try {
            cipher.DecryptString(text.toStdString());
            QFAIL("accepted");
        } catch (const Exception& e) {
            QCOMPARE(QString(e.what()), message);
        }
    }

    void bytesBeyondTheLastBlockAreIgnored()
    {
        TLbRijndael cipher(cmECB);
        cipher.GenerateKey("k");
        std::string coded = decoded(cipher.EncryptString("abc"));
        // The 16 coded bytes become 19; the 3 extra ones do not make a block and must not be taken
        // for the final one.
        coded += "xyz";
        QCOMPARE(std::string(cipher.DecryptString(base64::encode(u8(coded), coded.size())).view()), std::string("abc"));
    }

    void anyByteRoundTrips()
    {
        std::string all;
        for (int i = 0; i < 256; ++i)
            all += static_cast<char>(i);
        // Runs with the default mode and key size. The same 256 bytes serve as pass phrase and
        // text, so both contain NUL and bytes above 127. The text fills 16 whole blocks, so its
        // final block has count 0.
        TLbRijndael cipher;
        cipher.GenerateKey(all);
        QCOMPARE(std::string(cipher.DecryptString(cipher.EncryptString(all)).view()), all);
    }
};

QTEST_APPLESS_MAIN(TestStringCipher)
#include "TestStringCipher.moc"
