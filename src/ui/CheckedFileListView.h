#pragma once

#include "appdata/CheckedFileList.h"

#include <QDateTime>
#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>

class QTreeWidget;

namespace tarvonel {

class LanguageTable;

// Shows a checked file list in a tree widget, one item per row in the list's order, in the columns
// "ID" (the row's box, picture and ID text), "NOME FILE", "PERCORSO", "DIMENSIONE", "DATA" and
// "COMPRESSIONE" ("Si"/"No"). The window changes its rows through the view, so that rows and items
// never differ; a box the user ticks or clears changes its row, then checkChanged tells the window.
class CheckedFileListView : public QObject
{
    Q_OBJECT

public:
    enum Column { ColId = 0, ColName, ColPath, ColSize, ColDate, ColCompression, ColumnCount };

    struct Look
    {
        // The icon of a row of picture -1; empty: no icon.
        std::function<QIcon(const QString& path)> fileIcon;
        // The "DATA" text; empty: the program's format "dd/MM/yy hh.mm.ss", whatever the locale.
        std::function<QString(const QDateTime& modified)> dateText;
    };

    // Sets the tree up as a list: six columns, no tree lines, one row selected, no editing or sorting,
    // headers that take no click. The rows and the tree must outlive the view.
    CheckedFileListView(QTreeWidget* tree, filerows::List& rows, Look look = {}, QObject* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    const filerows::List& rows() const { return m_rows; }
    int rowCount() const { return m_rows.size(); }

    // "ID" and the column captions of the language table.
    void setHeaderTexts(const LanguageTable& language);

    void append(filerows::Row row);
    void clear();
    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);
    // Every second row in the list's colour; the pointing hand over a list with rows.
    void paint();

    // The row of the current item; -1 when there is none.
    int currentRow() const;
    const filerows::Row* current() const;
    void setCurrentRow(int row);
    // The row made current and selected.
    void selectRow(int row);
    void scrollTo(int row);

    // The folder of the current row opened through openFolder, or in the desktop's file manager when
    // it is empty; nothing without a current row.
    void openCurrentFolder(const std::function<void(const QString& folder)>& openFolder) const;

    // What a cell shows.
    QString text(int row, int column) const;

signals:
    void checkChanged(int row);

private:
    void itemChanged(int row);

    QTreeWidget* m_tree;
    filerows::List& m_rows;
    Look m_look;
};

} // namespace tarvonel
