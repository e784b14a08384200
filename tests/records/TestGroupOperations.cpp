/*
 * Runs the group commands, the drag operations and the lower-level group functions on small cards
 * built in memory. Four things have to stay in step whenever nodes are added, removed or moved:
 * the node list, the icon list, the group index in each record and the selection. The commands get
 * their answers from a scripted host instead of a dialog, and the tests also check how often it
 * was asked. Successful cases compare the resulting card with hand-worked values. Refused,
 * cancelled and inconsistent cases compare a snapshot taken beforehand with one taken afterwards,
 * so a partly applied change shows up.
 */
#include "GroupTestSupport.h"
#include "records/GroupCommands.h"
#include "records/GroupDrag.h"
#include "records/GroupOperations.h"
#include "appdata/LanguageTable.h"

#include <QTest>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

constexpr int kSearchNode = -2; // the search result node is selected before the command

// A group editor and a delete question that answer as scripted and count how often they were asked.
struct ScriptedHost
{
    // Shared by both questions, so a test can tell that a command was refused before the user was
    // bothered.
    int asked = 0;
    int failed = 0;
    bool answerYes = true;
    QString name = QStringLiteral("N");
    int icon = 5;

    // The callbacks capture this, so the ScriptedHost must outlive the returned host. The tests
    // keep it as a local variable next to the command call, and the counters keep adding up over
    // several host() calls.
    GroupCommandHost host()
    {
        GroupCommandHost h;
        h.askGroup = [this](TFrmGruppi::Mode, const CardData&, int) {
            ++asked;
            return std::optional<TFrmGruppi::Choice>(TFrmGruppi::Choice{name, icon});
        };
        h.confirmDelete = [this](const QString&) {
            ++asked;
            return answerYes;
        };
        h.operationFailed = [this] { ++failed; };
        return h;
    }
};

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// _data, which supplies its rows. Renaming one of a pair without the other leaves the test without
// its rows.
class TestGroupOperations : public QObject
{
    Q_OBJECT

private slots:
    void fixtureCases_data();
    void fixtureCases();
    void deleteAnsweredNoChangesNothing();
    void inconsistentCardChangesNothing_data();
    void inconsistentCardChangesNothing();
    void commandsWithoutSelectionDoNothing();
    void renameChangesOnlyTheRenamedGroupsRecords();
    void renameKeepsCaptionsStorable();
    void namesAreStoredWithoutControlCharacters_data();
    void namesAreStoredWithoutControlCharacters();
    void recordsBeyondTheTreeStayBeyondIt();
    void droppedRecordsTakeTheGroupsName();
    void deepMovesKeepEveryRecordWithItsGroup();
    void deleteQuestionHasTwoLines();
};

