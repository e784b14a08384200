#include "card/CardData.h"
#include "shell/RecordViews.h"

#include <QTest>
#include <QTreeWidget>

using namespace tarvonel;

// `addColumn` and `QFETCH` need a metatype for their column type. The declarations must stay at
// global scope, before the first use of the types in a table.
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(tarvonel::SelectAfterFill)

namespace {

// A tree written as card-body tree lines: one TAB per level before the node's text.
CardData cardWithTree(const QStringList& lines)
{
    // Tree rules are not checked here, so a caller can also build a broken tree, such as one that
    // starts at depth 1. "\t\tConti" becomes depth 2 with the text "Conti".
    CardData card;
    for (const QString& line : lines) {
        int depth = 0;
        // Only the leading TABs are counted; a TAB later in the line stays part of the text.
        while (depth < line.size() && line.at(depth) == QLatin1Char('\t'))
            ++depth;
        card.Tw2.push_back({depth, line.mid(depth)});
        // The size is read before the push, so node i gets icon i modulo the icon count.
        // Neighbouring nodes thus have different icons, and a view that asks for them in the wrong
        // order is noticed.
        card.ListBox11.push_back(static_cast<int>(card.ListBox11.size()) % CardData::kGroupIconCount);
    }
    return card;
}

// Most texts are derived from the identifier, so a value that lands in the wrong column or record
// shows up in a comparison. `GRUPPO` is left at its default, which the list view test expects to
// be one blank.
TPasswordRecord makeRecord(int group, const QString& identifier, const QString& data, int icon = 0)
{
    TPasswordRecord record;
    record.IDENTIFICATIVO = identifier;
    record.URL = QStringLiteral("https://") + identifier + QStringLiteral(".example");
    record.USER_NAME = QStringLiteral("user-") + identifier;
    // Plain marker text, not real ciphertext: no test here decrypts it, they only compare or
    // overwrite it.
    record.PASSWORD = "cipher-" + identifier.toStdString();
    record.PAROLA = QStringLiteral("word-") + identifier;
    // `ABX` is the index of the record's group in `Tw2`, and it decides under which node the
    // record is listed. `GRUPPI` is only a text beside it and need not match the node's name.
    record.ABX = group;
    record.GRUPPI = QStringLiteral("group-%1").arg(group);
    record.DATA = data;
    record.VALUT = QStringLiteral("80");
    record.IMG = icon;
    record.MEMOR = QStringLiteral("MEDIA");
    record.DIZIO = QStringLiteral("Tutti i dizionari");
    record.CHR = QStringLiteral("12");
    record.N_DIZIO = QStringLiteral("4");
    return record;
}

// Root > Banca (1), Posta (2); Banca holds records 0, 2 and 3, Posta record 1, Root none.
CardData bankCard()
{
    // The records of Banca are deliberately not contiguous. Row 1 of that group is record 2, so
    // code that mixes up rows and record indexes gives a wrong result.
    CardData card = cardWithTree({QStringLiteral("Root"), QStringLiteral("\tBanca"), QStringLiteral("\tPosta")});
    card.AppendRecord(makeRecord(1, QStringLiteral("conto"), QStringLiteral("01/02/24 10.00.00"), 3));
    card.AppendRecord(makeRecord(2, QStringLiteral("mail"), QStringLiteral("01/02/24 10.00.01"), 4));
    card.AppendRecord(makeRecord(1, QStringLiteral("carta"), QStringLiteral("01/02/24 10.00.02"), 5));
    card.AppendRecord(makeRecord(1, QStringLiteral("mutuo"), QStringLiteral("01/02/24 10.00.03"), 6));
    return card;
}

// A language pack lookup: line 179 + i of the pack is `pack[i]`; an empty entry falls back to Italian.
LanguageText packLookup(const QStringList& pack, int first)
{
    // The list is captured by value, because the returned function outlives the temporary list
    // that callers pass in.
    return [pack, first](int index, const QString& italian) {
        const int at = index - first;
        // With first = 179 and one entry, index 179 gives that entry, while 180 gives position 1,
        // beyond the pack, and so the Italian text. An index below `first` gives a negative
        // position and also falls back.
        return at >= 0 && at < pack.size() && !pack.at(at).isEmpty() ? pack.at(at) : italian;
    };
}

// Records which image indexes a view asked for, in order.
struct IconLog
{
    std::vector<int> asked;
    // The returned function keeps a pointer to this log, so the log must stay alive and in place
    // while a view is being filled with it.
    IconProvider provider()
    {
        return [this](int index) {
            asked.push_back(index);
            // An empty icon is enough, since the tests compare the indexes asked for and not
            // pictures.
            return QIcon();
        };
    }
};

} // namespace

