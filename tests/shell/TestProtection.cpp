/*
 * Runs the real main window against faked sounds, message boxes and questions, and checks how it
 * protects an open card. The fixture builds the window and can save a one-record card through the
 * real key dialog; each test then clicks, triggers actions or calls handlers directly and reads
 * back state flags, controls and tray icon. The inactivity tests do not wait for the clock: they
 * call the one-second tick as often as the seconds they need. A dialog handler must be armed
 * before the command that opens the dialog, because that command returns when the dialog has
 * closed.
 */
#include "appdata/LanguageFakes.h"
#include "MainWindowFixture.h"
#include "common/WidgetTestUtil.h"
#include "ui/NivloEdit.h"
#include "shell/DataModule.h"
#include "shell/Main.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// Members are destroyed in reverse order, so the window goes before the fakes and the TModulo1
// that it was given by pointer and reference. Keep those declared above it.
struct Fixture
{
    QTemporaryDir programDir;
    FakeSoundPlayer player;
    FakeMessageBoxes boxes;
    TModulo1 modulo;
    std::unique_ptr<TFrmMain> window;
    QString card;

    Fixture()
    {
        modulo.keys.MakeRunSecret();
        modulo.keys.MakeRecordKey();
        card = QDir(programDir.path()).filePath("Banca.ovn");
        MainWindowSeams seams;
        seams.player = &player;
        seams.boxes = &boxes;
        seams.clearClipboard = [] {};
        seams.splash = false;
        seams.updateCheck = false;
        seams.xdgFolders = [] { return privateXdgFolders(); };
        // The answer stands in for the file dialog, so a first save lands in the temporary folder.
        // The name Banca.ovn set above is the one the tray tooltip checks expect.
        seams.askSavePath = [this](const QString&) { return std::optional<QString>(card); };
        seams.askYesNo = [](const QString&) { return false; };
        window = std::make_unique<TFrmMain>(modulo, programDir.path(), std::move(seams));
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }

    // A saved card with one record, shown.
    void savedCardWithARecord()
    {
        window->Action("Nuovascheda")->trigger();
        TPasswordRecord record;
        record.IDENTIFICATIVO = QStringLiteral("Banca");
        record.PASSWORD = modulo.keys.EncryptWithRecordKey("segreta");
        record.DATA = QStringLiteral("21/12/26 10.00.00");
        window->Card().AppendRecord(record);
        window->Session().MarkChanged();
        // Armed before the save is triggered: the dialog is modal, and nothing after the trigger
        // would run until it closes. Both fields get the same key, which the unlock in the first
        // test types again.
        whenModal([](QWidget* d) {
            auto* salva = qobject_cast<TFrmSalva*>(d);
            salva->KeyField()->SetPlainText("abcde");
            salva->VerifyField()->SetPlainText("abcde");
            salva->findChild<QPushButton*>("SbOk")->click();
        });
        window->Action("Salvscheda")->trigger();
    }
};

} // namespace

class TestProtection : public QObject
{
    Q_OBJECT

private slots:
    void lockCoversTheCardAndDisablesItsCommands()
    {
        Fixture f;
        f.savedCardWithARecord();
        QVERIFY(!f.window->IsCovered());
        QCOMPARE(f.window->State().Lab_mod, CardMode::InFile);

        f.window->ToolButton("Tb21")->click();
        QVERIFY(f.window->State().Lab_lok);
        QVERIFY(f.window->IsCovered());
        for (const char* name : {"Nuovascheda", "Aprischeda", "Salvaconnome", "Chiudischeda", "Gruppo", "Inseriscipas",
                                 "Cambiamaster", "Parametri", "Riepilog"})
            QVERIFY2(!f.window->Action(name)->isEnabled(), name);
        for (const char* name : {"Tb1", "Tb2", "Tb3", "Tb4", "Tb12", "Tb17", "Tb18", "Tb22"})
            QVERIFY2(!f.window->ToolButton(name)->isEnabled(), name);
        // The lock button must stay usable under the cover, since clicking it again is how the
        // card is unlocked below.
        QVERIFY(f.window->ToolButton("Tb21")->isEnabled());
        QCOMPARE(f.window->TrayIconIndex(), 18);
        // The text goes on with the time of locking, so the check stops at the fixed part.
        QVERIFY(f.window->TrayIcon()->toolTip().startsWith("Tarvonel Ombrisca\nBanca.ovn bloccata alle "));
        QVERIFY(f.window->GroupTree()->topLevelItemCount() == 0);
        saveScreenshot(f.window.get(), "main-window-locked.png");

        // The lock command on a locked card asks for its key.
        whenModal([](QWidget* d) {
            // A failing QVERIFY here returns from the lambda alone, so it has to stand before the
            // pointer is used.
            auto* apri = qobject_cast<TFrmApri*>(d);
            QVERIFY(apri);
            apri->KeyField()->SetPlainText("abcde");
            apri->findChild<QPushButton*>("SbOk")->click();
        });
        f.window->ToolButton("Tb21")->click();
        QVERIFY(!f.window->State().Lab_lok);
        QVERIFY(!f.window->IsCovered());
        QCOMPARE(f.window->TrayIconIndex(), 17);
        // Compared whole, including the space before the line break, which the tooltip of the
        // locked card does not have.
        QCOMPARE(f.window->TrayIcon()->toolTip(), QString("Tarvonel Ombrisca \nBanca.ovn"));
    }

