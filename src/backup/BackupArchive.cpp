/*
 * Packs card files into one ZIP archive and restores the cards of such an archive into a folder;
 * small helpers turn option values, paths and the recent list into what the wizard needs. Both
 * directions pass through a staging folder: a backup copies the cards there, packs them and reads
 * the archive's directory back before the target gets its name, while a restore checks the
 * directory first, extracts into staging and then places card by card. The caller lends its
 * compressor to both, so each run sets options, file name, password and base folder again before
 * opening. Failures come back as an error value in the result, with a system text where one is
 * known.
 */
#include "BackupArchive.h"

#include "archive/ArchiveFile.h"
#include "archive/WildcardMatch.h"
#include "archive/ZipDirectory.h"
#include "platform/AtomicFile.h"
#include "platform/ByteIo.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "appdata/LanguageTable.h"
#include "appdata/OptionsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvonel::backup {

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;
// Serves both the check of the directory and the extraction, so the entries that were checked are
// the ones that get extracted.
constexpr char kCardMask[] = "*.ovn";

// Gives the bytes that POSIX calls and the archive classes take; fromLocal is the way back for
// names shown to the user.
std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString fromLocal(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// One write may take fewer bytes than offered: of 65536 bytes it may accept 40000, and the next
// round then offers the remaining 25536. An interrupted call is repeated with nothing counted as
// written.
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies a card into the private staging folder as a new file of mode 0600; a short write, a read
// error or a failed close is a failure.
bool copyIntoStaging(const std::string& source, const std::string& target, std::string& error)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info
    {
    };
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = std::strerror(errno != 0 ? errno : EINVAL);
        ::close(in);
        return false;
    }
    // O_EXCL refuses a name that already exists, so a second card with the same file name from
    // another folder ends the copy with an error instead of overwriting the first.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        error = std::strerror(errno);
        ::close(in);
        return false;
    }
    std::vector<char> buffer(kCopyChunk);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(n))) {
            error = std::strerror(errno);
            ok = false;
            break;
        }
    }
    ::close(in);
    // A delayed write error may show up only at close, so its result counts too. The test of ok
    // keeps the text of an earlier error from being replaced.
    if (::close(out) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

// The regular files directly in a folder (symbolic links and folders left out), sorted.
std::vector<std::string> regularFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives an empty list, which a restore then treats the same as
    // finding no cards.
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info
        {
        };
        if (::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes a restore place its cards, and ask about them, in
    // the same order each time.
    std::sort(names.begin(), names.end());
    return names;
}

// The entry names of a written archive, read back from its central directory; nothing when it
// cannot be read.
std::optional<std::vector<std::string>> entryNames(const std::string& archive)
{
    try {
        ArchiveFile file = ArchiveFile::openRead(archive, false);
        TZFDirManager directory(file);
        if (!directory.ReadDirectory())
            return std::nullopt;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < directory.Directory().count(); ++i)
            names.push_back(directory.Directory().address(i).name);
        return names;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Removes a file when it goes out of scope, unless released.
class RemoveOnExit
{
public:
    // Takes over the duty to delete the path. An empty path is the mark of a released guard, so
    // release() needs no separate flag.
    explicit RemoveOnExit(std::string path) : m_path(std::move(path)) {}
    ~RemoveOnExit()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    // Two guards holding one path would delete it twice, and releasing one would not stop the
    // other.
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;
    void release() { m_path.clear(); }

private:
    std::string m_path;
};

// The one rule of comparing without case, character by character; a character Windows-1252 cannot
// hold matches only itself.
bool equalWithoutCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const std::optional<unsigned char> x = cp1252::fromUnicode(a[i]);
        const std::optional<unsigned char> y = cp1252::fromUnicode(b[i]);
        // The condition covers x && y as a whole: when both characters have a Windows-1252 byte
        // the bytes are compared without case, otherwise the characters must be identical. A
        // Cyrillic capital therefore differs from its own small letter.
        if (x && y ? !cp1252::equalWithoutCase(*x, *y) : a[i] != b[i])
            return false;
    }
    return true;
}

