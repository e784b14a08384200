#pragma once

#include "archive/ArchiveFile.h"
#include "archive/EntryNames.h"
#include "archive/OwnFormatReader.h"
#include "archive/ZipDirectory.h"
#include "archive/ZipEntryCoder.h"
#include "platform/RandomSource.h"
#include "platform/SecureString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvonel {

enum TZFCompressionLevel { clNone = 0, clFastest = 1, clNormal = 2, clMax = 3 };
enum TZFProgressPhase { ppStart = 0, ppProcess = 1, ppEnd = 2 };
enum TZFOverwriteMode { omPrompt = 0, omAlways = 1, omNever = 2, omIfNewer = 3, omIfOlder = 4 };

struct TZFOptions
{
    TZFStorePathMode StorePath = spRelativePath;
    bool Recurse = true; // AddFiles scans subfolders; off: ExtractFiles skips names with folders
    TZFOverwriteMode OverwriteMode = omAlways;
    bool CreateDirs = true; // off: every file goes straight into BaseDir
    bool ReplaceReadOnly = true;
    bool SetAttributes = true; // the read-only bit of an entry makes its file read-only
    std::uint16_t SearchAttr = 63;
};

// Answers to the overwrite question.
enum TZFOverwriteAnswer { oaYes, oaNo, oaYesToAll, oaNoToAll };

// File names handed to the events are entry names (Windows-1252) or paths on disk (UTF-8), as said.
using TZFFileProgressEvent = std::function<void(const std::string& fileName, double progress,
                                                TZFProcessOperation operation, TZFProgressPhase phase, bool& cancel)>;
using TZFProgressEvent =
    std::function<void(double progress, TZFProcessOperation operation, TZFProgressPhase phase, bool& cancel)>;
// Asked in omPrompt mode before an existing file is replaced: its path and the entry's name.
using TZFConfirmOverwriteEvent =
    std::function<TZFOverwriteAnswer(const std::string& existingPath, const std::string& entryName)>;
// Asked when the password does not fit an encrypted entry; newPassword starts as the one tried.
using TZFOnPasswordEvent = std::function<void(const std::string& entryName, SecureString& newPassword, bool& skipFile)>;

enum class TZFSkipReason {
    PasswordCancelled, // the password question was cancelled (or nobody could be asked)
    UnsafeName,        // the name would lead out of BaseDir, or through a symlink
    NotOverwritten,    // the overwrite mode or the overwrite question kept the existing file
    ReadOnlyTarget,    // the existing file is read-only and ReplaceReadOnly is off
};

struct TZFSkippedEntry
{
    std::string name;
    TZFSkipReason reason;
};

// What ExtractFiles did: callers tell "all extracted" from "some skipped" or "cancelled".
struct TZFExtractResult
{
    std::size_t extracted = 0;
    std::vector<TZFSkippedEntry> skipped;
    bool cancelled = false;
    bool allExtracted() const { return skipped.empty() && !cancelled; }
};

constexpr std::uint16_t fmOpenRead = 0;
constexpr std::uint16_t fmCreate = 0xFFFF;

// The ZIP archive component: makes archives from the files of a folder and extracts archives into
// a folder. Callers set FileName, Password and BaseDir, then OpenArchive, one AddFiles or
// ExtractFiles, and CloseArchive.
//
// A new archive (create mode) is written under a hidden temporary name beside FileName and renamed
// over it only by a successful CloseArchive, after the last AddFiles succeeded; destroying the
// component without CloseArchive, or after a failed AddFiles, leaves any old file untouched.
// An existing archive is opened for reading only.
class TZFBaseArchiver
{
public:
    virtual ~TZFBaseArchiver();
    TZFBaseArchiver(const TZFBaseArchiver&) = delete;
    TZFBaseArchiver& operator=(const TZFBaseArchiver&) = delete;

    // Name of the component, put in front of the texts of its exceptions.
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    TZFCompressionLevel CompressionLevel() const { return m_compressionLevel; }
    std::uint8_t CompressionMode() const { return m_compressionMode; }
    // Modes 0, 1, 6, 9 for clNone, clFastest, clNormal, clMax.
    void SetCompressionLevel(TZFCompressionLevel level);
    // 0-9; above 9 raises code 5.
    void SetCompressionMode(std::uint8_t mode);
    std::string CurrentVersion() const { return "1.00 Beta"; }

    // Windows-1252 bytes; empty = none. Setting it drops a password typed into the question.
    const SecureString& Password() const { return m_password; }
    void SetPassword(std::string_view password);
    const std::string& FileName() const { return m_fileName; }
    void SetFileName(std::string fileName) { m_fileName = std::move(fileName); }
    // Folder that AddFiles scans and ExtractFiles writes into; empty = the current folder.
    const std::string& BaseDir() const { return m_baseDir; }
    void SetBaseDir(std::string baseDir) { m_baseDir = std::move(baseDir); }
    TZFOptions& Options() { return m_options; }
    const TZFOptions& Options() const { return m_options; }
    // Files matching any of these masks are stored at mode 0.
    void SetNoCompressionMasks(std::vector<std::string> masks) { m_noCompressionMasks = std::move(masks); }