// Each row streams its values in the order of the addColumn calls, so a new column must be added
// at the same place in all rows, including those made in the loop at the end.
void TestGroupOperations::fixtureCases_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("records");
    QTest::addColumn<QStringList>("tree");
    // The group index each fixture record should end up with, listed in the fixture's original
    // record order; -1 stands for a record that was deleted with its group.
    QTest::addColumn<QList<int>>("abx");
    QTest::addColumn<QList<int>>("icons");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("asked");

    // One string per node, written as depth and caption. Nodes lie parent first, so a group's
    // subtree is the run of deeper nodes right after it: A at 1 owns only A1 at 2, because B at 3
    // is back at depth 1.
    const QStringList fixtureTree = {"0:Root", "1:A", "2:A1", "1:B"};
    const QList<int> fixtureAbx = {0, 1, 2, 3};
    const QList<int> fixtureIcons = {97, 10, 11, 12};
    const int ok = int(GroupFailure::None);
    // Marks a source or target that the action of the row does not read.
    const int none = -1;

    QTest::newRow("new group: last top-level node, no record moves")
        << "new group" << 1 << none << none << QList<int>() << QStringList{"0:Root", "1:A", "2:A1", "1:B", "0:N"}
        << fixtureAbx << QList<int>{97, 10, 11, 12, 5} << 4 << ok << 1;
    // The new node goes behind the whole subtree of A, not directly behind A: A is 1, its subtree
    // ends at 2, so N becomes 3 at depth 2 and B shifts from 3 to 4. The new node ends up
    // selected.
    QTest::newRow("new subgroup under A: node 3, the record of B moves to 4")
        << "new subgroup" << 1 << none << none << QList<int>() << QStringList{"0:Root", "1:A", "2:A1", "2:N", "1:B"}
        << QList<int>{0, 1, 2, 4} << QList<int>{97, 10, 11, 5, 12} << 3 << ok << 1;
    // Gives the same positions, icons and record indexes as the row before; only the depth of N, 3
    // instead of 2, tells a child of A1 from a child of A.
    QTest::newRow("new subgroup under A1")
        << "new subgroup" << 2 << none << none << QList<int>() << QStringList{"0:Root", "1:A", "2:A1", "3:N", "1:B"}
        << QList<int>{0, 1, 2, 4} << QList<int>{97, 10, 11, 5, 12} << 3 << ok << 1;
    QTest::newRow("new subgroup under B: after everything")
        << "new subgroup" << 3 << none << none << QList<int>() << QStringList{"0:Root", "1:A", "2:A1", "1:B", "2:N"}
        << fixtureAbx << QList<int>{97, 10, 11, 12, 5} << 4 << ok << 1;
    // The scripted icon 5 replaces the old 10 along with the name; the position of the group and
    // its records stay as they are.
    QTest::newRow("rename A") << "rename" << 1 << none << none << QList<int>()
                              << QStringList{"0:Root", "1:N", "2:A1", "1:B"} << fixtureAbx << QList<int>{97, 5, 11, 12}
                              << 1 << ok << 1;
    // The selection goes to the parent of the deleted group, here Root at 0. Deleting A1 below
    // selects A for the same reason.
    QTest::newRow("delete A: A and A1 go with their records, B moves from 3 to 1")
        << "delete" << 1 << none << none << QList<int>() << QStringList{"0:Root", "1:B"} << QList<int>{0, -1, -1, 1}
        << QList<int>{97, 12} << 0 << ok << 1;
    QTest::newRow("delete A1") << "delete" << 2 << none << none << QList<int>() << QStringList{"0:Root", "1:A", "1:B"}
                               << QList<int>{0, 1, -1, 2} << QList<int>{97, 10, 12} << 1 << ok << 1;
    // All other nodes are deeper than Root, so they belong to its subtree. No node is left to
    // select, hence -1.
    QTest::newRow("delete Root: the whole tree") << "delete" << 0 << none << none << QList<int>() << QStringList()
                                                 << QList<int>{-1, -1, -1, -1} << QList<int>() << -1 << ok << 1;
    // B already is a child of Root, yet the drop counts as a move, because a dropped group becomes
    // the first child of its target. After a group drop the target is selected, not the moved
    // group.
    QTest::newRow("drag B onto Root: B 1, A 2, A1 3")
        << "drop group" << 3 << 3 << 0 << QList<int>() << QStringList{"0:Root", "1:B", "1:A", "2:A1"}
        << QList<int>{0, 2, 3, 1} << QList<int>{97, 12, 10, 11} << 0 << ok << 0;
    // The target itself moves: B starts at 3, and once A and A1 are taken out in front of it, it
    // sits at 1. The expected selection is that new index, not the old 3.
    QTest::newRow("drag A onto B: below B, B 1, A 2, A1 3")
        << "drop group" << 1 << 1 << 3 << QList<int>() << QStringList{"0:Root", "1:B", "2:A", "3:A1"}
        << QList<int>{0, 2, 3, 1} << QList<int>{97, 12, 10, 11} << 1 << ok << 0;
    QTest::newRow("drag B onto A: first child of A, before A1")
        << "drop group" << 3 << 3 << 1 << QList<int>() << QStringList{"0:Root", "1:A", "2:B", "2:A1"}
        << QList<int>{0, 1, 3, 2} << QList<int>{97, 10, 12, 11} << 1 << ok << 0;
    // A1 takes index 1 at depth 1 and pushes A to 2. B keeps 3, since the move only reorders the
    // nodes before it.
    QTest::newRow("drag A1 onto Root: up one level")
        << "drop group" << 2 << 2 << 0 << QList<int>() << QStringList{"0:Root", "1:A1", "1:A", "1:B"}
        << QList<int>{0, 2, 1, 3} << QList<int>{97, 11, 10, 12} << 0 << ok << 0;
    QTest::newRow("drag A onto its own subgroup A1: refused")
        << "drop group" << 1 << 1 << 2 << QList<int>() << fixtureTree << fixtureAbx << fixtureIcons << 1
        << int(GroupFailure::Refused) << 0;
    QTest::newRow("drag A onto itself: refused") << "drop group" << 1 << 1 << 1 << QList<int>() << fixtureTree
                                                 << fixtureAbx << fixtureIcons << 1 << int(GroupFailure::Refused) << 0;
    QTest::newRow("drag Root onto B, its subgroup: refused")
        << "drop group" << 0 << 0 << 3 << QList<int>() << fixtureTree << fixtureAbx << fixtureIcons << 0
        << int(GroupFailure::Refused) << 0;
    // Dropping records leaves the selection at 2, whereas a group drop moves it to the target.
    QTest::newRow("drop the records of A1 and B on A")
        << "drop records" << 2 << none << 1 << QList<int>{2, 3} << fixtureTree << QList<int>{0, 1, 1, 1} << fixtureIcons
        << 2 << ok << 0;
    // A drop that changes nothing still reports success and not a refusal.
    QTest::newRow("drop the record of A on A: unchanged") << "drop records" << 1 << none << 1 << QList<int>{1}
                                                          << fixtureTree << fixtureAbx << fixtureIcons << 1 << ok << 0;
    // The fixture has groups 0 to 3, so the search result node stands at index 4 and can be hit as
    // a drop target.
    QTest::newRow("drop records on the search result node: refused")
        << "drop records" << 1 << none << 4 << QList<int>{1} << fixtureTree << fixtureAbx << fixtureIcons << 1
        << int(GroupFailure::SearchResultNode) << 0;
    QTest::newRow("drag the search result node: refused")
        << "drop group" << kSearchNode << 4 << 0 << QList<int>() << fixtureTree << fixtureAbx << fixtureIcons << 4
        << int(GroupFailure::SearchResultNode) << 0;
    QTest::newRow("drop a group on the search result node: refused")
        << "drop group" << 3 << 3 << 4 << QList<int>() << fixtureTree << fixtureAbx << fixtureIcons << 3
        << int(GroupFailure::SearchResultNode) << 0;
    // These commands must stop before they ask anything, so asked is 0 although the host would
    // have answered.
    for (const char* action : {"new group", "new subgroup", "rename", "delete"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 with the search result node selected: nothing").arg(action)))
            << action << kSearchNode << none << none << QList<int>() << fixtureTree << fixtureAbx << fixtureIcons << 4
            << int(GroupFailure::SearchResultNode) << 0;
    }
}

