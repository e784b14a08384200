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

// The errors of a file system that cannot make unnamed files.
bool UnnamedRefused(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Offers fresh hidden temporary names to make until it succeeds (true) or fails otherwise than by a
// taken name (false, errno as make left it).
template <typename Make> bool WithHiddenName(RandomSource& random, Make&& make)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = kPrefix;
        for (std::size_t i = 0; i < kRandomSize; ++i)
            name += kDigits[random.uniform(36)];
        name += kSuffix;
        if (make(name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The unnamed file when unnamedFd is one; where the file system refuses one, a hidden temporary that
// createHidden makes by name (returning its descriptor). -1 with errno set when neither is made.
template <typename CreateHidden>
int MakeFile(int unnamedFd, bool& unnamed, RandomSource& random, CreateHidden&& createHidden)
{
    unnamed = unnamedFd >= 0;
    if (unnamed || !UnnamedRefused(errno))
        return unnamedFd;
    int fd = -1;
    WithHiddenName(random, [&](const std::string& name) {
        fd = createHidden(name);
        return fd >= 0;
    });
    return fd;
}

} // namespace

NewFile::NewFile(FileOps& ops, RandomSource& random) : m_ops(ops), m_random(random) {}

NewFile::~NewFile()
{
    discard();
}

bool NewFile::create(const std::string& folder)
{
    discard();
    m_folder = folder;
    m_fd = MakeFile(m_ops.createUnnamed(folder), m_unnamed, m_random, [&](const std::string& name) {
        m_tempPath = folder + "/" + name;
        const int fd = m_ops.createExclusive(m_tempPath);
        if (fd < 0)
            m_tempPath.clear();
        return fd;
    });
    return m_fd >= 0;
}

int NewFile::publish(const std::string& path)
{
    if (m_fd < 0 || m_folderFd >= 0)
        return EBADF;
    if (m_ops.sync(m_fd) != 0)
        return dropped(errno);
    if (m_unnamed) {
        // An unnamed file keeps its descriptor until it has a name; its close is checked after.
        if (m_ops.linkUnnamed(m_fd, path) != 0)
            return dropped(errno);
        const int closed = m_ops.close(m_fd);
        const int error = errno;
        m_fd = -1;
        if (closed != 0) {
            m_ops.unlink(path);
            return error;
        }
    } else {
        if (const int error = closeTemporary(); error != 0)
            return error;
        if (m_ops.renameNoReplace(m_tempPath, path) != 0)
            return dropped(errno);
        m_tempPath.clear();
    }
    // The new name lives in the folder; until the folder is on disk a crash can lose it.
    if (m_ops.syncFolder(m_folder) != 0) {
        const int error = errno;
        m_ops.unlink(path);
        return error;
    }
    return 0;
}

bool NewFile::createIn(int folderFd)
{
    discard();
    m_folderFd = folderFd;
    m_fd = MakeFile(m_ops.createUnnamedAt(folderFd), m_unnamed, m_random, [&](const std::string& name) {
        const int fd = m_ops.createExclusiveAt(folderFd, name);
        if (fd >= 0)
            m_tempPath = name;
        return fd;
    });
    return m_fd >= 0;
}

int NewFile::publishReplacing(const std::string& name)
{
    if (m_fd < 0 || m_folderFd < 0)
        return EBADF;
    if (m_ops.sync(m_fd) != 0)
        return dropped(errno);
    // Only a rename replaces; an unnamed file takes a name of its own first, which linkat never replaces.
    if (m_unnamed) {
        if (!WithHiddenName(m_random, [&](const std::string& hidden) {
                if (m_ops.linkUnnamedAt(m_fd, m_folderFd, hidden) != 0)
                    return false;
                m_tempPath = hidden;
                return true;
            }))
            return dropped(errno);
        m_unnamed = false;
    }
    if (const int error = closeTemporary(); error != 0)
        return error;
    if (m_ops.renameReplacingAt(m_folderFd, m_tempPath, name) != 0)
        return dropped(errno);
    m_tempPath.clear();
    m_folderFd = -1;
    return 0;
}

int NewFile::closeTemporary()
{
    // A close can report a write error that nothing before showed.
    const int closed = m_ops.close(m_fd);
    const int error = errno;
    m_fd = -1;
    return closed != 0 ? dropped(error) : 0;
}

int NewFile::dropped(int error) noexcept
{
    discard();
    return error;
}

void NewFile::discard() noexcept
{
    if (m_fd >= 0) {
        m_ops.close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        if (m_folderFd >= 0)
            m_ops.unlinkAt(m_folderFd, m_tempPath);
        else
            m_ops.unlink(m_tempPath);
        m_tempPath.clear();
    }
    m_folderFd = -1;
    m_unnamed = false;
}

bool isNewFileLeftoverName(const std::string& name)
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

void removeNewFileLeftovers(const std::string& folder)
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
        if (isNewFileLeftoverName(entry->d_name))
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
