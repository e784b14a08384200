/*
 * Opens the new-card master key dialog for real and checks what a user meets in it: typing hints,
 * the step from the key field to the verification field, the key file button, the on-screen
 * keyboard and the strength meter. Each test works through whileShown, which returns only after
 * the dialog has closed, so values are mostly captured inside it and compared afterwards. A test
 * with a _data partner runs once for each row that partner adds.
 */
#include "CardDialogTestSupport.h"
#include "common/WidgetTestUtil.h"
#include "records/Salva.h"
#include "ui/FieldBalloonTestUtil.h"
#include "ui/NivloEdit.h"
#include "ui/StrengthBar.h"
#include "ui/VirtualKeyboard.h"

#include <QPushButton>
#include <QTest>

#include <functional>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// Runs `inside` while the dialog is up with its key field focused, then closes it.
void whileShown(TFrmSalva& dialog, const std::function<void()>& inside)
{
    // QTRY_VERIFY returns from the function it stands in when it fails. In a lambda of its own it
    // leaves only that lambda, so the reject below is still reached and the waiting dialog call
    // can end.
    auto run = [&] {
        QTRY_VERIFY(dialog.KeyField()->hasFocus());
        inside();
    };
    // Registered before AskMasterKey, because that call does not come back until the dialog has
    // closed.
    whenModal([&](QWidget*) {
        run();
        dialog.reject();
    });
    dialog.AskMasterKey(TFrmSalva::Mode::NewCard);
}

} // namespace

class TestSalva : public QObject
{
    Q_OBJECT

private slots:
    void fieldsShowTheirTypingHints_data();
    void fieldsShowTheirTypingHints();
    void verificationWaitsForFiveCharacters_data();
    void verificationWaitsForFiveCharacters();
    void keyFileButtonWithEmptyKeyDoesNothing();
    void keyboardLiesOverTheUpperPart();
    void meterIsEmptyAtEveryShowing();
};

void TestSalva::fieldsShowTheirTypingHints_data()
{
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("keyHint");
    QTest::addColumn<QString>("verificationHint");

    QTest::newRow("Italian") << QString()
                             << "Premere Esc per annullare la digitazione\nDigitare la password seguita dal tasto Invio"
                             << "Premere Esc per annullare la digitazione\n"
                                "Confermare la password di verifica seguita dal tasto invio";
    // The tags must come through literally: a Qt tool tip given such text unescaped would take it
    // for rich text and hide them.
    QTest::newRow("pack lines shown as they stand") << "Markup"
                                                    << "<b>Esc</b>\n<i>Invio</i>"
                                                    << "<b>Esc</b>\n<u>verifica</u>";
}

void TestSalva::fieldsShowTheirTypingHints()
{
    QFETCH(QString, pack);
    QFETCH(QString, keyHint);
    QFETCH(QString, verificationHint);
    CardDialogRig rig;
    if (!pack.isEmpty()) {
        REQUIRE_FIXTURE_KEY();
        QVERIFY(rig.usePack(pack));
    }
    TFrmSalva dialog(rig.host());
    QString key;
    QString keyBalloon;
    QString verification;
    QString verificationBalloon;
    whileShown(dialog, [&] {
        key = dialog.KeyField()->toolTip();
        QTRY_VERIFY(!shownBalloonText().isEmpty());
        keyBalloon = shownBalloonText();
        // Five characters are the fewest with which focus may pass to the verification field; with
        // four it would go back to the key.
        dialog.KeyField()->SetPlainText("abcde");
        dialog.VerifyField()->setFocus();
        verification = dialog.VerifyField()->toolTip();
        // The key's balloon may still be up when focus moves, so a non-empty text alone would not
        // prove that the second balloon has come.
        QTRY_VERIFY(!shownBalloonText().isEmpty() && shownBalloonText() != keyBalloon);
        verificationBalloon = shownBalloonText();
    });
    QCOMPARE(shownToolTip(key), keyHint);
    QCOMPARE(keyBalloon, keyHint);
    QCOMPARE(shownToolTip(verification), verificationHint);
    QCOMPARE(verificationBalloon, verificationHint);
}

void TestSalva::verificationWaitsForFiveCharacters_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("verificationFocused");

    QTest::newRow("empty key") << QByteArray() << false;
    QTest::newRow("four characters") << QByteArray("abcd") << false;
    QTest::newRow("five characters") << QByteArray("abcde") << true;
}