// Qt Test pairs a slot with its table by the `_data` suffix, so both names must be changed
// together. The class has no fields and each test builds its own cards, so no test depends on the
// order in which they run.
class TestCardData : public QObject
{
    Q_OBJECT

private slots:
    void preOrderIndexes_data();
    void preOrderIndexes();
    void defaultGroups();
    void wellFormed_data();
    void wellFormed();
    void storableText_data();
    void storableText();
    void storableRecords();
    void recordValues();
    void fillRecordList_data();
    void fillRecordList();
    void fillRecordListGroups_data();
    void fillRecordListGroups();
    void syncSelectedRecord_data();
    void syncSelectedRecord();
    void equalData();
    void clipboardCountdown();
    void searchResultNode_data();
    void searchResultNode();
    void searchResultNodeRemoval();
    void searchResultNodeClick();
    void searchHitsCommands();
    void statusLine_data();
    void statusLine();
    void clearKeepsTemporaryList();
};

// `subtreeEnd` is the index just past a node's last descendant. Banca at 1 has the descendants 2,
// 3 and 4, so its end is 5; a leaf ends at its own index plus one. A parent of -1 means top level.
void TestCardData::preOrderIndexes_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parent");
    QTest::addColumn<int>("subtreeEnd");

    const QStringList tree = {"Root",      "\tBanca", "\t\tConti", "\t\t\tEstero",
                              "\t\tCarte", "\tPosta", "Altro",     "\tVarie"};
    QTest::newRow("first top-level node") << tree << 0 << "Root" << -1 << 6;
    QTest::newRow("first child") << tree << 1 << "Banca" << 0 << 5;
    QTest::newRow("grandchild") << tree << 2 << "Conti" << 1 << 4;
    QTest::newRow("deepest leaf") << tree << 3 << "Estero" << 2 << 4;
    // The node just before Carte is Estero, at depth 3. The search for a parent must pass over
    // both Estero and Conti, which are not shallower than Carte, and stop at Banca, index 1.
    QTest::newRow("sibling after a deeper branch") << tree << 4 << "Carte" << 1 << 5;
    QTest::newRow("back two levels") << tree << 5 << "Posta" << 0 << 6;
    QTest::newRow("second top-level node") << tree << 6 << "Altro" << -1 << 8;
    QTest::newRow("child of the second top-level node") << tree << 7 << "Varie" << 6 << 8;
    // With no later node to stop at, the end of the last node is the node count, 3.
    QTest::newRow("flat list") << QStringList{"A", "B", "C"} << 2 << "C" << -1 << 3;
}

void TestCardData::preOrderIndexes()
{
    QFETCH(QStringList, tree);
    QFETCH(int, group);
    QFETCH(QString, text);
    QFETCH(int, parent);
    QFETCH(int, subtreeEnd);

    const CardData card = cardWithTree(tree);
    QVERIFY(card.IsWellFormed());
    QCOMPARE(card.Tw2[static_cast<std::size_t>(group)].text, text);
    QCOMPARE(card.ParentOf(group), parent);
    QCOMPARE(card.SubtreeEnd(group), subtreeEnd);

    // The tree view nests the same nodes and numbers them the same way.
    QTreeWidget view;
    IconLog icons;
    fillGroupTree(&view, card, icons.provider());
    QTreeWidgetItem* item = itemOfGroup(&view, group);
    QVERIFY(item);
    QCOMPARE(item->text(0), text);
    QCOMPARE(groupIndexOfItem(item), group);
    QCOMPARE(item->parent(), parent < 0 ? nullptr : itemOfGroup(&view, parent));
    QCOMPARE(icons.asked, card.ListBox11);
}

// The default tree is Root plus the 13 groups listed below, all directly under Root, which makes
// 14 nodes.
void TestCardData::defaultGroups()
{
    CardData card;
    card.SetDefaultGroups();
    QVERIFY(card.IsWellFormed());
    QCOMPARE(card.GroupCount(), 14);
    QCOMPARE(card.Tw2.front().text, QStringLiteral("Root"));
    QCOMPARE(card.ListBox11.front(), CardData::kDefaultGroupIcon);
    const QStringList expected = {"Computer", "Internet", "Intranet", "Rete",  "Programmi",    "eMail",       "Chat",
                                  "Ufficio",  "Scuola",   "Banca",    "Posta", "Servizi vari", "File cifrati"};
    for (int i = 0; i < expected.size(); ++i) {
        // Root takes index 0, so list entry i is group i + 1 while its icon is i: Computer is
        // group 1 with icon 0, and "File cifrati" is group 13 with icon 12.
        const auto group = static_cast<std::size_t>(i + 1);
        QCOMPARE(card.Tw2[group].text, expected.at(i));
        QCOMPARE(card.Tw2[group].depth, 1);
        QCOMPARE(card.ListBox11[group], i);
    }
}

