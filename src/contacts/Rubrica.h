#pragma once

#include "appdata/CheckedFileList.h"
#include "contacts/AddressBook.h"
#include "contacts/ContactsFile.h"
#include "contacts/Mail.h"
#include "ui/DialogBase.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvonel {

class CheckedFileListView;
class EventSounds;
class LanguageTable;
class MessageBoxPresenter;
class OptionsFile;
class StandardMessages;
class TFrmInvia;

// The reports of one folder scan of the send list, each delivered on the GUI thread in the order found;
// finished comes after the last of them.
struct SendListScanReports
{
    std::function<void(const QString& folder)> folderEntered;
    std::function<void(const QString& path, qint64 size)> fileFound;
    std::function<void(int folders, bool aborted)> finished;
};

// What the address book takes from the main window; the folder picker, the scan, drops, file icons and
// properties are the file-encryption feature's, handed over here.
struct AddressBookHost
{
    QString programDir;
    OptionsFile& options;
    const LanguageTable& language;
    const StandardMessages& messages;
    const EventSounds& sounds;
    MessageBoxPresenter& boxes; // the mail error box
    std::function<void(int context)> showHelp = [](int) {};
    // Yes/No questions after the message sound: the duplicate question (confirmation icon) and the
    // delete question (warning icon); true for Yes. Empty: message boxes.
    std::function<bool(const QString& question)> confirmDuplicate = {};
    std::function<bool(const QString& question)> confirmDelete = {};
    // The open dialog: the chosen paths (title, filter, default suffix). Empty: the file dialog.
    std::function<QStringList(QWidget* parent, const QString& title, const QString& filter)> chooseFiles = {};
    // Shows the folder picker (caller "b") with the prompt; a folder accepted there goes to onFolder,
    // which starts the scan. Empty: the scan button is disabled.
    std::function<void(QWidget* parent, const QString& prompt, std::function<void(const QString& folder)> onFolder)>
        pickFolder = {};
    // Starts a scan for "*.Criptato" below the folder, subfolders included; false when nothing started
    // (a scan runs, or the folder is refused: "/", the system trees, the program folder). stopScan
    // asks the running one to end. Empty: no scans.
    std::function<bool(const QString& folder, SendListScanReports reports)> startScan = {};
    std::function<void()> stopScan = [] {};
    // The local files of a drop, in the order given. Empty: the drop's local file URLs.
    std::function<QStringList(const QMimeData* data)> droppedFiles = {};
    // A file's own small icon; empty: picture 109.
    std::function<QIcon(const QString& path)> fileIcon = {};
    // The file's properties over parent; the folder in the desktop's file manager.
    std::function<void(QWidget* parent, const QString& path)> showProperties = {};
    std::function<void(const QString& folder)> openFolder = {};
    // Writes a contacts file as a whole; empty: atomically, 0600.
    contacts::FileWriter writeFile = {};
    // Hands the mail to the desktop's client; empty: xdg-email on the PATH.
    mail::MailLauncher launchMail = {};
};

// The address book "Rubrica personale": the contacts of one letter (editor, letter tabs, list), and the
// send list of encrypted files that "Invia lista" hands to the send window with the chosen contact.
class TFrmRubrica : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 11;
    static constexpr int kWidth = 878;
    static constexpr int kHeight = 659;

    explicit TFrmRubrica(AddressBookHost host, QWidget* parent = nullptr);
    ~TFrmRubrica() override;

    // The contact editor and list.
    void Tb1Click();
    void Tb2Click();
    void Tb3Click();
    void Lw2Click();
    void SbUnoClick();
    void SbdueClick();
    void SbtreClick();
    // The send list.
    void TbOpenClick();
    void TbCartClick();
    void TbStopClick();
    void TbTuttiClick();
    void TbNotuttiClick();
    void TbdirClick();
    void TbFileClick();
    void TbAnnullaClick();
    void TbInviaClick();
    void Lw3Click();
    void AddDroppedNames(const QStringList& names);

    // What the tests look at.
    QTabBar* Tabs() const { return FTSet; }
    QTreeWidget* ContactList() const { return Lw2; }
    QTreeWidget* SendList() const { return Lw3; }
    TFrmInvia* SendWindow() const { return m_invia.get(); }
    QString Letter() const { return QString(m_book.letter()); }
    QString Recipient() const { return Lab_ind; }
    QString StatusText() const;
    bool Busy() const override { return Lab_close; }
    // The letter's file could not be read: save and delete are off for it.
    bool LetterLocked() const { return m_book.locked(); }
    const std::vector<contacts::Contact>& ContactsShown() const { return m_book.contacts(); }

