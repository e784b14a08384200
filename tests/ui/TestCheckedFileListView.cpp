/*
 * Checks that a CheckedFileListView keeps a QTreeWidget and a filerows::List in step. A test makes
 * the tree and the list first and the view over them last, changes things through the view or a
 * tree item, and then compares the sides by row index. The list is shared, not copied: what the
 * view appends is counted in the test's own rows. A Look given to the constructor replaces where
 * icons and date texts come from.
 */
#include "ui/CheckedFileListView.h"

#include "appdata/LanguageTable.h"
#include "ui/Icons.h"

#include <QHeaderView>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace tarvonel;
using filerows::Row;

namespace {

// The name is what follows the last slash: in "/d/a.txt" that slash is at 2, so mid(3) gives
// "a.txt". A path without a slash gives -1 + 1 = 0 and so the whole path. Picture and idText keep
// the defaults of Row.
Row row(const QString& path, qint64 size, bool compress, bool checked)
{
    Row made;
    made.path = path;
    made.name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    made.size = size;
    made.modified = QDateTime(QDate(2027, 1, 5), QTime(2, 20, 21));
    made.compress = compress;
    made.checked = checked;
    return made;
}

// The list has one entry per column of the item, so comparing it with a literal list checks the
// number of columns as well as the texts.
QStringList itemTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int column = 0; column < item->columnCount(); ++column)
        texts.append(item->text(column));
    return texts;
}

} // namespace

