/*
 * Writes and unpacks ZIP archives around an in-memory directory of entries. Adding runs in
 * batches: the outermost BeginUpdate takes a snapshot of the directory, a folder scan appends
 * entries marked as changed, and the matching EndUpdate codes their data into the file with the
 * directory after it. A batch that fails or is cancelled is undone from the snapshot. Closing a
 * new archive publishes it unless the last write failed. Extraction selects entries by mask and
 * attributes, walks their folders below the base folder, and checks size and CRC-32 before it
 * finishes an output file.
 */
#include "archive/ZipForge.h"

#include "archive/ArchiveError.h"
#include "archive/PathSafety.h"
#include "archive/WildcardMatch.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

namespace tarvonel {

using namespace zip;

namespace {

// Largest value of the 32-bit size and offset fields, 4,294,967,295. A source of exactly that many
// bytes is still accepted, one byte more is refused.
constexpr std::uint64_t kMaxField = 0xFFFFFFFFu;
// Attributes that keep an entry out of a selection unless the caller's searchAttr names them.
// Read-only and archive are not among them, so those two have no say in which entries are
// extracted.
constexpr std::uint32_t kAttrFilter = kAttrHidden | kAttrSystem | kAttrVolume | kAttrFolder;
// Deeper folders than this are not scanned: no mask can reach them, and a runaway tree must not
// exhaust the stack.
constexpr int kMaxScanDepth = 256;

// Tells files apart by what they are rather than by path, so that a hard link or a second route to
// the same file compares equal. Both fields are needed, because inode numbers are unique only
// within one device.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Reads all the names and closes the folder before returning, so the recursive scan holds no
// folder handle open while it goes deeper.
std::vector<std::string> listFolder(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        throw IoError("Cannot read folder " + folder);
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; errno tells the two apart only if it
    // was cleared beforehand.
    errno = 0;
    while (const dirent* item = ::readdir(dir)) {
        // Dot names are left out: ".", ".." and every hidden file or folder.
        if (item->d_name[0] != '.')
            names.emplace_back(item->d_name);
    }
    // Taken before closedir, which may change errno itself.
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        throw IoError("Cannot read folder " + folder);
    // readdir gives no fixed order. Sorting makes the order of the entries in the archive depend
    // on the names alone.
    std::sort(names.begin(), names.end());
    return names;
}

bool hasWildcard(std::string_view mask)
{
    return mask.find_first_of("*?") != std::string_view::npos;
}

bool nameMatches(std::string_view name, std::string_view mask)
{
    return hasWildcard(mask) ? WildcardMatch(name, mask, true) : SameName(name, mask, true);
}

std::string forwardSlashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Either sign is enough: the folder attribute or a trailing slash of either kind. The name must
// not be empty, since its last character is read.
bool isFolderEntry(const TDirItem& item)
{
    return (item.centralHeader.externalAttributes & kAttrFolder) != 0 || item.name.back() == '/' ||
           item.name.back() == '\\';
}

} // namespace

TZFBaseArchiver::TZFBaseArchiver(RandomSource& random) : m_random(random)
{
    // While the base constructor runs, this call reaches the base version even if a derived class
    // overrides it. That is why the TZipForge constructor makes the same call again.
    UpdateCompressionMethod();
}

TZFBaseArchiver::~TZFBaseArchiver()
{
    // Not CloseArchive: a new archive that was never closed is not published.
    ResetClosed();
    m_password.wipe();
}

void TZFBaseArchiver::UpdateCompressionMethod()
{
    m_entryMethod = 0xFFFF;
}

// Handles entries whose method is neither stored nor deflate, on behalf of DecodeEntry. The hooks
// capture locals by reference, so they must not be used after this call returns.
DecodeStatus TZFBaseArchiver::ReadOwnFormatEntry(const ArchiveFile& archive, std::uint64_t dataPosition,
                                                 const TDirItem& item, EntryOutput& output)
{
    const CentralHeader& central = item.centralHeader;
    OwnFormatHooks hooks;
    // The written return type keeps this a reference; a deduced one would hand out a copy of the
    // password.
    hooks.password = [this]() -> const SecureString& { return ReadPassword(); };
    hooks.askPassword = [&] { return PromptArchivePassword(item.name); };
    hooks.progress = [&](std::uint64_t done, std::uint64_t) {
        const double fraction =
            central.compressedSize == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(central.compressedSize);
        // The && means that once the file handler cancels, the overall handler is not called for
        // this chunk.
        return FileProgress(item.name, fraction * 100.0, item.operation, ppProcess) &&
               OverallProgress(fraction, item.operation, ppProcess);
    };
    hooks.clock = m_clock;
    // The namespace has to be spelled out, because inside the class the plain name finds this
    // member function first.
    return tarvonel::ReadOwnFormatEntry(archive, dataPosition, central.compressedSize, output, hooks);
}

void TZFBaseArchiver::SetCompressionLevel(TZFCompressionLevel level)
{
    static constexpr std::uint8_t kModes[] = {0, 1, 6, 9};
    m_compressionLevel = level;
    // The mask keeps the index within the four modes even for a value cast from outside the
    // enumeration.
    m_compressionMode = kModes[static_cast<int>(level) & 3];
    UpdateCompressionMethod();
}

// Keeps the exact zlib level and derives the nearest named level from it: 0 is none, 1 to 3
// fastest, 4 to 6 normal, 7 to 9 max. Mode 5, for example, reports clNormal but still compresses
// with 5, whereas SetCompressionLevel would pick a mode from its own table.
void TZFBaseArchiver::SetCompressionMode(std::uint8_t mode)
{
    if (mode > 9)
        throw EZFException(zferr::InvalidCompressionMode);
    m_compressionMode = mode;
    m_compressionLevel = mode == 0 ? clNone : mode <= 3 ? clFastest : mode <= 6 ? clNormal : clMax;
    UpdateCompressionMethod();
}

// Applies to entries added from now on, as AddEntry copies the password into each entry. An answer
// typed at an earlier prompt is dropped, so it can't outlive the password it stood in for.
void TZFBaseArchiver::SetPassword(std::string_view password)
{
    m_password = SecureString(password);
    m_typedPassword.wipe();
    m_hasTypedPassword = false;
}

// Returns to the closed state without publishing anything, which makes it the way out after a
// failure as well as the last step of a normal close. The directory manager was built on m_file,
// so it goes before the file is closed.
void TZFBaseArchiver::ResetClosed() noexcept
{
    m_open = false;
    m_createMode = false;
    m_depth = 0;
    m_dir.reset();
    m_file.close();
    m_typedPassword.wipe();
    m_hasTypedPassword = false;
}

void TZFBaseArchiver::OpenArchive(std::uint16_t mode)
{
    const bool create = mode == fmCreate;
    // Checked before CloseArchive, so a blank or missing file name leaves the archive that is open
    // now untouched. Failures of stat other than a missing file are left for openRead to report.
    if (!create) {
        if (m_fileName.empty())
            throw EZFException(zferr::BlankFileName, m_name);
        struct stat st
        {
        };
        if (::stat(m_fileName.c_str(), &st) != 0 && errno == ENOENT)
            throw EZFException(zferr::FileNotFound, m_name, m_fileName);
    }
    CloseArchive();

    ArchiveFile file = create ? ArchiveFile::createPending(m_fileName) : ArchiveFile::openRead(m_fileName);
    m_file = std::move(file);
    m_dir = std::make_unique<TZFDirManager>(m_file);
    if (!create && !m_dir->ReadDirectory()) {
        ResetClosed();
        throw EZFException(zferr::InvalidCheckSum, m_name);
    }
    // Set only after the directory has been read, so the methods that test m_open can't run on a
    // half-opened archive.
    m_open = true;
    m_createMode = create;
    // m_dataEnd is where entry data stops and the next batch begins. A new archive starts at 0 and
    // moves it forward with each committed batch.
    m_dataEnd = create ? 0 : m_file.size();
    m_directoryWritten = false;
    m_lastWriteFailed = false;
}

void TZFBaseArchiver::CloseArchive()
{
    if (!m_open)
        return;
    // After a failed or cancelled AddFiles the new archive is dropped instead of published. A
    // later AddFiles that succeeds clears the flag again.
    if (m_createMode && !m_lastWriteFailed) {
        try {
            // No batch has been committed, so the directory goes at offset 0 and the result is an
            // archive without entries.
            if (!m_directoryWritten)
                m_dir->WriteDirectory(0, m_name, m_fileName);
            m_file.publish();
        } catch (...) {
            ResetClosed();
            throw;
        }
    }
    ResetClosed();
}

// Returns false when the handler asks to cancel. Without a handler the work goes on.
bool TZFBaseArchiver::FileProgress(const std::string& fileName, double progress, TZFProcessOperation operation,
                                   TZFProgressPhase phase)
{
    bool cancel = false;
    if (m_onFileProgress)
        m_onFileProgress(fileName, progress, operation, phase, cancel);
    return !cancel;
}

bool TZFBaseArchiver::OverallProgress(double fileFraction, TZFProcessOperation operation, TZFProgressPhase phase)
{
    bool cancel = false;
    if (m_onOverallProgress) {
        double progress = phase == ppStart ? 0.0 : 100.0;
        // Each entry counts the same whatever its size. Halfway through the third of four entries,
        // two are done, so the result is (0.5 + 2) / 4 * 100 = 62.5. The test for zero avoids a
        // division by zero.
        if (phase == ppProcess && m_entriesToDo > 0)
            progress = (fileFraction + static_cast<double>(m_entriesDone)) / static_cast<double>(m_entriesToDo) * 100.0;
        m_onOverallProgress(progress, operation, phase, cancel);
    }
    return !cancel;
}

// Writing

bool TZFBaseArchiver::AddFiles(const std::string& fileMask, std::uint16_t searchAttr, const std::string& exclusionMask)
{
    if (!m_open)
        throw EZFException(zferr::ArchiveNotOpen, m_name);
    if (!m_createMode)
        throw IoError("Stream write error");
    BeginUpdate();
    try {
        CollectFiles({fileMask}, {exclusionMask}, searchAttr);
        const bool written = EndUpdate();
        m_lastWriteFailed = !written;
        return written;
    } catch (...) {
        // Sets the depth to 0, so an error here also abandons any outer batch along with the
        // entries it had collected. If CommitUpdate threw, it has already rolled back and this
        // changes nothing more.
        CancelUpdate();
        m_lastWriteFailed = true;
        throw;
    }
}

void TZFBaseArchiver::BeginUpdate()
{
    if (!m_open)
        throw EZFException(zferr::ArchiveNotOpen, m_name);
    // Only the outermost call does this. Clearing the flags first means CommitUpdate writes just
    // the entries added in this batch, and the snapshot is what CancelUpdate and RollBack return
    // to.
    if (m_depth == 0) {
        TZFDirArray& directory = m_dir->Directory();
        for (std::size_t i = 0; i < directory.count(); ++i)
            directory.address(i).changed = false;
        m_dir->Snapshot() = directory;
    }
    ++m_depth;
}

bool TZFBaseArchiver::EndUpdate()
{
    if (m_depth == 0)
        return true;
    if (m_depth > 1) {
        --m_depth;
        return true;
    }
    return CommitUpdate();
}

void TZFBaseArchiver::CancelUpdate()
{
    if (m_depth > 0 && m_dir)
        m_dir->Directory() = m_dir->Snapshot();
    m_depth = 0;
}

void TZFBaseArchiver::CollectFiles(const std::vector<std::string>& masks, const std::vector<std::string>& exclusions,
                                   std::uint16_t searchAttr)
{
    const std::string base = FullFolderPath(m_baseDir);
    struct stat st
    {
    };
    // stat follows links, so the base folder may itself be a symlink to a folder. Below it the
    // scan uses lstat and takes no links.
    if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw IoError("Cannot read folder " + base);
    ScanFolder(base, base, masks, exclusions, searchAttr, 0);
}

void TZFBaseArchiver::ScanFolder(const std::string& folder, const std::string& base,
                                 const std::vector<std::string>& masks, const std::vector<std::string>& exclusions,
                                 std::uint16_t searchAttr, int depth)
{
    // The archive never takes itself in: neither the file being written nor the one it replaces.
    std::vector<FileIdentity> self{{m_file.device(), m_file.inode()}};
    struct stat target
    {
    };
    // Fails when no file of that name exists yet; the pending file is then the one identity to
    // leave out.
    if (::stat(m_fileName.c_str(), &target) == 0)
        self.push_back({static_cast<std::uint64_t>(target.st_dev), static_cast<std::uint64_t>(target.st_ino)});

    for (const std::string& name : listFolder(folder)) {
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        struct stat st
        {
        };
        // A name that has vanished since the folder was listed, or can't be examined, is passed
        // over without an error.
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        // Symlinks, devices, FIFOs and sockets are never archived.
        const bool isFolder = S_ISDIR(st.st_mode);
        if (!isFolder && !S_ISREG(st.st_mode))
            continue;
        if (isFolder && (searchAttr & kAttrFolder) == 0)
            continue;
        // Goes down before the masks are tried, so files inside a folder that matches no mask are
        // still found. It also places the contents of a folder ahead of the folder's own entry.
        if (isFolder && m_options.Recurse && depth < kMaxScanDepth)
            ScanFolder(path, base, masks, exclusions, searchAttr, depth + 1);
        const FileIdentity identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        if (std::find(self.begin(), self.end(), identity) != self.end())
            continue;
        const auto matches = [&](const std::string& mask) {
            // An empty mask matches nothing: as an exclusion it excludes no file, as a file mask
            // it adds none.
            return !mask.empty() && MatchesFileMask(path, mask, base);
        };
        if (std::any_of(masks.begin(), masks.end(), matches) &&
            std::none_of(exclusions.begin(), exclusions.end(), matches))
            AddEntry(path, base, isFolder);
    }
}

// Appends a directory entry but writes no data; WriteNewEntry does that when the batch is
// committed. Password and compression mode are copied into the entry, so changing them later in
// the batch affects only entries added afterwards.
void TZFBaseArchiver::AddEntry(const std::string& path, const std::string& base, bool folder)
{
    std::string stored = StoredEntryName(path, base, m_options.StorePath);
    if (stored.empty())
        return;
    // WriteNewEntry recognises a folder by this slash alone and opens no source for it, so it must
    // be added before the name is converted and measured.
    if (folder)
        stored += '/';
    // The stored name is Windows-1252. A character it lacks, or a name over 65,535 bytes, which
    // the 16-bit length field can't hold, stops the batch instead of storing an altered name.
    const auto name = Utf8ToCp1252(stored);
    if (!name || name->size() > 0xFFFF)
        throw EZFException(zferr::CannotStoreFile, m_name, path);

    struct stat st
    {
    };
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && !folder && static_cast<std::uint64_t>(st.st_size) > kMaxField)
        throw EZFException(zferr::CannotStoreFile, m_name, path);

