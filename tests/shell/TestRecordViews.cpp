/*
 * Checks the widgets that show a card's groups, records and status text. Each test builds its
 * widget alone, fills it with made-up data and reads back text, widths, expansion state or pixels.
 * Expected widths and colours are taken from the live fonts, style and palette, so they follow the
 * platform the test runs on. Tests that measure laid-out or painted results show the widget and
 * wait for exposure first, because sizes and drawing are not settled before that.
 */
#include "card/CardData.h"
#include "shell/RecordViews.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

using namespace tarvonel;

namespace {

// A wrapping label does not break a line at a no-break space, so the expected texts carry it
// inside a part and keep plain spaces at the borders between parts.
const QChar kNbsp(0x00A0);

// Each pair is a depth and a name, listed parent first: a node belongs to the nearest earlier node
// of smaller depth. With {0, "Root"}, {1, "Banca"}, {2, "Conti"}, {1, "Posta"}, "Conti" lands
// under "Banca" and "Posta" under "Root".
CardData cardWithGroups(const QList<QPair<int, QString>>& groups)
{
    CardData card;
    for (const auto& [depth, text] : groups)
        card.Tw2.push_back(GroupNode{depth, text});
    // Sized from Tw2, so it has to follow the loop; both lists then have one entry per group.
    card.ListBox11.assign(card.Tw2.size(), 0);
    card.selectedGroup = 0;
    return card;
}

// The iterator visits a parent before its children, so the names come in display order and can be
// compared as a plain list. Childless items are left out, because an expanded flag on them shows
// nothing.
QStringList expandedNames(QTreeWidget& tree)
{
    QStringList names;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if ((*it)->childCount() > 0 && (*it)->isExpanded())
            names << (*it)->text(0);
    return names;
}

} // namespace

