#pragma once

#include "card/CardData.h"
#include "appdata/MainOptions.h"

#include <QIcon>

#include <functional>

#include <QLabel>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tarvonel {

// The picture of an image-list index (group icons 0 to 97, the search result icon 112, record icons).
using IconProvider = std::function<QIcon(int imageIndex)>;

// Thin views of CardData. They only show the model: the window keeps the model as the authority and
// refills or re-selects after each routine. They block the widgets' signals while they change them,
// so a fill never re-enters the window's selection handlers.

// Group tree Tw2: one column, no header, indent 19, labels not editable, expand arrows drawn solid in
// the text colour (the style's own arrows are half transparent, faint on a selected row).
void setupGroupTree(QTreeWidget* tree);
// Rebuilds the tree from Tw2 (pre-order, depth by depth), appends the search result node when the
// model has one and selects the model's selected group. When the tree showed the same groups before
// (same names at the same depths), the nodes that were open stay open.
void fillGroupTree(QTreeWidget* tree, const CardData& card, const IconProvider& icons);
// Opens the first node with all its descendants: how a card shows its groups when it is opened or made.
void expandFirstGroup(QTreeWidget* tree);
// Sets every node's icon from the group icon list (the search result node gets its own icon).
void setGroupIcons(QTreeWidget* tree, const CardData& card, const IconProvider& icons);
// Adds, retitles or removes the search result node's item to match the model, leaving the other
// items (and their expansion) alone.
void syncSearchResultItem(QTreeWidget* tree, const CardData& card, const IconProvider& icons);
// The group index of an item: its position in the whole tree in pre-order; -1 for none.
int groupIndexOfItem(const QTreeWidgetItem* item);
QTreeWidgetItem* itemOfGroup(QTreeWidget* tree, int group);
bool isSearchResultItem(const QTreeWidgetItem* item);

// Visible record list Lv_pas: the seven columns with their widths, whole-row multi-selection,
// read-only, headers not clickable, no sorting, odd rows tinted.
void setupRecordListView(QTreeWidget* list);
// One row per entry of Lv_pas, in order: the record's icon, caption, identifier, URL, user name,
// substitute word and DATA; the row's record index is kept in Qt::UserRole of column 0. Then the
// model's selected row is selected.
void fillRecordListView(QTreeWidget* list, const CardData& card, const IconProvider& icons);
void showRecordSelection(QTreeWidget* list, const CardData& card);
// The first selected row in list order, -1 when none: the row SyncSelectedRecord takes.
int selectedRecordRow(const QTreeWidget* list);
// Fits the columns to the list's present width: "IDENTIFICATIVO" 162 below 780 pixels, else 180; the
// last shown column "DATA ORA" takes what is left, and where that is less than a date needs, the site,
// user name and password columns give up the difference (down to their headings' widths).
void fitRecordColumns(QTreeWidget* list);
// The width the "DATA ORA" column needs: its heading, or a date "dd/mm/yy hh.mm.ss", with margins.
int recordDateColumnWidth(const QTreeWidget* list);

// A panel of the status bar under the lists: at least its design width, and never narrower than its
// text, so that a count is never cut.
class StatusPanel : public QLabel
{
public:
    StatusPanel(int designWidth, QWidget* parent);
    // Shows a status text. A panel that wraps breaks it only between its parts (at a double blank or
    // before a caption ending in ':'), never inside "23 %" or a group name.
    void showStatus(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // A wrapping panel asks for the height of its lines at its present width; the status bar does
    // not ask its panels for a height by width.
    void fitHeight();

    int m_designWidth;
};

// The options' look of the group tree or the record list: background, font and font colour.
void applyListAppearance(QTreeWidget* view, const ListAppearance& look);
// The background of a work-area panel, from an options colour number.
void applyPanelColor(QWidget* panel, int color);

} // namespace tarvonel