    TDirItem item;
    CentralHeader& h = item.centralHeader;
    h.flags = m_password.empty() ? 0 : kFlagEncrypted;
    h.method = m_entryMethod;
    const std::uint32_t when = dosDateTime(exists ? st.st_mtime : std::time(nullptr));
    // The packed value has the date in its upper half and the time in its lower: 0x12345678 would
    // give date 0x1234 and time 0x5678.
    h.date = static_cast<std::uint16_t>(when >> 16);
    h.time = static_cast<std::uint16_t>(when & 0xFFFF);
    // Placeholder until WriteNewEntry knows the real CRC.
    h.crc32 = 0xFFFFFFFFu;
    if (exists)
        h.externalAttributes =
            (folder ? kAttrFolder : kAttrArchive) | ((st.st_mode & S_IWUSR) == 0 ? kAttrReadOnly : 0);
    h.nameLength = static_cast<std::uint16_t>(name->size());
    item.name = *name;
    item.changed = true;
    item.password = m_password;
    item.sourcePath = path;
    item.compressionMode = m_compressionMode;
    // One matching mask is enough to store the file uncompressed, whatever the mode set for the
    // archive.
    for (const std::string& mask : m_noCompressionMasks) {
        if (!mask.empty() && MatchesFileMask(path, mask, base))
            item.compressionMode = 0;
    }
    item.operation = poAdd;
    m_dir->Directory().add(std::move(item));
}

