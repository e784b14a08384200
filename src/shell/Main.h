#pragma once

#include "AppState.h"
#include "card/CardData.h"
#include "CardSession.h"
#include "CardSummary.h"
#include "Commands.h"
#include "Inactivity.h"
#include "RecentCards.h"
#include "appdata/Tips.h"
#include "platform/DesktopIntegration.h"
#include "records/ClipboardCopy.h"
#include "records/GroupCommands.h"
#include "records/RecordViewing.h"
#include "records/ReportPreview.h"
#include "Language.h"
#include "ui/KeyboardLocks.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/OptionsFile.h"
#include "appdata/Sounds.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QStackedLayout;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace tarvonel {

class RecordSearch;
class TFrmCifrafile;
class TFrmScheda;
class TFrmStpasw;
class TModulo1;
struct AnalysisHost;

// What the main window takes from the world; tests replace them.
struct MainWindowSeams
{
    std::function<bool(const QUrl&)> openUrl; // web links and the help file
    std::function<QDateTime()> now;
    std::function<void()> clearClipboard;
    SoundPlayer* player = nullptr;             // default: the desktop's sound output
    MessageBoxPresenter* boxes = nullptr;      // default: message boxes over the main window
    QStringList arguments;                     // the program's command line, file names only
    // The card questions and file choices; default: message boxes and file dialogs.
    std::function<bool(const QString& question)> askYesNo;
    std::function<std::optional<QString>(const QString& folder)> askSavePath;
    std::function<std::optional<QString>(const QString& folder)> askOpenPath;
    CardStorage* storage = nullptr;            // default: card files on disk
    ClipboardWriter* clipboard = nullptr;      // default: the desktop clipboard
    bool splash = true;                        // the start-up splash, when started without arguments
    bool updateCheck = true;                   // the start-up update check
    std::function<desktop::XdgFolders()> xdgFolders; // default: the user's desktop folders
    PreviewRunner runPreview;                  // the print previews; default: their own exec()
};

// The main window: menus, tool bars, the card area, the tip panel, the six tabs and both status bars.
// It holds the application state through which the other windows talk to it.
class TFrmMain : public QMainWindow, private LanguageWindowHost, private CardSessionUi
{
    Q_OBJECT

public:
    TFrmMain(TModulo1& modulo, QString programDir, MainWindowSeams seams = {}, QWidget* parent = nullptr);
    ~TFrmMain() override;

