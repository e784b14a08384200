#pragma once

#include "ui/LanguageMap.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <span>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace tarvonel {

class LanguageTable;

// The modal protocol a window gets from the main window: begin and end of a modal dialog (the main
// window stops its inactivity timer and refreshes its tray menu while one is open) and the help of a
// context.
struct ModalHost
{
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    std::function<void(int context)> showHelp = [](int) {};
};

// The three callbacks of any window host that has them under these names.
template <typename Host> ModalHost modalHostOf(const Host& host)
{
    return {host.beginModalDialog, host.endModalDialog, host.showHelp};
}

// The base of every dialog window, with what they all share.
//
// A window derives from it and hands it its language table and its host's modal callbacks before the
// host is moved into the window:
//
//     TFrmBackup::TFrmBackup(BackupHost host, QWidget* parent)
//         : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host))
//
// - FormShow() and FormHide() run when the program shows and hides the window (not when the window
//   system does, as on minimising the program); a window calls BeginModal() and EndModal() in them
//   where it tells the main window, and both may be called any number of times.
// - Text(index, italian) is the window's text of a line of the language table.
// - The window's captions and hints are a table of WindowText {objectName, line, Italian text, what the
//   text sets} that ApplyTextTable() sets; the standard buttons' texts are one shared table.
// - While Busy() is true, reject(), Esc and the close box leave the window open.
// - Esc closes the window, unless it is pressed in a field given to ClaimEscape(): the field's own
//   action runs instead (a secret field empties itself). In a field given to EmptyOnEscape(), Esc
//   empties the field while it holds text and closes the window once it is empty.
// - Enter clicks the default button: the one given to SetOkButton(), else the standard Ok button
//   (SbOk); on a focused push button Enter clicks that button.
// - At every show Tab visits the window's controls in reading order (readingOrder()), and tool buttons
//   take no focus, as on a tool bar, except those given to KeepInTabChain().
class TDialogBase : public QDialog
{
    Q_OBJECT

public:
    TDialogBase(const LanguageTable& language, ModalHost host, QWidget* parent = nullptr,
                Qt::WindowFlags flags = Qt::WindowFlags());
    // A window that shows only Italian texts and tells the main window nothing.
    explicit TDialogBase(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TDialogBase() override;

    // A run is on that the window must not be left during.
    virtual bool Busy() const { return false; }

public slots:
    void reject() override;

protected:
    virtual void FormShow() {}
    virtual void FormHide() {}

    const LanguageTable& Language() const { return m_language; }
    QString Text(int index, const QString& italian) const;
    void ApplyTextTable(std::span<const WindowText> table);
    // SbClose "&Chiudi", SbHelp "&Aiuto" and the hints of SbClose, SbOk and SbHelp; a window without
    // one of them skips it.
    void ApplyStandardButtonTexts();

    void BeginModal();
    void EndModal();
    bool ModalBegun() const { return m_modal; }
    void ShowHelp(int context) const;

    void ClaimEscape(QWidget* field, std::function<void()> action);
    // `emptied` runs after Esc has emptied the field.
    void EmptyOnEscape(QLineEdit* field, std::function<void()> emptied = {});
    void SetOkButton(QPushButton* button);
    // A tool button that stands for a field of its own (the record editor's group and icon) rather
    // than for a command.
    void KeepInTabChain(QToolButton* button);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ArrangeKeyboard();

    const LanguageTable& m_language;
    ModalHost m_host;
    bool m_modal = false;
    struct EscapeClaim
    {
        QPointer<QObject> field;
        std::function<void()> action;
        bool whileText = false; // the claim holds only while the field holds text
    };
    QHash<const QObject*, EscapeClaim> m_escape;
    QList<QPointer<QToolButton>> m_tabbedTools;
};

// The controls of `root`'s window that Tab stops at, in reading order: as the layouts place them (a
// grid row by row, each row from left to right; a box in its order; a group box's or a page's own
// layout where it stands), a tab widget (standing for its bar) before its pages, a stack's pages in their
// order; what no layout places comes after, in the order it was made. Hidden controls are listed where
// they stand, so a page shown later keeps its order.
QList<QWidget*> readingOrder(QWidget* root);

} // namespace tarvonel
