/*
 * Checks the key-file format in memory first, then the layer that reads and writes it on disk. A
 * secret goes through Encode, which ties it to the bytes of a path, and must come back from Decode
 * under that same path; other paths, damaged bytes and short texts must give a status and no
 * secret. Several tests take the layers apart by hand, with the block cipher outside and the
 * string cipher inside. The disk tests pass a lambda in place of the file dialog and read the
 * messages from fakes, so a test can compare the texts shown to the user.
 */
#include "card/KeyFile.h"
#include "ui/KeyFileDialogs.h"

#include "common/TestUtil.h"
#include "crypto/StringCipher.h"
#include "platform/ByteIo.h"
#include "appdata/LanguageFakes.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"

#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tarvonel;
using tarvonel::test::toHex;

namespace {

// A dictionary of three words per letter, or only the files named in `present`.
WordFileReader fixedWords(std::vector<int> present = {})
{
    // Captured by value, because the returned reader is called after fixedWords has ended and its
    // parameter is gone.
    return [present](int dictionary, int letter) -> std::vector<std::string> {
        // Files are numbered 26 to a dictionary: dictionary 2, letter 25 (z) is file 2 * 26 + 25 =
        // 77.
        const int file = dictionary * 26 + letter;
        // An empty list means that each file exists; otherwise a file that is not listed yields no
        // words, as a missing one would.
        if (!present.empty() && std::find(present.begin(), present.end(), file) == present.end())
            return {};
        // The word shows which file it came from: letter 25 of dictionary 2 gives the stem "z2"
        // and the words "z2uno", "z2due" and "z2tre".
        const std::string stem = std::string(1, static_cast<char>('a' + letter)) + std::to_string(dictionary);
        return {stem + "uno", stem + "due", stem + "tre"};
    };
}

// A file that cannot be opened reads as empty, so a caller that needs to tell the two apart must
// check the size or the content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QtTest macros return from this helper only: a failure is recorded, but the calling test runs
// on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Borrows the bytes without copying them, so the array must outlive the view. The length comes
// from the array, which keeps a NUL inside a secret.
std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The message stack that the file layer reports to, with fakes at its ends. The order of the
// members matters: they are built from top to bottom, and sounds takes player while messages takes
// language, boxes and sounds.
struct Messages
{
    testing::FakeSoundPlayer player;
    testing::FakeMessageBoxes boxes;
    LanguageTable language;
    EventSounds sounds{OptionReader{}, player};
    StandardMessages messages{language, boxes, sounds};

    // Texts of the boxes in the order they were shown; an empty list means that the user was told
    // nothing.
    QStringList texts() const
    {
        QStringList all;
        for (const auto& shown : boxes.shown)
            all.append(shown.text);
        return all;
    }
};

// Shown both for a file that does not decode under its path and for one with too few lines; the
// readerCases rows tell the two apart by what happens to the field.
const QString kNotAccepted = QStringLiteral("Attenzione: Tarvonel non accetta questo file!");

// With 40 hex characters of digest in front, this path makes a key of 40 + 99 = 139 bytes, past
// 128.
const QByteArray kLongPath99 =
    "/home/utente/Documenti riservati/Chiavi delle schede/Banca e posta/2024/copia di riserva/chiave.qkf";
// The three literals join into one path without a break; the key becomes 40 + 226 = 266 bytes,
// past 256.
const QByteArray kLongPath226 =
    "/home/utente/Documenti riservati/Chiavi delle schede/Banca e posta/2024/copia di riserva/"
    "una cartella dal nome molto lungo per provare le chiavi/un'altra cartella ancora piu' lunga/"
    "e infine la chiave della scheda personale.qkf";

} // namespace

