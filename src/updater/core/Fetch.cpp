/*
 * Asks the server whether a newer release exists and, when the caller goes on, brings that release
 * into a staging folder inside the program folder. The descriptor alone decides whether there is
 * an offer; manifest, signature and archive are fetched later in that order, and each check must
 * pass before the next step starts. The archive stays in memory until its size and hash match,
 * then it is written, its entries are compared with the manifest, it is extracted, and the
 * extracted tree is compared again. The successful result carries the staging path and the
 * manifest that installRelease works from. Refusals travel as a Failure value together with its
 * Italian status text.
 */
#include "updater/core/Detail.h"
#include "updater/core/UpdateCore.h"

#include "archive/ArchiveFile.h"
#include "common/NetworkRequest.h"
#include "common/ReleaseRule.h"
#include "archive/ZipDirectory.h"
#include "archive/ZipForge.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSet>

#include <sys/stat.h>

#include <exception>
#include <string_view>

namespace tarvonel::update {

namespace {

// The literals hold accented letters such as È, so they are decoded as UTF-8; read as Latin-1,
// each would become two characters.
QString status(const char* text)
{
    return QString::fromUtf8(text);
}

// The result keeps an empty stagingDir, so handing it to discardVerifiedRelease removes nothing.
VerifiedRelease refused(Failure failure)
{
    VerifiedRelease release;
    release.failure = failure;
    release.status = statusText(failure);
    return release;
}

// lstat does not follow a symbolic link at the end of the path, so a link to a regular file is not
// accepted as one. A path that cannot be examined gives false as well.
bool isRegularFile(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The archive's entries against the manifest: each listed file exactly once by its exact name, no
// other file, folder entries only for folders of listed files, nothing encrypted.
bool entriesMatch(const QString& archivePath, const Manifest& manifest)
{
    QSet<QByteArray> wanted;
    QSet<QByteArray> folders;
    for (const ManifestFile& file : manifest.files) {
        const QByteArray path = file.path.toLatin1();
        wanted.insert(path);
        // For "lib/qt/x.so" this adds "lib" and "lib/qt"; a path without a slash adds nothing. The
        // set removes the duplicates that files in the same folder produce.
        for (qsizetype slash = path.indexOf('/'); slash >= 0; slash = path.indexOf('/', slash + 1))
            folders.insert(path.left(slash));
    }
    // Reading a malformed archive can throw; whatever is thrown counts as a mismatch and does not
    // leave this function.
    try {
        ArchiveFile archive = ArchiveFile::openRead(QFile::encodeName(archivePath).toStdString(), false);
        TZFDirManager directory(archive);
        if (!directory.ReadDirectory())
            return false;
        QSet<QByteArray> seen;
        QSet<QByteArray> seenFolders;
        for (std::size_t i = 0; i < directory.Directory().count(); ++i) {
            const TDirItem& item = directory.Directory().address(i);
            // Bit 0 of an entry's flags marks it as encrypted in the ZIP format. An entry without
            // a name has nothing to be compared with and is refused too.
            if (item.name.empty() || (item.centralHeader.flags & 1) != 0)
                return false;
            // An entry made on Unix names its file type: only files and folders are installed.
            const std::uint32_t type = (item.centralHeader.externalAttributes >> 16) & S_IFMT;
            // The high byte of versionMadeBy is the system that made the entry, 3 for Unix, and
            // the Unix mode sits in the upper half of externalAttributes. For example 0x81A40000
            // >> 16 is 0x81A4, octal 100644, whose type bits are S_IFREG. A type of 0 means none
            // was recorded and passes; a symbolic link or device is refused.
            if ((item.centralHeader.versionMadeBy >> 8) == 3 && type != 0 && type != S_IFREG && type != S_IFDIR)
                return false;
            QByteArray name = QByteArray::fromStdString(item.name);
            // 0x10 is the MS-DOS directory attribute; either that or a trailing slash makes the
            // entry a folder. The slash is then cut off, because the folders set holds "lib" and
            // not "lib/".
            const bool folder = (item.centralHeader.externalAttributes & 0x10) != 0 || name.endsWith('/');
            if (folder) {
                if (name.endsWith('/'))
                    name.chop(1);
                if (!folders.contains(name) || seenFolders.contains(name))
                    return false;
                seenFolders.insert(name);
                continue;
            }
            // Refusing a repeated name here is what lets the final comparison of sizes stand for a
            // comparison of the sets.
            if (!wanted.contains(name) || seen.contains(name))
                return false;
            seen.insert(name);
        }
        // Names in seen all come from wanted, so equal sizes mean that no listed file is absent.
        // Folder entries are optional and do not count.
        return seen.size() == wanted.size();
    } catch (...) {
        return false;
    }
}

// The extracted tree holds exactly the listed files, with their sizes and hashes, and their folders.
bool treeMatches(const QString& root, const Manifest& manifest)
{
    QSet<QString> folders;
    for (const ManifestFile& file : manifest.files) {
        for (qsizetype slash = file.path.indexOf(QLatin1Char('/')); slash >= 0;
             slash = file.path.indexOf(QLatin1Char('/'), slash + 1))
            folders.insert(file.path.left(slash));
        const QString path = root + QLatin1Char('/') + file.path;
        quint64 size = 0;
        // The order matters: the file type is tested first, so a link or folder is never hashed,
        // and size is compared only after sha256OfFile has had the chance to fill it in.
        if (!isRegularFile(path) || detail::sha256OfFile(path, &size) != file.sha256 || size != file.size)
            return false;
    }
    qsizetype items = 0;
    // Hidden and System make the walk report dot files, broken links and special files too, which
    // would otherwise escape the count. Links to folders are reported but not entered.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++items;
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            return false;
        if (info.isDir() && !folders.contains(QDir(root).relativeFilePath(info.filePath())))
            return false;
    }
    // The listed files were each found above, so a surplus file shows up in the total: a.txt and
    // lib/b.so give 2 files + 1 folder = 3 items, and an unlisted lib/c.so would make it 4.
    return items == qsizetype(manifest.files.size()) + folders.size();
}

// Must give the same string as Installer::stagingDir, because installRelease compares the two and
// refuses a release staged elsewhere.
QString stagingOf(const QString& programDir)
{
    return programDir + QLatin1Char('/') + QLatin1String(kStagingFolderName);
}

} // namespace

// Covers the enumerators without a default branch, so a compiler can warn when a new one has no
// text. None, and a value outside the enumeration, give an empty string.
QString statusText(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::NotProgramFolder:
        return status("AGGIORNAMENTO NON RIUSCITO: CARTELLA DEL PROGRAMMA NON VALIDA");
    case Failure::BadServer:
        return status("AGGIORNAMENTO NON RIUSCITO: INDIRIZZO DEL SERVER NON SICURO");
    case Failure::Unreachable:
        return status("AGGIORNAMENTO NON RIUSCITO: SERVER NON RAGGIUNGIBILE");
    case Failure::NotFound:
        return status("AGGIORNAMENTO NON RIUSCITO: FILE NON TROVATO SUL SERVER");
    case Failure::TimedOut:
        return status("AGGIORNAMENTO NON RIUSCITO: TEMPO DI ATTESA SCADUTO");
    case Failure::Oversized:
        return status("AGGIORNAMENTO NON RIUSCITO: RISPOSTA DEL SERVER TROPPO GRANDE");
    case Failure::BadAnswer:
        return status("AGGIORNAMENTO NON RIUSCITO: RISPOSTA DEL SERVER NON VALIDA");
    case Failure::NoOffer:
        return status("NON SONO DISPONIBILI NUOVI AGGIORNAMENTI");
    case Failure::BadManifest:
        return status("AGGIORNAMENTO RIFIUTATO: ELENCO DEI FILE NON VALIDO");
    case Failure::BadSignature:
        return status("AGGIORNAMENTO RIFIUTATO: FIRMA NON VALIDA");
    case Failure::NotNewer:
        return status("AGGIORNAMENTO RIFIUTATO: LA VERSIONE NON È PIÙ RECENTE DI QUELLA INSTALLATA");
    case Failure::WrongDay:
        return status("AGGIORNAMENTO RIFIUTATO: LA DATA FIRMATA NON È QUELLA ANNUNCIATA");
    case Failure::ArchiveMismatch:
        return status("AGGIORNAMENTO RIFIUTATO: ARCHIVIO ALTERATO");
    case Failure::EntryMismatch:
        return status("AGGIORNAMENTO RIFIUTATO: CONTENUTO DELL'ARCHIVIO NON CONFORME");
    case Failure::Cancelled:
        return status("AGGIORNAMENTO ANNULLATO");
    case Failure::WriteFailed:
        return status("AGGIORNAMENTO NON RIUSCITO: SCRITTURA NELLA CARTELLA DEL PROGRAMMA NON RIUSCITA");
    case Failure::RolledBack:
        return status("AGGIORNAMENTO NON RIUSCITO: RIPRISTINATA L'INSTALLAZIONE PRECEDENTE");
    case Failure::RollBackFailed:
        return status("AGGIORNAMENTO NON RIUSCITO: RIPRISTINO INCOMPLETO, SARÀ RIPETUTO AL PROSSIMO AVVIO");
    }
    return {};
}

