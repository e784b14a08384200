/*
 * Takes a card through its life in the real main window: created, saved under a key, reopened,
 * given a new key, and opened again by later windows. Commands block while their dialog is up, so
 * a Script on a timer plays the user: steps are queued first, the command is triggered next, and
 * done() then tells whether the expected dialogs came. File choices and questions are answered by
 * the seams, and message boxes are recorded by a fake. A second test covers opening a card while a
 * new one is still unsaved.
 */
#include "appdata/LanguageFakes.h"
#include "MainWindowFixture.h"
#include "common/WidgetTestUtil.h"
#include "ui/NivloEdit.h"
#include "ui/VirtualKeyboard.h"
#include "shell/DataModule.h"
#include "shell/Main.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <deque>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// Plays the user at the modal dialogs: each step waits for the next modal window, acts on it and
// is done; the steps run in order.
class Script : public QObject
{
public:
    using Step = std::function<void(QWidget*)>;
    // Polls every 10 ms. The timer keeps firing inside a dialog's own event loop, which lets the
    // steps run while the triggering command is still blocked.
    explicit Script(QObject* parent = nullptr) : QObject(parent)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    void then(Step step) { m_steps.push_back(std::move(step)); }
    // True once each queued step has been started. With no steps queued it is true from the
    // outset.
    bool done() const { return m_steps.empty(); }

private:
    void tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog just acted on is skipped while it is closing, so that it does not use up the
        // next step.
        if (!modal || m_steps.empty() || modal == m_last)
            return;
        m_last = modal;
        // The step leaves the queue before it runs: its click may start a nested event loop, and a
        // tick there must not find the same step again.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(modal);
        // The same dialog may come up again for the next step once it has been acted on.
        QTimer::singleShot(50, this, [this] { m_last = nullptr; });
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    // The dialog last acted on, or null when any dialog may be taken. It is compared but never
    // dereferenced, so it may outlive the dialog.
    QWidget* m_last = nullptr;
};

// Enters the same key in both fields and confirms. With a screenshot name it also opens the
// virtual keyboard, checks that it shows, takes a second picture under the prefix "keyboard-", and
// closes it again before Ok.
void typeMasterKey(QWidget* dialog, const char* key, const QString& screenshot = {})
{
    auto* salva = qobject_cast<TFrmSalva*>(dialog);
    QVERIFY2(salva, "the Master Key dialog");
    salva->KeyField()->SetPlainText(key);
    salva->VerifyField()->SetPlainText(key);
    if (!screenshot.isEmpty()) {
        saveScreenshot(salva, screenshot);
        salva->KeyboardButton()->setChecked(true);
        QVERIFY(salva->VirtualKeyboard()->isVisible());
        saveScreenshot(salva, "keyboard-" + screenshot);
        salva->KeyboardButton()->setChecked(false);
    }
    salva->findChild<QPushButton*>("SbOk")->click();
}

// Serves the right and the wrong key alike; what follows the click is for the caller to check.
void typeCardKey(QWidget* dialog, const char* key, const QString& screenshot = {})
{
    auto* apri = qobject_cast<TFrmApri*>(dialog);
    QVERIFY2(apri, "the open-card dialog");
    apri->KeyField()->SetPlainText(key);
    if (!screenshot.isEmpty())
        saveScreenshot(apri, screenshot);
    apri->findChild<QPushButton*>("SbOk")->click();
}

} // namespace

class TestCardLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void openOverANewCard_data();
    void openOverANewCard();
    void endToEnd()
    {
        QTemporaryDir programDir;
        FakeSoundPlayer player;
        FakeMessageBoxes boxes;
        TModulo1 modulo;
        // Both secrets are made before the window that works with this module is constructed, and
        // anew for each simulated run.
        modulo.keys.MakeRunSecret();
        modulo.keys.MakeRecordKey();
        const QString card = QDir(programDir.path()).filePath("Banca.ovn");
        QStringList questions;
        // Answers for the coming questions, used up from the front. An empty queue means No, so an
        // unexpected question does not stop the test.
        std::deque<bool> answers;
        MainWindowSeams seams;
        seams.player = &player;
        seams.boxes = &boxes;
        seams.clearClipboard = [] {};
        seams.splash = false;
        seams.updateCheck = false;
        seams.xdgFolders = [] { return privateXdgFolders(); };
        seams.askSavePath = [&](const QString&) { return std::optional<QString>(card); };
        seams.askOpenPath = [&](const QString&) { return std::optional<QString>(card); };
        seams.askYesNo = [&](const QString& q) {
            questions << q;
            const bool a = answers.empty() ? false : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return a;
        };
        auto window = std::make_unique<TFrmMain>(modulo, programDir.path(), std::move(seams));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // New card: the default groups, unsaved.
        window->Action("Nuovascheda")->trigger();
        QVERIFY(!window->IsCovered());
        QCOMPARE(window->GroupTree()->topLevelItemCount(), 1);
        // Tb4 follows unsaved changes here: on for the new card, off after saving, on again after
        // the key change.
        QVERIFY(window->ToolButton("Tb4")->isEnabled());
        window->GroupTree()->expandAll();
        saveScreenshot(window.get(), "main-window-card-open.png");

        // Save as under "abcde".
        Script script;
        // Must be queued before the trigger, which does not return while the dialog is open.
        script.then([](QWidget* d) { typeMasterKey(d, "abcde", "master-key-dialog.png"); });
        window->Action("Salvaconnome")->trigger();
        QVERIFY(script.done());
        QVERIFY(QFile::exists(card));
        QCOMPARE(window->State().Lab_path, card);
        QVERIFY(!window->ToolButton("Tb4")->isEnabled());

        // Close, then reopen with a wrong key and then with "abcde".
        window->Action("Chiudischeda")->trigger();
        QVERIFY(window->IsCovered());
        // The first key is refused and the dialog comes up again, so two steps serve a single
        // command. The one recorded message proves the refusal.
        script.then([](QWidget* d) { typeCardKey(d, "sbagliata", "open-card-dialog.png"); });
        script.then([](QWidget* d) { typeCardKey(d, "abcde"); });
        window->Action("Aprischeda")->trigger();
        QVERIFY(script.done());
        QCOMPARE(boxes.shown.size(), qsizetype(1));
        QCOMPARE(boxes.shown.first().text, QString("Attenzione: la password non corrisponde!"));
        QVERIFY(!window->IsCovered());
        QCOMPARE(window->Card().GroupCount(), 14);

        // Change the Master Key; leaving asks to save, Yes writes under the new key.
        script.then([](QWidget* d) { typeMasterKey(d, "fghij"); });
        window->Action("Cambiamaster")->trigger();
        QVERIFY(script.done());
        QVERIFY(window->ToolButton("Tb4")->isEnabled());
        // Exactly one Yes is supplied, for the question that closing the window raises.
        answers = {true};
        window->close();
        QCOMPARE(questions.size(), qsizetype(1));
        QVERIFY(questions.first().startsWith("La scheda"));
        // The first window is destroyed before the next run, so the card can come only from the
        // file.
        window.reset();

        // A new run opens the card with the new key only.
        TModulo1 modulo2;
        modulo2.keys.MakeRunSecret();
        modulo2.keys.MakeRecordKey();
        FakeMessageBoxes boxes2;
        MainWindowSeams seams2;
        seams2.player = &player;
        seams2.boxes = &boxes2;
        seams2.clearClipboard = [] {};
        seams2.splash = false;
        seams2.updateCheck = false;
        seams2.xdgFolders = [] { return privateXdgFolders(); };
        seams2.askOpenPath = [&](const QString&) { return std::optional<QString>(card); };
        TFrmMain again(modulo2, programDir.path(), std::move(seams2));
        again.show();
        // The old key is tried first. The single message counted in boxes2 at the end shows that
        // it was refused and the new one accepted.
        script.then([](QWidget* d) { typeCardKey(d, "abcde"); });
        script.then([](QWidget* d) { typeCardKey(d, "fghij"); });
        again.Action("Aprischeda")->trigger();
        QVERIFY(script.done());
        again.close();

        // A card named on the command line is offered for its key at start-up.
        TModulo1 modulo3;
        modulo3.keys.MakeRunSecret();
        modulo3.keys.MakeRecordKey();
        FakeMessageBoxes boxes3;
        MainWindowSeams seams3;
        seams3.player = &player;
        seams3.boxes = &boxes3;
        seams3.clearClipboard = [] {};
        seams3.splash = false;
        seams3.updateCheck = false;
        // The second argument names a text file this test never creates; the card must be picked
        // from the two.
        seams3.arguments = {card, QDir(programDir.path()).filePath("note.txt")};
        TFrmMain started(modulo3, programDir.path(), std::move(seams3));
        // Queued before show(), because here start-up itself brings up the key dialog without a
        // command.
        script.then([](QWidget* d) { typeCardKey(d, "fghij"); });
        started.show();
        // Waits with the event loop running, as the dialog need not have been handled when show()
        // returns.
        QTRY_VERIFY(script.done());
        QTRY_VERIFY(!started.IsCovered());
        QCOMPARE(started.State().Lab_path, card);
        QCOMPARE(boxes2.shown.size(), qsizetype(1));
        // Closing the second window did not close its card: it is still uncovered and keeps its
        // path.
        QVERIFY(!again.IsCovered());
        QCOMPARE(again.State().Lab_path, card);
    }
};

