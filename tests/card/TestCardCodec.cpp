/*
 * Tests the card file format from both sides: BuildCardBody and EncryptCardBody write it,
 * ParseCardBody, ReadCard and ReadCardStream read it, and ReplaceOpenCard puts a read card in
 * place of the open one. Many tests start from one small example, held as body lines in
 * exampleLines and as a card in exampleCard, change a line or a field, and check what is read or
 * that it is refused. They share the key store that initTestCase fills, so the key line and the
 * encrypted password exist before other data functions run. A file is a 32-byte header followed by
 * the encrypted body.
 */
#include "card/CardCodec.h"
#include "card/CardTestSupport.h"
#include "card/KeyStore.h"
#include "common/LargestAllocation.h"
#include "common/TestUtil.h"
#include "crypto/BlockCipherStream.h"
#include "crypto/Sha1.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// The letters from the euro sign to Ÿ are the 27 that Windows-1252 places at 0x80 to 0x9F. Their
// Unicode values lie above 0xFF, so a Latin-1 conversion in place of the Windows-1252 one would
// lose them.
const QString kEveryHighLetter = QStringLiteral(u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ àèìòù ÿ");

// Values of the example record, in column order after the caption; value 3 is the password.
std::vector<std::string> exampleValues(const std::string& password)
{
    // Tests reach a value as kFirstValueLine plus its index here, counted from 0. Index 5 is the
    // group index, "1" for the node "Banca", and index 9 is the record's icon, "4".
    return {"Banca online", "https://banca.example",
            "mario",        password,
            "pesca",        "1",
            "Banca",        "01/02/24 10.20.30",
            "87",           "4",
            "MEDIA",        "Tutti i dizionari",
            "12",           "4"};
}

// Names the single edit that writerRefuses makes to a card that could be written before it. A new
// enumerator needs a row in writerRefuses_data and a case in the switch, or the card stays
// undamaged and the test fails.
enum class WriterDamage {
    NodeText,
    Caption,
    Value,
    ValueWithLineBreak,
    AlphabetCharacter,
    AlphabetLineBreak,
    TreeBelowTop,
    TreeSkipsLevel,
    NegativeGroupIndex,
    NegativeIcon,
    NegativeRecordIcon,
    RecordKeyLine,
};

} // namespace

// A test column of this type needs the declaration, and the macro specialises a Qt template, so it
// has to stand at global scope, outside the namespace that holds the enum.
Q_DECLARE_METATYPE(WriterDamage)

using RecordEdit = std::function<void(tarvonel::TPasswordRecord&)>;
// Lets a data row carry a function, which readTextsChangeOnTheirOwn fetches and applies to a
// record.
Q_DECLARE_METATYPE(RecordEdit)

class TestCardCodec : public QObject
{
    Q_OBJECT

    // Fixed draws, so that every damaged key line below is damaged the same way in every run.
    ScriptedRandom m_random{patternBytes(4096, 7)};
    // Has to stay declared after m_random: members are constructed in order of declaration, and
    // the store is given the random source in its constructor.
    KeyStore m_keys{m_random};
    std::string m_password; // "Segreto#1" under the record key

    // The example card: the node "Root" with the single child "Banca", which holds one record.
    std::vector<std::string> exampleLines() const
    {
        // The first five lines are counts: 2 tree lines, 15 record lines (one caption and 14
        // values), no alphabet lines, 1 key line and 2 icon lines. With the counts themselves that
        // makes 5 + 2 + 15 + 0 + 1 + 2 = 25 lines. A test that adds or removes lines must correct
        // the matching count, unless the mismatch is what it tests.
        std::vector<std::string> lines = {"2", "15", "0", "1", "2", "Root", "\tBanca", " "};
        for (const std::string& value : exampleValues(m_password))
            lines.push_back("\t" + value);
        lines.push_back(m_keys.RecordKey());
        lines.push_back("97");
        lines.push_back("0");
        return lines;
    }

    // Holds the same content as exampleLines, but put together through the data classes, so that
    // reader and writer can each be checked against something the other did not make.
    CardData exampleCard() const
    {
        CardData card;
        card.Tw2 = {{0, QStringLiteral("Root")}, {1, QStringLiteral("Banca")}};
        card.ListBox11 = {97, 0};
        TPasswordRecord record;
        const std::vector<std::string> values = exampleValues(m_password);
        // Column 0 is the caption, so value i belongs in column i + 1. The caption keeps what a
        // fresh record has, which the writer puts out as the line " ".
        for (std::size_t i = 0; i < values.size(); ++i)
            record.SetValue(static_cast<Column>(i + 1), cp1252::toUnicode(values[i]));
        card.AppendRecord(record);
        return card;
    }

    // Five counts, two tree lines and one caption come first, so the values start at 5 + 2 + 1 =
    // 8, and the 14 values put the key line at 8 + 14 = 22. Both hold only until a test inserts or
    // erases lines ahead of them.
    static constexpr std::size_t kFirstValueLine = 8;
    static constexpr std::size_t kKeyLine = 22;

    // Input and what reading it gives back.
    std::pair<CardData, CardData> namedCard(const QString& name) const
    {
        // The branches fill this card and, except for "padded values", fall through to the end,
        // where it is returned both as input and as expected result. A name that matches no branch
        // also gives the empty card, so the names here and in roundTrip_data have to agree.
        CardData card;
        if (name == "default tree") {
            card = sampleCard(m_keys);
            // Without the alphabet this row covers a zero alphabet count; "alphabet of 62 lines"
            // is the same card with it kept.
            card.Listalfa.clear();
        } else if (name == "deep tree") {
            // Depth may rise by only one step at a time but may fall by several, as from 7 to 3.
            // The list makes nodes 0 to 11, so group 7 below is the deepest node and group 11 the
            // last one.
            for (const int depth : {0, 1, 2, 3, 4, 5, 6, 7, 3, 1, 0, 1}) {
                card.Tw2.push_back({depth, QStringLiteral("Livello %1").arg(depth)});
                card.ListBox11.push_back(depth == 0 ? 97 : depth);
            }
            card.AppendRecord(makeRecord(m_keys, 7, QStringLiteral("In fondo"), QStringLiteral("deep"), 7));
            card.AppendRecord(makeRecord(m_keys, 11, QStringLiteral("Ultimo"), QStringLiteral("last"), 11));
        } else if (name == "no records") {
            card.SetDefaultGroups();
        } else if (name == "nothing at all") {
        } else if (name == "Windows-1252 letters") {
            card.SetDefaultGroups();
            card.Tw2[3].text = QStringLiteral("Città àèìòù€");
            // The added node gets an icon of its own on the next line, which keeps one icon for
            // each node.
            card.Tw2.push_back({2, kEveryHighLetter});
            card.ListBox11.push_back(5);
            TPasswordRecord record = makeRecord(m_keys, 14, QStringLiteral("àèìòù€"), QStringLiteral("àèìòù€"));
            record.GRUPPO = QStringLiteral("àèìòù€");
            record.USER_NAME = kEveryHighLetter;
            record.GRUPPI = kEveryHighLetter;
            card.AppendRecord(record);
            card.Listalfa = personalAlphabet();
            card.Listalfa[0] = QStringLiteral("à€");
        } else if (name == "padded values") {
            card.SetDefaultGroups();
            card.Tw2[1].text = QStringLiteral("  Computer  ");
            TPasswordRecord record = makeRecord(m_keys, 1, QStringLiteral("  Conto  "), QStringLiteral("x"));
            record.GRUPPO = QStringLiteral("  spaced caption  ");
            record.URL = QStringLiteral(" https://example.org ");
            record.DIZIO = QStringLiteral("Tutti i dizionari   ");
            card.AppendRecord(record);
            // Only the values lose their outer blanks when read. The node text "  Computer  " and
            // the caption "  spaced caption  " come back as written, so they are left alone in the
            // expected card.
            CardData expected = card;
            TPasswordRecord& back = expected.Lv_pas1.front();
            back.IDENTIFICATIVO = QStringLiteral("Conto");
            back.URL = QStringLiteral("https://example.org");
            back.DIZIO = QStringLiteral("Tutti i dizionari");
            return {card, expected};
        } else if (name == "alphabet of 62 lines") {
            card = sampleCard(m_keys);
        }
        return {card, card};
    }

