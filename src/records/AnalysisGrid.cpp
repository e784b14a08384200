#include "AnalysisGrid.h"

#include "ui/LanguageMap.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace tarvonel {

// The rows argument includes the heading: 11 gives 10 table rows.
QTableWidget* makeAnalysisGrid(QWidget* parent, const char* name, int columns, int rows)
{
    auto* grid = new QTableWidget(rows - 1, columns, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideMiddle);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A new QTableWidget has no items, and setGridText skips a cell without one, so each heading
    // and cell gets its item here.
    for (int c = 0; c < columns; ++c)
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem);
    for (int r = 0; r < rows - 1; ++r)
        for (int c = 0; c < columns; ++c)
            grid->setItem(r, c, new QTableWidgetItem);
    return grid;
}

// An address outside the grid finds no item and is ignored.
void setGridText(QTableWidget* grid, int row, int column, const QString& text)
{
    QTableWidgetItem* item = row == 0 ? grid->horizontalHeaderItem(column) : grid->item(row - 1, column);
    if (!item)
        return;
    item->setText(text);
    // Drops the tool tip an earlier fitGrid may have left, which would still show the old text.
    item->setToolTip(QString());
}

QString gridText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = row == 0 ? grid->horizontalHeaderItem(column) : grid->item(row - 1, column);
    return item ? item->text() : QString();
}

void fitGrid(QTableWidget* grid, int widest)
{
    grid->resizeColumnsToContents();
    grid->resizeRowsToContents();
    int width = 2 * grid->frameWidth();
    for (int c = 0; c < grid->columnCount(); ++c) {
        // Room for the text's margins beside what the contents ask for.
        const int need = grid->columnWidth(c) + 8;
        const int shown = std::min(need, widest);
        grid->setColumnWidth(c, shown);
        width += shown;
        if (need > widest) {
            for (int r = 0; r < grid->rowCount(); ++r)
                if (QTableWidgetItem* item = grid->item(r, c))
                    item->setToolTip(PlainToolTip(item->text()));
        }
    }
    int height = 2 * grid->frameWidth() + grid->horizontalHeader()->sizeHint().height();
    for (int r = 0; r < grid->rowCount(); ++r)
        height += grid->rowHeight(r);
    grid->setFixedSize(width, height);
}

} // namespace tarvonel
