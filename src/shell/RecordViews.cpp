/*
 * Shows a CardData model in two tree widgets, the groups and the flat record list, and sizes and
 * colours the widgets around them. A group is addressed by its pre-order position in the tree,
 * which matches its index in Tw2 because the search result item is appended last and so takes the
 * number after the last group. Selection and expansion pass between model and widget through that
 * number. A row of the record list sits at its index in Lv_pas and carries its index into Lv_pas1
 * as item data. Column fitting measures the present fonts, so it has to follow a change of look.
 */
#include "RecordViews.h"

#include "Opzioni.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QLayout>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <vector>

namespace tarvonel {

namespace {

// The mark, not the caption, identifies the search result item, so a group with the same text is
// not taken for it.
constexpr int kSearchResultRole = Qt::UserRole + 1;

// Calling an empty std::function would throw, so without a provider the items get a null icon.
QIcon iconFor(const IconProvider& icons, int index)
{
    return icons ? icons(index) : QIcon();
}

// ListBox11 is read by the same index as Tw2 but may be shorter: with five entries, group 5 gets
// the default icon instead of a read past the end.
int groupIcon(const CardData& card, int group)
{
    if (group >= 0 && group < static_cast<int>(card.ListBox11.size()))
        return card.ListBox11[static_cast<std::size_t>(group)];
    return CardData::kDefaultGroupIcon;
}

// Looks at the last top-level item only, which relies on the fill and the sync appending the
// search result item there. With another item added after it, this would find nothing and a sync
// would add a second one.
QTreeWidgetItem* searchResultItem(QTreeWidget* tree)
{
    const int count = tree->topLevelItemCount();
    QTreeWidgetItem* last = count > 0 ? tree->topLevelItem(count - 1) : nullptr;
    return last && isSearchResultItem(last) ? last : nullptr;
}

// Dereferences searchResultNode, so a caller must test it first. The item belongs to no tree yet;
// the caller hands it to one, which then owns it.
QTreeWidgetItem* makeSearchResultItem(const CardData& card, const IconProvider& icons)
{
    auto* item = new QTreeWidgetItem(QStringList(card.searchResultNode->text));
    item->setData(0, kSearchResultRole, true);
    item->setIcon(0, iconFor(icons, CardData::kSearchResultIcon));
    return item;
}

// Draws the group tree's expand arrows as solid triangles in the row's text colour.
class BranchArrowStyle : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorBranch) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // Without children there is nothing to expand, so the branch area stays empty and no
        // connecting lines are drawn.
        if (!(option->state & State_Children))
            return;
        const bool selected = option->state & State_Selected;
        const QColor color = option->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // A quarter of the shorter side, at least 3: a cell of 19 by 22 gives 4, so an open arrow
        // spans 8 pixels across and runs from 2 above the centre to 3 below it.
        const int half = std::max(3, std::min(option->rect.width(), option->rect.height()) / 4);
        const QPoint c = option->rect.center();
        QPolygon arrow;
        if (option->state & State_Open)
            arrow << QPoint(c.x() - half, c.y() - half / 2) << QPoint(c.x() + half, c.y() - half / 2)
                  << QPoint(c.x(), c.y() + half / 2 + 1);
        else if (option->direction == Qt::RightToLeft)
            arrow << QPoint(c.x() + half / 2, c.y() - half) << QPoint(c.x() + half / 2, c.y() + half)
                  << QPoint(c.x() - half / 2 - 1, c.y());
        else
            arrow << QPoint(c.x() - half / 2, c.y() - half) << QPoint(c.x() - half / 2, c.y() + half)
                  << QPoint(c.x() + half / 2 + 1, c.y());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawPolygon(arrow);
        painter->restore();
    }
};

// The groups a tree shows, as name and depth in pre-order, the search result node left out.
std::vector<std::pair<QString, int>> shownGroups(const QTreeWidget* tree)
{
    std::vector<std::pair<QString, int>> groups;
    // The iterator takes a non-const tree; the cast is only for that, as the loop just reads.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        if (isSearchResultItem(*it))
            continue;
        int depth = 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        groups.emplace_back((*it)->text(0), depth);
    }
    return groups;
}

std::vector<std::pair<QString, int>> cardGroups(const CardData& card)
{
    // The depths as the tree builds them: a node at most one level below the one before it.
    std::vector<std::pair<QString, int>> groups;
    int previous = -1;
    for (const GroupNode& node : card.Tw2) {
        // Depths 0, 3, 1 become 0, 1, 1. This has to agree with the clamping in fillGroupTree, or
        // an unchanged card would compare as different and its open nodes would close at a refill.
        const int depth = std::min(std::max(node.depth, 0), previous + 1);
        groups.emplace_back(node.text, depth);
        previous = depth;
    }
    return groups;
}