void TestCardData::wellFormed_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<std::vector<int>>("icons");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("syncListIndex");
    QTest::addColumn<bool>("expected");

    const QStringList tree = {"Root", "\tBanca"};
    const std::vector<int> icons = {97, 0};
    QTest::newRow("sound card") << tree << icons << " "
                                << "conto" << true << true;
    QTest::newRow("empty card") << QStringList() << std::vector<int>() << QString() << QString() << true << true;
    QTest::newRow("first node not top-level") << QStringList{"\tRoot"} << std::vector<int>{97} << " "
                                              << "x" << true << false;
    QTest::newRow("depth jumps two levels") << QStringList{"Root", "\t\tBanca"} << icons << " "
                                            << "x" << true << false;
    QTest::newRow("icon line missing") << tree << std::vector<int>{97} << " "
                                       << "x" << true << false;
    QTest::newRow("icon beyond the icon set") << tree << std::vector<int>{97, 98} << " "
                                              << "x" << true << false;
    QTest::newRow("search icon among the groups") << tree << std::vector<int>{97, 112} << " "
                                                  << "x" << true << false;
    QTest::newRow("negative icon") << tree << std::vector<int>{97, -1} << " "
                                   << "x" << true << false;
    QTest::newRow("node text with a line break") << QStringList{"Root", "\tBan\nca"} << icons << " "
                                                 << "x" << true << false;
    QTest::newRow("caption read as an icon line") << tree << icons << "@1"
                                                  << "x" << true << false;
    QTest::newRow("value with a leading TAB") << tree << icons << " "
                                              << "\tx" << true << false;
    QTest::newRow("node text with an inner TAB") << QStringList{"Root", "\tBan\tca"} << icons << " "
                                                 << "x" << true << false;
    QTest::newRow("value with an inner TAB") << tree << icons << " "
                                             << "a\tb" << true << false;
    QTest::newRow("value with a carriage return") << tree << icons << " "
                                                  << "a\rb" << true << false;
    QTest::newRow("ListIndex out of step") << tree << icons << " "
                                           << "x" << false << false;
}

void TestCardData::wellFormed()
{
    QFETCH(QStringList, tree);
    QFETCH(std::vector<int>, icons);
    QFETCH(QString, caption);
    QFETCH(QString, identifier);
    QFETCH(bool, syncListIndex);
    QFETCH(bool, expected);

    CardData card = cardWithTree(tree);
    // Replaces the icons that the helper derived, so that a row can also give too few of them or
    // values out of range.
    card.ListBox11 = icons;
    if (!caption.isNull()) {
        TPasswordRecord record = makeRecord(1, QStringLiteral("x"), QStringLiteral("01/01/24 00.00.00"));
        record.GRUPPO = caption;
        record.IDENTIFICATIVO = identifier;
        card.Lv_pas1.push_back(record); // as a reader would, without the sanitizing setter
    }
    // `ListIndex` mirrors the `ABX` of each record. A direct `push_back` does not maintain it, so
    // it has to be rebuilt before the card can count as well formed.
    if (syncListIndex)
        card.RebuildListIndex();
    QCOMPARE(card.IsWellFormed(), expected);
}

void TestCardData::storableText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("inputIsText");
    QTest::addColumn<bool>("inputIsCaption");

    QTest::newRow("plain") << "conto"
                           << "conto"
                           << "conto" << true << true;
    QTest::newRow("one blank, the editor's caption") << " "
                                                     << " "
                                                     << " " << true << true;
    QTest::newRow("CR LF inside") << "a\r\nb"
                                  << "ab"
                                  << "ab" << false << false;
    QTest::newRow("lone LF at the end") << "ab\n"
                                        << "ab"
                                        << "ab" << false << false;
    QTest::newRow("leading TAB") << "\tab"
                                 << "ab"
                                 << "ab" << false << false;
    QTest::newRow("inner TAB") << "a\tb"
                               << "ab"
                               << "ab" << false << false;
    QTest::newRow("NUL") << QString::fromLatin1("a\0b", 3) << "ab"
                         << "ab" << false << false;
    QTest::newRow("leading @") << "@1"
                               << "@1"
                               << "1" << true << false;
    QTest::newRow("several leading @") << "@@x@"
                                       << "@@x@"
                                       << "x@" << true << false;
    QTest::newRow("@ after a blank") << " @1"
                                     << " @1"
                                     << " @1" << true << true;
    QTest::newRow("Windows-1252 letters") << QString::fromUtf8("€ città Œ") << QString::fromUtf8("€ città Œ")
                                          << QString::fromUtf8("€ città Œ") << true << true;
    QTest::newRow("outside Windows-1252") << QString::fromUtf8("a中b") << "ab"
                                          << "ab" << false << false;
    QTest::newRow("empty") << ""
                           << ""
                           << "" << true << true;
}

void TestCardData::storableText()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(bool, inputIsText);
    QFETCH(bool, inputIsCaption);

    QCOMPARE(CardData::StorableText(input), text);
    QCOMPARE(CardData::StorableCaption(input), caption);
    QCOMPARE(CardData::IsStorableText(input), inputIsText);
    QCOMPARE(CardData::IsStorableCaption(input), inputIsCaption);
    // Whatever the cleaning returns must itself pass the matching check, for each input in the
    // table.
    QVERIFY(CardData::IsStorableText(text));
    QVERIFY(CardData::IsStorableCaption(caption));
}