// QtTest runs each private slot as a test, and a slot whose name ends in _data fills the table of
// rows for the slot it is named after. The tests share no members, so each one builds its own file
// and they can run in any order.
class TestKeyFile : public QObject
{
    Q_OBJECT

private slots:
    // Block keys and headers; the long paths (from tests/tools/make_card_fixture.py --long-inputs)
    // make a key-file key H + F longer than 128 and than 256 bytes.
    void knownAnswer_data()
    {
        // The column names and types must match the QFETCH lines of the test, which look them up
        // by name at run time.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("blockKey");
        QTest::addColumn<QByteArray>("header");
        // The block key is 32 bytes written as 64 hex digits: 20 bytes that depend on the path,
        // then 12 bytes of FF.
        QTest::newRow("short path") << QByteArray("/home/u/miascheda.qkf")
                                    << QByteArray("e99eecd6c7576025f453242aeec78c923c617534ffffffffffffffffffffffff")
                                    << QByteArray("7fadf135dcc2c6a1600688d5678c415ad477abb8b18f98e55430ffa38816639f");
        QTest::newRow("path of 99 bytes")
            << kLongPath99 << QByteArray("738709c7d323dc23999ebe601a4efda392b1c75dffffffffffffffffffffffff")
            << QByteArray("23cb4804d1bff23be55fa880f50101349457d8df8e76b4e6ccb8b2a93c3abc6a");
        QTest::newRow("path of 226 bytes")
            << kLongPath226 << QByteArray("826a064739d33fd3b21ecd2ea66c2bd0ec0757e1ffffffffffffffffffffffff")
            << QByteArray("6fc29bd118fa067b0a33a7891de39a3af5ced3d708ed04d5391ea104d5f28b04");
    }
    void knownAnswer()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, blockKey);
        QFETCH(QByteArray, header);
        // Both results depend on the path alone; no secret or random source goes in, which is why
        // fixed values can be expected.
        const BlockKey key = keyfile::KeyFileBlockKey(view(path));
        QCOMPARE(QByteArray::fromStdString(toHex(std::string_view(reinterpret_cast<const char*>(key.data()), 32))),
                 blockKey);
        const blockstream::Header computed = keyfile::KeyCheckHeader(view(path));
        QCOMPARE(QByteArray::fromStdString(
                     toHex(std::string_view(reinterpret_cast<const char*>(computed.data()), computed.size()))),
                 header);
    }

    // Key files of the independent writer for long paths read back to their secret, and only under
    // their own path.
    void independentKeyFilesOfLongPaths_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("path of 99 bytes") << kLongPath99 << "keyfile-path-99-bytes.qkf";
        QTest::newRow("path of 226 bytes") << kLongPath226 << "keyfile-path-226-bytes.qkf";
    }
    void independentKeyFilesOfLongPaths()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, fixture);
        // Guards the purpose of the test: 40 characters of digest and 88 of path make exactly 128,
        // so only a longer path takes the key beyond that length.
        QCOMPARE(path.size() > 88, true);
        const QByteArray bytes = readAll(QStringLiteral(TARVONEL_TEST_DATA "/card/") + fixture);
        // 32 bytes of header and 600 of encrypted text. A fixture that cannot be opened reads as
        // empty and stops here, before Decode could blame the path.
        QCOMPARE(bytes.size(), 632);
        const keyfile::Decoded decoded = keyfile::Decode(view(path), view(bytes));
        QCOMPARE(decoded.status, keyfile::Decoded::Status::Ok);
        QCOMPARE(decoded.secret.view(), std::string_view("Segreto della scheda #1"));
        // One byte less at the end of a long path must still change the key; a key cut off at 128
        // or 256 bytes would not notice it.
        const QByteArray shorter = path.left(path.size() - 1);
        QCOMPARE(keyfile::Decode(view(shorter), view(bytes)).status, keyfile::Decoded::Status::NotAccepted);
    }

    // The secrets range from one character to 40, and include bytes above 7F and blanks at both
    // ends, which a trim or a character conversion would alter.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("secret");
        QTest::newRow("one character") << QByteArray("/home/u/miascheda.qkf") << QByteArray("x");
        QTest::newRow("40 characters") << QByteArray("/home/u/miascheda.qkf")
                                       << QByteArray("Ab1!Ab1!Ab1!Ab1!Ab1!Ab1!Ab1!Ab1!Ab1!Ab1!");
        QTest::newRow("Windows-1252 and blanks")
            << QByteArray("/home/u/chiavi/a b.qkf") << QByteArray(" \xe8\x80 p\xe0ss ");
        // The accented letter takes two bytes, C3 A9; the path is used as bytes, not as
        // characters.
        QTest::newRow("UTF-8 path") << QByteArray("/home/u/perch\xc3\xa9/k.qkf") << QByteArray("segreto");
    }

    void roundTrip()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, secret);
        const std::string bytes = keyfile::Encode(view(path), view(secret), systemRandom(), fixedWords());
        const blockstream::Header header = keyfile::KeyCheckHeader(view(path));
        // The first 32 bytes can be computed from the path without the secret, so they are the
        // same for each file written under that path.
        QCOMPARE(bytes.substr(0, 32), std::string(reinterpret_cast<const char*>(header.data()), 32));
        const keyfile::Decoded decoded = keyfile::Decode(view(path), bytes);
        QCOMPARE(decoded.status, keyfile::Decoded::Status::Ok);
        QCOMPARE(decoded.secret.view(), view(secret));
    }

    // The chaff words are drawn anew for each file, so the same path and secret give different
    // bytes. The header depends on the path only, which puts the difference after byte 32.
    void twoWritesDifferAndBothRead()
    {
        const std::string path = "/home/u/miascheda.qkf";
        const std::string first = keyfile::Encode(path, "segreto", systemRandom(), fixedWords());
        const std::string second = keyfile::Encode(path, "segreto", systemRandom(), fixedWords());
        QVERIFY(first != second);
        QCOMPARE(keyfile::Decode(path, first).secret.view(), std::string_view("segreto"));
        QCOMPARE(keyfile::Decode(path, second).secret.view(), std::string_view("segreto"));
    }

    // The text: 20 chaff words, the secret, 20 chaff words, each line followed by CR LF, as string-cipher
    // text under H followed by F; the file is 32 bytes longer than that text.
    void textLayout()
    {
        const std::string path = "/home/u/miascheda.qkf";
        const std::string file = keyfile::Encode(path, "segreto", systemRandom(), fixedWords());
        // Undoes by hand what Encode did, outer layer first: the block cipher under the key made
        // from the path, then the string cipher under digest and path.
        TDCP_rijndael cipher;
        std::string c(file.size() - 32, '\0');
        blockstream::begin(cipher, keyfile::KeyFileBlockKey(path));
        // Decryption starts at byte 32 with a freshly set up cipher; the header is neither
        // decrypted nor used for chaining.
        cipher.DecryptCBC(reinterpret_cast<const std::uint8_t*>(file.data()) + 32,
                          reinterpret_cast<std::uint8_t*>(c.data()), c.size());
        cipher.Wipe();
        TLbRijndael lbrd(cmCBC, ks256);
        // The digest comes first and the path follows without a separator; the other order would
        // give another key.
        lbrd.GenerateKey(keyfile::PathDigestHex(path) + path);
        const SecureString text = lbrd.DecryptString(c);
        // Splitting after each LF leaves the CR at the end of every line, which the loop checks
        // and then removes.
        const QList<QByteArray> lines = QByteArray(text.data(), static_cast<qsizetype>(text.size())).split('\n');
        QCOMPARE(lines.size(), 42); // 41 lines ended by CR LF, and nothing after the last one
        QVERIFY(lines.last().isEmpty());
        for (int i = 0; i < 41; ++i) {
            QVERIFY(lines[i].endsWith('\r'));
            const QByteArray line = lines[i].chopped(1);
            // Index 20 is the 21st line: 0 to 19 are chaff, 20 is the secret and 21 to 40 are
            // chaff again.
            if (i == 20)
                QCOMPARE(line, QByteArray("segreto"));
            else
                QVERIFY(line.endsWith("uno") || line.endsWith("due") || line.endsWith("tre"));
        }
    }

    // Each row changes the path and leaves the file's bytes alone, as a rename or a copy would.
    void otherPathIsNotAccepted_data()
    {
        QTest::addColumn<QByteArray>("readPath");
        QTest::newRow("renamed") << QByteArray("/home/u/altra.qkf");
        QTest::newRow("copied to another folder") << QByteArray("/tmp/miascheda.qkf");
        QTest::newRow("letter case") << QByteArray("/home/u/MiaScheda.qkf");
        // It leads to the same file on disk, but the key is made from the path as spelled, and the
        // path is not normalised first.
        QTest::newRow("other form of the path") << QByteArray("/home/u/./miascheda.qkf");
    }

    void otherPathIsNotAccepted()
    {
        QFETCH(QByteArray, readPath);
        const std::string bytes = keyfile::Encode("/home/u/miascheda.qkf", "segreto", systemRandom(), fixedWords());
        QCOMPARE(keyfile::Decode(view(readPath), bytes).status, keyfile::Decoded::Status::NotAccepted);
    }

    // With all 32 header bytes inverted the secret still comes back: Decode skips the header by
    // its length and does not compare it with KeyCheckHeader.
    void headerIsPassedOver()
    {
        const std::string path = "/home/u/miascheda.qkf";
        std::string bytes = keyfile::Encode(path, "segreto", systemRandom(), fixedWords());
        for (std::size_t i = 0; i < 32; ++i)
            bytes[i] = static_cast<char>(~bytes[i]);
        QCOMPARE(keyfile::Decode(path, bytes).secret.view(), std::string_view("segreto"));
    }

    void textFollowedByCrLfIsAccepted()
    {
        const std::string path = "/home/u/miascheda.qkf";
        // Builds the same 20 + 1 + 20 lines as Encode, but by hand, and passes them to
        // EncodeLines.
        std::vector<SecureString> lines;
        AddRandomDictionaryWords(lines, systemRandom(), fixedWords());
        lines.emplace_back("segreto");
        AddRandomDictionaryWords(lines, systemRandom(), fixedWords());
        // The same file written with CR LF after the string-cipher text: encrypt C + CR LF as one stream.
        const std::string plain = keyfile::EncodeLines(path, lines, systemRandom());
        TDCP_rijndael cipher;
        // c receives the string-cipher text, the layer between the file and the lines; the line
        // break has to be added to it there, not to the finished file.
        std::string c(plain.size() - 32, '\0');
        blockstream::begin(cipher, keyfile::KeyFileBlockKey(path));
        cipher.DecryptCBC(reinterpret_cast<const std::uint8_t*>(plain.data()) + 32,
                          reinterpret_cast<std::uint8_t*>(c.data()), c.size());
        cipher.Wipe();
        // The cipher was wiped above, so the block key is passed in again. Decode must drop the
        // two extra bytes before it undoes the string cipher.
        const std::string withBreak = blockstream::encryptBuffer(cipher, keyfile::KeyFileBlockKey(path), c + "\r\n");
        QCOMPARE(keyfile::Decode(path, withBreak).secret.view(), std::string_view("segreto"));
    }

    void damaged_data()
    {
        // Each row sets either cut or flip and leaves the other at -1. The first rows stand on
        // both sides of the header's length, 31 and 32 bytes.
        QTest::addColumn<int>("cut");  // bytes kept, -1 for all
        QTest::addColumn<int>("flip"); // byte inverted, -1 for none
        QTest::addColumn<int>("status");
        QTest::newRow("empty") << 0 << -1 << int(keyfile::Decoded::Status::NotAccepted);
        QTest::newRow("shorter than the header") << 31 << -1 << int(keyfile::Decoded::Status::NotAccepted);
        // With exactly 32 bytes there is a header and an empty text. Nothing fails to decrypt, but
        // no 21st line exists, hence the other status.
        QTest::newRow("header alone") << 32 << -1 << int(keyfile::Decoded::Status::TooFewLines);
        // Leaves 100 - 32 = 68 bytes of encrypted text.
        QTest::newRow("cut in the text") << 100 << -1 << int(keyfile::Decoded::Status::NotAccepted);
        // Byte 40 is the ninth byte after the header. A change below 32 would not be noticed, as
        // headerIsPassedOver shows.
        QTest::newRow("byte changed") << -1 << 40 << int(keyfile::Decoded::Status::NotAccepted);
    }

    void damaged()
    {
        QFETCH(int, cut);
        QFETCH(int, flip);
        QFETCH(int, status);
        const std::string path = "/home/u/miascheda.qkf";
        std::string bytes = keyfile::Encode(path, "segreto", systemRandom(), fixedWords());
        // The cut comes before the flip, so a row that set both would need a flip position inside
        // the bytes kept.
        if (cut >= 0)
            bytes.resize(static_cast<std::size_t>(cut));
        if (flip >= 0)
            bytes[static_cast<std::size_t>(flip)] = static_cast<char>(~bytes[static_cast<std::size_t>(flip)]);
        const keyfile::Decoded decoded = keyfile::Decode(path, bytes);
        QCOMPARE(int(decoded.status), status);
        // A caller that looks at the secret without the status must find nothing, whichever way
        // decoding failed.
        QVERIFY(decoded.secret.empty());
    }

    // The secret is found by its position, the 21st line. Twenty lines decrypt well but hold no
    // such line, one short of the smallest text that does.
    void fewerThan21Lines()
    {
        const std::string path = "/home/u/miascheda.qkf";
        std::vector<SecureString> lines(20, SecureString(std::string_view("parola")));
        const keyfile::Decoded decoded = keyfile::Decode(path, keyfile::EncodeLines(path, lines, systemRandom()));
        QCOMPARE(decoded.status, keyfile::Decoded::Status::TooFewLines);
    }

    // The text is made of lines, and the secret is found by counting them. A line break inside the
    // secret would split it and move the lines after it.
    void secretThatCannotBeStored_data()
    {
        QTest::addColumn<QByteArray>("secret");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("CR") << QByteArray("ab\rcd");
        QTest::newRow("LF") << QByteArray("ab\ncd");
        // The length is given because a literal without it would end at the NUL and test the plain
        // secret "ab".
        QTest::newRow("NUL") << QByteArray("ab\0cd", 5);
    }

    void secretThatCannotBeStored()
    {
        QFETCH(QByteArray, secret);
        QVERIFY_THROWS_EXCEPTION(KeyFileError,
                                 keyfile::Encode("/home/u/k.qkf", view(secret), systemRandom(), fixedWords()));
    }

    // Draws that meet missing or empty word files are made again: one file left still gives 20 words.
    void missingWordFilesAreDrawnAgain()
    {
        std::vector<SecureString> lines;
        // Only file 77 exists, dictionary 2 and letter z. Nearly all draws miss it, and none of
        // the misses may count towards the 20 words.
        AddRandomDictionaryWords(lines, systemRandom(), fixedWords({2 * 26 + 25}));
        QCOMPARE(lines.size(), std::size_t(20));
        for (const SecureString& word : lines)
            QVERIFY(word.view().starts_with("z2"));
    }

    void noWordFileIsAFailure()
    {
        std::vector<SecureString> lines;
        // Each file exists but holds only empty words. Drawing again can never succeed here, so
        // the function must give up with an exception instead of looping.
        const WordFileReader none = [](int, int) { return std::vector<std::string>{"", ""}; };
        QVERIFY_THROWS_EXCEPTION(KeyFileError, AddRandomDictionaryWords(lines, systemRandom(), none));
    }

    // The file layer: the save and open dialogs, mode 0600, the messages.
    void writeThenReadThroughTheDialogs()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("miascheda.qkf"));
        Messages m;
        // The lambda takes the place of the save dialog and returns the chosen path; no window
        // opens in this test.
        QVERIFY(WriteKeyFile(
            "segreto", [&] { return path; }, systemRandom(), fixedWords(), m.messages));
        QVERIFY(m.boxes.shown.isEmpty());
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits. A file created with the usual 0666 and a umask of 022
        // would show 0644 here, readable by others.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));

        // The same path has to be returned for reading, since it is part of the key.
        const KeyFileReading reading = ReadKeyFile([&] { return path; }, m.messages);
        QCOMPARE(reading.change, KeyFileFieldChange::Replace);
        QCOMPARE(reading.secret.view(), std::string_view("segreto"));
    }

    // Three ways in which no file is written. The first two are silent, because there is nothing
    // to save or the user backed out; only a secret that the format refuses brings up a message.
    void writerCases_data()
    {
        QTest::addColumn<QByteArray>("secret");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty field: nothing") << QByteArray() << false << QStringList();
        QTest::newRow("cancelled dialog") << QByteArray("segreto") << true << QStringList();
        QTest::newRow("line break refused")
            << QByteArray("seg\nreto") << false << QStringList{QStringLiteral("Impossibile eseguire l'operazione!")};
    }

    void writerCases()
    {
        QFETCH(QByteArray, secret);
        QFETCH(bool, cancel);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("k.qkf"));
        Messages m;
        // An empty path is how the dialog reports that it was cancelled.
        QVERIFY(!WriteKeyFile(
            view(secret), [&] { return cancel ? QString() : path; }, systemRandom(), fixedWords(), m.messages));
        QCOMPARE(m.texts(), messages);
        QVERIFY(!QFile::exists(path));
    }

    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("miascheda.qkf"));
        Messages m;
        // The first write must succeed and stay silent: the same m is used again below, where
        // exactly one message is expected.
        QVERIFY(WriteKeyFile(
            "vecchio", [&] { return path; }, systemRandom(), fixedWords(), m.messages));
        const QByteArray old = readAll(path);

        // A file size limit below the new file's size makes the write fail, whoever runs the test.
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // The default action of SIGXFSZ ends the process. When it is ignored, the write over the
        // limit returns an error that the code under test can handle.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
        // without special rights.
        tight.rlim_cur = 64;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        // The result is kept and checked later, because a failing QVERIFY returns at once and
        // would leave the limit in place for the tests that follow.
        const bool written = WriteKeyFile(
            "nuovo", [&] { return path; }, systemRandom(), fixedWords(), m.messages);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // The limit is lifted before the handler is put back; in the other order a write in
        // between could still end the process.
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!written);
        QCOMPARE(m.texts(), QStringList{QStringLiteral("Impossibile eseguire l'operazione!")});
        QCOMPARE(readAll(path), old);
        // The folder lists just the old file, so the failed attempt left no partial file beside
        // it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("miascheda.qkf")});
    }

    // The save dialog names the file "miascheda.qkf" by default and says what the file can do.
    void saveDialog()
    {
        LanguageTable italian;
        QString title, note, suffix;
        // Queued before the dialog opens, because the call below blocks until it closes; the timer
        // then fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            title = dialog->windowTitle();
            suffix = dialog->defaultSuffix();
            // If the label is missing, note stays empty and the check on its text fails after the
            // dialog has closed.
            if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("Lab_keyFileNote")))
                note = label->text();
            // Ends the blocking call; a rejected dialog must yield an empty path.
            dialog->reject();
        });
        // The first call builds the chooser and the second one runs it, the same kind of callable
        // that WriteKeyFile takes.
        QVERIFY(KeyFileSaveDialog(nullptr, italian)().isEmpty());
        QCOMPARE(title, QStringLiteral("Salva file della master key con nome..."));
        QCOMPARE(suffix, QStringLiteral("qkf"));
        QVERIFY(note.contains(QStringLiteral("senza digitare la Master Key")));
    }

    // Keep leaves the field as the user had it and Clear empties it. Of these rows only the file
    // with too few lines clears it, and no row yields a secret.
    void readerCases_data()
    {
        QTest::addColumn<QString>("openAs"); // file name the reader is given
        // "key", "short" (20 lines), "none" (no file), "fifo" (a named pipe), "folder"
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("messages");
        const QStringList notAccepted{kNotAccepted};
        QTest::newRow("copied file") << QStringLiteral("copia.qkf") << QStringLiteral("key")
                                     << int(KeyFileFieldChange::Keep) << notAccepted;
        // The extension is compared with its letter case, and a mismatch ends the reading without
        // a message.
        QTest::newRow("capital extension ignored")
            << QStringLiteral("k.QKF") << QStringLiteral("key") << int(KeyFileFieldChange::Keep) << QStringList();
        QTest::newRow("missing file") << QStringLiteral("assente.qkf") << QStringLiteral("none")
                                      << int(KeyFileFieldChange::Keep)
                                      << QStringList{QStringLiteral("Impossibile aprire il file!")};
        QTest::newRow("fewer than 21 lines")
            << QStringLiteral("k.qkf") << QStringLiteral("short") << int(KeyFileFieldChange::Clear) << notAccepted;
        // Neither may block the dialog: no writer ever opens the pipe.
        QTest::newRow("named pipe") << QStringLiteral("pipe.qkf") << QStringLiteral("fifo")
                                    << int(KeyFileFieldChange::Keep)
                                    << QStringList{QStringLiteral("Impossibile aprire il file!")};
        QTest::newRow("folder") << QStringLiteral("cartella.qkf") << QStringLiteral("folder")
                                << int(KeyFileFieldChange::Keep)
                                << QStringList{QStringLiteral("Impossibile aprire il file!")};
    }

    void readerCases()
    {
        QFETCH(QString, openAs);
        QFETCH(QString, content);
        QFETCH(int, change);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        // A key file is first written here under its own name. Copying it to another name keeps
        // the bytes but changes the path, which is what the "copied file" row needs.
        const QString original = dir.filePath(QStringLiteral("k.qkf"));
        const QString path = dir.filePath(openAs);
        if (content == QLatin1String("key")) {
            WriteKeyFileAt(original, "segreto", systemRandom(), fixedWords());
            if (path != original)
                QVERIFY(QFile::copy(original, path));
        } else if (content == QLatin1String("short")) {
            // Encoded under the very path it is opened by, so that it decrypts and the number of
            // lines is the only thing wrong with it.
            const std::string f = KeyFilePathBytes(path);
            std::vector<SecureString> lines(20, SecureString(std::string_view("parola")));
            writeBytes(path, QByteArray::fromStdString(keyfile::EncodeLines(f, lines, systemRandom())));
        } else if (content == QLatin1String("fifo")) {
            // Opening a pipe for reading normally waits for a writer; a reader that did so would
            // hang here instead of failing.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (content == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(openAs));
        }
        Messages m;
        const KeyFileReading reading = ReadKeyFile([&] { return path; }, m.messages);
        QCOMPARE(int(reading.change), change);
        QVERIFY(reading.secret.empty());
        QCOMPARE(m.texts(), messages);
    }
};

// saveDialog opens a real widget, which needs the application object that this macro creates.
QTEST_MAIN(TestKeyFile)
#include "TestKeyFile.moc"
