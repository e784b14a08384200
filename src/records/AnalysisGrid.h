#pragma once

#include <QString>

class QTableWidget;
class QWidget;

namespace tarvonel {

// The read-only grids of the analysis windows (Sg2). Cells are addressed as the windows describe
// them: row 0 is the heading row, shown as the column titles, rows 1 and on are the grid's rows. Texts
// are shown as they stand, never as markup.
QTableWidget* makeAnalysisGrid(QWidget* parent, const char* name, int columns, int rows);
void setGridText(QTableWidget* grid, int row, int column, const QString& text);
QString gridText(const QTableWidget* grid, int row, int column);

// Sizes the grid to its texts, so that no cell is cut and no scroll bar shows; a column wider than
// widest is cut there with an ellipsis in the middle, its whole text in the cell's tool tip.
void fitGrid(QTableWidget* grid, int widest = 640);

} // namespace tarvonel
