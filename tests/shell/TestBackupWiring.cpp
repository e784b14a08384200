/*
 * Runs one scenario for three ways into the backup wizard, picked by the name in the data row.
 * Each run compares the command's state before the window is shown, after it, while the wizard is
 * up and once it has closed.
 */
#include "MainWindowFixture.h"
#include "backup/Backup.h"
#include "common/WidgetTestUtil.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

// The backup wizard needs no card: its menu command, tool button and tray item open it once start-up
// has ended (none before), and it takes the main window's modal state while it is up.
class TestBackupWiring : public QObject
{
    Q_OBJECT

private slots:
    void opensFromEveryCommandWithoutACard_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("menu command") << "Backup";
        QTest::newRow("tool button") << "Tb33";
        QTest::newRow("tray item") << "Backupdelleschedeinarchivio1";
    }
    void opensFromEveryCommandWithoutACard()
    {
        QFETCH(QString, command);
        MainWindowFixture f;
        QAction* tray = f.window->TrayMenu()->findChild<QAction*>("Backupdelleschedeinarchivio1");
        QVERIFY(tray);
        // Evaluated anew at each call. An action's own enabled flag says nothing about a disabled
        // menu bar, so the menu case checks both.
        auto reachable = [&] {
            if (command == "Backup")
                return f.window->Action(command)->isEnabled() && f.window->menuBar()->isEnabled();
            if (command == "Tb33")
                return f.window->ToolButton(command)->isEnabled();
            return tray->isEnabled();
        };
        QVERIFY(!reachable());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // An empty path confirms that no stored card is open when the command becomes reachable.
        QVERIFY(f.window->State().Lab_path.isEmpty());
        QVERIFY(reachable());

        int opened = 0;
        // Starts as true so that the check below fails if the wizard never appears.
        bool trayWhileOpen = true;
        whenModal([&](QWidget* d) {
            if (d->objectName() == QLatin1String("FrmBackup") && qobject_cast<TFrmBackup*>(d)) {
                ++opened;
                trayWhileOpen = tray->isEnabled();
            }
            // Closes whatever dialog came up, even an unexpected one, so that the command returns
            // and the count can report the failure.
            d->close();
        });
        if (command == "Backup")
            f.window->Action(command)->trigger();
        else if (command == "Tb33")
            f.window->ToolButton(command)->click();
        else
            tray->trigger();
        QCOMPARE(opened, 1);
        QVERIFY(!trayWhileOpen);
        // The tray item must come back once the wizard has closed.
        QVERIFY(tray->isEnabled());
    }
};

QTEST_MAIN(TestBackupWiring)
#include "TestBackupWiring.moc"