// Writes the changed entries from m_dataEnd on, then the directory. Returns false on cancel and
// throws on failure; in both cases the directory in memory is back at the snapshot. The depth is
// cleared first, so the batch is over however this ends.
bool TZFBaseArchiver::CommitUpdate()
{
    m_depth = 0;
    TZFDirArray& directory = m_dir->Directory();
    m_entriesDone = 0;
    m_entriesToDo = 0;
    for (std::size_t i = 0; i < directory.count(); ++i)
        m_entriesToDo += directory.address(i).changed ? 1 : 0;

    // New entries are only ever appended, so every entry before them is already in place and the
    // batch starts where the directory was.
    const std::uint64_t start = m_dataEnd;
    // Nothing has been written yet, so restoring the directory in memory is enough and the file
    // needs no rollback.
    if (!OverallProgress(0, poAdd, ppStart)) {
        directory = m_dir->Snapshot();
        return false;
    }
    try {
        // Cuts off the directory of an earlier batch, which sits exactly where the new entries go.
        m_file.truncate(start);
        std::uint64_t position = start;
        for (std::size_t i = 0; i < directory.count(); ++i) {
            if (!directory.address(i).changed)
                continue;
            WriteNewEntry(i, position);
            ++m_entriesDone;
        }
        m_dir->WriteDirectory(position, m_name, m_fileName);
        // Moved only after the directory has been written, so that until then a failure still
        // finds the old end of the data.
        m_dataEnd = position;
        m_directoryWritten = true;
    } catch (const EntryCancelled&) {
        RollBack(start);
        return false;
    } catch (...) {
        RollBack(start);
        throw;
    }
    // The answer is ignored, because the batch is complete and there is nothing left to cancel.
    OverallProgress(1, poAdd, ppEnd);
    return true;
}

