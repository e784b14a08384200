/*
 * Checks the blockstream functions, which write a 32-byte header made from the key and then the
 * data in CBC, with no padding. The buffer form and the streamed form must give the same bytes
 * however the source cuts its reads. Decryption compares the header first and reports another key,
 * another cipher or a short input by its result, while read and write errors arrive as IoError.
 * Each call keys the cipher it is given and must leave it wiped, whichever way the call ends, so
 * one object can serve several calls in a row.
 */
#include "crypto/BlockCipherStream.h"
#include "crypto/Errors.h"
#include "crypto/Sha1.h"
#include "common/TestUtil.h"

#include <QTest>

using namespace tarvonel;
using namespace tarvonel::test;

Q_DECLARE_METATYPE(tarvonel::CardCipher)

namespace {

// Builds a 32-byte block key: 20 pattern bytes that depend on the seed, then 0xFF up to the end.
// Equal seeds give equal keys, which the cases rely on when they build the same key twice.
BlockKey keyFrom(unsigned seed)
{
    BlockKey key;
    const std::string bytes = patternBytes(20, seed);
    std::copy(bytes.begin(), bytes.end(), key.bytes.begin());
    std::fill(key.bytes.begin() + 20, key.bytes.end(), 0xFF);
    return key;
}

// Both arrays share one index, so their order must stay in step; roundTrip_data also relies on
// Blowfish being at index 2.
const CardCipher kCiphers[] = {CardCipher::Rijndael, CardCipher::Twofish, CardCipher::Blowfish};
const char* const kNames[] = {"Rijndael", "Twofish", "Blowfish"};

// Serves the first bytes of a text, then fails as a disk read does.
class ReadFailsAfter final : public ByteSource
{
public:
    // Holds a view, not a copy, so the text must outlive the source. A count beyond the end is cut
    // to the text's length.
    ReadFailsAfter(std::string_view data, std::size_t goodBytes) : m_data(data.substr(0, goodBytes)) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size) override
    {
        // Throws where an ordinary source would report its end, so a caller can never take the
        // failure for the end of the data.
        if (m_pos == m_data.size())
            throw IoError("Read error");
        // The last good bytes are still delivered as a short read, and the failure comes with the
        // next call.
        const std::size_t n = std::min(size, m_data.size() - m_pos);
        std::memcpy(buffer, m_data.data() + m_pos, n);
        m_pos += n;
        return n;
    }

private:
    std::string_view m_data;
    std::size_t m_pos = 0;
};

// Takes a number of bytes, then fails as a full disk does.
class WriteFailsAfter final : public ByteSink
{
public:
    explicit WriteFailsAfter(std::size_t goodBytes) : m_left(goodBytes) {}
    void write(const std::uint8_t*, std::size_t size) override
    {
        // A piece that does not fit is refused whole and uses up nothing. With 10 bytes left, a
        // write of 8 leaves 2, and a write of 3 then throws.
        if (size > m_left)
            throw IoError("Write error");
        m_left -= size;
    }

private:
    std::size_t m_left;
};

// Every way a run of the stream can end, well or badly.
enum class StreamRun {
    KeyCheckHeader,
    EncryptBuffer,
    Encrypt,
    EncryptReadError,
    EncryptWriteError,
    DecryptBuffer,
    DecryptBufferWrongKey,
    DecryptBufferShort,
    Decrypt,
    DecryptWrongKey,
    DecryptShort,
    DecryptReadError,
    DecryptWriteError,
};

} // namespace

// Needed for the StreamRun data column; it stands outside the unnamed namespace because the macro
// specialises a Qt template at global scope.
Q_DECLARE_METATYPE(StreamRun)