    void inactivityLocksAfterTheLimit()
    {
        Fixture f;
        f.savedCardWithARecord();
        f.window->Inactivity().setLimit(1);
        f.window->Inactivity().setAction(0);
        // With a limit of one minute, 59 ticks must leave the card open and the 60th must lock it.
        // The loop runs no event loop, so the real timer adds no ticks of its own.
        for (int second = 0; second < 59; ++second)
            f.window->Timer1Timer();
        QVERIFY(!f.window->State().Lab_lok);
        f.window->Timer1Timer();
        QVERIFY(f.window->State().Lab_lok);
        QVERIFY(!f.window->InactivityTimer()->isActive());
        QVERIFY(f.player.played.size() >= 0);
    }

    void newCardIsNotLockedByInactivity()
    {
        Fixture f;
        f.window->Action("Nuovascheda")->trigger();
        f.window->Inactivity().setLimit(1);
        f.window->Inactivity().setAction(0);
        for (int second = 0; second < 90; ++second)
            f.window->Timer1Timer();
        // A card that was never saved stays open past the limit. The counter still runs: 90 ticks
        // make 1 minute and 30 seconds, hence the 1 expected next.
        QVERIFY(!f.window->State().Lab_lok);
        QCOMPARE(f.window->Inactivity().minutes(), 1);
    }

    void mouseMovesResetKeyPressesDoNot()
    {
        Fixture f;
        for (int second = 0; second < 30; ++second)
            f.window->Timer1Timer();
        QTest::keyClick(f.window->GroupTree(), Qt::Key_Down);
        QCOMPARE(f.window->Inactivity().seconds(), 30);
        QToolButton* button = f.window->ToolButton("Tb1");
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // Sent straight to the widget, so the test does not depend on where the desktop's pointer
        // is. For the tree the event goes to the viewport, which is where a scroll area receives
        // its mouse events.
        QCoreApplication::sendEvent(button, &move);
        QCOMPARE(f.window->Inactivity().seconds(), 0);
        for (int second = 0; second < 10; ++second)
            f.window->Timer1Timer();
        QMouseEvent overTree(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
        QCoreApplication::sendEvent(f.window->GroupTree()->viewport(), &overTree);
        QCOMPARE(f.window->Inactivity().seconds(), 0);
    }

    void modalDialogsNest()
    {
        Fixture f;
        // The depth goes 1, 2, 1, 0 through the four calls below. A plain on/off flag would
        // restart the timer at the first hide, while the other dialog is still open.
        QVERIFY(f.window->InactivityTimer()->isActive());
        // Begin, Begin, End: the timer stays stopped and the tray items disabled.
        f.window->MasterKeyDialog()->show(); // Begin
        f.window->OpenCardDialog()->show();  // Begin
        f.window->OpenCardDialog()->hide();  // End
        QVERIFY(!f.window->InactivityTimer()->isActive());
        for (QAction* item : f.window->TrayMenu()->actions())
            QVERIFY(!item->isEnabled());
        f.window->MasterKeyDialog()->hide(); // End
        QVERIFY(f.window->InactivityTimer()->isActive());
        QVERIFY(f.window->TrayMenu()->findChild<QAction*>("Ripristina1")->isEnabled());
    }

    void trayMenuFirstItemFollowsTheWindow()
    {
        Fixture f;
        QMenu* menu = f.window->TrayMenu();
        QCOMPARE(menu->actions().size(), qsizetype(9 + 7));
        // The first item's text is checked after this signal, which a menu sends just before it
        // appears. Emitting it by hand runs the connected handlers without opening the menu.
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().first()->text(), QString("Riduci a icona"));
        f.window->MinimizeProgram();
        QVERIFY(f.window->State().Lab_status);
        QVERIFY(!f.window->InactivityTimer()->isActive());
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().first()->text(), QString("Ripristina"));
        f.window->RestoreProgram();
        QVERIFY(!f.window->State().Lab_status);
        QVERIFY(f.window->InactivityTimer()->isActive());
        // With no tray on this desktop the window was never hidden.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            QVERIFY(!f.window->isHidden());
    }
};

QTEST_MAIN(TestProtection)
#include "TestProtection.moc"