void TestGroupOperations::fixtureCases()
{
    QFETCH(QString, action);
    QFETCH(int, selected);
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(QList<int>, records);
    QFETCH(QStringList, tree);
    QFETCH(QList<int>, abx);
    QFETCH(QList<int>, icons);
    QFETCH(int, selectedAfter);
    QFETCH(int, failure);
    QFETCH(int, asked);

    CardData card = groupFixture();
    // Every case runs with a search result node in the tree; it is selected where the case says so.
    QVERIFY(card.AddSearchResultNode({1, 2}));
    // Adding the search result node selects it, so leaving selectedGroup alone is what sets up the
    // kSearchNode rows; they expect 4 afterwards.
    if (selected != kSearchNode)
        card.selectedGroup = selected;
    // Taken after the search result node and the selection are in place, so a refused action is
    // measured against the exact card it was given.
    const QStringList before = snapshot(card);

    ScriptedHost script;
    GroupResult result;
    // The commands work on card.selectedGroup and ask through the host; the two drops take their
    // indexes as arguments and have no host, which is why their rows expect asked to be 0.
    if (action == QLatin1String("new group"))
        result = GruppoExecute(card, script.host());
    else if (action == QLatin1String("new subgroup"))
        result = SottogruppoExecute(card, script.host());
    else if (action == QLatin1String("rename"))
        result = ModificaExecute(card, script.host());
    else if (action == QLatin1String("delete"))
        result = CancellaExecute(card, LanguageTable(), script.host());
    else if (action == QLatin1String("drop group"))
        result = dropGroup(card, source, target);
    else
        result = dropRecords(card, std::vector<int>(records.begin(), records.end()), target);

    QCOMPARE(int(result.failure), failure);
    QCOMPARE(script.asked, asked);
    // Holds for the refused rows as well: a refusal is returned in the result and does not call
    // operationFailed.
    QCOMPARE(script.failed, 0);
    QCOMPARE(treeLines(card), tree);
    // Calls the support function, which follows the original fixture records; the data function
    // has a local list of the same name.
    QCOMPARE(fixtureAbx(card), abx);
    // The group index is kept both in the records and in a separate list, and the two must agree
    // after each operation.
    QCOMPARE(listIndex(card), recordAbx(card));
    QCOMPARE(iconList(card), icons);
    QCOMPARE(card.selectedGroup, selectedAfter);
    QVERIFY(hasGroupShape(card));
    // A failed result converts to false. The checks below apply only to operations that were
    // carried out.
    if (!result) {
        QCOMPARE(snapshot(card), before);
        return;
    }
    // The commands take the search result node away; a drop leaves it be.
    QCOMPARE(card.HasSearchResultNode(), action.startsWith(QLatin1String("drop")));
    // The map has one entry per group that existed before the operation: still 4 when a fifth
    // group is added and when deleting Root removes them all. The search result node is not
    // counted.
    QCOMPARE(int(result.nodeMap.size()), 4);
}

