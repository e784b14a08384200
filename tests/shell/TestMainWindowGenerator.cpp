/*
 * Checks the password generator as it is reached from the main window, and the way its result
 * travels back into the record editor and the Master Key dialog. A case registers a callback with
 * whenModal before it triggers the command, because the trigger does not return until the modal
 * window has closed. In the hand-back cases two callbacks nest: the outer one works in the dialog
 * and arms generateAndAccept just before pressing the dialog's generator button. Results are
 * copied into locals inside the callbacks and compared after the modal loop has ended.
 */
#include "TestMainWindowFixture.h"
#include "common/WidgetTestUtil.h"
#include "generator/Genera.h"
#include "records/Pasw.h"
#include "records/Salva.h"
#include "shell/Main.h"
#include "ui/NivloEdit.h"
#include "ui/StrengthBar.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <array>
#include <set>
#include <string>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// In the generator window once it is up: chooses digits and lower-case letters, generates until the
// password box holds a password, keeps that password and presses "&Ok".
void generateAndAccept(std::string& generated)
{
    // This arms the handler and returns at once; the caller then presses the button that opens the
    // generator. The string is captured by reference, so it must outlive that modal window.
    whenModal([&generated](QWidget* d) {
        auto* genera = qobject_cast<generator::TFrmGenera*>(d);
        if (!genera) {
            qWarning("the modal window is %s, not the generator", qPrintable(d->objectName()));
            // Closing the unexpected window lets the blocked click return. The string stays empty,
            // and the callers' check that it is not empty reports the failure.
            d->close();
            return;
        }
        // A click toggles, so a box that is already checked is left alone.
        for (const char* set : {"Cb1", "Cb2"}) {
            auto* box = genera->findChild<QCheckBox*>(set);
            if (!box->isChecked())
                box->click();
        }
        // One press may leave Edit1 empty, so it is repeated. The bound of ten makes a generator
        // that never fills it fail the test instead of hanging it.
        for (int attempt = 0; attempt < 10 && genera->Generator().CurrentDisplay().Edit1.empty(); ++attempt)
            genera->findChild<QPushButton*>("SbGen")->click();
        // Copied before "&Ok" is pressed, while the generator window is still up.
        generated = std::string(genera->Generator().CurrentDisplay().Edit1.view());
        genera->findChild<QPushButton*>("SbOk")->click();
    });
}

// The strength bar's caption for a password of digits and lower-case letters: eight bits for each
// distinct character.
QString bitKeyCaption(const std::string& password)
{
    // The set drops repeats: "aab1" has three distinct characters, so the caption is "24 Bit Key
    // ". The trailing blank belongs to the compared text.
    const std::set<char> distinct(password.begin(), password.end());
    return QStringLiteral("%1 Bit Key ").arg(8 * distinct.size());
}

} // namespace

// The password generator reached from the main window: its commands, and what it hands back to the
// record editor and the Master Key dialog.
class TestMainWindowGenerator : public QObject
{
    Q_OBJECT

private slots:
    // The generator needs no card: its four commands open it once start-up has ended, and none of
    // them can be reached before.
    void generatorOpensAfterStartUpWithoutACard_data()
    {
        // "menu" is a marker for the menu action; the other three values are object names that are
        // looked up as they stand.
        QTest::addColumn<QString>("command");
        QTest::newRow("menu command") << "menu";
        QTest::newRow("tool button") << "Tb31";
        QTest::newRow("tray item") << "Vandrel1";
        QTest::newRow("tab button") << "Svandrel";
    }
    void generatorOpensAfterStartUpWithoutACard()
    {
        QFETCH(QString, command);
        Fixture f;
        // For the menu the action's own flag is not enough: a disabled menu bar also keeps it out
        // of reach, so both are asked.
        auto reachable = [&] {
            if (command == "menu")
                return f.window->Action("Vandrel")->isEnabled() && f.window->menuBar()->isEnabled();
            if (command == "Vandrel1")
                return f.window->TrayMenu()->findChild<QAction*>(command)->isEnabled();
            if (command == "Tb31")
                return f.window->findChild<QToolButton*>(command)->isEnabled();
            return f.window->findChild<QPushButton*>(command)->isEnabled();
        };
        // Has to be asked before show(), because showing the window is what lets start-up run to
        // its end.
        QVERIFY(!reachable());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QVERIFY(f.window->State().Lab_path.isEmpty());
        QVERIFY(reachable());

        int opened = 0;
        // Starts at -1 so that a handler that never met the generator cannot pass for caller code
        // 0.
        int caller = -1;
        whenModal([&](QWidget* d) {
            if (auto* genera = qobject_cast<generator::TFrmGenera*>(d)) {
                ++opened;
                caller = genera->CallerCode();
            }
            d->findChild<QPushButton*>("SbClose")->click();
        });
        // Each of these calls returns after the handler has closed the generator, so the counters
        // can be compared straight away.
        if (command == "menu")
            f.window->Action("Vandrel")->trigger();
        else if (command == "Vandrel1")
            f.window->TrayMenu()->findChild<QAction*>(command)->trigger();
        else if (command == "Tb31")
            f.window->findChild<QToolButton*>(command)->click();
        else
            f.window->findChild<QPushButton*>(command)->click();
        QCOMPARE(opened, 1);
        QCOMPARE(caller, 0);
        QCOMPARE(f.window->State().Lab_gen, 0);
        // The modal state has ended: the tray items are back.
        QVERIFY(f.window->TrayMenu()->findChild<QAction*>("Vandrel1")->isEnabled());
    }

