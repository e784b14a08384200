/*
 * Keeps one running copy per key by means of a lock file, and lets a later start reach the running
 * one over a local socket. acquire() decides by the lock alone and opens the socket only while
 * holding it; a start that cannot get the lock sends one line and gives up. In the holder,
 * onNewConnection() turns received lines into signals.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>

namespace tarvonel {

namespace {

constexpr qsizetype kMaxToken = 16;

QString runtimeFolder(const QString& folder)
{
    if (!folder.isEmpty())
        return folder;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, const QString& folder, QObject* parent)
    : QObject(parent), m_serverName(serverNameFor(key))
{
    QDir dir(runtimeFolder(folder));
    dir.mkpath(QStringLiteral("."));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_lockPath = dir.filePath(m_serverName + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverNameFor(const QString& key)
{
    // Hashing makes the name fit for a file and a socket whatever the key holds: 9 characters of
    // prefix and 24 hex digits, 33 in all.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("tarvonel-") + QString::fromLatin1(hash);
}

bool SingleInstance::sendRequest(const QString& serverName, const QByteArray& token, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The newline ends the token; the listener acts on nothing until it sees one.
    socket.write(token + '\n');
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::acquire()
{
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Only a lock whose process is gone counts as stale, never an old but live one.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        sendRequest(m_serverName, "raise");
        return false;
    }
    // We hold the lock, so a socket left by a killed instance is ours to remove.
    QLocalServer::removeServer(m_serverName);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    m_server->listen(m_serverName);
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // The server owns its sockets until it is destroyed, so each is deleted on disconnect
        // instead of piling up.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
            if (!guard)
                return;
            // A token may arrive in pieces, so a short unfinished line waits for the next
            // readyRead. More than 16 bytes without a newline ends the connection, which bounds
            // what a client can make us buffer.
            if (!guard->canReadLine()) {
                if (guard->bytesAvailable() > kMaxToken)
                    guard->abort();
                return;
            }
            const QByteArray token = guard->readLine(kMaxToken + 2).trimmed();
            guard->disconnectFromServer();
            if (token == "raise")
                emit raiseRequested();
            else if (token == "close")
                emit closeRequested();
        });
    }
}

} // namespace tarvonel