// A "no" is a result of its own, Cancelled: the question was put once, and it is not reported as a
// failed operation.
void TestGroupOperations::deleteAnsweredNoChangesNothing()
{
    CardData card = groupFixture();
    card.selectedGroup = 1;
    const QStringList before = snapshot(card);
    ScriptedHost script;
    script.answerYes = false;
    const GroupResult result = CancellaExecute(card, LanguageTable(), script.host());
    QCOMPARE(result.failure, GroupFailure::Cancelled);
    QCOMPARE(script.asked, 1);
    QCOMPARE(script.failed, 0);
    QCOMPARE(snapshot(card), before);
}

// Crosses two kinds of damage with five actions, ten rows in all, so that no action skips the
// consistency check for either kind.
void TestGroupOperations::inconsistentCardChangesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("action");
    for (const char* damage : {"icon line missing", "node two levels deeper"}) {
        for (const char* action : {"delete", "new subgroup", "new group", "rename", "drop group"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(damage, action))) << damage << action;
    }
}

void TestGroupOperations::inconsistentCardChangesNothing()
{
    QFETCH(QString, damage);
    QFETCH(QString, action);
    CardData card = groupFixture();
    // Each damage breaks one rule: three icons are left for four nodes, or B follows A1 at depth 2
    // with depth 4, although a node may be at most one level deeper than the one before it.
    if (damage == QLatin1String("icon line missing"))
        card.ListBox11.pop_back();
    else
        card.Tw2[3].depth = 4;
    card.selectedGroup = 1;
    card.Lv_pas = {1};
    const QStringList before = snapshot(card);

    ScriptedHost script;
    GroupResult result;
    if (action == QLatin1String("delete"))
        result = CancellaExecute(card, LanguageTable(), script.host());
    else if (action == QLatin1String("new subgroup"))
        result = SottogruppoExecute(card, script.host());
    else if (action == QLatin1String("new group"))
        result = GruppoExecute(card, script.host());
    else if (action == QLatin1String("rename"))
        result = ModificaExecute(card, script.host());
    else
        result = dropGroup(card, 3, 0);

    // The same actions with the same selection or indexes succeed on the intact fixture in
    // fixtureCases, so the failure can only come from the damage.
    QCOMPARE(result.failure, GroupFailure::Inconsistent);
    QCOMPARE(snapshot(card), before);
    // The commands report it ("Impossibile eseguire l'operazione!"); a drop is simply not taken.
    QCOMPARE(script.failed, action == QLatin1String("drop group") ? 0 : 1);
}

