#include "FileCipher.h"

#include "archive/ArchiveFile.h"
#include "archive/PathSafety.h"
#include "archive/ZipCrypt.h"
#include "archive/ZipDirectory.h"
#include "archive/ZipHeaders.h"
#include "card/KeyStore.h"
#include "files/Staging.h"
#include "platform/NewFile.h"
#include "platform/ThreadedFileSink.h"
#include "platform/Settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tarvonel {

namespace {

// Nine characters long: DecryptedName cuts that many and the hkj test in DecryptListedFile counts
// on it, so a new suffix means changing both.
constexpr std::string_view kEncryptedSuffix = ".Criptato";
constexpr std::string_view kArchiveSuffix = ".hkj";

// Gives the folder where temporaries are made and which is synced after a rename: "/d/a.txt" gives
// "/d", "/a.txt" gives "/", and a bare "a.txt" gives ".".
std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string BareName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Device and inode together identify a file whatever its name, so another file put under the same
// path compares as different.
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A rewrite that keeps the size still shows in the modification time, which is compared down to
// the nanosecond.
bool SameContentState(const struct stat& a, const struct stat& b)
{
    return SameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// One chunk of file data on the heap, wiped when the scope ends, also when an IoError leaves it.
class ChunkBuffer
{
public:
    ChunkBuffer() : m_bytes(blockstream::kChunkSize) {}
    ~ChunkBuffer() { secureWipe(m_bytes.data(), m_bytes.size()); }
    std::uint8_t* data() { return m_bytes.data(); }

private:
    std::vector<std::uint8_t, WipingAllocator<std::uint8_t>> m_bytes;
};

// Wipes the cipher's key state on each way out of a function. It holds a reference, so it must be
// declared after the cipher's owner in order to run before the cipher is destroyed.
struct WipeOnExit
{
    TDCP_blockcipher& cipher;
    ~WipeOnExit() { cipher.Wipe(); }
};

// A file of the row's private staging folder, closed and removed unless kept.
class StagingFile
{
public:
    StagingFile(FileOps& ops, std::string path, int fd) : m_ops(ops), m_path(std::move(path)), m_fd(fd) {}
    ~StagingFile()
    {
        if (m_fd >= 0)
            m_ops.close(m_fd);
        if (!m_path.empty())
            m_ops.unlink(m_path);
    }
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;

    int Fd() const { return m_fd; }
    // Syncs and closes the file, checking both; false with the system's text.
    bool Finish(std::string& systemText)
    {
        const bool synced = m_ops.sync(m_fd) == 0;
        const int syncError = errno;
        const bool closed = m_ops.close(m_fd) == 0;
        const int closeError = errno;
        m_fd = -1;
        if (!synced)
            systemText = std::strerror(syncError);
        else if (!closed)
            systemText = std::strerror(closeError);
        return synced && closed;
    }
    // The file stays when the object goes (the staging folder still removes it).
    void Keep() { m_path.clear(); }

private:
    FileOps& m_ops;
    std::string m_path;
    int m_fd;
};

// A sink that only keeps the CRC-32 and the count of what passes, for reading an entry back.
class CheckSink final : public ByteSink
{
public:
    void write(const std::uint8_t* data, std::size_t size) override
    {
        m_crc = Crc32Update(m_crc, data, size);
        m_size += size;
    }
    std::uint32_t Crc32() const { return ~m_crc; }
    std::uint64_t Size() const { return m_size; }

private:
    std::uint32_t m_crc = 0xFFFFFFFFu;
    std::uint64_t m_size = 0;
};

bool IsFileEntry(const TDirItem& item)
{
    const std::uint32_t attributes = item.centralHeader.externalAttributes;
    // Bit 0x10 is the DOS directory attribute.
    if (attributes & 0x10)
        return false;
    // Entries made on Unix keep the file type in the upper half.
    const std::uint32_t type = (attributes >> 16) & S_IFMT;
    // For a Unix entry, attributes 0x81A40000 give type 0x8000, a regular file, and pass;
    // 0xA1FF0000 gives 0xA000, a symbolic link, and is refused. Type 0 means that none was stored
    // and passes, as do entries made on other systems.
    return (item.centralHeader.versionMadeBy >> 8) != 3 || type == 0 || type == S_IFREG;
}

// The archive's one entry, when it has exactly one and that is a regular file with a plain name.
std::optional<TDirItem> SoleFileEntry(const std::string& archivePath)
{
    try {
        ArchiveFile file = ArchiveFile::openRead(archivePath, false);
        TZFDirManager directory(file);
        if (!directory.ReadDirectory() || directory.Directory().count() != 1)
            return std::nullopt;
        const TDirItem& item = directory.Directory().address(0);
        if (!IsPlainStoredName(item.name) || !IsFileEntry(item))
            return std::nullopt;
        return item;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// A file opened for reading with what it was at opening: it must be a regular file with one name,
// and it must be the same file, of the same size and time, when its reading ends.
struct FileCipherEngine::Input final : ByteSource
{
    Input(FileOps& ops, std::string path) : ops(ops), path(std::move(path)) {}
    ~Input() override
    {
        if (fd >= 0)
            ops.close(fd);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool Open()
    {
        fd = ops.openRead(path);
        if (fd < 0)
            return false;
        return ops.fstat(fd, opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1;
    }

    std::size_t read(std::uint8_t* buffer, std::size_t size) override
    {
        for (;;) {
            const ssize_t n = ops.read(fd, buffer, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw IoError(std::strerror(errno));
            done += static_cast<std::uint64_t>(n);
            return static_cast<std::size_t>(n);
        }
    }

    // Everything was read, and the name still leads to the file as it was opened.
    bool Unchanged()
    {
        struct stat now
        {
        };
        struct stat named
        {
        };
        return done == static_cast<std::uint64_t>(opened.st_size) && ops.fstat(fd, now) == 0 &&
               SameContentState(opened, now) && ops.lstat(path, named) == 0 && SameContentState(opened, named);
    }

    FileOps& ops;
    std::string path;
    int fd = -1;
    struct stat opened
    {
    };
    std::uint64_t done = 0;
};

// Encryption and decryption both get their key here, so a change to either step makes existing
// files undecryptable.
BlockKey FileBlockKey(std::string_view password)
{
    const SecureString master = MakeMasterString(password);
    return DeriveBlockKey(master.view());
}

std::unique_ptr<TDCP_blockcipher> FileCipherOf(int index)
{
    switch (index) {
    case 1:
        return makeBlockCipher(CardCipher::Twofish);
    case 2:
        return makeBlockCipher(CardCipher::Blowfish);
    // Index 0 and any value outside 1 and 2 select Rijndael.
    default:
        return makeBlockCipher(CardCipher::Rijndael);
    }
}

// Finds the cipher by trial: each one begins with the key, and the header it makes is compared
// with the one in the file. A wrong password and a file that was never encrypted both end in
// nullptr.
std::unique_ptr<TDCP_blockcipher> DetectFileCipher(const blockstream::Header& header, const BlockKey& key)
{
    for (int index = 0; index < 3; ++index) {
        auto cipher = FileCipherOf(index);
        // The matching cipher is returned as begin() left it, ready for the first byte after the
        // header; starting it again would break the chaining.
        if (blockstream::begin(*cipher, key) == header)
            return cipher;
        cipher->Wipe();
    }
    return nullptr;
}

std::optional<std::string> PreCompressionEntryName(std::string_view bareName)
{
    std::optional<std::string> name = Utf8ToCp1252(bareName);
    if (!name || !IsPlainStoredName(*name) || name->front() == '.')
        return std::nullopt;
    // A drive-like start ("c:") is refused by every reader as a path that leaves its folder.
    const auto first = static_cast<unsigned char>(name->front());
    if (name->size() >= 2 && (*name)[1] == ':' && ((first | 0x20) >= 'a' && (first | 0x20) <= 'z'))
        return std::nullopt;
    for (const char ch : *name) {
        const auto byte = static_cast<unsigned char>(ch);
        // Control characters, the C1 ones among them (the five bytes the code page leaves undefined).
        if (byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)
            return std::nullopt;
    }
    return name;
}

bool IsPlainStoredName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string UnpackedName(const std::string& path)
{
    std::string output = DecryptedName(path);
    if (!EndsWith(output, "hkj"))
        return {};
    output.resize(output.size() - 3);
    if (EndsWith(output, "."))
        output.pop_back();
    const std::string bare = BareName(output);
    if (bare.empty() || bare == "." || bare == ".." || output.back() == '/')
        return {};
    return output;
}

std::string DecryptedName(const std::string& path)
{
    // Nine characters, not bytes: a UTF-8 character's continuation bytes go with it.
    std::size_t end = path.size();
    // Cuts by count without looking at the suffix: "/d/a.txt.Criptato" gives "/d/a.txt". A last
    // letter of two bytes, such as an accented o, counts once. A path of fewer than nine
    // characters gives an empty name.
    for (int count = 0; count < 9; ++count) {
        if (end == 0)
            return {};
        --end;
        while (end > 0 && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80)
            --end;
    }
    std::string output = path.substr(0, end);
    const std::string bare = BareName(output);
    // "/d/.Criptato" would leave "/d/", which names no file; the empty result makes the caller
    // refuse the row.
    if (bare.empty() || bare == "." || bare == "..")
        return {};
    return output;
}

// Packing and unpacking use the same archive password member, so an archive made under one value
// needs that value again to be opened.
FileCipherEngine::FileCipherEngine(std::string stagingRoot, FileOps& ops, RandomSource& random)
    : m_stagingRoot(std::move(stagingRoot)), m_ops(ops), m_random(random), m_archivePassword(settings::kArchivePassword)
{
}

FileCryptResult FileCipherEngine::Fail(FileCryptError error, std::string systemText) const
{
    FileCryptResult result;
    result.error = error;
    result.systemText = std::move(systemText);
    return result;
}

void FileCipherEngine::RemoveLeftoversOnce(const std::string& folder)
{
    if (m_cleanedFolders.insert(folder).second)
        removeNewFileLeftovers(folder);
}

FileCryptResult FileCipherEngine::CopyForArchive(Input& input, const std::string& copyPath, std::uint32_t& crc)
{
    const int fd = m_ops.createExclusive(copyPath);
    if (fd < 0)
        return Fail(FileCryptError::SystemError, std::strerror(errno));
    StagingFile copy(m_ops, copyPath, fd);
    std::uint32_t running = 0xFFFFFFFFu;
    try {
        ThreadedFileSink sink(m_ops, fd);
        ChunkBuffer chunk;
        for (;;) {
            const std::size_t got = readFully(input, chunk.data(), blockstream::kChunkSize);
            if (got == 0)
                break;
            running = Crc32Update(running, chunk.data(), got);
            sink.write(chunk.data(), got);
            if (got < blockstream::kChunkSize)
                break;
        }
        sink.flush();
    } catch (const IoError& error) {
        return Fail(FileCryptError::SystemError, error.what());
    }
    if (!input.Unchanged())
        return Fail(FileCryptError::FilesInUse);
    // The entry takes the plain file's time and read-only state, not the copy's.
    const struct timespec times[2] = {input.opened.st_atim, input.opened.st_mtim};
    if (::futimens(fd, times) != 0 || ((input.opened.st_mode & S_IWUSR) == 0 && ::fchmod(fd, 0400) != 0))
        return Fail(FileCryptError::SystemError, std::strerror(errno));
    std::string systemText;
    if (!copy.Finish(systemText))
        return Fail(FileCryptError::SystemError, systemText);
    copy.Keep();
    crc = ~running;
    return {};
}

void FileCipherEngine::DeleteInput(const Input& input, FileCryptResult& result)
{
    // Only the file that was read goes, never one that took its name meanwhile, nor one that was
    // given a second name during the run (that name would keep the plain bytes).
    struct stat named
    {
    };
    struct stat open
    {
    };
    if (m_ops.lstat(input.path, named) != 0 || !SameFile(input.opened, named) || named.st_nlink != 1 ||
        m_ops.fstat(input.fd, open) != 0 || open.st_nlink != 1 || m_ops.unlink(input.path) != 0)
        result.notDeleted.push_back(input.path);
}

bool FileCipherEngine::BuildPreCompressionArchive(const std::string& copyFolder, const std::string& archivePath)
{
    try {
        TZipForge compressor(m_random);
        compressor.SetFileName(archivePath);
        compressor.SetPassword(m_archivePassword.view());
        compressor.SetCompressionLevel(m_level);
        compressor.SetOnFileProgress([this](const std::string&, double, TZFProcessOperation, TZFProgressPhase, bool&) {
            if (m_onArchiveProgress)
                m_onArchiveProgress();
        });
        compressor.OpenArchive(fmCreate);
        // The folder holds nothing but the copy, and the archive is written outside it, so the
        // mask finds exactly one file and not the archive itself.
        compressor.SetBaseDir(copyFolder);
        if (!compressor.AddFiles("*.*", 63, ""))
            return false;
        compressor.CloseArchive();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool FileCipherEngine::VerifyPreCompressionArchive(const std::string& archivePath, const std::string& entryName,
                                                   std::uint64_t size, std::uint32_t crc)
{
    const std::optional<TDirItem> item = SoleFileEntry(archivePath);
    if (!item || item->name != entryName || item->centralHeader.uncompressedSize != size ||
        item->centralHeader.crc32 != crc)
        return false;
    // The entry is read back whole, through the archive password, as the decryption will read it.
    try {
        TZipForge reader(m_random);
        reader.SetNoQuestions(true);
        reader.SetPassword(m_archivePassword.view());
        reader.SetFileName(archivePath);
        reader.OpenArchive(fmOpenRead);
        CheckSink check;
        const DecodeStatus status = reader.ExtractItemToStream(0, check);
        reader.CloseArchive();
        return status == DecodeStatus::Ok && check.Size() == size && check.Crc32() == crc;
    } catch (const std::exception&) {
        return false;
    }
}

FileCryptResult FileCipherEngine::EncryptListedFile(const ListedFile& row, std::string_view password, int cipherIndex)
{
    Input plain(m_ops, row.path);
    if (!plain.Open())
        return Fail(FileCryptError::CannotOpenSelectedFile);
    RemoveLeftoversOnce(FolderOf(row.path));

    // A name the archive cannot carry as it is goes without compression, never into an altered entry.
    const std::string bare = BareName(row.path);
    const std::optional<std::string> entryName = row.compress ? PreCompressionEntryName(bare) : std::nullopt;
    std::optional<RowStaging> staging;
    std::unique_ptr<Input> archive;
    Input* input = &plain;
    std::string outputName = row.path;
    if (entryName) {
        std::string systemText;
        staging = RowStaging::make(m_stagingRoot, systemText);
        if (!staging)
            return Fail(FileCryptError::CannotOpenSelectedFile);
        const std::string copyFolder = staging->path() + "/copy";
        if (::mkdir(copyFolder.c_str(), 0700) != 0)
            return Fail(FileCryptError::CannotOpenSelectedFile);
        std::uint32_t crc = 0;
        const FileCryptResult copied = CopyForArchive(plain, copyFolder + "/" + bare, crc);
        if (!copied) {
            removeTree(copyFolder);
            return copied.error == FileCryptError::FilesInUse ? copied : Fail(FileCryptError::CannotOpenSelectedFile);
        }
        const std::string archivePath = staging->path() + "/archivio" + std::string(kArchiveSuffix);
        const bool built = BuildPreCompressionArchive(copyFolder, archivePath);
        // The plain copy goes as soon as it is archived.
        removeTree(copyFolder);
        if (!built || !VerifyPreCompressionArchive(archivePath, *entryName,
                                                   static_cast<std::uint64_t>(plain.opened.st_size), crc))
            return Fail(FileCryptError::CannotOpenSelectedFile);
        archive = std::make_unique<Input>(m_ops, archivePath);
        if (!archive->Open())
            return Fail(FileCryptError::CannotOpenSelectedFile);
        input = archive.get();
        outputName += kArchiveSuffix;
    }
    outputName += kEncryptedSuffix;

    struct stat existing
    {
    };
    if (m_ops.lstat(outputName, existing) == 0 || errno != ENOENT)
        return Fail(FileCryptError::OperationFailed);
    NewFile output(m_ops, m_random);
    if (!output.create(FolderOf(outputName)))
        return Fail(FileCryptError::OperationFailed);

    try {
        const BlockKey key = FileBlockKey(password);
        auto cipher = FileCipherOf(cipherIndex);
        ThreadedFileSink sink(m_ops, output.fd());
        blockstream::encrypt(*cipher, key, *input, sink, [this](std::uint64_t) {
            if (m_onChunk)
                m_onChunk();
        });
        sink.flush();
    } catch (const IoError& error) {
        return Fail(FileCryptError::SystemError, error.what());
    }
    if (!input->Unchanged())
        return Fail(FileCryptError::FilesInUse);
    // With compression the plain file was read earlier: it must still be the file archived.
    struct stat named
    {
    };
    if (entryName && (m_ops.lstat(plain.path, named) != 0 || !SameContentState(plain.opened, named)))
        return Fail(FileCryptError::FilesInUse);

    if (const int error = output.publish(outputName); error != 0)
        return error == EEXIST ? Fail(FileCryptError::OperationFailed)
                               : Fail(FileCryptError::SystemError, std::strerror(error));
    FileCryptResult result;
    result.output = outputName;
    DeleteInput(plain, result);
    return result;
}

FileCryptResult FileCipherEngine::DecryptListedFile(const ListedFile& row, std::string_view password)
{
    Input encrypted(m_ops, row.path);
    if (!encrypted.Open())
        return Fail(FileCryptError::CannotOpenFile);
    RemoveLeftoversOnce(FolderOf(row.path));

    const bool unpack = row.compress && EndsWith(BareName(row.path), "hkj.Criptato");
    const std::string outputName = unpack ? UnpackedName(row.path) : DecryptedName(row.path);
    if (outputName.empty())
        return Fail(unpack ? FileCryptError::CannotDecompress : FileCryptError::CannotOpenDestination);
    struct stat existing
    {
    };
    if (m_ops.lstat(outputName, existing) == 0 || errno != ENOENT)
        return Fail(unpack ? FileCryptError::CannotDecompress : FileCryptError::CannotOpenDestination);

    blockstream::Header header{};
    std::unique_ptr<TDCP_blockcipher> cipher;
    try {
        if (readFully(encrypted, header.data(), header.size()) != header.size())
            return Fail(FileCryptError::NoCipherMatches);
    } catch (const IoError& error) {
        return Fail(FileCryptError::SystemError, error.what());
    }
    {
        const BlockKey key = FileBlockKey(password);
        cipher = DetectFileCipher(header, key);
    }
    if (!cipher)
        return Fail(FileCryptError::NoCipherMatches);
    WipeOnExit wipe{*cipher};

    // A compressed row is decrypted into its private staging folder and unpacked from there.
    std::optional<RowStaging> staging;
    std::optional<StagingFile> stagedArchive;
    NewFile output(m_ops, m_random);
    int fd = -1;
    std::string archivePath;
    if (unpack) {
        std::string systemText;
        staging = RowStaging::make(m_stagingRoot, systemText);
        if (!staging)
            return Fail(FileCryptError::SystemError, systemText);
        archivePath = staging->path() + "/archivio" + std::string(kArchiveSuffix);
        fd = m_ops.createExclusive(archivePath);
        if (fd < 0)
            return Fail(FileCryptError::CannotOpenDestination);
        stagedArchive.emplace(m_ops, archivePath, fd);
    } else {
        if (!output.create(FolderOf(outputName)))
            return Fail(FileCryptError::CannotOpenDestination);
        fd = output.fd();
    }

    try {
        ThreadedFileSink sink(m_ops, fd);
        ChunkBuffer chunk;
        for (;;) {
            const std::size_t got = readFully(encrypted, chunk.data(), blockstream::kChunkSize);
            if (got == 0)
                break;
            cipher->DecryptCBC(chunk.data(), chunk.data(), got);
            sink.write(chunk.data(), got);
            if (m_onChunk)
                m_onChunk();
            if (got < blockstream::kChunkSize)
                break;
        }
        sink.flush();
    } catch (const IoError& error) {
        return Fail(FileCryptError::SystemError, error.what());
    }
    if (!encrypted.Unchanged())
        return Fail(FileCryptError::FilesInUse);

    FileCryptResult result;
    if (unpack) {
        std::string systemText;
        if (!stagedArchive->Finish(systemText))
            return Fail(FileCryptError::SystemError, systemText);
        result = UnpackPreCompressionArchive(archivePath, outputName);
        if (!result)
            return result;
    } else {
        if (const int error = output.publish(outputName); error != 0)
            return error == EEXIST ? Fail(FileCryptError::CannotOpenDestination)
                                   : Fail(FileCryptError::SystemError, std::strerror(error));
        result.output = outputName;
    }
    DeleteInput(encrypted, result);
    return result;
}

FileCryptResult FileCipherEngine::UnpackPreCompressionArchive(const std::string& archivePath,
                                                              const std::string& targetPath)
{
    const std::optional<TDirItem> item = SoleFileEntry(archivePath);
    if (!item)
        return Fail(FileCryptError::CannotDecompress);
    struct stat existing
    {
    };
    if (m_ops.lstat(targetPath, existing) == 0 || errno != ENOENT)
        return Fail(FileCryptError::CannotDecompress);

    NewFile output(m_ops, m_random);
    if (!output.create(FolderOf(targetPath)))
        return Fail(FileCryptError::SystemError, std::strerror(errno));
    try {
        TZipForge reader(m_random);
        reader.SetNoQuestions(true);
        reader.SetPassword(m_archivePassword.view());
        reader.SetFileName(archivePath);
        reader.SetOnFileProgress([this](const std::string&, double, TZFProcessOperation, TZFProgressPhase, bool&) {
            if (m_onArchiveProgress)
                m_onArchiveProgress();
        });
        reader.OpenArchive(fmOpenRead);
        ThreadedFileSink sink(m_ops, output.fd());
        const DecodeStatus status = reader.ExtractItemToStream(0, sink);
        sink.flush();
        reader.CloseArchive();
        if (status != DecodeStatus::Ok)
            return Fail(FileCryptError::CannotDecompress);
    } catch (const IoError& error) {
        return Fail(FileCryptError::SystemError, error.what());
    } catch (const std::exception&) {
        return Fail(FileCryptError::CannotDecompress);
    }
    // The file takes the entry's time and read-only state.
    const std::uint32_t dos = std::uint32_t(item->centralHeader.date) << 16 | item->centralHeader.time;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {zip::timeOfDosDateTime(dos), 0}};
    ::futimens(output.fd(), times);
    if ((item->centralHeader.externalAttributes & 0x01) != 0)
        ::fchmod(output.fd(), 0400);
    if (const int error = output.publish(targetPath); error != 0)
        return error == EEXIST ? Fail(FileCryptError::CannotDecompress)
                               : Fail(FileCryptError::SystemError, std::strerror(error));
    FileCryptResult result;
    result.output = targetPath;
    return result;
}

} // namespace tarvonel
