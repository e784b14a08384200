/*
 * Checks that a card file survives a write and a read back, and that damaged or unwritable files
 * are refused, using real files in temporary folders. initTestCase makes one sample card and its
 * plain body; later slots copy that card, or cut and alter that body, to get their input. Program
 * holds the state that an open replaces, so a slot can compare it before and after a refusal.
 * WriteCardFile and ReadCardFile are the paths under test, while BuildCardBody, BuildCardFile and
 * DecryptCardFile give a second route to the same bytes. The sample card is made with m_keys, so a
 * good save of it passes m_keys.RecordKey().
 */
#include "card/CardFile.h"
#include "card/CardTestSupport.h"
#include "card/KeyStore.h"
#include "common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// An unreadable file and an empty one both give an empty array, so a comparison with known,
// non-empty content is what shows that the read worked.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this helper only: after a failure the calling test is marked
// failed but runs on. The file is closed when the helper returns, so the caller can read it at
// once.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Returns the permission bits alone, with the file type masked off. A failed stat gives -1, which
// no real mode can equal, so a comparison with 0600 fails for a missing file too.
int modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Lowers the file size limit for the scope, with SIGXFSZ ignored so that a write past it fails
// with EFBIG instead of ending the test. Root is bound by it too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // The signal is ignored before the limit drops, and the destructor undoes the two in
        // reverse order, so there is no moment with a low limit and the default handler.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit changes. Lowering the hard limit as well would keep an unprivileged
        // process from raising it again in the destructor.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the limit and the handler a second time, possibly in the middle of
    // another scope. std::optional can still hold one, because emplace builds it in place.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
};

// TARVONEL_TEST_DATA must expand to a string literal, because it is joined to the path at compile
// time.
const char* const kFixture = TARVONEL_TEST_DATA "/card/card-rijndael-abcde.ovn";

} // namespace

// Qt Test runs initTestCase first, then each slot on this same object, once per row where a
// matching _data slot exists. The members are therefore shared by all tests: a slot that needs a
// different card changes a copy of m_card, never m_card itself.
class TestCardFile : public QObject
{
    Q_OBJECT

    // Fixed draws: every damaged file below is damaged the same way in every run.
    ScriptedRandom m_random{patternBytes(4096, 11)};
    // Must stay below m_random: members are initialised in the order of declaration, and this one
    // is built from it.
    KeyStore m_keys{m_random};
    CardData m_card;
    // The plain text of m_card, as lines that each end in CR LF. The damage tests cut and patch
    // copies of it.
    std::string m_body;
    std::vector<std::size_t> m_lineEnds; // offset after each line's CR LF in m_body

    // The program as it stands before an open: a card of its own, temporary rows, keys.
    struct Program
    {
        KeyStore keys;
        CardData card;
        Program()
        {
            keys.MakeRunSecret();
            keys.MakeRecordKey();
            // A different Master Key from the "abcde" that the opens use, so the held one and the
            // one being tried are not the same.
            keys.HoldMasterKey(MakeMasterString("held"));
            card = sampleCard(keys);
            // A temporary row whose password is encrypted under this program's own record key. It
            // shows whether rows and key still fit together after an open, whether that open
            // succeeds or is refused.
            card.Lv_list = {{QStringLiteral("/tmp/a.Criptato"), keys.EncryptWithRecordKey("file password")}};
            card.ShowGroup(10);
        }
    };

    // The open as the open-card dialog runs it: read, and only a card read whole replaces the state.
    static CardReadResult open(Program& program, const QString& path, std::string_view masterString)
    {
        // A failed read stops at the first half of the condition below, so the program's state is
        // not touched. If the card was read but cannot replace the open one, the result is turned
        // into a failure as well.
        CardReadResult read = ReadCardFile(path, masterString);
        if (read && !ReplaceOpenCard(program.card, program.keys, read.opened))
            read.error = CardReadError::NotACard;
        return read;
    }

    // Offset just past the first `lines` lines, which is also where the next line starts:
    // sectionEnd(1) is the start of the second line. Zero lines give 0, and the argument must not
    // exceed the number of lines in m_body.
    std::size_t sectionEnd(std::size_t lines) const { return lines == 0 ? 0 : m_lineEnds[lines - 1]; }

private slots:
    void initTestCase()
    {
        m_keys.MakeRunSecret();
        m_keys.MakeRecordKey();
        m_card = sampleCard(m_keys);
        const auto body = BuildCardBody(m_card, m_keys.RecordKey());
        QVERIFY(body);
        // Copied into a string of its own, because the buffer behind the view belongs to a local
        // that ends with this slot.
        m_body = std::string(body->view());
        // The search goes on after each pair found. For "3\r\n7\r\n" the pairs are at 1 and 4, so
        // the recorded ends are 3 and 6.
        for (std::size_t at = m_body.find("\r\n"); at != std::string::npos; at = m_body.find("\r\n", at + 2))
            m_lineEnds.push_back(at + 2);
    }

