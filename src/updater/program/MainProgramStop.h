#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <sys/types.h>
#include <vector>

class QLocalSocket;
class QTimer;

namespace tarvonel::update {

// The processes whose executable (/proc/<pid>/exe) is exactly the file at executable, resolved; a
// program of the same name in another folder is never one of them.
std::vector<pid_t> processesOfExecutable(const QString& executable);

// Stops the main program of one program folder before an install: only the instance of that folder,
// through its single-instance socket (the close request of common/SingleInstance.h). While it
// answers "busy" the wait has no deadline (the window offers to cancel); an instance that still
// answers is never killed. One that does not answer for the answer time, or that said "closing" and
// is still running that long afterwards, is hung: it is ended only when the question is answered yes,
// and only the processes whose executable is that folder's "Tarvonel".
class MainProgramStop : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Stopped,  // no main program of this folder runs (any more)
        Refused,  // the main program answered that it stays open (its user kept it)
        Declined, // it did not answer and the user did not agree to end it
        Cancelled,
        KillFailed, // it was to be ended but is still running
    };
    Q_ENUM(Outcome)

    struct Seams
    {
        QString runtimeFolder;           // of the single-instance socket; empty: the desktop's
        std::function<bool()> askToKill; // the question about a hung main program; true for yes
        int answerTimeoutMs = 5000;      // silence that makes an instance hung
        int killWaitMs = 5000;           // after SIGTERM, before SIGKILL
        int pollMs = 100;
    };

    MainProgramStop(QString programDir, Seams seams, QObject* parent = nullptr);
    ~MainProgramStop() override;

    // Starts the stop; finished() follows, never before start() has returned.
    void start();
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    // The main program answered busy: a question or dialog is open, or a run is on.
    void busy();
    void finished(tarvonel::update::MainProgramStop::Outcome outcome);

private:
    void onLine(const QByteArray& line);
    void onSilence();
    void poll();
    void hung();
    void kill();
    bool waitUntilGone();
    void conclude(Outcome outcome);

    QString m_programDir;
    QString m_executable;
    Seams m_seams;
    QPointer<QLocalSocket> m_socket;
    QTimer* m_silence = nullptr;
    QTimer* m_poll = nullptr;
    bool m_running = false;
    bool m_closing = false; // the main program said "closing", or let the connection go
};

} // namespace tarvonel::update
