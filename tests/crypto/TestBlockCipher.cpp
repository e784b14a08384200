/*
 * Runs Rijndael, Twofish and Blowfish through the one TDCP_blockcipher interface, with each object
 * made by makeBlockCipher. Known answers fix the single-block results, and further cases cover key
 * sizes, the initial vector, CBC over whole and partial blocks, and use after Wipe. The cipher
 * object carries the chaining value between calls: Init and Reset put it at the initial vector,
 * and each whole CBC block moves it on. A case that wants to start over on the same object
 * therefore has to call Reset first.
 */
#include "crypto/BlockCipher.h"
#include "crypto/Errors.h"
#include "common/TestUtil.h"

#include <QTest>

using namespace tarvonel;
using namespace tarvonel::test;

// Lets QTest store the enum in a data column and QFETCH read it back; it has to stand at global
// scope, with the qualified name.
Q_DECLARE_METATYPE(tarvonel::CardCipher)

class TestBlockCipher : public QObject
{
    Q_OBJECT

private:
    // Keys the cipher, encrypts one block and decrypts it again, so each known answer checks both
    // directions. The plain text must be exactly one block long, since the ECB calls take no
    // length. A failed round trip returns a sentence that cannot match an expected hex string,
    // which makes the caller's comparison fail with a readable reason.
    static std::string ecb(TDCP_blockcipher& cipher, const std::string& key, const std::string& plain)
    {
        cipher.Init(u8(key), int(key.size() * 8));
        std::string out(plain.size(), '\0');
        cipher.EncryptECB(u8(plain), reinterpret_cast<std::uint8_t*>(out.data()));
        std::string back(plain.size(), '\0');
        cipher.DecryptECB(u8(out), reinterpret_cast<std::uint8_t*>(back.data()));
        if (back != plain)
            return "decryption differs";
        return toHex(out);
    }