    // Reads a body under the test's record key; the card, or nothing.
    std::optional<OpenedCard> parse(const std::vector<std::string>& lines) const
    {
        return ParseCardBody(bodyText(lines));
    }

private slots:
    void initTestCase()
    {
        // The password can only be encrypted once the record key exists, so m_password comes last.
        // Qt Test runs this slot before the data functions of the other tests, and some of those
        // use both values to build their rows.
        m_keys.MakeRunSecret();
        m_keys.MakeRecordKey();
        m_password = m_keys.EncryptWithRecordKey("Segreto#1");
    }

    // Pins key derivation and file header to fixed bytes. The round trips would still pass if
    // writer and reader changed in the same way, yet files written earlier would no longer open;
    // this comparison fails in that case.
    void keyCheckHeaderKnownAnswer()
    {
        const SecureString master = MakeMasterString("abcde");
        const BlockKey key = DeriveBlockKey(master);
        QCOMPARE(QByteArray::fromStdString(BytesToHex(key.data(), 20)).toLower(),
                 QByteArray("894830e1511555a8c8ece5528b2499e8eda6cb16"));
        const std::string file = EncryptCardBody(bodyText(exampleLines()), master, CardCipher::Rijndael);
        QCOMPARE(toHex(file.substr(0, 32)),
                 std::string("a9212aa269e2a986bfb40d099f59d6ef1e3d2d072cbc9c42cabeeb4751562174"));
        QCOMPARE(DetectCardCipher(file, key), std::optional<CardCipher>(CardCipher::Rijndael));
    }

    void headersFollowKeyAndCipher()
    {
        const SecureString master = MakeMasterString("abcde");
        const BlockKey key = DeriveBlockKey(master);
        std::vector<std::string> headers;
        for (const CardCipher cipher : {CardCipher::Rijndael, CardCipher::Twofish, CardCipher::Blowfish}) {
            // Two bodies of different length and content must give the same 32-byte header, so the
            // header depends on key and cipher alone.
            const std::string one = EncryptCardBody("1\r\n", master, cipher);
            const std::string other = EncryptCardBody(bodyText(exampleLines()), master, cipher);
            QCOMPARE(one.substr(0, 32), other.substr(0, 32));
            // The encrypted body is as long as the plain one, which rules out padding in any of
            // the three ciphers.
            QCOMPARE(other.size(), 32 + bodyText(exampleLines()).size());
            QCOMPARE(DetectCardCipher(other, key), std::optional<CardCipher>(cipher));
            headers.push_back(one.substr(0, 32));
        }
        // Detection tells the ciphers apart by these bytes, so no two headers may agree under one
        // key.
        QVERIFY(headers[0] != headers[1] && headers[1] != headers[2] && headers[0] != headers[2]);
        // One byte short of a header gives no cipher.
        QVERIFY(!DetectCardCipher(headers[0].substr(0, 31), key));
    }

    // Numbers other than 1 and 2, negative ones included, fall back to Rijndael instead of being
    // refused.
    void cipherOfLabAlg_data()
    {
        QTest::addColumn<int>("labAlg");
        QTest::addColumn<int>("cipher");
        QTest::newRow("0") << 0 << int(CardCipher::Rijndael);
        QTest::newRow("1") << 1 << int(CardCipher::Twofish);
        QTest::newRow("2") << 2 << int(CardCipher::Blowfish);
        QTest::newRow("other numbers count as 0") << 7 << int(CardCipher::Rijndael);
        QTest::newRow("negative") << -1 << int(CardCipher::Rijndael);
    }
    void cipherOfLabAlg()
    {
        QFETCH(int, labAlg);
        QFETCH(int, cipher);
        QCOMPARE(int(CardCipherOf(labAlg)), cipher);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("cipher");
        QTest::addColumn<QString>("card");
        const char* ciphers[] = {"Rijndael", "Twofish", "Blowfish"};
        // Three ciphers with seven cards each make 21 rows. The number is passed on as it is and
        // turned into a cipher by CardCipherOf, so the order of the names above has to match that
        // function.
        for (int cipher = 0; cipher < 3; ++cipher) {
            for (const char* card : {"default tree", "deep tree", "no records", "nothing at all",
                                     "Windows-1252 letters", "padded values", "alphabet of 62 lines"})
                QTest::addRow("%s, %s", ciphers[cipher], card) << cipher << QString::fromLatin1(card);
        }
    }
    void roundTrip()
    {
        QFETCH(int, cipher);
        QFETCH(QString, card);
        const auto [written, expected] = namedCard(card);
        // The master text holds bytes above 0x7F, so that a key derivation that treats characters
        // as signed or as ASCII would show up.
        const SecureString master = MakeMasterString("Chiave \xe0\xe8 segreta");
        const auto body = BuildCardBody(written, m_keys.RecordKey());
        QVERIFY(body);
        const std::string file = EncryptCardBody(*body, master, CardCipherOf(cipher));
        QCOMPARE(file.size(), 32 + body->size());

        // ReadCard is not told the cipher; it has to find it from the header, and the check of
        // read.opened.cipher below confirms the choice.
        const CardReadResult read = ReadCard(file, master);
        QVERIFY(read);
        QCOMPARE(storedContent(read.opened.card), storedContent(expected));
        QCOMPARE(read.opened.recordKeyLine, m_keys.RecordKey());
        QCOMPARE(int(read.opened.cipher), cipher);
        // Temporary passwords are no part of the file, so a card just read has none.
        QVERIFY(read.opened.card.Lv_list.empty());
    }