// Identifies the installation by its main program, which must be a regular file, and takes that
// file's modification day as the day of the installed release; installRelease sets this time on
// purpose. The status pointer may be null, and on success the text is cleared.
std::optional<InstalledProgram> readInstalledProgram(const QString& programDir, QString* status)
{
    const auto refuse = [&](Failure failure) -> std::optional<InstalledProgram> {
        if (status)
            *status = statusText(failure);
        return std::nullopt;
    };
    // The absolute, cleaned form is what ends up in programDir; installRelease later compares it
    // as a string with the release's folder.
    const QString dir = QDir::cleanPath(QDir(programDir).absolutePath());
    const QString mainProgram = dir + QLatin1Char('/') + QLatin1String(kMainProgramName);
    if (!isRegularFile(mainProgram))
        return refuse(Failure::NotProgramFolder);
    InstalledProgram installed;
    installed.programDir = dir;
    installed.programDay = QFileInfo(mainProgram).lastModified().date();

    QFile record(dir + QLatin1Char('/') + QLatin1String(kReleaseRecordName));
    // A folder without a record is accepted and releaseNumber keeps its initial value. A record
    // that exists but cannot be read or parsed refuses the whole folder instead of passing for an
    // old release.
    if (record.exists()) {
        if (!record.open(QIODevice::ReadOnly))
            return refuse(Failure::NotProgramFolder);
        // 32 bytes are enough: the largest 64-bit number has 20 digits, and the line feed makes
        // 21.
        const QByteArray text = record.read(32);
        bool ok = false;
        // Without the closing line feed the conversion is not even tried and ok stays false, so a
        // cut-off record is refused. "1041\n" gives 1041.
        installed.releaseNumber = text.endsWith('\n') ? text.chopped(1).toULongLong(&ok) : 0;
        // toULongLong tolerates leading spaces or a plus sign, hence the separate test for a
        // digit. The size is tested before front(), which needs a non-empty array.
        if (!ok || text.size() < 2 || text.front() < '0' || text.front() > '9')
            return refuse(Failure::NotProgramFolder);
    }
    if (status)
        status->clear();
    return installed;
}