    void opensTheIndependentFixture()
    {
        const SecureString master = MakeMasterString("abcde");
        const QByteArray bytes = readAll(kFixture);
        // A fixture that cannot be read arrives as an empty array and fails here, before any of
        // its content is looked at.
        QCOMPARE(toHex(bytes.left(32).toStdString()),
                 std::string("a9212aa269e2a986bfb40d099f59d6ef1e3d2d072cbc9c42cabeeb4751562174"));

        Program program;
        const CardReadResult read = open(program, kFixture, master);
        QVERIFY(read);
        QCOMPARE(read.opened.cipher, CardCipher::Rijndael);
        const CardData& card = program.card;
        QStringList tree;
        for (const GroupNode& node : card.Tw2)
            tree << QString::number(node.depth) + ":" + node.text;
        QCOMPARE(tree, (QStringList{"0:Root", "1:Banca", "2:Conti correnti", QStringLiteral("3:Città e paesi"),
                                    "1:Posta", QStringLiteral("1:Servizi più vari €"), QStringLiteral("2:Già fatti")}));
        // One number for each tree node, in the same order: seven here for the seven nodes above.
        // Code that adds a node has to add its number too.
        QCOMPARE(card.ListBox11, (std::vector<int>{97, 9, 3, 5, 10, 11, 12}));
        QCOMPARE(card.Listalfa.size(), 62);
        QCOMPARE(card.Listalfa.front(), QStringLiteral("aQ"));
        QCOMPARE(card.Listalfa.back(), QStringLiteral("9m"));

        QCOMPARE(card.Lv_pas1.size(), std::size_t(3));
        const TPasswordRecord& second = card.Lv_pas1[1];
        // The group is a single blank, not an empty text, so the reader must not trim values.
        QCOMPARE(second.GRUPPO, QStringLiteral(" "));
        QCOMPARE(second.IDENTIFICATIVO, QStringLiteral("Caffè è già là"));
        QCOMPARE(second.URL, QStringLiteral("http://città.example/più"));
        QCOMPARE(second.USER_NAME, QStringLiteral("ùser€"));
        QCOMPARE(second.PAROLA, QStringLiteral("perché"));
        QCOMPARE(second.ABX, 3);
        QCOMPARE(second.GRUPPI, QStringLiteral("Città e paesi"));
        QCOMPARE(second.DATA, QStringLiteral("02/02/24 11.00.00"));
        QCOMPARE(second.VALUT, QStringLiteral("55"));
        QCOMPARE(second.IMG, 7);
        QCOMPARE(second.MEMOR, QStringLiteral("FACILE"));
        QCOMPARE(second.DIZIO, QStringLiteral("Italiano"));
        QCOMPARE(second.CHR, QStringLiteral("9"));
        QCOMPARE(second.N_DIZIO, QStringLiteral("0"));
        QCOMPARE(card.ListIndex, (std::vector<int>{2, 3, 4}));
        QCOMPARE(card.Lv_pas1[2].IDENTIFICATIVO, QStringLiteral("eMail"));
        QCOMPARE(card.Lv_pas1[2].URL, QString());

        // Compared as raw bytes. The second password has bytes above 0x7F, one per character,
        // which a detour through UTF-8 would change; the third is empty and must decrypt to
        // nothing instead of failing.
        const char* const passwords[] = {"Segreto#2024", "\xe0\xe8\xec\xf2\xf9\x80", ""};
        for (std::size_t i = 0; i < 3; ++i)
            QCOMPARE(std::string(program.keys.DecryptWithRecordKey(card.Lv_pas1[i].PASSWORD).view()),
                     std::string(passwords[i]));
        // After the open the program works with the key from the card. The temporary row was
        // encrypted under the earlier key, so it decrypts below only if the replacement carried it
        // over to the new one.
        QCOMPARE(program.keys.RecordKey(), read.opened.recordKeyLine);
        QCOMPARE(std::string(program.keys.DecryptWithRecordKey(card.Lv_list[0].password).view()),
                 std::string("file password"));

        // Both writers of the format agree byte for byte.
        QTemporaryDir dir;
        const QString copy = dir.filePath("copy.ovn");
        // Writing back needs the key line that came with the card, since the passwords now in it
        // are encrypted under that key. Equal bytes also mean that the same card, key line, cipher
        // and Master Key give the same file each time.
        QVERIFY(WriteCardFile(copy, card, read.opened.recordKeyLine, CardCipher::Rijndael, master));
        QCOMPARE(readAll(copy), bytes);
    }