// Meant for paths that have already failed: an exception from closing must not replace the error
// about to be returned, nor escape through noexcept.
void closeQuietly(TZipForge& compressor) noexcept
{
    try {
        compressor.CloseArchive();
    } catch (...) {
    }
}

// Tells whether two paths name one file; an empty path matches nothing, so without an open card no
// target is held back. Cleaned absolute paths are compared first, which also works for files that
// do not exist: "/a/../b/x.ovn" equals "/b/x.ovn".
bool sameFile(const QString& first, const QString& second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    if (QDir::cleanPath(QFileInfo(first).absoluteFilePath()) == QDir::cleanPath(QFileInfo(second).absoluteFilePath()))
        return true;
    // The second test resolves symbolic links. The canonical path of a missing file is empty, so
    // without the isEmpty test two different missing files would count as the same.
    const QString a = QFileInfo(first).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(second).canonicalFilePath();
}

// Writes the staged card over (or as) the target, whole or not at all.
bool placeCard(const std::string& staged, const std::string& target, std::string& error)
{
    try {
        FileSource source(staged);
        AtomicFile out(target, AtomicFile::Mode::Private);
        std::vector<std::uint8_t> buffer(kCopyChunk);
        for (;;) {
            // Zero bytes mark the end, so a short last piece is still written: a card of 100000
            // bytes goes out as 65536 and then 34464. An error thrown on the way skips commit.
            const std::size_t n = readFully(source, buffer.data(), buffer.size());
            if (n == 0)
                break;
            out.write(buffer.data(), n);
        }
        out.commit();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// An entry that the restore extracts, as ExtractFiles selects without Recurse: no folder separator after
// the first character, and the card mask matches.
bool isCardEntry(std::string_view entryName)
{
    // The search starts at position 1, so a leading separator is tolerated: "/a.ovn" passes this
    // part and "sub/a.ovn" does not.
    return entryName.find_first_of("/\\", 1) == std::string_view::npos && WildcardMatch(entryName, kCardMask, true);
}

// A stored name (Windows-1252) holding a C0 control, DEL or one of the five bytes that stand for C1
// controls.
bool hasControlCharacter(std::string_view name)
{
    return std::any_of(name.begin(), name.end(), [](char byte) {
        // The test must follow the mapping to Unicode: byte 0x80 is the euro sign, U+20AC, and
        // passes, though as a raw number it would fall between 0x7F and 0x9F. The cast keeps bytes
        // above 0x7F from turning negative where char is signed.
        const char16_t c = cp1252::toUnicode(static_cast<unsigned char>(byte)).unicode();
        return c < 0x20 || (c >= 0x7F && c <= 0x9F);
    });
}

// Reads the archive's directory and holds it to the limits of a restore. A restored card's file is named
// by its entry's bytes, so two card entries clash only when their names are equal byte for byte.
RestoreError checkDirectory(const std::string& archive)
{
    try {
        ArchiveFile file = ArchiveFile::openRead(archive);
        TZFDirManager directory(file);
        if (!directory.ReadDirectory())
            return RestoreError::CannotDecompress;
        const TZFDirArray& entries = directory.Directory();
        if (entries.count() > kMaximumArchiveEntries)
            return RestoreError::TooManyEntries;
        // These views point at names held by the directory object and must not outlive it.
        std::vector<std::string_view> cards;
        for (std::size_t i = 0; i < entries.count(); ++i) {
            const TDirItem& item = entries.address(i);
            // Comes before the card test, so one such name refuses the archive even when its entry
            // would not be extracted.
            if (hasControlCharacter(item.name))
                return RestoreError::ControlCharacter;
            if (!isCardEntry(item.name))
                continue;
            // This is the size stated in the central directory, known before anything is
            // extracted.
            if (item.centralHeader.uncompressedSize > kMaximumCardBytes)
                return RestoreError::CardTooLarge;
            cards.push_back(item.name);
        }
        // Sorting brings equal names together, so comparing neighbours is enough. "A.ovn" and
        // "a.ovn" both stay; two entries "a.ovn" are refused, since extraction overwrites and the
        // later one would replace the first in staging.
        std::sort(cards.begin(), cards.end());
        if (std::adjacent_find(cards.begin(), cards.end()) != cards.end())
            return RestoreError::DuplicateCard;
        return RestoreError::None;
    } catch (const std::exception&) {
        return RestoreError::CannotDecompress;
    }
}

} // namespace

// The numbers must keep the same meaning as in CompressionLevelText, or the level shown would
// differ from the one used. Other values give nothing, and CreateBackup then sets no level.
std::optional<TZFCompressionLevel> CompressionLevelOf(int optionValue)
{
    switch (optionValue) {
    case 0:
        return clMax;
    case 1:
        return clFastest;
    case 2:
        return clNormal;
    case 3:
        return clNone;
    default:
        return std::nullopt;
    }
}

QString CompressionLevelText(const LanguageTable& language, int optionValue)
{
    switch (optionValue) {
    case 0:
        return language.text(352, QStringLiteral(" Massimo"));
    case 1:
        return language.text(353, QStringLiteral(" Veloce"));
    case 2:
        return language.text(354, QStringLiteral(" Normale"));
    case 3:
        return language.text(355, QStringLiteral(" Nessuno"));
    default:
        return {};
    }
}

// Uses the name of the folder holding the first card: "/home/cards/one.ovn" gives "cards". A card
// directly in the root folder gives an empty name.
QString DefaultArchiveName(const QString& firstCard)
{
    return QFileInfo(QFileInfo(firstCard).absolutePath()).fileName();
}

// An empty path stays empty rather than becoming the home folder, so the caller can still tell
// that nothing was entered. "old/cards" under home "/home/u" becomes "/home/u/old/cards".
QString ResolvePath(const QString& path, const QString& home)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir(home).filePath(path);
}