    // Compares the writer's output byte for byte with the example and then reads the example
    // without the writer. A mistake that writer and reader share would cancel out in roundTrip but
    // not here.
    void exampleBodyInWords()
    {
        const auto body = BuildCardBody(exampleCard(), m_keys.RecordKey());
        QVERIFY(body);
        QCOMPARE(std::string(body->view()), bodyText(exampleLines()));

        const auto opened = parse(exampleLines());
        QVERIFY(opened);
        QCOMPARE(storedContent(opened->card), storedContent(exampleCard()));
        QCOMPARE(opened->card.Lv_pas1.front().PASSWORD, m_password);
        // The group index of each record is also kept in ListIndex, here 1 for the node "Banca".
        QCOMPARE(opened->card.ListIndex, std::vector<int>{1});
    }

    void secondKeyLineIsTheRecordKey()
    {
        std::vector<std::string> lines = exampleLines();
        lines[3] = "2";
        lines.insert(lines.begin() + kKeyLine, "an older line");
        const auto opened = parse(lines);
        QVERIFY(opened);
        QCOMPARE(opened->recordKeyLine, m_keys.RecordKey());
        QCOMPARE(opened->card.ListBox11, (std::vector<int>{97, 0}));
    }

    // The example counts two icon lines. One extra line is accepted at the front if it does not
    // begin with a digit, so "x", "97", "0" gives 97 and 0. A first line such as "9x" begins with
    // a digit, is therefore taken as an icon, and fails as a number. After that allowance the
    // number of lines has to match the count exactly.
    void firstIconLine_data()
    {
        QTest::addColumn<QStringList>("iconLines");
        QTest::addColumn<QString>("icons"); // "refused" when the body is not taken
        QTest::newRow("x is dropped") << QStringList{"x", "97", "0"} << "97 0";
        QTest::newRow("97 is kept") << QStringList{"97", "0"} << "97 0";
        QTest::newRow("an empty first line is dropped") << QStringList{"", "97", "0"} << "97 0";
        QTest::newRow("a digit first line is read whole") << QStringList{"9x", "0"} << "refused";
        QTest::newRow("only the first line may be dropped") << QStringList{"x", "x", "0"} << "refused";
        QTest::newRow("a later line must be a number") << QStringList{"97", "x"} << "refused";
        QTest::newRow("a negative icon") << QStringList{"97", "-1"} << "refused";
        QTest::newRow("fewer than counted") << QStringList{"97"} << "refused";
        QTest::newRow("more than counted") << QStringList{"97", "0", "5"} << "refused";
    }
    void firstIconLine()
    {
        QFETCH(QStringList, iconLines);
        QFETCH(QString, icons);
        std::vector<std::string> lines = exampleLines();
        // Cuts the body right after the key line, which removes the example's own icons while the
        // count of 2 in the fifth line stays.
        lines.resize(kKeyLine + 1);
        for (const QString& line : iconLines)
            lines.push_back(line.toStdString());
        const auto opened = parse(lines);
        if (icons == "refused") {
            QVERIFY(!opened);
            return;
        }
        QVERIFY(opened);
        QStringList read;
        for (int icon : opened->card.ListBox11)
            read << QString::number(icon);
        QCOMPARE(read.join(' '), icons);
    }

