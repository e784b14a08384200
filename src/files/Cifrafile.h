#pragma once

#include "appdata/CheckedFileList.h"
#include "files/FileCipher.h"
#include "files/FileListRules.h"
#include "files/FolderScan.h"
#include "platform/DesktopIntegration.h"
#include "platform/RandomSource.h"
#include "platform/SecureString.h"
#include "ui/DialogBase.h"
#include "ui/KeyFileDialogs.h"

#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;

namespace tarvonel {

class BarChart;
class CheckedFileListView;
class LanguageTable;
class OptionsFile;
class StandardMessages;
class StrengthBar;
class TFrmShell;
class TNivloEdit;
class TVirtualKeyboard;

// What the file-encryption window takes from the main window.
struct FileEncryptionHost
{
    QString programDir;
    OptionsFile& options;
    const LanguageTable& language;
    const StandardMessages& messages;
    QStringList& fileHandOff; // `Memo2`: read and emptied at every showing
    RandomSource* random = &systemRandom();
    WordFileReader words = {}; // the chaff words of the key file
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    std::function<void(int context)> showHelp = [](int) {};
    // `TFrmMain.ApplyLanguage`: the language table reloaded.
    std::function<void()> applyLanguage = [] {};
    // Rates a password on the strength bar: its colour and its caption.
    std::function<void(StrengthBar& bar, std::string_view password, int visibleLength)> showPasswordStrength = {};
    // Opens the generator for this window; its "&Ok" fills both password fields through their own
    // SetPlainText and calls PasswordHandedBack(). Empty: the generator button is disabled.
    std::function<void()> openGenerator = {};
    // Opens the address book; empty: its button is disabled.
    std::function<void()> openAddressBook = {};
    // Adds a row to the card's temporary password list (the path of the first file a password
    // encrypted); empty: nothing keeps such a list.
    std::function<void(const QString& path, const SecureString& password)> addTemporaryPassword = {};
    // Registers the ".Criptato" file type for the user; failures are ignored.
    std::function<void()> registerEncryptedFileType = [] {};
    // The folder icon file, written first when it is missing; empty when there is none.
    std::function<QString()> folderIconFile = [] { return QString(); };
    // Runs `gio` for the folder markers; empty: the one found on the PATH.
    desktop::ProcessRunner run = {};
    // Reads what `gio` answers (the folder's icon before a marker is removed); empty: the real one.
    std::function<std::optional<QByteArray>(const QString& program, const QStringList& arguments)> readOutput = {};
    // The system's text of an unexpected error, and the warning naming files a run could not delete.
    std::function<void(const QString& text)> showError = {};
    // Seams; empty: the real dialogs. chooseFiles gets the title and the filter, gives the chosen paths.
    std::function<QStringList(QWidget* parent, const QString& title, const QString& filter)> chooseFiles = {};
    std::function<KeyFilePathDialog(QWidget* parent)> KeyFileSaveDialog = {};
    std::function<KeyFilePathDialog(QWidget* parent)> KeyFileOpenDialog = {};
    std::function<void(TFrmShell& picker)> showFolderPicker = {};
    std::function<void(const QString& folder)> openFolder = {};
    std::function<void(const QString& path)> showProperties = {};
    // The password of the pre-compression archives; the program-wide setting when empty.
    std::string archivePassword = {};
};

// The file-encryption window "Cifratura e compressione dei file...": one list of plain files to
// encrypt or of encrypted files to decrypt, filled by the command line's hand-off, open dialogs,
// drops and folder scans; the file password typed twice; the runs.
class TFrmCifrafile : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 50;
    static constexpr int kLimit = 40; // characters of a password field
    static constexpr int kMinimumLength = 5;

    explicit TFrmCifrafile(FileEncryptionHost host, QWidget* parent = nullptr);
    ~TFrmCifrafile() override;

    // The list's commands.
    void TbcfileClick();
    void TbdefileClick();
    void TbcdirClick();
    void TbdedirClick();
    void TbStopClick();
    void TbTuttiClick();
    void TbNotuttiClick();
    void TbdirClick();
    void TbFileClick();
    void TbRubClick();
    void TbAnnullaClick();
    // Dropped paths, as the drop of the window takes them.
    void AddDroppedNames(const QStringList& names);
    // The runs.
    void TbCifClick();
    void TbDecifClick();
    // The password of the generator is in both fields: rate it and enable the run of the mode.
    void PasswordHandedBack();
    void EvaluatePasswordStrength();