// The ending is added to the path as it stands, so the path is expected without one: "cards"
// becomes "cards.zip" or "cards.arj".
QString ArchiveFileName(const QString& path, bool zip)
{
    return path + (zip ? QStringLiteral(".zip") : QStringLiteral(".arj"));
}

bool EqualWithoutCase(const QString& first, const QString& second)
{
    return equalWithoutCase(first, second);
}

// Folders are ignored: "/a/One.ovn" and "/b/one.ovn" count as the same name. This matters because
// a backup stages its cards side by side in one folder.
bool SameCardName(const QString& first, const QString& second)
{
    return equalWithoutCase(QFileInfo(first).fileName(), QFileInfo(second).fileName());
}

// Returns the listed archives that exist and, on the way, removes lines whose file is gone as well
// as empty ones. Lines starting with "RECENT" stay in the options even when they name no file.
QStringList LoadRecentArchives(OptionsFile& options)
{
    QStringList existing;
    for (int n = OptionsFile::kTemplateLineCount; n < options.lineCount();) {
        const QString path = options.line(n);
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            // After a removal the next line has moved to index n, so n must not advance or that
            // line would be skipped. When removeLine fails, n does advance, which keeps the loop
            // from repeating forever.
            existing.append(path);
        } else if (!path.startsWith(QLatin1String("RECENT")) && options.removeLine(n)) {
            continue;
        }
        ++n;
    }
    return existing;
}

RecentOutcome AddRecentArchive(OptionsFile& options, const QString& archiveFile)
{
    // The comparison runs over the whole options file, not just the lines after the template, and
    // ignores case.
    for (const QString& line : options.lines()) {
        if (equalWithoutCase(line, archiveFile))
            return RecentOutcome::AlreadyListed;
    }
    return options.appendLine(archiveFile) ? RecentOutcome::Appended : RecentOutcome::NotStorable;
}

