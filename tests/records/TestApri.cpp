/*
 * Opens the TFrmApri dialog through AskMasterKey and checks its typing hint and the placing of its
 * on-screen keyboard. The call blocks while the dialog is open, so each test first hands whenModal
 * a callback that inspects the dialog and then rejects it. Results are copied into local variables
 * and compared once the call has returned.
 */
#include "CardDialogTestSupport.h"
#include "common/WidgetTestUtil.h"
#include "records/Apri.h"
#include "ui/FieldBalloonTestUtil.h"
#include "ui/NivloEdit.h"

#include "ui/VirtualKeyboard.h"
#include "ui/WindowParts.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

class TestApri : public QObject
{
    Q_OBJECT

private slots:
    void keyboardLiesBelowTheButtons();
    void keyFieldShowsTheTypingHint_data();
    void keyFieldShowsTheTypingHint();
};

void TestApri::keyFieldShowsTheTypingHint_data()
{
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("shown");

    QTest::newRow("Italian")
        << QString() << "Premere Esc per annullare la digitazione\nDigitare la password seguita dal tasto Invio";
    // Qt tooltips treat text that looks like HTML as rich text; this row demands that the tags
    // remain visible as characters.
    QTest::newRow("pack lines shown as they stand") << "Markup"
                                                    << "<b>Esc</b>\n<i>Invio</i>";
}

void TestApri::keyFieldShowsTheTypingHint()
{
    QFETCH(QString, pack);
    QFETCH(QString, shown);
    CardDialogRig rig;
    // An empty pack name means the built-in Italian texts, which need neither the fixture key nor
    // a pack.
    if (!pack.isEmpty()) {
        REQUIRE_FIXTURE_KEY();
        QVERIFY(rig.usePack(pack));
    }
    TFrmApri dialog(rig.host());
    QString attached;
    QString balloon;
    // A failing QTRY_VERIFY returns from the function it stands in. Kept in its own lambda, it
    // leaves only inspect(), so the reject() after it still runs and the modal call ends.
    auto inspect = [&] {
        // The field takes the focus at show.
        QTRY_VERIFY(dialog.KeyField()->hasFocus());
        attached = dialog.KeyField()->toolTip();
        QTRY_VERIFY(!shownBalloonText().isEmpty());
        balloon = shownBalloonText();
    };
    whenModal([&](QWidget*) {
        inspect();
        dialog.reject();
    });
    dialog.AskMasterKey({});
    QCOMPARE(shownToolTip(attached), shown);
    QCOMPARE(balloon, shown);
}

void TestApri::keyboardLiesBelowTheButtons()
{
    // Compact, the buttons follow the meter's row closely, with the meter's picture beside it; the
    // keyboard button makes the dialog taller by the keyboard, which lies below the buttons.
    CardDialogRig rig;
    TFrmApri dialog(rig.host());
    QRect bar, picture, ok, keyboard, dialogRect;
    int compact = 0;
    int tall = 0;
    int again = 0;
    bool pictureShown = false;
    whenModal([&](QWidget*) {
        const auto* meter = dialog.findChild<QWidget*>(QStringLiteral("Pb1"));
        const auto* image = dialog.findChild<QLabel*>(QStringLiteral("Image2"));
        auto* toggle = dialog.findChild<QPushButton*>(QStringLiteral("SbVirt"));
        const auto* okButton = dialog.findChild<QPushButton*>(QStringLiteral("SbOk"));
        // If a child is missing, the variables keep their defaults and pictureShown stays false,
        // which fails the first check after the dialog has closed.
        if (meter && image && toggle && okButton) {
            bar = meter->geometry();
            picture = image->geometry();
            pictureShown = image->isVisible();
            compact = dialog.height();
            toggle->click();
            // The button and the keyboard are measured while the keyboard is open, the meter and
            // its picture before that. An invisible keyboard yields an invalid rectangle, which
            // fails the isValid() check.
            ok = okButton->geometry();
            keyboard = dialog.VirtualKeyboard()->isVisible() ? dialog.VirtualKeyboard()->geometry() : QRect();
            tall = dialog.height();
            dialogRect = dialog.rect();
            // The second click closes the keyboard again, and the dialog must return to exactly
            // its former height.
            toggle->click();
            again = dialog.height();
        }
        dialog.reject();
    });
    dialog.AskMasterKey({});

    QVERIFY(pictureShown);
    // The centres must match to the pixel: a bar at y 100 with height 20 has its centre at 109, as
    // does a picture of height 16 at y 102.
    QCOMPARE(picture.center().y(), bar.center().y());
    QVERIFY(picture.right() < bar.left());
    QVERIFY2(ok.top() - bar.bottom() <= 2 * kDialogSpacing, "an empty band above the buttons");
    QVERIFY(keyboard.isValid());
    QVERIFY(keyboard.top() > ok.bottom());
    QVERIFY(dialogRect.contains(keyboard));
    QVERIFY(tall >= compact + keyboard.height());
    QCOMPARE(again, compact);
}

QTEST_MAIN(TestApri)
#include "TestApri.moc"
