/*
 * Checks the coding of ZIP entry data in both directions, and the traditional ZIP encryption
 * around it. deflateFile runs a source file through DeflateEntryData into memory, and inflateBytes
 * writes such bytes to a file and runs them through InflateEntryData. The main test hands the
 * coded bytes to a Python script that builds the expected stream independently, then decodes
 * unencrypted ones again with inflateBytes. The remaining tests fix single rules: sizes, check
 * values, cancellation, and the errors for sources or streams that do not match what was stated.
 */
#include "archive/ZipEntryCoder.h"

#include "ArchiveTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <string>

using namespace tarvonel;
using namespace archivetest;

namespace {

// Re-deflates the source with Python's zlib chunk by chunk (sync flush, finish on the last) and
// checks the entry data against it: the exact bytes, no zlib header, 00 00 FF FF at every chunk
// boundary, the big-endian Adler-32 at the end; with a password it first decrypts the data with
// the fixture writer's own cipher and checks the CRC bytes of the encryption header.
const char* const kCheckStream = R"(
import sys, zlib
sys.path.insert(0, sys.argv[1])
from make_zip_fixtures import ZipCrypto
src = open(sys.argv[2], 'rb').read()
data = open(sys.argv[3], 'rb').read()
level, chunk, password = int(sys.argv[4]), int(sys.argv[5]), bytes.fromhex(sys.argv[6])
problems = []
crc = zlib.crc32(src)
if password:
    plain = ZipCrypto(password).decrypt(data)
    header, data = plain[:12], plain[12:]
    if header[10] != (crc >> 16) & 0xFF or header[11] != crc >> 24:
        problems.append('header bytes 10-11 are not the high bytes of the CRC')
c = zlib.compressobj(level, zlib.DEFLATED, 15, 8)
expected, bounds = b'', []
for i in range(0, len(src), chunk):
    last = i + chunk >= len(src)
    expected += c.compress(src[i:i + chunk]) + c.flush(zlib.Z_FINISH if last else zlib.Z_SYNC_FLUSH)
    if not last:
        bounds.append(len(expected) - 2)
expected = expected[2:]
# Stored blocks (level 0) are cut where zlib's output space ends, which differs between one
# deflate call per chunk and Python's calls; there the stream is checked by decoding it.
if level == 0:
    d = zlib.decompressobj()
    if d.decompress(b'\x78\x01' + data) != src or not d.eof or d.unused_data:
        problems.append('stream does not decode to the source')
    bounds = [None] * len(bounds)
elif data != expected:
    problems.append('stream differs from zlib')
if data[:1] == b'\x78':
    problems.append('zlib header kept')
for b in filter(None, bounds):
    if data[b - 4:b] != b'\x00\x00\xff\xff':
        problems.append('no sync point at %d' % b)
if data[-4:] != zlib.adler32(src).to_bytes(4, 'big'):
    problems.append('last four bytes are not the Adler-32')
print('; '.join(problems) or 'ok', len(bounds))
)";

// Keeps the sizes and CRC that the coder reports beside the bytes it really wrote, so the tests
// can hold one against the other.
struct Coded
{
    DeflatedEntry entry;
    QByteArray data;
};

// The size is passed apart from the path and not read from the file, which lets a test state a
// wrong one. Errors and cancellation leave as exceptions, so a Coded value is returned only for a
// completed stream.
Coded deflateFile(const QString& path, std::uint64_t size, std::uint8_t level, std::string_view password,
                  const ChunkProgress& progress = {})
{
    const ArchiveFile source = ArchiveFile::openRead(str(path));
    std::string out;
    StringSink sink(out);
    CountingRandom random;
    Coded coded;
    coded.entry = DeflateEntryData(source, size, level, password, sink, random, progress);
    // The length is given because the stream contains zero bytes, at sync points for example,
    // where a C string would end.
    coded.data = QByteArray(out.data(), static_cast<qsizetype>(out.size()));
    return coded;
}

// The data and CRC are filled in for failed decoding too, so a test can look at how much came out
// before the failure.
struct Inflated
{
    DecodeStatus status;
    QByteArray data;
    std::uint32_t crc32;
};

