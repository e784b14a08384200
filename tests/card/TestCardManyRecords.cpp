// Card files of thousands of records, read as the program opens a file: the records of a large file
// are made on several threads, batch by batch, and must come out as one reader reading the lines in
// turn would make them, in the file's order, wherever the batches are cut.
#include "card/CardCodec.h"
#include "card/CardTestSupport.h"
#include "card/KeyStore.h"
#include "common/TestUtil.h"
#include "crypto/StringCipher.h"
#include "platform/Cp1252.h"

#include <QTest>

#include <string>
#include <vector>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// Each value but None names one change that body() makes to an otherwise valid card body. None
// leaves the body as it should be, so the same builder serves the good cards and the refused ones.
enum class Damage {
    None,
    ValueBeforeFirstCaption,
    GroupIndexNotANumberInLastRecord,
    FifteenthValueInMiddleRecord,
    RecordSectionCountTooLarge,
};

// What one record must read as, filled by recordLines() next to the lines it writes. The test
// compares caption with GRUPPO, name with IDENTIFICATIVO, img with IMG, date with DATA and group
// with GRUPPI; the note is not held here and is checked apart.
struct Expected
{
    QString caption;
    QString name;
    int img;
    QString date;
    QString group;
};

} // namespace

// QFETCH and addColumn carry a Damage through QVariant, which needs this declaration. It has to
// stand at global scope, after the enum is complete.
Q_DECLARE_METATYPE(Damage)

class TestCardManyRecords : public QObject
{
    Q_OBJECT

    ScriptedRandom m_random{patternBytes(4096, 11)};
    // Members are initialised in the order they are declared, so m_random must stay above the key
    // store that is built from it.
    KeyStore m_keys{m_random};
    // One encrypted password, set by initTestCase() and written into every record.
    std::string m_password;

    // The text repeats every 3600 records: 61 gives "01/02/24 10.01.01", and so does 3661.
    static QString dateOf(int i) { return QString::asprintf("01/02/24 10.%02d.%02d", i / 60 % 60, i % 60); }

    // The record lines as the format has them: a caption line, then one TAB line per value. Every
    // seventh record stops at its group index and takes its icon from an "@" line; every tenth has the
    // blank caption; every thirteenth a caption in Windows-1252 letters.
    std::vector<std::string> recordLines(int i, std::size_t longNoteLength, Expected& expected) const
    {
        // The test for ten comes first, so record 130 has the blank caption although 13 divides it
        // too. Record 13 holds the bytes E0 and 80, which Windows-1252 reads as "à" and "€".
        std::string caption = "Voce " + std::to_string(i);
        if (i % 10 == 0)
            caption = " ";
        else if (i % 13 == 0)
            caption = "Citt\xe0 \x80 " + std::to_string(i);
        // True for records 3, 10, 17 and so on; record 10 is both short and blank in its caption.
        const bool shortForm = i % 7 == 3;
        std::vector<std::string> lines = {caption};
        if (shortForm)
            lines.push_back("@3");
        const std::string note = longNoteLength > 0 ? std::string(longNoteLength, 'n') : "parola";
        const std::vector<std::string> values = {"Servizio " + std::to_string(i),
                                                 "https://s" + std::to_string(i) + ".example",
                                                 "utente." + std::to_string(i),
                                                 m_password,
                                                 note,
                                                 "1",
                                                 "Banca",
                                                 dateOf(i).toStdString(),
                                                 std::to_string(40 + i % 60),
                                                 std::to_string(i % 98),
                                                 "MEDIA",
                                                 "Tutti i dizionari",
                                                 std::to_string(i % 20),
                                                 "4"};
        // Six values end with the group index "1". The group's name, the date and the icon number
        // come later, so a short record is expected to have an empty group and date, and icon 3
        // from its "@3" line.
        const std::size_t given = shortForm ? 6 : values.size();
        for (std::size_t v = 0; v < given; ++v)
            lines.push_back("\t" + values[v]);
        // Converted from the very bytes written, so blank, plain and accented captions are all
        // expected through the same path.
        expected.caption = cp1252::toUnicode(caption);
        expected.name = QString::fromStdString(values[0]);
        expected.img = shortForm ? 3 : i % 98;
        expected.date = shortForm ? QString() : dateOf(i);
        expected.group = shortForm ? QString() : QStringLiteral("Banca");
        return lines;
    }

