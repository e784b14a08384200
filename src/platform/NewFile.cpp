#include "NewFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tarvonel {

namespace {

constexpr char kPrefix[] = ".tarvonel-";
constexpr char kSuffix[] = ".part";
constexpr std::size_t kPrefixSize = sizeof kPrefix - 1;
constexpr std::size_t kSuffixSize = sizeof kSuffix - 1;
constexpr std::size_t kRandomSize = 12;
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

} // namespace

NewFile::NewFile(FileOps& ops, RandomSource& random) : m_ops(ops), m_random(random) {}

NewFile::~NewFile()
{
    Discard();
}

bool NewFile::Create(const std::string& folder)
{
    Discard();
    m_folder = folder;
    m_fd = m_ops.CreateUnnamed(folder);
    if (m_fd >= 0) {
        m_unnamed = true;
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = kPrefix;
        for (std::size_t i = 0; i < kRandomSize; ++i)
            name += kDigits[m_random.uniform(36)];
        m_tempPath = folder + "/" + name + kSuffix;
        m_fd = m_ops.CreateExclusive(m_tempPath);
        if (m_fd >= 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    m_tempPath.clear();
    return false;
}

int NewFile::Publish(const std::string& path)
{
    if (m_fd < 0)
        return EBADF;
    if (m_ops.Sync(m_fd) != 0) {
        const int error = errno;
        Discard();
        return error;
    }
    if (m_unnamed) {
        // An unnamed file keeps its descriptor until it has a name; its close is checked after.
        if (m_ops.LinkUnnamed(m_fd, path) != 0) {
            const int error = errno;
            Discard();
            return error;
        }
        const int closed = m_ops.Close(m_fd);
        const int error = errno;
        m_fd = -1;
        if (closed != 0) {
            m_ops.Unlink(path);
            return error;
        }
    } else {
        // A close can report a write error that nothing before showed.
        const int closed = m_ops.Close(m_fd);
        const int closeError = errno;
        m_fd = -1;
        if (closed != 0) {
            Discard();
            return closeError;
        }
        if (m_ops.RenameNoReplace(m_tempPath, path) != 0) {
            const int error = errno;
            Discard();
            return error;
        }
        m_tempPath.clear();
    }
    // The new name lives in the folder; until the folder is on disk a crash can lose it.
    if (m_ops.SyncFolder(m_folder) != 0) {
        const int error = errno;
        m_ops.Unlink(path);
        return error;
    }
    return 0;
}

void NewFile::Discard() noexcept
{
    if (m_fd >= 0) {
        m_ops.Close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        m_ops.Unlink(m_tempPath);
        m_tempPath.clear();
    }
    m_unnamed = false;
}

bool IsNewFileLeftoverName(const std::string& name)
{
    if (name.size() != kPrefixSize + kRandomSize + kSuffixSize || name.compare(0, kPrefixSize, kPrefix) != 0 ||
        name.compare(name.size() - kSuffixSize, kSuffixSize, kSuffix) != 0)
        return false;
    for (std::size_t i = kPrefixSize; i < kPrefixSize + kRandomSize; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

void RemoveNewFileLeftovers(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsNewFileLeftoverName(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    const uid_t self = ::geteuid();
    for (const std::string& name : names) {
        struct stat info
        {
        };
        if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == self && info.st_nlink == 1)
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

} // namespace tarvonel