// The setters accept unclean text and store its cleaned form. What they refuse is an index that
// addresses no group or record, and they report that by returning false.
void TestCardData::storableRecords()
{
    CardData card = cardWithTree({QStringLiteral("Root"), QStringLiteral("\tBanca")});
    QVERIFY(card.SetGroupName(1, QStringLiteral("\tConti\r\ncorrenti")));
    QCOMPARE(card.Tw2[1].text, QStringLiteral("Conticorrenti"));
    // The tree has nodes 0 and 1, so 2 is the first index beyond it.
    QVERIFY(!card.SetGroupName(2, QStringLiteral("none")));
    QVERIFY(!card.SetGroupName(-1, QStringLiteral("none")));

    TPasswordRecord record = makeRecord(1, QStringLiteral("\tconto\n"), QStringLiteral("01/01/24 00.00.00"));
    record.GRUPPO = QStringLiteral("@3\r\n");
    record.PASSWORD = "abc\r\ndef";
    // The return value is the index of the new record, 0 for the first one. The record passed in
    // keeps its raw texts, which the `SetRecord` call below uses again.
    QCOMPARE(card.AppendRecord(record), 0);
    // Two rules apply at once: the leading "@" goes because this is the caption, and the CR LF
    // goes as in other texts.
    QCOMPARE(card.Lv_pas1[0].GRUPPO, QStringLiteral("3"));
    QCOMPARE(card.Lv_pas1[0].IDENTIFICATIVO, QStringLiteral("conto"));
    QCOMPARE(card.Lv_pas1[0].PASSWORD, std::string("abcdef"));
    QCOMPARE(card.ListIndex, std::vector<int>{1});

    // Moving the record to Root must reach `ListIndex` too, which changes from 1 to 0.
    record.ABX = 0;
    QVERIFY(card.SetRecord(0, record));
    QCOMPARE(card.ListIndex, std::vector<int>{0});
    QVERIFY(!card.SetRecord(1, record));
    // This holds only if `SetRecord` cleaned the record as well, since the raw texts contain a TAB
    // and line breaks.
    QVERIFY(card.IsWellFormed());
}

// Copies a record column by column through its text form, so `Value` and `SetValue` must be
// inverse for each column, the numeric ones included.
void TestCardData::recordValues()
{
    const TPasswordRecord source = makeRecord(7, QStringLiteral("conto"), QStringLiteral("01/01/24 00.00.00"), 42);
    TPasswordRecord copy;
    for (int c = 0; c < kColumnCount; ++c) {
        // The cast relies on the columns being numbered from 0 without gaps up to `kColumnCount`.
        // The message names the column number if one is refused.
        const auto column = static_cast<Column>(c);
        QVERIFY2(copy.SetValue(column, source.Value(column)), qPrintable(QString::number(c)));
    }
    for (int c = 0; c < kColumnCount; ++c)
        QCOMPARE(copy.Value(static_cast<Column>(c)), source.Value(static_cast<Column>(c)));
    // Checks the fields directly, because a column that both `Value` and `SetValue` mishandle in
    // the same way could pass the comparison of texts.
    QCOMPARE(copy.ABX, 7);
    QCOMPARE(copy.IMG, 42);
    QCOMPARE(copy.PASSWORD, source.PASSWORD);

    // A number column refuses what is not a group or image index and keeps its value.
    for (const char* bad : {"x", "-1", "", "1.5"}) {
        // An empty text is refused too and not read as 0, which would be a valid group index.
        QVERIFY2(!copy.SetValue(Column::ABX, QString::fromLatin1(bad)), bad);
        QVERIFY2(!copy.SetValue(Column::IMG, QString::fromLatin1(bad)), bad);
    }
    QCOMPARE(copy.ABX, 7);
    QCOMPARE(copy.IMG, 42);
    // The caption rule also applies when a value is set by column, so "@x" is accepted but stored
    // as "x".
    QVERIFY(copy.SetValue(Column::GRUPPO, QStringLiteral("@x")));
    QCOMPARE(copy.GRUPPO, QStringLiteral("x"));
}

void TestCardData::fillRecordList_data()
{
    QTest::addColumn<SelectAfterFill>("mode");
    QTest::addColumn<int>("recordsBefore");
    QTest::addColumn<int>("rememberedRow");
    QTest::addColumn<int>("row");

    // Banca shows records 0, 2 and 3; record 3 is the last of the card.
    QTest::newRow("\"0\": first row") << SelectAfterFill::FirstRow << 0 << 2 << 0;
    // The card holds 4 records against 3 before, so one was added. The newest is record 3, which
    // stands in row 2 of the list {0, 2, 3}.
    QTest::newRow("\"1\": a record was added") << SelectAfterFill::InsertedRow << 3 << 0 << 2;
    // The count before equals the count now. The selection goes to row 0 and ignores the
    // remembered row 2.
    QTest::newRow("\"1\": nothing was added") << SelectAfterFill::InsertedRow << 4 << 2 << 0;
    QTest::newRow("\"2\": the remembered row") << SelectAfterFill::RememberedRow << 0 << 1 << 1;
    // Valid rows are 0 to 2. A remembered row 3 leaves nothing selected; it is not moved to the
    // nearest row.
    QTest::newRow("\"2\": remembered row gone") << SelectAfterFill::RememberedRow << 0 << 3 << -1;
    QTest::newRow("any other value: no row") << SelectAfterFill::NoRow << 0 << 0 << -1;
}

