/*
 * Checks how the viewing object decodes a card's passwords, hides them again, switches to the
 * show-all view and sets up its two popup menus. Decode and hide calls touch no widget: they
 * return the cells to repaint, and the tests compare those along with the Nascondi() flag and the
 * action flags on the card. Viewing and clipboard copy share one card, and viewing is also handed
 * the copy object, so a copy started through one can be ended through the other. A fresh Rig per
 * test keeps keys, clipboard, sounds and message boxes apart.
 */
#include "ClipboardTestSupport.h"

#include "records/RecordViewing.h"

#include <QtTest>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

struct Rig
{
    Rig()
    {
        // Runs after the members are built, so copy and viewing have to see keys and records that
        // appear later. The key comes first because fillViewedCard takes the key store.
        keys.MakeRecordKey();
        fillViewedCard(card, keys);
    }

    // Flattens cells to "row text", for instance "2 uva", so one comparison covers positions,
    // texts and order.
    QStringList cells(const std::vector<PasswordCell>& list) const
    {
        QStringList out;
        // The text goes in last, so a percent sequence inside a password is not taken for a
        // placeholder.
        for (const PasswordCell& cell : list)
            out << QStringLiteral("%1 %2").arg(cell.row).arg(cell.text);
        return out;
    }

    // Works out a group's rows from the records themselves, in ascending order, as an expectation
    // that does not lean on the card's own index.
    std::vector<int> rowsOfGroup(int group) const
    {
        std::vector<int> rows;
        for (std::size_t i = 0; i < card.Lv_pas1.size(); ++i) {
            if (card.Lv_pas1[i].ABX == group)
                rows.push_back(int(i));
        }
        return rows;
    }

    KeyStore keys;
    CardData card;
    FakeClipboard clipboard;
    SoundRig rig;
    // Members are built in declaration order: copy needs the clipboard, sounds, messages and keys
    // above it, and viewing needs copy. Moving either up would hand out objects not yet
    // constructed.
    ClipboardCopy copy{card, {clipboard, rig.sounds, rig.messages, keys}};
    RecordViewing viewing{card, {keys, rig.messages, rig.sounds, copy}};
};

} // namespace

class TestRecordViewing : public QObject
{
    Q_OBJECT

private slots:
    void decodeAndHide();
    void decodeAllWithNoRowsStillOffersToHide();
    void decodeFailureChangesNoRow_data();
    void decodeFailureChangesNoRow();
    void coveredCardAreaDecodesNothing();
    void lockHidesDecodedPasswords();
    void showAllSwitch();
    void showAllOnCoveredOrEmptyCardOnlyResetsTheClipboard_data();
    void showAllOnCoveredOrEmptyCardOnlyResetsTheClipboard();
    void recordPopup_data();
    void recordPopup();
    void groupPopup_data();
    void groupPopup();
};

void TestRecordViewing::decodeAndHide()
{
    Rig r;
    r.card.SyncSelectedRecord(2);
    // The argument false means the card area is not covered. Just the selected row comes back, yet
    // that is enough to set Nascondi().
    QCOMPARE(r.cells(r.viewing.PaswselExecute(false)), QStringList{"2 pw-\u00E8\u00A3"});
    QVERIFY(r.viewing.Nascondi());
    QVERIFY(r.card.actions.Tb15);

    // Three cells for a card of four records: decoding follows the rows of the current view in
    // Lv_pas, not the whole record list.
    QCOMPARE(r.cells(r.viewing.TuttepasExecute(false)), (QStringList{"0 pw-uno", "1 pw-due", "2 pw-\u00E8\u00A3"}));
    // Hiding does not blank the cells; it returns the substitute texts to put back, such as "mela"
    // for row 0.
    QCOMPARE(r.cells(r.viewing.NascondiExecute(false)), (QStringList{"0 mela", "1 pera", "2 uva"}));
    QVERIFY(!r.viewing.Nascondi());
    QVERIFY(!r.card.actions.Tb15);
}

void TestRecordViewing::decodeAllWithNoRowsStillOffersToHide()
{
    Rig r;
    // Empties the view but keeps the records. The empty result is then a success and sets the
    // flag, whereas a failed decode also returns nothing but leaves the flag off.
    r.card.Lv_pas.clear();
    QVERIFY(r.viewing.TuttepasExecute(false).empty());
    QVERIFY(r.viewing.Nascondi());
}

void TestRecordViewing::decodeFailureChangesNoRow_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("selected") << false;
    QTest::newRow("all") << true;
}

void TestRecordViewing::decodeFailureChangesNoRow()
{
    QFETCH(bool, all);
    Rig r;
    r.card.SyncSelectedRecord(1);
    // Plain text where an encoded password belongs makes row 1 fail. In the "all" case row 0 is
    // still readable, but no partial result is returned.
    r.card.Lv_pas1[1].PASSWORD = "broken";
    const std::vector<PasswordCell> cells = all ? r.viewing.TuttepasExecute(false) : r.viewing.PaswselExecute(false);
    QVERIFY(cells.empty());
    QVERIFY(!r.viewing.Nascondi());
    // One box for the whole operation, not one per row.
    QCOMPARE(r.rig.boxes.shown.size(), 1);
    QCOMPARE(r.rig.boxes.shown.first().text, QStringLiteral("Impossibile eseguire l'operazione!"));
}

