#pragma once

#include "archive/ZipForge.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvonel {
class LanguageTable;
class OptionsFile;
} // namespace tarvonel

namespace tarvonel::backup {

// Options line 98: 0 maximum, 1 fastest, 2 normal, 3 none. Any other value leaves the component at
// its own level (nothing).
std::optional<TZFCompressionLevel> CompressionLevelOf(int optionValue);
// " Massimo", " Veloce", " Normale", " Nessuno"; a null text outside 0 to 3.
QString CompressionLevelText(const LanguageTable& language, int optionValue);

// The archive name the wizard proposes for the chosen cards: the name of the folder that holds the
// first card; empty for a card in "/".
QString DefaultArchiveName(const QString& firstCard);
// A relative archive path (or folder) lies in the user's home folder; an absolute one stays as it is.
QString ResolvePath(const QString& path, const QString& home);
// The archive's file name: the path followed by ".zip" or, for the "RAR" choice, ".arj" (the
// content is ZIP either way).
QString ArchiveFileName(const QString& path, bool zip);
// The one rule of comparing without case (Windows-1252 letters of both cases fold together).
bool EqualWithoutCase(const QString& first, const QString& second);
// Two cards whose file names are equal without regard to case would be one entry of the archive.
bool SameCardName(const QString& first, const QString& second);

// The recent backup archives: the options lines after the fixed ones. LoadRecentArchives drops each
// line whose file no longer exists (a line beginning "RECENT" stays) and gives the paths that exist,
// in order; the caller saves the lines.
QStringList LoadRecentArchives(OptionsFile& options);
enum class RecentOutcome { Appended, AlreadyListed, NotStorable };
// Appends the archive's full name unless a line equals it without regard to case. A name with a
// line break, or one Windows-1252 cannot hold, is not appended (the options file must stay one
// line per setting and writable).
RecentOutcome AddRecentArchive(OptionsFile& options, const QString& archiveFile);

// A private folder (0700) for one run under the staging folder, removed with all it holds when the
// last holder goes; nullptr, with the system's text, when it cannot be made.
using StagingFolder = std::shared_ptr<const std::string>;
using StagingMaker = std::function<StagingFolder(std::string& error)>;

enum class BackupError {
    None,
    Staging,        // no private staging folder, or a card could not be copied into it
    CannotArchive,  // the archive could not be written or put in place
    MissingEntries, // a chosen card is not an entry of the archive written
};

struct BackupResult
{
    BackupError error = BackupError::None;
    QStringList missing;    // MissingEntries: the cards' file names
    std::string systemText; // Staging: why
    explicit operator bool() const { return error == BackupError::None; }
};

struct BackupRequest
{
    QStringList cards;         // full paths, of distinct file names
    QString archiveFile;       // full path with its extension
    std::string_view password; // Windows-1252; empty: no password
    std::optional<TZFCompressionLevel> level;
};

// Copies the cards into a fresh staging folder (files 0600), archives exactly those copies under
// their bare names and checks that every card is an entry of the new archive before it replaces any
// old archive of that name; on every failure the old archive stays byte-identical. The staging
// folder is gone when this returns. The component keeps the caller's progress handler.
BackupResult CreateBackup(const BackupRequest& request, const StagingMaker& makeStaging, TZipForge& compressor);

enum class ReplaceAnswer { Yes, No, YesToAll, NoToAll };
// Asked before an existing card of the target folder is replaced: that card's path.
using ReplaceQuestion = std::function<ReplaceAnswer(const QString& existingCard)>;

// The limits a restore holds an archive to before anything of it is extracted. Its card entries are the
// bare ones (no folder) whose names end ".ovn" in any case.
constexpr std::size_t kMaximumArchiveEntries = 10000;
constexpr std::uint64_t kMaximumCardBytes = 64 * 1024 * 1024; // a card entry's size in the directory

enum class RestoreError {
    None,
    NoFolder,         // the target folder is empty
    MissingFolder,    // the target folder does not exist (or is no folder)
    Staging,          // no private staging folder
    CannotDecompress, // the archive does not open, an entry does not extract, no card in it, a card not written
    TooManyEntries,   // the archive has more than kMaximumArchiveEntries entries
    CardTooLarge,     // a card entry is larger than kMaximumCardBytes
    DuplicateCard,    // two card entries of one name, byte for byte (as the cards' files would be named)
    ControlCharacter, // an entry's name holds a control character
};

struct RestoreResult
{
    RestoreError error = RestoreError::None;
    QStringList restored; // cards written into the folder
    QStringList kept;     // existing cards the answers kept
    QStringList openCard; // the card open in the main window, never replaced
    std::string systemText;
    explicit operator bool() const { return error == RestoreError::None; }
};

struct RestoreRequest
{
    QString archiveFile;
    QString folder; // absolute
    std::string_view password;
    QString openCard; // the main window's card path, empty when none
};

// Extracts the archive's card entries into a fresh staging folder; only when every one of them extracted
// does it place them into the folder, asking before each existing card is replaced and never replacing
// the open card. Each card is written whole (0600) or not at all. An archive that breaks a limit above is
// refused from its directory, before the staging folder is made.
RestoreResult RestoreBackup(const RestoreRequest& request, const StagingMaker& makeStaging, TZipForge& compressor,
                            const ReplaceQuestion& ask);

} // namespace tarvonel::backup
