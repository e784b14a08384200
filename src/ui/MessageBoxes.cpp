#include "MessageBoxes.h"

#include <QAbstractButton>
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
    // The program's own captions, whatever Qt's translation holds.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("Ok"));
    box.exec();
}

bool QtMessageBoxPresenter::ask(MessageType type, const QString& caption, const QString& text)
{
    QMessageBox box(iconOf(type), caption, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8("Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("No"));
    return box.exec() == QMessageBox::Yes;
}

} // namespace tarvonel