class TestRecordViews : public QObject
{
    Q_OBJECT

private slots:
    // A wrapping status panel breaks a status line only between its parts.
    void statusLineBreaksBetweenParts_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shown");
        const QString n = kNbsp;
        // Parts are not always separated by two spaces: the border before "Analisi:" is a single
        // space and must still stay breakable, while the single space inside "02.88 %" must not.
        QTest::newRow("record status line")
            << "Gruppo: Servizi vari  Valutazione: 23 %  carattere: 02.88 % Analisi: Dizionario italiano  "
               "Acquisizione: FACILE"
            << "Gruppo:" + n + "Servizi" + n + "vari  Valutazione:" + n + "23" + n + "%  carattere:" + n + "02.88" + n +
                   "% Analisi:" + n + "Dizionario" + n + "italiano  Acquisizione:" + n + "FACILE";
        QTest::newRow("one part") << "Gruppo: Root"
                                  << "Gruppo:" + n + "Root";
        QTest::newRow("empty") << ""
                               << "";
        // With no caption to mark a border the whole text counts as one part, so its only space is
        // replaced.
        QTest::newRow("countdown text without captions") << "00 secondi"
                                                         << "00" + n + "secondi";
    }
    void statusLineBreaksBetweenParts()
    {
        QFETCH(QString, status);
        QFETCH(QString, shown);
        StatusPanel panel(200, nullptr);
        panel.setWordWrap(true);
        panel.showStatus(status);
        QCOMPARE(panel.text(), shown);

        // This panel leaves word wrap off, and the same text must come back with its plain spaces
        // untouched.
        StatusPanel oneLine(207, nullptr);
        oneLine.showStatus(status);
        QCOMPARE(oneLine.text(), status);
    }

    // A panel is at least its design width, and wider where its text needs it: a layout that
    // squeezes the status bar never cuts the card count.
    void statusPanelNeverNarrowerThanItsText()
    {
        QWidget bar;
        auto* layout = new QHBoxLayout(&bar);
        auto* count = new StatusPanel(207, &bar);
        auto* status = new StatusPanel(200, &bar);
        status->setWordWrap(true);
        layout->addWidget(count);
        // The stretch of 1 gives spare width to the status panel, so the count panel gets no
        // surplus that could hide a minimum that is too small.
        layout->addWidget(status, 1);
        count->showStatus("Voci nella scheda: 14   Password: 3");
        status->showStatus("Gruppo: Root  Valutazione: 23 %  carattere: 02.88 % Analisi: Dizionario italiano");
        QVERIFY(count->minimumSizeHint().width() >= 207);

        // The text is set before the bar is sized, so the layout's minimum already reflects it.
        // Resizing to exactly that minimum is the tightest squeeze the layout permits.
        count->showStatus("Voci nella scheda: 123456789   Password: 123456789   e ancora altro testo");
        bar.resize(bar.minimumSizeHint().width(), 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Compared with contentsRect(), which leaves out the panel's frame, and not with the full
        // widget width.
        const int need = count->fontMetrics().horizontalAdvance(count->text());
        QVERIFY2(need <= count->contentsRect().width(),
                 qPrintable(QString("%1 > %2").arg(need).arg(count->contentsRect().width())));
    }

    // The tree keeps the open nodes of the same groups across a refill; other groups start closed.
    void fillKeepsExpansionOfTheSameGroups()
    {
        QTreeWidget tree;
        setupGroupTree(&tree);
        const CardData card = cardWithGroups({{0, "Root"}, {1, "Banca"}, {2, "Conti"}, {1, "Posta"}, {2, "Casa"}});
        fillGroupTree(&tree, card, {});
        QCOMPARE(expandedNames(tree), QStringList());
        expandFirstGroup(&tree);
        QCOMPARE(expandedNames(tree), (QStringList{"Root", "Banca", "Posta"}));

        // Closing one node leaves a mixed state, so neither reopening everything nor closing
        // everything on the refill can pass.
        tree.findItems("Posta", Qt::MatchExactly | Qt::MatchRecursive).first()->setExpanded(false);
        fillGroupTree(&tree, card, {});
        QCOMPARE(expandedNames(tree), (QStringList{"Root", "Banca"}));

        // Another card with the same number of groups: nothing is opened by index.
        const CardData other = cardWithGroups({{0, "Root"}, {1, "Lavoro"}, {2, "Conti"}, {1, "Posta"}, {2, "Casa"}});
        // Only the second name differs, yet "Root", which was open and is in both cards, must
        // close too: the open nodes carry over for the whole list of groups, not name by name.
        fillGroupTree(&tree, other, {});
        QCOMPARE(expandedNames(tree), QStringList());
    }

    // The expand arrow of the selected group is drawn in the selected text's colour, solid, so it
    // stands out on the highlight.
    void expandArrowIsSolidOnTheSelection()
    {
        QTreeWidget tree;
        setupGroupTree(&tree);
        const CardData card = cardWithGroups({{0, "Root"}, {1, "Banca"}});
        fillGroupTree(&tree, card, {});
        tree.resize(200, 100);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QTreeWidgetItem* root = tree.topLevelItem(0);
        tree.setCurrentItem(root);
        QVERIFY(root->isSelected());
        // The arrow has a different shape when closed and when open, so both are checked.
        for (const bool open : {false, true}) {
            root->setExpanded(open);
            const QImage shot = tree.viewport()->grab().toImage();
            const QRect row = tree.visualItemRect(root);
            const QColor arrow = tree.palette().color(QPalette::HighlightedText);
            int solid = 0;
            // Scans the strip left of a top-level item's text, where its arrow is painted. The
            // grabbed image can have more pixels than the viewport has units, so coordinates are
            // scaled: at twice the width, x = 5 reads image column 10. Blended edge pixels differ
            // from the exact colour and are not counted.
            for (int x = 0; x < tree.indentation(); ++x)
                for (int y = row.top(); y <= row.bottom(); ++y)
                    if (shot.pixelColor(x * shot.width() / tree.viewport()->width(),
                                        y * shot.height() / tree.viewport()->height()) == arrow)
                        ++solid;
            QVERIFY2(solid >= 4, qPrintable(QString("open %1: %2 pixels in the arrow colour").arg(open).arg(solid)));
        }
    }

    // At any list width the date column shows a whole date, and where the designed widths fit no
    // horizontal scroll bar shows.
    void dateColumnIsNeverCut_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrollBar");
        QTest::newRow("designed width") << 800 << false;
        QTest::newRow("default window") << 750 << false;
        QTest::newRow("narrow") << 640 << false;
        // At this width the columns cannot shrink enough, so a scroll bar is expected, while the
        // date must still fit.
        QTest::newRow("too narrow for the headings") << 380 << true;
    }
    void dateColumnIsNeverCut()
    {
        QFETCH(int, width);
        QFETCH(bool, scrollBar);
        QTreeWidget list;
        setupRecordListView(&list);
        auto* row = new QTreeWidgetItem(
            QStringList{"", "Banca", "https://banca.example", "mario", "******", "26/12/26 19.30.02", ""});
        list.addTopLevelItem(row);
        list.resize(width, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Called after the list is exposed, so the columns are fitted to the width it really has.
        fitRecordColumns(&list);
        QCoreApplication::processEvents();

        const QStyle* style = list.style();
        // Item views pad text on each side by the focus frame margin plus one; a margin of 2 gives
        // 2 * (2 + 1) = 6 pixels in total.
        const int textMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
        const int date = list.fontMetrics().horizontalAdvance("26/12/26 19.30.02") + textMargin;
        // The heading is measured with the header's own font and margin, and the column has to
        // hold the wider of heading and date.
        const int heading = list.header()->fontMetrics().horizontalAdvance("DATA ORA") +
                            2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list.header());
        QVERIFY2(list.header()->sectionSize(5) >= std::max(date, heading),
                 qPrintable(QString("%1 < %2").arg(list.header()->sectionSize(5)).arg(std::max(date, heading))));
        // The last column may be hidden or have zero width; either way it takes no room from the
        // others.
        QVERIFY(list.isColumnHidden(6) || list.header()->sectionSize(6) == 0);
        // The list sets its scroll bars at its next layout pass.
        QTRY_COMPARE(list.horizontalScrollBar()->isVisible(), scrollBar);
    }
};

QTEST_MAIN(TestRecordViews)
#include "TestRecordViews.moc"