// A selectedGroup equal to the number of groups reaches the search result item when it is shown.
// An index that matches no item clears the selection, though Qt keeps the current item as it is.
void selectGroupItem(QTreeWidget* tree, const CardData& card)
{
    QTreeWidgetItem* item = itemOfGroup(tree, card.selectedGroup);
    if (item)
        tree->setCurrentItem(item);
    else
        tree->clearSelection();
}

} // namespace

void setupGroupTree(QTreeWidget* tree)
{
    auto* style = new BranchArrowStyle;
    // QWidget::setStyle does not take ownership, so the tree is made the parent and frees the
    // style with itself.
    style->setParent(tree);
    tree->setStyle(style);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setIndentation(19);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setCursor(Qt::PointingHandCursor);
}

void fillGroupTree(QTreeWidget* tree, const CardData& card, const IconProvider& icons)
{
    const QSignalBlocker blocker(tree);
    std::vector<int> open;
    // Compared before the tree is cleared, as the open state lives only in the old items.
    // Positions can stand for the nodes because equal lists give every group the same number in
    // the new tree.
    if (shownGroups(tree) == cardGroups(card)) {
        int group = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it, ++group)
            if (!isSearchResultItem(*it) && (*it)->isExpanded())
                open.push_back(group);
    }
    tree->clear();
    // The open ancestors of the next node, by depth; a node deeper than that hangs under the deepest.
    std::vector<QTreeWidgetItem*> path;
    QList<QTreeWidgetItem*> topLevel;
    for (std::size_t i = 0; i < card.Tw2.size(); ++i) {
        const GroupNode& node = card.Tw2[i];
        auto* item = new QTreeWidgetItem(QStringList(node.text));
        item->setIcon(0, iconFor(icons, groupIcon(card, static_cast<int>(i))));
        // The path holds the last node added and its ancestors, and this cuts it back to the new
        // node's parent. For depths 0, 1, 1, 0 the second and third nodes hang under the first,
        // and the fourth finds the path empty and becomes a top-level item.
        const std::size_t depth = std::min<std::size_t>(static_cast<std::size_t>(std::max(node.depth, 0)), path.size());
        path.resize(depth);
        if (path.empty())
            topLevel.append(item);
        else
            path.back()->addChild(item);
        path.push_back(item);
    }
    if (card.searchResultNode)
        topLevel.append(makeSearchResultItem(card, icons));
    tree->addTopLevelItems(topLevel);
    // Expansion is kept by the view, so it can be set only once the items are in the tree.
    for (int group : open)
        if (QTreeWidgetItem* item = itemOfGroup(tree, group))
            item->setExpanded(true);
    selectGroupItem(tree, card);
}

void expandFirstGroup(QTreeWidget* tree)
{
    // On a card without groups the first item may be the search result item, which is left alone.
    if (QTreeWidgetItem* first = tree->topLevelItem(0); first && !isSearchResultItem(first))
        tree->expandRecursively(tree->indexFromItem(first));
}

void setGroupIcons(QTreeWidget* tree, const CardData& card, const IconProvider& icons)
{
    const QSignalBlocker blocker(tree);
    int group = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++group) {
        // The search result item is tested first because its number lies past the groups;
        // groupIcon would give it a group's icon.
        const int icon = isSearchResultItem(*it) ? CardData::kSearchResultIcon : groupIcon(card, group);
        (*it)->setIcon(0, iconFor(icons, icon));
    }
}

void syncSearchResultItem(QTreeWidget* tree, const CardData& card, const IconProvider& icons)
{
    const QSignalBlocker blocker(tree);
    QTreeWidgetItem* item = searchResultItem(tree);
    if (!card.searchResultNode) {
        // Deleting an item also takes it out of its tree, and deleting null does nothing, so a
        // tree without the item needs no test.
        delete item;
        return;
    }
    if (item)
        item->setText(0, card.searchResultNode->text);
    else
        tree->addTopLevelItem(makeSearchResultItem(card, icons));
    selectGroupItem(tree, card);
}

// The inverse of itemOfGroup: both count the items in the same pre-order, the search result item
// included. An item not yet in a tree has no position and gives -1.
int groupIndexOfItem(const QTreeWidgetItem* item)
{
    if (!item || !item->treeWidget())
        return -1;
    int group = 0;
    for (QTreeWidgetItemIterator it(item->treeWidget()); *it; ++it, ++group) {
        if (*it == item)
            return group;
    }
    return -1;
}

QTreeWidgetItem* itemOfGroup(QTreeWidget* tree, int group)
{
    if (group < 0)
        return nullptr;
    int at = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++at) {
        if (at == group)
            return *it;
    }
    return nullptr;
}