void TZFBaseArchiver::RollBack(std::uint64_t start) noexcept
{
    m_dir->Directory() = m_dir->Snapshot();
    try {
        m_file.truncate(start);
        // An earlier batch had its directory at this offset and the truncation removed it. Writing
        // it again brings the file back to what that batch left.
        if (m_directoryWritten)
            m_dir->WriteDirectory(start, m_name, m_fileName);
    } catch (...) {
        // The session has failed already; a new archive is then never published.
        m_lastWriteFailed = true;
    }
}

// Writes the local header and data of one entry at position and moves position to the byte after
// them. Leaving by exception is fine, since CommitUpdate truncates the file to the start of the
// batch.
void TZFBaseArchiver::WriteNewEntry(std::size_t index, std::uint64_t& position)
{
    TDirItem& item = m_dir->Directory().address(index);
    if (!FileProgress(item.sourcePath, 0, poAdd, ppStart))
        throw EntryCancelled{};

    const bool folder = item.name.back() == '/';
    ArchiveFile source;
    std::uint64_t size = 0;
    if (!folder) {
        source = ArchiveFile::openRead(item.sourcePath, false);
        size = source.size();
        // AddEntry checked the size during the scan, but the file may have grown since. The size
        // counted here is that of the file now open.
        if (size > kMaxField)
            throw EZFException(zferr::CannotStoreFile, m_name, item.sourcePath);
    }
    // The offset of the local header is a 32-bit field too, so an entry must start within its
    // range even if its own data is small.
    if (position > kMaxField)
        throw EZFException(zferr::CannotStoreFile, m_name, m_fileName);

    CentralHeader& central = item.centralHeader;
    central.localHeaderOffset = static_cast<std::uint32_t>(position);
    LocalHeader local = central.local();
    // CRC and compressed size are unknown until the data has been coded. The header is written now
    // to reserve its place and filled in afterwards.
    local.crc32 = 0xFFFFFFFFu;
    local.compressedSize = 0;
    local.uncompressedSize = static_cast<std::uint32_t>(size);
    std::vector<std::uint8_t> header(kLocalHeaderSize + item.name.size());
    local.serialize(header.data());
    std::copy(item.name.begin(), item.name.end(), header.begin() + kLocalHeaderSize);
    m_file.writeAt(position, header.data(), header.size());

    ArchiveFileSink sink(m_file, position + header.size());
    if (m_entryMethod == kMethodDeflate) {
        const ChunkProgress progress = [&](std::uint64_t done, std::uint64_t total) {
            const double fraction = total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total);
            return FileProgress(item.name, fraction * 100.0, poAdd, ppProcess) &&
                   OverallProgress(fraction, poAdd, ppProcess);
        };
        DeflatedEntry coded;
        try {
            coded =
                DeflateEntryData(source, size, item.compressionMode, item.password.view(), sink, m_random, progress);
        } catch (const EntryTooLarge&) {
            throw EZFException(zferr::CannotStoreFile, m_name, item.sourcePath);
        }
        central.crc32 = coded.crc32;
        central.compressedSize = static_cast<std::uint32_t>(coded.compressedSize);
        central.uncompressedSize = static_cast<std::uint32_t>(coded.uncompressedSize);
        local.crc32 = central.crc32;
        local.compressedSize = central.compressedSize;
        local.uncompressedSize = central.uncompressedSize;
        local.serialize(header.data());
        // Only the fixed part is written again; the name behind it is already right and the data
        // follows it.
        m_file.writeAt(position, header.data(), kLocalHeaderSize);
    }
    position = sink.position();
    source.close();
    if (!FileProgress(item.sourcePath, 100, poAdd, ppEnd))
        throw EntryCancelled{};
}

