#pragma once

#include "ui/DialogBase.h"

#include <QString>

class QFormLayout;
class QLabel;
class QPushButton;

namespace tarvonel {

class LanguageTable;

// "Caratteristiche file": a small read-only dialog with a file's name, folder, size, dates, type and
// permissions, read once when it opens (lstat: a symbolic link shows itself, not its target).
class TFrmProperties : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 260;
    // The dates are local times in this form.
    static QString dateFormat() { return QStringLiteral("dd/MM/yyyy hh:mm:ss"); }

    TFrmProperties(const QString& path, const LanguageTable& language, QWidget* parent = nullptr);

    // The value shown in the row of the given object name ("Lab_nome", "Lab_cartella", "Lab_size",
    // "Lab_modifica", "Lab_accesso", "Lab_stato", "Lab_tipo", "Lab_permessi").
    QString shown(const char* name) const;

private:
    QLabel* addRow(QFormLayout* form, const char* name, const QString& caption);

    QLabel* Label1; // title: the file name
    QLabel* Label2; // subtitle
    QPushButton* SbClose;
};

} // namespace tarvonel
