#pragma once

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QUrl>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// The update core: the release offer, the signed manifest and its verification, the capped downloads,
// and the journaled install with its rollback. No widgets; every call blocks (running a local event
// loop for the network, so a window stays painted), reports progress through callbacks and returns
// failures as values with a status text; nothing throws out.
//
// Files on the update server, below Endpoints::base:
//   /download/Update/Data.txt           release descriptor (common/ReleaseRule.h: kReleaseDescriptorPath)
//   /download/Update/Tarvonel.manifest  the manifest (below), at most 64 KiB
//   /download/Update/Tarvonel.sig       Ed25519 signature of the manifest's bytes, exactly 64 bytes
//   /download/Update/Tarvonel.rar       the ZIP archive of the release's files (no password)
//
// Manifest format 1: ASCII, every line ended by one LF, no CR, no trailing blanks, fields separated by
// one blank, in this order and nothing else:
//   TARVONEL-MANIFEST 1
//   product Tarvonel
//   release <decimal release number, 1 or more, no leading zero>
//   date <release day, yyyy-MM-dd>
//   archive <decimal size in bytes> <SHA-256, 64 lower-case hex digits>
//   file <mode, 4 octal digits: 0644 or 0755> <decimal size> <SHA-256 hex> <path>   (one or more)
//   end
// Paths are relative, "/"-separated, printable ASCII without "\", no empty, "." or ".." step, sorted
// by their bytes and unique without regard to case; the path is the rest of its line (blanks allowed).
// "Tarvonel" must be listed, and it and "Updater" (when listed) have mode 0755. A path whose first step
// is user data ("Tarvonel.ini", "Schede", "Contatti", "Temp", "Downloads", compared without case), the
// release record or a work name of the installer, and a path with a step named like a card, key or
// encrypted file (".ovn", ".qkf", ".Criptato", ".hkj"), are refused. The reader accepts only the
// canonical bytes: it writes the parsed manifest again and compares.
//
// The installed release number is kept in the program folder in the file "Tarvonel.release": the
// decimal number and one LF. It is installed with the release's files, through the same journal, so it
// changes exactly when they do; a missing file counts as release 0.
//
// Work folders inside the program folder, all the installer's own (0700): ".Updater-staging" (the
// verified archive and its extracted files), ".Updater-backup" (the old files moved aside while an
// install runs) and the journal file ".Updater-journal".
namespace tarvonel::update {

inline constexpr char kMainProgramName[] = "Tarvonel";
inline constexpr char kUpdaterProgramName[] = "Updater";
inline constexpr char kReleaseRecordName[] = "Tarvonel.release";
inline constexpr char kStagingFolderName[] = ".Updater-staging";
inline constexpr char kBackupFolderName[] = ".Updater-backup";
inline constexpr char kJournalName[] = ".Updater-journal";

inline constexpr char kManifestPath[] = "/download/Update/Tarvonel.manifest";
inline constexpr char kSignaturePath[] = "/download/Update/Tarvonel.sig";
inline constexpr char kArchivePath[] = "/download/Update/Tarvonel.rar";

inline constexpr qint64 kMaximumDescriptorBytes = 256 * 1024;
inline constexpr qint64 kMaximumManifestBytes = 64 * 1024;
inline constexpr qint64 kSignatureBytes = 64;
inline constexpr qint64 kMaximumArchiveBytes = qint64(1) << 30;

// Why a call failed; each has its status text (StatusText), never "PROCEDURA COMPLETATA".
enum class Failure {
    None,
    NotProgramFolder, // no "Tarvonel" in the folder, or the folder cannot be read
    BadServer,        // not https (plain http only on 127.0.0.1), or a redirect to another server
    Unreachable,      // no connection, refused, a network error
    NotFound,         // an HTTP status other than 200
    TimedOut,
    Oversized,       // more bytes than the cap
    BadAnswer,       // an answer with a Content-Encoding other than identity
    NoOffer,         // the descriptor names no newer release
    BadManifest,     // not the canonical format, or a path refused by its rules
    BadSignature,    // short, long or not verifying under the key
    NotNewer,        // the signed release number is not above the installed one
    WrongDay,        // the signed date is not the offered day
    ArchiveMismatch, // size or SHA-256 differ from the manifest
    EntryMismatch,   // an extra, missing or different entry, or an entry the archive refused
    Cancelled,
    WriteFailed, // the staging folder or a step of the install could not be written
    RolledBack,  // an install failed and every step was undone
    RollBackFailed,
};

QString statusText(Failure failure);

struct InstalledProgram
{
    QString programDir;
    quint64 releaseNumber = 0; // from "Tarvonel.release"; 0 when missing
    QDate programDay;          // the day of the main program's last-write time (local time)
};

// The program folder as installed; nothing (with the status) when it holds no regular file
// "Tarvonel" or the release record is not a number.
std::optional<InstalledProgram> readInstalledProgram(const QString& programDir, QString* status = nullptr);

struct Endpoints
{
    QUrl base; // https, or http only for 127.0.0.1
    // The descriptor, the manifest and the signature must arrive within it from their start; the
    // archive may take longer, but may not stay silent that long.
    std::chrono::milliseconds timeout{30000};
};

// True for an https URL with a host, or an http URL whose host is 127.0.0.1.
bool isAllowedServer(const QUrl& base);

struct ReleaseOffer
{
    bool reached = false; // the server answered the descriptor (the connection indicator)
    bool offered = false; // the descriptor names a day later than the program's day
    Failure failure = Failure::None;
    QString firstLine; // `Lab_sito`
    QDate day;         // the day named by line 1
    QString notes;     // lines 2 to the end, Windows-1252 decoded, joined by "\n"
};

// Fetches "Data.txt" (capped) and applies the release rule to line 1: the day only.
ReleaseOffer fetchOffer(const Endpoints& endpoints, const InstalledProgram& installed,
                        const QLocale& locale = QLocale::system());

using PublicKey = std::array<std::uint8_t, 32>;

// 64 hex digits; nothing for anything else.
std::optional<PublicKey> publicKeyFromHex(std::string_view hex);
// The release key of this build (the setting TARVONEL_RELEASE_PUBLIC_KEY).
PublicKey releasePublicKey();

struct ManifestFile
{
    QString path;
    quint64 size = 0;
    QByteArray sha256; // 32 bytes
    quint32 mode = 0644;
};

struct Manifest
{
    QString product;
    quint64 releaseNumber = 0;
    QDate releaseDate;
    quint64 archiveSize = 0;
    QByteArray archiveSha256;        // 32 bytes
    std::vector<ManifestFile> files; // sorted by path
};

// The canonical bytes; parseManifest(writeManifest(m)) gives m back when m keeps the rules.
QByteArray writeManifest(const Manifest& manifest);
// Nothing (with a reason in English for the maker's tool) for bytes that are not a canonical manifest.
std::optional<Manifest> parseManifest(const QByteArray& bytes, QString* reason = nullptr);
// Ed25519 over the exact bytes; false for a signature that is not 64 bytes.
bool verifyManifestSignature(const QByteArray& manifest, const QByteArray& signature, const PublicKey& key);

// A release whose manifest verified and whose archive matched it, extracted into the staging folder.
struct VerifiedRelease
{
    Failure failure = Failure::None;
    QString status;     // StatusText(failure), or empty on success
    QString programDir; // where it was fetched for
    QString stagingDir; // programDir + "/.Updater-staging" (0700)
    Manifest manifest;
    bool ok() const { return failure == Failure::None; }
};

using Progress = std::function<void(qint64 done, qint64 total)>;
using Cancelled = std::function<bool()>;

// Fetches the manifest and signature (capped) and verifies them under key; refuses a release number
// not above the installed one and a signed date other than offer.day; downloads the archive capped at
// the manifest's size, hashing as it arrives, and compares; only then writes it into the staging
// folder and extracts it there (the archive layer's path safety), and checks that the extracted files
// are exactly the manifest's, with their sizes and hashes. On any failure the staging folder is gone
// again and nothing else in the program folder was written. Progress reports the archive's bytes.
VerifiedRelease fetchVerifiedRelease(const Endpoints& endpoints, const InstalledProgram& installed,
                                     const ReleaseOffer& offer, const PublicKey& key, const Progress& progress = {},
                                     const Cancelled& cancelled = {});

// Removes the staging folder of a release that will not be installed (only a real folder of the
// program folder's owner; a symbolic link in its place is left, its target untouched).
void discardVerifiedRelease(const VerifiedRelease& release);

// The file operations of the install, a seam for tests that inject failures. Each returns false on
// failure; paths are absolute.
class FileOps
{
public:
    virtual ~FileOps() = default;
    virtual bool renameReplacing(const QString& from,
                                 const QString& to);            // replaces "to"; never across folders' devices
    virtual bool makeFolder(const QString& path, quint32 mode); // one level
    virtual bool removeFile(const QString& path);
    virtual bool removeFolder(const QString& path); // empty folders only
    virtual bool syncFolder(const QString& path);
    virtual bool writeFileAtomically(const QString& path, const QByteArray& bytes); // the journal
};

FileOps& systemFileOps();

struct InstallResult
{
    Failure failure = Failure::None;
    QString status;
    bool ok() const { return failure == Failure::None; }
};

// Installs a verified release into its program folder: writes the journal atomically, moves each old
// file aside into the backup folder and renames each new file (mode from the manifest, "Tarvonel"'s
// modification time the release day at 00:00 local time) into place, syncing the folders; the release
// record goes in the same way. Refusals before the journal is written (a failed release, a folder
// without "Tarvonel", a file or symlink where a folder must go or a folder where a file must go, the journal not
// written) change nothing but removing the staging folder (WriteFailed, NotProgramFolder). After it,
// any error has the journal undo every step (RolledBack, or RollBackFailed when even that failed: the
// journal then stays for the next start). On success the backup, the staging folder and the journal go.
InstallResult installRelease(const VerifiedRelease& release, FileOps& ops = systemFileOps());

// Run at every start of the update program, before anything else: a journal left by an install that
// did not finish is rolled back (or, when that install had already committed, its clean-up finished);
// a staging or backup folder left without a journal is removed. What the start finds is outside input:
// the journal is obeyed only when it is a regular file of the program folder's owner (never through a
// symbolic link) naming only paths a manifest may list (and the release record), with no symbolic link
// on the way to them, and the work folders are used only when they are real folders of that owner.
// Anything else is left exactly as found, with a status saying so, and false. True when the folder is
// clean afterwards (also when there was nothing to do); status tells what was done or why it failed.
bool rollBackPendingInstall(const QString& programDir, QString* status = nullptr, FileOps& ops = systemFileOps());

} // namespace tarvonel::update
