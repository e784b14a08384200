#pragma once

#include "appdata/Messages.h"

class QWidget;

namespace tarvonel {

// QMessageBox over the given parent; the text is always plain text, the buttons are the program's own
// Italian captions.
class QtMessageBoxPresenter : public MessageBoxPresenter
{
public:
    explicit QtMessageBoxPresenter(QWidget* parent = nullptr) : m_parent(parent) {}
    void show(MessageType type, const QString& caption, const QString& text) override;
    bool ask(MessageType type, const QString& caption, const QString& text) override;
    bool askDefaultNo(MessageType type, const QString& caption, const QString& text) override;
    int choose(MessageType type, const QString& caption, const QString& text, const QStringList& buttons, int preferred,
               int cancel) override;

private:
    bool askYesNo(MessageType type, const QString& caption, const QString& text, bool yesIsDefault);

    QWidget* m_parent;
};

} // namespace tarvonel
