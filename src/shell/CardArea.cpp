/*
 * Builds the group tree, the record list, the status bar and the quick search box, and switches
 * each of the three inputs between its contents and a cover. Every pair sits in a stacked layout
 * that shows one page at a time, and the cover of the tree doubles as the record of the covered
 * state. build() and buildSearchBox() must both have run before setCovered() or activityRegions()
 * is called, as these use widgets from both. An event filter on the lists feeds the mouse position
 * panel and refits the record columns.
 */
#include "CardArea.h"

#include "MainPictures.h"
#include "RecordViews.h"
#include "ui/Icons.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvonel {

namespace {

// A cover over part of the card area: shown while no card is open or while it is locked.
QWidget* makeCover(const char* name, int iconSize)
{
    // Made without a parent: the stacked layout it is added to gives it one, and with that an
    // owner. An icon size of 0 leaves the cover plain.
    auto* cover = new QFrame;
    cover->setObjectName(QString::fromLatin1(name));
    cover->setFrameShape(QFrame::StyledPanel);
    cover->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(cover);
    if (iconSize > 0)
        layout->addWidget(makeImage(cover, "", icons::large(30), iconSize), 0, Qt::AlignCenter);
    return cover;
}

} // namespace

QWidget* CardArea::build()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel4"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* split = new QSplitter(Qt::Horizontal, panel);

    auto* treeHost = new QWidget(split);
    m_treeStack = new QStackedLayout(treeHost);
    m_tw2 = new QTreeWidget(treeHost);
    m_tw2->setObjectName(QStringLiteral("Tw2"));
    setupGroupTree(m_tw2);
    m_tw2->setIconSize(QSize(16, 16));
    m_tw2->setCursor(Qt::PointingHandCursor);
    m_tw2->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pan1 = makeCover("Pan1", 48);
    // The first widget added to a stacked layout becomes its current page, so the area starts out
    // covered. Adding the tree first would show it before a card is open.
    m_treeStack->addWidget(m_pan1);
    m_treeStack->addWidget(m_tw2);

    auto* listHost = new QWidget(split);
    m_listStack = new QStackedLayout(listHost);
    m_lvPas = new QTreeWidget(listHost);
    m_lvPas->setObjectName(QStringLiteral("Lv_pas"));
    setupRecordListView(m_lvPas);
    m_lvPas->setIconSize(QSize(16, 16));
    m_lvPas->setCursor(Qt::PointingHandCursor);
    m_pan2 = makeCover("Pan2", 0);
    m_listStack->addWidget(m_pan2);
    m_listStack->addWidget(m_lvPas);

    split->addWidget(treeHost);
    split->addWidget(listHost);
    // Extra width is shared 1 to 3, so of 400 more pixels the tree gets about 100 and the list
    // 300. The sizes below are only the starting widths.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({230, 700});
    layout->addWidget(split, 1);

    m_sb1 = new QStatusBar(panel);
    m_sb1->setObjectName(QStringLiteral("Sb1"));
    m_sb1->setSizeGripEnabled(false);
    // The card count and the mouse position keep their texts' widths; the record status line takes
    // the rest and goes onto a second line where one does not hold it.
    const int panelWidths[] = {207, 200, 50};
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i] = new StatusPanel(panelWidths[i], m_sb1);
        m_panels[i]->setObjectName(QStringLiteral("Sb1Panel%1").arg(i));
        m_sb1->addWidget(m_panels[i], i == 1 ? 1 : 0);
    }
    m_panels[1]->setWordWrap(true);
    layout->addWidget(m_sb1);

    // Over the lists, status panel 2 shows where the mouse is; the record columns fit the list's width.
    for (QWidget* watched : {static_cast<QWidget*>(m_lvPas), m_lvPas->viewport(), m_tw2->viewport()}) {
        // Without tracking, Qt sends move events only while a mouse button is held down.
        watched->setMouseTracking(true);
        watched->installEventFilter(this);
    }
    return panel;
}

QWidget* CardArea::buildSearchBox(QWidget* parent)
{
    auto* search = new QWidget(parent);
    m_searchStack = new QStackedLayout(search);
    m_edRic = new QLineEdit(search);
    m_edRic->setObjectName(QStringLiteral("EdRic"));
    m_edRic->setPlaceholderText(QStringLiteral("Ricerca rapida"));
    m_edRic->setClearButtonEnabled(true);
    m_pan3 = makeCover("Pan3", 0);
    m_searchStack->addWidget(m_pan3);
    m_searchStack->addWidget(m_edRic);
    search->setFixedWidth(180);
    return search;
}

// The covers are included so that the mouse also counts while the card area is covered. The
// viewports stand for the lists because a scrolling view receives its mouse events there.
QList<QWidget*> CardArea::activityRegions() const
{
    return {m_sb1, m_pan1, m_pan2, m_pan3, m_tw2->viewport(), m_lvPas->viewport()};
}

bool CardArea::isCovered() const
{
    // isHidden() tells whether this widget itself was hidden, as the stacked layout does with a
    // page that is not current. isVisible() would also be false while the main window is not
    // shown, and would then report a covered area as open.
    return !m_pan1->isHidden();
}

void CardArea::setCovered(bool covered)
{
    m_treeStack->setCurrentWidget(covered ? m_pan1 : static_cast<QWidget*>(m_tw2));
    m_listStack->setCurrentWidget(covered ? m_pan2 : static_cast<QWidget*>(m_lvPas));
    m_searchStack->setCurrentWidget(covered ? m_pan3 : static_cast<QWidget*>(m_edRic));
}

// Leaves the two lists and isCovered() untouched. The next setCovered() overrides the choice made
// here.
void CardArea::showSearchBox(bool shown)
{
    m_searchStack->setCurrentWidget(shown ? static_cast<QWidget*>(m_edRic) : m_pan3);
}

// Deletes the items of both lists, so item pointers taken earlier must not be used afterwards.
void CardArea::clear()
{
    m_tw2->clear();
    m_lvPas->clear();
    for (StatusPanel* panel : m_panels)
        panel->clear();
}

bool CardArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && (watched == m_tw2->viewport() || watched == m_lvPas->viewport())) {
        // The position is relative to the viewport under the mouse, so both lists count from their
        // own top left corner.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_panels[2]->showStatus(QString::asprintf("%d, %d", at.x(), at.y()));
    } else if (event->type() == QEvent::Resize && (watched == m_lvPas || watched == m_lvPas->viewport())) {
        // The viewport is watched besides the list because it can change width alone, as when a
        // scroll bar appears.
        fitRecordColumns(m_lvPas);
    }
    // The base class returns false, so the events watched here still reach their widgets.
    return QObject::eventFilter(watched, event);
}

} // namespace tarvonel