    // A whole body of `records` records, each line ended by the break the row names in turn; the
    // body itself ends in CR LF.
    std::string body(int records, const std::vector<std::string>& breaks, int longNoteAt, Damage damage,
                     std::vector<Expected>& expected) const
    {
        std::vector<std::string> section;
        for (int i = 0; i < records; ++i) {
            Expected e;
            // The note of the chosen record is 150000 characters long; with longNoteAt at -1 no
            // index matches and every record keeps the short note.
            std::vector<std::string> lines = recordLines(i, i == longNoteAt ? std::size_t(150000) : std::size_t(0), e);
            if (damage == Damage::GroupIndexNotANumberInLastRecord && i == records - 1)
                lines[6] = "\tuno";
            if (damage == Damage::FifteenthValueInMiddleRecord && i == records / 2)
                lines.push_back("\tin piu");
            section.insert(section.end(), lines.begin(), lines.end());
            expected.push_back(e);
        }
        // Inserted before the section is counted, so the claimed count still agrees with the lines
        // and only the misplaced value is wrong.
        if (damage == Damage::ValueBeforeFirstCaption)
            section.insert(section.begin(), "\tsenza voce");
        // Only three lines follow the record section, so a claim 1000 too high runs past the end
        // of the body.
        const std::size_t claimed = section.size() + (damage == Damage::RecordSectionCountTooLarge ? 1000 : 0);
        std::vector<std::string> lines = {"2", std::to_string(claimed), "0", "1", "2", "Root", "\tBanca"};
        lines.insert(lines.end(), section.begin(), section.end());
        lines.push_back(m_keys.RecordKey());
        lines.push_back("97");
        lines.push_back("0");
        std::string text;
        // The break is chosen by the line's place in the whole body, header included, so records
        // do not all begin with the same kind of break. breaks must not be empty, since its size
        // is the divisor.
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += lines[i] + (i + 1 == lines.size() ? "\r\n" : breaks[i % breaks.size()]);
        return text;
    }

private slots:
    // Qt Test runs this once before the test functions. The password is encrypted under the key
    // store's own record key, so that key must be made before it is unwrapped here; body() writes
    // RecordKey() of the same store after the records.
    void initTestCase()
    {
        m_keys.MakeRunSecret();
        m_keys.MakeRecordKey();
        TLbRijndael cipher(cmCBC, ks256);
        cipher.GenerateKey(m_keys.UnwrapRecordKey());
        m_password = cipher.EncryptString("Segreto#1");
    }

