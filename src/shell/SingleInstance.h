#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace tarvonel {

// One running program per executable and user. The first start holds a lock file in the user's
// private runtime folder and listens on a socket at an absolute path in that folder; a later start
// sends "raise" to it and ends. The listener takes only the fixed requests "raise" and "close" (the
// updater's close request). Nothing outside the private folder is ever used, so another user's lock
// or socket of the same name can neither stop the program nor receive its requests.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        First,  // this process is the one instance and takes requests
        Second, // another instance holds the lock; it has been asked to raise itself
        Alone,  // no lock or no listener could be had (errorString() says why): run without the hand-over
    };

    // key: what names the instance (the canonical executable path). runtimeFolder: the folder of the
    // lock and the socket; empty: the desktop's runtime folder. It is used only when it is a folder of
    // this user with mode 0700; it is never created or changed here.
    explicit SingleInstance(const QString& key, const QString& runtimeFolder = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    Outcome acquire();
    QString errorString() const { return m_error; }

    // Absolute path of the socket; empty when there is no private runtime folder.
    QString socketPath() const { return m_socketPath; }

    static QString serverNameFor(const QString& key);
    // Sends a token to the listener at socketPath, only when that socket is this user's own.
    static bool sendRequest(const QString& socketPath, const QByteArray& token, int timeoutMs = 2000);

signals:
    void raiseRequested();
    void closeRequested();

private:
    Outcome runAlone(const QString& why);
    void onNewConnection();

    QString m_socketPath;
    QString m_lockPath;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace tarvonel