// https is accepted for any host, plain http only for the IPv4 loopback address written as digits.
// QHostAddress parses literal addresses and looks up no names, so http with the host "localhost"
// is refused. A URL carrying a user name or password is refused under either scheme.
bool isAllowedServer(const QUrl& base)
{
    if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty())
        return false;
    if (base.scheme() == QLatin1String("https"))
        return true;
    return base.scheme() == QLatin1String("http") && QHostAddress(base.host()) == QHostAddress::LocalHost;
}

ReleaseOffer fetchOffer(const Endpoints& endpoints, const InstalledProgram& installed, const QLocale& locale)
{
    ReleaseOffer offer;
    const detail::Download download =
        detail::downloadCapped(serverFileUrl(endpoints.base, kReleaseDescriptorPath), endpoints.timeout,
                               detail::Deadline::Whole, kMaximumDescriptorBytes);
    offer.failure = download.failure;
    // Some failures still show that a server answered, such as a file not found or an oversized
    // reply; they set reached, while Unreachable and TimedOut leave it false.
    offer.reached = download.failure == Failure::None || download.failure == Failure::NotFound ||
                    download.failure == Failure::Oversized || download.failure == Failure::BadAnswer;
    if (download.failure != Failure::None)
        return offer;

    const ReleaseDescriptor descriptor = readReleaseDescriptor(download.body);
    // Filled in before the newness test, so the caller gets the line with a NoOffer result too.
    offer.firstLine = descriptor.firstLine;
    if (!isNewerRelease(descriptor.firstLine, installed.programDay, locale)) {
        offer.failure = Failure::NoOffer;
        return offer;
    }
    offer.offered = true;
    // A line without a readable day leaves an invalid date here, and fetchVerifiedRelease then
    // refuses the release as WrongDay.
    offer.day = releaseDay(descriptor.firstLine, locale).value_or(QDate());
    offer.notes = descriptor.notes.join(QLatin1Char('\n'));
    return offer;
}

