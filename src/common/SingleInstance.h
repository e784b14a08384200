#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace tarvonel {

// One running program per executable and user. The first start holds a lock file in the user's
// private runtime folder and listens on a socket at an absolute path in that folder; a later start
// sends "raise" to it and ends. The listener takes only the fixed requests "raise" and "close" (the
// updater's close request). Nothing outside the private folder is ever used, so another user's lock
// or socket of the same name can neither stop the program nor receive its requests.
//
// The close request of the update program, on one connection:
//   updater -> program   "close\n"
//   program -> updater   "busy\n"     at once and then every kBusyIntervalMs while the program cannot
//                                     close yet (a question or modal dialog is open, a run is on, or
//                                     its own close path is still asking about a changed card)
//                        "closing\n"  its close was accepted: the process ends right after
//                        "refused\n"  its close path was answered so that it stays open; the
//                                     connection then ends
// A program that sends no line for kAnswerTimeoutMs is not answering (hung). Only one line is read
// from the updater; the program sends nothing else.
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

    static constexpr int kBusyIntervalMs = 1000;
    static constexpr int kAnswerTimeoutMs = 5000;

    // How the program answers a close request: busy() is asked before the close and at every busy
    // interval; close() runs the program's close path (it may ask its own questions meanwhile) and
    // tells whether the program is now ending. Without them a close request is idle at once and
    // closeRequested() is emitted, the program taken to be closing.
    struct CloseHandling
    {
        std::function<bool()> busy;
        std::function<bool()> close;
    };
    void setCloseHandling(CloseHandling handling) { m_closeHandling = std::move(handling); }

    static QString serverNameFor(const QString& key);
    // The lock file beside the socket at socketPath.
    static QString lockPathFor(const QString& socketPath) { return socketPath + QStringLiteral(".lock"); }
    // True when socketPath is a socket of this user (not following a symbolic link).
    static bool isOwnSocket(const QString& socketPath);
    // Sends a token to the listener at socketPath, only when that socket is this user's own.
    static bool sendRequest(const QString& socketPath, const QByteArray& token, int timeoutMs = 2000);

signals:
    void raiseRequested();
    void closeRequested();

private:
    Outcome runAlone(const QString& why);
    void onNewConnection();
    void answerClose(QLocalSocket* socket);

    QString m_socketPath;
    QString m_lockPath;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    CloseHandling m_closeHandling;
    bool m_closing = false;
};

} // namespace tarvonel