void TestGroupOperations::commandsWithoutSelectionDoNothing()
{
    CardData card = groupFixture();
    card.selectedGroup = -1;
    const QStringList before = snapshot(card);
    ScriptedHost script;
    QCOMPARE(SottogruppoExecute(card, script.host()).failure, GroupFailure::NoGroup);
    QCOMPARE(ModificaExecute(card, script.host()).failure, GroupFailure::NoGroup);
    QCOMPARE(CancellaExecute(card, LanguageTable(), script.host()).failure, GroupFailure::NoGroup);
    // Checked before GruppoExecute runs on the same script, because that command does ask and
    // raises the count.
    QCOMPARE(script.asked, 0);
    QCOMPARE(snapshot(card), before);
    // A new top-level group needs no selection.
    QVERIFY(GruppoExecute(card, script.host()).ok());
    QCOMPARE(treeLines(card).last(), QStringLiteral("0:N"));
}

// Renaming must find its records by group index and not by name. With two groups called "A", a
// match by name would also change record 3, which belongs to the other one.
void TestGroupOperations::renameChangesOnlyTheRenamedGroupsRecords()
{
    CardData card = groupFixture();
    // B takes A's name; its record's caption and group name say "A" as well.
    card.Tw2[3].text = QStringLiteral("A");
    card.Lv_pas1[3].GRUPPI = QStringLiteral("A");
    card.Lv_pas1[3].GRUPPO = QStringLiteral("A");
    card.Lv_pas1[1].GRUPPO = QStringLiteral("A");
    // The copy keeps group index 1, so group 1 now has two records: record 1, whose GRUPPO equals
    // the group name, and record 4 with a different one.
    TPasswordRecord other = card.Lv_pas1[1];
    other.DATA = QStringLiteral("r-A-other");
    other.GRUPPO = QStringLiteral("own caption");
    card.AppendRecord(other);

    QVERIFY(renameGroup(card, 1, QStringLiteral("Alpha"), 20).ok());
    QCOMPARE(treeLines(card), (QStringList{"0:Root", "1:Alpha", "2:A1", "1:A"}));
    QCOMPARE(iconList(card), (QList<int>{97, 20, 11, 12}));
    // GRUPPI follows the group in both records. GRUPPO follows only where it held the old group
    // name, so "own caption" in record 4 survives.
    QCOMPARE(card.Lv_pas1[1].GRUPPI, QStringLiteral("Alpha"));
    QCOMPARE(card.Lv_pas1[1].GRUPPO, QStringLiteral("Alpha"));
    QCOMPARE(card.Lv_pas1[4].GRUPPI, QStringLiteral("Alpha"));
    QCOMPARE(card.Lv_pas1[4].GRUPPO, QStringLiteral("own caption"));
    // The other group called "A" and its record stay as they were, and so does every group index.
    QCOMPARE(card.Lv_pas1[3].GRUPPI, QStringLiteral("A"));
    QCOMPARE(card.Lv_pas1[3].GRUPPO, QStringLiteral("A"));
    QCOMPARE(recordAbx(card), (QList<int>{0, 1, 2, 3, 1}));
    QCOMPARE(listIndex(card), recordAbx(card));
}

void TestGroupOperations::renameKeepsCaptionsStorable()
{
    CardData card = groupFixture();
    // The caption must equal the old group name, or the rename would leave it alone and the "@"
    // case would not be reached.
    card.Lv_pas1[1].GRUPPO = QStringLiteral("A");
    QVERIFY(renameGroup(card, 1, QStringLiteral("@home"), 10).ok());
    QCOMPARE(card.Tw2[1].text, QStringLiteral("@home"));
    QCOMPARE(card.Lv_pas1[1].GRUPPI, QStringLiteral("@home"));
    // The card body would read a caption beginning with "@" as an icon line.
    QCOMPARE(card.Lv_pas1[1].GRUPPO, QStringLiteral("home"));
    QVERIFY(card.IsWellFormed());

    // Each of the three calls has exactly one bad argument, so the failure names its cause: a name
    // that is empty once its control characters are gone, icon 98, and index 4 where the last
    // group is 3.
    QCOMPARE(renameGroup(card, 1, QStringLiteral("\t\r\n"), 10).failure, GroupFailure::EmptyName);
    QCOMPARE(renameGroup(card, 1, QStringLiteral("ok"), 98).failure, GroupFailure::BadIcon);
    QCOMPARE(renameGroup(card, 4, QStringLiteral("ok"), 1).failure, GroupFailure::NoGroup);
    QCOMPARE(card.Tw2[1].text, QStringLiteral("@home"));
}