void TestSalva::verificationWaitsForFiveCharacters()
{
    QFETCH(QByteArray, key);
    QFETCH(bool, verificationFocused);
    CardDialogRig rig;
    TFrmSalva dialog(rig.host());
    bool keyFocused = false;
    bool verifyFocused = false;
    // No cursor position is -1, so a callback that never ran cannot pass the caret check.
    int caret = -1;
    whileShown(dialog, [&] {
        dialog.KeyField()->SetPlainText(key.toStdString());
        // The caret starts at the front so that its later place shows a move by the dialog: with
        // "abcd" a refused step leaves it at 4, behind the text.
        dialog.KeyField()->setCursorPosition(0);
        dialog.VerifyField()->setFocus();
        keyFocused = dialog.KeyField()->hasFocus();
        verifyFocused = dialog.VerifyField()->hasFocus();
        caret = dialog.KeyField()->cursorPosition();
    });
    QCOMPARE(verifyFocused, verificationFocused);
    QCOMPARE(keyFocused, !verificationFocused);
    if (!verificationFocused)
        QCOMPARE(caret, int(key.size()));
}

void TestSalva::keyFileButtonWithEmptyKeyDoesNothing()
{
    CardDialogRig rig;
    TFrmSalva dialog(rig.host());
    // click() runs the button's handler before it returns, so a message box raised by it would
    // already be recorded when the list is checked.
    whileShown(dialog, [&] { dialog.findChild<QPushButton*>(QStringLiteral("SbSalva"))->click(); });
    QVERIFY(rig.boxes.shown.isEmpty());
}

void TestSalva::keyboardLiesOverTheUpperPart()
{
    // The dialog keeps its size of 502 x 465; the keyboard covers its upper part and leaves the
    // fields it types into, the meter and the buttons in sight.
    CardDialogRig rig;
    TFrmSalva dialog(rig.host());
    whileShown(dialog, [&] {
        QCOMPARE(dialog.size(), QSize(502, 465));
        dialog.KeyboardButton()->click();
        QTRY_VERIFY(dialog.VirtualKeyboard()->isVisible());
        QCOMPARE(dialog.size(), QSize(502, 465));
        const QRect keyboard = dialog.VirtualKeyboard()->geometry();
        QVERIFY(dialog.rect().contains(keyboard));
        QCOMPARE(keyboard.top(), 0);
        QVERIFY(keyboard.height() >= dialog.VirtualKeyboard()->sizeHint().height());
        for (const char* name : {"Edit1", "Edit3", "Pb1", "Cb1", "SbOk", "SbVirt"}) {
            const auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(widget && widget->isVisible(), name);
            // A widget's own position is relative to its parent, so it is mapped to the dialog
            // before it is held against the keyboard's rectangle.
            const QRect place(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
            QVERIFY2(!keyboard.intersects(place), name);
        }
        dialog.KeyboardButton()->click();
        QVERIFY(!dialog.VirtualKeyboard()->isVisible());
        QCOMPARE(dialog.size(), QSize(502, 465));
    });
}

// The strength bar the main window hands over keeps the caption of the key typed at the last showing
// nowhere: the dialog opened again shows an empty bar without a caption.
void TestSalva::meterIsEmptyAtEveryShowing()
{
    CardDialogRig rig;
    CardDialogHost host = rig.host();
    host.makeStrengthBar = [](QWidget* parent) -> QProgressBar* { return new StrengthBar(parent); };
    // Gives the same caption whatever is typed, so the test depends on the clearing between
    // showings and not on how a key is rated.
    host.showMasterKeyStrength = [](QProgressBar* bar, std::string_view, int) {
        if (auto* meter = qobject_cast<StrengthBar*>(bar))
            meter->showMeter(Qt::green, QStringLiteral("96 Bit Key"));
    };
    TFrmSalva dialog(host);
    // One bar object serves both showings, which is how a caption could carry over.
    auto* meter = dialog.findChild<StrengthBar*>(QStringLiteral("Pb1"));
    QVERIFY(meter);
    QString typed;
    whileShown(dialog, [&] {
        QTest::keyClicks(dialog.KeyField(), QStringLiteral("abcdefghijkl"));
        typed = meter->caption();
    });
    QCOMPARE(typed, QStringLiteral("96 Bit Key"));
    // Neither start value equals the expected one, so a second showing whose callback never ran
    // fails.
    QString shownAgain = QStringLiteral("?");
    int position = -1;
    whileShown(dialog, [&] {
        shownAgain = meter->caption();
        position = meter->value();
    });
    QCOMPARE(shownAgain, QString());
    QCOMPARE(meter->text(), QString());
    QCOMPARE(position, 0);
}

QTEST_MAIN(TestSalva)
#include "TestSalva.moc"
