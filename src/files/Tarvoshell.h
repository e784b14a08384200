#pragma once

#include "ui/DialogBase.h"

#include <QString>

#include <functional>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace tarvonel {

class LanguageTable;

// The folder picker "Tarvonel Windows Shell": a folder tree from "/" that starts in the home folder.
// "&Ok" first empties the caller's list tools; then a folder that may be scanned goes to the caller,
// which starts its scan, and the picker closes; with no folder selected the picker closes and nothing
// is handed over; "/", the system trees and the program folder with everything below it are refused,
// the picker then staying open with nothing handed over.
class TFrmShell : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kWidth = 339;
    static constexpr int kHeight = 306;

    // onFolder receives the chosen folder, Lab_form and Lab_flag (the caller's Lab_cartella and scan).
    using FolderHandler = std::function<void(const QString& folder)>;
    // The caller's `ClearListTools`, run at every "&Ok" before the choice is looked at.
    using ListToolsClearer = std::function<void()>;

    TFrmShell(QString programDir, const LanguageTable& language, QWidget* parent = nullptr);

    // Set by the caller before every showing.
    QString Lab_form = QStringLiteral("a"); // "a" the file-encryption window, "b" the address book
    QString Lab_flag = QStringLiteral("0"); // caller "a": "0" plain scan, "1" scan for encrypted files
    void SetPrompt(const QString& text);
    void SetFolderHandler(FolderHandler handler) { m_onFolder = std::move(handler); }
    void SetListToolsClearer(ListToolsClearer clear) { m_clearListTools = std::move(clear); }

    // The folder selected in the tree, empty when none is.
    QString SelectedFolder() const;
    void SelectFolder(const QString& folder);
    // What the last "&Ok" handed over: empty after a refusal or with no folder selected.
    const QString& ChosenFolder() const { return m_chosen; }

    void SbOkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow() override;
    void ApplyTexts();
    void ShowSelection();

    QString m_programDir;
    FolderHandler m_onFolder;
    ListToolsClearer m_clearListTools;
    QString m_chosen;

    QLabel* Lab_sel; // header title: the caller's prompt
    QLabel* Label2;  // header subtitle: the selected folder
    QFileSystemModel* m_model;
    QTreeView* ShellTreeView1;
    QPushButton* SbClose;
    QPushButton* SbOk;
};

} // namespace tarvonel