    void writesOwnerOnlyAndReadsBack_data()
    {
        // The numbers go through CardCipherOf on the way in and are compared with int(cipher) on
        // the way out, so the order of the CardCipher values is pinned as well. The large card
        // test uses the same rows.
        QTest::addColumn<int>("cipher");
        QTest::newRow("Rijndael") << 0;
        QTest::newRow("Twofish") << 1;
        QTest::newRow("Blowfish") << 2;
    }
    void writesOwnerOnlyAndReadsBack()
    {
        QFETCH(int, cipher);
        QTemporaryDir dir;
        const QString path = dir.filePath("Orvane.ovn");
        writeAll(path, "an older card");
        // Set explicitly, so that the old file starts as 0644 whatever the umask is. The save must
        // end at 0600 and not inherit the looser mode.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        const SecureString master = MakeMasterString("abcde");

        QVERIFY(WriteCardFile(path, m_card, m_keys.RecordKey(), CardCipherOf(cipher), master));
        QCOMPARE(modeOf(path), 0600);
        // Hidden files are listed too, so a temporary file left beside the card would show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Orvane.ovn"});
        // The file is a 32-byte header plus exactly as many bytes as the plain body, with no
        // padding. The damage tests build on this when they use a body offset plus 32 as a file
        // offset.
        QCOMPARE(readAll(path).size(), qsizetype(32 + m_body.size()));

        const CardReadResult read = ReadCardFile(path, master);
        QVERIFY(read);
        QCOMPARE(storedContent(read.opened.card), storedContent(m_card));
        QCOMPARE(read.opened.recordKeyLine, m_keys.RecordKey());
        QCOMPARE(int(read.opened.cipher), cipher);
    }

    // A large card is written a part at a time: the file holds the bytes of the card made in one
    // buffer, and its body decrypts in one pass to the body made whole.
    void largeCardWritesTheWholeCardBytes_data() { writesOwnerOnlyAndReadsBack_data(); }
    void largeCardWritesTheWholeCardBytes()
    {
        QFETCH(int, cipher);
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        const SecureString master = MakeMasterString("abcde");
        CardData card = m_card;
        const TPasswordRecord record = makeRecord(m_keys, 3, QString(), QStringLiteral("pw"));
        // Records of differing lengths, so that the parts end at every place within a line.
        for (int i = 0; i < 3000; ++i) {
            TPasswordRecord next = record;
            // The prefix grows from 0 to 36 letters and starts over: record 40 has 40 % 37 = 3 of
            // them and reads "xxxVoce 40".
            next.IDENTIFICATIVO = QString(i % 37, QLatin1Char('x')) + QStringLiteral("Voce %1").arg(i);
            card.AppendRecord(std::move(next));
        }
        QVERIFY(WriteCardFile(path, card, m_keys.RecordKey(), CardCipherOf(cipher), master));
        const QByteArray written = readAll(path);
        // Guards the test itself: if records became shorter and the file fell to 256 KiB or less,
        // the comparisons below could pass without exercising a large card.
        QVERIFY(written.size() > 256 * 1024);

        const auto whole = BuildCardFile(card, m_keys.RecordKey(), master, CardCipherOf(cipher));
        QVERIFY(whole);
        QVERIFY(written.toStdString() == whole->view());
        const DecryptedCard plain = DecryptCardFile(written.toStdString(), master);
        QVERIFY(plain);
        QCOMPARE(int(plain.cipher), cipher);
        const auto body = BuildCardBody(card, m_keys.RecordKey());
        QVERIFY(body);
        QVERIFY(plain.body.view() == body->view());
        const CardReadResult read = ReadCardFile(path, master);
        QVERIFY(read);
        QCOMPARE(storedContent(read.opened.card), storedContent(card));
    }

