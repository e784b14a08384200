#include "MessageBoxes.h"

#include <QMessageBox>

namespace tarvonel {

namespace {

QMessageBox::Icon iconOf(MessageType type)
{
    switch (type) {
    case MessageType::Error:
        return QMessageBox::Critical;
    case MessageType::Warning:
        return QMessageBox::Warning;
    case MessageType::Information:
        return QMessageBox::Information;
    case MessageType::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtMessageBoxPresenter::show(MessageType type, const QString& caption, const QString& text)
{
    QMessageBox box(iconOf(type), caption, text, QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtMessageBoxPresenter::ask(MessageType type, const QString& caption, const QString& text)
{
    QMessageBox box(iconOf(type), caption, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

} // namespace tarvonel