class TestBlockCipherStream : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<CardCipher>("cipher");
        QTest::addColumn<int>("length");
        for (int c = 0; c < 3; ++c) {
            // The block size in bytes, used to place lengths just below, at and just above one
            // block.
            const int b = c == 2 ? 8 : 16;
            // The lengths around 8192 cross a chunk boundary. 20005 is two chunks plus 3621 bytes,
            // which end in a 5-byte tail for both block sizes.
            for (int length : {0, 1, 5, b - 1, b, b + 1, 8191, 8192, 8193, 20005})
                QTest::addRow("%s %d", kNames[c], length) << kCiphers[c] << length;
        }
    }
    void roundTrip()
    {
        QFETCH(CardCipher, cipher);
        QFETCH(int, length);
        auto c = makeBlockCipher(cipher);
        const BlockKey key = keyFrom(5);
        const std::string plain = patternBytes(std::size_t(length), unsigned(length));

        const std::string file = blockstream::encryptBuffer(*c, key, plain);
        // The tail is masked and not padded, so the file is longer than the text by the header
        // alone, even for an empty text.
        QCOMPARE(file.size(), plain.size() + 32);
        QVERIFY(!c->Initialized());

        // The streamed form over a source that returns short pieces gives the same bytes.
        std::string streamed;
        // Short reads must be gathered before they are encrypted: a partial block in the middle
        // would be masked like a tail and the output would differ from there on.
        TricklingSource trickle(plain, 3);
        StringSink sink(streamed);
        // Starts at zero so that the empty text passes whether or not a report is made.
        std::uint64_t lastProgress = 0;
        blockstream::encrypt(*c, key, trickle, sink, [&](std::uint64_t done) { lastProgress = done; });
        QCOMPARE(streamed, file);
        QCOMPARE(lastProgress, std::uint64_t(plain.size()));

        // Memory on both sides takes the copy-free path, in longer stretches: the same bytes, and a
        // progress report at every chunk boundary.
        std::string direct;
        MemorySource memory(plain);
        StringSink directSink(direct);
        std::vector<std::uint64_t> reports;
        blockstream::encrypt(*c, key, memory, directSink, [&](std::uint64_t done) { reports.push_back(done); });
        QCOMPARE(direct, file);
        std::vector<std::uint64_t> expected;
        // Reports count plain bytes without the header. A text of 20005 gives 8192, 16384 and
        // 20005. The strict comparison keeps a text of exactly 8192 from being expected twice, and
        // an empty text expects no report.
        for (std::uint64_t at = 8192; at < plain.size(); at += 8192)
            expected.push_back(at);
        if (!plain.empty())
            expected.push_back(plain.size());
        QCOMPARE(reports, expected);

        const auto back = blockstream::decryptBuffer(*c, key, file);
        QVERIFY(back.has_value());
        QCOMPARE(std::string(back->view()), plain);

        std::string decrypted;
        // Here the header too arrives in pieces and has to be put together before it can be
        // compared.
        TricklingSource trickleBack(file, 5);
        StringSink backSink(decrypted);
        QVERIFY(blockstream::decrypt(*c, key, trickleBack, backSink));
        QCOMPARE(decrypted, plain);

        std::string decryptedDirect;
        MemorySource memoryBack(file);
        StringSink directBack(decryptedDirect);
        QVERIFY(blockstream::decrypt(*c, key, memoryBack, directBack));
        QCOMPARE(decryptedDirect, plain);
    }

    void tailIsXoredWithEncryptedChain_data()
    {
        QTest::addColumn<CardCipher>("cipher");
        for (int c = 0; c < 3; ++c)
            QTest::newRow(kNames[c]) << kCiphers[c];
    }
    void tailIsXoredWithEncryptedChain()
    {
        QFETCH(CardCipher, cipher);
        auto c = makeBlockCipher(cipher);
        const BlockKey key = keyFrom(9);
        const std::size_t b = std::size_t(c->BlockSize() / 8);
        // Two whole blocks and a tail of 3 bytes, so the chain has moved past the header and the
        // first data block before the tail is masked.
        const std::string plain = patternBytes(2 * b + 3);
        const std::string file = blockstream::encryptBuffer(*c, key, plain);

        // The last whole cipher block is the chaining value; its encryption masks the tail.
        auto ref = makeBlockCipher(cipher);
        ref->Init(key.data(), 256);
        std::string mask(b, '\0');
        // The data starts at 32, so the second block lies at 32 + b and the tail at 32 + 2b: 48
        // and 64 for 16-byte blocks, 40 and 48 for Blowfish.
        ref->EncryptECB(u8(file) + 32 + b, reinterpret_cast<std::uint8_t*>(mask.data()));
        for (std::size_t i = 0; i < 3; ++i)
            QCOMPARE(char(file[32 + 2 * b + i] ^ plain[2 * b + i]), mask[i]);
    }

    void headerIsKeyUnderItself_data() { tailIsXoredWithEncryptedChain_data(); }
    void headerIsKeyUnderItself()
    {
        QFETCH(CardCipher, cipher);
        auto c = makeBlockCipher(cipher);
        const BlockKey key = keyFrom(11);
        const auto header = blockstream::keyCheckHeader(*c, key);
        auto ref = makeBlockCipher(cipher);
        ref->Init(key.data(), 256);
        std::string expected(32, '\0');
        // The reference is the 32 key bytes, encrypted in CBC under that same key from the initial
        // vector.
        ref->EncryptCBC(key.data(), reinterpret_cast<std::uint8_t*>(expected.data()), 32);
        QCOMPARE(std::string(reinterpret_cast<const char*>(header.data()), 32), expected);
        // The header depends on the cipher and the key but not on the data, so every file under
        // one key starts with the same 32 bytes.
        QCOMPARE(blockstream::encryptBuffer(*c, key, "x").substr(0, 32), expected);
        QCOMPARE(blockstream::keyCheckHeader(*c, keyFrom(11)), header);
    }

    void headerMatchesOnlyItsCipherAndKey()
    {
        const BlockKey key = keyFrom(3);
        for (int i = 0; i < 3; ++i) {
            auto writer = makeBlockCipher(kCiphers[i]);
            const std::string file = blockstream::encryptBuffer(*writer, key, "card body");
            for (int j = 0; j < 3; ++j) {
                auto reader = makeBlockCipher(kCiphers[j]);
                // Only the cipher that wrote the file may open it; the other two derive a
                // different header from the same key.
                QCOMPARE(blockstream::decryptBuffer(*reader, key, file).has_value(), i == j);
            }
            auto reader = makeBlockCipher(kCiphers[i]);
            QVERIFY(!blockstream::decryptBuffer(*reader, keyFrom(4), file).has_value());
            // One byte short of the header is refused like a wrong key, by an empty result and not
            // by an exception.
            QVERIFY(!blockstream::decryptBuffer(*reader, key, file.substr(0, 31)).has_value());
        }
    }

    void wrongHeaderWritesNothing()
    {
        auto c = makeBlockCipher(CardCipher::Rijndael);
        const std::string file = blockstream::encryptBuffer(*c, keyFrom(1), "data");
        std::string out;
        MemorySource source(file);
        StringSink sink(out);
        QVERIFY(!blockstream::decrypt(*c, keyFrom(2), source, sink));
        // The header is checked before the first write, so a wrong key leaves the target
        // untouched.
        QVERIFY(out.empty());
    }

    void readErrorIsAFailure()
    {
        auto c = makeBlockCipher(CardCipher::Twofish);
        std::string out;
        FailingSource source(10000);
        StringSink sink(out);
        // The error must reach the caller; if it were taken for the end of the data, a shortened
        // file would pass as complete.
        QVERIFY_THROWS_EXCEPTION(IoError, blockstream::encrypt(*c, keyFrom(1), source, sink));
        QVERIFY(!c->Initialized());
    }

    void cipherIsWipedWhenDone_data()
    {
        QTest::addColumn<CardCipher>("cipher");
        QTest::addColumn<StreamRun>("run");
        const std::pair<const char*, StreamRun> runs[] = {
            {"key-check header", StreamRun::KeyCheckHeader},
            {"encrypt buffer", StreamRun::EncryptBuffer},
            {"encrypt", StreamRun::Encrypt},
            {"encrypt, read error", StreamRun::EncryptReadError},
            {"encrypt, write error", StreamRun::EncryptWriteError},
            {"decrypt buffer", StreamRun::DecryptBuffer},
            {"decrypt buffer, another key", StreamRun::DecryptBufferWrongKey},
            {"decrypt buffer, shorter than the header", StreamRun::DecryptBufferShort},
            {"decrypt", StreamRun::Decrypt},
            {"decrypt, another key", StreamRun::DecryptWrongKey},
            {"decrypt, shorter than the header", StreamRun::DecryptShort},
            {"decrypt, read error in the data", StreamRun::DecryptReadError},
            {"decrypt, write error", StreamRun::DecryptWriteError},
        };
        for (int c = 0; c < 3; ++c) {
            // Each of the 13 endings runs with each of the 3 ciphers, which makes 39 rows.
            for (const auto& [name, run] : runs)
                QTest::addRow("%s, %s", kNames[c], name) << kCiphers[c] << run;
        }
    }
    void cipherIsWipedWhenDone()
    {
        QFETCH(CardCipher, cipher);
        QFETCH(StreamRun, run);
        const BlockKey key = keyFrom(21);
        const std::string plain = patternBytes(3 * blockstream::kChunkSize + 5, 4);
        // Made with a cipher of its own, so the object under test has not yet been through any
        // run.
        const std::string file = blockstream::encryptBuffer(*makeBlockCipher(cipher), key, plain);

        auto c = makeBlockCipher(cipher);
        // Keyed before the run, so that a run that ends before keying the cipher itself shows too.
        const BlockKey before = keyFrom(22);
        c->Init(before.data(), 256);
        std::string out;
        StringSink sink(out);
        MemorySource whole(file);
        MemorySource short31(std::string_view(file).substr(0, 31));
        MemorySource plainSource(plain);
        // A point in the encrypted file past the header and the first chunk, so that a failure
        // there comes while the cipher is keyed and in use.
        const std::size_t afterFirstChunk = blockstream::kHeaderSize + blockstream::kChunkSize + 7;
        switch (run) {
        case StreamRun::KeyCheckHeader:
            blockstream::keyCheckHeader(*c, key);
            break;
        case StreamRun::EncryptBuffer:
            QCOMPARE(blockstream::encryptBuffer(*c, key, plain), file);
            break;
        case StreamRun::Encrypt:
            blockstream::encrypt(*c, key, plainSource, sink);
            QCOMPARE(out, file);
            break;
        case StreamRun::EncryptReadError: {
            // The plain text has no header, so the limit is counted from its first data byte.
            ReadFailsAfter source(plain, blockstream::kChunkSize + 7);
            QVERIFY_THROWS_EXCEPTION(IoError, blockstream::encrypt(*c, key, source, sink));
            break;
        }
        case StreamRun::EncryptWriteError: {
            // The encrypted output does include the header, so header and first chunk fit before a
            // write fails.
            WriteFailsAfter failing(afterFirstChunk);
            QVERIFY_THROWS_EXCEPTION(IoError, blockstream::encrypt(*c, key, plainSource, failing));
            break;
        }
        case StreamRun::DecryptBuffer: {
            const auto back = blockstream::decryptBuffer(*c, key, file);
            QVERIFY(back);
            QCOMPARE(std::string(back->view()), plain);
            break;
        }
        case StreamRun::DecryptBufferWrongKey:
            // This key is neither the one that wrote the file nor the one loaded beforehand.
            QVERIFY(!blockstream::decryptBuffer(*c, keyFrom(23), file));
            break;
        case StreamRun::DecryptBufferShort:
            QVERIFY(!blockstream::decryptBuffer(*c, key, std::string_view(file).substr(0, 31)));
            break;
        case StreamRun::Decrypt:
            QVERIFY(blockstream::decrypt(*c, key, whole, sink));
            QCOMPARE(out, plain);
            break;
        case StreamRun::DecryptWrongKey:
            QVERIFY(!blockstream::decrypt(*c, keyFrom(23), whole, sink));
            break;
        case StreamRun::DecryptShort:
            QVERIFY(!blockstream::decrypt(*c, key, short31, sink));
            break;
        case StreamRun::DecryptReadError: {
            ReadFailsAfter source(file, afterFirstChunk);
            QVERIFY_THROWS_EXCEPTION(IoError, blockstream::decrypt(*c, key, source, sink));
            break;
        }
        case StreamRun::DecryptWriteError: {
            // Decryption writes plain bytes only, so the header is left out of this limit.
            WriteFailsAfter failing(blockstream::kChunkSize + 7);
            QVERIFY_THROWS_EXCEPTION(IoError, blockstream::decrypt(*c, key, whole, failing));
            break;
        }
        }
        QVERIFY(!c->Initialized());
        std::uint8_t block[16] = {};
        // Tries a real operation as well, so the check does not rest on the Initialized flag
        // alone.
        QVERIFY_THROWS_EXCEPTION(Exception, c->EncryptECB(block, block));
    }

    void knownHeaderForAbcde()
    {
        // Block key of the Master Key "abcde".
        BlockKey key;
        // 20 bytes, completed with 0xFF like the keys from keyFrom.
        const std::string digest = fromHex("894830e1511555a8c8ece5528b2499e8eda6cb16");
        std::copy(digest.begin(), digest.end(), key.bytes.begin());
        std::fill(key.bytes.begin() + 20, key.bytes.end(), 0xFF);
        TDCP_rijndael aes;
        // A fixed result pins the header format itself. A change made alike to encryption and
        // decryption would still pass the round trips, but not this case.
        const auto header = blockstream::keyCheckHeader(aes, key);
        // Lower-cased so that the comparison does not depend on the letter case BytesToHex uses.
        QCOMPARE(QString::fromStdString(BytesToHex(header.data(), 32)).toLower(),
                 QString("a9212aa269e2a986bfb40d099f59d6ef1e3d2d072cbc9c42cabeeb4751562174"));
    }
};

QTEST_APPLESS_MAIN(TestBlockCipherStream)
#include "TestBlockCipherStream.moc"