    // Two kinds of damage are mixed here. Cutting or flipping `good` harms the encrypted file,
    // while changing m_body and encrypting it anew gives a file that decrypts properly but holds a
    // wrong body.
    void refusesDamagedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("error");
        const SecureString master = MakeMasterString("abcde");
        const std::string good = EncryptCardBody(m_body, master, CardCipher::Rijndael);
        const int notACard = int(CardReadError::NotACard);
        const auto row = [](const QString& name, const std::string& bytes, int error) {
            QTest::newRow(name.toUtf8().constData()) << QByteArray::fromStdString(bytes) << error;
        };

        row("empty file", "", notACard);
        row("31 bytes", good.substr(0, 31), notACard);
        row("header only, 32 bytes", good.substr(0, 32), notACard);

        const std::size_t n0 = m_card.Tw2.size();
        const std::size_t n1 = m_card.Lv_pas1.size() * kColumnCount;
        const std::size_t n2 = static_cast<std::size_t>(m_card.Listalfa.size());
        const std::pair<const char*, std::size_t> sections[] = {
            {"the count lines", 5},
            {"the tree", 5 + n0},
            {"the first record", 5 + n0 + kColumnCount},
            {"the records", 5 + n0 + n1},
            {"the alphabet", 5 + n0 + n1 + n2},
            {"the key line", 5 + n0 + n1 + n2 + 1},
            {"the first icon line", 5 + n0 + n1 + n2 + 2},
            {"all but the last icon line", m_lineEnds.size() - 1},
        };
        for (const auto& [section, lines] : sections) {
            const std::size_t end = sectionEnd(lines);
            row(QStringLiteral("file cut after %1").arg(section), good.substr(0, 32 + end), notACard);
            row(QStringLiteral("body ending after %1").arg(section),
                EncryptCardBody(m_body.substr(0, end), master, CardCipher::Rijndael), notACard);
        }
        // Keeps the header, five whole 16-byte blocks and 7 bytes of the sixth: 32 + 80 + 7 = 119
        // bytes.
        row("file cut mid-block in the tree", good.substr(0, 32 + 16 * 5 + 7), notACard);
        row("file cut mid-block in the records", good.substr(0, 32 + sectionEnd(5 + n0) + 16 * 9 + 3), notACard);
        // Here only the line ending is cut short, so the last line must be refused unless its CR
        // LF is complete.
        row("file cut before the last CR LF", good.substr(0, good.size() - 2), notACard);
        row("file cut before the last LF", good.substr(0, good.size() - 1), notACard);

        std::string badCount = m_body;
        // sectionEnd(1) is the start of the second count line, the one that holds records times
        // columns.
        badCount.replace(sectionEnd(1), 2, "4x");
        row("bad count", EncryptCardBody(badCount, master, CardCipher::Rijndael), notACard);
        std::string countTooLarge = m_body;
        // Removes as many characters as the old number has digits, and the new number may be
        // longer: 99 becomes 100 and moves the rest by one. m_lineEnds describes m_body only and
        // must not be used on the changed copy.
        countTooLarge.replace(sectionEnd(1), std::to_string(n1).size(), std::to_string(n1 + 1));
        row("record count one too many", EncryptCardBody(countTooLarge, master, CardCipher::Rijndael), notACard);

        const std::size_t keyLine = sectionEnd(5 + n0 + n1 + n2);
        std::string corruptKey = m_body;
        // Picks a letter that differs from the present one, so the line is changed whatever the
        // key happens to be.
        corruptKey[keyLine + 80] = corruptKey[keyLine + 80] == 'A' ? 'B' : 'A';
        row("corrupt key line", EncryptCardBody(corruptKey, master, CardCipher::Rijndael), notACard);
        std::string flipped = good;
        flipped[32 + keyLine + 40] = static_cast<char>(flipped[32 + keyLine + 40] ^ 0x20);
        row("key line damaged on disk", flipped, notACard);