    // Goes on from the chaining value the cipher holds at the moment, so the result depends on
    // earlier calls. The caller must have called Init; the length need not be a multiple of the
    // block size.
    static std::string cbc(TDCP_blockcipher& cipher, const std::string& data)
    {
        std::string out(data.size(), '\0');
        cipher.EncryptCBC(u8(data), reinterpret_cast<std::uint8_t*>(out.data()), data.size());
        return out;
    }

private slots:
    void referenceVectors_data()
    {
        QTest::addColumn<CardCipher>("cipher");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("expected");
        // One plain block serves all three AES rows, so they differ in key length alone: 32, 48
        // and 64 hex digits for 128, 192 and 256 bits.
        const QByteArray fips = "00112233445566778899aabbccddeeff";
        QTest::newRow("AES-128 FIPS-197 C.1") << CardCipher::Rijndael << QByteArray("000102030405060708090a0b0c0d0e0f")
                                              << fips << QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a");
        QTest::newRow("AES-192 FIPS-197 C.2")
            << CardCipher::Rijndael << QByteArray("000102030405060708090a0b0c0d0e0f1011121314151617") << fips
            << QByteArray("dda97ca4864cdfe06eaf70a0ec0d7191");
        QTest::newRow("AES-256 FIPS-197 C.3")
            << CardCipher::Rijndael << QByteArray("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")
            << fips << QByteArray("8ea2b7ca516745bfeafc49904b496089");
        // 32 hex digits of zero make one 16-byte block.
        const QByteArray zeros(32, '0');
        QTest::newRow("Twofish 128") << CardCipher::Twofish << QByteArray(32, '0') << zeros
                                     << QByteArray("9f589f5cf6122c32b6bfec2f2ae8c35a");
        QTest::newRow("Twofish 192") << CardCipher::Twofish
                                     << QByteArray("0123456789abcdeffedcba98765432100011223344556677") << zeros
                                     << QByteArray("cfd1d2e5a9be9cdf501f13b892bd2248");
        QTest::newRow("Twofish 256") << CardCipher::Twofish
                                     << QByteArray("0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff")
                                     << zeros << QByteArray("37527be0052334b89f0cfccae87cfa20");
        // Blowfish works on 8-byte blocks, so its plain texts have 16 hex digits whatever the key
        // length is.
        QTest::newRow("Blowfish 64 zeros") << CardCipher::Blowfish << QByteArray("0000000000000000")
                                           << QByteArray("0000000000000000") << QByteArray("4ef997456198dd78");
        QTest::newRow("Blowfish 64 ones") << CardCipher::Blowfish << QByteArray("ffffffffffffffff")
                                          << QByteArray("ffffffffffffffff") << QByteArray("51866fd5b85ecb8a");
        QTest::newRow("Blowfish 64") << CardCipher::Blowfish << QByteArray("0123456789abcdef")
                                     << QByteArray("1111111111111111") << QByteArray("61f9c3802281b096");
        QTest::newRow("Blowfish 192") << CardCipher::Blowfish
                                      << QByteArray("f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677")
                                      << QByteArray("fedcba9876543210") << QByteArray("05044b62fa52d080");
    }
    void referenceVectors()
    {
        QFETCH(CardCipher, cipher);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, expected);
        auto c = makeBlockCipher(cipher);
        QCOMPARE(QByteArray::fromStdString(ecb(*c, fromHex(key.toStdString()), fromHex(plain.toStdString()))),
                 expected);
    }

    // Sizes are in bits, and an empty error text marks a size that Init must accept.
    void keySizes_data()
    {
        QTest::addColumn<CardCipher>("cipher");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("error");
        QTest::newRow("Rijndael 264") << CardCipher::Rijndael << 264 << "Rijndael: Invalid key size - 264";
        QTest::newRow("Rijndael 0") << CardCipher::Rijndael << 0 << "Rijndael: Invalid key size - 0";
        // Below the 256-bit maximum but not a whole number of bytes, so it is refused.
        QTest::newRow("Rijndael 100") << CardCipher::Rijndael << 100 << "Rijndael: Invalid key size - 100";
        QTest::newRow("Rijndael 8") << CardCipher::Rijndael << 8 << "";
        QTest::newRow("Rijndael 136 pads to 192") << CardCipher::Rijndael << 136 << "";
        QTest::newRow("Twofish 264") << CardCipher::Twofish << 264 << "Twofish: Invalid key size - 264";
        QTest::newRow("Twofish 8") << CardCipher::Twofish << 8 << "";
        QTest::newRow("Blowfish 448") << CardCipher::Blowfish << 448 << "";
        // 448 bits, or 56 bytes, is the longest Blowfish key; one byte more is refused.
        QTest::newRow("Blowfish 456") << CardCipher::Blowfish << 456 << "Blowfish: Invalid key size - 456";
        QTest::newRow("Blowfish 8") << CardCipher::Blowfish << 8 << "";
        QTest::newRow("Blowfish 24") << CardCipher::Blowfish << 24 << "";
        // The size is signed, so a negative one must be refused before it can be taken for a
        // length.
        QTest::newRow("Blowfish -8") << CardCipher::Blowfish << -8 << "Blowfish: Invalid key size - -8";
    }
    void keySizes()
    {
        QFETCH(CardCipher, cipher);
        QFETCH(int, bits);
        QFETCH(QString, error);
        auto c = makeBlockCipher(cipher);
        // 64 bytes cover the longest size in the table, 456 bits or 57 bytes, so even a cipher
        // that wrongly accepted it would read within the buffer.
        const std::string key(64, '\x42');
        try {
            c->Init(u8(key), bits);
            // Reached only when Init did not throw, so a row that expects an error fails here.
            QVERIFY2(error.isEmpty(), "accepted a bad size");
            QVERIFY(c->Initialized());
        } catch (const Exception& e) {
            QCOMPARE(QString(e.what()), error);
            // A refused key must leave the cipher unusable, not half set up.
            QVERIFY(!c->Initialized());
        }
    }

    void zeroPaddedKeysEqualTheirPaddedForm()
    {
        // A short Rijndael or Twofish key is the key padded with zeros to the next size.
        for (CardCipher which : {CardCipher::Rijndael, CardCipher::Twofish}) {
            auto shortKey = makeBlockCipher(which);
            auto padded = makeBlockCipher(which);
            // 17 bytes are 136 bits, between the 128 and 192 sizes; seven zero bytes bring them to
            // 24 bytes, or 192 bits.
            const std::string key = fromHex("0102030405060708090a0b0c0d0e0f1011");
            QCOMPARE(ecb(*shortKey, key, std::string(16, 'p')),
                     ecb(*padded, key + std::string(7, '\0'), std::string(16, 'p')));
        }
    }

    void initialVectorIsEncryptedOnes_data()
    {
        QTest::addColumn<CardCipher>("cipher");
        QTest::newRow("Rijndael") << CardCipher::Rijndael;
        QTest::newRow("Twofish") << CardCipher::Twofish;
        QTest::newRow("Blowfish") << CardCipher::Blowfish;
    }
    void initialVectorIsEncryptedOnes()
    {
        QFETCH(CardCipher, cipher);
        auto c = makeBlockCipher(cipher);
        const std::string key = patternBytes(32);
        // BlockSize is in bits: 128 gives 16 bytes, and Blowfish's 64 gives 8.
        const std::size_t b = std::size_t(c->BlockSize() / 8);
        QCOMPARE(QString::fromStdString(ecb(*c, key, std::string(b, '\xff'))),
                 QString::fromStdString(toHex(std::string(reinterpret_cast<const char*>(c->InitialVector()), b))));
    }

    void partialBlockIsXoredWithKeyStream_data() { initialVectorIsEncryptedOnes_data(); }
    void partialBlockIsXoredWithKeyStream()
    {
        QFETCH(CardCipher, cipher);
        auto c = makeBlockCipher(cipher);
        const std::string key = patternBytes(32);
        c->Init(u8(key), 256);
        const std::size_t b = std::size_t(c->BlockSize() / 8);
        std::string stream(b, '\0');
        // Right after Init the chaining value is the initial vector, so its encryption is the key
        // stream for a partial first block.
        c->EncryptECB(c->InitialVector(), reinterpret_cast<std::uint8_t*>(stream.data()));

        // Five bytes are shorter than either block size, so the whole input is handled as a tail.
        const std::string five = "hello";
        const std::string out = cbc(*c, five);
        for (std::size_t i = 0; i < 5; ++i)
            QCOMPARE(out[i], char(five[i] ^ stream[i]));
        // The chaining value did not move: the same five bytes encrypt the same way again.
        QCOMPARE(cbc(*c, five), out);
        c->Reset();
        std::string back(5, '\0');
        // XOR with the same key stream undoes itself, so decrypting a tail needs the encryption of
        // the chaining value once more, not its decryption.
        c->DecryptCBC(u8(out), reinterpret_cast<std::uint8_t*>(back.data()), 5);
        QCOMPARE(back, five);
        // Zero bytes are valid input and give zero bytes back.
        QCOMPARE(cbc(*c, std::string()), std::string());
    }

    void piecesEqualOneCall_data() { initialVectorIsEncryptedOnes_data(); }
    void piecesEqualOneCall()
    {
        QFETCH(CardCipher, cipher);
        auto c = makeBlockCipher(cipher);
        const std::string key = patternBytes(32, 7);
        // 20000 bytes are 1250 blocks of 16 or 2500 of 8, and the cuts at 8192 and 16384 also fall
        // between blocks. A cut inside a block would give other bytes, because a partial block is
        // masked and does not move the chain.
        const std::string data = patternBytes(20000, 3);
        c->Init(u8(key), 256);
        const std::string whole = cbc(*c, data);
        c->Reset();
        const std::string pieces =
            cbc(*c, data.substr(0, 8192)) + cbc(*c, data.substr(8192, 8192)) + cbc(*c, data.substr(16384));
        QCOMPARE(pieces, whole);

        // Decryption in place, in pieces, restores the data.
        c->Reset();
        std::string buffer = whole;
        auto* p = reinterpret_cast<std::uint8_t*>(buffer.data());
        // Source and target are the same memory. CBC needs the previous encrypted block after it
        // has been overwritten, so the cipher must keep a copy of it, also across the two calls.
        c->DecryptCBC(p, p, 8192);
        c->DecryptCBC(p + 8192, p + 8192, 20000 - 8192);
        QCOMPARE(buffer, data);
    }

    void operationsNeedInit_data()
    {
        QTest::addColumn<CardCipher>("cipher");
        QTest::addColumn<QString>("error");
        QTest::newRow("Rijndael") << CardCipher::Rijndael << "Rijndael: Not initialized";
        QTest::newRow("Twofish") << CardCipher::Twofish << "Twofish: Not initialized";
        QTest::newRow("Blowfish") << CardCipher::Blowfish << "Blowfish: Not initialized";
    }
    void operationsNeedInit()
    {
        QFETCH(CardCipher, cipher);
        QFETCH(QString, error);
        auto c = makeBlockCipher(cipher);
        const std::string key(32, 'k');
        // Keyed first and then wiped, so the case shows that Wipe takes the key away, not merely
        // that a new object has none.
        c->Init(u8(key), 256);
        c->Wipe();
        // 16 bytes hold the largest block, and two whole blocks for Blowfish.
        std::uint8_t block[16] = {};
        try {
            c->EncryptCBC(block, block, 16);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(QString(e.what()), error);
        }
        // After Wipe the initial vector is plain 0xFF bytes, so no value derived from the key
        // remains readable there.
        for (int i = 0; i < c->BlockSize() / 8; ++i)
            QCOMPARE(c->InitialVector()[i], std::uint8_t(0xFF));
    }
};

// No case needs an application object or an event loop. The moc include below supplies the
// meta-object code for a Q_OBJECT class defined in a source file.
QTEST_APPLESS_MAIN(TestBlockCipher)
#include "TestBlockCipher.moc"