// The data fills the whole file, so the entry starts at offset 0 and is as long as the array. The
// limit plays the part of the uncompressed size stated for the entry. There is no password
// parameter, so encrypted streams can't be decoded through this helper.
Inflated inflateBytes(const QTemporaryDir& dir, const QByteArray& data, std::uint16_t method, std::uint64_t limit)
{
    const QString path = dir.filePath("entry.data");
    writeFile(path, data);
    const ArchiveFile archive = ArchiveFile::openRead(str(path));
    std::string out;
    StringSink sink(out);
    EntryOutput output(sink, limit);
    const DecodeStatus status =
        InflateEntryData(archive, 0, static_cast<std::uint64_t>(data.size()), method, nullptr, output, {});
    return {status, QByteArray(out.data(), static_cast<qsizetype>(out.size())), output.crc32()};
}

} // namespace

class TestZipEntryCoder : public QObject
{
    Q_OBJECT

private slots:
    void crc32CheckValue()
    {
        const auto* text = reinterpret_cast<const std::uint8_t*>("123456789");
        // Crc32Update works on the raw register: the caller supplies the starting value of all
        // ones and inverts the result. CBF43926 is the well-known CRC-32 of these nine digits.
        QCOMPARE(~Crc32Update(0xFFFFFFFFu, text, 9), 0xCBF43926u);
        // Feeding 4 bytes and then 5 must equal feeding 9 at once. An inversion inside the
        // function would break this chaining, on which reading a file in chunks depends.
        QCOMPARE(Crc32Update(Crc32Update(0xFFFFFFFFu, text, 4), text + 4, 5), Crc32Update(0xFFFFFFFFu, text, 9));
    }

    void chunkSizesFollowTheMode()
    {
        // The sizes are 1 MiB for levels 0 and 6, 512 KiB for 1 and 3, and 1.5 MiB for 7 and 9.
        // They decide where sync points fall, so changing one changes the bytes produced and the
        // counts expected in the rows below.
        QCOMPARE(DeflateChunkSize(0), std::size_t(0x100000));
        QCOMPARE(DeflateChunkSize(1), std::size_t(0x80000));
        QCOMPARE(DeflateChunkSize(3), std::size_t(0x80000));
        QCOMPARE(DeflateChunkSize(6), std::size_t(0x100000));
        QCOMPARE(DeflateChunkSize(7), std::size_t(0x180000));
        QCOMPARE(DeflateChunkSize(9), std::size_t(0x180000));
    }

    void streamMatchesZlibChunkByChunk_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("compressible");
        QTest::addColumn<QByteArray>("password");
        // The count is the number of chunks minus one, since the last chunk finishes the stream
        // and is not followed by a sync flush.
        QTest::addColumn<int>("syncPoints");

