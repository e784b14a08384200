/*
 * Makes the file-encryption window once, at construction, and connects it to the rest of the
 * program through the callbacks of a FileEncryptionHost. The window asks for what it needs, such
 * as the generator, the address book, the temporary password list or the folder icon, and the
 * lambdas here pass the request on to the shared ShellServices. Most of them capture this and look
 * up m_services or m_cifrafile when they are called, so the services must outlive the feature. The
 * menu command and the tray item meet in show(), which blocks in exec() until the window closes.
 */
#include "FileEncryptionFeature.h"

#include "DataModule.h"
#include "appdata/Messages.h"
#include "appdata/Sounds.h"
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

// A file that exists is returned as it is, whatever its content, so the picture is drawn only
// while the file is missing. Drawing goes through QPixmap and therefore needs a running GUI
// application.
QString folderIconFile(const QString& programDir)
{
    const QString path = QDir(programDir).filePath(QStringLiteral("Cifra.ico"));
    if (QFileInfo::exists(path) || WriteFolderIcon(path, icons::large(30).pixmap(32, 32).toImage()))
        return path;
    return {};
}

// The host is filled completely before it is moved into the window at the end. The callbacks that
// use m_cifrafile read it at call time, so they can be built while it is still null, but the
// generator's hand-back must not run before the window has been assigned.
FileEncryptionFeature::FileEncryptionFeature(ShellServices& services) : m_services(services)
{
    const QString& programDir = services.programDir;
    // Staging copies a killed run left in Temp go at the start, before any run can use the folder.
    if (const std::string root = stagingRootOf(programDir);
        !root.empty() && QFileInfo::exists(QString::fromStdString(root)))
        emptyStagingRoot(root);
    FileEncryptionHost host{programDir, services.options, services.language, services.messages, services.state.Memo2};
    host.random = &services.modulo.random;
    host.words = dictionary::wordFileReader(programDir);
    host.beginModalDialog = services.beginModalDialog;
    host.endModalDialog = services.endModalDialog;
    host.showHelp = services.showHelp;
    host.applyLanguage = [this] { m_services.host.ApplyLanguage(); };
    host.showPasswordStrength = [this](StrengthBar& bar, std::string_view password, int visibleLength) {
        showStrength(bar, EvaluatePasswordStrength(password, visibleLength, m_services.languageText()));
    };
    host.openGenerator = [this] {
        // The same kFileEncryption value goes to ShowGenerator and to handBackTo. The window is
        // told through PasswordHandedBack only after handBackTo has returned.
        m_services.host.ShowGenerator(generator::kFileEncryption, [this](const SecureString& password) {
            generator::handBackTo(generator::kFileEncryption,
                                  {m_cifrafile->PasswordField(), m_cifrafile->VerifyField(),
                                   [this](const SecureString&) { m_cifrafile->EvaluatePasswordStrength(); }},
                                  password);
            m_cifrafile->PasswordHandedBack();
        });
    };
    // The temporary password list belongs to the run, not to a card: the record key is held from
    // start-up, a card close keeps both, and every change of the key moves the list along. A row
    // whose password cannot be enciphered is not kept.
    host.addTemporaryPassword = [this](const QString& path, const SecureString& password) {
        KeyStore& keys = m_services.modulo.keys;
        if (keys.RecordKey().empty())
            return;
        try {
            // The password is enciphered while the new row is still being built, so an exception
            // there leaves the list unchanged, without a half-filled row.
            m_services.card.Lv_list.push_back({path, keys.EncryptWithRecordKey(password.view())});
        } catch (const std::exception&) {
        }
    };
    host.registerEncryptedFileType = [this] {
        try {
            desktop::Associations associations(m_services.xdgFolders(), QCoreApplication::applicationFilePath());
            const desktop::FileType type = desktop::encryptedFileType();
            // The type is registered only when neither this program nor another one holds it
            // already, so a user's own choice of program is kept. The result is dropped and
            // exceptions end here: without an association, encryption still goes on.
            if (!associations.isRegistered(type) && !associations.hasForeignAssociation(type))
                (void)associations.registerType(type);
        } catch (const std::exception&) {
        }
    };
    host.folderIconFile = [this] { return folderIconFile(m_services.programDir); };
    host.showError = [this](const QString& text) {
        m_services.seams.boxes->show(MessageType::Warning, messageCaption(MessageType::Warning), text);
    };
    // The address book is made at its first use, as a child of the file-encryption window that opens
    // it (which has begun the modal state already); its folder scan is a child of the address book.
    struct AddressBook
    {
        TFrmRubrica* window = nullptr;
        FolderScan* scan = nullptr;
    };
    // The callbacks outlive this constructor, so they share the struct through a shared_ptr
    // instead of referring to a local. The struct holds plain pointers: Qt's parent chain owns the
    // window and the scan, and no ownership cycle arises although the window's callbacks hold the
    // struct.
    auto book = std::make_shared<AddressBook>();
    host.openAddressBook = [this, book] {
        if (!book->window) {
            ShellServices& s = m_services;
            AddressBookHost books{s.programDir, s.options, s.language, s.messages, s.sounds, *s.seams.boxes};
            books.showHelp = s.showHelp;
            books.pickFolder = [this](QWidget* parent, const QString& prompt,
                                      std::function<void(const QString&)> onFolder) {
                // The picker lives on the stack and exec() blocks, so the folder handler has to do
                // its work before this callback returns.
                TFrmShell picker(m_services.programDir, m_services.language, parent);
                picker.Lab_form = QStringLiteral("b");
                picker.SetPrompt(prompt);
                picker.SetFolderHandler(std::move(onFolder));
                picker.exec();
            };
            books.startScan = [book](const QString& folder, SendListScanReports reports) {
                FolderScan* scan = book->scan;
                // The scan is made after the window that uses it; a start asked for before that is
                // answered with false.
                if (!scan)
                    return false;
                // The same FolderScan serves every run, so the connections of the previous run are
                // cut first. Without this the third scan would report each file three times, twice
                // of them to old handlers.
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
                ShowFileProperties(path, m_services.language, parent);
            };
            books.openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
            QWidget* parent = m_cifrafile ? static_cast<QWidget*>(m_cifrafile) : &m_services.window;
            // The window comes first because it is the parent of the scan. Later calls find
            // book->window set and show the same window again.
            book->window = new TFrmRubrica(std::move(books), parent);
            book->scan = new FolderScan(m_services.programDir, book->window);
        }
        book->window->exec();
    };
    // The main window is the Qt parent and deletes this window; m_cifrafile only points to it.
    m_cifrafile = new TFrmCifrafile(std::move(host), &services.window);

    services.commands.onAction("Cifrafile", this, [this] {
        m_services.host.Prologue();
        show();
    });
    services.commands.onTrayItem("Cifrafile1", this, [this] {
        m_services.sounds.PlayTrayMenuSound();
        show();
    });
}

bool FileEncryptionFeature::busy() const
{
    return m_cifrafile && m_cifrafile->Busy();
}

// Commands can still arrive while exec() runs its own event loop, so a call for a visible window
// returns at once instead of entering exec() a second time.
void FileEncryptionFeature::show()
{
    // The generator's export may ask for the window while it is up (the generator was opened from it).
    if (!m_cifrafile || m_cifrafile->isVisible())
        return;
    m_cifrafile->exec();
}

} // namespace tarvonel