void TestGroupOperations::namesAreStoredWithoutControlCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "Banca"
                           << "Banca";
    QTest::newRow("CR LF inside") << "Ban\r\nca"
                                  << "Banca";
    QTest::newRow("leading TAB") << "\tBanca"
                                 << "Banca";
    QTest::newRow("inner TAB") << "Ban\tca"
                               << "Banca";
    // The NUL is appended as a QChar because fromUtf8 on a plain literal stops at the first NUL
    // and would lose everything after it.
    QTest::newRow("DEL and NUL") << QString::fromUtf8("Ba\x7fn") + QChar(0) + "ca"
                                 << "Banca";
    // The character is dropped without a substitute, and the space before it stays, so names are
    // not trimmed.
    QTest::newRow("outside Windows-1252") << QString::fromUtf8("Banca \u4e2d") << "Banca ";
    // The euro sign lies above U+00FF but has a place in Windows-1252. A filter that kept only
    // Latin-1 would wrongly remove it.
    QTest::newRow("Windows-1252 beyond Latin-1")
        << QString::fromUtf8("Conto \u20ac") << QString::fromUtf8("Conto \u20ac");
    QTest::newRow("only controls") << "\r\n\t"
                                   << "";
}

void TestGroupOperations::namesAreStoredWithoutControlCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(groupName(typed), stored);

    CardData card = groupFixture();
    const GroupResult added = addGroup(card, typed, 3);
    // A name that is empty after cleaning must be refused by addGroup itself, not stored as a
    // blank node.
    if (stored.isEmpty()) {
        QCOMPARE(added.failure, GroupFailure::EmptyName);
        return;
    }
    QVERIFY(added.ok());
    QCOMPARE(card.Tw2.back().text, stored);
    // The first call put a top-level group at 4. The subgroup of Root goes behind B, the end of
    // Root's subtree, so it takes index 4 and pushes that group to 5.
    QVERIFY(addSubgroup(card, 0, typed, 3).ok());
    QCOMPARE(card.Tw2[4].text, stored);
    QVERIFY(card.IsWellFormed());
}

void TestGroupOperations::recordsBeyondTheTreeStayBeyondIt()
{
    // A damaged card may file a record under a group index that names no node. No operation may
    // hand it to a group that did not exist before.
    CardData card = groupFixture();
    TPasswordRecord orphan = card.Lv_pas1[0];
    orphan.DATA = QStringLiteral("orphan");
    // The fixture has four groups, so 4 is the first index without a node and exactly the one the
    // next new group receives. If the record were not shifted, it would suddenly belong to C.
    orphan.ABX = 4;
    card.AppendRecord(orphan);

    QVERIFY(addGroup(card, QStringLiteral("C"), 1).ok());
    QCOMPARE(card.Lv_pas1[4].ABX, 5);
    // A2 is inserted at 3, behind A1, which makes six groups; the stray record moves on from 5 to
    // 6.
    QVERIFY(addSubgroup(card, 1, QStringLiteral("A2"), 1).ok());
    QCOMPARE(card.Lv_pas1[4].ABX, 6);
    // A move keeps the number of groups at six, so an index beyond the tree must not change.
    QVERIFY(moveGroup(card, 5, 0).ok());
    QCOMPARE(card.Lv_pas1[4].ABX, 6);
    QCOMPARE(treeLines(card), (QStringList{"0:Root", "1:C", "1:A", "2:A1", "2:A2", "1:B"}));
    QVERIFY(deleteGroup(card, 2).ok()); // A, A1, A2
    QCOMPARE(card.GroupCount(), 3);
    // Three nodes are gone, so 6 becomes 3, again equal to the group count. The record is reached
    // with back() because the records of A and A1 were deleted and its position is no longer 4.
    QCOMPARE(card.Lv_pas1.back().ABX, 3);
    QCOMPARE(listIndex(card), recordAbx(card));
}