    // longNoteAt is the index of the record with the long note, or -1 for none; trickle chooses
    // the source that the file is read through.
    void opensAsReadInTurn_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("breaks");
        QTest::addColumn<int>("longNoteAt");
        QTest::addColumn<bool>("trickle");
        const QStringList crlf = {QStringLiteral("\r\n")};
        QTest::newRow("6000 records, CR LF") << 6000 << crlf << -1 << false;
        QTest::newRow("20000 records, CR LF") << 20000 << crlf << -1 << false;
        QTest::newRow("LF only") << 6000 << QStringList{QStringLiteral("\n")} << -1 << false;
        QTest::newRow("CR only") << 6000 << QStringList{QStringLiteral("\r")} << -1 << false;
        QTest::newRow("LF, CR and CR LF in turn")
            << 6000 << QStringList{QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\r\n")} << -1 << false;
        QTest::newRow("a note longer than two batches") << 6000 << crlf << 2500 << false;
        QTest::newRow("the note in the last record") << 6000 << crlf << 5999 << false;
        QTest::newRow("short reads") << 6000
                                     << QStringList{QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\n")}
                                     << 100 << true;
    }
    void opensAsReadInTurn()
    {
        QFETCH(int, records);
        QFETCH(QStringList, breaks);
        QFETCH(int, longNoteAt);
        QFETCH(bool, trickle);
        std::vector<std::string> lineBreaks;
        for (const QString& b : breaks)
            lineBreaks.push_back(b.toStdString());
        // Must start empty: body() appends one entry per record, and the entries are matched to
        // the records by index.
        std::vector<Expected> expected;
        const std::string text = body(records, lineBreaks, longNoteAt, Damage::None, expected);
        const SecureString master = MakeMasterString("abcde");
        const std::string file = EncryptCardBody(text, master, CardCipher::Rijndael);

        MemorySource whole(file);
        TricklingSource trickling(file, 4096);
        // The two sources are different classes with no common type for the conditional, so one
        // arm is cast to the base. Binding a reference keeps the chosen object itself rather than
        // a copy of its base part.
        ByteSource& source = trickle ? static_cast<ByteSource&>(trickling) : whole;
        const CardReadResult read = ReadCardStream(source, file.size(), master);
        QVERIFY(read);
        const std::vector<TPasswordRecord>& got = read.opened.card.Lv_pas1;
        // Checked before the loop, which indexes the records read up to the number asked for; a
        // failed QCOMPARE leaves the function.
        QCOMPARE(got.size(), std::size_t(records));
        // One combined test per record, with a message that gives the index, tells which of
        // thousands of records went wrong.
        for (int i = 0; i < records; ++i) {
            const TPasswordRecord& record = got[std::size_t(i)];
            const Expected& e = expected[std::size_t(i)];
            if (record.IDENTIFICATIVO != e.name || record.GRUPPO != e.caption || record.IMG != e.img ||
                record.DATA != e.date || record.GRUPPI != e.group)
                QFAIL(qPrintable(QStringLiteral("record %1: [%2] [%3] %4 [%5]")
                                     .arg(i)
                                     .arg(record.GRUPPO, record.IDENTIFICATIVO)
                                     .arg(record.IMG)
                                     .arg(record.DATA)));
        }
        if (longNoteAt >= 0)
            QCOMPARE(got[std::size_t(longNoteAt)].PAROLA, QString(150000, u'n'));
        // The key line and the two numbers stand right after the record section, so they come out
        // right only if the section ended at the proper line.
        QCOMPARE(read.opened.recordKeyLine, m_keys.RecordKey());
        // The parentheses keep the comma inside the braces from splitting the macro's argument.
        QCOMPARE(read.opened.card.ListBox11, (std::vector<int>{97, 0}));

        // The same body read whole, in turn, gives the same card.
        const std::optional<OpenedCard> inTurn = ParseCardBody(text);
        QVERIFY(inTurn);
        // Compares the stored content of both cards, and so reaches beyond the few fields kept in
        // Expected.
        QCOMPARE(storedContent(read.opened.card), storedContent(inTurn->card));
    }

    // Texts that many records share are equal and stay each record's own: a change to one record's
    // copy changes no other, in whichever batch the other was made.
    void sharedTextsStayEachRecordsOwn()
    {
        std::vector<Expected> expected;
        const std::string text = body(6000, {"\r\n"}, -1, Damage::None, expected);
        const SecureString master = MakeMasterString("abcde");
        const std::string file = EncryptCardBody(text, master, CardCipher::Twofish);
        MemorySource source(file);
        CardReadResult read = ReadCardStream(source, file.size(), master);
        QVERIFY(read);
        std::vector<TPasswordRecord>& records = read.opened.card.Lv_pas1;
        // Records 0, 1, 5998 and 5999 are all in the full form and so have these texts. A short
        // record such as 3 stops before them and could not stand in here.
        records[0].MEMOR += QStringLiteral(" cambiata");
        records[5999].GRUPPI.clear();
        QCOMPARE(records[0].MEMOR, QStringLiteral("MEDIA cambiata"));
        QCOMPARE(records[1].MEMOR, QStringLiteral("MEDIA"));
        QCOMPARE(records[5998].MEMOR, QStringLiteral("MEDIA"));
        QCOMPARE(records[5998].GRUPPI, QStringLiteral("Banca"));
        QVERIFY(records[5999].GRUPPI.isEmpty());
        // Dropping most records leaves the rest whole.
        records.erase(records.begin() + 1, records.end() - 1);
        // The erase leaves two records, 0 and 5999, and moves the latter down to place 1; its
        // texts must survive both the move and the destruction of the records between.
        QCOMPARE(records.back().IDENTIFICATIVO, QStringLiteral("Servizio 5999"));
        QCOMPARE(records.back().DIZIO, QStringLiteral("Tutti i dizionari"));
    }

    void refusesDamagedSection_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::newRow("a value before the first caption") << Damage::ValueBeforeFirstCaption;
        QTest::newRow("group index not a number in the last record") << Damage::GroupIndexNotANumberInLastRecord;
        QTest::newRow("a fifteenth value in a middle record") << Damage::FifteenthValueInMiddleRecord;
        QTest::newRow("more record lines claimed than the card has") << Damage::RecordSectionCountTooLarge;
    }
    void refusesDamagedSection()
    {
        QFETCH(Damage, damage);
        std::vector<Expected> expected;
        // expected is filled because body() asks for it, but a refused card has no records to
        // compare.
        const std::string text = body(6000, {"\r\n"}, -1, damage, expected);
        const SecureString master = MakeMasterString("abcde");
        const std::string file = EncryptCardBody(text, master, CardCipher::Rijndael);
        MemorySource source(file);
        const CardReadResult read = ReadCardStream(source, file.size(), master);
        // The file is encrypted whole and opened with the right master, so the refusal comes from
        // the damaged text. The parser that takes the body in one piece must refuse it as well.
        QCOMPARE(read.error, std::optional<CardReadError>(CardReadError::NotACard));
        QVERIFY(!ParseCardBody(text));
        // Even a refused card has its source read to the end, wherever the damage lies: asking for
        // one more byte gives none.
        std::uint8_t more = 0;
        QCOMPARE(source.read(&more, 1), std::size_t(0));
    }
};

// Supplies a main() with a QCoreApplication and no GUI. The class is declared in a source file, so
// its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestCardManyRecords)
#include "TestCardManyRecords.moc"