    void SetOnFileProgress(TZFFileProgressEvent handler) { m_onFileProgress = std::move(handler); }
    void SetOnOverallProgress(TZFProgressEvent handler) { m_onOverallProgress = std::move(handler); }
    void SetOnConfirmOverwrite(TZFConfirmOverwriteEvent handler) { m_onConfirmOverwrite = std::move(handler); }
    void SetOnPassword(TZFOnPasswordEvent handler) { m_onPassword = std::move(handler); }
    // For unattended extraction (the update program's installation): a password that does not fit
    // fails the entry with code 8 instead of asking, or skipping it when nobody can be asked.
    void SetNoQuestions(bool noQuestions) { m_noQuestions = noQuestions; }
    bool NoQuestions() const { return m_noQuestions; }
    // The clock that times the delay before an encrypted own-format entry's first password test.
    void SetClock(MonotonicClock clock) { m_clock = std::move(clock); }

    bool IsOpen() const { return m_open; }

    // fmCreate starts a new, empty archive; any other mode opens FileName for reading. Raises code
    // 10 for an empty FileName, 12 for a missing file, 8 for a file that is no archive or whose
    // directory is damaged; IoError when the file cannot be opened or created.
    void OpenArchive(std::uint16_t mode);
    // Publishes a new archive (an empty one is the 22-byte end record) and closes; wipes a password
    // typed into the question. Throws IoError when the new archive cannot be put in place.
    void CloseArchive();

    // Adds the matching files of BaseDir (see MatchesFileMask) and writes the archive. Any error
    // rolls the archive back to its state before the call and is raised again; false when a
    // progress handler cancelled (also rolled back). Files that ZIP without Zip64 cannot hold
    // (4 GiB, 65535 entries, names outside Windows-1252) raise code 23.
    bool AddFiles(const std::string& fileMask, std::uint16_t searchAttr, const std::string& exclusionMask);
    // Extracts the matching entries below BaseDir. A damaged entry raises code 8 after the entries
    // before it were extracted; the old file of a failed, skipped or cancelled entry stays as it was.
    TZFExtractResult ExtractFiles(const std::string& fileMask, std::uint16_t searchAttr,
                                  const std::string& exclusionMask);

    // Decodes entry index of an open archive into output; Ok only when the whole entry came out with
    // its size and CRC. An index outside the directory raises the item-index error.
    DecodeStatus ExtractItemToStream(std::size_t index, ByteSink& output);

    void BeginUpdate();
    // False when the batch was cancelled.
    bool EndUpdate();
    void CancelUpdate();

protected:
    explicit TZFBaseArchiver(RandomSource& random);

    // Sets the method of new entries: none (0xFFFF) here, the base class writing headers only.
    virtual void UpdateCompressionMethod();
    void SetEntryMethod(std::uint16_t method) { m_entryMethod = method; }

    // Entries of any method but 0 and 8 hold the component's own block format (OwnFormatReader.h).
    virtual DecodeStatus ReadOwnFormatEntry(const ArchiveFile& archive, std::uint64_t dataPosition,
                                            const TDirItem& item, EntryOutput& output);

private:
    bool CommitUpdate();
    void RollBack(std::uint64_t start) noexcept;
    void CollectFiles(const std::vector<std::string>& masks, const std::vector<std::string>& exclusions,
                      std::uint16_t searchAttr);
    void ScanFolder(const std::string& folder, const std::string& base, const std::vector<std::string>& masks,
                    const std::vector<std::string>& exclusions, std::uint16_t searchAttr, int depth);
    void AddEntry(const std::string& path, const std::string& base, bool folder);
    void WriteNewEntry(std::size_t index, std::uint64_t& position);

    void SelectEntries(const std::string& fileMask, std::uint16_t searchAttr, const std::string& exclusionMask);
    void ExtractItemToFile(std::size_t index, TZFExtractResult& result);
    DecodeStatus DecodeEntry(std::size_t index, ByteSink& output);
    PasswordAnswer PromptArchivePassword(const std::string& entryName);
    const SecureString& ReadPassword() const { return m_hasTypedPassword ? m_typedPassword : m_password; }

    bool FileProgress(const std::string& fileName, double progress, TZFProcessOperation operation,
                      TZFProgressPhase phase);
    bool OverallProgress(double fileFraction, TZFProcessOperation operation, TZFProgressPhase phase);
    void ResetClosed() noexcept;

    RandomSource& m_random;
    std::string m_name;
    TZFCompressionLevel m_compressionLevel = clFastest;
    std::uint8_t m_compressionMode = 1;
    SecureString m_password;
    SecureString m_typedPassword;
    bool m_hasTypedPassword = false;
    std::string m_fileName;
    std::string m_baseDir;
    TZFOptions m_options;
    std::vector<std::string> m_noCompressionMasks;
    TZFFileProgressEvent m_onFileProgress;
    TZFProgressEvent m_onOverallProgress;
    TZFConfirmOverwriteEvent m_onConfirmOverwrite;
    TZFOnPasswordEvent m_onPassword;
    bool m_noQuestions = false;
    MonotonicClock m_clock = [] { return std::chrono::steady_clock::now(); };

    bool m_open = false;
    bool m_createMode = false;
    ArchiveFile m_file;
    std::unique_ptr<TZFDirManager> m_dir;
    int m_depth = 0;
    std::uint16_t m_entryMethod = 0xFFFF;
    std::uint64_t m_dataEnd = 0; // where the next new entry goes (the directory follows)
    bool m_directoryWritten = false;
    bool m_lastWriteFailed = false;
    std::size_t m_entriesDone = 0;
    std::size_t m_entriesToDo = 0;
};

// The component that also writes entry data: deflate (method 8) at every compression mode.
class TZipForge : public TZFBaseArchiver
{
public:
    explicit TZipForge(RandomSource& random = systemRandom());

protected:
    void UpdateCompressionMethod() override;
};

} // namespace tarvonel