void TestGroupOperations::droppedRecordsTakeTheGroupsName()
{
    CardData card = groupFixture();
    // Records 0 and 3 come from Root and B, one from before the target and one from behind it;
    // both take index 2 and the name A1.
    QVERIFY(dropRecords(card, {0, 3}, 2).ok());
    QCOMPARE(card.Lv_pas1[0].GRUPPI, QStringLiteral("A1"));
    QCOMPARE(card.Lv_pas1[3].GRUPPI, QStringLiteral("A1"));
    QCOMPARE(card.Lv_pas1[1].GRUPPI, QStringLiteral("A"));
    QCOMPARE(recordAbx(card), (QList<int>{2, 1, 2, 2}));
    QCOMPARE(listIndex(card), recordAbx(card));
    // A record index that names no record refuses the whole drop.
    const QStringList before = snapshot(card);
    // Record 1 is valid and could have moved to Root. It must stay, so the indexes have to be
    // checked before the first record is changed.
    QCOMPARE(dropRecords(card, {1, 7}, 0).failure, GroupFailure::Inconsistent);
    QCOMPARE(snapshot(card), before);
}

void TestGroupOperations::deepMovesKeepEveryRecordWithItsGroup()
{
    // Root > A > A1, Root > B > B1 > B2, C, with one record per node named after it; every move of
    // every group onto every allowed target must leave each record under the node of its name and
    // each icon with its node.
    CardData start;
    const QStringList names = {"Root", "A", "A1", "B", "B1", "B2", "C"};
    const int depths[] = {0, 1, 2, 1, 2, 3, 0};
    for (int i = 0; i < int(names.size()); ++i) {
        start.Tw2.push_back({depths[i], names[i]});
        // The icons 0 to 60 are all different and follow from the position of the name, so the
        // loop below can work out the right icon: "B1" is entry 4 and must have icon 40.
        start.ListBox11.push_back(i * 10);
        TPasswordRecord record;
        record.ABX = i;
        record.GRUPPI = names[i];
        // DATA serves as the fixed identity of the record. GRUPPI would be a weaker check, since
        // the group operations rewrite it.
        record.DATA = names[i];
        start.AppendRecord(record);
    }
    // All 49 pairs are tried, each on a fresh copy, so one move cannot hide or cause an error in
    // the next.
    for (int group = 0; group < start.GroupCount(); ++group) {
        for (int target = 0; target < start.GroupCount(); ++target) {
            CardData card = start;
            // Asked before the drop, because afterwards the two indexes may name other nodes. The
            // drop must succeed exactly when canDropGroup said so.
            const bool allowed = canDropGroup(card, group, target);
            const GroupResult result = dropGroup(card, group, target);
            QCOMPARE(result.ok(), allowed);
            QVERIFY(hasGroupShape(card));
            // Also runs after a refused drop, where the untouched card must still pass.
            for (const TPasswordRecord& record : card.Lv_pas1) {
                QCOMPARE(card.Tw2[std::size_t(record.ABX)].text, record.DATA);
                QCOMPARE(card.ListBox11[std::size_t(record.ABX)], int(names.indexOf(record.DATA)) * 10);
            }
            QCOMPARE(listIndex(card), recordAbx(card));
            if (!allowed)
                continue;
            // The moved group is the target's first child; the target is selected.
            const int moved = result.nodeMap[std::size_t(group)];
            QCOMPARE(card.ParentOf(moved), result.node);
            QCOMPARE(moved, result.node + 1);
            QCOMPARE(card.Tw2[std::size_t(result.node)].text, names[target]);
            QCOMPARE(card.selectedGroup, result.node);
        }
    }
}

void TestGroupOperations::deleteQuestionHasTwoLines()
{
    // A default-constructed table yields the Italian text, with a single line break between the
    // two sentences.
    QCOMPARE(DeleteGroupQuestion(LanguageTable()),
             QString::fromUtf8("Attenzione: la cancellazione è applicata ai sottogruppi se presenti!\n"
                               "Si intende realmente continuare con questa operazione?"));
}

// Starts the tests without a GUI application, which suffices because the scripted host replaces
// the dialogs. The moc file is included after it because the Q_OBJECT class is defined in this
// source and not in a header.
QTEST_GUILESS_MAIN(TestGroupOperations)
#include "TestGroupOperations.moc"