    // What the tests and the generator's hand-back look at.
    QTreeWidget* FileList() const { return Lw2; }
    TNivloEdit* PasswordField() const { return Edit1; }
    TNivloEdit* VerifyField() const { return Edit3; }
    StrengthBar* StrengthMeter() const { return Pb4; }
    TVirtualKeyboard* Keyboard() const { return Panel1; }
    BarChart* SizeChart() const { return Chart1; }
    QString StatusText() const;
    bool DecryptMode() const { return Lab_select; }
    bool Busy() const override { return Lab_close; }
    bool ScanRunning() const;
    const QStringList& ListedFolders() const { return List_dir; }
    // Whether a row is checked, and its texts by column (0 "ID" ... 5 "COMPRESSIONE").
    int RowCount() const;
    bool RowChecked(int row) const;
    QString RowText(int row, int column) const;

signals:
    // A folder scan has delivered its finish (tests wait for it).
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
    void ReadHandOffList();
    void LoadCipherOptions();
    void SaveCipherOptions();
    void RegisterEncryptedFileType();
    bool PrepareTempFolder();
    void LockForRun();
    void ResetAfterRun();
    void ClearAfterRun();
    void ClearListTools();
    void EnableRowTools();
    void ClearPasswordFields();
    void SelectFirstRow();
    void UpdateCheckedCount();
    void ShowFileSizeChart();
    void ShowSizeChart(bool shown);
    void CbAlgChange(int index);
    void Lw2Click();
    void Lw2Change();
    void Cb1Click();
    void Edit1Changed();
    void Edit1KeyUp();
    void Edit1Enter();
    void Edit3Enter();
    void Edit1Escape();
    void Edit3Escape();
    bool Edit3Focused();
    void Edit1Focused();
    void SbVirtClick(bool down);
    void SbSalvaClick();
    void SbApriClick();
    void SvandClick();
    void Run(bool decrypt);
    void MarkFoldersAfterRun(bool decrypt);

    // Adds one file as a row; false when the path is refused (no regular file, already listed).
    bool AddFileRow(const QString& path, filelist::AddWay way, bool decrypt, bool byDialog);
    void AddScanRow(const QString& path, qint64 size);
    void EmptyList();
    // The folder picker; the folder chosen there is scanned.
    void PickFolderToScan(const QString& prompt, FolderScan::Kind kind);
    void StartScan(const QString& folder, FolderScan::Kind kind);
    void ScanFolderEntered(const QString& folder);
    void ScanFinishedHandler(int folders, bool aborted);
    bool TakePassword(SecureString& password);
    bool EntriesAgree();
    void RefreshRunButtons();
    void SetStatus(const QString& text);
    void ShowError(const QString& text);
    QStringList ChooseFiles(const QString& title, const QString& filter);

    FileEncryptionHost m_host;
    FolderScan m_scan;
    QElapsedTimer m_scanClock;
    int m_scanFolders = 0;
    bool m_verifyActive = false; // `Lab_selezio`

    // The list's rows, shown by m_list in Lw2, and its flags.
    filerows::List m_rows;
    std::unique_ptr<CheckedFileListView> m_list;
    QStringList List_dir;
    bool Lab_select = false;  // the rows are encrypted files
    bool Lab_shell = false;   // the count texts speak of encrypted files
    bool Label_cifra = false; // a click on a row does not show its size chart
    bool Lab_desktop = true;  // the rows were added as files (not by a scan)
    QString Lab_cartella;
    int Lab_icon = 0;
    int Lab_numdir = 0;
    bool Lab_start = true;  // no row is checked
    bool Lab_close = false; // a run or a scan is on
    bool Lab_reg = false;
    bool Lab_tempore = true;
    int Lab_index = 0;
    double m_threshold = 7000;
    int m_level = 0;

    // Controls.
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QToolButton* Tbcfile = nullptr;
    QToolButton* Tbdefile = nullptr;
    QToolButton* Tbcdir = nullptr;
    QToolButton* Tbdedir = nullptr;
    QToolButton* TbRub = nullptr;
    QToolButton* TbStop = nullptr;
    QToolButton* TbAnnulla = nullptr;
    QToolButton* Tbdir = nullptr;
    QToolButton* TbFile = nullptr;
    QToolButton* TbNotutti = nullptr;
    QToolButton* TbTutti = nullptr;
    QToolButton* Tbcif = nullptr;
    QToolButton* TbDecif = nullptr;
    QWidget* ToolBar1 = nullptr;
    QWidget* ToolBar2 = nullptr;
    QTreeWidget* Lw2 = nullptr;
    QCheckBox* Scroll = nullptr;
    TVirtualKeyboard* Panel1 = nullptr;
    QWidget* m_listArea = nullptr;
    QWidget* m_options = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* CbAlg = nullptr;
    QProgressBar* Pb3 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Cbx3 = nullptr;
    QLabel* Label5 = nullptr;
    QRadioButton* Rb1 = nullptr;
    QRadioButton* Rb2 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Lab_level = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Lab_size = nullptr;
    QLabel* Lab_b = nullptr;
    QLabel* Lab_kb = nullptr;
    QLabel* Lab_mb = nullptr;
    QLabel* Lab_dif = nullptr;
    QList<QLabel*> m_sizeUnits;
    BarChart* Chart1 = nullptr;
    QLabel* Label11 = nullptr;
    QProgressBar* Pb1 = nullptr;
    QLabel* Label9 = nullptr;
    QProgressBar* Pb2 = nullptr;
    QLabel* Label10 = nullptr;
    QProgressBar* Pb5 = nullptr;
    QLabel* Lab_Num = nullptr;
    QLabel* Lab_File = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label22 = nullptr;
    TNivloEdit* Edit1 = nullptr;
    QLabel* Label23 = nullptr;
    TNivloEdit* Edit3 = nullptr;
    QCheckBox* Cb1 = nullptr;
    QLabel* Label6 = nullptr;
    StrengthBar* Pb4 = nullptr;
    QLabel* Label17 = nullptr;
    QPushButton* SbSalva = nullptr;
    QPushButton* SbVirt = nullptr;
    QPushButton* Svand = nullptr;
    QPushButton* SbApri = nullptr;
    QLabel* Label29 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Lab_brut = nullptr;
    QPushButton* SbOk = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;
    QLabel* StatusBar1 = nullptr;
};

} // namespace tarvonel