    // The record editor's generator button: "&Ok" puts the generated password into the password
    // field, masked or plain, and the meter rates it.
    void generatorHandsBackIntoTheRecordEditor_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::newRow("masked") << true;
        QTest::newRow("plain") << false;
    }
    void generatorHandsBackIntoTheRecordEditor()
    {
        QFETCH(bool, masked);
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // Done before Inseriscipas is triggered below, so that the tree has a first group to make
        // current and the editor opens for it.
        f.window->Action("Nuovascheda")->trigger();
        QTreeWidget* tree = f.window->GroupTree();
        tree->setCurrentItem(tree->topLevelItem(0));

        std::string generated;
        QString shown, caption;
        SecureString plain;
        std::string hidden;
        // The -1 values cannot be mistaken for results if the handler finds the wrong window and
        // leaves early.
        int length = -1, value = -1, callerAfter = -1;
        bool editorStillOpen = false, isMasked = false;
        whenModal([&](QWidget* d) {
            auto* editor = qobject_cast<TFrmPasw*>(d);
            if (!editor) {
                d->close();
                return;
            }
            auto* cb1 = editor->findChild<QCheckBox*>("Cb1");
            if (cb1->isChecked() != masked)
                cb1->click();
            // Must be armed before the next click, which does not return until the generator has
            // closed.
            generateAndAccept(generated);
            editor->findChild<QPushButton*>("Svand")->click();
            // The generator's "&Ok" must end the generator alone and leave the editor standing.
            editorStillOpen = editor->isVisible();
            TNivloEdit* field = editor->PasswordField();
            plain = field->PlainText();
            shown = field->text();
            hidden = field->HiddenText();
            isMasked = field->IsMasked();
            length = field->Length();
            caption = editor->StrengthMeter()->caption();
            value = editor->StrengthMeter()->value();
            // Read while the editor is still open: Lab_gen must be back at 0 as soon as the
            // generator is gone, not when the editor closes.
            callerAfter = f.window->State().Lab_gen;
            editor->findChild<QPushButton*>("SbClose")->click();
        });
        f.window->Action("Inseriscipas")->trigger();

        // Comes first because an empty password would make the later comparisons meaningless; a
        // search for an empty string, for one, succeeds at position 0.
        QVERIFY(!generated.empty());
        QVERIFY(editorStillOpen);
        QCOMPARE(std::string(plain.view()), generated);
        QCOMPARE(length, int(generated.size()));
        // The visible edit never holds the password; masked, the companion holds its cipher text.
        QCOMPARE(shown, QString(int(generated.size()), QLatin1Char(' ')));
        QCOMPARE(isMasked, masked);
        if (masked) {
            QVERIFY(!hidden.empty());
            QVERIFY(hidden.find(generated) == std::string::npos);
        } else {
            QVERIFY(hidden.empty());
        }
        QCOMPARE(caption, bitKeyCaption(generated));
        QVERIFY(value > 0);
        QCOMPARE(callerAfter, 0);
    }

    // The Master Key dialog's generator button: "&Ok" puts the generated key into both key fields.
    void generatorHandsBackIntoTheMasterKeyDialog_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::newRow("masked") << true;
        QTest::newRow("plain") << false;
    }
    void generatorHandsBackIntoTheMasterKeyDialog()
    {
        QFETCH(bool, masked);
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

        std::string generated;
        SecureString key, verify;
        QString keyShown, verifyShown, caption;
        std::array<std::string, 2> hiddenTexts;
        int callerAfter = -1;
        bool verifyFocused = false;
        whenModal([&](QWidget* d) {
            auto* salva = qobject_cast<TFrmSalva*>(d);
            if (!salva) {
                d->close();
                return;
            }
            auto* cb1 = salva->findChild<QCheckBox*>("Cb1");
            if (cb1->isChecked() != masked)
                cb1->click();
            // An old key is put in first, so the comparison below proves that the hand-back
            // replaces the text and does not append to it.
            salva->KeyField()->SetPlainText("vecchia");
            generateAndAccept(generated);
            salva->findChild<QPushButton*>("Svand")->click();
            key = salva->KeyField()->PlainText();
            verify = salva->VerifyField()->PlainText();
            hiddenTexts = {salva->KeyField()->HiddenText(), salva->VerifyField()->HiddenText()};
            keyShown = salva->KeyField()->text();
            verifyShown = salva->VerifyField()->text();
            // After the hand-back the focus is expected in the second field, although the button
            // was the last thing pressed.
            verifyFocused = salva->focusWidget() == salva->VerifyField();
            caption = salva->findChild<QProgressBar*>("Pb1")->text();
            callerAfter = f.window->State().Lab_gen;
            salva->findChild<QPushButton*>("SbClose")->click();
        });
        // The call blocks until the handler presses SbClose, hence the false result: receiving a
        // generated key does not by itself confirm the dialog.
        QVERIFY(!f.window->MasterKeyDialog()->AskMasterKey(TFrmSalva::Mode::NewCard));

        QVERIFY(!generated.empty());
        QCOMPARE(std::string(key.view()), generated);
        QCOMPARE(std::string(verify.view()), generated);
        const QString blanks(int(generated.size()), QLatin1Char(' '));
        QCOMPARE(keyShown, blanks);
        QCOMPARE(verifyShown, blanks);
        for (const std::string& hidden : hiddenTexts) {
            // Masked, both cipher texts must exist; plain, both must be empty. The search on the
            // next line holds in either mode, since a password that is not empty cannot be found
            // in an empty string.
            QCOMPARE(hidden.empty(), !masked);
            QVERIFY(hidden.find(generated) == std::string::npos);
        }
        QVERIFY(verifyFocused);
        QCOMPARE(caption, bitKeyCaption(generated));
        QCOMPARE(callerAfter, 0);
    }
};

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMainWindowGenerator)
#include "TestMainWindowGenerator.moc"
