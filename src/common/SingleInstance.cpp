#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace tarvonel {

namespace {

constexpr qsizetype kMaxToken = 16;

// A folder that only this user can enter and write: owned by the user, mode 0700.
bool isPrivateFolder(const QString& path)
{
    struct stat st = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

enum class SocketFile { Missing, Own, Foreign };

// What is at a socket path, not following a symbolic link: only a socket of this user is its own.
SocketFile socketFileAt(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return SocketFile::Missing;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid() ? SocketFile::Own : SocketFile::Foreign;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, const QString& runtimeFolder, QObject* parent) : QObject(parent)
{
    const QString folder =
        runtimeFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : runtimeFolder;
    if (!isPrivateFolder(folder)) {
        m_error = QStringLiteral("the runtime folder \"%1\" is not a private folder of this user").arg(folder);
        return;
    }
    const QString base = QDir(QDir(folder).absolutePath()).filePath(serverNameFor(key));
    m_socketPath = base;
    m_lockPath = lockPathFor(base);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverNameFor(const QString& key)
{
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("tarvonel-") + QString::fromLatin1(hash);
}

bool SingleInstance::isOwnSocket(const QString& socketPath)
{
    return !socketPath.isEmpty() && socketFileAt(socketPath) == SocketFile::Own;
}

bool SingleInstance::sendRequest(const QString& socketPath, const QByteArray& token, int timeoutMs)
{
    if (socketPath.isEmpty() || socketFileAt(socketPath) != SocketFile::Own)
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(token + '\n');
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

SingleInstance::Outcome SingleInstance::runAlone(const QString& why)
{
    // Holding the lock without a listener would make every later start end without a trace.
    m_server.reset();
    m_lock.reset();
    if (!why.isEmpty())
        m_error = why;
    return Outcome::Alone;
}

SingleInstance::Outcome SingleInstance::acquire()
{
    if (m_socketPath.isEmpty())
        return runAlone(QString());

    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Only a lock whose process is gone counts as stale, never an old but live one.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        if (!held)
            return runAlone(QStringLiteral("the lock file \"%1\" cannot be made").arg(m_lockPath));
        sendRequest(m_socketPath, "raise");
        return Outcome::Second;
    }

    // We hold the lock, so a socket left by a killed instance is ours to remove; anything else in its
    // place was not made by this program and is left alone.
    switch (socketFileAt(m_socketPath)) {
    case SocketFile::Missing:
        break;
    case SocketFile::Own:
        if (::unlink(QFile::encodeName(m_socketPath).constData()) != 0)
            return runAlone(QStringLiteral("the old socket \"%1\" cannot be removed").arg(m_socketPath));
        break;
    case SocketFile::Foreign:
        return runAlone(QStringLiteral("\"%1\" is not a socket of this user").arg(m_socketPath));
    }

    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!m_server->listen(m_socketPath))
        return runAlone(QStringLiteral("cannot listen on \"%1\": %2").arg(m_socketPath, m_server->errorString()));
    return Outcome::First;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
            // One request a connection; what follows it is not read.
            if (!guard || guard->property("taken").toBool())
                return;
            if (!guard->canReadLine()) {
                if (guard->bytesAvailable() > kMaxToken)
                    guard->abort();
                return;
            }
            const QByteArray token = guard->readLine(kMaxToken + 2).trimmed();
            guard->setProperty("taken", true);
            if (token == "raise") {
                guard->disconnectFromServer();
                emit raiseRequested();
            } else if (token == "close") {
                answerClose(guard);
            } else {
                guard->disconnectFromServer();
            }
        });
    }
}

void SingleInstance::answerClose(QLocalSocket* socket)
{
    QPointer<QLocalSocket> guard(socket);
    const auto say = [guard](const char* line) {
        if (!guard || guard->state() != QLocalSocket::ConnectedState)
            return;
        guard->write(line);
        guard->flush();
    };
    // While the program is busy, or already in its close path (whose questions run their own event
    // loop), the updater hears "busy" at every interval.
    auto* heartbeat = new QTimer(socket);
    heartbeat->setInterval(kBusyIntervalMs);
    const auto tick = [this, guard, heartbeat, say] {
        if (!guard)
            return;
        const bool busy = m_closing || (m_closeHandling.busy && m_closeHandling.busy());
        if (busy) {
            say("busy\n");
            return;
        }
        // The heartbeat goes on while the close path runs: its questions are a nested event loop.
        m_closing = true;
        bool closing = true;
        if (m_closeHandling.close) {
            closing = m_closeHandling.close();
        } else {
            emit closeRequested();
        }
        m_closing = closing;
        if (!guard)
            return;
        heartbeat->stop();
        say(closing ? "closing\n" : "refused\n");
        if (guard)
            guard->disconnectFromServer();
    };
    connect(heartbeat, &QTimer::timeout, this, tick);
    heartbeat->start();
    tick();
}

} // namespace tarvonel
