#include "common/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The update program as built, copied into a folder of its own (no main program beside it, so it
// fetches nothing) and started twice with a private runtime folder.
class TestUpdaterSecondStart : public QObject
{
    Q_OBJECT

private slots:
    void secondStartEndsWithoutAWindow()
    {
        QTemporaryDir folder;
        QTemporaryDir runtime;
        const QString updater = QDir(folder.path()).filePath(QStringLiteral("Updater"));
        QVERIFY(QFile::copy(QStringLiteral(UPDATER_PATH), updater));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(updater, {});
        QVERIFY(first.waitForStarted(10000));
        // The first holds the lock of its executable once it is up.
        const tarvonel::SingleInstance names(QFileInfo(updater).canonicalFilePath(), runtime.path());
        const QString lock = tarvonel::SingleInstance::lockPathFor(names.socketPath());
        QElapsedTimer clock;
        clock.start();
        while (!tarvonel::SingleInstance::isOwnSocket(names.socketPath()) && clock.elapsed() < 30000)
            QTest::qWait(50);
        QVERIFY(QFileInfo::exists(lock));
        QVERIFY(tarvonel::SingleInstance::isOwnSocket(names.socketPath()));

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(updater, {});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // It handed over and ended; the first still runs with its window.
        QVERIFY(first.state() == QProcess::Running);
        QVERIFY(!first.waitForFinished(200));
        first.kill();
        first.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestUpdaterSecondStart)
#include "TestUpdaterSecondStart.moc"
