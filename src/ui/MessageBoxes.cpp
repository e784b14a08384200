#include "MessageBoxes.h"

#include <QMessageBox>

namespace tarvonel {

void QtMessageBoxPresenter::show(MessageType type, const QString& caption, const QString& text)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type) {
    case MessageType::Error:
        icon = QMessageBox::Critical;
        break;
    case MessageType::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageType::Information:
        icon = QMessageBox::Information;
        break;
    case MessageType::Plain:
        break;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace tarvonel