void TestCardData::fillRecordList()
{
    QFETCH(SelectAfterFill, mode);
    QFETCH(int, recordsBefore);
    QFETCH(int, rememberedRow);
    QFETCH(int, row);

    CardData card = bankCard();
    // These fields are the input of the fill: the group decides which records are listed, and the
    // other three decide which row is selected afterwards.
    card.selectedGroup = 1;
    card.Lab_Inser = mode;
    card.Lab_record = recordsBefore;
    card.Lab_rig = rememberedRow;
    card.FillRecordList();

    const std::vector<int> rows = {0, 2, 3};
    QCOMPARE(card.Lv_pas, rows);
    QCOMPARE(card.selectedRow, row);
    // `Lab_abx` takes the record index found in that row: row 2 gives 3, not 2.
    QCOMPARE(card.Lab_abx, row < 0 ? -1 : rows[static_cast<std::size_t>(row)]);
    // The mode is used up by one fill and goes back to `FirstRow`, so a caller has to set it again
    // before each fill that should select another row.
    QCOMPARE(card.Lab_Inser, SelectAfterFill::FirstRow);
    QCOMPARE(card.recordStatus.isEmpty(), row < 0);
    // The remembered row is compared only when a row was selected.
    if (row >= 0)
        QCOMPARE(card.Lab_rig, row);
    // The one-record commands follow the selection; the list commands follow the rows.
    for (bool RecordActions::*member : {&RecordActions::Modipasw, &RecordActions::Cancellapas, &RecordActions::Paswsel,
                                        &RecordActions::Clipbo, &RecordActions::Tb13})
        QCOMPARE(card.actions.*member, row >= 0);
    // These hold even when no row is selected, because the list still has its three rows.
    QVERIFY(card.actions.PopupMenu1);
    QVERIFY(card.actions.tuttelepassword2);
    QVERIFY(card.actions.Inseriscipas);
    QVERIFY(!card.actions.Pan3);
}

void TestCardData::fillRecordListGroups_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<std::vector<int>>("rows");

    // A group lists only its own records. Those of Banca and Posta do not appear under their
    // parent Root.
    QTest::newRow("records only in subgroups") << 0 << std::vector<int>{};
    QTest::newRow("three records") << 1 << std::vector<int>{0, 2, 3};
    QTest::newRow("one record") << 2 << std::vector<int>{1};
    QTest::newRow("no node selected") << -1 << std::vector<int>{};
    // The tree has nodes 0 to 2. An index past them gives an empty list, just as -1 does.
    QTest::newRow("index beyond the tree") << 3 << std::vector<int>{};
}

void TestCardData::fillRecordListGroups()
{
    QFETCH(int, group);
    QFETCH(std::vector<int>, rows);

    CardData card = bankCard();
    // Set beforehand so the test can see the fill switch it off again when there are fewer than
    // two rows.
    card.actions.Tuttepas = true;
    card.selectedGroup = group;
    card.FillRecordList();

    QCOMPARE(card.Lv_pas, rows);
    const bool hasRows = !rows.empty();
    QCOMPARE(card.actions.PopupMenu1, hasRows);
    QCOMPARE(card.actions.Stampagruppo1, hasRows);
    QCOMPARE(card.actions.Modipasw, hasRows);
    // The commands for all passwords need at least two rows, while those for one record or for the
    // group need just one: Posta, with its single record, enables only the latter.
    QCOMPARE(card.actions.tuttelepassword2, rows.size() > 1);
    QCOMPARE(card.actions.Tuttepas, rows.size() > 1);
    // With rows present, a fresh card selects the first one, so the record index is the front of
    // the list.
    QCOMPARE(card.Lab_abx, hasRows ? rows.front() : -1);
    // This command does not depend on the rows and stays on even for an empty list.
    QVERIFY(card.actions.Tb23);
    QVERIFY(card.actions.Trovapas == hasRows);
}

void TestCardData::syncSelectedRecord_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("allRecords");
    QTest::addColumn<int>("record");
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("copy");

    QTest::newRow("row of a group") << 1 << false << 2 << true << true;
    // Showing all records blocks changing and deleting, but the copy commands stay available for
    // the same record 2.
    QTest::newRow("row while all records are shown") << 1 << true << 2 << false << true;
    QTest::newRow("no row selected") << -1 << false << -1 << false << false;
    // The list has rows 0 to 2. A row past its end is treated like no row at all.
    QTest::newRow("row beyond the list") << 3 << false << -1 << false << false;
}

void TestCardData::syncSelectedRecord()
{
    QFETCH(int, row);
    QFETCH(bool, allRecords);
    QFETCH(int, record);
    QFETCH(bool, modify);
    QFETCH(bool, copy);

    CardData card = bankCard();
    card.selectedGroup = 1;
    card.FillRecordList();
    // Set after the fill, so the rows are still those of Banca and only the effect of the flag on
    // the commands is tested.
    card.Lab_tutti = allRecords;
    card.SyncSelectedRecord(row);

    // Without a record, Lab_abx must not address record 0.
    QCOMPARE(card.Lab_abx, record);
    // `SelectedRecord` returns null when there is no record, so callers must check before they use
    // it.
    QCOMPARE(card.SelectedRecord() != nullptr, record >= 0);
    QCOMPARE(card.actions.Modipasw, modify);
    QCOMPARE(card.actions.Cancellapas, modify);
    QCOMPARE(card.actions.Clipbo, copy);
    QCOMPARE(card.actions.Userclipbo, copy);
    QCOMPARE(card.actions.Analipas, copy);
    if (record >= 0) {
        QCOMPARE(card.Lab_rig, row);
        QCOMPARE(card.recordStatus, RecordStatusLine(card.Lv_pas1[static_cast<std::size_t>(record)]));
    }
}

