#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace tarvonel {

// The small controls every window builds the same way. A label never reads its text as markup; a
// button takes a picture of the small image list and is no dialog default (Enter belongs to the fields).
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text = QString());
QPushButton* makeButton(QWidget* parent, const char* name, int icon);

// The heading of a dialog: the program's picture ("Image1"), a bold title and a subtitle under it.
QHBoxLayout* makeHeader(QWidget* parent, const char* titleName, const char* subtitleName, QLabel*& title,
                        QLabel*& subtitle);

} // namespace tarvonel
