#pragma once

#include "AppState.h"
#include "BackupFeature.h"
#include "CardArea.h"
#include "CardCommands.h"
#include "card/CardData.h"
#include "CardSession.h"
#include "Commands.h"
#include "FileEncryptionFeature.h"
#include "Inactivity.h"
#include "MainStatusBar.h"
#include "MainTabs.h"
#include "ProgramCommands.h"
#include "Protection.h"
#include "RecordCommands.h"
#include "RecordTools.h"
#include "ShellServices.h"
#include "records/ClipboardCopy.h"
#include "Language.h"
#include "ui/KeyboardLocks.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/OptionsFile.h"
#include "appdata/Sounds.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace tarvonel {

class TFrmCifrafile;
class TFrmPasw;
class TModulo1;

// The main window: menus, tool bars, the card area, the tip panel, the six tabs and both status bars.
// It holds the application state through which the other windows talk to it, and the parts that
// carry its commands: the command table, the card commands, the record commands and tools, the
// program's own commands, the protection (lock, inactivity, tray), file encryption and the backup
// wizard.
class TFrmMain : public QMainWindow, private LanguageWindowHost, private ShellHost
{
    Q_OBJECT

public:
    TFrmMain(TModulo1& modulo, QString programDir, MainWindowSeams seams = {}, QWidget* parent = nullptr);
    ~TFrmMain() override;

    AppState& State() { return m_state; }
    const AppState& State() const { return m_state; }
    const QString& ProgramFolder() const { return m_programDir; }
    TModulo1& Modulo() { return m_modulo; }
    OptionsFile& Options() { return m_options; }
    CardData& Card() { return m_card; }
    CardSession& Session() { return m_cards->session(); }
    InactivityCounter& Inactivity() { return m_protection->Inactivity(); }
    ClipboardCopy& ClipboardCopier() { return m_records->clipboardCopy(); }
    QTimer* ClipboardTimer() const { return m_records->clipboardTimer(); }
    QTimer* InactivityTimer() const { return m_protection->InactivityTimer(); }
    QSystemTrayIcon* TrayIcon() const { return m_protection->TrayIcon(); }
    QMenu* TrayMenu() const { return m_protection->TrayMenu(); }
    int TrayIconIndex() const { return m_protection->TrayIconIndex(); }
    int ModalDepth() const { return m_protection->ModalDepth(); }
    TFrmSalva* MasterKeyDialog() const { return m_cards->masterKeyDialog(); }
    TFrmApri* OpenCardDialog() const { return m_cards->openCardDialog(); }
    TFrmPasw* RecordEditor() const { return m_records->recordEditor(); }
    TFrmCifrafile* FileEncryptionWindow() const { return m_files->window(); }
    LanguageTable& CurrentLanguageTable() { return m_language; }
    const StandardMessages& Messages() const { return *m_messages; }
    const EventSounds& Sounds() const { return *m_sounds; }

    // The lock command: locks the shown card, or asks for its key when it is locked.
    void BloccoExecute() { m_protection->BloccoExecute(); }
    // One second of the inactivity timer.
    void Timer1Timer() { m_protection->Timer1Timer(); }
    // The program is minimised or restored (the tray's first item, the window's own button).
    void MinimizeProgram() { m_protection->MinimizeProgram(); }
    void RestoreProgram() { m_protection->RestoreProgram(); }
    // Any sign of the user: the idle counters start again.
    void ResetInactivity() override { m_protection->ResetInactivity(); }

    void ShowCardData() override;
    // Puts the enabled states the card data computed onto the commands and buttons.
    void ApplyRecordActions() override;
    // The group tree's pop-up menu is made ready to open.
    void PopupActionBarEx1Popup() { m_tools->PopupActionBarEx1Popup(); }

    // The options file and the language: read the options into the state, write the main window's
    // lines, relabel the window in the current language.
    void LoadOptions();
    void EnsureOptionsFile();
    bool WriteOptionsFile() override;
    void ApplyLanguage() override;
    void ClearClipboard() override;

