#include "RecordViews.h"

#include "Opzioni.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QPalette>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <vector>

namespace tarvonel {

namespace {

constexpr int kSearchResultRole = Qt::UserRole + 1;

QIcon iconFor(const IconProvider& icons, int index)
{
    return icons ? icons(index) : QIcon();
}

int groupIcon(const CardData& card, int group)
{
    if (group >= 0 && group < static_cast<int>(card.ListBox11.size()))
        return card.ListBox11[static_cast<std::size_t>(group)];
    return CardData::kDefaultGroupIcon;
}

QTreeWidgetItem* searchResultItem(QTreeWidget* tree)
{
    const int count = tree->topLevelItemCount();
    QTreeWidgetItem* last = count > 0 ? tree->topLevelItem(count - 1) : nullptr;
    return last && IsSearchResultItem(last) ? last : nullptr;
}

QTreeWidgetItem* makeSearchResultItem(const CardData& card, const IconProvider& icons)
{
    auto* item = new QTreeWidgetItem(QStringList(card.searchResultNode->text));
    item->setData(0, kSearchResultRole, true);
    item->setIcon(0, iconFor(icons, CardData::kSearchResultIcon));
    return item;
}

void selectGroupItem(QTreeWidget* tree, const CardData& card)
{
    QTreeWidgetItem* item = ItemOfGroup(tree, card.selectedGroup);
    if (item)
        tree->setCurrentItem(item);
    else
        tree->clearSelection();
}

} // namespace

void SetupGroupTree(QTreeWidget* tree)
{
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setIndentation(19);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setCursor(Qt::PointingHandCursor);
}

void FillGroupTree(QTreeWidget* tree, const CardData& card, const IconProvider& icons)
{
    const QSignalBlocker blocker(tree);
    tree->clear();
    // The open ancestors of the next node, by depth; a node deeper than that hangs under the deepest.
    std::vector<QTreeWidgetItem*> path;
    QList<QTreeWidgetItem*> topLevel;
    for (std::size_t i = 0; i < card.Tw2.size(); ++i) {
        const GroupNode& node = card.Tw2[i];
        auto* item = new QTreeWidgetItem(QStringList(node.text));
        item->setIcon(0, iconFor(icons, groupIcon(card, static_cast<int>(i))));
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
    selectGroupItem(tree, card);
}

void SetGroupIcons(QTreeWidget* tree, const CardData& card, const IconProvider& icons)
{
    const QSignalBlocker blocker(tree);
    int group = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++group) {
        const int icon = IsSearchResultItem(*it) ? CardData::kSearchResultIcon : groupIcon(card, group);
        (*it)->setIcon(0, iconFor(icons, icon));
    }
}

void SyncSearchResultItem(QTreeWidget* tree, const CardData& card, const IconProvider& icons)
{
    const QSignalBlocker blocker(tree);
    QTreeWidgetItem* item = searchResultItem(tree);
    if (!card.searchResultNode) {
        delete item;
        return;
    }
    if (item)
        item->setText(0, card.searchResultNode->text);
    else
        tree->addTopLevelItem(makeSearchResultItem(card, icons));
    selectGroupItem(tree, card);
}

int GroupIndexOfItem(const QTreeWidgetItem* item)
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

QTreeWidgetItem* ItemOfGroup(QTreeWidget* tree, int group)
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

bool IsSearchResultItem(const QTreeWidgetItem* item)
{
    return item && item->data(0, kSearchResultRole).toBool();
}

void SetupRecordListView(QTreeWidget* list)
{
    static const char* const headings[] = {"DNA",      "IDENTIFICATIVO", "SITO WEB", "USER NAME",
                                           "PASSWORD", "DATA ORA",       ""};
    static const int widths[] = {38, 160, 150, 150, 150, 110};
    list->setColumnCount(7);
    QStringList labels;
    for (const char* heading : headings)
        labels.append(QString::fromLatin1(heading));
    list->setHeaderLabels(labels);
    for (int column = 0; column < 6; ++column)
        list->setColumnWidth(column, widths[column]);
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
    palette.setColor(QPalette::AlternateBase, QColor(236, 236, 255));
    list->setPalette(palette);
    list->setAlternatingRowColors(true);
}

void FillRecordListView(QTreeWidget* list, const CardData& card, const IconProvider& icons)
{
    const QSignalBlocker blocker(list);
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(card.Lv_pas.size()));
    for (int row = 0; row < static_cast<int>(card.Lv_pas.size()); ++row) {
        const int index = card.RecordOfRow(row);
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
    ShowRecordSelection(list, card);
}

void ShowRecordSelection(QTreeWidget* list, const CardData& card)
{
    const QSignalBlocker blocker(list);
    list->clearSelection();
    QTreeWidgetItem* item = card.selectedRow >= 0 ? list->topLevelItem(card.selectedRow) : nullptr;
    if (!item)
        return;
    list->setCurrentItem(item);
    item->setSelected(true);
    list->scrollToItem(item);
}

int SelectedRecordRow(const QTreeWidget* list)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->isSelected())
            return row;
    }
    return -1;
}

void FitIdentifierColumn(QTreeWidget* list)
{
    constexpr int kNarrowList = 780;
    list->setColumnWidth(1, list->width() < kNarrowList ? 162 : 180);
}

void ApplyListAppearance(QTreeWidget* view, const ListAppearance& look)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, optionColorToQColor(look.color));
    palette.setColor(QPalette::Text, optionColorToQColor(look.fontColor));
    view->setPalette(palette);
    QFont font(look.fontName);
    if (look.fontSize > 0)
        font.setPointSize(look.fontSize);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    font.setUnderline(look.underline);
    font.setStrikeOut(look.strikeOut);
    view->setFont(font);
}

void ApplyPanelColor(QWidget* panel, int color)
{
    if (!panel)
        return;
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, optionColorToQColor(color));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

} // namespace tarvonel
