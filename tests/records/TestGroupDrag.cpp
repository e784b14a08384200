/*
 * Checks dragging in the record list and the group tree: records or groups dropped onto a group,
 * and single fields dragged out as text. DragFixture fills both views from a card and attaches a
 * GroupDragController whose callbacks are logged. Synthetic mouse events start a drag, but the
 * runDrag callback takes the place of the system's blocking drag and calls the test's duringDrag
 * function. That function sends the tree the enter, move and drop events by hand, so a whole drag
 * is over when the last mouse event returns.
 */
#include "GroupTestSupport.h"
#include "records/GroupCommands.h"
#include "records/GroupDrag.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <memory>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// The group tree as the main window shows it: pre-order nodes, then the search result node.
void fillTree(QTreeWidget* tree, const CardData& card)
{
    tree->clear();
    // Holds the chain of open ancestors. Cutting it to the node's depth leaves its parent last:
    // for Root, A, A1, B the chain is Root, A, A1 when B with depth 1 arrives, and is cut back to
    // Root.
    std::vector<QTreeWidgetItem*> path;
    for (const GroupNode& node : card.Tw2) {
        auto* item = new QTreeWidgetItem(QStringList(node.text));
        path.resize(std::size_t(node.depth));
        if (path.empty())
            tree->addTopLevelItem(item);
        else
            path.back()->addChild(item);
        path.push_back(item);
    }
    // Added last and at the top level, so its index follows the last group: 4 in a card with four
    // groups.
    if (card.searchResultNode)
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList(card.searchResultNode->text)));
}

// The iterator walks the tree in the same pre-order as Tw2, collapsed nodes included, so the
// position equals the group index. The result is null beyond the last node.
QTreeWidgetItem* itemOf(QTreeWidget* tree, int group)
{
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index) {
        if (index == group)
            return *it;
    }
    return nullptr;
}

void fillList(QTreeWidget* list, const CardData& card)
{
    list->clear();
    for (int row = 0; row < int(card.Lv_pas.size()); ++row) {
        // Lv_pas maps a visible row to a record: it holds the indexes into Lv_pas1 in the order
        // shown.
        const TPasswordRecord& record = card.Lv_pas1[std::size_t(card.Lv_pas[std::size_t(row)])];
        // The column order matters to the drag tests: 3 is the user name and 4 the password
        // column, which displays the substitute word.
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{
            record.GRUPPO, record.IDENTIFICATIVO, record.URL, record.USER_NAME, record.PAROLA, record.DATA, {}}));
    }
}

