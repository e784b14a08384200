#include "Cifrafile.h"

#include "files/CifrafileParts.h"
#include "files/EncryptionRun.h"
#include "files/FileCryptMessages.h"
#include "files/FolderMarker.h"
#include "files/ListTexts.h"
#include "files/ShellHelpers.h"
#include "files/Staging.h"
#include "files/Tarvoshell.h"
#include "platform/Cp1252.h"
#include "ui/BarChart.h"
#include "ui/CheckedFileListView.h"
#include "ui/FieldBalloon.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/OptionLines.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "ui/NivloEdit.h"
#include "appdata/OptionsFile.h"
#include "ui/PasswordPair.h"
#include "ui/StrengthBar.h"
#include "ui/VirtualKeyboard.h"
#include "ui/WindowParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <dirent.h>
#include <sys/stat.h>

namespace tarvonel {

namespace cifrafile {

// The colour bar under the cipher choice: lime, yellow, red.
QColor cipherColour(int index)
{
    switch (index) {
    case 0:
        return QColor(0, 255, 0);
    case 1:
        return QColor(255, 255, 0);
    case 2:
        return QColor(255, 0, 0);
    default:
        return {};
    }
}

// An index outside 0 to 2 gives an invalid colour from cipherColour, and the bar then keeps the
// colour it had. That is what happens when the stored option names a cipher the list does not
// offer.
void paintBar(QProgressBar* bar, const QColor& colour)
{
    if (!colour.isValid())
        return;
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, colour);
    bar->setPalette(palette);
    bar->setProperty("endColour", colour);
}

void emptyStaging(const QString& programDir)
{
    if (const std::string root = stagingRootOf(programDir); !root.empty())
        emptyStagingRoot(root);
}

} // namespace cifrafile

namespace {

using cifrafile::cipherColour;
using cifrafile::emptyStaging;
using cifrafile::paintBar;

using filelist::AddWay;
using Column = CheckedFileListView::Column;

constexpr int kPlainScanPicture = 113;
constexpr int kEncryptedScanPicture = 109;

// The size labels: a blank and the value with the given decimals and the locale's decimal point
// (" 0.000", " #0.00"), never a group separator.
QString sizeLabel(double value, int decimals)
{
    // In a locale that groups by comma, 7000.5 with two decimals is first written as 7,000.50 and
    // ends as a blank and 7000.50.
    return QLatin1Char(' ') + QLocale().toString(value, 'f', decimals).remove(QLocale().groupSeparator());
}

// The one rule without case, character by character; a character Windows-1252 cannot hold stands
// for itself.
bool sameNameWithoutCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto x = cp1252::fromUnicode(a.at(i));
        const auto y = cp1252::fromUnicode(b.at(i));
        if (x && y ? !cp1252::equalWithoutCase(*x, *y) : a.at(i) != b.at(i))
            return false;
    }
    return true;
}

