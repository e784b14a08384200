#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace tarvonel {

// One of the buttons "1", "2", "3" that put a contact's first, second or third address in place: bold
// red figures, never the default button, as narrow as its figure allows.
QPushButton* makeAddressButton(QWidget* parent, const char* name, const QString& caption);

} // namespace tarvonel
