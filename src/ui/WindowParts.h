#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QBoxLayout;
class QFileDialog;
class QHBoxLayout;
class QIcon;
class QLabel;
class QPushButton;
class QWidget;

class QToolButton;

namespace tarvonel {

// The small controls every window builds the same way. A label never reads its text as markup; a
// button takes a picture of the small image list and is no dialog default (Enter belongs to the fields).
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text = QString());
QPushButton* makeButton(QWidget* parent, const char* name, int icon);
QPushButton* makeButton(QWidget* parent, const char* name, const QIcon& icon);

// The three buttons every dialog ends with, with the same pictures everywhere. F1 in the button's
// window clicks the help button.
enum class DialogButton { Ok, Close, Help };
QPushButton* makeDialogButton(QWidget* parent, const char* name, DialogButton kind);

// The spacing of every dialog: the margin around its content and the room between its rows.
constexpr int kDialogMargin = 10;
constexpr int kDialogSpacing = 8;

// The heading of a dialog: a band on the base colour, with a line at its foot, holding the window's
// picture ("Image1", the program's picture unless the window sets another), a bold title and a
// subtitle under it. The band ("Header") spans the dialog's width; the layout returned holds it and
// leaves room below it, so the content never touches the subtitle.
QHBoxLayout* makeHeader(QWidget* parent, const char* titleName, const char* subtitleName, QLabel*& title,
                        QLabel*& subtitle);

// The row of a dialog's buttons: `leading` at the left edge, `trailing` at the right edge in the order
// given, all with the same spacing.
QHBoxLayout* makeButtonRow(std::initializer_list<QWidget*> trailing, std::initializer_list<QWidget*> leading = {});

// A dialog's top layout: the header band from edge to edge, then the content and the button row inside
// the dialog margin. Returns the layout the content goes into.
QBoxLayout* makeDialogLayout(QWidget* dialog, QHBoxLayout* header);

// Fixes a dialog's size at `least`, or larger where its layout needs more room for the texts it
// shows now (a larger font, a longer translation). Called again whenever the texts change.
void fitDialogSize(QWidget* dialog, QSize least);

// A tool-bar button of a window: the picture of the icon theme at 24 pixels, raised only under the mouse.
QToolButton* makeBarButton(QWidget* parent, const char* name, const char* theme);

// Every file dialog is Qt's own, never the desktop's, so that Qt's Italian translation names its parts;
// it opens at a size whose list shows its columns whole.
void prepareFileDialog(QFileDialog& dialog);
// Qt's own dialog choosing existing files, or an existing folder; empty when cancelled.
QStringList chooseExistingFiles(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
QString chooseExistingFolder(QWidget* parent, const QString& title, const QString& folder);

} // namespace tarvonel