// Whether the file's folder holds its encrypted twin: an entry, no folder, named as the file with
// ".Criptato" after it, compared without case. A name that does not decode to text is compared byte
// for byte.
bool hasEncryptedTwin(const QString& path)
{
    const QFileInfo info(path);
    const QByteArray wanted = QFile::encodeName(info.fileName() + QStringLiteral(".Criptato"));
    const QString wantedText = QFile::decodeName(wanted);
    const bool wantedIsText = QFile::encodeName(wantedText) == wanted;
    DIR* folder = ::opendir(QFile::encodeName(info.absolutePath()).constData());
    if (!folder)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        bool same = name == wanted;
        if (!same && wantedIsText) {
            const QString text = QFile::decodeName(name);
            same = QFile::encodeName(text) == name && sameNameWithoutCase(text, wantedText);
        }
        struct stat target
        {
        };
        if (same && ::fstatat(::dirfd(folder), entry->d_name, &target, 0) == 0 && !S_ISDIR(target.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(folder);
    return found;
}

} // namespace

TFrmCifrafile::TFrmCifrafile(FileEncryptionHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host)), m_scan(m_host.programDir)
{
    setObjectName(QStringLiteral("FrmCifrafile"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAcceptDrops(true);
    BuildWindow();
    ApplyTexts();

    connect(&m_scan, &FolderScan::folderEntered, this, &TFrmCifrafile::ScanFolderEntered);
    connect(&m_scan, &FolderScan::fileFound, this, &TFrmCifrafile::AddScanRow);
    connect(&m_scan, &FolderScan::finished, this, &TFrmCifrafile::ScanFinishedHandler);
}

// The child widgets are destroyed by the base class after this body has run. The filters come off
// first, so that a late event from a child does not reach a dialog that is already half gone.
TFrmCifrafile::~TFrmCifrafile()
{
    Edit1->removeEventFilter(this);
    Edit3->removeEventFilter(this);
    SbVirt->removeEventFilter(this);
    Lw2->viewport()->removeEventFilter(this);
    Lw2->removeEventFilter(this);
    Edit1->Wipe();
    Edit3->Wipe();
    // Nothing staged outlives the program.
    emptyStaging(m_host.programDir);
}

// Showing and hiding

void TFrmCifrafile::FormShow()
{
    SbVirt->setChecked(false);
    Scroll->setEnabled(false);
    m_host.applyLanguage();
    ApplyTexts();
    (void)m_host.options.ensureExists();
    BeginModal();
    LoadCipherOptions();
    ClearPasswordFields();
    Pb1->setValue(0);
    Lab_Num->clear();
    Lab_File->clear();
    for (QLabel* label : {Lab_b, Lab_kb, Lab_mb, Lab_dif})
        label->clear();
    ShowSizeChart(false);
    TbAnnulla->setEnabled(false);
    m_verifyActive = false;
    Pb4->setCaption(QString());
    Pb4->setValue(0);
    ReadHandOffList();
    m_host.fileHandOff.clear();
}

void TFrmCifrafile::FormHide()
{
    hideFieldBalloon();
    EndModal();
    SaveCipherOptions();
    Edit1->Wipe();
    Edit3->Wipe();
    SbVirt->setChecked(false);
    Pb4->setValue(0);
    Pb4->setCaption(QString());
    EmptyList();
    List_dir.clear();
    SetStatus(QString());
    emptyStaging(m_host.programDir);
}

// Options

void TFrmCifrafile::LoadCipherOptions()
{
    OptionsFile& options = m_host.options;
    (void)options.load();
    Cbx3->setCurrentIndex(std::clamp(options.readInt(optionKey(Option::PasswordDictionary), 0), 0, 2));
    Lab_index = options.readInt(optionKey(Option::CifraAlgorithm), 0);
    if (Lab_index >= 0 && Lab_index < CbAlg->count())
        CbAlg->setCurrentIndex(Lab_index);
    paintBar(Pb3, cipherColour(Lab_index));
    bool masked = options.readString(optionKey(Option::CifraNivlo), QStringLiteral("True")) == QLatin1String("True");
    const int level = options.readInt(optionKey(Option::CompressionLevel), 0);
    const QString levelText = listtexts::compressionLevelText(m_host.language, level);
    if (!levelText.isNull()) {
        m_level = level;
        Lab_level->setText(levelText);
    }
    const QString threshold = options.readString(optionKey(Option::FileSizeCompression), QStringLiteral("7000"));
    m_threshold = filelist::ThresholdOf(threshold);
    Lab_size->setText(QLatin1Char(' ') + threshold);
    Lab_reg = options.readString(optionKey(Option::ShellPopupMenu1), QStringLiteral("False")) == QLatin1String("True");
    const bool control =
        options.readString(optionKey(Option::NivloControl), QStringLiteral("True")) == QLatin1String("True");
    Cb1->setEnabled(control);
    if (!control)
        masked = false;
    Cb1->setChecked(masked);
    Edit1->SetMasked(masked);
    Edit3->SetMasked(masked);
    const bool antiBrute =
        options.readString(optionKey(Option::AntiBruteForceFile), QStringLiteral("True")) == QLatin1String("True");
    Image1->setPixmap(icons::small(antiBrute ? 48 : 60).pixmap(16, 16));
    Lab_tempore = options.readString(optionKey(Option::FilePasswordListTemporary), QStringLiteral("True")) ==
                  QLatin1String("True");
}

void TFrmCifrafile::SaveCipherOptions()
{
    OptionsFile& options = m_host.options;
    if (options.lineCount() == 0)
        (void)options.load();
    if (options.lineCount() == 0)
        return;
    bool ok = true;
    if (CbAlg->currentIndex() >= 0)
        ok = writeOption(options, Option::CifraAlgorithm, QString::number(CbAlg->currentIndex()));
    ok = writeOptionFlag(options, Option::CifraNivlo, Cb1->isChecked()) && ok;
    if (Lab_reg)
        ok = writeOptionFlag(options, Option::ShellPopupMenu1, true) && ok;
    if (ok)
        (void)options.save();
}

void TFrmCifrafile::RegisterEncryptedFileType()
{
    m_host.registerEncryptedFileType();
    OptionsFile& options = m_host.options;
    if (options.lineCount() > 0 && writeOptionFlag(options, Option::ShellDouble1, true))
        (void)options.save();
    Lab_reg = true;
}

bool TFrmCifrafile::PrepareTempFolder()
{
    std::string error;
    const std::string root = stagingRootOf(m_host.programDir);
    if (!ensureStagingRoot(root, error)) {
        ShowError(QString::fromStdString(error));
        return false;
    }
    emptyStagingRoot(root);
    return true;
}

void TFrmCifrafile::CbAlgChange(int index)
{
    Edit1->setFocus();
    paintBar(Pb3, cipherColour(index));
    // Remembers the user's last choice, to which Run returns the box when the password does not
    // fit the first file.
    Lab_index = index;
}

// The list

int TFrmCifrafile::RowCount() const
{
    return m_rows.size();
}

bool TFrmCifrafile::RowChecked(int row) const
{
    return m_rows.valid(row) && m_rows.at(row).checked;
}

QString TFrmCifrafile::RowText(int row, int column) const
{
    return m_list->text(row, column);
}

QString TFrmCifrafile::StatusText() const
{
    return StatusBar1->text();
}

bool TFrmCifrafile::ScanRunning() const
{
    return m_scan.running();
}

void TFrmCifrafile::SetStatus(const QString& status)
{
    StatusBar1->setText(status);
}

void TFrmCifrafile::ShowError(const QString& message)
{
    if (m_host.showError)
        m_host.showError(message);
}

void TFrmCifrafile::EmptyList()
{
    m_list->clear();
    Lw2Change();
}

bool TFrmCifrafile::AddFileRow(const QString& path, AddWay way, bool decrypt, bool byDialog)
{
    if (!isListableFile(path))
        return false;
    const QFileInfo info(path);
    const QString full = info.absoluteFilePath();
    if (m_rows.holds(full))
        return false;
    filerows::Row row = filerows::fileRow(full, info.size());
    row.compress = decrypt ? filelist::encryptedCompressionFlag(full)
                           : filelist::PlainCompressionFlag(way, full, row.size, m_threshold);
    row.idText = byDialog ? QStringLiteral(" ") : QString();
    m_list->append(std::move(row));
    const QString folder = info.absolutePath();
    if (!List_dir.contains(folder))
        List_dir.append(folder);
    return true;
}

void TFrmCifrafile::ReadHandOffList()
{
    const QStringList names = m_host.fileHandOff;
    for (const QString& name : names) {
        if (filelist::IsCardName(name))
            continue;
        if (RowCount() == 0) {
            Lab_select = filelist::isEncryptedName(name);
            Lab_shell = Lab_select;
            Label_cifra = Lab_select;
        }
        const QFileInfo info(name);
        if (info.isDir() && !info.isSymLink()) {
            // A folder ends the reading and is scanned.
            EmptyList();
            Lab_cartella = info.absoluteFilePath();
            Lab_desktop = false;
            if (!isRefusedFolder(Lab_cartella, m_host.programDir))
                StartScan(Lab_cartella, holdsOnlyEncryptedFiles(Lab_cartella) ? FolderScan::Kind::Encrypted
                                                                              : FolderScan::Kind::Plain);
            return;
        }
        if (filelist::isEncryptedName(name) != Lab_select)
            continue;
        if (!AddFileRow(name, AddWay::HandOff, Lab_select, false))
            continue;
        Lab_desktop = true;
        SetStatus(QString());
        EnableRowTools();
        Lw2Change();
        m_list->paint();
        m_list->setCurrentRow(0);
        if (!Lab_select)
            ShowFileSizeChart();
        Edit1->setFocus();
    }
    if (RowCount() > 0) {
        // Every row starts checked; the status line stays empty after a hand-off.
        TbAnnulla->setEnabled(true);
        Lab_start = false;
        TbTutti->setEnabled(false);
        TbNotutti->setEnabled(true);
    }
}

QStringList TFrmCifrafile::ChooseFiles(const QString& title, const QString& filter)
{
    if (m_host.chooseFiles)
        return m_host.chooseFiles(this, title, filter);
    return chooseExistingFiles(this, title, QString(), filter);
}

void TFrmCifrafile::TbcfileClick()
{
    if (Lab_close)
        return;
    Lab_desktop = true;
    Lab_cartella.clear();
    const QString filter = Text(265, QStringLiteral("Tutti i file")) + QStringLiteral(" (*)");
    const QStringList chosen = ChooseFiles(Text(356, QStringLiteral("Aggiungi i file da cifrare")), filter);
    if (chosen.isEmpty())
        return;
    if (Lab_select || Lab_icon == 1) {
        ClearPasswordFields();
        EmptyList();
    }
    Lab_select = false;
    Label_cifra = false;
    for (const QString& name : chosen) {
        if (filelist::IsCardName(name) || filelist::isEncryptedName(name) || filelist::IsDesktopIni(name))
            continue;
        const FileKind kind = classifyListedFile(name);
        if (kind == FileKind::Missing) {
            // The file went away between the dialog and the add, or cannot be read.
            m_host.messages.ShowMsgFilesInUse();
            EmptyList();
            ClearListTools();
            return;
        }
        AddFileRow(name, AddWay::Dialog, false, true);
    }
    m_list->paint();
    Lw2Change();
    if (RowCount() > 0) {
        SelectFirstRow();
        TbAnnulla->setEnabled(true);
        SetStatus(listtexts::dialogAdded(m_host.language, false, RowCount()));
        Lab_shell = false;
        EnableRowTools();
        Lab_start = false;
        TbTutti->setEnabled(false);
    }
}

void TFrmCifrafile::TbdefileClick()
{
    if (Lab_close)
        return;
    Lab_desktop = true;
    Lab_cartella.clear();
    const QStringList chosen = ChooseFiles(Text(359, QStringLiteral("Aggiungi i file da decifrare")),
                                           QStringLiteral("Tarvonel File Criptato (*.Criptato)"));
    if (chosen.isEmpty())
        return;
    if (!Lab_select || Lab_icon == 2) {
        ClearPasswordFields();
        EmptyList();
    }
    Lab_select = true;
    Label_cifra = true;
    for (const QString& name : chosen) {
        if (!filelist::isEncryptedName(name) || filelist::IsCardName(name))
            continue;
        if (classifyListedFile(name) == FileKind::Missing) {
            m_host.messages.ShowMsgFilesInUse();
            EmptyList();
            ClearListTools();
            return;
        }
        AddFileRow(name, AddWay::Dialog, true, true);
    }
    m_list->paint();
    Lw2Change();
    if (RowCount() > 0) {
        TbAnnulla->setEnabled(true);
        m_list->setCurrentRow(0);
        Lab_shell = true;
        SetStatus(listtexts::dialogAdded(m_host.language, true, RowCount()));
        EnableRowTools();
        Lab_start = false;
        TbTutti->setEnabled(false);
        Edit1->setFocus();
    }
}

void TFrmCifrafile::AddDroppedNames(const QStringList& names)
{
    if (Lab_close || names.isEmpty())
        return;
    Lab_desktop = true;
    const QFileInfo first(names.first());
    if (first.isDir() && isRefusedFolder(first.absoluteFilePath(), m_host.programDir))
        return;
    // Rows of a folder scan make way for dropped files.
    if (RowCount() > 0 && m_rows.at(0).picture == kPlainScanPicture)
        EmptyList();
    ClearListTools();
    for (const QString& name : names) {
        const QFileInfo info(name);
        if (info.isDir() && !info.isSymLink()) {
            Lab_desktop = false;
            Lab_cartella = info.absoluteFilePath();
            if (!isRefusedFolder(Lab_cartella, m_host.programDir)) {
                EmptyList();
                StartScan(Lab_cartella, holdsOnlyEncryptedFiles(Lab_cartella) ? FolderScan::Kind::Encrypted
                                                                              : FolderScan::Kind::Plain);
            }
            return;
        }
        if (RowCount() == 0 && !filelist::IsCardName(name)) {
            Lab_select = filelist::isEncryptedName(name);
            Lab_shell = Lab_select;
            Label_cifra = Lab_select;
        }
        if (Lab_select ? !filelist::isEncryptedName(name)
                       : (filelist::IsCardName(name) || filelist::isEncryptedName(name)))
            continue;
        if (filelist::IsDesktopIni(name))
            continue;
        AddFileRow(name, AddWay::Drop, Lab_select, true);
    }
    m_list->paint();
    Lw2Change();
    if (RowCount() == 0)
        return;
    EnableRowTools();
    if (Lab_select) {
        SetStatus(listtexts::droppedOrAllChecked(m_host.language, true, RowCount()));
    } else {
        SelectFirstRow();
        SetStatus(listtexts::droppedOrAllChecked(m_host.language, false, RowCount()));
    }
    Lab_start = false;
    TbAnnulla->setEnabled(true);
    m_list->setCurrentRow(0);
    Edit1->setFocus();
}

void TFrmCifrafile::dragEnterEvent(QDragEnterEvent* event)
{
    if (!Lab_close && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFrmCifrafile::dropEvent(QDropEvent* event)
{
    if (Lab_close) {
        event->ignore();
        return;
    }
    const QStringList names = TDropFiles(event->mimeData()).GetFileNames();
    event->acceptProposedAction();
    AddDroppedNames(names);
}

void TFrmCifrafile::TbcdirClick()
{
    if (Lab_close)
        return;
    Lab_icon = 1;
    Lab_cartella.clear();
    PickFolderToScan(Text(366, QStringLiteral("Selezionare la cartella da cifrare:")), FolderScan::Kind::Plain);
}

void TFrmCifrafile::TbdedirClick()
{
    if (Lab_close)
        return;
    Lab_icon = 2;
    PickFolderToScan(Text(360, QStringLiteral("Selezionare la cartella da decifrare:")), FolderScan::Kind::Encrypted);
}

void TFrmCifrafile::PickFolderToScan(const QString& prompt, FolderScan::Kind kind)
{
    Lab_desktop = false;
    TFrmShell picker(m_host.programDir, m_host.language, this);
    picker.SetPrompt(prompt);
    picker.Lab_form = QStringLiteral("a");
    picker.Lab_flag = kind == FolderScan::Kind::Plain ? QStringLiteral("0") : QStringLiteral("1");
    picker.SetListToolsClearer([this] { ClearListTools(); });
    picker.SetFolderHandler([this, kind](const QString& folder) {
        Lab_cartella = folder;
        StartScan(folder, kind);
    });
    if (m_host.showFolderPicker)
        m_host.showFolderPicker(picker);
    else
        picker.exec();
}

void TFrmCifrafile::StartScan(const QString& folder, FolderScan::Kind kind)
{
    if (folder.isEmpty() || m_scan.running())
        return;
    const bool encrypted = kind == FolderScan::Kind::Encrypted;
    // The folder counter sums consecutive scans of one kind.
    if (Lab_select != encrypted)
        Lab_numdir = 0;
    if (encrypted) {
        EmptyList();
    } else {
        EmptyList();
        List_dir.clear();
    }
    if (!List_dir.contains(folder))
        List_dir.append(folder);
    m_scanFolders = 0;
    m_scanClock.start();
    Lab_close = true;
    Lw2->setEnabled(false);
    for (QToolButton* button : {Tbcfile, Tbdefile, Tbcdir, Tbdedir, TbAnnulla, Tbcif, TbDecif, TbRub})
        button->setEnabled(false);
    TbStop->setEnabled(true);
    if (!m_scan.start(folder, kind)) {
        // Nothing runs: the window is free again at once.
        Lab_close = false;
        Lw2->setEnabled(true);
        for (QToolButton* button : {Tbcfile, Tbdefile, Tbcdir, Tbdedir})
            button->setEnabled(true);
        TbRub->setEnabled(static_cast<bool>(m_host.openAddressBook));
        TbStop->setEnabled(false);
        emit ScanFinished();
    }
}

void TFrmCifrafile::ScanFolderEntered(const QString& folder)
{
    ++m_scanFolders;
    if (m_scan.kind() == FolderScan::Kind::Encrypted || RowCount() > 0)
        SetStatus(folder);
}

void TFrmCifrafile::AddScanRow(const QString& path, qint64 size)
{
    const bool encrypted = m_scan.kind() == FolderScan::Kind::Encrypted;
    if (!encrypted && (filelist::IsCardName(path) || filelist::isEncryptedName(path) || m_rows.holds(path)))
        return;
    filerows::Row row = filerows::fileRow(path, size);
    row.compress = encrypted ? filelist::encryptedCompressionFlag(path)
                             : filelist::PlainCompressionFlag(AddWay::PlainScan, path, size, m_threshold);
    row.picture = encrypted ? kEncryptedScanPicture : kPlainScanPicture;
    // The rows of a scan for encrypted files take no part in the duplicate check.
    row.listed = !encrypted;
    m_list->append(std::move(row));
}

void TFrmCifrafile::ScanFinishedHandler(int folders, bool aborted)
{
    const bool encrypted = m_scan.kind() == FolderScan::Kind::Encrypted;
    m_scanFolders = std::max(m_scanFolders, folders);
    ClearPasswordFields();
    SetStatus(QString());
    Lab_select = encrypted;
    Lab_close = false;
    Lw2->setEnabled(true);
    for (QToolButton* button : {Tbcfile, Tbdefile, Tbcdir, Tbdedir})
        button->setEnabled(true);
    TbRub->setEnabled(static_cast<bool>(m_host.openAddressBook));
    if (aborted)
        SetStatus(listtexts::scanAborted(m_host.language));
    TbStop->setEnabled(false);
    m_list->paint();
    Lw2Change();
    if (RowCount() > 0) {
        Lab_numdir += m_scanFolders;
        m_list->setCurrentRow(0);
        Label_cifra = true;
        TbAnnulla->setEnabled(true);
        EnableRowTools();
        Lab_start = false;
        TbTutti->setEnabled(false);
        if (!encrypted)
            SelectFirstRow();
        const double seconds = static_cast<double>(m_scanClock.elapsed()) / 1000.0;
        const QString finished = listtexts::scanFinished(m_host.language, encrypted, Lab_numdir, RowCount(), seconds,
                                                         QLocale().decimalPoint().at(0));
        SetStatus(finished);
        Lab_shell = encrypted;
    }
    emit ScanFinished();
}

void TFrmCifrafile::TbStopClick()
{
    // This only asks the scan to end. The window stays locked until the finished signal reaches
    // scanFinishedHandler.
    m_scan.cancel();
    TbStop->setEnabled(false);
}

void TFrmCifrafile::ClearListTools()
{
    for (QLabel* label : {Lab_b, Lab_kb, Lab_mb, Lab_dif})
        label->clear();
    ShowSizeChart(false);
    for (QToolButton* button : {TbStop, TbAnnulla, Tbdir, TbFile, TbNotutti, TbTutti, Tbcif, TbDecif})
        button->setEnabled(false);
}

void TFrmCifrafile::EnableRowTools()
{
    for (QToolButton* button : {TbNotutti, Tbdir, TbFile})
        button->setEnabled(true);
}

void TFrmCifrafile::ClearPasswordFields()
{
    Edit1->Clear();
    Edit3->Clear();
    Pb4->setCaption(QString());
    Pb4->setValue(0);
}

void TFrmCifrafile::SelectFirstRow()
{
    if (RowCount() == 0)
        return;
    m_list->selectRow(0);
    ShowFileSizeChart();
    Edit1->setFocus();
}

void TFrmCifrafile::Lw2Change()
{
    Edit1->setReadOnly(RowCount() == 0);
    const bool many = RowCount() > 13;
    Scroll->setEnabled(many);
    Scroll->setChecked(many);
}

void TFrmCifrafile::Lw2Click()
{
    if (m_list->currentRow() < 0) {
        Tbdir->setEnabled(false);
        TbFile->setEnabled(false);
        return;
    }
    if (Chart1->isVisible())
        Label_cifra = false;
    SetStatus(QString());
    if (!Label_cifra)
        ShowFileSizeChart();
    Tbdir->setEnabled(true);
    TbFile->setEnabled(true);
    UpdateCheckedCount();
}

void TFrmCifrafile::UpdateCheckedCount()
{
    int checked = 0;
    const int rows = RowCount();
    for (int i = 0; i < rows; ++i)
        checked += RowChecked(i) ? 1 : 0;
    TbTutti->setEnabled(checked < rows);
    TbNotutti->setEnabled(checked > 0);
    SetStatus(listtexts::checkedCount(m_host.language, Lab_shell, checked));
    Lab_start = checked == 0;
    Edit1->end(false);
    Edit3->end(false);
}

void TFrmCifrafile::TbTuttiClick()
{
    if (RowCount() == 0 || Lab_close)
        return;
    m_list->setAllChecked(true);
    SetStatus(listtexts::droppedOrAllChecked(m_host.language, Lab_shell, RowCount()));
    Lab_start = false;
    TbNotutti->setEnabled(true);
    TbTutti->setEnabled(false);
}

void TFrmCifrafile::TbNotuttiClick()
{
    if (Lab_close)
        return;
    m_list->setAllChecked(false);
    SetStatus(listtexts::noneChecked(m_host.language, Lab_shell));
    Lab_start = true;
    TbTutti->setEnabled(true);
    TbNotutti->setEnabled(false);
}

void TFrmCifrafile::TbdirClick()
{
    m_list->openCurrentFolder(m_host.openFolder);
}

void TFrmCifrafile::TbFileClick()
{
    const filerows::Row* row = m_list->current();
    if (!row)
        return;
    if (m_host.showProperties)
        m_host.showProperties(row->path);
    else
        ShowFileProperties(row->path, m_host.language, this);
}

void TFrmCifrafile::TbRubClick()
{
    if (m_host.openAddressBook && !Lab_close)
        m_host.openAddressBook();
}

void TFrmCifrafile::ShowFileSizeChart()
{
    const filerows::Row* row = m_list->current();
    if (!row)
        return;
    const QString path = row->path;
    if (hasEncryptedTwin(path))
        return;
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    const qint64 n = info.size();
    const double kb = static_cast<double>(n) / 1024.0;
    Lab_b->setText(QStringLiteral(" %1").arg(n));
    Lab_kb->setText(sizeLabel(kb, 3));
    Lab_mb->setText(sizeLabel(static_cast<double>(n) / 1048576.0, 3));
    const double t = m_threshold;
    if (t > kb)
        Lab_dif->setText(sizeLabel(t - kb, 2));
    else if (t < kb)
        Lab_dif->setText(sizeLabel(kb - t, 2));
    const double difference = std::fabs(t - kb);
    Chart1->setBars({{Lab_level->text().trimmed(), t, QColor(166, 202, 240)},
                     {Lab_kb->text().trimmed(), kb, QColor(Qt::yellow)},
                     {Lab_dif->text().trimmed(), difference, QColor(Qt::red)}});
    ShowSizeChart(true);
}

void TFrmCifrafile::ShowSizeChart(bool shown)
{
    Chart1->setVisible(shown);
    for (QLabel* unit : m_sizeUnits)
        unit->setVisible(shown);
}

// Password entry

bool TFrmCifrafile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 || watched == Edit3) {
        if (event->type() == QEvent::FocusIn) {
            if (watched == Edit1)
                Edit1Focused();
            else if (!Edit3Focused())
                return true;
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            // Nothing is typed while no file is listed, and Esc then empties nothing either.
            if (RowCount() == 0 && !tab)
                return true;
        }
    } else if (watched == Lw2->viewport() || watched == Lw2) {
        if (event->type() == QEvent::MouseButtonRelease) {
            QMetaObject::invokeMethod(this, &TFrmCifrafile::Lw2Click, Qt::QueuedConnection);
        } else if (event->type() == QEvent::KeyRelease) {
            if (Chart1->isVisible())
                Label_cifra = false;
            if (!Label_cifra)
                ShowFileSizeChart();
        }
    } else if (watched == SbVirt && event->type() == QEvent::Enter) {
        SbVirt->setCheckable(RowCount() > 0);
    }
    return TDialogBase::eventFilter(watched, event);
}

} // namespace tarvonel
