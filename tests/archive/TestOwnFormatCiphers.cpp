/*
 * Checks the hashes, block ciphers and chaining mode used on encrypted blocks of the archive's own
 * format against published vectors, Crypto++ and round trips. Block hides how a cipher is built:
 * makeBlock() turns the name in a data row into a keyed CipherBlock, which works through TCipher,
 * or into a VariantBlock, which works on a shared block in its standard form. The double-feedback
 * slots rebuild the expected plaintext from single-block calls and xor, then compare it with what
 * DecryptOwnFormatBlock() or DecryptBuffer() leaves in place. Bulk data comes from a seeded
 * generator, so a failing case repeats exactly.
 */
#include "archive/OwnFormatCiphers.h"

#include <cryptopp/aes.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/twofish.h>

#include <QTest>

#include <memory>

using namespace tarvonel;

namespace {

// Views the array as unsigned bytes without copying. The pointer stays good while the array is
// alive and keeps its size, so callers take it afresh for each call.
const std::uint8_t* u8(const QByteArray& bytes)
{
    return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

// The overload for writing. QByteArray::data() detaches first, so copies that shared the buffer
// keep their bytes; codesIgnoreTheHighByte() relies on this when it decrypts two copies of one
// array in place.
std::uint8_t* u8(QByteArray& bytes)
{
    return reinterpret_cast<std::uint8_t*>(bytes.data());
}

// Copies the bytes into an ordinary QByteArray, which has the toHex() that the digest comparison
// needs.
QByteArray bytesOf(const WipedBytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A block function by name: the archive ciphers keyed through Init, or the shared Rijndael and
// Twofish blocks in their standard form.
class Block
{
public:
    // Virtual because makeBlock() hands out the derived objects as unique_ptr<Block>, which
    // deletes them through this type.
    virtual ~Block() = default;
    // Takes one whole block, 8 or 16 bytes depending on the cipher. The implementations size the
    // output after the input, so supplying the right length is up to the caller.
    virtual QByteArray encrypt(const QByteArray& in) const = 0;
    virtual QByteArray decrypt(const QByteArray& in) const = 0;
};

// Owns one of the archive's cipher classes and reaches it through the TCipher interface, so a
// single wrapper serves the five classes makeBlock() knows.
class CipherBlock final : public Block
{
public:
    CipherBlock(std::unique_ptr<TCipher> cipher, const QByteArray& key) : m_cipher(std::move(cipher))
    {
        // No vector is passed: encrypt() and decrypt() run single blocks and stay clear of
        // DecryptBuffer(), where the feedback comes in.
        m_cipher->Init(u8(key), static_cast<std::size_t>(key.size()), nullptr);
    }
    QByteArray encrypt(const QByteArray& in) const override
    {
        QByteArray out(in.size(), '\0');
        m_cipher->EncryptBlock(u8(in), u8(out));
        return out;
    }
    QByteArray decrypt(const QByteArray& in) const override
    {
        QByteArray out(in.size(), '\0');
        m_cipher->DecryptBlock(u8(in), u8(out));
        return out;
    }

private:
    std::unique_ptr<TCipher> m_cipher;
};

// Wraps a shared block whose form is chosen at construction. Variant must be constructible from
// Form and offer setKey(), encryptBlock() and decryptBlock(); the last two must be callable on a
// const object, because encrypt() and decrypt() are const.
template <typename Variant, typename Form> class VariantBlock final : public Block
{
public:
    VariantBlock(Form form, const QByteArray& key) : m_block(form)
    {
        m_block.setKey(u8(key), static_cast<std::size_t>(key.size()));
    }
    QByteArray encrypt(const QByteArray& in) const override
    {
        QByteArray out(in.size(), '\0');
        m_block.encryptBlock(u8(in), u8(out));
        return out;
    }
    QByteArray decrypt(const QByteArray& in) const override
    {
        QByteArray out(in.size(), '\0');
        m_block.decryptBlock(u8(in), u8(out));
        return out;
    }

private:
    Variant m_block;
};

// Builds the cipher already keyed, so callers can use it at once. The names are the strings of the
// "cipher" columns and must match to the letter; for any other name the result is null, which the
// tests dereference without asking.
std::unique_ptr<Block> makeBlock(const QString& name, const QByteArray& key)
{
    if (name == "TCipher_Rijndael")
        return std::make_unique<CipherBlock>(std::make_unique<TCipher_Rijndael>(), key);
    if (name == "TCipher_Twofish")
        return std::make_unique<CipherBlock>(std::make_unique<TCipher_Twofish>(), key);
    if (name == "TCipher_1DES")
        return std::make_unique<CipherBlock>(std::make_unique<TCipher_1DES>(), key);
    if (name == "TCipher_Blowfish")
        return std::make_unique<CipherBlock>(std::make_unique<TCipher_Blowfish>(), key);
    if (name == "TCipher_Square")
        return std::make_unique<CipherBlock>(std::make_unique<TCipher_Square>(), key);
    // The two "standard" names bypass the TCipher classes, because those hold variant forms that
    // give other results than the published vectors.
    if (name == "Rijndael standard")
        return std::make_unique<VariantBlock<RijndaelVariant, RijndaelVariant::Expansion>>(
            RijndaelVariant::Expansion::Standard, key);
    if (name == "Twofish standard")
        return std::make_unique<VariantBlock<TwofishVariant, TwofishVariant::OddSubkeys>>(
            TwofishVariant::OddSubkeys::Standard, key);
    return nullptr;
}

// Deterministic bytes (xorshift) for keys and blocks.
QByteArray pseudoRandom(qsizetype size, std::uint32_t seed)
{
    QByteArray out;
    // The product wraps modulo 2^32, which spreads neighbouring seeds apart. The added 1 gives
    // seed 0 the state 1; a xorshift that starts at 0 would stay there and yield only zero bytes.
    std::uint32_t x = seed * 2654435761u + 1;
    while (out.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Takes the top byte of the state, one byte for each round, so a shorter result is a
        // prefix of a longer one from the same seed.
        out.append(static_cast<char>(x >> 24));
    }
    return out;
}

// Works on its own copy of a and returns it, so calls can be nested. The length of a decides the
// result, and b must be at least as long; callers cut the key stream to the length of a partial
// block for that reason.
QByteArray xorBytes(QByteArray a, const QByteArray& b)
{
    for (qsizetype i = 0; i < a.size(); ++i)
        a[i] = static_cast<char>(a[i] ^ b[i]);
    return a;
}

} // namespace

// Each slot with a partner ending in _data runs once per row of that partner; the others run once.
class TestOwnFormatCiphers : public QObject
{
    Q_OBJECT

private slots:
    // The digests are given as lower-case hex text, the form toHex() produces. The hash travels as
    // an int and is cast back to THashClass in ripemd().
    void ripemd_data()
    {
        QTest::addColumn<int>("hash");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("digest");
        const int h128 = int(THashClass::THash_RipeMD128);
        const int h256 = int(THashClass::THash_RipeMD256);
        QTest::newRow("RIPEMD-128 empty") << h128 << QByteArray() << QByteArray("cdf26213a150dc3ecb610f18f6b38b46");
        QTest::newRow("RIPEMD-128 abc") << h128 << QByteArray("abc") << QByteArray("c14a12199c66e4ba84636b0f69144c77");
        QTest::newRow("RIPEMD-128 message digest")
            << h128 << QByteArray("message digest") << QByteArray("9e327b3d6e523062afc1132d7df9d1b8");
        QTest::newRow("RIPEMD-256 empty")
            << h256 << QByteArray() << QByteArray("02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d");
        QTest::newRow("RIPEMD-256 abc") << h256 << QByteArray("abc")
                                        << QByteArray(
                                               "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65");
        QTest::newRow("RIPEMD-256 message digest")
            << h256 << QByteArray("message digest")
            << QByteArray("87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e");
    }
    // Compares hex text rather than raw bytes, so a mismatch prints readable digits.
    void ripemd()
    {
        QFETCH(int, hash);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, digest);
        const WipedBytes got = HashDigest(static_cast<THashClass>(hash), message.toStdString());
        QCOMPARE(bytesOf(got).toHex(), digest);
    }

    // Published vectors through the archive's cipher classes and, where those hold a variant, their
    // shared block in the standard form.
    void publishedVectors_data()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("encrypted");
        const QByteArray fips = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        // One array holds the three FIPS-197 example keys: left(16) and left(24) give the shorter
        // ones, the whole array the 32-byte one.
        const QByteArray counting =
            QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
        const QByteArray zero16(16, '\0');
        QTest::newRow("FIPS-197 C.1, 16-byte key") << "TCipher_Rijndael" << counting.left(16) << fips
                                                   << QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
        QTest::newRow("FIPS-197 C.2, 24-byte key") << "TCipher_Rijndael" << counting.left(24) << fips
                                                   << QByteArray::fromHex("dda97ca4864cdfe06eaf70a0ec0d7191");
        // The 32-byte key goes to the standard form, since TCipher_Rijndael departs from FIPS-197
        // at this length; variantsDepartFromTheStandard() covers the class itself. The two shorter
        // keys above run through the class directly.
        QTest::newRow("FIPS-197 C.3, standard expansion")
            << "Rijndael standard" << counting << fips << QByteArray::fromHex("8ea2b7ca516745bfeafc49904b496089");
        QTest::newRow("DES worked example")
            << "TCipher_1DES" << QByteArray::fromHex("133457799bbcdff1") << QByteArray::fromHex("0123456789abcdef")
            << QByteArray::fromHex("85e813540f0ab405");
        QTest::newRow("DES Now is t") << "TCipher_1DES" << QByteArray::fromHex("0123456789abcdef")
                                      << QByteArray("Now is t") << QByteArray::fromHex("3fa40e8a984d4815");
        // DES and Blowfish work on 8-byte blocks, so their plaintexts and results are half as long
        // as those of the other ciphers.
        QTest::newRow("Blowfish zero key") << "TCipher_Blowfish" << QByteArray(8, '\0') << QByteArray(8, '\0')
                                           << QByteArray::fromHex("4ef997456198dd78");
        QTest::newRow("Blowfish all ones") << "TCipher_Blowfish" << QByteArray(8, '\xff') << QByteArray(8, '\xff')
                                           << QByteArray::fromHex("51866fd5b85ecb8a");
        QTest::newRow("Blowfish 3000...")
            << "TCipher_Blowfish" << QByteArray::fromHex("3000000000000000") << QByteArray::fromHex("1000000000000001")
            << QByteArray::fromHex("7d856f9a613063f2");
        QTest::newRow("Blowfish 24-byte key")
            << "TCipher_Blowfish" << QByteArray::fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677")
            << QByteArray::fromHex("fedcba9876543210") << QByteArray::fromHex("05044b62fa52d080");
        QTest::newRow("Square known answer")
            << "TCipher_Square" << QByteArray::fromHex("00000000000000000000020000000000") << zero16
            << QByteArray::fromHex("a9df031b4e25e89f527efff89cb0beba");
        QTest::newRow("Square counting") << "TCipher_Square" << counting.left(16) << counting.left(16)
                                         << QByteArray::fromHex("7c3491d94994e70f0ec2e7a5ccb5a14f");
        // The Twofish vectors use the standard form for all three key lengths, because
        // TCipher_Twofish is expected to differ from them at each length.
        QTest::newRow("Twofish 128-bit, standard subkeys")
            << "Twofish standard" << zero16 << zero16 << QByteArray::fromHex("9f589f5cf6122c32b6bfec2f2ae8c35a");
        QTest::newRow("Twofish 192-bit, standard subkeys")
            << "Twofish standard" << QByteArray::fromHex("0123456789abcdeffedcba98765432100011223344556677") << zero16
            << QByteArray::fromHex("cfd1d2e5a9be9cdf501f13b892bd2248");
        QTest::newRow("Twofish 256-bit, standard subkeys")
            << "Twofish standard"
            << QByteArray::fromHex("0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff") << zero16
            << QByteArray::fromHex("37527be0052334b89f0cfccae87cfa20");
    }
    void publishedVectors()
    {
        QFETCH(QString, cipher);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, encrypted);
        const std::unique_ptr<Block> block = makeBlock(cipher, key);
        QCOMPARE(block->encrypt(plain).toHex(), encrypted.toHex());
        // Decrypts the published ciphertext and not the output of encrypt(), so an error that
        // cancels out between the two directions still shows.
        QCOMPARE(block->decrypt(encrypted).toHex(), plain.toHex());
    }

    // The variant forms leave the published vectors but stay ciphers: decryption undoes encryption.
    void variantsDepartFromTheStandard_data()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        // Holds the result of the standard algorithm, which the class must not produce.
        QTest::addColumn<QByteArray>("standard");
        const QByteArray zero16(16, '\0');
        QTest::newRow("Rijndael 32-byte key (FIPS-197 C.3)")
            << "TCipher_Rijndael"
            << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")
            << QByteArray::fromHex("00112233445566778899aabbccddeeff")
            << QByteArray::fromHex("8ea2b7ca516745bfeafc49904b496089");
        QTest::newRow("Twofish 128-bit") << "TCipher_Twofish" << zero16 << zero16
                                         << QByteArray::fromHex("9f589f5cf6122c32b6bfec2f2ae8c35a");
        QTest::newRow("Twofish 192-bit") << "TCipher_Twofish"
                                         << QByteArray::fromHex("0123456789abcdeffedcba98765432100011223344556677")
                                         << zero16 << QByteArray::fromHex("cfd1d2e5a9be9cdf501f13b892bd2248");
        QTest::newRow("Twofish 256-bit") << "TCipher_Twofish"
                                         << QByteArray::fromHex(
                                                "0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff")
                                         << zero16 << QByteArray::fromHex("37527be0052334b89f0cfccae87cfa20");
    }
    // Guards both sides of the variant: it must differ from the standard, or archives written with
    // it could no longer be read, and it must still be invertible.
    void variantsDepartFromTheStandard()
    {
        QFETCH(QString, cipher);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, standard);
        const std::unique_ptr<Block> block = makeBlock(cipher, key);
        const QByteArray encrypted = block->encrypt(plain);
        // Fails if the class is ever switched to the standard form, a change the round trips below
        // would let through.
        QVERIFY(encrypted != standard);
        QCOMPARE(block->decrypt(encrypted), plain);
        // One key vector says little about a changed key schedule, so eight more blocks go through
        // the same keyed object. 16 bytes is the block size of both ciphers named in the rows.
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            const QByteArray data = pseudoRandom(16, seed);
            QCOMPARE(block->decrypt(block->encrypt(data)), data);
        }
    }

    // The standard forms of the shared blocks agree with Crypto++ on keys of every length.
    void standardFormsAgreeWithCryptopp_data()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<int>("keySize");
        // Gives six rows: both ciphers with keys of 16, 24 and 32 bytes.
        for (int size : {16, 24, 32}) {
            QTest::addRow("Rijndael %d-byte key", size) << "Rijndael standard" << size;
            QTest::addRow("Twofish %d-byte key", size) << "Twofish standard" << size;
        }
    }
    void standardFormsAgreeWithCryptopp()
    {
        QFETCH(QString, cipher);
        QFETCH(int, keySize);
        // Sixteen key and block pairs per row reach table entries and subkeys that the few
        // published vectors may leave untouched.
        for (std::uint32_t seed = 1; seed <= 16; ++seed) {
            const QByteArray key = pseudoRandom(keySize, seed);
            // The offset keeps the block apart from the key. With the same seed, a 16-byte key and
            // the block would be identical bytes.
            const QByteArray data = pseudoRandom(16, seed + 1000);
            QByteArray expected(16, '\0');
            // The name prefix picks the reference; any name that does not start with Rijndael is
            // taken as Twofish.
            if (cipher.startsWith("Rijndael"))
                CryptoPP::AES::Encryption(u8(key), key.size()).ProcessBlock(u8(data), u8(expected));
            else
                CryptoPP::Twofish::Encryption(u8(key), key.size()).ProcessBlock(u8(data), u8(expected));
            const std::unique_ptr<Block> block = makeBlock(cipher, key);
            QCOMPARE(block->encrypt(data).toHex(), expected.toHex());
            // Starts from the Crypto++ ciphertext, so decryption is measured against the reference
            // as well.
            QCOMPARE(block->decrypt(expected).toHex(), data.toHex());
        }
    }

    // Decrypting with the reader's recipe (code 0: AES-128 keyed with RIPEMD-128 of the password,
    // IV a block of 0xFF), checked against Crypto++.
    void doubleFeedbackAgainstAes()
    {
        const QByteArray password("right");
        QByteArray key(16, '\0');
        // The key is derived with Crypto++ and not with HashDigest(), so this slot also checks how
        // the password becomes a key. The 16-byte digest fills the AES-128 key exactly.
        CryptoPP::RIPEMD128().CalculateDigest(u8(key), u8(password), static_cast<std::size_t>(password.size()));
        const QByteArray iv(16, '\xff');
        // E(IV), the key stream for a partial block that has no whole block before it.
        QByteArray encryptedIv(16, '\0');
        CryptoPP::AES::Encryption(u8(key), 16).ProcessBlock(u8(iv), u8(encryptedIv));
        CryptoPP::AES::Decryption aes(u8(key), 16);
        // D(C) for a single block without any chaining; the xor with the feedback is written out
        // in the comparisons below.
        const auto decryptAes = [&](const QByteArray& block) {
            QByteArray out(16, '\0');
            aes.ProcessBlock(u8(block), u8(out));
            return out;
        };

        // Five bytes: a partial block alone is the input xor E(IV).
        QByteArray five("hello");
        // Decrypts in place and takes the password itself. With 5 bytes no whole block comes
        // first, so the feedback is still the IV and the first 5 bytes of E(IV) are the key
        // stream.
        QVERIFY(DecryptOwnFormatBlock(0, u8(five), 5, password.toStdString()));
        QCOMPARE(five.toHex(), xorBytes(QByteArray("hello"), encryptedIv.left(5)).toHex());

        // Two blocks: the second block's feedback is IV xor C1, not C1 as in CBC.
        const QByteArray c1 = pseudoRandom(16, 1);
        const QByteArray c2 = pseudoRandom(16, 2);
        QByteArray two = c1 + c2;
        QVERIFY(DecryptOwnFormatBlock(0, u8(two), 32, password.toStdString()));
        // The first block looks the same as in CBC: P1 = D(C1) xor IV. It takes the second block
        // to tell the modes apart.
        QCOMPARE(two.left(16).toHex(), xorBytes(decryptAes(c1), iv).toHex());
        // P2 = D(C2) xor IV xor C1. Plain CBC would lack the IV term, and as the IV is all 0xFF,
        // every bit of the block would come out inverted.
        QCOMPARE(two.mid(16).toHex(), xorBytes(xorBytes(decryptAes(c2), iv), c1).toHex());
    }

    // The mode over two whole blocks and a partial one, for every cipher code and block size.
    void doubleFeedbackEveryCode_data()
    {
        QTest::addColumn<int>("code");
        for (int code = 0; code <= 7; ++code)
            QTest::addRow("code %d", code) << code;
    }
    void doubleFeedbackEveryCode()
    {
        QFETCH(int, code);
        const std::string password = "right";
        std::unique_ptr<TCipher> cipher = CreateOwnFormatCipher(static_cast<std::uint16_t>(code));
        QVERIFY(cipher);
        // InitKey() takes the password and a start vector; passing the cipher's own Vector() keeps
        // its default.
        cipher->InitKey(password, cipher->Vector());
        const auto b = static_cast<qsizetype>(cipher->BlockSize());
        const QByteArray iv(b, '\xff');
        // The expectations below are built on this IV, so a changed default vector is reported
        // here first and not as a puzzling mismatch in the plaintext.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(cipher->Vector()), b), iv);
        // Single-block encryption and decryption with the same key. DecryptOwnFormatBlock() gets
        // the code and the password, not this object, so these calls can't disturb the decryption
        // under test.
        const auto e = [&](const QByteArray& in) {
            QByteArray out(b, '\0');
            cipher->EncryptBlock(u8(in), u8(out));
            return out;
        };
        const auto d = [&](const QByteArray& in) {
            QByteArray out(b, '\0');
            cipher->DecryptBlock(u8(in), u8(out));
            return out;
        };

        // Two whole blocks and a tail of 5: 21 bytes for a block size of 8, 37 for 16. The seed
        // depends on the code, so each row has its own data.
        const QByteArray data = pseudoRandom(2 * b + 5, static_cast<std::uint32_t>(code) + 7);
        const QByteArray c1 = data.left(b), c2 = data.mid(b, b), tail = data.mid(2 * b);
        QByteArray plain = data;
        QVERIFY(DecryptOwnFormatBlock(static_cast<std::uint16_t>(code), u8(plain),
                                      static_cast<std::size_t>(plain.size()), password));
        QCOMPARE(plain.left(b).toHex(), xorBytes(d(c1), iv).toHex());
        QCOMPARE(plain.mid(b, b).toHex(), xorBytes(d(c2), xorBytes(iv, c1)).toHex());
        // The feedback has gathered both ciphertext blocks by now: the tail is xored with the
        // first 5 bytes of E(IV xor C1 xor C2). In decryption too, the partial block needs the
        // encrypting direction of the cipher.
        QCOMPARE(plain.mid(2 * b).toHex(), xorBytes(tail, e(xorBytes(xorBytes(iv, c1), c2)).left(tail.size())).toHex());

        // The feedback runs on from one call to the next: two calls decrypt like one.
        std::unique_ptr<TCipher> split = CreateOwnFormatCipher(static_cast<std::uint16_t>(code));
        split->InitKey(password, split->Vector());
        QByteArray chunks = data;
        // Cuts at a block boundary: one block here, then the second block with the tail. If the
        // second call began again at the IV, its first block would lack the xor with C1.
        split->DecryptBuffer(u8(chunks), static_cast<std::size_t>(b));
        split->DecryptBuffer(u8(chunks) + b, static_cast<std::size_t>(chunks.size() - b));
        QCOMPARE(chunks.toHex(), plain.toHex());
    }

    // Codes 0 to 7 have ciphers, and the low byte alone counts. 0x1234 therefore means 0x34, which
    // has none.
    void codesWithoutCipherLeaveTheBytes_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("8") << 0x0008;
        QTest::newRow("255") << 0x00FF;
        QTest::newRow("high byte set, low byte 0x34") << 0x1234;
    }
    // A code without a cipher is not an error: the factory returns null, while
    // DecryptOwnFormatBlock() reports success and leaves the data alone. The reader's fixture with
    // cipher code 8 depends on this.
    void codesWithoutCipherLeaveTheBytes()
    {
        QFETCH(int, code);
        QVERIFY(!CreateOwnFormatCipher(static_cast<std::uint16_t>(code)));
        QByteArray data("left as it is");
        QVERIFY(DecryptOwnFormatBlock(static_cast<std::uint16_t>(code), u8(data), static_cast<std::size_t>(data.size()),
                                      "password"));
        QCOMPARE(data, QByteArray("left as it is"));
    }

    void codesIgnoreTheHighByte()
    {
        const QByteArray data = pseudoRandom(40, 3);
        // Both arrays share the bytes of data until u8() detaches them, so data stays as the
        // unchanged reference for the last check.
        QByteArray low = data, high = data;
        QVERIFY(DecryptOwnFormatBlock(0x0005, u8(low), 40, "pw"));
        QVERIFY(DecryptOwnFormatBlock(0x7705, u8(high), 40, "pw"));
        QCOMPARE(high, low);
        // Without this check the comparison above would also pass if both codes had been treated
        // as having no cipher and both copies left untouched.
        QVERIFY(low != data);
    }

    // Using a cipher before it has a key must raise an exception and not return garbage.
    void notInitialized()
    {
        TCipher_Square cipher;
        std::uint8_t data[16] = {};
        try {
            cipher.DecryptBuffer(data, sizeof data);
            // Reached only if DecryptBuffer() returns. QFAIL records the failure and leaves the
            // slot.
            QFAIL("decrypted without a key");
        } catch (const ownformat::ECipherException& e) {
            // Both the code and the exact text are pinned, including the class name at the start
            // of the message.
            QCOMPARE(e.ErrorCode(), 3);
            QCOMPARE(QString::fromLatin1(e.what()),
                     QStringLiteral("TCipher_Square is not initialized call Init() or InitKey() before."));
        }
    }

    // keySize is the longest key the cipher takes, in bytes; anything beyond it must have no
    // effect.
    void longKeysAreCut_data()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<int>("keySize");
        QTest::newRow("Rijndael") << "TCipher_Rijndael" << 32;
        QTest::newRow("Twofish") << "TCipher_Twofish" << 32;
        QTest::newRow("DES") << "TCipher_1DES" << 8;
        QTest::newRow("Blowfish") << "TCipher_Blowfish" << 56;
        QTest::newRow("Square") << "TCipher_Square" << 16;
    }
    void longKeysAreCut()
    {
        QFETCH(QString, cipher);
        QFETCH(int, keySize);
        // Nine bytes more than the cipher takes; for DES that is 17 bytes, of which 8 count.
        const QByteArray key = pseudoRandom(keySize + 9, 5);
        // DES and Blowfish get an 8-byte block, the others 16. A new row for another cipher with
        // 8-byte blocks has to be added to this condition.
        const QByteArray data = pseudoRandom(cipher == "TCipher_1DES" || cipher == "TCipher_Blowfish" ? 8 : 16, 6);
        // Equal output under the long key and its cut form shows that the surplus bytes were
        // dropped, neither folded into the key nor refused.
        QCOMPARE(makeBlock(cipher, key)->encrypt(data), makeBlock(cipher, key.left(keySize))->encrypt(data));
    }
};

// Runs the slots without an application object, which nothing here needs.
QTEST_APPLESS_MAIN(TestOwnFormatCiphers)
#include "TestOwnFormatCiphers.moc"
