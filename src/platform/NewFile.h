#pragma once

#include "platform/FileOps.h"
#include "platform/RandomSource.h"

#include <string>

namespace tarvonel {

// A file that is published under a name that must not exist yet, and never replaces anything; made in
// an open folder, it may instead replace its target, only once complete. It is made without a name in
// its target folder (O_TMPFILE) and named only once it is complete and on disk, so a killed run leaves
// nothing behind. Where the file system cannot make unnamed files, a hidden temporary
// ".tarvonel-<12 letters or digits>.part" stands in; removeNewFileLeftovers clears such leftovers at
// the next run in that folder. A file not published is removed when the object goes.
class NewFile
{
public:
    explicit NewFile(FileOps& ops = systemFileOps(), RandomSource& random = systemRandom());
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Makes the file in folder; false with errno set.
    bool create(const std::string& folder);
    int fd() const { return m_fd; }
    // The file has no name until publish() (false: the hidden temporary stands in).
    bool unnamed() const { return m_unnamed; }

    // Syncs the file, names it path without replacing, checks its close and syncs the folder.
    // 0 on success; otherwise the errno of the failed step (EEXIST: the name is taken), and nothing
    // this object made is left, under path or elsewhere.
    int publish(const std::string& path);

    // The same file made in a folder open as folderFd (which stays the caller's), for a file that
    // replaces what stands under its name: see publishReplacing. False with errno set.
    bool createIn(int folderFd);
    // Syncs a file made by createIn, names it by a hidden temporary of the pattern below when it has
    // no name yet, checks its close and renames it over name in the folder, replacing a file there or
    // a symbolic link itself. The folder is not synced. 0 on success; otherwise the errno of the
    // failed step, and nothing this object made is left.
    int publishReplacing(const std::string& name);

    // Closes and removes a file not published.
    void discard() noexcept;

private:
    // Closes the file under its hidden temporary; 0, or its errno once nothing is left.
    int closeTemporary();
    // Discards the file and hands error back.
    int dropped(int error) noexcept;

    FileOps& m_ops;
    RandomSource& m_random;
    std::string m_folder;
    int m_folderFd = -1;    // the folder of createIn
    std::string m_tempPath; // the hidden temporary, when one stands in; a bare name under m_folderFd
    int m_fd = -1;
    bool m_unnamed = false;
};

// Whether a bare name is of the hidden temporaries' pattern.
bool isNewFileLeftoverName(const std::string& name);

// Removes this program's leftover temporaries from folder: regular files of the user's, with one
// name, of the pattern above. Nothing else is touched; failures are ignored.
void removeNewFileLeftovers(const std::string& folder);

} // namespace tarvonel
