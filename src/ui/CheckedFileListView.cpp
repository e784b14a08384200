/*
 * Keeps a filerows::List and a QTreeWidget in step by position: top-level item i shows row i, so
 * one index serves both. The program's changes are made in the list and the tree together, with
 * the tree's signals blocked. A user's tick arrives through the tree's itemChanged signal, goes
 * into the list and is then passed on as checkChanged. A row added to the list past append() would
 * have no item to match. append() sets no background, so paint() has to run after rows are added.
 */
#include "CheckedFileListView.h"

#include "appdata/LanguageTable.h"
#include "ui/Icons.h"

#include <QBrush>
#include <QDesktopServices>
#include <QFileInfo>
#include <QColor>
#include <QHeaderView>
#include <QLocale>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QUrl>

namespace tarvonel {

namespace {

const QColor kOddRowColour(233, 243, 243);

} // namespace

CheckedFileListView::CheckedFileListView(QTreeWidget* tree, filerows::List& rows, Look look, QObject* parent)
    : QObject(parent), m_tree(tree), m_rows(rows), m_look(std::move(look))
{
    m_tree->setColumnCount(ColumnCount);
    m_tree->setRootIsDecorated(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // An item's position is its row index, so sorting that moved items would tie boxes to the
    // wrong rows.
    m_tree->setSortingEnabled(false);
    m_tree->header()->setSectionsClickable(false);
    // The view's own changes are made with the tree's signals blocked: what arrives here is the user's.
    connect(m_tree, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { itemChanged(m_tree->indexOfTopLevelItem(item)); });
}

void CheckedFileListView::setHeaderTexts(const LanguageTable& language)
{
    m_tree->setHeaderLabels(
        {QStringLiteral("ID"), language.text(336, QStringLiteral("NOME FILE")),
         language.text(337, QStringLiteral("PERCORSO")), language.text(338, QStringLiteral("DIMENSIONE")),
         language.text(339, QStringLiteral("DATA")), language.text(340, QStringLiteral("COMPRESSIONE"))});
}

QString CheckedFileListView::text(int row, int column) const
{
    if (!m_rows.valid(row))
        return {};
    const filerows::Row& shown = m_rows.at(row);
    switch (column) {
    case ColId:
        return shown.idText;
    case ColName:
        return shown.name;
    case ColPath:
        return shown.path;
    case ColSize:
        return filerows::sizeText(shown.size, QLocale().decimalPoint().at(0));
    case ColDate:
        return m_look.dateText ? m_look.dateText(shown.modified)
                               : shown.modified.toString(QStringLiteral("dd/MM/yy hh.mm.ss"));
    case ColCompression:
        return shown.compress ? QStringLiteral("Si") : QStringLiteral("No");
    default:
        return {};
    }
}

void CheckedFileListView::append(filerows::Row row)
{
    m_rows.append(std::move(row));
    const int at = m_rows.size() - 1;
    // The parameter has been moved from by now, so the cells are filled from the stored row.
    const filerows::Row& shown = m_rows.at(at);
    // Setting the texts, box and icon emits itemChanged, which would come back as a user's tick.
    // The tree's model still tells the view to redraw.
    const QSignalBlocker block(m_tree);
    auto* item = new QTreeWidgetItem(m_tree);
    for (int column = 0; column < ColumnCount; ++column)
        item->setText(column, text(at, column));
    item->setCheckState(ColId, shown.checked ? Qt::Checked : Qt::Unchecked);
    // A picture of 0 or above wins over the fileIcon callback, which is asked with the row's path;
    // with neither, the item has no icon.
    if (shown.picture >= 0)
        item->setIcon(ColId, icons::small(shown.picture));
    else if (m_look.fileIcon)
        item->setIcon(ColId, m_look.fileIcon(shown.path));
}

void CheckedFileListView::clear()
{
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    m_rows.clear();
}

void CheckedFileListView::setChecked(int row, bool checked)
{
    if (!m_rows.valid(row))
        return;
    m_rows.setChecked(row, checked);
    const QSignalBlocker block(m_tree);
    m_tree->topLevelItem(row)->setCheckState(ColId, checked ? Qt::Checked : Qt::Unchecked);
}

void CheckedFileListView::setAllChecked(bool checked)
{
    m_rows.setAllChecked(checked);
    const QSignalBlocker block(m_tree);
    for (int row = 0; row < m_tree->topLevelItemCount(); ++row)
        m_tree->topLevelItem(row)->setCheckState(ColId, checked ? Qt::Checked : Qt::Unchecked);
}

void CheckedFileListView::paint()
{
    const QSignalBlocker block(m_tree);
    const int count = m_tree->topLevelItemCount();
    for (int row = 0; row < count; ++row) {
        QTreeWidgetItem* item = m_tree->topLevelItem(row);
        // Counted from 0: row 0 stays plain, row 1 is coloured. The empty brush takes away a
        // colour set before.
        const QBrush brush = (row % 2 == 1) ? QBrush(kOddRowColour) : QBrush();
        for (int column = 0; column < ColumnCount; ++column)
            item->setBackground(column, brush);
    }
    m_tree->viewport()->setCursor(count > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

int CheckedFileListView::currentRow() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return -1;
    const int row = m_tree->indexOfTopLevelItem(item);
    return m_rows.valid(row) ? row : -1;
}

const filerows::Row* CheckedFileListView::current() const
{
    const int row = currentRow();
    // Points into the list itself, so it should not be kept across append() or clear().
    return row < 0 ? nullptr : &m_rows.at(row);
}

void CheckedFileListView::setCurrentRow(int row)
{
    if (m_rows.valid(row))
        m_tree->setCurrentItem(m_tree->topLevelItem(row));
}

void CheckedFileListView::selectRow(int row)
{
    if (!m_rows.valid(row))
        return;
    QTreeWidgetItem* item = m_tree->topLevelItem(row);
    m_tree->setCurrentItem(item);
    item->setSelected(true);
}

void CheckedFileListView::scrollTo(int row)
{
    if (m_rows.valid(row))
        m_tree->scrollToItem(m_tree->topLevelItem(row));
}

void CheckedFileListView::openCurrentFolder(const std::function<void(const QString& folder)>& openFolder) const
{
    const filerows::Row* row = current();
    if (!row)
        return;
    // absolutePath() drops the file name: a row path of /a/b/c.txt gives the folder /a/b.
    const QString folder = QFileInfo(row->path).absolutePath();
    if (openFolder)
        openFolder(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void CheckedFileListView::itemChanged(int row)
{
    if (!m_rows.valid(row))
        return;
    // itemChanged fires for a change to any of an item's data, so the box is read afresh. The list
    // is updated before the signal, so a slot that reads rows() finds the new state.
    m_rows.setChecked(row, m_tree->topLevelItem(row)->checkState(ColId) == Qt::Checked);
    emit checkChanged(row);
}

} // namespace tarvonel