    AppState& state() { return m_state; }
    const AppState& state() const { return m_state; }
    const QString& programFolder() const { return m_programDir; }
    TModulo1& modulo() { return m_modulo; }
    OptionsFile& options() { return m_options; }
    CardData& card() { return m_card; }
    CardSession& session() { return *m_session; }
    InactivityCounter& inactivity() { return m_inactivity; }
    ClipboardCopy& clipboardCopy() { return *m_clipboard; }
    QTimer* clipboardTimer() const { return m_timer2; }
    QTimer* inactivityTimer() const { return m_timer1; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QMenu* trayMenu() const { return m_trayMenu; }
    int trayIconIndex() const { return m_trayIconIndex; }
    int modalDepth() const { return m_modalDepth; }

    // The lock command: locks the shown card, or asks for its key when it is locked.
    void BloccoExecute();
    // One second of the inactivity timer and of the chronometer.
    void Timer1Timer();
    void Timer4Timer();
    // The program is minimised or restored (the tray's first item, the window's own button).
    void minimizeProgram();
    void restoreProgram();
    // Any sign of the user: the idle counters start again.
    void resetInactivity();
    TFrmSalva* masterKeyDialog() const { return m_salva; }
    TFrmApri* openCardDialog() const { return m_apri; }
    class TFrmPasw* recordEditor() const { return m_pasw; }
    // The card folder "Schede" of the program folder.
    QString cardFolder() const;

    // Shows the card data again: the tree, the visible list of the selected group, the commands.
    void showCardData();
    // Puts the enabled states the card data computed onto the commands and buttons.
    void applyRecordActions();
    LanguageTable& languageTable() { return m_language; }
    const StandardMessages& messages() const { return *m_messages; }
    const EventSounds& sounds() const { return *m_sounds; }

    // The options file and the language: read the options into the state, write the main window's
    // lines, relabel the window in the current language.
    void LoadOptions();
    void EnsureOptionsFile();
    bool WriteOptionsFile();
    void ApplyLanguage();
    void clearClipboard();

    QAction* action(const QString& name) const;
    // Shows the lock keys' states in the status bar, or hides their fields when they are unknown.
    void showKeyboardLocks(const std::optional<KeyboardLockStates>& states);
    const std::array<QLabel*, 3>& keyboardLockFields() const { return m_lockFields; }
    QToolButton* toolButton(const QString& name) const;
    QTreeWidget* groupTree() const { return m_tw2; }
    QTreeWidget* recordList() const { return m_lvPas; }

    // The card area is covered: no card shown, or the card is locked. Card commands refuse then.
    bool isCovered() const;
    void setCovered(bool covered);

    // Enables the menu bar, the tool bars, the tip panel and the tabs (start-up ends).
    void enableCommands();

    void RefreshCardSummary();
    const QString& trayHint() const { return m_trayHint; }
    // A text of the language table, or the Italian literal while the language is Italian.
    QString text(int index, const QString& italian) const;

    // The common start of most commands; false when the card area is covered.
    bool prologue();

    static QString webAddress(const QString& path = QString());

    // The language and options windows, shown modally.
    void LinguaggioExecute();
    void OpzioniExecute();
    // The password generator, created for this use: the caller code (`Lab_gen`) and the hand-back of
    // its "&Ok" are written first.
    void ShowGenerator(int callerCode, std::function<void(const SecureString&)> handBack);

    // The file-encryption window, made once at start-up; the menu command (after the prologue) and the
    // tray item (after its sound) show it modally. Showing it while it is up does nothing.
    TFrmCifrafile* fileEncryptionWindow() const { return m_cifrafile; }
    void CifrafileExecute();
    void Cifrafile1Click();
    void ShowFileEncryption();
    // The backup wizard, created for each use: the menu command and its tool button (after the
    // prologue) and the tray item (after its sound) show it modally. It needs no card.
    void BackupExecute();
    void Backupdelleschedeinarchivio1Click();
    void ShowBackup();
    // The group tree's pop-up menu is made ready to open: the list of the selected group is filled
    // again (the search hits stay while the search result node is shown) and its items enabled.
    void PopupActionBarEx1Popup();

    // A close asked from outside (the update program's token): it waits until no file-encryption run
    // or folder scan is on, then closes the window.
    void closeWhenIdle();

    // Creates a window of the given class over the main window, shows it modally and frees it, also
    // when showing it raised an error (which then goes on to the caller).
    template <typename Window, typename... Args>
    int ShowFormModal(Args&&... args)
    {
        Window window(std::forward<Args>(args)..., this);
        return window.exec();
    }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    void beginModalDialog() override;
    void endModalDialog() override;
    void showHelp(int context) override;
    QIcon sharedImage(int list, int index) const override;

    // The card commands' view of the main window.
    bool askYesNo(Question question) override;
    // A question with "Yes" and "No" in a warning box; true for "Yes".
    bool askWarning(const QString& question);
    std::optional<SecureString> askMasterKey(TFrmSalva::Mode mode) override;
    std::optional<QString> askSavePath() override;
    std::optional<QString> askOpenPath() override;
    bool askCardKey(bool unlocking, const TFrmApri::OkHandler& onOk) override;
    void showMessage(StandardMessage message) override;
    void playMessageSound() override;
    void cardChanged() override;
    void recentCardUsed(const QString& path, bool opened) override;
    void updateCardCommands();
    CommandState commandState() const;
    void refreshCommands(Refresh refresh);
    // Rebuilds the recent cards from the options lines and shows them; showRecentMenu() only shows
    // the items as the last routine left them.
    void refreshRecentMenu();
    void showRecentMenu();
    void wireRecordCommands();
    void runGroupCommand(GroupResult (*command)(CardData&, const GroupCommandHost&));
    void afterGroupChange(const GroupResult& result, const std::vector<int>& expandedBefore);
    void showPasswordCells(const std::vector<PasswordCell>& cells);
    GroupCommandHost groupHost();
    void showTip(bool next);
    void registerCardExtension();
    desktop::XdgFolders xdgFolders() const;
    // The program folder's folder icon "Cifra.ico", written first when it is missing; empty when it
    // cannot be written.
    QString folderIconFile();
    void wireFileEncryption();
    // Search, personal alphabet, printing and the three analysis windows.
    void wireRecordTools();
    // After a search: the tree with or without the search result node, the hits or the group's rows.
    void showSearchView();
    void CrealfaExecute();
    // A key typed into the quick search box; true when it goes no further.
    bool EdRicKeyPress(int key);
    AnalysisHost analysisHost();
    bool fileEncryptionBusy() const;
    void buildTray();
    void lockCard();
    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();
    void ApplicationEvents1Deactivate();
    void setTrayIcon(int index);
    void watchForActivity(QWidget* widget);
    CardDialogHost dialogHost();

    void FormCreate();
    void FormShow();
    void onGroupChanged();
    void onRecordSelectionChanged();
    LanguageText languageText() const;
    void buildActions();
    void buildMenus();
    void buildToolBars();
    QWidget* buildCardArea();
    QWidget* buildTipPanel();
    QTabWidget* buildTabs();
    void buildStatusBar();

    void openWebAddress(const QString& path);
    void openHelp();
    void showCipherView();
    void updateClock();
    void setImage(const char* name, const QIcon& icon, int size = 16);
    void placeTabPicture();

    TModulo1& m_modulo;
    QString m_programDir;
    MainWindowSeams m_seams;
    AppState m_state;
    CardData m_card;
    OptionsFile m_options;
    LanguageTable m_language;
    std::unique_ptr<SoundPlayer> m_ownPlayer;
    std::unique_ptr<MessageBoxPresenter> m_ownBoxes;
    std::unique_ptr<EventSounds> m_sounds;
    std::unique_ptr<StandardMessages> m_messages;
    std::unique_ptr<CardStorage> m_ownStorage;
    std::unique_ptr<CardSession> m_session;
    TFrmSalva* m_salva = nullptr;
    TFrmApri* m_apri = nullptr;
    int m_modalDepth = 0;
    InactivityCounter m_inactivity;
    Chronometer m_chronometer;
    QTimer* m_timer1 = nullptr;
    QTimer* m_timer4 = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    int m_trayIconIndex = 17;
    bool m_minimizing = false;
    RecentCards m_recent{m_options};
    std::unique_ptr<ClipboardWriter> m_ownClipboard;
    std::unique_ptr<ClipboardCopy> m_clipboard;
    std::unique_ptr<RecordViewing> m_viewing;
    class TFrmGruppi* m_gruppi = nullptr;
    class GroupDragController* m_drag = nullptr;
    QTimer* m_timer2 = nullptr;
    class TNivloTest* m_nivloTest = nullptr;
    class TFrmPasw* m_pasw = nullptr;
    TFrmCifrafile* m_cifrafile = nullptr;
    std::unique_ptr<RecordSearch> m_search;
    std::unique_ptr<TFrmStpasw> m_stpasw;
    TFrmScheda* m_scheda = nullptr;
    Sugnext m_tips;
    bool m_firstShowDone = false;
    QString m_trayHint;

    std::unique_ptr<CommandSet> m_commands;
    bool m_startedUp = false;
    bool m_trayReady = false;
    // What the group pop-up found when it last opened: rows to print, the search and the alphabet allowed.
    struct
    {
        bool rows = false;
        bool search = true;
        bool alphabet = true;
    } m_groupPopup;
    QToolBar* m_toolBar1 = nullptr;
    QToolBar* m_toolBar2 = nullptr;
    QTreeWidget* m_tw2 = nullptr;
    QTreeWidget* m_lvPas = nullptr;
    QStackedLayout* m_treeStack = nullptr;
    QStackedLayout* m_listStack = nullptr;
    QStackedLayout* m_searchStack = nullptr;
    QWidget* m_pan1 = nullptr;
    QWidget* m_pan2 = nullptr;
    QWidget* m_pan3 = nullptr;
    QLineEdit* m_edRic = nullptr;
    QStatusBar* m_sb1 = nullptr;
    class StatusPanel* m_sb1Panels[3] = {};
    QWidget* m_panel1 = nullptr;
    QTabWidget* m_pageControl = nullptr;
    QLabel* m_tabPicture = nullptr; // Image5, laid over the top-right corner of whichever tab is shown
    std::function<void(const SecureString&)> m_generatorHandBack; // the generator's caller's target
    bool m_makingNewCard = false;   // the group tree opens its first node when the new card shows
    QLabel* m_pnlGuid = nullptr;
    QLabel* m_label2 = nullptr; // the card summary's path line
    QLabel* m_clock = nullptr;
    std::array<QLabel*, 3> m_lockFields{};
    QLabel* m_labDate = nullptr;
    QLabel* m_labSes = nullptr;
    QLabel* m_labCron = nullptr;
    QTimer* m_clockTimer = nullptr;
};

} // namespace tarvonel
