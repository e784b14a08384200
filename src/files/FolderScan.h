#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

namespace tarvonel {

// What lstat says of a name offered to the file lists. Only a regular file with one name is taken:
// a second hard link or a symbolic link would let a run encrypt and delete a file the user reaches
// under another name.
enum class FileKind { Regular, Missing, SymbolicLink, Folder, Fifo, Device, Socket, HardLinked, Other };
FileKind classifyListedFile(const QString& path);
inline bool isListableFile(const QString& path)
{
    return classifyListedFile(path) == FileKind::Regular;
}

// Folders no scan starts in: "/", the system trees and the program folder with everything below it,
// compared on canonical paths (a link to /usr is /usr). A folder that does not exist is refused too.
bool isRefusedFolder(const QString& folder, const QString& programDir);

// Whether a handed-over or dropped folder is one to decrypt: it holds at least one regular file at its
// top level and every one of them is an encrypted file.
bool holdsOnlyEncryptedFiles(const QString& folder);

// The folder scans of the file-encryption window (FindFile1, mask "*.*", and FindFile2, mask
// "*.Criptato", subfolders included), on a worker thread. The walk never follows a symbolic link,
// skips folders it cannot read and the program folder, and visits each folder once, so it always
// ends. Every report reaches the object's own (GUI) thread through its event queue, in the order
// found; finished() comes after the last of them.
class FolderScan : public QObject
{
    Q_OBJECT

public:
    enum class Kind {
        Plain,     // files to encrypt: every regular file but card files and encrypted files
        Encrypted, // files to decrypt: the encrypted files
    };

    explicit FolderScan(QString programDir, QObject* parent = nullptr);
    ~FolderScan() override; // cancels a running scan and waits for its worker

    // Starts a scan of folder. False, with nothing started and no report to come, when a scan is
    // already running, the folder is refused or is no folder, or the worker cannot start.
    bool start(const QString& folder, Kind kind);
    // Asks a running scan to stop; reports already queued still arrive, then finished(true).
    void cancel();
    // From a successful start until finished() has been delivered: the window refuses to close.
    bool running() const { return m_running; }
    Kind kind() const { return m_kind; }

signals:
    void folderEntered(const QString& folder);
    void fileFound(const QString& path, qint64 size);
    // folders: how many folders the scan read; aborted: cancel() was asked while it ran.
    void finished(int folders, bool aborted);

private:
    void walk(QString root, Kind kind);
    void deliverFinish(int folders);

    QString m_programDir;
    Kind m_kind = Kind::Plain;
    bool m_running = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
};

} // namespace tarvonel