        QTest::newRow("1 byte") << 1 << 6 << true << QByteArray() << 0;
        // The source fills one chunk exactly, so that chunk is already the last and no sync point
        // follows. One byte more, in the next row, makes a second chunk and one sync point.
        QTest::newRow("0x80000 at mode 1: one chunk") << 0x80000 << 1 << true << QByteArray() << 0;
        QTest::newRow("0x80001 at mode 1: a sync point") << 0x80001 << 1 << true << QByteArray() << 1;
        QTest::newRow("1 MiB + 1 at mode 6") << 0x100001 << 6 << true << QByteArray() << 1;
        QTest::newRow("1.5 MiB + 1 at mode 9") << 0x180001 << 9 << true << QByteArray() << 1;
        QTest::newRow("mode 0: stored blocks") << 0x100001 << 0 << true << QByteArray() << 1;
        // 3 MiB in chunks of 512 KiB make 6 chunks, hence 5 sync points. Random data also covers
        // the case where deflate can't shrink its input.
        QTest::newRow("3 MiB random at mode 1") << 3 * 1024 * 1024 << 1 << false << QByteArray() << 5;
        QTest::newRow("0x80001 with a password") << 0x80001 << 1 << true << QByteArray("s3cret") << 1;
        // The password is given as raw bytes, E4 and F6, that are not valid UTF-8; the key must be
        // derived from them unchanged.
        QTest::newRow("1 byte with a Windows-1252 password") << 1 << 6 << true << QByteArray("p\xE4ss\xF6rd") << 0;
    }
    void streamMatchesZlibChunkByChunk()
    {
        QFETCH(int, size);
        QFETCH(int, level);
        QFETCH(bool, compressible);
        QFETCH(QByteArray, password);
        QFETCH(int, syncPoints);
        if (python().isEmpty())
            QSKIP("python3 is not available");

        QTemporaryDir dir;
        const QByteArray source = patternBytes(size, 7, compressible);
        QVERIFY(writeFile(dir.filePath("source"), source));
        const Coded coded = deflateFile(dir.filePath("source"), static_cast<std::uint64_t>(size),
                                        static_cast<std::uint8_t>(level), password.toStdString());
        QVERIFY(writeFile(dir.filePath("data"), coded.data));
        // The compressed size covers everything written for the entry: the 12-byte encryption
        // header, if there is one, the deflate stream and the 4-byte trailer.
        QCOMPARE(coded.entry.compressedSize, static_cast<std::uint64_t>(coded.data.size()));
        QCOMPARE(coded.entry.uncompressedSize, static_cast<std::uint64_t>(size));

        // The arguments go to the script in the order in which it reads sys.argv[1] to
        // sys.argv[6]. The password travels as hex so that arbitrary bytes survive the command
        // line, and no password becomes an empty string, which the script takes as unencrypted.
        const ToolRun check = runPython(
            kCheckStream, {QStringLiteral(TARVONEL_TEST_DATA "/../tools"), dir.filePath("source"), dir.filePath("data"),
                           QString::number(level), QString::number(DeflateChunkSize(std::uint8_t(level))),
                           QString::fromLatin1(password.toHex())});
        QVERIFY2(check.ok, qPrintable(check.output));
        // The script prints "ok" and its number of chunk boundaries, or the list of problems in
        // place of "ok", so this one comparison checks both the stream and the count.
        QCOMPARE(check.output.trimmed(), QStringLiteral("ok %1").arg(syncPoints));

        if (password.isEmpty()) {
            // Method 8 is right for the level 0 row too: its stored blocks still form a deflate
            // stream.
            const Inflated back = inflateBytes(dir, coded.data, 8, static_cast<std::uint64_t>(size));
            QCOMPARE(back.status, DecodeStatus::Ok);
            QCOMPARE(back.data, source);
            QCOMPARE(back.crc32, coded.entry.crc32);
        }
    }

    void emptySourceIsTheEmptyStream_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("without password") << QByteArray();
        QTest::newRow("with password") << QByteArray("s3cret");
    }
    void emptySourceIsTheEmptyStream()
    {
        QFETCH(QByteArray, password);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("empty"), QByteArray()));
        // All levels must give the same bytes. For level 0 this is not a matter of course, as zlib
        // would write an empty stored block, 01 00 00 FF FF, there.
        for (const std::uint8_t level : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(6), std::uint8_t(9)}) {
            const Coded coded = deflateFile(dir.filePath("empty"), 0, level, password.toStdString());
            QCOMPARE(coded.entry.crc32, 0u);
            // 6 bytes are the stream with its trailer; the encryption header adds 12, which makes
            // 18.
            QCOMPARE(coded.data.size(), password.isEmpty() ? 6 : 18);
            QByteArray stream = coded.data;
            if (!password.isEmpty()) {
                ZipCryptKeys keys = ZipCryptInitKeys(password.toStdString());
                // Decrypts in place and in one go over header and data, because the keys advance
                // with every byte and the data can only be read with the state the header leaves
                // behind.
                ZipCryptDecrypt(keys, reinterpret_cast<std::uint8_t*>(stream.data()),
                                static_cast<std::size_t>(stream.size()));
                // Bytes 10 and 11 hold the high bytes of the CRC, which is 0 for an empty source.
                QCOMPARE(stream.mid(10, 2), QByteArray(2, '\0'));
                stream = stream.mid(12);
            }
            // 03 00 is a final block holding nothing but its end mark, and 00 00 00 01 is the
            // Adler-32 of no data, high byte first.
            QCOMPARE(stream, QByteArray::fromHex("030000000001"));
        }
    }

    // The header check is a quick test and not proof: if one byte is compared, about one wrong
    // password in 256 passes. The second result below therefore hangs on these exact inputs, and
    // changing the source bytes, the passwords or the random source can turn it round.
    void encryptionHeaderChecksThePassword()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("source"), patternBytes(5000, 3, true)));
        const Coded coded = deflateFile(dir.filePath("source"), 5000, 6, "right");
        QVERIFY(writeFile(dir.filePath("data"), coded.data));
        const ArchiveFile archive = ArchiveFile::openRead(str(dir.filePath("data")));
        ZipCryptKeys keys;
        QVERIFY(ReadEncryptionHeader(archive, 0, "right", coded.entry.crc32, keys));
        // The counting source makes this header's check byte differ for "wrong".
        QVERIFY(!ReadEncryptionHeader(archive, 0, "wrong", coded.entry.crc32, keys));
    }

    void sourceThatChangesBetweenTheTwoReadsFails()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("source");
        // 0x90000 bytes are more than one 0x80000 chunk at level 1, so the source is read in two
        // pieces.
        QVERIFY(writeFile(path, patternBytes(0x90000, 5, true)));
        // With a password the CRC is taken in a first pass; the file changes before the second.
        const ChunkProgress changeFile = [&](std::uint64_t done, std::uint64_t) {
            if (done == 0) {
                // ReadWrite opens without truncating, so 7 bytes change while the length stays the
                // same; the difference has to be noticed from the contents. The QFile closes at
                // the end of the block, which puts the new bytes in the file before coding goes
                // on.
                QFile file(path);
                file.open(QIODevice::ReadWrite);
                file.write("CHANGED");
            }
            return true;
        };
        QVERIFY_THROWS_EXCEPTION(IoError, deflateFile(path, 0x90000, 1, "s3cret", changeFile));
    }

    void sourceShorterThanItsSizeFails()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("source"), patternBytes(1000, 5, true)));
        // The file ends one byte before the stated 1001. Accepting that would record a size that
        // the data does not have.
        QVERIFY_THROWS_EXCEPTION(IoError, deflateFile(dir.filePath("source"), 1001, 6, ""));
    }

    void cancelStopsBeforeTheNextChunk()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("source"), patternBytes(0x100000, 5, true)));
        int calls = 0;
        // Returns true on the first call and false on the second. The source makes two chunks at
        // level 1, so the refusal comes while work is left, and the final count of 2 shows that
        // the callback is not asked again.
        const ChunkProgress cancelSecond = [&](std::uint64_t, std::uint64_t) { return ++calls < 2; };
        QVERIFY_THROWS_EXCEPTION(EntryCancelled, deflateFile(dir.filePath("source"), 0x100000, 1, "", cancelSecond));
        QCOMPARE(calls, 2);
    }

    void inflateNeverPassesTheStatedSize()
    {
        QTemporaryDir dir;
        const QByteArray source = patternBytes(300000, 9, true);
        QVERIFY(writeFile(dir.filePath("source"), source));
        const Coded coded = deflateFile(dir.filePath("source"), 300000, 6, "");
        // The stream holds 300000 bytes and the limit is one less, so the very last byte must turn
        // the result into a failure instead of being written or silently dropped.
        const Inflated cut = inflateBytes(dir, coded.data, 8, 299999);
        QCOMPARE(cut.status, DecodeStatus::Failed);
        QVERIFY(cut.data.size() <= 299999);
    }

    void inflateChecksTheAdlerTrailer()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("source"), patternBytes(4000, 9, true)));
        QByteArray data = deflateFile(dir.filePath("source"), 4000, 6, "").data;
        // Flips one bit in the last byte of the trailer. The deflate data before it is intact and
        // decodes to all 4000 bytes, so only comparing the Adler-32 can make this fail.
        data[data.size() - 1] = static_cast<char>(data.back() ^ 1);
        QCOMPARE(inflateBytes(dir, data, 8, 4000).status, DecodeStatus::Failed);
    }

    void methodZeroCopiesOnlyDataOfTheEntrySize_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("size");
        // These six bytes are also the complete empty stream, so decoding them by mistake would
        // give no output. The stored length equals the entry size, 6, and that decides for
        // copying.
        QTest::addColumn<QByteArray>("expected");
        // Raw bytes as long as the entry: copied as they are, even when they look like deflate.
        QTest::newRow("raw bytes") << QByteArray::fromHex("030000000001") << 6 << QByteArray::fromHex("030000000001");
        // A level-0 deflate stream with its trailer is longer than the file: decoded.
        QTest::newRow("level-0 stream") << QByteArray::fromHex("010300fcff616263024d0127") << 3 << QByteArray("abc");
    }
    void methodZeroCopiesOnlyDataOfTheEntrySize()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, size);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const Inflated back = inflateBytes(dir, stored, 0, static_cast<std::uint64_t>(size));
        QCOMPARE(back.status, DecodeStatus::Ok);
        QCOMPARE(back.data, expected);
    }
};

QTEST_APPLESS_MAIN(TestZipEntryCoder)
#include "TestZipEntryCoder.moc"
