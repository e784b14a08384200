#pragma once

#include "appdata/Messages.h"

class QWidget;

namespace tarvonel {

// QMessageBox over the given parent; the text is always plain text.
class QtMessageBoxPresenter : public MessageBoxPresenter
{
public:
    explicit QtMessageBoxPresenter(QWidget* parent = nullptr) : m_parent(parent) {}
    void show(MessageType type, const QString& caption, const QString& text) override;
    bool ask(MessageType type, const QString& caption, const QString& text) override;

private:
    QWidget* m_parent;
};

} // namespace tarvonel
