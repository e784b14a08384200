#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace tarvonel {

// One running program per executable and user. The first start holds a lock file in the user's
// runtime folder and listens on a local socket; a later start sends "raise" to it and ends. The
// listener takes only the fixed requests "raise" and "close" (the updater's close request).
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // key: what names the instance (the canonical executable path); folder: where the lock lives.
    explicit SingleInstance(const QString& key, const QString& folder = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance; false when another one runs (it has been
    // asked to raise itself) or the lock could not be had.
    bool acquire();

    static QString serverNameFor(const QString& key);
    static bool sendRequest(const QString& serverName, const QByteArray& token, int timeoutMs = 2000);

signals:
    void raiseRequested();
    void closeRequested();

private:
    void onNewConnection();

    QString m_serverName;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace tarvonel
