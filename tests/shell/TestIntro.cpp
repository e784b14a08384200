/*
 * Observes the splash window through the four callbacks it is given: Recorder supplies them and
 * notes what was called. Some tests build TFrmIntro directly, which leaves its timer off, so the
 * window can be examined at leisure. Others go through startIntro(), which decides from the
 * arguments whether there is a splash at all, then shows it and starts the timer. The interval and
 * the source of the current date are passed in, which keeps the tests short and the year in the
 * labels fixed.
 */
#include "shell/Intro.h"
#include "common/WidgetTestUtil.h"

#include "ui/Icons.h"

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// What the splash did to the rest of the program, in order.
struct Recorder
{
    QStringList events;
    // Counted apart from events because the clipboard is emptied at several moments; in the list
    // these entries would blur the order of the other three.
    int clipboardClears = 0;

    // The lambdas are matched to the members of IntroCallbacks by position, so their order
    // matters. They hold the address of this Recorder, which must outlive the splash; the tests
    // declare it first for that reason.
    IntroCallbacks callbacks()
    {
        return {
            [this] { ++clipboardClears; },
            [this] { events << QStringLiteral("sound"); },
            [this] { events << QStringLiteral("enable"); },
            [this] { events << QStringLiteral("timers"); },
        };
    }
};

// Handed over as a function, not as a value. Its year gives the "-2031" that looks() expects.
QDate fixedDay()
{
    return QDate(2031, 2, 3);
}

} // namespace

class TestIntro : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { icons::ensureIconTheme(); }
    void splashOnlyWithoutArguments_data();
    void splashOnlyWithoutArguments();
    void timerIsThreeSecondsAndOffUntilStarted();
    void splashEndsAndEnablesTheMainWindow();
    void argumentMeansNoSplash();
    void mouseOverThePictureClearsTheClipboard();
    void looks();
};

void TestIntro::splashOnlyWithoutArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("splash");
    QTest::newRow("no argument") << QStringList{} << true;
    QTest::newRow("a card") << QStringList{QStringLiteral("/home/ada/Banca.ovn")} << false;
    QTest::newRow("files to encrypt") << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.jpg")} << false;
    // The number of arguments counts, not their content: a list holding one empty string is not an
    // empty list.
    QTest::newRow("an empty argument") << QStringList{QString()} << false;
}

void TestIntro::splashOnlyWithoutArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, splash);
    QCOMPARE(shouldShowSplash(arguments), splash);
}

// Neither the constructor nor ShowSplash() starts the timer, so a splash built directly stays up
// until it is destroyed.
void TestIntro::timerIsThreeSecondsAndOffUntilStarted()
{
    Recorder recorder;
    TFrmIntro splash(recorder.callbacks());
    QCOMPARE(splash.Timer1()->interval(), 3000);
    QVERIFY(splash.Timer1()->isSingleShot());
    QVERIFY(!splash.Timer1()->isActive());
    QCOMPARE(recorder.clipboardClears, 1); // emptied on creation
    splash.ShowSplash();
    QVERIFY(splash.isVisible());
    QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!splash.Timer1()->isActive());
    QVERIFY(recorder.events.isEmpty()); // showing it enables nothing
}

void TestIntro::splashEndsAndEnablesTheMainWindow()
{
    Recorder recorder;
    // QPointer turns null when the window is deleted, which is how the test sees that the splash
    // frees itself. The 50 ms replace the normal 3000.
    QPointer<TFrmIntro> splash = startIntro({}, recorder.callbacks(), fixedDay, std::chrono::milliseconds(50));
    QVERIFY(splash);
    QVERIFY(splash->isVisible());
    QVERIFY(splash->Timer1()->isActive());
    // While it is up, the main window stays disabled.
    QVERIFY(recorder.events.isEmpty());

    // Runs the event loop while it waits; the timer could not fire without it.
    QTRY_VERIFY_WITH_TIMEOUT(!splash, 2000); // closed and freed
    QCOMPARE(recorder.events,
             (QStringList{QStringLiteral("sound"), QStringLiteral("enable"), QStringLiteral("timers")}));
    // Creation, the timer, the close and the hide each empty it.
    QCOMPARE(recorder.clipboardClears, 4);
}

void TestIntro::argumentMeansNoSplash()
{
    Recorder recorder;
    QCOMPARE(startIntro({QStringLiteral("Banca.ovn")}, recorder.callbacks(), fixedDay, std::chrono::milliseconds(10)),
             nullptr);
    // Five times the 10 ms interval, so a timer started by mistake would have fired by now.
    QTest::qWait(50);
    // No program-open sound, and nothing else done on the splash's behalf.
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(recorder.clipboardClears, 0);
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TFrmIntro*>(widget));
}

void TestIntro::mouseOverThePictureClearsTheClipboard()
{
    Recorder recorder;
    TFrmIntro splash(recorder.callbacks(), fixedDay);
    splash.ShowSplash();
    auto* picture = splash.findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(picture);
    // Creation has already emptied the clipboard, so only the difference counts.
    const int before = recorder.clipboardClears;
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), picture->mapToGlobal(QPointF(20, 20)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // Delivered directly and at once, so the count can be read on the next line and the real
    // pointer plays no part.
    QApplication::sendEvent(picture, &move);
    QCOMPARE(recorder.clipboardClears, before + 1);
}

void TestIntro::looks()
{
    Recorder recorder;
    TFrmIntro splash(recorder.callbacks(), fixedDay);
    splash.ShowSplash();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    const auto text = [&](const char* name) {
        const auto* label = splash.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    };
    QCOMPARE(text("Label1"), QStringLiteral("Tarvonel Ombrisca Ver 3.0.1"));
    QVERIFY(text("Label4").endsWith(QStringLiteral("-2031 Tarvonel")));
    QVERIFY(text("Label5").endsWith(QStringLiteral("-2031")));
    for (const QLabel* label : splash.findChildren<QLabel*>()) {
        if (label->pixmap().isNull())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // A label's geometry is relative to its parent, so this comparison holds for labels placed
        // directly on the splash.
        QVERIFY(splash.rect().contains(label->geometry()));
    }
    // Centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of tolerance, because the centre of a rectangle is rounded to whole pixels.
    QVERIFY(qAbs(splash.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(saveScreenshot(&splash, QStringLiteral("intro-splash.png")));
}

QTEST_MAIN(TestIntro)
#include "TestIntro.moc"