void TestRecordViewing::coveredCardAreaDecodesNothing()
{
    Rig r;
    QVERIFY(r.viewing.PaswselExecute(true).empty());
    QVERIFY(r.viewing.TuttepasExecute(true).empty());
    QVERIFY(!r.viewing.Nascondi());
    // Something must be decoded first, or the refused hide below would have no state to preserve:
    // the flag has to stay true.
    r.viewing.TuttepasExecute(false);
    QVERIFY(r.viewing.NascondiExecute(true).empty());
    QVERIFY(r.viewing.Nascondi());

    // With no row selected the call does nothing and stays silent, unlike a failed decode, which
    // shows a box.
    r.card.SyncSelectedRecord(-1);
    QVERIFY(r.viewing.PaswselExecute(false).empty());
    QVERIFY(r.rig.boxes.shown.isEmpty());
}

void TestRecordViewing::lockHidesDecodedPasswords()
{
    Rig r;
    r.viewing.TuttepasExecute(false);
    // The lock covers the card area first; the passwords must go all the same.
    QCOMPARE(r.cells(r.viewing.HidePasswords()), (QStringList{"0 mela", "1 pera", "2 uva"}));
    QVERIFY(!r.viewing.Nascondi());
}

void TestRecordViewing::showAllSwitch()
{
    Rig r;
    // Sets a copy and its countdown going, so that the later checks on the timer and the empty
    // clipboard have something to detect.
    QVERIFY(r.copy.ClipboExecute(false));
    r.copy.Timer2Timer();

    QVERIFY(r.viewing.VisualizzatutteExecute(false));
    QVERIFY(r.card.Lab_tutti);
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{0, 1, 2, 3}));
    // Show-all selects group 0 and row 0 whatever was selected before; the status line then
    // describes record 0.
    QCOMPARE(r.card.selectedGroup, 0);
    QCOMPARE(r.card.selectedRow, 0);
    QCOMPARE(r.card.Lab_abx, 0);
    QCOMPARE(r.card.recordStatus, RecordStatusLine(r.card.Lv_pas1[0]));
    const RecordActions& a = r.card.actions;
    // Copying and decoding stay available in show-all, while the flags checked next, such as
    // Inseriscipas and Modipasw, go off.
    QVERIFY(a.PopupMenu1 && a.Tuttepas && a.Paswsel && a.Tb13 && a.tb14 && a.Clipbo && a.Userclipbo);
    QVERIFY(!a.Inseriscipas && !a.Modipasw && !a.Cancellapas && !a.Tb9 && !a.Tb10 && !a.Tb11);
    // The switch ends the countdown and opens the copy gate.
    QVERIFY(!r.copy.Timer2Enabled());
    QVERIFY(!r.copy.Abil_clip());
    QCOMPARE(r.clipboard.content, QString());

    // The same call switches back, to group 1 and not to the group 0 that was selected meanwhile.
    QVERIFY(r.viewing.VisualizzatutteExecute(false));
    QVERIFY(!r.card.Lab_tutti);
    QCOMPARE(r.card.selectedGroup, 1);
    QCOMPARE(r.card.Lv_pas, r.rowsOfGroup(1));
    QVERIFY(r.card.actions.Inseriscipas && r.card.actions.Modipasw);

    // A search ends the show-all view: the switch leaves its hits for every record.
    QVERIFY(r.card.AddSearchResultNode({2}));
    QVERIFY(r.viewing.VisualizzatutteExecute(false));
    QVERIFY(!r.card.HasSearchResultNode());
    QVERIFY(r.card.Lab_tutti);
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{0, 1, 2, 3}));
}

void TestRecordViewing::showAllOnCoveredOrEmptyCardOnlyResetsTheClipboard_data()
{
    QTest::addColumn<bool>("covered");
    QTest::newRow("covered card area") << true;
    QTest::newRow("card without records") << false;
}

void TestRecordViewing::showAllOnCoveredOrEmptyCardOnlyResetsTheClipboard()
{
    QFETCH(bool, covered);
    Rig r;
    QVERIFY(r.copy.ClipboExecute(false));
    r.copy.Timer2Timer();
    // An empty card needs records, index, visible rows and selection cleared together; the index
    // is rebuilt after the records go, so that it does not point at them.
    if (!covered) {
        r.card.Lv_pas1.clear();
        r.card.RebuildListIndex();
        r.card.Lv_pas.clear();
        r.card.selectedRow = -1;
    }
    const std::vector<int> rows = r.card.Lv_pas;
    // A marker text that tells a restored status line from an untouched one: with no row selected
    // it has to survive.
    r.card.recordStatus = QStringLiteral("countdown text");

    // The false result says that the view did not change; the clipboard is reset all the same.
    QVERIFY(!r.viewing.VisualizzatutteExecute(covered));
    QVERIFY(!r.card.Lab_tutti);
    QCOMPARE(r.card.Lv_pas, rows);
    QVERIFY(!r.copy.Timer2Enabled());
    QVERIFY(!r.copy.Abil_clip());
    QCOMPARE(r.clipboard.content, QString());
    // A selected row's status line comes back.
    QCOMPARE(r.card.recordStatus, covered ? statusOfSelectedRow(r.card) : QStringLiteral("countdown text"));
}