class TestCheckedFileListView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        icons::ensureIconTheme();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }

    // Each row is one item whose columns show the row; the headers are the language table's.
    void rowsAsItems()
    {
        QTreeWidget tree;
        filerows::List rows;
        CheckedFileListView view(&tree, rows);
        view.setHeaderTexts(LanguageTable());
        QCOMPARE(tree.columnCount(), 6);
        QCOMPARE(itemTexts(tree.headerItem()),
                 (QStringList{"ID", "NOME FILE", "PERCORSO", "DIMENSIONE", "DATA", "COMPRESSIONE"}));
        // Items and rows are paired by index, so a click on a header must not be able to reorder
        // the items.
        QVERIFY(!tree.header()->sectionsClickable());

        Row first = row(QStringLiteral("/d/a.txt"), 1536, true, true);
        first.idText = QStringLiteral(" ");
        view.append(first);
        view.append(row(QStringLiteral("/d/b.txt.Criptato"), 2048, false, false));
        QCOMPARE(tree.topLevelItemCount(), 2);
        QCOMPARE(rows.size(), 2);
        // 1536 / 1024 is 1.5 and is written with three decimals and a comma, while the whole 2048
        // / 1024 is written as a plain 2.
        QCOMPARE(itemTexts(tree.topLevelItem(0)),
                 (QStringList{" ", "a.txt", "/d/a.txt", "1,500Kb", "05/01/27 02.20.21", "Si"}));
        QCOMPARE(itemTexts(tree.topLevelItem(1)),
                 (QStringList{"", "b.txt.Criptato", "/d/b.txt.Criptato", "2Kb", "05/01/27 02.20.21", "No"}));
        QCOMPARE(tree.topLevelItem(0)->checkState(0), Qt::Checked);
        QCOMPARE(tree.topLevelItem(1)->checkState(0), Qt::Unchecked);
        for (int column = 0; column < 6; ++column)
            QCOMPARE(view.text(1, column), tree.topLevelItem(1)->text(column));
        QCOMPARE(view.text(2, 0), QString());
    }

    // A row of a picture shows that picture; one of picture -1 the file's own icon, asked by path.
    void icons()
    {
        QTreeWidget tree;
        filerows::List rows;
        QStringList asked;
        CheckedFileListView::Look look;
        look.fileIcon = [&asked](const QString& path) {
            asked.append(path);
            // The method's own name does not hide the namespace here, because the lookup of a name
            // before :: passes over functions.
            return icons::small(113);
        };
        CheckedFileListView view(&tree, rows, look);
        Row scanned = row(QStringLiteral("/d/s.Criptato"), 1, false, false);
        scanned.picture = 109;
        view.append(scanned);
        view.append(row(QStringLiteral("/d/own.txt"), 1, false, true));
        QCOMPARE(asked, QStringList{"/d/own.txt"});
        // Without this the two comparisons below would hold even if both rows showed the same
        // icon.
        QVERIFY(icons::small(109).name() != icons::small(113).name());
        QCOMPARE(tree.topLevelItem(0)->icon(0).name(), icons::small(109).name());
        QCOMPARE(tree.topLevelItem(1)->icon(0).name(), icons::small(113).name());
    }

    void dateOfTheWindow()
    {
        QTreeWidget tree;
        filerows::List rows;
        CheckedFileListView::Look look;
        look.dateText = [](const QDateTime& time) { return time.toString(QStringLiteral("yyyy")); };
        CheckedFileListView view(&tree, rows, look);
        view.append(row(QStringLiteral("/d/a"), 1, false, true));
        QCOMPARE(tree.topLevelItem(0)->text(4), QStringLiteral("2027"));
    }

    // A box the user ticks or clears changes its row and is told; the view's own changes are not.
    void userTicks()
    {
        QTreeWidget tree;
        filerows::List rows;
        CheckedFileListView view(&tree, rows);
        for (const char* path : {"/d/a", "/d/b", "/d/c"})
            view.append(row(QString::fromLatin1(path), 1, false, true));
        view.paint();
        QSignalSpy changed(&view, &CheckedFileListView::checkChanged);
        // Setting the state on the item itself takes the place of the user's click; the view hears
        // of it from the tree.
        tree.topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        QCOMPARE(rows.checkedPaths(), (QStringList{"/d/a", "/d/c"}));
        tree.topLevelItem(1)->setCheckState(0, Qt::Checked);
        QCOMPARE(rows.checkedCount(), 3);
        changed.clear();

        view.setAllChecked(false);
        QCOMPARE(rows.checkedCount(), 0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tree.topLevelItem(i)->checkState(0), Qt::Unchecked);
        view.setChecked(2, true);
        QCOMPARE(tree.topLevelItem(2)->checkState(0), Qt::Checked);
        QCOMPARE(rows.checkedPaths(), QStringList{"/d/c"});
        // Rows run from 0 to 2, so 3 names no row; the call has to pass without a signal, as the
        // two before it.
        view.setChecked(3, true);
        QCOMPARE(changed.count(), 0);
    }

    // Every second row takes the list's colour; the pointing hand shows only over rows.
    void painting()
    {
        QTreeWidget tree;
        filerows::List rows;
        CheckedFileListView view(&tree, rows);
        view.paint();
        QCOMPARE(tree.viewport()->cursor().shape(), Qt::ArrowCursor);
        for (const char* path : {"/d/a", "/d/b", "/d/c"})
            view.append(row(QString::fromLatin1(path), 1, false, true));
        view.paint();
        QCOMPARE(tree.viewport()->cursor().shape(), Qt::PointingHandCursor);
        for (int column = 0; column < 6; ++column) {
            QCOMPARE(tree.topLevelItem(0)->background(column).style(), Qt::NoBrush);
            // Counting starts at 0, so the coloured row of the three is 1. A brush belongs to a
            // single column and is checked in all six.
            QCOMPARE(tree.topLevelItem(1)->background(column).color(), QColor(233, 243, 243));
            QCOMPARE(tree.topLevelItem(2)->background(column).style(), Qt::NoBrush);
        }
        view.clear();
        QCOMPARE(tree.topLevelItemCount(), 0);
        QVERIFY(rows.empty());
        view.paint();
        QCOMPARE(tree.viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    void currentRow()
    {
        QTreeWidget tree;
        filerows::List rows;
        CheckedFileListView view(&tree, rows);
        QStringList opened;
        const auto open = [&opened](const QString& folder) { opened.append(folder); };
        QCOMPARE(view.currentRow(), -1);
        QVERIFY(!view.current());
        // With no current row the callback is not called at all, rather than called with an empty
        // folder.
        view.openCurrentFolder(open);
        QVERIFY(opened.isEmpty());
        view.append(row(QStringLiteral("/d/a"), 1, false, true));
        view.append(row(QStringLiteral("/e/f/b"), 1, false, true));
        view.selectRow(1);
        QCOMPARE(view.currentRow(), 1);
        QVERIFY(tree.topLevelItem(1)->isSelected());
        QCOMPARE(view.current()->path, QStringLiteral("/e/f/b"));
        // The folder is the path up to its last slash, without it: "/e/f/b" gives "/e/f".
        view.openCurrentFolder(open);
        QCOMPARE(opened, QStringList{"/e/f"});
        view.setCurrentRow(0);
        QCOMPARE(tree.currentItem(), tree.topLevelItem(0));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(TestCheckedFileListView)
#include "TestCheckedFileListView.moc"
