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
// "..": the only paths the manifest and the journal name.
bool IsPlainRelativePath(const QString& path);
// A path the manifest may not list: user data, cards, key and encrypted files, the installer's own.
bool IsReservedPath(const QString& path);

QString Lower(const QString& text);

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

QByteArray Sha256Of(QByteArrayView bytes);
// The SHA-256 of a file, read in chunks; empty when it cannot be read to the end.
QByteArray Sha256OfFile(const QString& path, quint64* size = nullptr);

struct Download
{
    Failure failure = Failure::None;
    QByteArray body;
};

// One GET of url, in memory, blocking in a local event loop. More than cap bytes (announced or
// received) is Oversized; an HTTP status other than 200 is NotFound. The timeout ends a transfer that
// stays silent that long and, with Deadline::Whole, also one that has not ended that long after its
// start (small files that must not trickle in). onChunk sees every chunk as it arrives; cancelled is
// polled while the transfer runs.
enum class Deadline { Whole, Silence };
Download DownloadCapped(const QUrl& url, std::chrono::milliseconds timeout, Deadline deadline, qint64 cap,
                        const std::function<void(QByteArrayView)>& onChunk = {}, const Cancelled& cancelled = {});

} // namespace tarvonel::update::detail