bool isSearchResultItem(const QTreeWidgetItem* item)
{
    // Items without the mark return an invalid QVariant, which reads as false.
    return item && item->data(0, kSearchResultRole).toBool();
}

void setupRecordListView(QTreeWidget* list)
{
    static const char* const headings[] = {"DNA",      "IDENTIFICATIVO", "SITO WEB", "USER NAME",
                                           "PASSWORD", "DATA ORA",       ""};
    // Six widths for seven columns: the last column is hidden below and needs none.
    static const int widths[] = {38, 160, 150, 150, 150, 110};
    list->setColumnCount(7);
    QStringList labels;
    for (const char* heading : headings)
        labels.append(QString::fromLatin1(heading));
    list->setHeaderLabels(labels);
    for (int column = 0; column < 6; ++column)
        list->setColumnWidth(column, widths[column]);
    // The seventh column has no heading and no content: "DATA ORA" is the last one shown and takes
    // the rest of the width, so that no scroll bar shows for an empty column.
    list->setColumnHidden(6, true);
    list->header()->setStretchLastSection(true);
    list->header()->setSectionsClickable(false);
    list->setSortingEnabled(false);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setCursor(Qt::PointingHandCursor);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Qt::white);
    // applyListAppearance replaces Base and Text but not this colour, so the tint of alternate
    // rows outlasts a change of the options.
    palette.setColor(QPalette::AlternateBase, QColor(236, 236, 255));
    list->setPalette(palette);
    list->setAlternatingRowColors(true);
}

void fillRecordListView(QTreeWidget* list, const CardData& card, const IconProvider& icons)
{
    const QSignalBlocker blocker(list);
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(card.Lv_pas.size()));
    for (int row = 0; row < static_cast<int>(card.Lv_pas.size()); ++row) {
        const int index = card.RecordOfRow(row);
        // Stopping, not skipping, keeps each shown row at its own index in Lv_pas; a skipped row
        // would shift the later ones and selectedRow would point at the wrong record.
        if (index < 0)
            break; // a stale row list: show what addresses records, never a wrong one
        const TPasswordRecord& record = card.Lv_pas1[static_cast<std::size_t>(index)];
        auto* item = new QTreeWidgetItem(QStringList{record.GRUPPO, record.IDENTIFICATIVO, record.URL, record.USER_NAME,
                                                     record.PAROLA, record.DATA, QString()});
        item->setIcon(0, iconFor(icons, record.IMG));
        item->setData(0, Qt::UserRole, index);
        items.append(item);
    }
    list->addTopLevelItems(items);
    showRecordSelection(list, card);
}

// Any multiple selection gives way to the model's one row. A selectedRow of -1, or one past the
// rows shown, leaves nothing selected.
void showRecordSelection(QTreeWidget* list, const CardData& card)
{
    const QSignalBlocker blocker(list);
    list->clearSelection();
    QTreeWidgetItem* item = card.selectedRow >= 0 ? list->topLevelItem(card.selectedRow) : nullptr;
    if (!item)
        return;
    list->setCurrentItem(item);
    // Selects the row outright, since what a change of the current item selects depends on the
    // selection mode.
    item->setSelected(true);
    list->scrollToItem(item);
}

int selectedRecordRow(const QTreeWidget* list)
{
    // Walks the rows from the top, so with rows 5 and 2 selected in that order the result is 2.
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->isSelected())
            return row;
    }
    return -1;
}

int recordDateColumnWidth(const QTreeWidget* list)
{
    constexpr int kDateColumn = 5;
    const QStyle* style = list->style();
    // Item views leave the focus frame margin plus one pixel on both sides of a text: a margin of
    // 2 adds 6 in all. A date 100 pixels wide then needs 106, and the minimum of 110 applies
    // unless the heading is wider.
    const int textMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int date = list->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00 00.00.00")) + textMargin;
    const QHeaderView* header = list->header();
    const int heading = header->fontMetrics().horizontalAdvance(list->headerItem()->text(kDateColumn)) +
                        2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + textMargin;
    return std::max({110, date, heading});
}