signals:
    void ScanFinished();

protected:
    void FormShow() override;
    void FormHide() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void ApplyTexts();
    void FitToTexts();
    void FTSetChange(int index);
    void Edit7Change(const QString& typed);
    void EdUnoChange();
    void EdueChange();
    void EdtreChange();
    void ShowContactAddresses();
    void LoadCompressionThreshold();
    void UpdateSendButton();
    void ShowListSummary();
    void ShowCheckedSummary();
    void LoadLetter(QChar letter);
    void ShowContacts();
    void AfterFailedWrite();
    void RefreshLetterTools();
    int SelectedContact() const;
    // The editor's fields in the order of contacts::Field.
    QList<QLineEdit*> EditorFields() const;
    QLineEdit* EditorField(contacts::Field field) const;
    void ClearFieldsAfter(contacts::Field emptied);
    void ClearEditor();

    // The send list's rows and scans.
    enum class RowWay { Dialog, Drop, Scan };
    bool AddSendRow(const QString& path, RowWay way);
    void EmptySendList();
    void LockForScan(bool locked);
    void StartScan(const QString& folder);
    void ScanFolderEntered(const QString& folder);
    void ScanFileFound(const QString& path, qint64 size);
    void ScanFinishedHandler(int folders, bool aborted);
    int SendRowCount() const;
    int CheckedRowCount() const;

    void SetStatus(const QString& text);

    AddressBookHost m_host;
    std::unique_ptr<TFrmInvia> m_invia;

    // The letter shown (`Lab_Set`), its contacts in list order and the edit under way (`Lab_Mod`).
    contacts::AddressBook m_book;
    bool m_settingName = false;
    QString Lab_ind;
    double m_threshold = 7000;
    QString Lab_Size;
    bool Lab_close = false;
    QString Lab_cartella;
    // The send list's rows, shown by m_sendList in Lw3.
    filerows::List m_sendRows;
    std::unique_ptr<CheckedFileListView> m_sendList;
    int m_scanFolders = 0;
    QElapsedTimer m_scanClock;

    // Controls.
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QGroupBox* Gb1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* EdUno = nullptr;
    QLineEdit* Edue = nullptr;
    QLineEdit* Edtre = nullptr;
    QWidget* ToolBar1 = nullptr;
    QToolButton* Tb1 = nullptr;
    QToolButton* Tb2 = nullptr;
    QToolButton* Tb3 = nullptr;
    QPushButton* SbUno = nullptr;
    QPushButton* Sbdue = nullptr;
    QPushButton* Sbtre = nullptr;
    QTabBar* FTSet = nullptr;
    QTreeWidget* Lw2 = nullptr;
    QWidget* ToolBar2 = nullptr;
    QToolButton* TbOpen = nullptr;
    QToolButton* TbCart = nullptr;
    QToolButton* TbStop = nullptr;
    QToolButton* TbAnnulla = nullptr;
    QToolButton* TbTutti = nullptr;
    QToolButton* TbNotutti = nullptr;
    QToolButton* Tbdir = nullptr;
    QToolButton* TbFile = nullptr;
    QToolButton* TbInvia = nullptr;
    QLabel* Lab_indLabel = nullptr;
    QTreeWidget* Lw3 = nullptr;
    QPushButton* SbOk = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;
    QLabel* StatusBar1 = nullptr;
};

} // namespace tarvonel