        // Trouble with the first 32 bytes is reported as a password mismatch, and damage behind a
        // matching header as NotACard. A flipped header bit therefore looks the same to the user
        // as a wrong password.
        const int mismatch = int(CardReadError::PasswordMismatch);
        row("another Master Key", EncryptCardBody(m_body, MakeMasterString("abcdf"), CardCipher::Twofish), mismatch);
        row("no card at all", patternBytes(1000, 5), mismatch);
        std::string header = good;
        header[3] = static_cast<char>(header[3] ^ 1);
        row("header damaged", header, mismatch);
    }
    void refusesDamagedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString path = dir.filePath("damaged.ovn");
        writeAll(path, file);
        Program program;
        const QStringList before = programState(program.card, program.keys);

        const CardReadResult read = open(program, path, MakeMasterString("abcde"));
        QVERIFY(!read);
        QCOMPARE(int(*read.error), error);
        QCOMPARE(programState(program.card, program.keys), before);
        // The comparison of states is backed by use: the row from before the open still decrypts,
        // so the record key in memory is the one it was encrypted with.
        QCOMPARE(std::string(program.keys.DecryptWithRecordKey(program.card.Lv_list[0].password).view()),
                 std::string("file password"));
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a FIFO, which must not hang the open") << "fifo";
    }
    void unreadableFiles()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("card.ovn"));
        // A plain blocking open of a FIFO for reading waits until a writer appears, and none ever
        // does here.
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        Program program;
        const QStringList before = programState(program.card, program.keys);
        const CardReadResult read = open(program, path, MakeMasterString("abcde"));
        QCOMPARE(read.error, std::optional<CardReadError>(CardReadError::CannotOpen));
        QCOMPARE(programState(program.card, program.keys), before);
    }

    void sizeCap()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        writeAll(path, QByteArray(100, 'x'));
        // The cap is inclusive: 100 bytes pass a cap of 100 and fail a cap of 99. Too large counts
        // as NotACard, not as CannotOpen.
        QVERIFY(ReadCardFileBytes(path, 100));
        QCOMPARE(ReadCardFileBytes(path, 100).bytes.size(), std::size_t(100));
        QCOMPARE(ReadCardFileBytes(path, 99).error, std::optional<CardReadError>(CardReadError::NotACard));

        // A sparse file beyond the cap is refused from its size, before anything is read.
        QFile big(dir.filePath("big.ovn"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64(kMaxCardFileSize) + 1));
        big.close();
        QCOMPARE(ReadCardFile(big.fileName(), MakeMasterString("abcde")).error,
                 std::optional<CardReadError>(CardReadError::NotACard));
    }

    void failedSaveLeavesTheOldFile_data()
    {
        // "limit" and "text" are looked for inside the word, so "limit text" sets up both failures
        // at once. That row expects BodyNotStorable: text that cannot be stored is reported even
        // when the disk write fails as well.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("records");
        QTest::newRow("file size limit reached") << "limit" << int(CardWriteError::CannotWrite) << 40;
        QTest::newRow("text Windows-1252 cannot hold") << "text" << int(CardWriteError::BodyNotStorable) << 40;
        QTest::newRow("record key line that does not unwrap") << "key" << int(CardWriteError::BodyNotStorable) << 40;
        // Cards of many records are written a part at a time while the rest is made.
        QTest::newRow("file size limit reached in a large card") << "limit" << int(CardWriteError::CannotWrite) << 4000;
        QTest::newRow("text Windows-1252 cannot hold, last in a large card")
            << "text" << int(CardWriteError::BodyNotStorable) << 4000;
        QTest::newRow("text Windows-1252 cannot hold, last in a large card, file size limit reached")
            << "limit text" << int(CardWriteError::BodyNotStorable) << 4000;
    }
    void failedSaveLeavesTheOldFile()
    {
        QFETCH(QString, failure);
        QFETCH(int, error);
        QFETCH(int, records);
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        const SecureString master = MakeMasterString("abcde");
        CardData small;
        small.SetDefaultGroups();
        // The old file is a good card under another cipher, written before any limit applies, so
        // that the last check can open it again.
        QVERIFY(WriteCardFile(path, small, m_keys.RecordKey(), CardCipher::Twofish, master));
        const QByteArray old = readAll(path);

        CardData card = m_card;
        const TPasswordRecord record = makeRecord(m_keys, 3, QString(), QStringLiteral("pw"));
        for (int i = 0; i < records; ++i) {
            TPasswordRecord next = record;
            next.IDENTIFICATIVO = QStringLiteral("Voce %1").arg(i);
            card.AppendRecord(std::move(next));
        }
        std::string keyLine = m_keys.RecordKey();
        // The last record gets the character, so in a large card the problem comes up only after
        // the rest of the records has been made.
        if (failure.contains("text"))
            card.Lv_pas1.back().URL = QStringLiteral(u"https://\u2603.example");
        // Encrypted text of the wrong kind: a record's password in the place of the record key.
        if (failure == "key")
            keyLine = card.Lv_pas1.front().PASSWORD;

        // Declared outside the block so that the result outlives the limit. The limit binds the
        // whole process and must be gone before the checks below, which may write output of their
        // own.
        CardWriteResult written;
        {
            std::optional<FileSizeLimit> limit;
            if (failure.contains("limit"))
                limit.emplace(records > 40 ? 100 * 1024 : 4096);
            written = WriteCardFile(path, card, keyLine, CardCipher::Rijndael, master);
        }
        QVERIFY(!written);
        QCOMPARE(int(*written.error), error);
        QCOMPARE(readAll(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"card.ovn"});
        QVERIFY(ReadCardFile(path, master));
    }

    void savedLineTextsReadBack_data()
    {
        // `text` is what goes into the card and `stored` what must come out. In the tree, leading
        // TABs give the depth: a node at depth 1 named "\tGruppo", written unchanged, would start
        // with two TABs and read as depth 2. CR and LF would break the line structure in the same
        // way.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("leading TAB") << QStringLiteral("\tGruppo") << QStringLiteral("Gruppo");
        QTest::newRow("inner TAB") << QStringLiteral("Gru\tppo") << QStringLiteral("Gruppo");
        QTest::newRow("inner CR") << QStringLiteral("a\rb") << QStringLiteral("ab");
        QTest::newRow("inner LF") << QStringLiteral("a\nb") << QStringLiteral("ab");
        QTest::newRow("two leading TABs") << QStringLiteral("\t\tX") << QStringLiteral("X");
        QTest::newRow("CR LF and TAB at the end") << QStringLiteral("Conto\r\n\t") << QStringLiteral("Conto");
    }
    void savedLineTextsReadBack()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        const SecureString master = MakeMasterString("abcde");
        QVERIFY(WriteCardFile(path, m_card, m_keys.RecordKey(), CardCipher::Rijndael, master));

        // The texts go straight into the data, past the entry points that already drop these
        // characters: a group name one level down and one two levels down, a caption and values.
        CardData card = m_card;
        card.Tw2.push_back({2, QString()});
        card.ListBox11.push_back(5);
        const std::size_t nested = card.Tw2.size() - 1;
        // Copied only after the extra node and its number are in, so both cards have the same
        // shape and differ just in the texts set below.
        CardData expected = card;
        for (auto [data, value] : {std::pair{&card, text}, std::pair{&expected, stored}}) {
            data->Tw2[1].text = value;
            data->Tw2[nested].text = value;
            TPasswordRecord& record = data->Lv_pas1.front();
            record.GRUPPO = value;
            record.IDENTIFICATIVO = value;
            record.MEMOR = value;
        }
        QVERIFY(WriteCardFile(path, card, m_keys.RecordKey(), CardCipher::Rijndael, master));

        // The lines as written, before the reader makes anything of them.
        const DecryptedCard plain = DecryptCardFile(readAll(path).toStdString(), master);
        QVERIFY(plain);
        // Latin-1 turns each byte into one character, so no byte is lost or merged before the
        // split. Only lines of plain ASCII are compared here.
        const QStringList lines =
            QString::fromLatin1(plain.body.view().data(), qsizetype(plain.body.size())).split("\r\n");
        const qsizetype tree = 5;
        const qsizetype records = tree + qsizetype(card.Tw2.size());
        // The first TAB is the depth of Tw2[1], and the next check has two for depth 2. Of a
        // record's lines, the group has no TAB in front and the second line has one, which the
        // writer adds and the reader takes off again.
        QCOMPARE(lines.at(tree + 1), "\t" + stored);
        QCOMPARE(lines.at(tree + qsizetype(nested)), "\t\t" + stored);
        QCOMPARE(lines.at(records), stored);
        QCOMPARE(lines.at(records + 1), "\t" + stored);

        const CardReadResult read = ReadCardFile(path, master);
        QVERIFY(read);
        QCOMPARE(storedContent(read.opened.card), storedContent(expected));
    }

    void saveIntoAMissingFolderFails()
    {
        QTemporaryDir dir;
        const CardWriteResult written =
            WriteCardFile(dir.filePath("no/such/folder/card.ovn"), m_card, m_keys.RecordKey(), CardCipher::Rijndael,
                          MakeMasterString("abcde"));
        QCOMPARE(written.error, std::optional<CardWriteError>(CardWriteError::CannotWrite));
        // The save must not create the folders on the way, so the listing includes directories and
        // hidden entries and still has to be empty.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

// Runs the slots without an application object, so nothing tested here may depend on one or on its
// event loop. The moc output is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_APPLESS_MAIN(TestCardFile)
#include "TestCardFile.moc"
