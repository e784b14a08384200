#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace tarvonel {

// The file-system calls of the writers of new files, one virtual function each, so that tests can make
// any one of them fail. Each behaves like the system call it is named after: -1 (or a negative
// count) with errno set on failure.
class FileOps
{
public:
    virtual ~FileOps() = default;

    // Read only, never through a symbolic link at the last step, never waiting on a FIFO.
    virtual int openRead(const std::string& path);
    // A new file, mode 0600; fails with EEXIST when the name is taken by anything, a dangling link too.
    virtual int createExclusive(const std::string& path);
    // A new file without a name in folder (O_TMPFILE), mode 0600, open for writing; fails with
    // EOPNOTSUPP, EISDIR or EINVAL where the file system cannot make one.
    virtual int createUnnamed(const std::string& folder);
    // Names an unnamed file; EEXIST when the name is taken. Never replaces anything.
    virtual int linkUnnamed(int fd, const std::string& path);
    virtual ssize_t read(int fd, void* buffer, std::size_t size);
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual int sync(int fd);
    // Starts writing the range out to the disk and returns without waiting for it. Only a hint that
    // lets the disk work while more data is made: Sync still decides, so a failure changes nothing.
    virtual int startWriteBack(int fd, off_t offset, off_t size);
    virtual int close(int fd);
    virtual int fstat(int fd, struct stat& info);
    virtual int lstat(const std::string& path, struct stat& info);
    // Gives the file a second name; EEXIST when the target exists. Never replaces anything.
    virtual int renameNoReplace(const std::string& from, const std::string& to);
    // Renames over whatever stands at to (within one file system).
    virtual int renameReplacing(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
    virtual int makeFolder(const std::string& path, mode_t mode);
    // An empty folder only.
    virtual int removeFolder(const std::string& path);
    virtual int syncFolder(const std::string& folder);

    // The same calls inside a folder open as folderFd, with name a bare name in it.
    virtual int createExclusiveAt(int folderFd, const std::string& name);
    virtual int createUnnamedAt(int folderFd);
    virtual int linkUnnamedAt(int fd, int folderFd, const std::string& name);
    // Renames over whatever stands at to in the folder: a file, or a symbolic link itself.
    virtual int renameReplacingAt(int folderFd, const std::string& from, const std::string& to);
    virtual int unlinkAt(int folderFd, const std::string& name);
};

// The real calls.
FileOps& systemFileOps();

} // namespace tarvonel
