/*
 * Checks that a program started twice from the same path and folder stays one program: the second
 * start finds the first, raises it and ends. One test runs the probe program as separate
 * processes, because it also has to kill one of them; the other opens the listener in this process
 * and sends it raw bytes over a local socket. Each test works in a temporary folder of its own, so
 * their locks do not meet.
 */
#include "shell/SingleInstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tarvonel;

namespace {

// Gives the probe's one-word answer, or "timeout". waitForFinished also returns false when the
// program cannot be started, so a wrong PROBE_PATH shows up as "timeout" too.
QString runTry(const QString& key, const QString& folder)
{
    QProcess probe;
    probe.start(QStringLiteral(PROBE_PATH), {key, folder, QStringLiteral("try")});
    if (!probe.waitForFinished(10000))
        return QStringLiteral("timeout");
    return QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
}

bool waitForLine(QProcess& process, const QByteArray& line)
{
    // Output may arrive in pieces, "he" and then "ld\n", so it is gathered here and searched anew
    // after each read.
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

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStartRaisesTheFirstAndEnds()
    {
        QTemporaryDir folder;
        QProcess first;
        first.start(QStringLiteral(PROBE_PATH), {QStringLiteral("/opt/Tarvonel/Tarvonel"), folder.path(),
                                                 QStringLiteral("hold")});
        // The second start has to wait until the lock is held, or it could become the first
        // itself.
        QVERIFY(waitForLine(first, "held"));
        QCOMPARE(runTry(QStringLiteral("/opt/Tarvonel/Tarvonel"), folder.path()), QString("second"));
        QVERIFY(waitForLine(first, "raised"));

        // Another executable is another program.
        QCOMPARE(runTry(QStringLiteral("/opt/Other/Tarvonel"), folder.path()), QString("first"));

        // After the first is killed, its lock is stale and a new start is the first again.
        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        // kill returns before the process has ended; the wait lets it go before the next start
        // looks at the lock.
        first.waitForFinished(5000);
        QCOMPARE(runTry(QStringLiteral("/opt/Tarvonel/Tarvonel"), folder.path()), QString("first"));
    }

    void listenerTakesOnlyItsTokens_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("raises");
        QTest::addColumn<int>("closes");
        QTest::newRow("raise") << QByteArray("raise\n") << 1 << 0;
        QTest::newRow("close") << QByteArray("close\n") << 0 << 1;
        QTest::newRow("anything else") << QByteArray("open /etc/passwd\n") << 0 << 0;
        QTest::newRow("a long line") << QByteArray(4096, 'r') << 0 << 0;
        QTest::newRow("no line end") << QByteArray("raise") << 0 << 0;
    }
    void listenerTakesOnlyItsTokens()
    {
        QFETCH(QByteArray, token);
        QFETCH(int, raises);
        QFETCH(int, closes);
        QTemporaryDir folder;
        SingleInstance instance(QStringLiteral("/opt/Tokens/Tarvonel"), folder.path());
        QVERIFY(instance.acquire());
        QSignalSpy raised(&instance, &SingleInstance::raiseRequested);
        QSignalSpy closed(&instance, &SingleInstance::closeRequested);

        QLocalSocket socket;
        socket.connectToServer(SingleInstance::serverNameFor(QStringLiteral("/opt/Tokens/Tarvonel")));
        QVERIFY(socket.waitForConnected(2000));
        socket.write(token);
        socket.waitForBytesWritten(2000);
        // A request taken is seen as soon as the listener has read it; one that is dropped is given
        // the same time to show that nothing comes of it.
        if (raises + closes > 0) {
            // The sum serves both signals with one wait; which of the two came is compared at the
            // end.
            QTRY_COMPARE_WITH_TIMEOUT(raised.count() + closed.count(), raises + closes, 5000);
        } else {
            QTest::qWait(300);
        }
        socket.disconnectFromServer();
        // Gives the listener time to notice the end of the connection, when an unfinished "raise"
        // must still count for nothing.
        QTest::qWait(100);
        QCOMPARE(raised.count(), raises);
        QCOMPARE(closed.count(), closes);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