// Extracting

TZFExtractResult TZFBaseArchiver::ExtractFiles(const std::string& fileMask, std::uint16_t searchAttr,
                                               const std::string& exclusionMask)
{
    if (!m_open)
        throw EZFException(zferr::ArchiveNotOpen, m_name);
    // During a batch the directory can list entries whose data is not in the file yet.
    if (m_depth > 0)
        throw EZFException(zferr::UpdateNotEnded, m_name);

    SelectEntries(fileMask, searchAttr, exclusionMask);
    TZFDirArray& directory = m_dir->Directory();
    m_entriesDone = 0;
    m_entriesToDo = 0;
    for (std::size_t i = 0; i < directory.count(); ++i)
        m_entriesToDo += directory.address(i).selected ? 1 : 0;

    TZFExtractResult result;
    if (!OverallProgress(0, poExtract, ppStart)) {
        result.cancelled = true;
        return result;
    }
    for (std::size_t i = 0; i < directory.count() && !result.cancelled; ++i) {
        if (!directory.address(i).selected)
            continue;
        ExtractItemToFile(i, result);
        // Skipped entries count as done too, so the overall progress still reaches its end.
        ++m_entriesDone;
    }
    if (!result.cancelled)
        OverallProgress(1, poExtract, ppEnd);
    return result;
}

