/*
 * Checks how TEncodedStream stores bytes on disk and how the list functions in lines build on it.
 * Cases that write files do so in a fresh temporary folder: the raw helpers show or plant the
 * stored bytes, while loadEncoded and saveEncoded go through the coding. A slot ending in _data
 * fills a table, and Qt Test runs the slot of the same name once per row.
 */
#include "crypto/EncodedStream.h"
#include "common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// Returns the stored bytes without decoding them. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string readRaw(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// On failure QVERIFY returns from this helper alone, so the calling test keeps running.
void writeRaw(const QString& path, const std::string& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

} // namespace

class TestEncodedStream : public QObject
{
    Q_OBJECT

private slots:
    void loadsLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("no break at the end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("empty lines") << QByteArray("\r\n\r\nx\r\n") << QStringList{"", "", "x"};
        // The explicit length 9 keeps the bytes after the NUL; without it QByteArray would stop
        // there and the loader would never meet c and d.
        QTest::newRow("NUL ends the text") << QByteArray("a\r\nb\0c\r\nd", 9) << QStringList{"a", "b"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void loadsLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath("list.lxd");
        writeRaw(path, TEncodedStream::Encode(text.toStdString()));
        QStringList loaded;
        for (const auto& line : lines::loadEncoded(path.toStdString()))
            loaded << QString::fromStdString(line);
        QCOMPARE(loaded, lines);
    }

    void everyByteRoundTripsShifted()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("bytes").toStdString();
        std::string all;
        for (int i = 0; i < 256; ++i)
            all += char(i);
        {
            // The inner block destroys the stream after Commit, before the file is read back
            // below.
            TEncodedStream out(path, TEncodedStream::Mode::Create);
            QCOMPARE(out.Write(u8(all), all.size()), all.size());
            out.Commit();
        }
        const std::string raw = readRaw(QString::fromStdString(path));
        QCOMPARE(raw.size(), std::size_t(256));
        // Stored bytes are shifted by twice KeyByte(), modulo 256: were it 3, byte 255 would be
        // stored as 261 - 256 = 5.
        for (int i = 0; i < 256; ++i)
            QCOMPARE(std::uint8_t(raw[i]), std::uint8_t(i + 2 * TEncodedStream::KeyByte()));

        TEncodedStream in(path, TEncodedStream::Mode::OpenRead);
        // The buffer is 44 bytes larger than the file, so Read must report the 256 bytes it got,
        // not the 300 asked for.
        std::string back(300, '\0');
        QCOMPARE(in.Read(reinterpret_cast<std::uint8_t*>(back.data()), back.size()), std::size_t(256));
        QCOMPARE(back.substr(0, 256), all);
    }

    void savedListIsItsTextExactly_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("size");
        // A line costs its length plus a two-byte break, the last line included: 4 + 2 + 4 + 2 =
        // 12.
        QTest::newRow("two lines") << QStringList{"casa", "cane"} << 12;
        QTest::newRow("an empty line") << QStringList{""} << 2;
        QTest::newRow("no lines") << QStringList{} << 0;
    }
    void savedListIsItsTextExactly()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, size);
        QTemporaryDir dir;
        const std::string path = dir.filePath("words.lxd").toStdString();
        std::vector<std::string> list;
        for (const auto& l : lines)
            list.push_back(l.toStdString());
        lines::saveEncoded(path, list);
        QCOMPARE(int(QFileInfo(QString::fromStdString(path)).size()), size);
        QCOMPARE(lines::loadEncoded(path), list);
    }

    void missingFileCannotBeOpened()
    {
        QVERIFY_THROWS_EXCEPTION(IoError, TEncodedStream("/nonexistent/folder/file", TEncodedStream::Mode::OpenRead));
        QVERIFY_THROWS_EXCEPTION(IoError, TEncodedStream("/nonexistent/folder/file", TEncodedStream::Mode::Create));
    }

    // A failed save must leave the existing file as it was. Hitting the limit raises SIGXFSZ,
    // which by default ends the process; once ignored, the write fails with an error that must
    // surface as IoError.
    void shortWriteIsAnErrorAndKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("pack.pkg").toStdString();
        lines::saveEncoded(path, {"old"});
        const std::string before = readRaw(QString::fromStdString(path));

        // A file-size limit makes the write stop short.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // The list needs 100 * (18 + 2) = 2000 bytes, far past this limit. Just the soft limit is
        // lowered, so the old value can be set again.
        small.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &small);
        bool failed = false;
        try {
            lines::saveEncoded(path, std::vector<std::string>(100, "a long enough line"));
        } catch (const IoError&) {
            failed = true;
        }
        // Restored before the checks, since a failing QVERIFY returns at once and would leave the
        // limit on for later slots.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(failed);
        QCOMPARE(readRaw(QString::fromStdString(path)), before);
        // A leftover file with a visible name would show up as a second entry.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"pack.pkg"});
    }

    void joinSplitRoundTrip()
    {
        // The byte \xe8 is not valid UTF-8 on its own, so lines must be handled as plain bytes;
        // the empty entry must survive too.
        const std::vector<std::string> list = {"uno", "", "tre \xe8", "quattro"};
        QCOMPARE(lines::split(lines::join(list)), list);
        QCOMPARE(lines::join({}), std::string());
    }
};

QTEST_GUILESS_MAIN(TestEncodedStream)
#include "TestEncodedStream.moc"