// Nothing touches the disk until the archive's hash has matched the signed manifest. Before that
// point failures return through refused, after it through fail, which also clears the staging
// folder. Both progress and cancelled may be empty.
VerifiedRelease fetchVerifiedRelease(const Endpoints& endpoints, const InstalledProgram& installed,
                                     const ReleaseOffer& offer, const PublicKey& key, const Progress& progress,
                                     const Cancelled& cancelled)
{
    if (!isAllowedServer(endpoints.base))
        return refused(Failure::BadServer);
    if (!readInstalledProgram(installed.programDir))
        return refused(Failure::NotProgramFolder);
    // An install that did not finish is rolled back at the start before anything new is fetched; a
    // journal or backup the start left, or a staging name that is no folder of the user's, stays as it
    // is and nothing is installed over it.
    if (detail::findWorkName(installed.programDir, kJournalName) != detail::WorkName::Missing ||
        detail::findWorkName(installed.programDir, kBackupFolderName) != detail::WorkName::Missing ||
        detail::findWorkName(installed.programDir, kStagingFolderName) == detail::WorkName::Foreign)
        return refused(Failure::WriteFailed);

    const detail::Download manifestBytes =
        detail::downloadCapped(serverFileUrl(endpoints.base, kManifestPath), endpoints.timeout, detail::Deadline::Whole,
                               kMaximumManifestBytes, {}, cancelled);
    if (manifestBytes.failure != Failure::None)
        return refused(manifestBytes.failure);
    const detail::Download signature =
        detail::downloadCapped(serverFileUrl(endpoints.base, kSignaturePath), endpoints.timeout,
                               detail::Deadline::Whole, kSignatureBytes, {}, cancelled);
    if (signature.failure != Failure::None)
        return refused(signature.failure);
    // Nothing of the manifest is read before its signature holds.
    if (!verifyManifestSignature(manifestBytes.body, signature.body, key))
        return refused(Failure::BadSignature);
    std::optional<Manifest> manifest = parseManifest(manifestBytes.body);
    if (!manifest)
        return refused(Failure::BadManifest);
    // The number must grow: with release 12 installed, a correctly signed 12 or 11 is refused and
    // 13 is accepted.
    if (manifest->releaseNumber <= installed.releaseNumber)
        return refused(Failure::NotNewer);
    // The offered day came from the descriptor, this one from the signed manifest. They have to
    // agree, so that what gets installed is the release that was announced.
    if (!offer.day.isValid() || manifest->releaseDate != offer.day)
        return refused(Failure::WrongDay);

    // The signed size serves three ends: the cap for the download, the total for progress, and the
    // exact length expected afterwards.
    const qint64 total = static_cast<qint64>(manifest->archiveSize);
    detail::Sha256 hash;
    qint64 done = 0;
    if (progress)
        progress(0, total);
    // The hash is fed while chunks arrive, so the archive needs no second pass once it is
    // complete.
    const detail::Download archive = detail::downloadCapped(
        serverFileUrl(endpoints.base, kArchivePath), endpoints.timeout, detail::Deadline::Silence, total,
        [&](QByteArrayView chunk) {
            hash.Update(chunk);
            done += chunk.size();
            if (progress)
                progress(done, total);
        },
        cancelled);
    if (archive.failure != Failure::None)
        return refused(archive.failure);
    // The cap limits only an archive that is too long; one that ends early is caught by the size
    // test.
    if (archive.body.size() != total || hash.Final() != manifest->archiveSha256)
        return refused(Failure::ArchiveMismatch);

    // Verified: only now is anything written, and only into the staging folder.
    VerifiedRelease release;
    release.programDir = installed.programDir;
    release.stagingDir = stagingOf(installed.programDir);
    release.manifest = std::move(*manifest);
    // From here on failures must go through this and not through refused alone, or the staging
    // folder would stay behind.
    const auto fail = [&](Failure failure) {
        discardVerifiedRelease(release);
        return refused(failure);
    };
    // Clears what an earlier attempt left, because mkdir fails on a name that exists. If the
    // removal does not succeed, the mkdir below reports it.
    discardVerifiedRelease(release);
    const QByteArray staging = QFile::encodeName(release.stagingDir);
    const QByteArray files = QFile::encodeName(release.stagingDir + QStringLiteral("/files"));
    // mkdir creates one level only, so the staging folder has to come before files. Mode 0700
    // keeps other users out while the release is checked.
    if (::mkdir(staging.constData(), 0700) != 0 || ::mkdir(files.constData(), 0700) != 0)
        return fail(Failure::WriteFailed);
    // The archive lies beside the files folder, not in it, so treeMatches does not count it as a
    // surplus item.
    const QString archivePath = release.stagingDir + QStringLiteral("/Tarvonel.rar");
    if (!tryWriteFileAtomically(
            QFile::encodeName(archivePath).toStdString(),
            std::string_view(archive.body.constData(), static_cast<std::size_t>(archive.body.size())),
            AtomicFile::Mode::Private))
        return fail(Failure::WriteFailed);
    // The last point where cancelling is heeded; extraction and the checks after it run to their
    // end.
    if (cancelled && cancelled())
        return fail(Failure::Cancelled);
    // Names are checked before extraction, so an unlisted entry is refused before it is unpacked.
    if (!entriesMatch(archivePath, release.manifest))
        return fail(Failure::EntryMismatch);
    try {
        TZipForge zip;
        zip.SetName("Compressor");
        zip.SetFileName(QFile::encodeName(archivePath).toStdString());
        zip.SetPassword({});
        zip.SetNoQuestions(true);
        zip.SetBaseDir(files.toStdString());
        // The archive's attributes are not wanted on the files: installRelease sets each mode from
        // the manifest.
        zip.Options().SetAttributes = false;
        zip.OpenArchive(fmOpenRead);
        const TZFExtractResult extracted = zip.ExtractFiles("*.*", 63, "");
        zip.CloseArchive();
        if (!extracted.allExtracted())
            return fail(Failure::EntryMismatch);
    } catch (const std::exception&) {
        return fail(Failure::EntryMismatch);
    }
    // The entry check compared names only; contents are proven here, on the files that will
    // actually be renamed into place.
    if (!treeMatches(release.stagingDir + QStringLiteral("/files"), release.manifest))
        return fail(Failure::EntryMismatch);
    // The result can be ignored, since the whole staging folder is removed when the install
    // finishes or is discarded.
    QFile::remove(archivePath);
    return release;
}

// Does nothing for a refused release, whose stagingDir is empty. A staged release that is not
// installed keeps its folder until this is called or the next start clears it.
void discardVerifiedRelease(const VerifiedRelease& release)
{
    if (!release.stagingDir.isEmpty())
        detail::removeOwnFolder(release.programDir, release.stagingDir);
}

} // namespace tarvonel::update