void fitRecordColumns(QTreeWidget* list)
{
    constexpr int kNarrowList = 780;
    constexpr int kDesignWidth = 150;
    // Set before the room is worked out, since that subtracts this column's width.
    list->setColumnWidth(1, list->width() < kNarrowList ? 162 : 180);
    // Site, user name and password: as designed, narrower where the date would be cut.
    const int room =
        list->viewport()->width() - list->columnWidth(0) - list->columnWidth(1) - recordDateColumnWidth(list);
    const QStyle* style = list->style();
    const int headingMargin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list->header()) +
                              2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    // Each column takes an equal share of what is left, so rounding ends up in the last: a room of
    // 400 gives 133, 133 and 134 if the headings are narrower. A room of 500 is capped at 450, or
    // 150 each, and the other 50 go to the date column. A heading wider than its share takes more,
    // and left can fall below zero.
    int left = std::min(room, 3 * kDesignWidth);
    for (int column = 2; column <= 4; ++column) {
        const int heading = list->header()->fontMetrics().horizontalAdvance(list->headerItem()->text(column));
        const int width = std::max(heading + headingMargin, std::min(left / (5 - column), kDesignWidth));
        list->setColumnWidth(column, width);
        left -= width;
    }
    // Where even the headings do not fit, the list scrolls and the date keeps its width.
    const bool fits = left >= 0;
    // Set on every call, in both directions, so that a list made wider again goes back to
    // stretching its last column.
    list->header()->setStretchLastSection(fits);
    if (!fits)
        list->setColumnWidth(5, recordDateColumnWidth(list));
}

// A new font changes the text widths that fitRecordColumns measures, so columns fitted earlier no
// longer match it.
void applyListAppearance(QTreeWidget* view, const ListAppearance& look)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, optionColorToQColor(look.color));
    palette.setColor(QPalette::Text, optionColorToQColor(look.fontColor));
    view->setPalette(palette);
    QFont font(look.fontName);
    // QFont accepts only point sizes above zero; with any other value the font keeps its default
    // size.
    if (look.fontSize > 0)
        font.setPointSize(look.fontSize);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    font.setUnderline(look.underline);
    font.setStrikeOut(look.strikeOut);
    view->setFont(font);
}

StatusPanel::StatusPanel(int designWidth, QWidget* parent) : QLabel(parent), m_designWidth(designWidth)
{
    // Otherwise QLabel would guess the format, and a text that looks like markup would be rendered
    // as such.
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setContentsMargins(3, 0, 3, 0);
}

// In a wrapping panel text() afterwards returns the string with non-breaking blanks, so it may
// differ from the one passed in.
void StatusPanel::showStatus(const QString& text)
{
    if (!wordWrap()) {
        setText(text);
        return;
    }
    // Blanks inside a part become non-breaking; a double blank and a blank before a caption stay.
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] != QLatin1Char(' '))
            continue;
        // Both blanks of a pair see each other and stay, so the test holds although the string is
        // changed during the walk. In "Banca Uno  Totale: 23 %" the blanks after "Banca",
        // "Totale:" and "23" are replaced, and the line can break only at the pair.
        const bool doubled =
            (i > 0 && shown[i - 1] == QLatin1Char(' ')) || (i + 1 < shown.size() && shown[i + 1] == QLatin1Char(' '));
        qsizetype end = i + 1;
        while (end < shown.size() && !shown[end].isSpace())
            ++end;
        // Looks at the word after the blank: in "23 Totale: 5" the blank before "Totale:" stays a
        // place to break, while the one after it does not.
        const bool beforeCaption = end > i + 1 && shown[end - 1] == QLatin1Char(':');
        if (!doubled && !beforeCaption)
            shown[i] = QChar::Nbsp;
    }
    setText(shown);
    fitHeight();
    // The bar and the panel holding it make room at once, not at the next pass of the event loop.
    for (QWidget* up = parentWidget(); up && !up->isWindow() && up->layout(); up = up->parentWidget()) {
        // Going from the inside outwards, each layout drops its cached sizes and is laid out again
        // before its parent's layout measures it.
        up->layout()->invalidate();
        up->layout()->activate();
    }
}

void StatusPanel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fitHeight();
}

void StatusPanel::fitHeight()
{
    if (!wordWrap())
        return;
    const int height = heightForWidth(width());
    // Setting the height can cause another resize, which calls this again; the height follows from
    // the width, so the second pass finds it unchanged and stops. It can also shrink when fewer
    // lines are needed.
    if (height > 0 && height != minimumHeight())
        setMinimumHeight(height);
}

QSize StatusPanel::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    size.setWidth(std::max(size.width(), m_designWidth));
    return size;
}

// Without wrapping, a design width of 120 gives 120 for a text of 80 pixels and 150 for one of
// 150. A wrapping panel keeps QLabel's own minimum, so it can become narrower and add lines
// instead.
QSize StatusPanel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    if (!wordWrap())
        size.setWidth(std::max(QLabel::sizeHint().width(), m_designWidth));
    return size;
}

void applyPanelColor(QWidget* panel, int color)
{
    if (!panel)
        return;
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, optionColorToQColor(color));
    panel->setPalette(palette);
    // A plain child widget does not paint its Window colour by itself; without this the new colour
    // would not show.
    panel->setAutoFillBackground(true);
}

} // namespace tarvonel
