/*
 * Drives the main window through one whole session: a new card gets groups and records, a password
 * is copied, a record is moved, and the card is saved, closed and reopened. Sound, message boxes,
 * clipboard, file choices and desktop folders are replaced by fakes and lambdas. Each step works
 * on the card left by the one before, so their order matters. Dialogs are modal: the callback that
 * fills one in is handed to whenModal before the action that opens it is triggered.
 */
#include "appdata/LanguageFakes.h"
#include "common/WidgetTestUtil.h"
#include "ui/NivloEdit.h"
#include "records/ClipboardCopy.h"
#include "records/GroupOperations.h"
#include "records/Pasw.h"
#include "shell/DataModule.h"
#include "shell/Main.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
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

// Keeps the last written secret in memory, where the test can read it; an empty string means the
// clipboard was cleared.
class FakeClipboard : public ClipboardWriter
{
public:
    void writeSecret(const QString& text) override { content = text; }
    void clear() override { content.clear(); }
    QString content;
};

// Searches all levels and takes the first match. A missing name fails the test and leaves this
// helper before first() is called on an empty list. The selection decides where newGroup and
// newRecords put what they add.
void selectGroup(TFrmMain& window, const QString& name)
{
    const auto items = window.GroupTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY2(!items.isEmpty(), qPrintable(name));
    window.GroupTree()->setCurrentItem(items.first());
}

void newGroup(TFrmMain& window, const QString& name)
{
    whenModal([name](QWidget* d) {
        d->findChild<QLineEdit*>("Edit1")->setText(name);
        d->findChild<QPushButton*>("SbOk")->click();
    });
    window.Action("Gruppo")->trigger();
}

// Types the records into the editor, one Ok each, then closes it.
void newRecords(TFrmMain& window, const QList<QPair<QString, QByteArray>>& records, const QString& screenshot = {})
{
    whenModal([records, screenshot](QWidget* d) {
        for (const auto& [identifier, password] : records) {
            d->findChild<QLineEdit*>("EdIdent")->setText(identifier);
            // findChild matches type as well as name: "Edit1" is a TNivloEdit in this dialog but a
            // QLineEdit in the group dialog.
            d->findChild<TNivloEdit*>("Edit1")->SetPlainText(password.toStdString());
            // Taken before Ok, while the fields still hold the typed record.
            if (!screenshot.isEmpty())
                saveScreenshot(d, screenshot);
            d->findChild<QPushButton*>("SbOk")->click();
        }
        // The dialog stays open after each Ok, so it has to be closed here for trigger() to
        // return.
        d->findChild<QPushButton*>("SbClose")->click();
    });
    window.Action("Inseriscipas")->trigger();
}

} // namespace

class TestRecordsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void newCardGroupsRecordsCopyDragSaveReopen()
    {
        QTemporaryDir programDir;
        FakeSoundPlayer player;
        FakeMessageBoxes boxes;
        FakeClipboard clipboard;
        TModulo1 modulo;
        // The keys are made before the window exists; the record key is used again at the end to
        // read the passwords back.
        modulo.keys.MakeRunSecret();
        modulo.keys.MakeRecordKey();
        const QString card = QDir(programDir.path()).filePath("Conti.ovn");
        QTemporaryDir xdg;
        // The lambdas hold references to the locals above. Those are declared before the window
        // and so are destroyed after it, which keeps the references valid for as long as the
        // window lives.
        auto seamsFor = [&](MainWindowSeams& seams) {
            seams.player = &player;
            seams.boxes = &boxes;
            seams.clipboard = &clipboard;
            seams.clearClipboard = [&] { clipboard.clear(); };
            seams.splash = false;
            seams.updateCheck = false;
            seams.xdgFolders = [&] {
                return desktop::XdgFolders{xdg.filePath("data"), xdg.filePath("config"), xdg.filePath("desktop")};
            };
            // Saving and opening get the same path, so the reopened card is the file written
            // earlier in the test.
            seams.askSavePath = [&](const QString&) { return std::optional<QString>(card); };
            seams.askOpenPath = [&](const QString&) { return std::optional<QString>(card); };
            seams.askYesNo = [](const QString&) { return false; };
        };
        MainWindowSeams seams;
        seamsFor(seams);
        auto window = std::make_unique<TFrmMain>(modulo, programDir.path(), std::move(seams));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // A new card with two groups of our own under Root.
        window->Action("Nuovascheda")->trigger();
        selectGroup(*window, "Root");
        newGroup(*window, "Alfa");
        // Selected again so that the place of "Beta" does not depend on what is selected after
        // "Alfa" was added.
        selectGroup(*window, "Root");
        newGroup(*window, "Beta");
        // A new card starts with 14 groups, numbered 0 to 13, so "Alfa" becomes 14 and "Beta" 15.
        // The checks below rely on these numbers.
        QCOMPARE(window->Card().GroupCount(), 16);

        // Three records: two in Alfa, one in Beta.
        selectGroup(*window, "Alfa");
        QVERIFY(window->Action("Inseriscipas")->isEnabled());
        newRecords(*window, {{"Banca", "segreta1"}, {"Posta", "segreta2"}}, "record-editor-end-to-end.png");
        QCOMPARE(window->Card().Lv_pas1.size(), std::size_t(2));
        selectGroup(*window, "Beta");
        newRecords(*window, {{"Lavoro", "segreta3"}});
        QCOMPARE(window->Card().Lv_pas1.size(), std::size_t(3));
        selectGroup(*window, "Alfa");
        // Lv_pas1 holds the records of all groups, three by now, while the list shows just the two
        // of the selected group.
        QCOMPARE(window->RecordList()->topLevelItemCount(), 2);
        saveScreenshot(window.get(), "main-window-records.png");

        // Copy the first record's password: the clipboard holds it until the countdown ends.
        window->RecordList()->setCurrentItem(window->RecordList()->topLevelItem(0));
        window->Action("Clipbo")->trigger();
        QCOMPARE(clipboard.content, QString("segreta1"));
        QVERIFY(window->ClipboardTimer()->isActive());
        // Calls the timer handler directly instead of waiting in real time. The limit of 20 ends
        // the loop if the timer never stops, and the check after it then decides.
        for (int second = 0; second < 20 && window->ClipboardTimer()->isActive(); ++second)
            window->ClipboardCopier().Timer2Timer();
        QVERIFY(clipboard.content.isEmpty());

        // Move "Posta" from Alfa to Beta, as a drop does.
        const int beta = 15;
        // An index into Lv_pas1, found by name so that the test does not assume a record order; -1
        // means not found.
        int posta = -1;
        for (std::size_t i = 0; i < window->Card().Lv_pas1.size(); ++i) {
            if (window->Card().Lv_pas1[i].IDENTIFICATIVO == "Posta")
                posta = int(i);
        }
        QVERIFY(posta >= 0);
        QVERIFY(moveRecordsToGroup(window->Card(), {posta}, beta).ok());
        // The move above changes the card data directly and not through the window, so the session
        // is told of the change here.
        window->Session().MarkChanged();

        // Save under "abcde", close, reopen.
        whenModal([](QWidget* d) {
            auto* salva = qobject_cast<TFrmSalva*>(d);
            // The save dialog asks for the key twice, and both fields get the same text.
            salva->KeyField()->SetPlainText("abcde");
            salva->VerifyField()->SetPlainText("abcde");
            salva->findChild<QPushButton*>("SbOk")->click();
        });
        window->Action("Salvscheda")->trigger();
        QVERIFY(QFile::exists(card));
        window->Action("Chiudischeda")->trigger();
        // The window is covered while no card is open, which shows that the close went through
        // before the reopening.
        QVERIFY(window->IsCovered());
        whenModal([](QWidget* d) {
            auto* apri = qobject_cast<TFrmApri*>(d);
            apri->KeyField()->SetPlainText("abcde");
            apri->findChild<QPushButton*>("SbOk")->click();
        });
        window->Action("Aprischeda")->trigger();
        QVERIFY(!window->IsCovered());

        const CardData& opened = window->Card();
        QCOMPARE(opened.GroupCount(), 16);
        QCOMPARE(opened.Tw2[14].text, QString("Alfa"));
        QCOMPARE(opened.Tw2[15].text, QString("Beta"));
        QCOMPARE(opened.Lv_pas1.size(), std::size_t(3));
        // Keyed by name, so the order of the reopened records does not matter. A missing name
        // would read as 0 and fail against 14 or 15.
        std::map<QString, int> groupOf;
        for (const TPasswordRecord& r : opened.Lv_pas1)
            groupOf[r.IDENTIFICATIVO] = r.ABX;
        QCOMPARE(groupOf["Banca"], 14);
        QCOMPARE(groupOf["Posta"], 15);
        QCOMPARE(groupOf["Lavoro"], 15);
        // ListIndex repeats the group number of each record in record order, so it must have
        // followed the move of "Posta" from 14 to 15.
        QCOMPARE(opened.ListIndex,
                 (std::vector<int>{opened.Lv_pas1[0].ABX, opened.Lv_pas1[1].ABX, opened.Lv_pas1[2].ABX}));
        for (const TPasswordRecord& r : opened.Lv_pas1) {
            const std::string expected = r.IDENTIFICATIVO == "Banca"   ? "segreta1"
                                         : r.IDENTIFICATIVO == "Posta" ? "segreta2"
                                                                       : "segreta3";
            // Passwords stay encrypted in the opened card and are decrypted just for this
            // comparison. "Posta" must still give "segreta2", so the move changed its group and
            // not its password.
            QCOMPARE(std::string(modulo.keys.DecryptWithRecordKey(r.PASSWORD).view()), expected);
        }
        selectGroup(*window, "Beta");
        saveScreenshot(window.get(), "main-window-card-reopened.png");
    }
};

QTEST_MAIN(TestRecordsEndToEnd)
#include "TestRecordsEndToEnd.moc"