    QAction* Action(const QString& name) const { return m_commands->action(name); }
    QToolButton* ToolButton(const QString& name) const { return m_commands->button(name); }
    QTreeWidget* GroupTree() const { return m_area->tree(); }
    QTreeWidget* RecordList() const { return m_area->list(); }
    // Shows the lock keys' states in the status bar, or hides their fields when they are unknown.
    void ShowKeyboardLocks(const std::optional<KeyboardLockStates>& states) { m_status->showKeyboardLocks(states); }
    const std::array<QLabel*, 3>& KeyboardLockFields() const { return m_status->keyboardLockFields(); }

    bool IsCovered() const override { return m_area->isCovered(); }
    void SetCovered(bool covered) override { m_area->setCovered(covered); }
    bool Prologue() override;

    // Enables the menu bar, the tool bars, the tip panel and the tabs (start-up ends).
    void EnableCommands();

    void RefreshCardSummary() override;
    const QString& TrayHint() const { return m_trayHint; }
    // A text of the language table, or the Italian literal while the language is Italian.
    QString Text(int index, const QString& italian) const { return m_language.text(index, italian); }

    static QString WebAddress(const QString& path = QString()) { return ProgramCommands::webAddress(path); }

    // The language and options windows, shown modally.
    void LinguaggioExecute();
    void OpzioniExecute();
    void ShowGenerator(int callerCode, std::function<void(const SecureString&)> handBack) override;

    // A close asked from outside (the update program's token): it waits until no file-encryption run
    // or folder scan is on, then closes the window.
    void CloseWhenIdle();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The language window's view of the main window.
    const LanguageTable& language() const override { return m_language; }
    QString programDir() const override { return m_programDir; }
    void writeOptionsFile() override { WriteOptionsFile(); }
    QString readOption(const QString& key, const QString& defaultValue) override;
    bool saveLanguageOption(const QString& name) override;
    void applyLanguage() override { ApplyLanguage(); }
    void refreshMainStatus() override;
    void beginModalDialog() override { m_protection->BeginModalDialog(); }
    void endModalDialog() override { m_protection->EndModalDialog(); }
    void showHelp(int) override { m_program->openHelp(); }
    QIcon sharedImage(int list, int index) const override;

    // The parts' view of the main window.
    void CardChanged() override;
    void MarkCardChanged() override { m_cards->session().MarkChanged(); }
    void RefreshCommands(Refresh refresh) override { m_commands->refresh(refresh, CurrentCommandState()); }
    bool AskWarning(const QString& question) override;

    void FormCreate();
    void FormShow();
    void BuildToolBars();
    void OnGroupChanged();
    void OnRecordSelectionChanged();
    CommandState CurrentCommandState() const;

    TModulo1& m_modulo;
    QString m_programDir;
    MainWindowSeams m_seams;
    AppState m_state;
    CardData m_card;
    OptionsFile m_options;
    LanguageTable m_language;
    std::unique_ptr<SoundPlayer> m_ownPlayer;
    std::unique_ptr<MessageBoxPresenter> m_ownBoxes;
    std::unique_ptr<ClipboardWriter> m_ownClipboard;
    std::unique_ptr<EventSounds> m_sounds;
    std::unique_ptr<StandardMessages> m_messages;
    std::unique_ptr<CommandSet> m_commands;
    std::unique_ptr<ShellServices> m_services;
    std::unique_ptr<CardArea> m_area;
    std::unique_ptr<Protection> m_protection;
    std::unique_ptr<MainTabs> m_tabs;
    std::unique_ptr<CardCommands> m_cards;
    std::unique_ptr<RecordCommands> m_records;
    std::unique_ptr<RecordTools> m_tools;
    std::unique_ptr<FileEncryptionFeature> m_files;
    std::unique_ptr<BackupFeature> m_backup;
    std::unique_ptr<ProgramCommands> m_program;
    std::unique_ptr<MainStatusBar> m_status;
    bool m_startedUp = false;
    bool m_firstShowDone = false;
    QString m_trayHint;
    std::function<void(const SecureString&)> m_generatorHandBack; // the generator's caller's target
    QToolBar* m_toolBar1 = nullptr;
    QToolBar* m_toolBar2 = nullptr;
    QLabel* m_labDate = nullptr;
    QLabel* m_labSes = nullptr;
};

} // namespace tarvonel