    // Each line starts with the TAB that marks it as a value. Control characters are dropped
    // wherever they stand, while blanks go only at the two ends.
    void valueLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("value");
        QTest::newRow("blanks around go") << QByteArray("\t  abc  ") << "abc";
        QTest::newRow("a second leading TAB goes") << QByteArray("\t\tabc") << "abc";
        QTest::newRow("an inner TAB goes") << QByteArray("\ta\tb \t") << "ab";
        // The literal is split because a hex escape takes in every hex digit that follows: "\x01b"
        // would be the single character 0x1B instead of 0x01 and the letter b.
        QTest::newRow("inner control characters go") << QByteArray("\ta\x01"
                                                                   "b\x1f"
                                                                   "c")
                                                     << "abc";
        QTest::newRow("empty") << QByteArray("\t") << "";
        QTest::newRow("Windows-1252 letters") << QByteArray("\t\xe0\xe8\xec\xf2\xf9\x80") << QStringLiteral("àèìòù€");
    }
    void valueLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, value);
        std::vector<std::string> lines = exampleLines();
        lines[kFirstValueLine] = line.toStdString();
        const auto opened = parse(lines);
        QVERIFY(opened);
        QCOMPARE(opened->card.Lv_pas1.front().IDENTIFICATIVO, value);
    }

    // A line starting with "@" gives an icon to a record that has no icon value. With all 14
    // values the record's own icon 4 stands and "@5" changes nothing; with 6 values the record
    // ends before its icon value, and "@5" sets 5. Six is the smallest number that works here,
    // because the sixth value is the group index a record cannot do without.
    void recordIconLines_data()
    {
        QTest::addColumn<QString>("iconLine");
        QTest::addColumn<int>("values"); // values the record has before its icon line
        QTest::addColumn<int>("img");
        QTest::newRow("a record's icon value wins") << "@5" << 14 << 4;
        QTest::newRow("a record without icon value takes the digit") << "@5" << 6 << 5;
        QTest::newRow("a non-digit gives 0") << "@x" << 6 << 0;
        QTest::newRow("a bare @ gives 0") << "@" << 6 << 0;
    }
    void recordIconLines()
    {
        QFETCH(QString, iconLine);
        QFETCH(int, values);
        QFETCH(int, img);
        std::vector<std::string> lines = exampleLines();
        lines.erase(lines.begin() + kFirstValueLine + values, lines.begin() + kKeyLine);
        lines.insert(lines.begin() + kFirstValueLine + values, iconLine.toStdString());
        // The caption and the icon line count as record lines too: 14 values give 16, and 6 values
        // give 8.
        lines[1] = std::to_string(values + 2);
        const auto opened = parse(lines);
        QVERIFY(opened);
        QCOMPARE(opened->card.Lv_pas1.size(), std::size_t(1));
        QCOMPARE(opened->card.Lv_pas1.front().IMG, img);
        QCOMPARE(opened->card.Lv_pas1.front().ABX, 1);
    }

    // The number of leading TABs is a node's depth. Blanks after them belong to the text, so "
    // Banca  " keeps its own, unlike a record value. "Altro" without a TAB shows that the tree may
    // return from depth 3 straight to the top.
    void treeLines()
    {
        std::vector<std::string> lines = exampleLines();
        lines[0] = "5";
        lines[4] = "5";
        lines[6] = "\t  Banca  ";
        lines.insert(lines.begin() + 7, {"\t\tConti", "\t\t\tVecchi", "Altro"});
        // Three more nodes need three more icons, which brings the icon lines to the 5 that the
        // fifth line now counts.
        lines.insert(lines.end(), {"1", "2", "3"});
        lines[1] = "15";
        const auto opened = parse(lines);
        QVERIFY(opened);
        QStringList tree;
        for (const GroupNode& node : opened->card.Tw2)
            tree << QString::number(node.depth) + ":" + node.text;
        QCOMPARE(tree, (QStringList{"0:Root", "1:  Banca  ", "2:Conti", "3:Vecchi", "0:Altro"}));
    }

    // Only TABs at the start of a line carry meaning, as depth or as the mark of a value. Any
    // later one is dropped, so each row reads as the unchanged example; the caption " \t\t"
    // becomes " " again.
    void innerTabsGo_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("top-level node") << 5 << QByteArray("Ro\tot");
        QTest::newRow("node one level down") << 6 << QByteArray("\tBan\tca");
        QTest::newRow("caption") << 7 << QByteArray(" \t\t");
        QTest::newRow("value") << int(kFirstValueLine) << QByteArray("\tBanca \tonline");
    }
    void innerTabsGo()
    {
        QFETCH(int, line);
        QFETCH(QByteArray, text);
        std::vector<std::string> lines = exampleLines();
        lines[std::size_t(line)] = text.toStdString();
        const auto opened = parse(lines);
        QVERIFY(opened);
        QCOMPARE(storedContent(opened->card), storedContent(exampleCard()));
    }

    void lineBreaksOfEveryKind()
    {
        // Lines of every length end in turn with LF, CR or CR LF; only the last must be CR LF.
        const std::vector<std::string> lines = exampleLines();
        const char* const breaks[] = {"\n", "\r", "\r\n"};
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += lines[i] + (i + 1 == lines.size() ? "\r\n" : breaks[i % 3]);
        const auto opened = ParseCardBody(text);
        QVERIFY(opened);
        QCOMPARE(storedContent(opened->card), storedContent(exampleCard()));
        QCOMPARE(opened->recordKeyLine, m_keys.RecordKey());
    }

    void refusesDamagedBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        const auto row = [](const char* name, const std::string& text) {
            QTest::newRow(name) << QByteArray::fromStdString(text);
        };
        // Each row starts from a fresh copy of the example, so a refusal can be put down to the
        // one change made there.
        const auto with = [this](const std::function<void(std::vector<std::string>&)>& change) {
            std::vector<std::string> lines = exampleLines();
            change(lines);
            return bodyText(lines);
        };
        const std::string good = bodyText(exampleLines());

        row("empty", "");
        row("no CR LF at the end", good.substr(0, good.size() - 2));
        row("LF alone at the end", good.substr(0, good.size() - 2) + "\n");
        // NUL ends the text. Byte 40 lies inside the line "Banca online", so what is left is cut
        // off in the middle of a line. The NUL is added as a char, because a string literal "\0"
        // would add nothing.
        row("NUL before the end", good.substr(0, 40) + '\0' + good.substr(40));
        row("fewer than five lines", "2\r\n15\r\n0\r\n1\r\n");
        row("count with a letter", with([](auto& l) { l[0] = "2x"; }));
        // The value would be zero, which is right for this count, so it is the sign itself that
        // gets the body refused.
        row("negative count", with([](auto& l) { l[2] = "-0"; }));
        row("empty count", with([](auto& l) { l[1] = ""; }));
        row("count with a blank", with([](auto& l) { l[0] = " 2"; }));
        row("icon count not decimal", with([](auto& l) { l[4] = "two"; }));
        // 5 counts, 2 tree lines and 26 record lines already exceed the 25 lines of the body.
        row("too few lines for the counts", with([](auto& l) { l[1] = "26"; }));
        // The number does not fit in 64 bits, so a conversion that wraps or stops early could turn
        // it into a count that looks usable.
        row("a huge count", with([](auto& l) { l[1] = "99999999999999999999999"; }));
        row("no key line", with([](auto& l) { l[3] = "0"; }));
        // The character stands in the last block, which holds the key's length.
        row("key line changed", with([](auto& l) { l[kKeyLine][80] = l[kKeyLine][80] == 'A' ? 'B' : 'A'; }));
        row("key line not Base64", with([](auto& l) { l[kKeyLine] = "***"; }));
        row("key line empty", with([](auto& l) { l[kKeyLine].clear(); }));
        // The line is well formed and unwraps in its own store, but it was wrapped under a program
        // key other than the default one that m_keys uses.
        row("key line of another program key", with([](auto& l) {
                ScriptedRandom random(patternBytes(64, 3));
                KeyStore other(random, "another program key");
                other.MakeRecordKey();
                l[kKeyLine] = other.RecordKey();
            }));
        // A valid ciphertext from the same store, but of a password under the record key, so it
        // must not pass as a wrapped key.
        row("key line that is no record key", with([this](auto& l) { l[kKeyLine] = m_password; }));
        row("tree starts below the top", with([](auto& l) { l[5] = "\tRoot"; }));
        row("tree skips a level", with([](auto& l) { l[6] = "\t\tBanca"; }));
        row("group index not a number", with([](auto& l) { l[kFirstValueLine + 5] = "\tx"; }));
        row("group index negative", with([](auto& l) { l[kFirstValueLine + 5] = "\t-1"; }));
        row("group index empty", with([](auto& l) { l[kFirstValueLine + 5] = "\t"; }));
        // One more than 2147483647, the largest value of a 32-bit int such as ABX.
        row("group index too large", with([](auto& l) { l[kFirstValueLine + 5] = "\t2147483648"; }));
        // Leaves the caption and five values, six lines in all, so the count is right and only the
        // missing sixth value can cause the refusal.
        row("record ends before its group index", with([](auto& l) {
                l.erase(l.begin() + kFirstValueLine + 5, l.begin() + kKeyLine);
                l[1] = "6";
            }));
        // A record has room for 14 values. The count is raised to 16 along with the extra line, so
        // the refusal is not due to a wrong count.
        row("record with fifteen values", with([](auto& l) {
                l.insert(l.begin() + kKeyLine, "\textra");
                l[1] = "16";
            }));
        // Replacing the caption line leaves this as the first record line, so there is no record
        // yet that could take a value or an icon.
        row("value before the first caption", with([](auto& l) { l[kFirstValueLine - 1] = "\tvalue"; }));
        row("icon line before the first caption", with([](auto& l) { l[kFirstValueLine - 1] = "@1"; }));
    }
    void refusesDamagedBody()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!ParseCardBody(body.toStdString()));
    }

    // A record count that claims many lines, most of them icon lines that start no record, sizes
    // nothing by the claim: the body is read (or refused) without an allocation near the claim.
    void recordCountClaimIsNoAllocationSize_data()
    {
        QTest::addColumn<int>("iconLines");     // "@1" lines after the one record's values
        QTest::addColumn<int>("claimedBeyond"); // record lines claimed beyond those present
        QTest::addColumn<bool>("read");
        QTest::newRow("claim matches the lines: read") << 200000 << 0 << true;
        QTest::newRow("claim beyond the lines: refused") << 200000 << 400000 << false;
    }
    void recordCountClaimIsNoAllocationSize()
    {
        QFETCH(int, iconLines);
        QFETCH(int, claimedBeyond);
        QFETCH(bool, read);
        std::vector<std::string> lines = exampleLines();
        // Inserted right before the key line, these lines follow the complete record and start no
        // new one. Each takes four bytes with its line break, so 200000 of them make a body of
        // about 800000 bytes.
        lines.insert(lines.begin() + kKeyLine, std::size_t(iconLines), "@1");
        lines[1] = std::to_string(15 + iconLines + claimedBeyond);
        const std::string body = bodyText(lines);

        // Reset after the body is built and read straight after the call, because building the
        // body and the checks below allocate memory as well.
        g_largestAllocation = 0;
        const auto opened = ParseCardBody(body);
        const std::size_t largest = g_largestAllocation;
        QCOMPARE(bool(opened), read);
        // The limit of 1048576 bytes lies just above the body's own size. Reserving one record for
        // each of the 200015 or 600015 claimed lines would go far beyond it.
        QVERIFY2(largest < 0x100000, qPrintable(QStringLiteral("allocated %1 bytes at once").arg(largest)));
        if (opened) {
            QCOMPARE(opened->card.Lv_pas1.size(), std::size_t(1));
            // The "@1" lines must not replace the icon 4 that the record brought with its values.
            QCOMPARE(opened->card.Lv_pas1.front().IMG, 4); // the record's own icon value, not the lines
        }
    }

    // Read from a file a chunk at a time, the record count can only be taken at its word within the
    // file's size: nothing is allocated at once beyond a few times the file's bytes.
    void streamedRecordCountClaimIsBoundedByTheFile_data() { recordCountClaimIsNoAllocationSize_data(); }
    void streamedRecordCountClaimIsBoundedByTheFile()
    {
        QFETCH(int, iconLines);
        QFETCH(int, claimedBeyond);
        QFETCH(bool, read);
        std::vector<std::string> lines = exampleLines();
        lines.insert(lines.begin() + kKeyLine, std::size_t(iconLines), "@1");
        lines[1] = std::to_string(15 + iconLines + claimedBeyond);
        const SecureString master = MakeMasterString("abcde");
        const std::string file = EncryptCardBody(bodyText(lines), master, CardCipher::Rijndael);

        MemorySource source(file);
        // Reset only after the encrypted file exists, since that is itself a large allocation.
        g_largestAllocation = 0;
        const CardReadResult opened = ReadCardStream(source, file.size(), master);
        const std::size_t largest = g_largestAllocation;
        QCOMPARE(bool(opened), read);
        // The limit grows with the file: at about 800000 bytes it is some 6.4 million. Here the
        // reader knows only the file's size when it meets the count, so it may reserve more than
        // the lines turn out to need, but not by the claim of 600015 alone.
        QVERIFY2(largest < 8 * file.size(), qPrintable(QStringLiteral("allocated %1 bytes at once").arg(largest)));
        if (opened) {
            QCOMPARE(opened.opened.card.Lv_pas1.size(), std::size_t(1));
            QCOMPARE(opened.opened.card.Lv_pas1.front().IMG, 4);
        }
    }

    void writerRefuses_data()
    {
        QTest::addColumn<WriterDamage>("damage");
        QTest::newRow("node text Windows-1252 cannot hold") << WriterDamage::NodeText;
        QTest::newRow("caption Windows-1252 cannot hold") << WriterDamage::Caption;
        QTest::newRow("value Windows-1252 cannot hold") << WriterDamage::Value;
        QTest::newRow("value with a line break and a character Windows-1252 cannot hold")
            << WriterDamage::ValueWithLineBreak;
        QTest::newRow("alphabet character Windows-1252 cannot hold") << WriterDamage::AlphabetCharacter;
        QTest::newRow("alphabet line with a line break") << WriterDamage::AlphabetLineBreak;
        QTest::newRow("tree starting below the top") << WriterDamage::TreeBelowTop;
        QTest::newRow("tree skipping a level") << WriterDamage::TreeSkipsLevel;
        QTest::newRow("negative group index") << WriterDamage::NegativeGroupIndex;
        QTest::newRow("negative group icon") << WriterDamage::NegativeIcon;
        QTest::newRow("negative record icon") << WriterDamage::NegativeRecordIcon;
        QTest::newRow("record key line that does not unwrap") << WriterDamage::RecordKeyLine;
    }
    void writerRefuses()
    {
        QFETCH(WriterDamage, damage);
        CardData card = sampleCard(m_keys);
        std::string keyLine = m_keys.RecordKey();
        // The card has to be writable first; otherwise the refusal at the end would prove nothing
        // about the damage.
        QVERIFY(BuildCardBody(card, keyLine));
        const QString snowman = QStringLiteral(u"Neve \u2603");
        switch (damage) {
        case WriterDamage::NodeText:
            card.Tw2[2].text = snowman;
            break;
        case WriterDamage::Caption:
            card.Lv_pas1[1].GRUPPO = snowman;
            break;
        case WriterDamage::Value:
            card.Lv_pas1[2].USER_NAME = snowman;
            break;
        case WriterDamage::ValueWithLineBreak:
            // The writer strips line breaks from a value, but that must not make it overlook the
            // character that remains and cannot be encoded.
            card.Lv_pas1[2].USER_NAME = QStringLiteral("\r\n") + snowman;
            break;
        case WriterDamage::AlphabetCharacter:
            card.Listalfa[5] = QStringLiteral(u"\u0100");
            break;
        case WriterDamage::AlphabetLineBreak:
            // Unlike node texts, captions and values, an alphabet line is not cleaned of line
            // breaks; the card is refused instead.
            card.Listalfa[5] = QStringLiteral("a\r\nb");
            break;
        case WriterDamage::TreeBelowTop:
            card.Tw2[0].depth = 1;
            break;
        case WriterDamage::TreeSkipsLevel:
            // Depth may rise by no more than one from a node to the next, the same rule the reader
            // applies to TABs.
            card.Tw2[4].depth = 3;
            break;
        case WriterDamage::NegativeGroupIndex:
            card.Lv_pas1[0].ABX = -1;
            break;
        case WriterDamage::NegativeIcon:
            card.ListBox11[3] = -4;
            break;
        case WriterDamage::NegativeRecordIcon:
            card.Lv_pas1[0].IMG = -1;
            break;
        case WriterDamage::RecordKeyLine:
            // The writer checks the key line just as the reader does, so it cannot put out a body
            // that would later be refused for its key.
            keyLine = m_password;
            break;
        }
        QVERIFY(!BuildCardBody(card, keyLine));
    }

    void writerMakesTextsStorable()
    {
        CardData card = exampleCard();
        card.Tw2[1].text = QStringLiteral("Ban\r\nca");
        TPasswordRecord& record = card.Lv_pas1.front();
        // A record line that begins with "@" is read as an icon line, so the writer removes every
        // leading "@" from a caption, along with the control characters.
        record.GRUPPO = QStringLiteral("@@Cap\tito\rlo");
        record.IDENTIFICATIVO = QStringLiteral("\tid\r\n");
        record.USER_NAME = QStringLiteral("mario\tmarco");
        record.PAROLA = QStringLiteral("pe\x01sca");
        // Four characters into the encrypted password; the line break has to be gone on reading,
        // for the password must equal m_password again.
        record.PASSWORD.insert(4, "\r\n");
        const auto body = BuildCardBody(card, m_keys.RecordKey());
        QVERIFY(body);
        // A line break left in any text would add a line and shift everything after it against the
        // counts.
        QCOMPARE(lineCount(body->view()), exampleLines().size());
        const auto opened = ParseCardBody(*body);
        QVERIFY(opened);
        const TPasswordRecord& back = opened->card.Lv_pas1.front();
        QCOMPARE(opened->card.Tw2[1].text, QStringLiteral("Banca"));
        QCOMPARE(back.GRUPPO, QStringLiteral("Capitolo"));
        QCOMPARE(back.IDENTIFICATIVO, QStringLiteral("id"));
        QCOMPARE(back.USER_NAME, QStringLiteral("mariomarco"));
        QCOMPARE(back.PAROLA, QStringLiteral("pesca"));
        QCOMPARE(back.PASSWORD, m_password);
    }

    void everyWrittenBodyReadsBack()
    {
        // Texts drawn from the characters that can upset a line-by-line format, into every text the
        // card stores; a fixed seed makes every run draw the same cards.
        const char16_t pool[] = {u'\t', u'\r', u'\n', 0,    0x01, 0x1F, u'@',   u' ',
                                 u'a',  u'Z',  0x7F,  0x81, 0xA0, 0xE9, 0x20AC, 0x4E2D};
        // A small generator whose 32-bit arithmetic wraps by design. draw gives a number from 0 up
        // to below - 1 and drops the low eight bits, which repeat after short periods in a
        // generator of this kind.
        std::uint32_t seed = 20240601;
        const auto draw = [&seed](std::uint32_t below) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % below;
        };
        const auto text = [&] {
            QString out;
            // Gives texts of 0 to 5 characters, so empty ones occur too.
            for (std::uint32_t i = draw(6); i > 0; --i) {
                // A character Windows-1252 cannot hold refuses the whole card: seldom, so that most
                // cards are written.
                const std::uint32_t last = draw(40) == 0 ? std::size(pool) : std::size(pool) - 1;
                out.append(QChar(pool[draw(last)]));
            }
            return out;
        };
        const CardData base = sampleCard(m_keys);
        std::size_t written = 0;
        for (int round = 0; round < 400; ++round) {
            CardData card = base;
            for (GroupNode& node : card.Tw2)
                node.text = text();
            for (TPasswordRecord& record : card.Lv_pas1) {
                // The password is left out because it is ciphertext, and the group index and icon
                // because they are numbers. A new text field has to be added to this list to be
                // covered.
                for (QString* field : {&record.GRUPPO, &record.IDENTIFICATIVO, &record.URL, &record.USER_NAME,
                                       &record.PAROLA, &record.GRUPPI, &record.DATA, &record.VALUT, &record.MEMOR,
                                       &record.DIZIO, &record.CHR, &record.N_DIZIO})
                    *field = text();
            }
            const auto body = BuildCardBody(card, m_keys.RecordKey());
            if (!body)
                continue;
            ++written;
            const auto opened = ParseCardBody(*body);
            QVERIFY2(opened, qPrintable(QStringLiteral("round %1").arg(round)));
            // The texts are not compared with those written, since the writer drops control
            // characters and the reader trims values. What must hold is that nothing slips from
            // one line or field into another, so the checks are on counts, depths, icons, alphabet
            // and key.
            const CardData& back = opened->card;
            QCOMPARE(back.Tw2.size(), card.Tw2.size());
            for (std::size_t i = 0; i < card.Tw2.size(); ++i) {
                QCOMPARE(back.Tw2[i].depth, card.Tw2[i].depth);
                QVERIFY(std::none_of(back.Tw2[i].text.begin(), back.Tw2[i].text.end(),
                                     [](QChar ch) { return ch.unicode() < 0x20; }));
            }
            QCOMPARE(back.Lv_pas1.size(), card.Lv_pas1.size());
            for (const TPasswordRecord& record : back.Lv_pas1) {
                // A caption that still began with "@" would be taken for an icon line the next
                // time the card is written and read.
                QVERIFY(!record.GRUPPO.startsWith(QLatin1Char('@')));
                for (int column = 0; column < kColumnCount; ++column) {
                    const QString value = record.Value(static_cast<Column>(column));
                    QVERIFY(std::none_of(value.begin(), value.end(), [](QChar ch) { return ch.unicode() < 0x20; }));
                }
            }
            QCOMPARE(back.ListBox11, card.ListBox11);
            QCOMPARE(back.Listalfa, card.Listalfa);
            QCOMPARE(opened->recordKeyLine, m_keys.RecordKey());
        }
        // Refused cards are skipped above, so without a lower limit the test could pass without
        // having read anything back.
        QVERIFY(written > 200);
    }

    void searchResultNodeIsNeverWritten()
    {
        CardData card = sampleCard(m_keys);
        // Taken before the search node is added, because it is the tree without that node that has
        // to come back.
        const QStringList before = storedContent(card);
        QVERIFY(card.AddSearchResultNode({0, 2}));
        const auto body = BuildCardBody(card, m_keys.RecordKey());
        QVERIFY(body);
        QVERIFY(body->view().find("Risultato ricerca") == std::string_view::npos);
        const auto opened = ParseCardBody(*body);
        QVERIFY(opened);
        QCOMPARE(storedContent(opened->card), before);
    }

    // A record's name, address and user name, as read, each change on their own: a change to one, to
    // a copy of the record, or to the last of them once the others are gone, leaves every other text
    // as it was, and each stays a text that ends where it should.
    void readTextsChangeOnTheirOwn_data()
    {
        using Edit = RecordEdit;
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("expected"); // name, address, user name
        QTest::newRow("nothing changed") << Edit([](TPasswordRecord&) {})
                                         << QStringList{"Banca online", "https://banca.example", "mario"};
        QTest::newRow("name lengthened") << Edit([](TPasswordRecord& r) {
            r.IDENTIFICATIVO.append(QStringLiteral(" e carte di credito"));
        }) << QStringList{"Banca online e carte di credito", "https://banca.example", "mario"};
        // Cuts the eight characters of ".example".
        QTest::newRow("address shortened")
            << Edit([](TPasswordRecord& r) { r.URL.chop(8); }) << QStringList{"Banca online", "https://banca", "mario"};
        QTest::newRow("user name letter replaced") << Edit([](TPasswordRecord& r) { r.USER_NAME[0] = u'M'; })
                                                   << QStringList{"Banca online", "https://banca.example", "Mario"};
        QTest::newRow("address the last held, lengthened") << Edit([](TPasswordRecord& r) {
            // With the other two texts dropped first, the address is the only one left, which is
            // the case where an append may reuse storage in place instead of moving to new memory.
            r.IDENTIFICATIVO = QString();
            r.USER_NAME = QString();
            r.URL.append(QStringLiteral("/accesso/privati"));
        }) << QStringList{"", "https://banca.example/accesso/privati", ""};
        QTest::newRow("name the last held, grown in place") << Edit([](TPasswordRecord& r) {
            r.URL = QString();
            r.USER_NAME = QString();
            // The 12 characters of the name become 15, and the three new ones are filled with "!".
            r.IDENTIFICATIVO.resize(r.IDENTIFICATIVO.size() + 3, u'!');
        }) << QStringList{"Banca online!!!", "", ""};
        QTest::newRow("copy of the record changed") << Edit([](TPasswordRecord& r) {
            // The copy shares its texts with the record until it is changed, so each change here
            // has to detach and leave the record as it was.
            TPasswordRecord copy = r;
            copy.IDENTIFICATIVO.append(u'2');
            copy.URL.clear();
            copy.USER_NAME.replace(0, 1, QStringLiteral("G"));
        }) << QStringList{"Banca online", "https://banca.example", "mario"};
    }
    void readTextsChangeOnTheirOwn()
    {
        QFETCH(RecordEdit, edit);
        QFETCH(QStringList, expected);
        auto opened = ParseCardBody(bodyText(exampleLines()));
        QVERIFY(opened);
        TPasswordRecord& record = opened->card.Lv_pas1.at(0);
        // The edit works on the record inside the opened card, not on a copy, so the texts below
        // show what it did there.
        edit(record);
        const QString texts[] = {record.IDENTIFICATIVO, record.URL, record.USER_NAME};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(texts[i], expected.at(i));
            // The text's own end, as a C string of it sees it.
            QCOMPARE(std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(texts[i].utf16())),
                     std::size_t(expected.at(i).size()));
        }
        // None of the edits touches this field, so a change in it would mean that one of them
        // wrote beyond its own text.
        QCOMPARE(record.PAROLA, QStringLiteral("pesca"));
    }

    // A file read a chunk of 64 KiB at a time, in short reads, opens as the file read whole does,
    // wherever a line break, a line or the text's end falls against the chunks.
    void streamedFileReadsAsTheWholeFile_data()
    {
        QTest::addColumn<int>("breakAt");       // body offset where the long caption's line break starts
        QTest::addColumn<QByteArray>("ending"); // the caption's line break
        QTest::addColumn<QByteArray>("after");  // bytes after the body's last line
        QTest::addColumn<bool>("opens");
        // Offsets count from the start of the body, without the 32 header bytes of the file. With
        // chunk - 1 = 65535 the CR is the last byte of the first 64 KiB and its LF the first byte
        // of the next.
        constexpr int chunk = 64 * 1024;
        QTest::newRow("CR LF split over two chunks") << chunk - 1 << QByteArray("\r\n") << QByteArray() << true;
        QTest::newRow("CR LF at a chunk's start") << chunk << QByteArray("\r\n") << QByteArray() << true;
        QTest::newRow("CR LF ending a chunk") << chunk - 2 << QByteArray("\r\n") << QByteArray() << true;
        QTest::newRow("lone CR ending a chunk") << chunk - 1 << QByteArray("\r") << QByteArray() << true;
        QTest::newRow("lone LF ending a chunk") << chunk - 1 << QByteArray("\n") << QByteArray() << true;
        QTest::newRow("line over two chunks") << 2 * chunk + 17 << QByteArray("\r\n") << QByteArray() << true;
        // The NUL comes right after the last CR LF, so the text before it is complete and the rest
        // is ignored. The length 8 is given because the constructor would otherwise stop at the
        // NUL.
        QTest::newRow("NUL in a later chunk ends the text")
            << chunk + 5 << QByteArray("\r\n") << QByteArray("\0garbage", 8) << true;
        // Here the text before the NUL ends in "X" and a lone CR, which is not the CR LF a body
        // must end with.
        QTest::newRow("NUL after a lone CR") << chunk + 5 << QByteArray("\r\n") << QByteArray("X\r\0", 3) << false;
        QTest::newRow("text not ended by CR LF") << chunk + 5 << QByteArray("\r\n") << QByteArray("7") << false;
    }
    void streamedFileReadsAsTheWholeFile()
    {
        QFETCH(int, breakAt);
        QFETCH(QByteArray, ending);
        QFETCH(QByteArray, after);
        QFETCH(bool, opens);
        const std::vector<std::string> lines = exampleLines();
        // Count lines, tree lines, then the record's caption, made as long as the row asks.
        std::string body;
        for (std::size_t i = 0; i < 7; ++i)
            body += lines[i] + "\r\n";
        // Makes the caption just long enough for its line break to start at breakAt. The counts
        // and tree lines take 30 bytes, so 65535 needs 65505 letters. breakAt must not be smaller
        // than those 30 bytes, as the subtraction is unsigned and would wrap.
        const std::size_t captionLength = std::size_t(breakAt) - body.size();
        body += std::string(captionLength, 'c') + ending.toStdString();
        for (std::size_t i = 8; i < lines.size(); ++i)
            body += lines[i] + "\r\n";
        body += after.toStdString();
        const SecureString master = MakeMasterString("abcde");
        const std::string file = EncryptCardBody(body, master, CardCipher::Twofish);

        // Hands out the file in pieces of 4096 bytes, so the reader has to go on after a short
        // read instead of taking it for the end.
        TricklingSource source(file, 4096);
        const CardReadResult streamed = ReadCardStream(source, file.size(), master);
        const CardReadResult whole = ReadCard(file, master);
        QCOMPARE(bool(streamed), opens);
        QCOMPARE(bool(whole), opens);
        if (!opens) {
            // The header matches the password, so a damaged body is reported as no card and not as
            // a wrong password.
            QCOMPARE(streamed.error, std::optional<CardReadError>(CardReadError::NotACard));
            return;
        }
        QCOMPARE(streamed.opened.cipher, CardCipher::Twofish);
        QCOMPARE(storedContent(streamed.opened.card), storedContent(whole.opened.card));
        QCOMPARE(streamed.opened.card.Lv_pas1.at(0).GRUPPO, QString(qsizetype(captionLength), u'c'));
        QCOMPARE(streamed.opened.card.Lv_pas1.at(0).IDENTIFICATIVO, QStringLiteral("Banca online"));
        QCOMPARE(streamed.opened.recordKeyLine, m_keys.RecordKey());
    }

    void streamedFileRefusals_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("error");
        // One byte less than a header cannot be judged at all, so it is no card. A file long
        // enough to have one, but matching none of the ciphers, is reported as a wrong password.
        QTest::newRow("shorter than the header") << QByteArray(31, 'x') << int(CardReadError::NotACard);
        QTest::newRow("no cipher's header") << QByteArray(200000, 'x') << int(CardReadError::PasswordMismatch);
    }
    void streamedFileRefusals()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, error);
        const std::string bytes = file.toStdString();
        MemorySource source(bytes);
        const CardReadResult read = ReadCardStream(source, bytes.size(), MakeMasterString("abcde"));
        QCOMPARE(read.error, std::optional<CardReadError>(CardReadError(error)));
        // The file is read to its end all the same.
        std::uint8_t more = 0;
        // A read that returns 0 bytes means the source has nothing left.
        QCOMPARE(source.read(&more, 1), std::size_t(0));
    }

    void wrongMasterKey_data()
    {
        QTest::addColumn<int>("cipher");
        QTest::newRow("Rijndael") << 0;
        QTest::newRow("Twofish") << 1;
        QTest::newRow("Blowfish") << 2;
    }
    void wrongMasterKey()
    {
        QFETCH(int, cipher);
        const std::string file =
            EncryptCardBody(bodyText(exampleLines()), MakeMasterString("abcde"), CardCipherOf(cipher));
        // The master text differs in its last letter only, which must already change the header
        // that is looked for.
        const CardReadResult read = ReadCard(file, MakeMasterString("abcdf"));
        QVERIFY(!read);
        QCOMPARE(read.error, std::optional<CardReadError>(CardReadError::PasswordMismatch));
        // Exactly the size of a header with no body after it: long enough to be compared, so the
        // answer is a wrong password.
        QCOMPARE(ReadCard(patternBytes(32), MakeMasterString("abcde")).error,
                 std::optional<CardReadError>(CardReadError::PasswordMismatch));
    }

    void replaceOpenCardTakesTheCard()
    {
        // A store of its own, since the program's record key has to differ from the one in the
        // card file. Only then does the test show that the temporary passwords are carried over
        // from the old key to the new one.
        KeyStore keys;
        keys.MakeRunSecret();
        keys.MakeRecordKey();
        CardData program = sampleCard(keys);
        program.Lv_list = {{QStringLiteral("/home/u/a.Criptato"), keys.EncryptWithRecordKey("file one")},
                           {QStringLiteral("/home/u/b.Criptato"), keys.EncryptWithRecordKey("file two")}};
        // Selects a group, so that the reset of selectedGroup and Lv_pas checked at the end has
        // something to clear.
        program.ShowGroup(1);

        const CardReadResult read =
            ReadCard(EncryptCardBody(bodyText(exampleLines()), MakeMasterString("k"), CardCipher::Twofish),
                     MakeMasterString("k"));
        QVERIFY(read);
        QVERIFY(ReplaceOpenCard(program, keys, read.opened));

        QCOMPARE(storedContent(program), storedContent(exampleCard()));
        // The store has taken over the key of the opened card, which is what makes the password in
        // its record readable.
        QCOMPARE(keys.RecordKey(), m_keys.RecordKey());
        QCOMPARE(std::string(keys.DecryptWithRecordKey(program.Lv_pas1.front().PASSWORD).view()),
                 std::string("Segreto#1"));
        QCOMPARE(program.Lv_list.size(), std::size_t(2));
        QCOMPARE(program.Lv_list[0].path, QStringLiteral("/home/u/a.Criptato"));
        // Decrypting under the new key gives the old plain text, so the rows were encrypted again
        // and not just kept.
        QCOMPARE(std::string(keys.DecryptWithRecordKey(program.Lv_list[0].password).view()), std::string("file one"));
        QCOMPARE(std::string(keys.DecryptWithRecordKey(program.Lv_list[1].password).view()), std::string("file two"));
        QCOMPARE(program.selectedGroup, -1);
        QVERIFY(program.Lv_pas.empty());
    }

    // The two failures show themselves differently: a key line that is refused makes
    // ReplaceOpenCard return false, while a temporary row that does not decrypt makes it throw.
    void replaceOpenCardChangesNothingOnFailure_data()
    {
        QTest::addColumn<bool>("badKeyLine");
        QTest::addColumn<bool>("brokenTemporaryRow");
        QTest::newRow("record key line refused") << true << false;
        QTest::newRow("temporary row that does not decrypt") << false << true;
    }
    void replaceOpenCardChangesNothingOnFailure()
    {
        QFETCH(bool, badKeyLine);
        QFETCH(bool, brokenTemporaryRow);
        KeyStore keys;
        keys.MakeRunSecret();
        keys.MakeRecordKey();
        CardData program = sampleCard(keys);
        // The faulty row is the second one, so the first can already have been converted when the
        // failure comes. A replacement done row by row in place would leave it under the new key.
        program.Lv_list = {
            {QStringLiteral("/a"), keys.EncryptWithRecordKey("file one")},
            {QStringLiteral("/b"), brokenTemporaryRow ? std::string("not*base64") : keys.EncryptWithRecordKey("x")}};
        program.ShowGroup(10);
        const QStringList before = programState(program, keys);

        auto opened = parse(exampleLines());
        QVERIFY(opened);
        if (badKeyLine) {
            // Set after parsing, because ParseCardBody would refuse a body with such a key line
            // and the replacement would not be reached.
            opened->recordKeyLine = "garbage";
            QVERIFY(!ReplaceOpenCard(program, keys, *opened));
        } else {
            QVERIFY_THROWS_EXCEPTION(std::exception, ReplaceOpenCard(program, keys, *opened));
        }
        // Covers the card, the temporary rows as stored, both keys and the selected group, so a
        // partial change to any of them shows.
        QCOMPARE(programState(program, keys), before);
        QCOMPARE(std::string(keys.DecryptWithRecordKey(program.Lv_list[0].password).view()), std::string("file one"));
    }

private:
    // Counts CR LF pairs only; a lone CR or LF does not add to the result. The search goes on two
    // characters further each time, past the pair just found.
    static std::size_t lineCount(std::string_view text)
    {
        std::size_t lines = 0;
        for (std::size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2))
            ++lines;
        return lines;
    }
};

// Needs no application object, as the tests use neither events nor windows. The moc output is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_APPLESS_MAIN(TestCardCodec)
#include "TestCardCodec.moc"