void TestCardData::equalData()
{
    CardData card = cardWithTree({QStringLiteral("Root"), QStringLiteral("\tBanca")});
    const QString sameSecond = QStringLiteral("05/03/24 09.15.42");
    TPasswordRecord first = makeRecord(1, QStringLiteral("conto"), sameSecond, 11);
    first.GRUPPI = QStringLiteral("first");
    TPasswordRecord second = makeRecord(1, QStringLiteral("carta"), sameSecond, 22);
    second.GRUPPI = QStringLiteral("second");
    card.AppendRecord(makeRecord(0, QStringLiteral("other"), sameSecond, 33));
    card.AppendRecord(first);
    card.AppendRecord(second);

    card.selectedGroup = 1;
    card.FillRecordList();
    QCOMPARE(card.Lv_pas, (std::vector<int>{1, 2}));
    QCOMPARE(card.Lab_abx, 1);
    QVERIFY(card.recordStatus.contains(QStringLiteral("first")));

    card.SyncSelectedRecord(1);
    QCOMPARE(card.Lab_abx, 2);
    QCOMPARE(card.SelectedRecord()->IDENTIFICATIVO, QStringLiteral("carta"));
    QVERIFY(card.recordStatus.contains(QStringLiteral("second")));
    card.SyncSelectedRecord(0);
    QCOMPARE(card.Lab_abx, 1);
    QCOMPARE(card.SelectedRecord()->IDENTIFICATIVO, QStringLiteral("conto"));

    // Each visible row shows its own record and icon.
    QTreeWidget list;
    setupRecordListView(&list);
    IconLog icons;
    card.SyncSelectedRecord(1);
    fillRecordListView(&list, card, icons.provider());
    QCOMPARE(list.topLevelItemCount(), 2);
    QCOMPARE(icons.asked, (std::vector<int>{11, 22}));
    const QStringList columns = {" ", "carta", "https://carta.example", "user-carta", "word-carta", sameSecond, ""};
    for (int c = 0; c < columns.size(); ++c)
        QCOMPARE(list.topLevelItem(1)->text(c), columns.at(c));
    QCOMPARE(list.topLevelItem(0)->data(0, Qt::UserRole).toInt(), 1);
    QCOMPARE(list.topLevelItem(1)->data(0, Qt::UserRole).toInt(), 2);
    QCOMPARE(selectedRecordRow(&list), 1);
}

void TestCardData::clipboardCountdown()
{
    CardData card = bankCard();
    card.selectedGroup = 1;
    card.recordStatus = QStringLiteral("countdown 12");
    // With the second argument set, the fill still selects record 0 but leaves the status line
    // empty.
    card.FillRecordList({}, true);
    QVERIFY(card.recordStatus.isEmpty());
    QCOMPARE(card.Lab_abx, 0);

    // Only the row is changed, without `SyncSelectedRecord`, so `Lab_abx` still says 0. Restoring
    // must work it out again from the row: row 2 is record 3.
    card.selectedRow = 2;
    // Switched off by hand, so the checks below can tell that restoring switches them on again.
    card.actions.PopupMenu1 = false;
    card.actions.Stampagruppo1 = false;
    card.RestoreAfterClipboardCountdown();
    QCOMPARE(card.Lab_abx, 3);
    QCOMPARE(card.recordStatus, RecordStatusLine(card.Lv_pas1[3]));
    QVERIFY(card.actions.PopupMenu1);
    QVERIFY(card.actions.Stampagruppo1);
}

void TestCardData::searchResultNode_data()
{
    QTest::addColumn<std::vector<int>>("hits");
    QTest::addColumn<QString>("packText");
    QTest::addColumn<QString>("text");

    // The hits are neither in record order nor from one group, and the list must keep them exactly
    // as given.
    QTest::newRow("three hits") << std::vector<int>{3, 1, 0} << QString() << "Risultato ricerca: 3 record";
    QTest::newRow("one hit") << std::vector<int>{2} << QString() << "Risultato ricerca: 1 record";
    QTest::newRow("no hit") << std::vector<int>{} << QString() << "Risultato ricerca: 0 record";
    // The pack replaces only the words before the number. The count and the word "record" are
    // added in each language.
    QTest::newRow("language pack") << std::vector<int>{0, 1} << "Search result: "
                                   << "Search result: 2 record";
}

