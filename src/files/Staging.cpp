/*
 * Prepares a private staging folder and hands out temporary row folders below it. RowStaging::make
 * and emptyStagingRoot both go through ensureStagingRoot before they touch anything below the
 * root, and removal of row folders and leftovers ends in removeTree. A RowStaging with an empty
 * m_path owns nothing, which is how a moved-from object leaves the folder to its new owner.
 */
#include "Staging.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tarvonel {

std::string stagingRootOf(const QString& programDir)
{
    if (programDir.isEmpty())
        return {};
    return QFile::encodeName(QDir(programDir).filePath(QStringLiteral("Temp"))).toStdString();
}

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    // The result of remove is dropped and zero returned, because a nonzero return would stop nftw
    // at the first entry that cannot be deleted.
    std::remove(path);
    return 0;
}

} // namespace

void removeTree(const std::string& path) noexcept
{
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0)
        return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlink(path.c_str());
        return;
    }
    ::nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

bool ensureStagingRoot(const std::string& root, std::string& error)
{
    struct stat info
    {
    };
    if (::lstat(root.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            if (info.st_uid != ::geteuid()) {
                error = std::strerror(EACCES);
                return false;
            }
            // The mask 07777 also covers the set-id and sticky bits, so a mode of 01700 fails the
            // comparison and is reset by chmod.
            if ((info.st_mode & 07777) == 0700 || ::chmod(root.c_str(), 0700) == 0)
                return true;
            error = std::strerror(errno);
            return false;
        }
        // A link, a file or anything else in the folder's place: only the name goes.
        if (::unlink(root.c_str()) != 0) {
            error = std::strerror(errno);
            return false;
        }
    } else if (errno != ENOENT) {
        error = std::strerror(errno);
        return false;
    }
    // The umask can take bits away from the mode given to mkdir, so chmod sets exactly 0700
    // afterwards.
    if (::mkdir(root.c_str(), 0700) != 0 || ::chmod(root.c_str(), 0700) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

void emptyStagingRoot(const std::string& root)
{
    std::string error;
    if (!ensureStagingRoot(root, error))
        return;
    // The names are collected before the removal starts, so the readdir loop does not run over a
    // folder it is itself emptying.
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(root.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(folder);
    }
    for (const std::string& name : names)
        removeTree(root + "/" + name);
}

std::optional<RowStaging> RowStaging::make(const std::string& root, std::string& error)
{
    if (!ensureStagingRoot(root, error))
        return std::nullopt;
    std::string pattern = root + "/row-XXXXXX";
    // mkdtemp makes the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    return RowStaging(pattern);
}

RowStaging& RowStaging::operator=(RowStaging&& other) noexcept
{
    if (this != &other) {
        if (!m_path.empty())
            removeTree(m_path);
        m_path = std::move(other.m_path);
        // A moved-from string has an unspecified value; clearing it keeps two objects from
        // removing the same folder.
        other.m_path.clear();
    }
    return *this;
}

RowStaging::~RowStaging()
{
    if (!m_path.empty())
        removeTree(m_path);
}

} // namespace tarvonel
