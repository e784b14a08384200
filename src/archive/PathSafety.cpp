/*
 * Turns entry names into path steps that stay below a target folder, opens folders step by step,
 * and writes files that replace an old one only when complete. safeEntryPath yields the steps,
 * SafeFolder opens each one relative to the descriptor of the folder above it, and PendingFile
 * fills a new file in such a folder until finish() puts it in place. Holding descriptors rather
 * than paths means that a parent folder renamed midway does not redirect later steps.
 */
#include "archive/PathSafety.h"

#include "archive/EntryNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarvonel {

std::optional<std::vector<std::string>> safeEntryPath(std::string_view entryName)
{
    if (entryName.empty() || entryName.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (entryName.front() == '/' || entryName.front() == '\\')
        return std::nullopt;
    const auto first = static_cast<unsigned char>(entryName.front());
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    if (entryName.size() >= 2 && letter && entryName[1] == ':')
        return std::nullopt;

    std::vector<std::string> steps;
    std::size_t start = 0;
    // The <= admits one last pass with an empty step after a trailing separator; start then
    // becomes size + 1 and the loop ends. "a//b/./c.txt" gives a, b and c.txt.
    while (start <= entryName.size()) {
        std::size_t end = entryName.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = entryName.size();
        const std::string_view step = entryName.substr(start, end - start);
        if (step == "..")
            return std::nullopt;
        if (!step.empty() && step != ".")
            steps.push_back(Cp1252ToUtf8(step));
        start = end + 1;
    }
    // A name such as "./" passes the checks but leaves no step to create.
    if (steps.empty())
        return std::nullopt;
    return steps;
}

SafeFolder::~SafeFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left with -1, so that each descriptor is closed once.
SafeFolder::SafeFolder(SafeFolder&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

SafeFolder& SafeFolder::operator=(SafeFolder&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

SafeFolder SafeFolder::openBase(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw IoError("Cannot open folder " + path);
    return SafeFolder(fd);
}

// The name must be a single step, because O_NOFOLLOW guards only the last component of a path.
// child may be this same object, as m_fd is last used before child is assigned.
SafeFolder::Status SafeFolder::openChild(const std::string& name, bool create, SafeFolder& child) const
{
    // An item that already exists is no error yet; openat decides whether it is a real folder.
    if (create && ::mkdirat(m_fd, name.c_str(), 0700) != 0 && errno != EEXIST)
        return Status::Failed;
    const int fd = ::openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // O_DIRECTORY can report ENOTDIR for a symlink as well as for a plain file, so the item itself
    // is looked at instead of errno.
    if (fd < 0)
        return inspect(name).kind == Kind::Symlink ? Status::Unsafe : Status::Failed;
    child = SafeFolder(fd);
    return Status::Ok;
}

SafeFolder::Item SafeFolder::inspect(const std::string& name) const
{
    Item item;
    struct stat st
    {
    };
    if (::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return item;
    if (S_ISREG(st.st_mode))
        item.kind = Kind::File;
    else if (S_ISDIR(st.st_mode))
        item.kind = Kind::Folder;
    else if (S_ISLNK(st.st_mode))
        item.kind = Kind::Symlink;
    else
        item.kind = Kind::Other;
    item.readOnly = (st.st_mode & S_IWUSR) == 0;
    item.modified = st.st_mtime;
    return item;
}

PendingFile::PendingFile(const SafeFolder& folder, std::string name, RandomSource& random, FileOps& ops)
    : m_name(std::move(name)), m_file(ops, random)
{
    if (!m_file.createIn(folder.fd()))
        throw IoError("Cannot create file " + m_name);
}

PendingFile::~PendingFile()
{
    discard();
}

void PendingFile::write(const std::uint8_t* data, std::size_t size)
{
    // A write may take only part of the data, or be interrupted before taking any; the loop goes
    // on with the rest.
    while (size > 0) {
        const ssize_t put = ::write(m_file.fd(), data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw IoError("Write error: " + m_name);
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
}

void PendingFile::finish(std::time_t modified, bool readOnly)
{
    const struct timespec times[2] = {{modified, 0}, {modified, 0}};
    const int fd = m_file.fd();
    // The time is set after the last write, which would change it again. Publishing comes last, so
    // that the file has its time and mode before it takes the target name.
    if (fd < 0 || ::futimens(fd, times) != 0 || ::fchmod(fd, readOnly ? 0400 : 0600) != 0 ||
        m_file.publishReplacing(m_name) != 0) {
        discard();
        throw IoError("Write error: " + m_name);
    }
}

void PendingFile::discard() noexcept
{
    m_file.discard();
}

} // namespace tarvonel
