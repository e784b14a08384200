#include "updater/program/MainProgramStop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvonel::update;
using Outcome = MainProgramStop::Outcome;

namespace {

// A program folder whose "Tarvonel" is the fake main program, started with a mode.
class FakeMainProgram
{
public:
    FakeMainProgram(const QString& folder, const QString& runtime, const QStringList& mode)
    {
        const QString program = QDir(folder).filePath(QStringLiteral("Tarvonel"));
        if (!QFileInfo::exists(program) && !QFile::copy(QStringLiteral(FAKE_MAIN_PROGRAM), program))
            return;
        m_process.start(program, QStringList{runtime} + mode);
        if (!m_process.waitForStarted(10000))
            return;
        for (int i = 0; i < 200 && !m_held; ++i) {
            m_process.waitForReadyRead(100);
            m_held = m_process.readAllStandardOutput().contains("held");
        }
    }
    ~FakeMainProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool held() const { return m_held; }
    bool running() { return m_process.state() == QProcess::Running && !m_process.waitForFinished(0); }
    // It ended by itself (no signal), with exit code 0.
    bool endedByItself()
    {
        return ended() && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    bool endedBySignal() { return ended() && m_process.exitStatus() == QProcess::CrashExit; }
    qint64 pid() const { return m_process.processId(); }

private:
    bool ended() { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(10000); }

    QProcess m_process;
    bool m_held = false;
};

struct Run
{
    // Nothing comes of a stop that did not finish in time.
    Outcome outcome = Outcome::KillFailed;
    int questions = 0;
    int busyAnswers = 0;
    bool finished = false;
};

// Runs a stop of folder's main program to its end; the question answers `yes`.
Run stop(const QString& folder, const QString& runtime, bool yes, int answerTimeoutMs = 5000, int timeoutMs = 60000)
{
    Run run;
    MainProgramStop::Seams seams;
    seams.runtimeFolder = runtime;
    seams.answerTimeoutMs = answerTimeoutMs;
    seams.askToKill = [&run, yes] {
        ++run.questions;
        return yes;
    };
    MainProgramStop stopper(folder, seams);
    QObject::connect(&stopper, &MainProgramStop::busy, [&run] { ++run.busyAnswers; });
    QObject::connect(&stopper, &MainProgramStop::finished, [&run](Outcome outcome) {
        run.outcome = outcome;
        run.finished = true;
    });
    stopper.start();
    QElapsedTimer clock;
    clock.start();
    while (!run.finished && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    return run;
}

} // namespace

class TestMainProgramStop : public QObject
{
    Q_OBJECT

private slots:
    // "close" is answered "closing" and the program ends by itself: the update goes on.
    void exitsOnClose()
    {
        QTemporaryDir folder;
        QTemporaryDir runtime;
        FakeMainProgram program(folder.path(), runtime.path(), {QStringLiteral("exit")});
        QVERIFY(program.held());
        const Run run = stop(folder.path(), runtime.path(), true);
        QCOMPARE(run.outcome, Outcome::Stopped);
        QCOMPARE(run.questions, 0);
        QVERIFY(program.endedByItself());
    }

    // Busy for longer than the silence that would make it hung: the wait has no deadline while it
    // answers, nothing is asked and it is never killed; it ends by itself when it is free.
    void busyLongerThanFiveSecondsIsNotKilled()
    {
        QTemporaryDir folder;
        QTemporaryDir runtime;
        FakeMainProgram program(folder.path(), runtime.path(), {QStringLiteral("busy"), QStringLiteral("7000")});
        QVERIFY(program.held());
        const Run run = stop(folder.path(), runtime.path(), true, 5000);
        QCOMPARE(run.outcome, Outcome::Stopped);
        QCOMPARE(run.questions, 0);
        QVERIFY(run.busyAnswers >= 6);
        QVERIFY(program.endedByItself());
    }

