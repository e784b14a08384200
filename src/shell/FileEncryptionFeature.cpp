// The main window's side of file encryption: the one file-encryption window, what it takes from the
// main window, and the commands that show it.
#include "Main.h"

#include "DataModule.h"
#include "appdata/Dictionary.h"
#include "ShellIntegration.h"
#include "contacts/Rubrica.h"
#include "files/Cifrafile.h"
#include "files/FolderScan.h"
#include "files/ShellHelpers.h"
#include "files/Staging.h"
#include "files/Tarvoshell.h"
#include "generator/Genera.h"
#include "records/StrengthDisplay.h"
#include "records/StrengthEvaluator.h"
#include "ui/Icons.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace tarvonel {

namespace {

// How often a close asked from outside looks again whether the run it waits for has ended.
constexpr int kCloseRetryMilliseconds = 250;

} // namespace

void TFrmMain::wireFileEncryption()
{
    // Staging copies a killed run left in Temp go at the start, before any run can use the folder.
    if (const std::string root = StagingRootOf(m_programDir); !root.empty() && QFileInfo::exists(QString::fromStdString(root)))
        EmptyStagingRoot(root);
    FileEncryptionHost host{m_programDir, m_options, m_language, *m_messages, m_state.Memo2};
    host.random = &m_modulo.random;
    host.words = dictionary::wordFileReader(m_programDir);
    host.beginModalDialog = [this] { beginModalDialog(); };
    host.endModalDialog = [this] { endModalDialog(); };
    host.showHelp = [this](int context) { showHelp(context); };
    host.applyLanguage = [this] { ApplyLanguage(); };
    host.showPasswordStrength = [this](StrengthBar& bar, std::string_view password, int visibleLength) {
        ShowStrength(bar, EvaluatePasswordStrength(password, visibleLength, languageText()));
    };
    host.openGenerator = [this] {
        ShowGenerator(generator::kFileEncryption, [this](const SecureString& password) {
            generator::HandBackTo(generator::kFileEncryption,
                                  {m_cifrafile->passwordField(), m_cifrafile->verifyField(),
                                   [this](const SecureString&) { m_cifrafile->EvaluatePasswordStrength(); }},
                                  password);
            m_cifrafile->PasswordHandedBack();
        });
    };
    // The temporary password list belongs to the run, not to a card: the record key is held from
    // start-up, a card close keeps both, and every change of the key moves the list along. A row
    // whose password cannot be enciphered is not kept.
    host.addTemporaryPassword = [this](const QString& path, const SecureString& password) {
        if (m_modulo.keys.RecordKey().empty())
            return;
        try {
            m_card.Lv_list.push_back({path, m_modulo.keys.EncryptWithRecordKey(password.view())});
        } catch (const std::exception&) {
        }
    };
    host.registerEncryptedFileType = [this] {
        try {
            desktop::Associations associations(xdgFolders(), QCoreApplication::applicationFilePath());
            const desktop::FileType type = desktop::encryptedFileType();
            if (!associations.isRegistered(type) && !associations.hasForeignAssociation(type))
                (void)associations.registerType(type);
        } catch (const std::exception&) {
        }
    };
    host.folderIconFile = [this] { return folderIconFile(); };
    host.showError = [this](const QString& text) {
        m_seams.boxes->show(MessageType::Warning, messageCaption(MessageType::Warning), text);
    };
    // The address book is made at its first use, as a child of the file-encryption window that opens
    // it (which has begun the modal state already); its folder scan is a child of the address book.
    struct AddressBook
    {
        TFrmRubrica* window = nullptr;
        FolderScan* scan = nullptr;
    };
    auto book = std::make_shared<AddressBook>();
    host.openAddressBook = [this, book] {
        if (!book->window) {
            AddressBookHost books{m_programDir, m_options, m_language, *m_messages, *m_sounds, *m_seams.boxes};
            books.showHelp = [this](int context) { showHelp(context); };
            books.pickFolder = [this](QWidget* parent, const QString& prompt,
                                      std::function<void(const QString&)> onFolder) {
                TFrmShell picker(m_programDir, m_language, parent);
                picker.Lab_form = QStringLiteral("b");
                picker.setPrompt(prompt);
                picker.setFolderHandler(std::move(onFolder));
                picker.exec();
            };
            books.startScan = [book](const QString& folder, SendListScanReports reports) {
                FolderScan* scan = book->scan;
                if (!scan)
                    return false;
                QObject::disconnect(scan, nullptr, nullptr, nullptr);
                QObject::connect(scan, &FolderScan::folderEntered, scan, reports.folderEntered);
                QObject::connect(scan, &FolderScan::fileFound, scan, reports.fileFound);
                QObject::connect(scan, &FolderScan::finished, scan, reports.finished);
                return scan->start(folder, FolderScan::Kind::Encrypted);
            };
            books.stopScan = [book] {
                if (book->scan)
                    book->scan->cancel();
            };
            books.droppedFiles = [](const QMimeData* data) { return TDropFiles(data).GetFileNames(); };
            books.fileIcon = [](const QString& path) { return SmallFileIcon(path); };
            books.showProperties = [this](QWidget* parent, const QString& path) {
                ShowFileProperties(path, m_language, parent);
            };
            books.openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
            QWidget* parent = m_cifrafile ? static_cast<QWidget*>(m_cifrafile) : this;
            book->window = new TFrmRubrica(std::move(books), parent);
            book->scan = new FolderScan(m_programDir, book->window);
        }
        book->window->exec();
    };
    m_cifrafile = new TFrmCifrafile(std::move(host), this);
}



QString TFrmMain::folderIconFile()
{
    const QString path = QDir(m_programDir).filePath(QStringLiteral("Cifra.ico"));
    if (QFileInfo::exists(path) || WriteFolderIcon(path, icons::large(30).pixmap(32, 32).toImage()))
        return path;
    return {};
}

bool TFrmMain::fileEncryptionBusy() const
{
    return m_cifrafile && m_cifrafile->busy();
}

void TFrmMain::CifrafileExecute()
{
    prologue();
    ShowFileEncryption();
}

void TFrmMain::Cifrafile1Click()
{
    m_sounds->PlayTrayMenuSound();
    ShowFileEncryption();
}

void TFrmMain::ShowFileEncryption()
{
    // The generator's export may ask for the window while it is up (the generator was opened from it).
    if (!m_cifrafile || m_cifrafile->isVisible())
        return;
    m_cifrafile->exec();
}

void TFrmMain::closeWhenIdle()
{
    if (fileEncryptionBusy()) {
        QTimer::singleShot(kCloseRetryMilliseconds, this, &TFrmMain::closeWhenIdle);
        return;
    }
    close();
}

} // namespace tarvonel
