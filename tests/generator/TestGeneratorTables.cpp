#include "generator/GeneratorTables.h"

#include <QTest>

#include <set>

using namespace tarvonel::generator;

// Registers std::string with Qt's meta-type system so that data columns can carry it. A raw byte
// such as 0xE2 stays a single char this way.
Q_DECLARE_METATYPE(std::string)

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the blanks that group the
// constants below do not count. Each byte becomes one char, also above 0x7F.
std::string fromHex(const char* hex)
{
    return QByteArray::fromHex(hex).toStdString();
}

// Character-table entries 62 to 186 as the generator's description lists them.
const std::string kEntries62to186 = fromHex("7C21 22A3 2425 262F 2829 3D3F 5EE9 2AE7 B0A7 803B 3A5C 3E2C 3C2E 5FE8 2B5B"
                                            "5D27 ECF2 E040 23F9 2D7E E2E3 91C5 A1A2 A4C9 CAA5 F4A6 A8A9 C4AA ABF5 ACCD"
                                            "CEAD AEAF B1B2 C2B3 B4B5 B6B7 B8C0 B9BA BBBC BDBE BFC1 C3C6 C8CB CCCF D0D1"
                                            "D2D3 FBD6 D7D8 D9DA DBDC DDDE DFE1 D4D5 E4E5 E6FE FFEA EBED EEEF F0F1 F3F6"
                                            "F7F8 FAFC FD");
const std::string kAlphabetSpecials =
    fromHex("5C7C 2122 A324 2526 2F28 293D 273F EC5E F9A7 E8E9 5B2B 2A5D F2E7 40E0 B023"
            "2C3B 2E3A 2D5F 3C3E");

} // namespace

class TestGeneratorTables : public QObject
{
    Q_OBJECT

private slots:
    void sizesWithoutDuplicates_data()
    {
        QTest::addColumn<std::string>("table");
        QTest::addColumn<int>("count");
        QTest::newRow("character table") << std::string(characterTable()) << 187;
        QTest::newRow("keyboard order") << std::string(keyboardOrderTable()) << 160;
        QTest::newRow("alphabet sequence") << std::string(alphabetSequenceTable()) << 74;
        QTest::newRow("keyboard sequence") << std::string(keyboardSequenceTable()) << 26;
    }
    void sizesWithoutDuplicates()
    {
        QFETCH(std::string, table);
        QFETCH(int, count);
        QCOMPARE(int(table.size()), count);
        QCOMPARE(int(std::set<char>(table.begin(), table.end()).size()), count);
    }

