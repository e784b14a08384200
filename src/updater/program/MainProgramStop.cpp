/*
 * Ends the running main program of one folder, first by a request over its local socket and, if it
 * stays silent and the user agrees, by signals. start() arms a single-shot silence timer that
 * "busy" and "closing" start anew; after "closing" or a lost connection, a second timer polls
 * /proc until the process has gone. The endings meet in conclude(), which clears m_running before
 * it emits finished(), so a later event of the same run changes nothing.
 */
#include "MainProgramStop.h"

#include "common/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <dirent.h>
#include <unistd.h>

namespace tarvonel::update {

namespace {

constexpr qsizetype kMaximumAnswer = 64;

QString exeOf(pid_t pid)
{
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char target[4096];
    // readlink adds no terminating zero, so the returned length marks the end. A process that has
    // gone or may not be inspected yields an empty path, which never equals a resolved target.
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    return QFile::decodeName(QByteArray(target, static_cast<qsizetype>(length)));
}

} // namespace

std::vector<pid_t> processesOfExecutable(const QString& executable)
{
    std::vector<pid_t> found;
    const QString target = QFileInfo(executable).canonicalFilePath();
    if (target.isEmpty())
        return found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (const dirent* entry = ::readdir(proc)) {
        bool number = false;
        const long pid = QByteArray(entry->d_name).toLong(&number);
        // /proc also holds entries that are not processes, such as "meminfo". The updater itself
        // is left out as well.
        if (!number || pid <= 0 || pid == ::getpid())
            continue;
        if (exeOf(static_cast<pid_t>(pid)) == target)
            found.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return found;
}

MainProgramStop::MainProgramStop(QString programDir, Seams seams, QObject* parent)
    : QObject(parent), m_programDir(std::move(programDir)), m_seams(std::move(seams))
{
    m_executable = QDir(m_programDir).filePath(QStringLiteral("Tarvonel"));
    m_silence = new QTimer(this);
    m_silence->setSingleShot(true);
    connect(m_silence, &QTimer::timeout, this, &MainProgramStop::onSilence);
    m_poll = new QTimer(this);
    m_poll->setInterval(m_seams.pollMs);
    connect(m_poll, &QTimer::timeout, this, &MainProgramStop::poll);
}

MainProgramStop::~MainProgramStop()
{
    if (m_socket)
        m_socket->abort();
}

void MainProgramStop::start()
{
    if (m_running)
        return;
    m_running = true;
    m_closing = false;
    if (processesOfExecutable(m_executable).empty()) {
        // Queued, so that finished() is not emitted inside start(). m_running stays true until
        // then: a cancel() in between wins, and the queued call finds nothing to conclude.
        QTimer::singleShot(0, this, [this] { conclude(Outcome::Stopped); });
        return;
    }

    // The instance of this folder listens on the socket named from its canonical executable path.
    const SingleInstance names(QFileInfo(m_executable).canonicalFilePath(), m_seams.runtimeFolder);
    // Armed before the connection is tried, so that an attempt without an answer also ends in
    // onSilence.
    m_silence->start(m_seams.answerTimeoutMs);
    if (!SingleInstance::isOwnSocket(names.socketPath()))
        return; // a main program without a listener cannot answer: the silence makes it hung

    m_socket = new QLocalSocket(this);
    connect(m_socket, &QLocalSocket::readyRead, this, [this] {
        while (m_socket && m_socket->canReadLine())
            onLine(m_socket->readLine(kMaximumAnswer).trimmed());
        // What is left here has no line end. More than 64 bytes of it is no answer of this
        // protocol, and the connection is dropped instead of buffering more.
        if (m_socket && m_socket->bytesAvailable() > kMaximumAnswer)
            m_socket->abort();
    });
    connect(m_socket, &QLocalSocket::disconnected, this, [this] {
        // Without "refused", a connection that ends is the program going; it must now end itself.
        if (m_running && !m_closing) {
            m_closing = true;
            m_silence->start(m_seams.answerTimeoutMs);
            m_poll->start();
        }
    });
    connect(m_socket, &QLocalSocket::connected, this, [this] { m_socket->write("close\n"); });
    // A local connection can be established within this call, so the handlers are connected before
    // it.
    m_socket->connectToServer(names.socketPath());
}

// An unknown line is ignored and does not restart the silence timer, so it cannot prolong the
// wait.
void MainProgramStop::onLine(const QByteArray& line)
{
    if (!m_running)
        return;
    if (line == "busy") {
        // It answers: the wait has no deadline, only the next answer has one.
        m_silence->start(m_seams.answerTimeoutMs);
        emit busy();
    } else if (line == "closing") {
        // With this set, the disconnect that follows does not extend the deadline: "closing" at 0
        // s and a lost connection at 1 s still give 5 s in all by default.
        m_closing = true;
        m_silence->start(m_seams.answerTimeoutMs);
        m_poll->start();
    } else if (line == "refused") {
        conclude(Outcome::Refused);
    }
}

void MainProgramStop::poll()
{
    if (m_running && processesOfExecutable(m_executable).empty())
        conclude(Outcome::Stopped);
}

void MainProgramStop::onSilence()
{
    if (!m_running)
        return;
    // The process may have ended since the last poll. Without a listener polling never began, and
    // this is the first look since start().
    if (processesOfExecutable(m_executable).empty()) {
        conclude(Outcome::Stopped);
        return;
    }
    hung();
}

void MainProgramStop::hung()
{
    // Nothing may conclude the stop behind the open question except cancel(), so polling ends and
    // the socket is disconnected first. The order matters: abort() emits disconnected, whose
    // handler could start both timers again.
    m_poll->stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    // The question runs its own event loop; a cancel meanwhile ends the stop first.
    QPointer<MainProgramStop> self(this);
    // With no question set, the answer counts as no.
    const bool agreed = m_seams.askToKill && m_seams.askToKill();
    if (!self || !m_running)
        return;
    if (!agreed) {
        conclude(Outcome::Declined);
        return;
    }
    kill();
}

// Looks before it checks the time, so processes already gone give true at once. By default it
// makes about 50 rounds of 100 ms; events are handled in between so the window repaints, but user
// input is held back.
bool MainProgramStop::waitUntilGone()
{
    QElapsedTimer clock;
    clock.start();
    while (!processesOfExecutable(m_executable).empty()) {
        if (clock.elapsed() >= m_seams.killWaitMs)
            return false;
        QThread::msleep(static_cast<unsigned long>(m_seams.pollMs));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

void MainProgramStop::kill()
{
    // The processes are looked up by their executable right before each signal, so that no other
    // process is ever hit.
    for (const pid_t pid : processesOfExecutable(m_executable))
        ::kill(pid, SIGTERM);
    // SIGTERM lets the program end in its own way; SIGKILL follows for those still there after
    // killWaitMs.
    if (waitUntilGone()) {
        conclude(Outcome::Stopped);
        return;
    }
    for (const pid_t pid : processesOfExecutable(m_executable))
        ::kill(pid, SIGKILL);
    waitUntilGone();
    // A fresh lookup decides, so a process that ends just after the wait ran out still counts as
    // stopped.
    conclude(processesOfExecutable(m_executable).empty() ? Outcome::Stopped : Outcome::KillFailed);
}

void MainProgramStop::cancel()
{
    if (m_running)
        conclude(Outcome::Cancelled);
}

void MainProgramStop::conclude(Outcome outcome)
{
    if (!m_running)
        return;
    m_running = false;
    m_silence->stop();
    m_poll->stop();
    if (m_socket) {
        // Disconnected before abort(), so that dropping the connection here is not taken for the
        // program leaving. Deletion is deferred because "refused" arrives here from within the
        // socket's own readyRead signal.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    emit finished(outcome);
}

} // namespace tarvonel::update