BackupResult CreateBackup(const BackupRequest& request, const StagingMaker& makeStaging, TZipForge& compressor)
{
    BackupResult result;
    std::string error;
    // An empty maker gives no folder, and the run ends with the Staging error and an empty system
    // text.
    const StagingFolder staging = makeStaging ? makeStaging(error) : nullptr;
    if (!staging) {
        result.error = BackupError::Staging;
        result.systemText = error;
        return result;
    }
    // Keeps the names as staged, to be looked up later in the finished archive.
    std::vector<std::string> staged;
    for (const QString& card : request.cards) {
        const std::string name = localPath(QFileInfo(card).fileName());
        if (name.empty() || !copyIntoStaging(localPath(card), *staging + "/" + name, error)) {
            result.error = BackupError::Staging;
            result.systemText = error;
            return result;
        }
        staged.push_back(name);
    }

    // The new archive is first written under a private name beside its target and takes the
    // target's name only once it is known to hold every card.
    const std::string target = localPath(request.archiveFile);
    const QFileInfo targetInfo(request.archiveFile);
    // For "/b/cards.zip" this is "/b/.cards.zip.XXXXXX". Staying in the target's folder keeps the
    // later rename within one directory.
    std::string pending =
        localPath(QDir(targetInfo.absolutePath()).filePath(QLatin1Char('.') + targetInfo.fileName())) + ".XXXXXX";
    // mkostemp replaces the six X in place, so pending holds the real name only after this call,
    // and the guard below must be built after it.
    const int fd = ::mkostemp(pending.data(), O_CLOEXEC);
    if (fd < 0) {
        result.error = BackupError::CannotArchive;
        return result;
    }
    ::close(fd);
    // From here on an early return deletes the unfinished archive, and an existing file under the
    // target's name stays as it was.
    RemoveOnExit removePending(pending);

    try {
        // The compressor may come from a restore, which leaves Recurse off and overwriting on;
        // fresh options undo that.
        compressor.Options() = TZFOptions{};
        compressor.SetFileName(pending);
        compressor.SetPassword(request.password);
        compressor.SetBaseDir(*staging);
        if (request.level)
            compressor.SetCompressionLevel(*request.level);
        compressor.OpenArchive(fmCreate);
        if (!compressor.AddFiles("*.*", 63, "")) {
            closeQuietly(compressor);
            result.error = BackupError::CannotArchive;
            return result;
        }
        // Closing stays inside the try, because an exception here also means that the archive is
        // not usable.
        compressor.CloseArchive();
    } catch (const std::exception&) {
        closeQuietly(compressor);
        result.error = BackupError::CannotArchive;
        return result;
    }

    const std::optional<std::vector<std::string>> entries = entryNames(pending);
    if (!entries) {
        result.error = BackupError::CannotArchive;
        return result;
    }
    for (std::size_t i = 0; i < staged.size(); ++i) {
        // Staged names are in the local encoding, entry names in Windows-1252, so they are
        // converted before the lookup. A name with no Windows-1252 form is reported as missing.
        const std::optional<std::string> entry = Utf8ToCp1252(staged[i]);
        if (!entry || std::find(entries->begin(), entries->end(), *entry) == entries->end())
            result.missing.append(fromLocal(staged[i]));
    }
    if (!result.missing.isEmpty()) {
        result.error = BackupError::MissingEntries;
        return result;
    }
    FileOps& ops = systemFileOps();
    // With each staged name found, the equal count rules out extra entries: 3 cards and 4 entries
    // are an error. The count is tested first, so in that case no rename is tried.
    if (entries->size() != staged.size() || ops.renameReplacing(pending, target) != 0) {
        result.error = BackupError::CannotArchive;
        return result;
    }
    // The pending name is gone after the rename, so the guard has nothing left to delete.
    removePending.release();
    // Until the folder is on disk a crash can bring the old archive back: that is no finished backup.
    if (ops.syncFolder(localPath(targetInfo.absolutePath())) != 0)
        result.error = BackupError::CannotArchive;
    // After a failed folder sync the result says CannotArchive although the new archive already
    // carries the target's name.
    return result;
}