void mouse(QWidget* viewport, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A move event reports no button of its own, and the buttons still held go into a separate
    // argument. Sending the event directly runs its handler before the call returns.
    QMouseEvent event(type, at, viewport->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

// Presses at `from` and moves far enough to start a drag.
void pressAndDrag(QWidget* viewport, QPoint from, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    // A first step of 2 + 1 = 3 pixels, below the usual start distance, must not start the drag
    // yet. The next one goes 5 pixels beyond that distance.
    mouse(viewport, QEvent::MouseMove, from + QPoint(2, 1), Qt::LeftButton);
    mouse(viewport, QEvent::MouseMove, from + QPoint(0, QApplication::startDragDistance() + 5), Qt::LeftButton);
}

struct DragFixture
{
    CardData card = groupFixture();
    QWidget window;
    // Both views belong to the window, which deletes them. The controller is declared later and
    // therefore destroyed first, while the views and the card still exist.
    QTreeWidget* tree = new QTreeWidget(&window);
    QTreeWidget* list = new QTreeWidget(&window);
    std::unique_ptr<GroupDragController> controller;
    // The callbacks read this flag and the next one when they are called, so a test can change
    // them even while a drag is running.
    bool enabled = true;
    bool decrypts = true;
    QStringList log;
    std::vector<GroupResult> drops;
    // Counts the drags that really started, also those whose drop is then refused.
    int drags = 0;
    // What the running drag does between its start and its end.
    std::function<Qt::DropAction(QMimeData*)> duringDrag = [](QMimeData*) { return Qt::IgnoreAction; };
    std::unique_ptr<QMimeData> lastData; // kept, as Qt keeps the drag's data a while after it

    DragFixture()
    {
        // Fixed sizes and column widths keep the computed mouse positions inside the intended
        // cells.
        window.resize(1000, 400);
        tree->setGeometry(0, 0, 250, 400);
        list->setGeometry(260, 0, 740, 400);
        tree->setHeaderHidden(true);
        list->setColumnCount(7);
        list->setHeaderLabels({"DNA", "IDENTIFICATIVO", "SITO WEB", "USER NAME", "PASSWORD", "DATA ORA", ""});
        const int widths[] = {38, 120, 120, 120, 120, 110};
        for (int column = 0; column < 6; ++column)
            list->setColumnWidth(column, widths[column]);
        list->setRootIsDecorated(false);
        // With several rows selectable, a press on a selected row can mean either a drag of them
        // all or a new selection.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        // All four records are listed in order, so a row number is also the record's index.
        card.Lv_pas = {0, 1, 2, 3};
        refresh();

        GroupDragController::Host host;
        host.enabled = [this] { return enabled; };
        host.dropped = [this](const GroupResult& result) {
            drops.push_back(result);
            // As the main window does: the views are filled again from the card.
            refresh();
        };
        host.decryptPassword = [this](const TPasswordRecord& record) -> std::optional<SecureString> {
            // The record is logged by its DATA text, which in the fixture names it, as in "r-A1".
            log << QStringLiteral("decrypt ") + record.DATA;
            if (!decrypts)
                return std::nullopt;
            // The byte e8 is è in Latin-1. The drag has to turn it into the proper character.
            return SecureString(std::string_view("s3cret-\xe8"));
        };
        host.setTextDropTarget = [this](bool on) {
            log << (on ? QStringLiteral("target on") : QStringLiteral("target off"));
        };
        host.textDragFinished = [this] { log << QStringLiteral("finished"); };
        host.operationFailed = [this] { log << QStringLiteral("failed"); };
        // Runs the test's function in place of a real drag, which would block and need an actual
        // pointer. The data is stored first, so it is still there to be inspected after the drag.
        host.runDrag = [this](QWidget*, std::unique_ptr<QMimeData> data, Qt::DropActions) {
            ++drags;
            log << QStringLiteral("drag");
            lastData = std::move(data);
            return duringDrag(lastData.get());
        };
        controller = std::make_unique<GroupDragController>(tree, list, card, host);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void refresh()
    {
        fillTree(tree, card);
        // A node inside a closed group has no rectangle on screen, so the positions used by the
        // tests need the whole tree open.
        tree->expandAll();
        fillList(list, card);
    }

    QPoint nodeAt(int group) const { return tree->visualItemRect(itemOf(tree, group)).center(); }
    QPoint cellAt(int row, int column) const
    {
        // A point 10 pixels into the column and 4 below the row's top edge. For column 1 that is
        // 38 pixels for column 0 plus 10.
        return list->visualItemRect(list->topLevelItem(row)).topLeft() +
               QPoint(list->header()->sectionPosition(column) + 10, 4);
    }
    void selectRows(std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->topLevelItem(row)->setSelected(true);
    }

    // The tree's answer to the running drag held over `at`, and to a drop there.
    struct Answer
    {
        bool enter = false;
        bool over = false;
        bool drop = false;
    };
    // Sends the three events in the order of a real drag. The drop is sent even when the move was
    // refused, so a refusal of the drop has to come from the controller itself.
    Answer holdAndDrop(QMimeData* data, QPoint at)
    {
        Answer answer;
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        answer.enter = enter.isAccepted();
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        answer.over = move.isAccepted();
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        answer.drop = drop.isAccepted();
        return answer;
    }
};

} // namespace

class TestGroupDrag : public QObject
{
    Q_OBJECT

private slots:
    void selectedRecordsDropOntoAGroup();
    void groupDropsOntoAGroup();
    void refusedDrops_data();
    void refusedDrops();
    void foreignDataIsRefused();
    void cardChangedDuringTheDragDropsNothing();
    void searchResultNodeIsNoDragSource();
    void nothingDragsWhileCovered();
    void pressWithoutDragSelectsTheOneRow();
    void fieldDragsOutAsText_data();
    void fieldDragsOutAsText();
    void passwordThatDoesNotDecryptIsNotDragged();
    void treeKeepsItsExpansionAcrossAChange();
};

void TestGroupDrag::selectedRecordsDropOntoAGroup()
{
    DragFixture f;
    f.selectRows({2, 3});
    // Runs inside pressAndDrag, while the controller considers the drag to be in progress.
    f.duringDrag = [&](QMimeData* data) {
        const DragFixture::Answer answer = f.holdAndDrop(data, f.nodeAt(1));
        // QVERIFY contains a plain return, which does not fit a function returning a drop action.
        // The inner lambda returns nothing and so can hold the checks.
        [&] {
            QVERIFY(data->hasFormat(GroupDragController::recordsMimeType()));
            QVERIFY(answer.enter && answer.over && answer.drop);
        }();
        return Qt::MoveAction;
    };
    // A plain press on one of the two selected rows keeps both for the drag.
    pressAndDrag(f.list->viewport(), f.cellAt(2, 1));
    QCOMPARE(f.drags, 1);
    // Records 2 and 3 now belong to group 1 like record 1, while record 0 stays with Root.
    QCOMPARE(fixtureAbx(f.card), (QList<int>{0, 1, 1, 1}));
    // The group name stored in the record follows its group number.
    QCOMPARE(f.card.Lv_pas1[2].GRUPPI, QStringLiteral("A"));
    // The list's index must agree with the records themselves after the move.
    QCOMPARE(listIndex(f.card), recordAbx(f.card));
    QCOMPARE(int(f.drops.size()), 1);
    QCOMPARE(f.drops[0].node, 1);
    QVERIFY(!f.controller->isDragging());
}

void TestGroupDrag::groupDropsOntoAGroup()
{
    DragFixture f;
    f.duringDrag = [&](QMimeData* data) {
        [&] {
            QVERIFY(data->hasFormat(GroupDragController::groupMimeType()));
            const DragFixture::Answer answer = f.holdAndDrop(data, f.nodeAt(0));
            QVERIFY(answer.over && answer.drop);
        }();
        return Qt::MoveAction;
    };
    pressAndDrag(f.tree->viewport(), f.nodeAt(3)); // B onto Root
    QCOMPARE(f.drags, 1);
    // B becomes the first child of Root, and all groups after Root get new numbers: B goes from 3
    // to 1, A from 1 to 2, A1 from 2 to 3.
    QCOMPARE(treeLines(f.card), (QStringList{"0:Root", "1:B", "1:A", "2:A1"}));
    // The records keep their groups by taking over the new numbers. The record of B, the last one,
    // changes from 3 to 1.
    QCOMPARE(fixtureAbx(f.card), (QList<int>{0, 2, 3, 1}));
    // The icons move with their nodes: B's 12 now comes before A's 10 and A1's 11.
    QCOMPARE(iconList(f.card), (QList<int>{97, 12, 10, 11}));
    QCOMPARE(int(f.drops.size()), 1);
    QCOMPARE(f.drops[0].expand, 0);
    // The views were filled again inside the drop's report: the tree shows the new order.
    QCOMPARE(itemOf(f.tree, 1)->text(0), QStringLiteral("B"));
}

void TestGroupDrag::refusedDrops_data()
{
    QTest::addColumn<QString>("source"); // "records" or the group index
    QTest::addColumn<int>("target");     // -1: over no node
    QTest::newRow("records on the search result node") << "records" << 4;
    QTest::newRow("records over no node") << "records" << -1;
    QTest::newRow("group on itself") << "1" << 1;
    // Moving a group below itself would cut the branch off from the tree.
    QTest::newRow("group on its own subgroup") << "1" << 2;
    QTest::newRow("Root on a subgroup of a subgroup") << "0" << 2;
    QTest::newRow("group on the search result node") << "3" << 4;
    QTest::newRow("group over no node") << "3" << -1;
}

void TestGroupDrag::refusedDrops()
{
    QFETCH(QString, source);
    QFETCH(int, target);
    DragFixture f;
    // Adding the node changes what is listed, so the selected group and the full list are set
    // again afterwards. The snapshot is taken after that, as the state the refused drop must leave
    // untouched.
    QVERIFY(f.card.AddSearchResultNode({0}));
    f.card.selectedGroup = 1;
    f.card.Lv_pas = {0, 1, 2, 3};
    f.refresh();
    const QStringList before = snapshot(f.card);
    // Starts with everything accepted, so the refusals checked below must come from the events.
    DragFixture::Answer answer{true, true, true};
    f.duringDrag = [&](QMimeData* data) {
        // Five pixels above the lower edge there is no node, since the few rows fill just the top
        // of the tree.
        const QPoint at = target < 0 ? QPoint(100, f.tree->viewport()->height() - 5) : f.nodeAt(target);
        answer = f.holdAndDrop(data, at);
        return Qt::IgnoreAction;
    };
    if (source == QLatin1String("records")) {
        f.selectRows({1});
        pressAndDrag(f.list->viewport(), f.cellAt(1, 2));
    } else {
        pressAndDrag(f.tree->viewport(), f.nodeAt(source.toInt()));
    }
    QCOMPARE(f.drags, 1);
    QVERIFY(answer.enter); // our own drag may enter; no node of these takes it
    QVERIFY(!answer.over);
    QVERIFY(!answer.drop);
    QCOMPARE(snapshot(f.card), before);
    QVERIFY(f.drops.empty());
}

void TestGroupDrag::foreignDataIsRefused()
{
    DragFixture f;
    QMimeData foreign;
    // The format is the one the controller uses itself, with plausible content. The name of a
    // format is thus not enough to be accepted.
    foreign.setData(GroupDragController::recordsMimeType(), QByteArray("0 1 2"));
    foreign.setText(QStringLiteral("text from elsewhere"));
    const QStringList before = snapshot(f.card);
    // Outside any drag of ours, and during one with other data than its own.
    DragFixture::Answer outside = f.holdAndDrop(&foreign, f.nodeAt(1));
    DragFixture::Answer during{true, true, true};
    // The drag's own data is ignored here, and the foreign object is offered while a group drag is
    // running.
    f.duringDrag = [&](QMimeData*) {
        during = f.holdAndDrop(&foreign, f.nodeAt(1));
        return Qt::IgnoreAction;
    };
    pressAndDrag(f.tree->viewport(), f.nodeAt(3));
    QCOMPARE(f.drags, 1);
    for (const DragFixture::Answer& answer : {outside, during}) {
        QVERIFY(!answer.enter);
        QVERIFY(!answer.over);
        QVERIFY(!answer.drop);
    }
    QCOMPARE(snapshot(f.card), before);
}

void TestGroupDrag::cardChangedDuringTheDragDropsNothing()
{
    DragFixture f;
    f.selectRows({3});
    DragFixture::Answer answer{true, true, true};
    f.duringDrag = [&](QMimeData* data) {
        // The card is closed and another one shown while the pointer is still held.
        f.card = groupFixture();
        // The new card has the same shape and sizes and sits in the same object; a single text
        // differs. The controller must notice that its records are no longer the ones picked up.
        f.card.Lv_pas1[3].DATA = QStringLiteral("another card");
        answer = f.holdAndDrop(data, f.nodeAt(0));
        return Qt::IgnoreAction;
    };
    pressAndDrag(f.list->viewport(), f.cellAt(3, 1));
    QCOMPARE(f.drags, 1);
    QVERIFY(!answer.drop);
    QCOMPARE(f.card.Lv_pas1[3].ABX, 3);
    QVERIFY(f.drops.empty());
}

void TestGroupDrag::searchResultNodeIsNoDragSource()
{
    DragFixture f;
    QVERIFY(f.card.AddSearchResultNode({0, 1}));
    f.refresh();
    // The four groups have the numbers 0 to 3, so 4 is the search result node.
    pressAndDrag(f.tree->viewport(), f.nodeAt(4));
    QCOMPARE(f.drags, 0);
}

void TestGroupDrag::nothingDragsWhileCovered()
{
    DragFixture f;
    f.enabled = false;
    f.selectRows({0});
    // Tries all three kinds of drag in turn: a record by its name column, a password as text and a
    // group from the tree.
    pressAndDrag(f.list->viewport(), f.cellAt(0, 1));
    pressAndDrag(f.list->viewport(), f.cellAt(0, 4));
    pressAndDrag(f.tree->viewport(), f.nodeAt(3));
    QCOMPARE(f.drags, 0);

    // The cover comes while a drag runs: the drop is refused.
    f.enabled = true;
    DragFixture::Answer answer{true, true, true};
    f.duringDrag = [&](QMimeData* data) {
        // Switched off after the drag has started, so the check has to be made again at the drop.
        f.enabled = false;
        answer = f.holdAndDrop(data, f.nodeAt(0));
        return Qt::IgnoreAction;
    };
    pressAndDrag(f.tree->viewport(), f.nodeAt(3));
    QCOMPARE(f.drags, 1);
    QVERIFY(!answer.drop);
    QCOMPARE(treeLines(f.card), (QStringList{"0:Root", "1:A", "2:A1", "1:B"}));
}

void TestGroupDrag::pressWithoutDragSelectsTheOneRow()
{
    DragFixture f;
    f.selectRows({1, 2, 3});
    const QPoint at = f.cellAt(2, 1);
    mouse(f.list->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    QCOMPARE(f.list->selectedItems().size(), 3); // held back: it may still become a drag
    // The release without movement settles that it was a click, and the selection shrinks to the
    // pressed row.
    mouse(f.list->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    QCOMPARE(f.list->selectedItems().size(), 1);
    QVERIFY(f.list->topLevelItem(2)->isSelected());
    QCOMPARE(f.drags, 0);
}

void TestGroupDrag::fieldDragsOutAsText_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("log");
    // The text drop target is switched off before the drag and on again after it, and the end is
    // reported last.
    QTest::newRow("user name") << 3 << "user-A1" << QStringList{"target off", "drag", "target on", "finished"};
    // The password is decrypted before anything else, so a failure needs nothing undone.
    QTest::newRow("password, decrypted for the drag")
        << 4 << QString::fromUtf8("s3cret-\u00e8")
        << QStringList{"decrypt r-A1", "target off", "drag", "target on", "finished"};
}

void TestGroupDrag::fieldDragsOutAsText()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QStringList, log);
    DragFixture f;
    f.selectRows({2});
    QString during;
    QByteArray duringBytes;
    bool markedSecret = false;
    f.duringDrag = [&](QMimeData* data) {
        during = data->text();
        markedSecret = data->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret";
        // The UTF-8 format is read separately because programs may ask for it by name. The è takes
        // two bytes there.
        duringBytes = data->data(QStringLiteral("text/plain;charset=utf-8"));
        // The text drag is no drag of records or groups: the tree does not take it.
        [&] { QVERIFY(!f.holdAndDrop(data, f.nodeAt(1)).over); }();
        return Qt::CopyAction;
    };
    pressAndDrag(f.list->viewport(), f.cellAt(2, column));
    QCOMPARE(during, text);
    QCOMPARE(duringBytes, text.toUtf8());
    // Clipboard managers that watch drops keep it out of their history.
    QVERIFY(markedSecret);
    QCOMPARE(f.log, log);
    // As soon as the drag is over the text is gone from its data, though the data lives on.
    QVERIFY(f.lastData);
    auto* field = qobject_cast<SecretMimeData*>(f.lastData.get());
    QVERIFY(field);
    QVERIFY(field->IsEmpty());
    QVERIFY(!f.lastData->hasText());
    QVERIFY(f.lastData->text().isEmpty());
    // Dragging a field out must not change the card. It is compared with a fresh one listed in the
    // way the fixture does it.
    QCOMPARE(snapshot(f.card), snapshot([] {
                 CardData card = groupFixture();
                 card.Lv_pas = {0, 1, 2, 3};
                 return card;
             }()));
}

void TestGroupDrag::passwordThatDoesNotDecryptIsNotDragged()
{
    DragFixture f;
    f.decrypts = false;
    f.selectRows({1});
    pressAndDrag(f.list->viewport(), f.cellAt(1, 4));
    QCOMPARE(f.drags, 0);
    // The log ends with the failure: the text drop target was not touched and no end of a drag is
    // reported.
    QCOMPARE(f.log, (QStringList{"decrypt r-A", "failed"}));
}

void TestGroupDrag::treeKeepsItsExpansionAcrossAChange()
{
    DragFixture f;
    f.tree->collapseAll();
    // A node keeps its open state even when its parent is closed and hides it, so A must be found
    // although it is not visible.
    itemOf(f.tree, 1)->setExpanded(true); // A open, Root closed
    const std::vector<int> expanded = ExpandedGroups(f.tree, f.card);
    QCOMPARE(expanded, std::vector<int>{1});

    // A new subgroup under B: A stays open, B opens with all its subgroups, the new node is shown.
    GroupResult result = addSubgroup(f.card, 3, QStringLiteral("B1"), 4);
    QVERIFY(result.ok());
    // Filling the tree again deletes all items and with them their open state, which is why the
    // open groups were read out before.
    fillTree(f.tree, f.card);
    // Done before the expansion is restored, in the order: fill, select, restore.
    f.tree->setCurrentItem(itemOf(f.tree, f.card.selectedGroup));
    RestoreGroupExpansion(f.tree, f.card, expanded, result);
    QVERIFY(itemOf(f.tree, 1)->isExpanded());
    QVERIFY(itemOf(f.tree, 3)->isExpanded());
    QVERIFY(itemOf(f.tree, 0)->isExpanded()); // the way to the new node

    // Root > B > B1 moved onto A1: the open nodes are found under their new numbers.
    const std::vector<int> before = ExpandedGroups(f.tree, f.card);
    // B, group 3, goes below A1, group 2, and takes B1 along: B's depth changes from 1 to 3, B1's
    // from 2 to 4.
    result = moveGroup(f.card, 3, 2);
    QVERIFY(result.ok());
    fillTree(f.tree, f.card);
    RestoreGroupExpansion(f.tree, f.card, before, result);
    QCOMPARE(treeLines(f.card), (QStringList{"0:Root", "1:A", "2:A1", "3:B", "4:B1"}));
    for (int group : {0, 1, 2, 3})
        QVERIFY2(itemOf(f.tree, group)->isExpanded(), qPrintable(QString::number(group)));
}

// The views need a full widget application, which this macro creates along with main().
QTEST_MAIN(TestGroupDrag)
#include "TestGroupDrag.moc"