void TZFBaseArchiver::SelectEntries(const std::string& fileMask, std::uint16_t searchAttr,
                                    const std::string& exclusionMask)
{
    const std::string mask = forwardSlashes(fileMask);
    const std::string exclusion = forwardSlashes(exclusionMask);
    TZFDirArray& directory = m_dir->Directory();
    directory.clearSelected();
    for (std::size_t i = 0; i < directory.count(); ++i) {
        TDirItem& item = directory.address(i);
        // Without Recurse only names at the top level qualify. The search starts at index 1 so
        // that a leading slash doesn't count as a folder: "/a.txt" stays, "docs/a.txt" and "docs/"
        // do not.
        if (!m_options.Recurse && item.name.find_first_of("/\\", 1) != std::string::npos)
            continue;
        if (!nameMatches(item.name, mask))
            continue;
        // What remains after the masking is a filtered attribute the caller didn't ask for. A
        // hidden entry is left out unless searchAttr includes kAttrHidden.
        if ((item.centralHeader.externalAttributes & kAttrFilter & ~std::uint32_t(searchAttr)) != 0)
            continue;
        if (!exclusion.empty() && nameMatches(item.name, exclusion))
            continue;
        item.selected = true;
    }
}

// Records in result how the entry ended. Reasons that concern this entry alone are added to
// skipped and let the run go on; an exception ends the whole ExtractFiles call.
void TZFBaseArchiver::ExtractItemToFile(std::size_t index, TZFExtractResult& result)
{
    const TDirItem& item = m_dir->Directory().address(index);
    const auto skip = [&](TZFSkipReason reason) { result.skipped.push_back({item.name, reason}); };

    auto steps = safeEntryPath(item.name);
    if (!steps) {
        skip(TZFSkipReason::UnsafeName);
        return;
    }
    const bool folderEntry = isFolderEntry(item);
    if (!m_options.CreateDirs) {
        if (folderEntry) {
            ++result.extracted;
            return;
        }
        // Without CreateDirs only the last step is kept, so a file from a subfolder lands directly
        // in the base folder. Entries that share a last step then compete for one target, and
        // OverwriteMode decides.
        steps = std::vector<std::string>{steps->back()};
    }
    if (!FileProgress(item.name, 0, poExtract, ppStart)) {
        result.cancelled = true;
        return;
    }

    const std::string base = FullFolderPath(m_baseDir);
    std::error_code error;
    // The error code is not examined, because openBase right after it shows whether the folder can
    // be used.
    std::filesystem::create_directories(base, error);
    SafeFolder folder;
    try {
        folder = SafeFolder::openBase(base);
    } catch (const IoError&) {
        throw EZFException(zferr::CannotCreateDir, m_name, base);
    }
    // This text serves only error messages and the overwrite question. The files themselves are
    // reached through the open folder and a single name.
    std::string path = base;
    // A folder entry needs all its steps as folders, a file all but the last: the steps a, b,
    // c.txt give 2.
    const std::size_t folderSteps = folderEntry ? steps->size() : steps->size() - 1;
    for (std::size_t i = 0; i < folderSteps; ++i) {
        path += "/" + (*steps)[i];
        SafeFolder child;
        switch (folder.openChild((*steps)[i], true, child)) {
        case SafeFolder::Status::Ok:
            folder = std::move(child);
            break;
        case SafeFolder::Status::Unsafe:
            skip(TZFSkipReason::UnsafeName);
            return;
        case SafeFolder::Status::Failed:
            throw EZFException(zferr::CannotCreateDir, m_name, path);
        }
    }
    if (folderEntry) {
        ++result.extracted;
        FileProgress(item.name, 100, poExtract, ppEnd);
        return;
    }

    const std::string& leaf = steps->back();
    const std::string target = path + "/" + leaf;
    // Packed like the result of dosDateTime, with the date on top, so comparing the two as plain
    // numbers compares their times.
    const std::uint32_t entryTime = std::uint32_t(item.centralHeader.date) << 16 | item.centralHeader.time;
    const SafeFolder::Item existing = folder.inspect(leaf);
    switch (existing.kind) {
    case SafeFolder::Kind::Missing:
        break;
    case SafeFolder::Kind::Symlink:
        skip(TZFSkipReason::UnsafeName);
        return;
    case SafeFolder::Kind::Folder:
    case SafeFolder::Kind::Other:
        throw EZFException(zferr::CannotCreateFile, m_name, target);
    case SafeFolder::Kind::File: {
        if (existing.readOnly && !m_options.ReplaceReadOnly) {
            skip(TZFSkipReason::ReadOnlyTarget);
            return;
        }
        bool replace = true;
        switch (m_options.OverwriteMode) {
        case omAlways:
            break;
        case omNever:
            replace = false;
            break;
        case omIfNewer:
            // Equal times replace nothing, neither here nor under omIfOlder.
            replace = entryTime > dosDateTime(existing.modified);
            break;
        case omIfOlder:
            replace = entryTime < dosDateTime(existing.modified);
            break;
        case omPrompt: {
            // With no handler to ask, the existing file is kept.
            const TZFOverwriteAnswer answer = m_onConfirmOverwrite ? m_onConfirmOverwrite(target, item.name) : oaNo;
            replace = answer == oaYes || answer == oaYesToAll;
            // The answers for all files are remembered by changing the option itself, so they also
            // hold for later ExtractFiles calls.
            if (answer == oaYesToAll)
                m_options.OverwriteMode = omAlways;
            else if (answer == oaNoToAll)
                m_options.OverwriteMode = omNever;
            break;
        }
        }
        if (!replace) {
            skip(TZFSkipReason::NotOverwritten);
            return;
        }
        break;
    }
    }

    std::unique_ptr<PendingFile> output;
    try {
        output = std::make_unique<PendingFile>(folder, leaf, m_random);
    } catch (const IoError&) {
        throw EZFException(zferr::CannotCreateFile, m_name, target);
    }
    switch (ExtractItemToStream(index, *output)) {
    case DecodeStatus::Ok:
        break;
    case DecodeStatus::Failed:
        throw EZFException(zferr::InvalidCheckSum, m_name);
    case DecodeStatus::Skipped:
        skip(TZFSkipReason::PasswordCancelled);
        return;
    case DecodeStatus::Cancelled:
        result.cancelled = true;
        return;
    }
    // The read-only state is passed to finish, after the data has been written.
    const bool readOnly = m_options.SetAttributes && (item.centralHeader.externalAttributes & kAttrReadOnly) != 0;
    try {
        output->finish(timeOfDosDateTime(entryTime), readOnly);
    } catch (const IoError&) {
        throw EZFException(zferr::CannotCreateFile, m_name, target);
    }
    ++result.extracted;
    if (!FileProgress(item.name, 100, poExtract, ppEnd))
        result.cancelled = true;
}

