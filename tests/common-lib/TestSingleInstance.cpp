#include "common/CloseAnswers.h"
#include "common/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

QString runTry(const QString& key, const QString& folder)
{
    QProcess probe;
    probe.start(QStringLiteral(PROBE_PATH), {key, folder, QStringLiteral("try")});
    if (!probe.waitForFinished(10000))
        return QStringLiteral("timeout");
    return QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
}

int folderMode(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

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

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStartRaisesTheFirstAndEnds()
    {
        QTemporaryDir folder;
        QProcess first;
        first.start(QStringLiteral(PROBE_PATH),
                    {QStringLiteral("/opt/Tarvonel/Tarvonel"), folder.path(), QStringLiteral("hold")});
        QVERIFY(waitForLine(first, "held"));
        QCOMPARE(runTry(QStringLiteral("/opt/Tarvonel/Tarvonel"), folder.path()), QString("second"));
        QVERIFY(waitForLine(first, "raised"));

        // Another executable is another program.
        QCOMPARE(runTry(QStringLiteral("/opt/Other/Tarvonel"), folder.path()), QString("first"));

        // After the first is killed, its lock is stale and a new start is the first again.
        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        first.waitForFinished(5000);
        QCOMPARE(runTry(QStringLiteral("/opt/Tarvonel/Tarvonel"), folder.path()), QString("first"));
    }

    // The socket of the running instance is at an absolute path inside its private folder; the bare
    // name of old, which lands in the shared temporary folder, is no longer used: a socket planted
    // there by someone else gets no request.
    void socketPlantedInTheSharedTempFolderGetsNoRequest()
    {
        QTemporaryDir folder;
        const QString key = QStringLiteral("/opt/Planted/%1/Tarvonel").arg(QCoreApplication::applicationPid());
        const QString name = SingleInstance::serverNameFor(key);
        QProcess first;
        first.start(QStringLiteral(PROBE_PATH), {key, folder.path(), QStringLiteral("hold")});
        QVERIFY(waitForLine(first, "held"));
        QVERIFY(QFileInfo(QDir(folder.path()).filePath(name)).exists());

        QLocalServer::removeServer(name);
        QLocalServer planted;
        QVERIFY(planted.listen(name));
        QCOMPARE(runTry(key, folder.path()), QString("second"));
        QVERIFY(waitForLine(first, "raised"));
        QCoreApplication::processEvents();
        QVERIFY(!planted.hasPendingConnections());
        planted.close();
        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        first.waitForFinished(5000);
    }

    // A folder that others can enter or write is not used at all: a lock held there does not stop the
    // program, a socket there gets no request, and the folder's mode stays as it was.
    void sharedFolderIsNotUsed_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0755") << 0755;
        QTest::newRow("0770") << 0770;
        QTest::newRow("0777") << 0777;
        QTest::newRow("sticky 1777, as /tmp") << 01777;
        QTest::newRow("0711") << 0711;
    }
    void sharedFolderIsNotUsed()
    {
        QFETCH(int, mode);
        QTemporaryDir folder;
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), static_cast<mode_t>(mode)), 0);
        const QString key = QStringLiteral("/opt/Shared/Tarvonel");
        const QString base = QDir(folder.path()).filePath(SingleInstance::serverNameFor(key));
        QLockFile plantedLock(base + QStringLiteral(".lock"));
        QVERIFY(plantedLock.tryLock(0));
        QLocalServer plantedServer;
        QVERIFY(plantedServer.listen(base));

        SingleInstance instance(key, folder.path());
        QCOMPARE(instance.acquire(), SingleInstance::Outcome::Alone);
        QVERIFY(!instance.errorString().isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(!plantedServer.hasPendingConnections());
        QCOMPARE(folderMode(folder.path()), mode);
    }

    // The program never makes or repairs the runtime folder itself.
    void missingFolderIsNotMade()
    {
        QTemporaryDir parent;
        const QString folder = QDir(parent.path()).filePath(QStringLiteral("runtime"));
        SingleInstance instance(QStringLiteral("/opt/Missing/Tarvonel"), folder);
        QCOMPARE(instance.acquire(), SingleInstance::Outcome::Alone);
        QVERIFY(!QFileInfo::exists(folder));
    }

    void privateFolderKeepsItsMode()
    {
        QTemporaryDir folder;
        QCOMPARE(folderMode(folder.path()), 0700);
        SingleInstance instance(QStringLiteral("/opt/Private/Tarvonel"), folder.path());
        QCOMPARE(instance.acquire(), SingleInstance::Outcome::First);
        QCOMPARE(folderMode(folder.path()), 0700);
        QCOMPARE(QFileInfo(instance.socketPath()).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    }

    // Files of another user in the private folder (only root can plant them there): a folder of
    // another user is not used, and a socket of another user is neither removed, nor replaced, nor
    // sent a request.
    void anotherUsersFilesAreNotTrusted()
    {
        if (::geteuid() != 0)
            QSKIP("planting files of another user needs root");
        constexpr uid_t kOther = 65534;
        const QString key = QStringLiteral("/opt/Foreign/Tarvonel");
        const QString name = SingleInstance::serverNameFor(key);

        QTemporaryDir foreignFolder;
        QCOMPARE(::chown(QFile::encodeName(foreignFolder.path()).constData(), kOther, kOther), 0);
        SingleInstance inForeignFolder(key, foreignFolder.path());
        QCOMPARE(inForeignFolder.acquire(), SingleInstance::Outcome::Alone);

        QTemporaryDir folder;
        const QString socketPath = QDir(folder.path()).filePath(name);
        QLocalServer planted;
        QVERIFY(planted.listen(socketPath));
        QCOMPARE(::chown(QFile::encodeName(socketPath).constData(), kOther, kOther), 0);

        SingleInstance first(key, folder.path());
        QCOMPARE(first.acquire(), SingleInstance::Outcome::Alone);
        QVERIFY(!first.errorString().isEmpty());
        QCOMPARE(QFileInfo(socketPath).ownerId(), kOther);

        // With the lock held, a later start finds the foreign socket and sends it nothing.
        QLockFile lock(socketPath + QStringLiteral(".lock"));
        QVERIFY(lock.tryLock(0));
        SingleInstance second(key, folder.path());
        QCOMPARE(second.acquire(), SingleInstance::Outcome::Second);
        QVERIFY(!SingleInstance::sendRequest(socketPath, "raise"));
        QCoreApplication::processEvents();
        QVERIFY(!planted.hasPendingConnections());
    }

    // A listener that cannot be set up (here: a socket path longer than the system takes) is
    // reported, and the lock is let go with it, so that a later start is not stopped by an instance
    // that would never hear it.
    void listenFailureIsReported()
    {
        QTemporaryDir parent;
        const QString folder = QDir(parent.path()).filePath(QString(120, QLatin1Char('r')));
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        const QString key = QStringLiteral("/opt/Long/Tarvonel");

        SingleInstance first(key, folder);
        QCOMPARE(first.acquire(), SingleInstance::Outcome::Alone);
        QVERIFY(!first.errorString().isEmpty());
        SingleInstance later(key, folder);
        QCOMPARE(later.acquire(), SingleInstance::Outcome::Alone);
    }

    // The close request: "busy" at once and at every interval while the program is busy, then
    // "closing" once its close path has let it go, or "refused" when that path keeps it open.
    void closeRequestIsAnswered_data()
    {
        QTest::addColumn<int>("busyTicks");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::newRow("idle, closes") << 0 << true << QList<QByteArray>{"closing"};
        QTest::newRow("idle, refuses") << 0 << false << QList<QByteArray>{"refused"};
        QTest::newRow("busy twice, then closes") << 2 << true << QList<QByteArray>{"busy", "busy", "closing"};
        QTest::newRow("busy once, then refuses") << 1 << false << QList<QByteArray>{"busy", "refused"};
    }
    void closeRequestIsAnswered()
    {
        QFETCH(int, busyTicks);
        QFETCH(bool, closes);
        QFETCH(QList<QByteArray>, answers);
        QTemporaryDir folder;
        SingleInstance instance(QStringLiteral("/opt/Close/Tarvonel"), folder.path());
        QCOMPARE(instance.acquire(), SingleInstance::Outcome::First);
        int asked = 0;
        int closed = 0;
        instance.setCloseHandling({[&] { return asked++ < busyTicks; },
                                   [&] {
                                       ++closed;
                                       return closes;
                                   }});
        QCOMPARE(closeAnswers(instance.socketPath(), 10000), answers);
        QCOMPARE(closed, 1);
    }

    // The close path asks its own question in a nested event loop: the updater goes on hearing
    // "busy" meanwhile, never silence that would look like a hung program.
    void closePathQuestionKeepsAnswering()
    {
        QTemporaryDir folder;
        SingleInstance instance(QStringLiteral("/opt/Question/Tarvonel"), folder.path());
        QCOMPARE(instance.acquire(), SingleInstance::Outcome::First);
        instance.setCloseHandling({[] { return false; },
                                   [] {
                                       QEventLoop question;
                                       QTimer::singleShot(3 * SingleInstance::kBusyIntervalMs + 300, &question,
                                                          &QEventLoop::quit);
                                       question.exec();
                                       return true;
                                   }});
        const QList<QByteArray> answers = closeAnswers(instance.socketPath(), 15000);
        QVERIFY2(answers.size() >= 3, answers.join(' ').constData());
        QCOMPARE(answers.back(), QByteArray("closing"));
        QVERIFY(std::all_of(answers.begin(), answers.end() - 1, [](const QByteArray& a) { return a == "busy"; }));
    }

    // A second close request while the first is in the program's close path is told "busy".
    void secondCloseDuringTheCloseIsBusy()
    {
        QTemporaryDir folder;
        SingleInstance instance(QStringLiteral("/opt/Twice/Tarvonel"), folder.path());
        QCOMPARE(instance.acquire(), SingleInstance::Outcome::First);
        QList<QByteArray> second;
        instance.setCloseHandling({[] { return false; },
                                   [&] {
                                       second = closeAnswers(instance.socketPath(), 1500);
                                       return false;
                                   }});
        const QList<QByteArray> first = closeAnswers(instance.socketPath(), 10000);
        QVERIFY(!first.isEmpty());
        QCOMPARE(first.back(), QByteArray("refused"));
        QVERIFY(!second.isEmpty());
        QCOMPARE(second.front(), QByteArray("busy"));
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
        QCOMPARE(instance.acquire(), SingleInstance::Outcome::First);
        QSignalSpy raised(&instance, &SingleInstance::raiseRequested);
        QSignalSpy closed(&instance, &SingleInstance::closeRequested);

        QLocalSocket socket;
        socket.connectToServer(instance.socketPath());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(token);
        socket.waitForBytesWritten(2000);
        // A request taken is seen as soon as the listener has read it; one that is dropped is given
        // the same time to show that nothing comes of it.
        if (raises + closes > 0) {
            QTRY_COMPARE_WITH_TIMEOUT(raised.count() + closed.count(), raises + closes, 5000);
        } else {
            QTest::qWait(300);
        }
        socket.disconnectFromServer();
        QTest::qWait(100);
        QCOMPARE(raised.count(), raises);
        QCOMPARE(closed.count(), closes);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
