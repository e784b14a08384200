#pragma once

#include "updater/core/UpdateCore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

// What the files of the update core share among themselves; not for callers.
namespace tarvonel::update::detail {

// A relative "/"-separated path of printable ASCII without "\" whose steps are neither empty, "." nor
// "..".
bool isPlainRelativePath(const QString& path);
// The one rule of the paths an update may write, for the manifest's files and the journal's paths
// alike: a plain relative path whose first step is no user data ("Tarvonel.ini", "Schede", "Contatti",
// "Temp", "Downloads") and no work name of the installer, and none of whose steps is named like a card,
// key or encrypted file (compared without case). The release record is one, written by the install itself; nothing is
// below it.
bool isUpdatablePath(const QString& path);

QString lower(const QString& text);

// A work name of the installer (kJournalName, kStagingFolderName, kBackupFolderName) in the program
// folder: missing, the program folder's owner's own (a regular file for the journal, a real folder for
// the others, by lstat: never a symbolic link), or anything else, which the installer never uses.
enum class WorkName { Missing, Own, Foreign };
WorkName findWorkName(const QString& programDir, const char* name);
// Removes folder with everything in it when it is a real folder of programDir's owner, never following
// a symbolic link; anything else stays untouched (false). True when nothing is left.
bool removeOwnFolder(const QString& programDir, const QString& folder);

class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Update(QByteArrayView bytes);
    QByteArray Final(); // 32 bytes

private:
    struct State;
    std::unique_ptr<State> m_state;
};

QByteArray sha256Of(QByteArrayView bytes);
// The SHA-256 of a file, read in chunks; empty when it cannot be read to the end.
QByteArray sha256OfFile(const QString& path, quint64* size = nullptr);

struct Download
{
    Failure failure = Failure::None;
    QByteArray body;
};

// One GET of url, in memory, blocking in a local event loop. More than cap bytes (announced or
// received) is Oversized; an HTTP status other than 200 is NotFound. The timeout ends a transfer that
// stays silent that long and, with Deadline::Whole, also one that has not ended that long after its
// start (small files that must not trickle in). onChunk sees every chunk as it arrives; cancelled is
// polled while the transfer runs. A redirect is followed only to the server of url (same scheme, host
// and port), anything else is BadServer; the request asks for the identity encoding, and an answer in
// another encoding is BadAnswer, never decoded, so the cap and onChunk see the bytes as sent.
enum class Deadline { Whole, Silence };
Download downloadCapped(const QUrl& url, std::chrono::milliseconds timeout, Deadline deadline, qint64 cap,
                        const std::function<void(QByteArrayView)>& onChunk = {}, const Cancelled& cancelled = {});

} // namespace tarvonel::update::detail