void TestCardData::searchResultNode()
{
    QFETCH(std::vector<int>, hits);
    QFETCH(QString, packText);
    QFETCH(QString, text);

    CardData card = bankCard();
    card.selectedGroup = 2;
    card.Lab_tutti = true;
    const std::vector<GroupNode> tree = card.Tw2;
    const std::vector<int> icons = card.ListBox11;

    QVERIFY(card.AddSearchResultNode(hits, packLookup({packText}, 196)));
    QVERIFY(card.HasSearchResultNode());
    QCOMPARE(card.searchResultNode->text, text);
    QCOMPARE(card.SearchResultNodeIndex(), 3);
    QCOMPARE(card.selectedGroup, 3);
    QCOMPARE(card.Lv_pas, hits);
    // A search ends the show-all view.
    QVERIFY(!card.Lab_tutti);
    // The node is no group: the card's tree and icon lines, which a writer stores, are untouched.
    QCOMPARE(card.Tw2.size(), tree.size());
    QCOMPARE(card.ListBox11, icons);
    QVERIFY(card.IsWellFormed());

    // Shown as the last top-level node, selected, with the search icon.
    QTreeWidget view;
    IconLog log;
    fillGroupTree(&view, card, log.provider());
    QCOMPARE(view.topLevelItemCount(), 2);
    QTreeWidgetItem* node = view.topLevelItem(1);
    QVERIFY(isSearchResultItem(node));
    QCOMPARE(node->text(0), text);
    QCOMPARE(groupIndexOfItem(node), 3);
    QCOMPARE(view.currentItem(), node);
    QCOMPARE(log.asked, (std::vector<int>{0, 1, 2, CardData::kSearchResultIcon}));
    QVERIFY(!isSearchResultItem(itemOfGroup(&view, 2)));
}

void TestCardData::searchResultNodeRemoval()
{
    CardData card = bankCard();
    card.Tw2.push_back({0, QStringLiteral("Ultimo")});
    card.ListBox11.push_back(CardData::kDefaultGroupIcon);
    const CardData before = card;

    // Nothing to remove: a last group stays whatever it holds.
    card.RemoveSearchResultNode();
    QCOMPARE(card.GroupCount(), 4);

    QVERIFY(card.AddSearchResultNode({1, 3}));
    QTreeWidget view;
    fillGroupTree(&view, card, {});
    view.expandAll();
    card.RemoveSearchResultNode();
    QVERIFY(!card.HasSearchResultNode());
    QCOMPARE(card.SearchResultNodeIndex(), -1);
    QCOMPARE(card.selectedGroup, -1);
    QCOMPARE(card.GroupCount(), before.GroupCount());
    for (std::size_t i = 0; i < card.Tw2.size(); ++i)
        QCOMPARE(card.Tw2[i].text, before.Tw2[i].text);
    QCOMPARE(card.ListBox11, before.ListBox11);
    QCOMPARE(card.ListIndex, before.ListIndex);
    QCOMPARE(card.Lv_pas1.size(), before.Lv_pas1.size());
    // The hits stay visible and still address their records.
    QCOMPARE(card.Lv_pas, (std::vector<int>{1, 3}));
    QCOMPARE(card.RecordOfRow(1), 3);

    syncSearchResultItem(&view, card, {});
    QCOMPARE(view.topLevelItemCount(), 2);
    QCOMPARE(view.topLevelItem(1)->text(0), QStringLiteral("Ultimo"));
    QVERIFY(view.topLevelItem(0)->isExpanded());

    QVERIFY(card.AddSearchResultNode({0}));
    syncSearchResultItem(&view, card, {});
    QCOMPARE(view.topLevelItemCount(), 3);
    QVERIFY(isSearchResultItem(view.topLevelItem(2)));

    // A hit that addresses no record changes nothing.
    QVERIFY(!card.AddSearchResultNode({0, 4}));
    QVERIFY(!card.AddSearchResultNode({-1}));
    QCOMPARE(card.searchResultNode->text, QStringLiteral("Risultato ricerca: 1 record"));
    QCOMPARE(card.Lv_pas, std::vector<int>{0});
}

// Choosing any entry in the tree ends the search, but only a real group replaces the rows.
void TestCardData::searchResultNodeClick()
{
    CardData card = bankCard();
    QVERIFY(card.AddSearchResultNode({1, 2, 3}));

    // Clicking a group removes the node before the group is shown.
    card.ShowGroup(2);
    QVERIFY(!card.HasSearchResultNode());
    QVERIFY(!card.Lab_tutti);
    QCOMPARE(card.Lab_start, 2);
    QCOMPARE(card.Lv_pas, std::vector<int>{1});

    // Clicking the node itself removes it too; its hits stay in the list.
    QVERIFY(card.AddSearchResultNode({0, 3}));
    // The index 3 addresses the node and no group. `Lab_start` therefore keeps the 2 from the
    // click before, and the rows stay.
    card.ShowGroup(card.SearchResultNodeIndex());
    QVERIFY(!card.HasSearchResultNode());
    QCOMPARE(card.Lv_pas, (std::vector<int>{0, 3}));
    QCOMPARE(card.Lab_start, 2);
}

