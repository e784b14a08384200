/*
 * Runs two real processes to check a second start of the program. The first holds the instance for
 * a runtime folder; the second starts with the same folder, reports its dump settings, exits with
 * 0 and makes the first one print that it was raised.
 */
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

namespace {

// Waits up to about 10 seconds (100 turns of 100 ms). Output is gathered across reads, so a line
// that arrives in pieces is still found. Each call starts with an empty buffer.
bool waitForLine(QProcess& process, const QByteArray& line)
{
    QByteArray seen;
    for (int i = 0; i < 100; ++i) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
        if (seen.split('\n').contains(line))
            return true;
    }
    return false;
}

} // namespace

class TestProgramStart : public QObject
{
    Q_OBJECT

private slots:
    // The program's own start: the process is undumpable and writes no core file before it hands
    // over to the running instance (found through the desktop's runtime folder).
    void programStartMakesTheProcessUndumpable()
    {
        QTemporaryDir runtime;
        const QString programKey = QFileInfo(QStringLiteral(PROBE_PATH)).canonicalFilePath();
        QProcess first;
        first.start(QStringLiteral(HOLD_PROBE_PATH), {programKey, runtime.path(), QStringLiteral("hold")});
        // The second start needs a holder to hand over to.
        QVERIFY(waitForLine(first, "held"));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(PROBE_PATH), {QStringLiteral("program")});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(program.readAllStandardOutput()).trimmed(), QString("dumpable 0 core 0 0"));
        QVERIFY(waitForLine(first, "raised"));
        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        // Collects the killed process before its QProcess is destroyed.
        first.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "TestProgramStart.moc"