void TestCardLifecycle::openOverANewCard_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("Yes: the card is stored and nothing is opened") << true;
    QTest::newRow("No: the open dialog comes up") << false;
}

void TestCardLifecycle::openOverANewCard()
{
    QFETCH(bool, store);
    QTemporaryDir programDir;
    FakeSoundPlayer player;
    FakeMessageBoxes boxes;
    TModulo1 modulo;
    modulo.keys.MakeRunSecret();
    modulo.keys.MakeRecordKey();
    const QString card = QDir(programDir.path()).filePath("Nuova.ovn");
    QStringList questions;
    int openDialogs = 0;
    MainWindowSeams seams;
    seams.player = &player;
    seams.boxes = &boxes;
    seams.clearClipboard = [] {};
    seams.splash = false;
    seams.updateCheck = false;
    seams.xdgFolders = [] { return privateXdgFolders(); };
    seams.askSavePath = [&](const QString&) { return std::optional<QString>(card); };
    // Counts the requests and returns no file, as if the user had cancelled, so reaching the open
    // dialog is all that gets tested.
    seams.askOpenPath = [&](const QString&) {
        ++openDialogs;
        return std::optional<QString>();
    };
    seams.askYesNo = [&](const QString& q) {
        questions << q;
        // The same answer goes to every question, including one that closing the window may raise
        // after the list has been compared.
        return store;
    };
    TFrmMain window(modulo, programDir.path(), std::move(seams));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Action("Nuovascheda")->trigger();

    Script script;
    // A key dialog is expected just for Yes, since a new card needs a key to be stored. For No the
    // queue stays empty and done() holds at once.
    if (store)
        script.then([](QWidget* d) { typeMasterKey(d, "abcde"); });
    window.Action("Aprischeda")->trigger();
    QVERIFY(script.done());
    QCOMPARE(questions, QStringList{"E' stata creata una nuova scheda: memorizzarla in archivio?"});
    // Yes ends the command after storing, so the open dialog must not appear; No goes straight on
    // to it.
    QCOMPARE(openDialogs, store ? 0 : 1);
    QCOMPARE(QFile::exists(card), store);
    if (store)
        QCOMPARE(window.State().Lab_path, card);
    window.close();
}

QTEST_MAIN(TestCardLifecycle)
#include "TestCardLifecycle.moc"