DecodeStatus TZFBaseArchiver::ExtractItemToStream(std::size_t index, ByteSink& output)
{
    if (index >= m_dir->Directory().count())
        throw EZFException(zferr::ItemIndex, m_name);
    return DecodeEntry(index, output);
}

// Decodes one entry into the sink. Failed covers damaged headers as well as damaged data. The sink
// may have received bytes before that shows, so the caller must not accept them until Ok is
// returned.
DecodeStatus TZFBaseArchiver::DecodeEntry(std::size_t index, ByteSink& sink)
{
    const TDirItem& item = m_dir->Directory().address(index);
    const CentralHeader& central = item.centralHeader;
    // Signed, because the correction may be negative; a sum below zero points before the start of
    // the file.
    const std::int64_t offset = std::int64_t(central.localHeaderOffset) + m_dir->OffsetCorrection();
    if (offset < 0)
        return DecodeStatus::Failed;
    const auto position = static_cast<std::uint64_t>(offset);

    std::uint8_t bytes[kLocalHeaderSize];
    if (!m_file.readExactAt(position, bytes, sizeof bytes))
        return DecodeStatus::Failed;
    const LocalHeader local = LocalHeader::parse(bytes);
    // An entry whose sizes follow its data (flag bit 3) has zeros here and fails too.
    if (local.signature != kLocalSignature || local.crc32 != central.crc32 ||
        local.compressedSize != central.compressedSize)
        return DecodeStatus::Failed;
    // The name and extra lengths come from the local header, since its extra field may differ in
    // length from the one in the directory.
    std::uint64_t dataPosition = position + kLocalHeaderSize + local.nameLength + local.extraLength;
    std::uint64_t dataSize = central.compressedSize;
    if (dataPosition + dataSize > m_file.size())
        return DecodeStatus::Failed;

    EntryOutput output(sink, central.uncompressedSize);
    DecodeStatus status = DecodeStatus::Failed;
    if (central.method == kMethodStored || central.method == kMethodDeflate) {
        ZipCryptKeys keys;
        const bool encrypted = (central.flags & kFlagEncrypted) != 0;
        if (encrypted) {
            if (dataSize < kEncryptionHeaderSize)
                return DecodeStatus::Failed;
            // The header is checked against a single byte, so about one wrong password in 256 gets
            // through; the CRC test at the end catches the damage. Each Retry decrypts the header
            // afresh with the new answer.
            while (!ReadEncryptionHeader(m_file, dataPosition, ReadPassword().view(), central.crc32, keys)) {
                const PasswordAnswer answer = PromptArchivePassword(item.name);
                if (answer == PasswordAnswer::Skip)
                    return DecodeStatus::Skipped;
                if (answer == PasswordAnswer::Fail)
                    return DecodeStatus::Failed;
            }
            // The encryption header is part of the compressed size. An encrypted entry of 112
            // bytes has 12 for the header and 100 for the data.
            dataPosition += kEncryptionHeaderSize;
            dataSize -= kEncryptionHeaderSize;
        }
        const ChunkProgress progress = [&](std::uint64_t done, std::uint64_t) {
            const double fraction = central.compressedSize == 0
                                        ? 0.0
                                        : static_cast<double>(done) / static_cast<double>(central.compressedSize);
            return FileProgress(item.name, fraction * 100.0, item.operation, ppProcess) &&
                   OverallProgress(fraction, item.operation, ppProcess);
        };
        status = InflateEntryData(m_file, dataPosition, dataSize, central.method, encrypted ? &keys : nullptr, output,
                                  progress);
    } else {
        status = ReadOwnFormatEntry(m_file, dataPosition, item, output);
    }
    if (status != DecodeStatus::Ok)
        return status;
    // EntryOutput stops output that is too long, but data that ends early or decodes to wrong
    // bytes is found only here.
    return output.written() == central.uncompressedSize && output.crc32() == central.crc32 ? DecodeStatus::Ok
                                                                                           : DecodeStatus::Failed;
}

// Fail stops the extraction with an error, Skip passes over this entry, and Retry means a new
// answer is in place. With questions turned off a wrong password fails at once; with no handler
// set the entry is skipped.
PasswordAnswer TZFBaseArchiver::PromptArchivePassword(const std::string& entryName)
{
    if (m_noQuestions)
        return PasswordAnswer::Fail;
    if (!m_onPassword)
        return PasswordAnswer::Skip;
    SecureString answer = ReadPassword();
    bool skipFile = false;
    m_onPassword(entryName, answer, skipFile);
    if (skipFile)
        return PasswordAnswer::Skip;
    // Kept apart from m_password, so an answer given for reading doesn't change how new entries
    // are encrypted. It lasts until SetPassword or ResetClosed.
    m_typedPassword = std::move(answer);
    m_hasTypedPassword = true;
    return PasswordAnswer::Retry;
}

TZipForge::TZipForge(RandomSource& random) : TZFBaseArchiver(random)
{
    UpdateCompressionMethod();
}

void TZipForge::UpdateCompressionMethod()
{
    // The method is deflate even for mode 0, because the mode travels separately as the zlib
    // level. WriteNewEntry codes data only under this method.
    SetEntryMethod(kMethodDeflate);
}

} // namespace tarvonel