void TestCardData::searchHitsCommands()
{
    CardData card = bankCard();
    QVERIFY(card.AddSearchResultNode({3, 1}));
    // Everything is switched off first, so the commands found on below were enabled by selecting
    // the first record.
    card.DisableRecordActions();
    card.SelectFirstRecord(packLookup({"Group: "}, 179));
    QCOMPARE(card.selectedRow, 0);
    // The first hit is record 3, so the selection follows the order of the hits and not the order
    // of the records.
    QCOMPARE(card.Lab_abx, 3);
    // The pack has only the entry for 179; the labels after it fall back to Italian. The group
    // text comes from the record's own `GRUPPI`.
    QVERIFY(card.recordStatus.startsWith(QStringLiteral("Group: group-1")));
    for (bool RecordActions::*member : {&RecordActions::Modipasw, &RecordActions::Cancellapas, &RecordActions::Clipbo,
                                        &RecordActions::Tuttepas, &RecordActions::tb14, &RecordActions::PopupMenu1})
        QVERIFY(card.actions.*member);

    card.DisableRecordActions();
    for (bool RecordActions::*member :
         {&RecordActions::Modipasw, &RecordActions::Cancellapas, &RecordActions::Clipbo, &RecordActions::Userclipbo,
          &RecordActions::Apriweb, &RecordActions::Paswsel, &RecordActions::Tuttepas, &RecordActions::tb14,
          &RecordActions::Tb10, &RecordActions::Tb11, &RecordActions::Tb13})
        QVERIFY(!(card.actions.*member));

    // Without hits there is no first record to act on.
    QVERIFY(card.AddSearchResultNode({}));
    card.SelectFirstRecord();
    QCOMPARE(card.selectedRow, -1);
    QCOMPARE(card.Lab_abx, -1);
    QVERIFY(!card.actions.Modipasw);
}

void TestCardData::statusLine_data()
{
    QTest::addColumn<QStringList>("pack");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Italian") << QStringList()
                             << "Gruppo: Banca  Valutazione: 80 %  carattere: 12 % Analisi: Tutti i dizionari"
                                "  Acquisizione: MEDIA";
    // The five entries answer indexes 179 to 183, one for each label in the order of the line. The
    // values between them come from the record.
    QTest::newRow("language pack")
        << QStringList{"Group: ", "  Rating: ", " per character: ", " Analysis: ", "  Memorability: "}
        << "Group: Banca  Rating: 80 %  per character: 12 % Analysis: Tutti i dizionari  Memorability: MEDIA";
    // Entry 2 is empty, so 179 + 2 = 181 gives the Italian label while the labels around it stay
    // translated.
    QTest::newRow("pack without line 181")
        << QStringList{"Group: ", "  Rating: ", "", " Analysis: ", "  Memorability: "}
        << "Group: Banca  Rating: 80 %  carattere: 12 % Analysis: Tutti i dizionari  Memorability: MEDIA";
}

void TestCardData::statusLine()
{
    QFETCH(QStringList, pack);
    QFETCH(QString, expected);

    TPasswordRecord record = makeRecord(1, QStringLiteral("conto"), QStringLiteral("01/01/24 00.00.00"));
    record.GRUPPI = QStringLiteral("Banca");
    // A default `LanguageText` stands for no pack and must give the Italian labels.
    const LanguageText text = pack.isEmpty() ? LanguageText() : packLookup(pack, 179);
    QCOMPARE(RecordStatusLine(record, text), expected);

    CardData card = cardWithTree({QStringLiteral("Root"), QStringLiteral("\tBanca")});
    card.AppendRecord(record);
    card.selectedGroup = 1;
    // The same lookup has to reach the status line through the fill, so both ways must give the
    // same text.
    card.FillRecordList(text);
    QCOMPARE(card.recordStatus, expected);
}

void TestCardData::clearKeepsTemporaryList()
{
    CardData card = bankCard();
    // `Lv_list` is the one list that has to survive `Clear`; the others are filled here so that
    // their clearing can be seen.
    card.Lv_list.push_back({QStringLiteral("/home/u/a.Criptato"), "tmp-cipher"});
    card.Listalfa = QStringList{QStringLiteral("aZ")};
    QVERIFY(card.AddSearchResultNode({0}));

    // Returns pointers to the stored passwords, not copies, so a caller can replace each in place.
    // They must not be kept across a change to the record list, which may move the records.
    QCOMPARE(card.RecordPasswords().size(), std::size_t(4));
    *card.RecordPasswords()[2] = "rekeyed";
    QCOMPARE(card.Lv_pas1[2].PASSWORD, std::string("rekeyed"));
    *card.TemporaryPasswords().front() = "rekeyed-tmp";
    QCOMPARE(card.Lv_list.front().password, std::string("rekeyed-tmp"));

    card.Clear();
    // The record lists are emptied together with the group lists, so no index is left that points
    // to a vanished record.
    QVERIFY(card.Tw2.empty() && card.ListBox11.empty() && card.Lv_pas1.empty() && card.ListIndex.empty());
    QVERIFY(card.Lv_pas.empty() && card.Listalfa.isEmpty() && !card.HasSearchResultNode());
    QCOMPARE(card.Lab_abx, -1);
    QCOMPARE(card.Lv_list.size(), std::size_t(1));
    QCOMPARE(card.Lv_list.front().path, QStringLiteral("/home/u/a.Criptato"));
}

// Starts with an application object, which the widgets used above need.
QTEST_MAIN(TestCardData)
#include "TestCardData.moc"