void TestRecordViewing::recordPopup_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("copyAndDecode");
    QTest::addColumn<bool>("modifyAndDelete");
    QTest::addColumn<bool>("decodeAllItem");

    QTest::newRow("group view, row selected") << "group" << 1 << true << true << true;
    QTest::newRow("show-all view: no modify or delete") << "all" << 1 << true << false << true;
    // Row 0 because the search view holds a single hit, record 2.
    QTest::newRow("search hits: modify and delete as in a group") << "search" << 0 << true << true << false;
    QTest::newRow("no row selected: all off") << "group" << -1 << false << false << false;
}

void TestRecordViewing::recordPopup()
{
    QFETCH(QString, view);
    QFETCH(int, row);
    QFETCH(bool, copyAndDecode);
    QFETCH(bool, modifyAndDelete);
    QFETCH(bool, decodeAllItem);

    Rig r;
    if (view == QLatin1String("all"))
        r.viewing.VisualizzatutteExecute(false);
    else if (view == QLatin1String("search"))
        QVERIFY(r.card.AddSearchResultNode({2}));
    // The popup takes the clicked row as the new selection, -1 meaning none, and drops a search
    // result node if there is one.
    r.viewing.PopupMenu1Popup(row);
    QVERIFY(!r.card.HasSearchResultNode());
    QCOMPARE(r.rig.played("popup.wav"), 1);
    QCOMPARE(r.card.selectedRow, row);

    const RecordActions& a = r.card.actions;
    for (bool flag : {a.Analipas, a.Paswsel, a.Clipbo, a.Userclipbo, a.Apriweb, a.Vediclipbo, a.Pulclipbo, a.Trovapas,
                      a.Tb13, a.Tb20, a.Tb24, a.Tb25})
        QCOMPARE(flag, copyAndDecode);
    for (bool flag : {a.Modipasw, a.Cancellapas, a.Tb10, a.Tb11})
        QCOMPARE(flag, modifyAndDelete);
    // Checked apart because it differs from the copy flags in the search case: off although a row
    // is selected.
    QCOMPARE(a.tuttelepassword2, decodeAllItem);
}

void TestRecordViewing::groupPopup_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("alphabet");
    QTest::addColumn<bool>("hasPath");
    QTest::addColumn<bool>("withoutIcons");
    QTest::addColumn<QList<bool>>("expected"); // In1, Inmodalitprotetta1, Trovapas, Parametri, Crealfa, icons

    QTest::newRow("group with records, card in a file")
        << 1 << false << true << false << QList<bool>{true, false, true, true, true, true};
    QTest::newRow("with a personal alphabet, no icons")
        << 1 << true << true << true << QList<bool>{true, true, true, true, true, false};
    QTest::newRow("new card not yet in a file")
        << 1 << true << false << false << QList<bool>{true, true, true, false, false, true};
    // The first two values are replaced in the test body, once the group has lost its record.
    QTest::newRow("selected group without records")
        << 0 << true << true << false << QList<bool>{true, true, true, true, true, true};
}

void TestRecordViewing::groupPopup()
{
    QFETCH(int, group);
    QFETCH(bool, alphabet);
    QFETCH(bool, hasPath);
    QFETCH(bool, withoutIcons);
    QFETCH(QList<bool>, expected);

    Rig r;
    // Show-all is on beforehand to prove that the popup ends it. The group is set afterwards,
    // since show-all selects group 0 itself.
    r.viewing.VisualizzatutteExecute(false);
    r.card.selectedGroup = group;
    if (alphabet)
        r.card.Listalfa = QStringList(62, QStringLiteral("ab"));
    if (group == 0) {
        // Root's one record moves to Posta: Root is left without records.
        r.card.Lv_pas1[2].ABX = 1;
        // Group membership changed behind the index, so it is rebuilt before the popup asks which
        // records Root has.
        r.card.RebuildListIndex();
        // Without records both flags go off even with an alphabet and a file: {true, true, true,
        // ...} becomes {false, false, true, ...}.
        expected[0] = expected[1] = false;
    }

    // Parametri and Crealfa follow hasPath, and icons is the opposite of withoutIcons.
    const GroupPopup popup = r.viewing.PopupActionBarEx1Popup(hasPath, withoutIcons);
    QCOMPARE(r.rig.played("popup.wav"), 1);
    QVERIFY(!r.card.Lab_tutti);
    QCOMPARE(r.card.Lv_pas, r.rowsOfGroup(group));
    QCOMPARE(
        (QList<bool>{popup.In1, popup.Inmodalitprotetta1, popup.Trovapas, popup.Parametri, popup.Crealfa, popup.icons}),
        expected);
}

QTEST_MAIN(TestRecordViewing)
#include "TestRecordViewing.moc"
