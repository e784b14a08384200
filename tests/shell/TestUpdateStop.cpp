#include "MainWindowFixture.h"
#include "common/CloseAnswers.h"
#include "shell/UpdateStop.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

// The main program's side of the update program's close request.
class TestUpdateStop : public QObject
{
    Q_OBJECT

private slots:
    // Idle: the close path runs at once, the answer is "closing" and the window is gone.
    void idleMainProgramCloses()
    {
        MainWindowFixture f;
        f.window->show();
        QTemporaryDir runtime;
        SingleInstance instance(QStringLiteral("/opt/UpdateStop/Tarvonel"), runtime.path());
        QCOMPARE(instance.acquire(), SingleInstance::Outcome::First);
        instance.setCloseHandling(updateCloseHandling(*f.window));
        QVERIFY(!mainProgramBusy(*f.window));
        QCOMPARE(closeAnswers(instance.socketPath(), 10000), QList<QByteArray>{"closing"});
        QVERIFY(!f.window->isVisible());
    }

    // A modal dialog open over the main window: "busy" while it is up, the close only after it.
    void modalDialogAnswersBusy()
    {
        MainWindowFixture f;
        f.window->show();
        QTemporaryDir runtime;
        SingleInstance instance(QStringLiteral("/opt/UpdateStopModal/Tarvonel"), runtime.path());
        QCOMPARE(instance.acquire(), SingleInstance::Outcome::First);
        instance.setCloseHandling(updateCloseHandling(*f.window));
        bool busyWhileOpen = false;
        bool visibleWhileOpen = false;
        QTimer::singleShot(0, f.window.get(), [&] {
            QDialog dialog(f.window.get());
            QTimer::singleShot(2 * SingleInstance::kBusyIntervalMs + 500, &dialog, [&] {
                busyWhileOpen = mainProgramBusy(*f.window);
                visibleWhileOpen = f.window->isVisible();
                dialog.reject();
            });
            dialog.exec();
        });
        const QList<QByteArray> answers = closeAnswers(instance.socketPath(), 20000);
        QVERIFY(busyWhileOpen);
        QVERIFY(visibleWhileOpen);
        QVERIFY2(answers.size() >= 3, answers.join(' ').constData());
        QCOMPARE(answers.front(), QByteArray("busy"));
        QCOMPARE(answers.back(), QByteArray("closing"));
        QVERIFY(!f.window->isVisible());
    }
};

QTEST_MAIN(TestUpdateStop)
#include "TestUpdateStop.moc"