    void contents()
    {
        const std::string_view chars = characterTable();
        QCOMPARE(chars.substr(0, 62),
                 std::string_view("1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        QCOMPARE(std::string(chars.substr(62)), kEntries62to186);
        const std::string_view keys = keyboardOrderTable();
        QCOMPARE(keys.substr(0, 36), std::string_view("1234567890QWERTYUIOPASDFGHJKLZXCVBNM"));
        QCOMPARE(std::string(keys.substr(36)), kEntries62to186.substr(0, 124));
        QCOMPARE(std::string(alphabetSequenceTable()), "0123456789abcdefghijklmnopqrstuvwxyz" + kAlphabetSpecials);
        QCOMPARE(keyboardSequenceTable(), std::string_view("qwertyuiopasdfghjklzxcvbnm"));
    }

    void characterCodes_data()
    {
        QTest::addColumn<std::string>("character");
        QTest::addColumn<int>("code");
        QTest::newRow("1") << std::string("1") << 1000;
        QTest::newRow("9") << std::string("9") << 1008;
        QTest::newRow("0") << std::string("0") << 1009;
        QTest::newRow("a") << std::string("a") << 1012;
        QTest::newRow("z") << std::string("z") << 1037;
        QTest::newRow("A") << std::string("A") << 1039;
        QTest::newRow("Z") << std::string("Z") << 1064;
        QTest::newRow("vertical bar") << std::string("|") << 1066;
        QTest::newRow("hyphen") << std::string("-") << 1104;
        QTest::newRow("tilde") << std::string("~") << 1105;
        QTest::newRow("a circumflex, first high") << fromHex("E2") << 1107;
        QTest::newRow("y acute") << fromHex("FD") << 1191;
    }
    void characterCodes()
    {
        QFETCH(std::string, character);
        QFETCH(int, code);
        const int index = characterIndexOf(character[0]);
        QVERIFY(index >= 0);
        QCOMPARE(characterCode(index), code);
    }

    void keyboardCodes_data()
    {
        QTest::addColumn<std::string>("character");
        QTest::addColumn<int>("code");
        QTest::newRow("1") << std::string("1") << 3000;
        QTest::newRow("Q") << std::string("Q") << 3012;
        QTest::newRow("P") << std::string("P") << 3021;
        QTest::newRow("A") << std::string("A") << 3022;
        QTest::newRow("H") << std::string("H") << 3027;
        QTest::newRow("J") << std::string("J") << 3030;
        QTest::newRow("L") << std::string("L") << 3032;
        QTest::newRow("Z") << std::string("Z") << 3033;
        QTest::newRow("M") << std::string("M") << 3039;
        QTest::newRow("vertical bar") << std::string("|") << 3040;
        QTest::newRow("degree") << fromHex("B0") << 3056;
        QTest::newRow("section") << fromHex("A7") << 3059;
        QTest::newRow("u diaeresis, last") << fromHex("FC") << 3165;
    }
    void keyboardCodes()
    {
        QFETCH(std::string, character);
        QFETCH(int, code);
        const int index = keyboardIndexOf(character[0]);
        QVERIFY(index >= 0);
        QCOMPARE(keyboardCode(index), code);
    }

    void absentEntries()
    {
        QCOMPARE(keyboardIndexOf('\xFD'), -1);
        QCOMPARE(keyboardIndexOf('a'), -1); // small letters are looked up as capitals
        QVERIFY(characterIndexOf('\xFD') >= 0);
        QCOMPARE(alphabetSequenceTable().find('\x80'), std::string_view::npos);
        QCOMPARE(alphabetSequenceTable().find('~'), std::string_view::npos);
    }

    // Neighbours in a group differ by 1; the last of one group and the first of the next by 2 or more,
    // the groups being digits, small letters, capitals, specials with the tilde, high characters.
    void codeGroups()
    {
        const std::set<int> groupStarts{10, 36, 62, 102};
        for (int i = 1; i < kCharacterCount; ++i) {
            const int step = characterCode(i) - characterCode(i - 1);
            if (groupStarts.count(i))
                QVERIFY2(step >= 2, qPrintable(QString::number(i)));
            else
                QVERIFY2(step == 1, qPrintable(QString::number(i)));
        }
        const std::set<int> keyboardGaps{10, 26, 53};
        for (int i = 1; i < kKeyboardCount; ++i)
            QCOMPARE(keyboardCode(i) - keyboardCode(i - 1), keyboardGaps.count(i) ? 3 : 1);
    }

    // The key lists the chosen sets in ascending order whatever the order of the clicks, and
    // unchecking a set that is not chosen changes nothing.
    void setKey_data()
    {
        QTest::addColumn<QList<int>>("clicks"); // n checks set n, -n unchecks it
        QTest::addColumn<QString>("key");
        QTest::newRow("3 then 1") << QList<int>{3, 1} << "13";
        QTest::newRow("1 then 3") << QList<int>{1, 3} << "13";
        QTest::newRow("all in reverse") << QList<int>{5, 4, 3, 2, 1} << "12345";
        QTest::newRow("unchecking 3 4 5") << QList<int>{1, 2, 3, 4, 5, -3, -4, -5} << "12";
        QTest::newRow("unchecking all") << QList<int>{2, 4, -4, -2} << "";
        QTest::newRow("unchecking an absent set") << QList<int>{2, -3} << "2";
    }
    void setKey()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, key);
        SetKey setKey;
        for (int click : clicks)
            setKey.setChosen(std::abs(click), click > 0);
        QCOMPARE(QString::fromStdString(std::string(setKey.text())), key);
        // With no set chosen the text is empty and the value is 0, a key that has no maximum
        // length.
        QCOMPARE(setKey.value(), key.isEmpty() ? 0 : key.toInt());
    }

    void maximumLength_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("maximum");
        for (int key : {1})
            QTest::addRow("%d", key) << key << 10;
        for (int key : {2, 3, 23})
            QTest::addRow("%d", key) << key << 26;
        for (int key : {12, 13, 123})
            QTest::addRow("%d", key) << key << 36;
        QTest::addRow("4") << 4 << 39;
        for (int key : {5,   14,  15,  24,  25,  34,   35,   45,   124,  125,  134,  135,
                        145, 234, 235, 245, 345, 1234, 1235, 1245, 1345, 2345, 12345})
            QTest::addRow("%d", key) << key << 40;
    }
    void maximumLength()
    {
        QFETCH(int, key);
        QFETCH(int, maximum);
        QCOMPARE(tarvonel::generator::maximumLength(key), std::optional<int>(maximum));
    }

    void notASetKey()
    {
        for (int key : {0, 6, 21, 11, 54321, 123456})
            QCOMPARE(tarvonel::generator::maximumLength(key), std::nullopt);
    }
};

// This main creates no application object. The moc file is included below because the Q_OBJECT
// class is declared in a source file, not in a header.
QTEST_APPLESS_MAIN(TestGeneratorTables)
#include "TestGeneratorTables.moc"
