#pragma once

#include "archive/ZipForge.h"
#include "backup/BackupArchive.h"
#include "platform/RandomSource.h"
#include "ui/DialogBase.h"

#include <QDir>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace tarvonel {

class LanguageTable;
class OptionsFile;
class StandardMessages;
class TNivloEdit;

// What the backup wizard takes from the main window. It needs no open card.
struct BackupHost
{
    QString programDir;
    OptionsFile& options;
    const LanguageTable& language;
    const StandardMessages& messages;
    RandomSource* random = &systemRandom();
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    std::function<void(int context)> showHelp = [](int) {};
    // `Lab_path`: the card open in the main window (empty when none); a restore never replaces it.
    std::function<QString()> openCardPath = [] { return QString(); };
    // A fresh private folder under the program's "Temp" for one run; empty: no backup can run.
    backup::StagingMaker makeStagingFolder = {};
    // The local files of a drop, in order; empty: the window takes no drops.
    std::function<QStringList(const QMimeData* data)> droppedFiles = {};
    // A warning naming files (same-name cards, cards missing from an archive, the open card kept).
    std::function<void(const QString& text)> showWarning = {};
    // The folder relative archive paths and folders are taken from.
    QString homeFolder = QDir::homePath();
    // Seams; empty: the real dialogs. chooseCards gets the title, the filter and the start folder.
    std::function<QStringList(QWidget* parent, const QString& title, const QString& filter, const QString& folder)>
        chooseCards = {};
    // The archive of "&Sfoglia...": mustExist in extract mode; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter, bool mustExist)> chooseArchive =
        {};
    // The extraction folder: nothing when cancelled, an empty text when the choice gave no path.
    std::function<std::optional<QString>(QWidget* parent)> chooseFolder = {};
    // Asked before an existing card is replaced by a restore.
    std::function<backup::ReplaceAnswer(QWidget* parent, const QString& existingCard)> askReplace = {};
    std::function<void()> beep = {};
};

// The backup wizard "Backup delle schede in archivio...": three pages that pack chosen card files into
// one ZIP archive, optionally under a password, or restore the cards of such an archive into a folder.
class TFrmBackup : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 51;
    static constexpr int kLimit = 40;

    explicit TFrmBackup(BackupHost host, QWidget* parent = nullptr);
    ~TFrmBackup() override;

    void SbAvanClick();
    void SbIndClick();
    void SbFineClick();
    void SbAnClick();
    void SbdirClick();
    void SbSfoClick();
    void DropFiles(const QStringList& names);

    // What the tests look at.
    int CurrentPage() const; // 1 to 3
    bool CreateMode() const;
    const QStringList& ChosenCards() const { return m_cards; }
    QComboBox* ArchivePath() const { return ComboBox1; }
    TNivloEdit* PasswordField() const { return Edit1; }
    QLineEdit* ExtractFolder() const { return Edit3; }
    const TZipForge& ZipCompressor() const { return Compressor; }
    QString LevelText() const;
    // The archive file "&Fine" writes or reads, as page 3 shows it.
    QString ArchiveFile() const;
    // While the archive is written or read.
    bool Busy() const override { return m_busy; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void ApplyTexts();
    void FormShow() override;
    void FormHide() override;
    void LoadBackupOptions();
    void LoadRecentArchives();
    void SaveBackupOptions();
    void ShowPage(int page);
    void Page1Show();
    void Page3Show();
    void UpdateArchiveLabel();
    void Cb1Click();
    void Edit1Enter();
    bool BackupCards(const QString& archive);
    bool RestoreCards(const QString& archive);
    void Warn(const QString& text);

    BackupHost m_host;
    TZipForge Compressor;
    bool m_busy = false;

    QStringList m_cards;        // the chosen card files
    std::vector<int> m_history; // pages left by "&Avanti"
    QString Label7;             // the archive path when page 3 was shown
    QString Label8;             // the bare archive name remembered for browsing
    std::optional<TZFCompressionLevel> m_level;

    QLabel* Label20 = nullptr; // band title
    QLabel* Label21 = nullptr; // band subtitle
    QLabel* Image2 = nullptr;  // picture of the page
    QStackedWidget* m_pages = nullptr;
    QLabel* Lab_info = nullptr;
    QRadioButton* Rb1 = nullptr;
    QRadioButton* Rb2 = nullptr;
    QLabel* Lab_info2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Sbdir = nullptr;
    QLabel* Lab_info3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Lab_level = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* SbSfo = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Lab_archive = nullptr; // the full archive file, shown before anything is written
    QGroupBox* Gb_ext = nullptr;
    QRadioButton* Rbzip = nullptr;
    QRadioButton* Rbarj = nullptr;
    QGroupBox* Gb_pass = nullptr;
    QLabel* Label3 = nullptr;
    TNivloEdit* Edit1 = nullptr;
    QLabel* Label4 = nullptr;
    QCheckBox* Cb1 = nullptr;
    QLabel* Lab_weak = nullptr;
    QGroupBox* Gb_comp = nullptr;
    QProgressBar* Pb1 = nullptr;
    QPushButton* SbHelp = nullptr;
    QPushButton* SbInd = nullptr;
    QPushButton* SbAvan = nullptr;
    QPushButton* SbFine = nullptr;
    QPushButton* SbAn = nullptr;
};

} // namespace tarvonel
