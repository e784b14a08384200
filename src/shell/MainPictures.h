#pragma once

#include <QIcon>

class QLabel;
class QWidget;

namespace tarvonel {

// A picture of the main window: a label of `size` pixels (and a small margin) showing the icon.
QLabel* makeImage(QWidget* parent, const char* name, const QIcon& icon, int size);
// Shows another icon in the picture of that name under root.
void setImage(QWidget* root, const char* name, const QIcon& icon, int size = 16);

} // namespace tarvonel