RestoreResult RestoreBackup(const RestoreRequest& request, const StagingMaker& makeStaging, TZipForge& compressor,
                            const ReplaceQuestion& ask)
{
    RestoreResult result;
    if (request.folder.trimmed().isEmpty()) {
        result.error = RestoreError::NoFolder;
        return result;
    }
    if (!QFileInfo(request.folder).isDir()) {
        result.error = RestoreError::MissingFolder;
        return result;
    }
    // Comes before staging and extraction, so a refused archive costs no more than reading its
    // directory.
    result.error = checkDirectory(localPath(request.archiveFile));
    if (result.error != RestoreError::None)
        return result;
    std::string error;
    const StagingFolder staging = makeStaging ? makeStaging(error) : nullptr;
    if (!staging) {
        result.error = RestoreError::Staging;
        result.systemText = error;
        return result;
    }

    // Everything is decrypted and checked in the private folder first: a wrong password or a damaged
    // entry leaves every card of the target folder as it was.
    try {
        TZFOptions options;
        options.Recurse = false; // entries inside folders are not cards of this wizard
        options.OverwriteMode = omAlways;
        compressor.Options() = options;
        compressor.SetNoQuestions(true);
        compressor.SetFileName(localPath(request.archiveFile));
        compressor.SetPassword(request.password);
        compressor.SetBaseDir(*staging);
        compressor.OpenArchive(fmOpenRead);
        const TZFExtractResult extracted = compressor.ExtractFiles(kCardMask, 63, "");
        compressor.CloseArchive();
        // One card that fails to extract fails the whole restore, including the cards that came
        // out well.
        if (!extracted.allExtracted()) {
            result.error = RestoreError::CannotDecompress;
            return result;
        }
    } catch (const std::exception&) {
        closeQuietly(compressor);
        result.error = RestoreError::CannotDecompress;
        return result;
    }

    const std::vector<std::string> cards = regularFilesIn(*staging);
    // An archive without a matching card ends here as CannotDecompress, not as a successful
    // restore of nothing.
    if (cards.empty()) {
        result.error = RestoreError::CannotDecompress;
        return result;
    }
    // Has three states: empty means ask for each existing card, true or false is an answer given
    // for the rest.
    std::optional<bool> replaceAll;
    for (const std::string& name : cards) {
        const QString target = QDir(request.folder).filePath(fromLocal(name));
        // Tested before the question, so the user is not asked about the open card; it is listed
        // in openCard and left alone.
        if (sameFile(target, request.openCard)) {
            result.openCard.append(target);
            continue;
        }
        const QFileInfo existing(target);
        // exists() follows links and is false for one whose target is missing; isSymLink makes
        // such a link count as an existing card too.
        if (existing.exists() || existing.isSymLink()) {
            if (existing.isDir()) {
                // Stopping here or at a failed placeCard undoes nothing: cards placed earlier in
                // the loop stay, and restored still lists them.
                result.error = RestoreError::CannotDecompress;
                return result;
            }
            bool replace = false;
            if (replaceAll) {
                replace = *replaceAll;
            } else {
                // Without a question to ask, an existing card is kept.
                switch (ask ? ask(target) : ReplaceAnswer::No) {
                case ReplaceAnswer::Yes:
                    replace = true;
                    break;
                case ReplaceAnswer::No:
                    break;
                case ReplaceAnswer::YesToAll:
                    replace = true;
                    // With a, b and c all present, Yes for a and YesToAll for b replaces c without
                    // asking.
                    replaceAll = true;
                    break;
                case ReplaceAnswer::NoToAll:
                    // This card is kept because replace is still false. Later cards that do not
                    // exist yet are still placed, since replaceAll is consulted just for existing
                    // ones.
                    replaceAll = false;
                    break;
                }
            }
            if (!replace) {
                result.kept.append(target);
                continue;
            }
        }
        if (!placeCard(*staging + "/" + name, localPath(target), error)) {
            result.error = RestoreError::CannotDecompress;
            result.systemText = error;
            return result;
        }
        result.restored.append(target);
    }
    return result;
}

} // namespace tarvonel::backup