    // Its close path keeps it open (its user kept a changed card): the stop ends, it still runs.
    void refusedCloseLeavesItRunning()
    {
        QTemporaryDir folder;
        QTemporaryDir runtime;
        FakeMainProgram program(folder.path(), runtime.path(), {QStringLiteral("refuse")});
        QVERIFY(program.held());
        const Run run = stop(folder.path(), runtime.path(), true);
        QCOMPARE(run.outcome, Outcome::Refused);
        QCOMPARE(run.questions, 0);
        QVERIFY(program.running());
    }

    // A program that does not answer is ended only when the question is answered yes.
    void hungIsStoppedOnlyAfterYes()
    {
        QTemporaryDir folder;
        QTemporaryDir runtime;
        FakeMainProgram program(folder.path(), runtime.path(), {QStringLiteral("hang")});
        QVERIFY(program.held());

        const Run declined = stop(folder.path(), runtime.path(), false, 1500);
        QCOMPARE(declined.outcome, Outcome::Declined);
        QCOMPARE(declined.questions, 1);
        QTest::qWait(300);
        QVERIFY(program.running());

        const Run agreed = stop(folder.path(), runtime.path(), true, 1500);
        QCOMPARE(agreed.outcome, Outcome::Stopped);
        QCOMPARE(agreed.questions, 1);
        QVERIFY(program.endedBySignal());
    }

    // A program of the same name in another folder is neither asked nor ended, whether this
    // folder's program is not running or is hung and ended.
    void sameNameInAnotherFolderIsUntouched()
    {
        QTemporaryDir folder;
        QTemporaryDir otherFolder;
        QTemporaryDir runtime;
        FakeMainProgram other(otherFolder.path(), runtime.path(), {QStringLiteral("hang")});
        QVERIFY(other.held());
        QVERIFY(
            QFile::copy(QStringLiteral(FAKE_MAIN_PROGRAM), QDir(folder.path()).filePath(QStringLiteral("Tarvonel"))));

        const Run none = stop(folder.path(), runtime.path(), true, 1500);
        QCOMPARE(none.outcome, Outcome::Stopped);
        QCOMPARE(none.questions, 0);
        QVERIFY(other.running());

        FakeMainProgram mine(folder.path(), runtime.path(), {QStringLiteral("hang")});
        QVERIFY(mine.held());
        const Run agreed = stop(folder.path(), runtime.path(), true, 1500);
        QCOMPARE(agreed.outcome, Outcome::Stopped);
        QVERIFY(mine.endedBySignal());
        QTest::qWait(300);
        QVERIFY(other.running());
    }

    // Cancelling while it answers busy ends the stop and leaves the program alone.
    void cancelWhileBusy()
    {
        QTemporaryDir folder;
        QTemporaryDir runtime;
        FakeMainProgram program(folder.path(), runtime.path(), {QStringLiteral("busy"), QStringLiteral("600000")});
        QVERIFY(program.held());
        MainProgramStop::Seams seams;
        seams.runtimeFolder = runtime.path();
        seams.answerTimeoutMs = 1500;
        int questions = 0;
        seams.askToKill = [&questions] { return ++questions > 0; };
        MainProgramStop stopper(folder.path(), seams);
        QSignalSpy busy(&stopper, &MainProgramStop::busy);
        QSignalSpy finished(&stopper, &MainProgramStop::finished);
        stopper.start();
        QTRY_VERIFY_WITH_TIMEOUT(busy.count() >= 2, 10000);
        stopper.cancel();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<Outcome>(), Outcome::Cancelled);
        QTest::qWait(2500); // longer than the answer time: nothing more comes of it
        QCOMPARE(finished.count(), 1);
        QCOMPARE(questions, 0);
        QVERIFY(program.running());
    }

    // No main program of this folder runs: nothing to stop, nothing asked.
    void nothingRunning()
    {
        QTemporaryDir folder;
        QTemporaryDir runtime;
        QVERIFY(
            QFile::copy(QStringLiteral(FAKE_MAIN_PROGRAM), QDir(folder.path()).filePath(QStringLiteral("Tarvonel"))));
        const Run run = stop(folder.path(), runtime.path(), true);
        QCOMPARE(run.outcome, Outcome::Stopped);
        QCOMPARE(run.questions, 0);
    }
};

QTEST_GUILESS_MAIN(TestMainProgramStop)
#include "TestMainProgramStop.moc"
