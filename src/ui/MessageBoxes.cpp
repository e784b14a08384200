/*
 * Builds a QMessageBox for each request, runs it and turns the outcome into nothing, a bool or a
 * button index. The two yes/no entry points share askYesNo and differ only in the default button;
 * choose takes its captions from the caller. Each box lives on the stack of its call, so a call
 * returns only once the box is closed.
 */
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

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
    case MessageType::Question:
        return QMessageBox::Question;
    case MessageType::Plain:
        break;
    }
    // Plain gets here through its break, as would a value outside the enumerators.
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
    return askYesNo(type, caption, text, true);
}

bool QtMessageBoxPresenter::askDefaultNo(MessageType type, const QString& caption, const QString& text)
{
    return askYesNo(type, caption, text, false);
}

bool QtMessageBoxPresenter::askYesNo(MessageType type, const QString& caption, const QString& text, bool yesIsDefault)
{
    QMessageBox box(iconOf(type), caption, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8("Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("No"));
    box.setDefaultButton(yesIsDefault ? QMessageBox::Yes : QMessageBox::No);
    // Esc or closing the window counts as No, even where Yes is the default button.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int QtMessageBoxPresenter::choose(MessageType type, const QString& caption, const QString& text,
                                  const QStringList& buttons, int preferred, int cancel)
{
    QMessageBox box(iconOf(type), caption, text, QMessageBox::NoButton, m_parent);
    box.setTextFormat(Qt::PlainText);
    QList<QPushButton*> added;
    // One role for all of them: the box keeps the order they were added in.
    for (const QString& label : buttons)
        added << box.addButton(label, QMessageBox::ActionRole);
    if (preferred >= 0 && preferred < added.size())
        box.setDefaultButton(added.at(preferred));
    if (cancel >= 0 && cancel < added.size())
        box.setEscapeButton(added.at(cancel));
    box.exec();
    // indexOf gives -1 when none of the added buttons was clicked; cancel is then returned as it
    // came, even if it lies outside the list. With three buttons and cancel 2, closing the box
    // gives 2.
    const int clicked = static_cast<int>(added.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    return clicked >= 0 ? clicked : cancel;
}

} // namespace tarvonel
