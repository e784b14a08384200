/*
 * Checks the balloon in three stages: its placement as plain geometry, the collecting of the
 * rectangles around a field, and the live balloon on a real window. The placement tests pass
 * rectangles worked out by hand to placeFieldBalloon and need no window at all. The live tests
 * build a FormRig, focus a field and then ask shownFieldBalloon what is on show. That answer is
 * shared by the whole program and not tied to one rig, so cleanup hides the balloon after each
 * test. Where the balloon may come or go only after a turn of the event loop the tests wait with
 * the QTRY macros, and where it must be gone at once they check directly.
 */
#include "ui/FieldBalloon.h"
#include "ui/FieldBalloonTestUtil.h"
#include "ui/LanguageMap.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace tarvonel;
using namespace tarvonel::testing;

namespace {

using Rects = QList<QRect>;

// A window of three fields one under the other, a label and a button row, shown on the screen.
struct FormRig
{
    // Parent of the other widgets, which it deletes when the rig goes out of scope. The pointers
    // below own nothing.
    QWidget window;
    QLineEdit* first;
    QLineEdit* second;
    QLineEdit* third;
    QPushButton* ok;

    FormRig()
    {
        auto* layout = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        // The names serve the failure message in showsTheTextsBesideTheField, which prints the
        // objectName of the widget covered.
        first->setObjectName(QStringLiteral("first"));
        second = new QLineEdit(&window);
        second->setObjectName(QStringLiteral("second"));
        third = new QLineEdit(&window);
        third->setObjectName(QStringLiteral("third"));
        ok = new QPushButton(QStringLiteral("Ok"), &window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(third);
        layout->addWidget(new QLabel(QStringLiteral("Una nota"), &window));
        layout->addWidget(ok);
        window.resize(360, 220);
        window.show();
        window.activateWindow();
        // A widget reports hasFocus() only while its window is the active one, so being visible is
        // not enough for the focus tests.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // Focuses a field and shows its balloon, as a window does at the field's focus.
    void focus(QLineEdit* field, const QString& title = QStringLiteral("Premere Esc per annullare la digitazione"),
               const QString& text = QStringLiteral("Digitare un identificativo"))
    {
        // The focus has to come first: oneBalloonAtATime shows that a field without it gets no
        // balloon.
        field->setFocus();
        showFieldBalloon(field, title, text);
        // The balloon need not be up when showFieldBalloon returns, so this runs the event loop
        // until it is. The tests can then use shownFieldBalloon() without waiting again.
        QTRY_VERIFY(shownFieldBalloon());
    }
};

} // namespace

// Qt Test runs the private slots as tests. One whose name ends in _data runs first and fills the
// table for the slot it is named after, which is then called once for each row.
class TestFieldBalloon : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each row of a table, whether it passed
    // or failed.
    void cleanup() { hideFieldBalloon(); }

    void placement_data();
    void placement();
    void placementStaysOnScreen_data();
    void placementStaysOnScreen();
    void surroundingsSortControlsFromDisplays();
    void showsTheTextsBesideTheField();
    void neverTakesAClickOrTheFocus();
    void clickOnACoveredFieldReachesIt();
    void goesAtTheNextKeyOrClick_data();
    void goesAtTheNextKeyOrClick();
    void goesWithTheFocusOrTheWindow();
    void goesAfterItsTime();
    void oneBalloonAtATime();
    void followsItsWindow();
};

// A window 600 by 300 at the screen's origin, a field 100 by 20 at (200, 100), a balloon 150 by 40.
// The places worked out by hand: below (200, 122), above (200, 58), right (302, 100), left (48, 100).
void TestFieldBalloon::placement_data()
{
    QTest::addColumn<QRect>("field");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<Rects>("inputs");
    QTest::addColumn<Rects>("displays");
    QTest::addColumn<QRect>("expected");

    // The hand-worked places leave a gap of 2 pixels. The field fills y 100 to 119, so below
    // starts at 120 + 2 = 122 and above at 100 - 2 - 40 = 58. To the right x is 200 + 100 + 2 =
    // 302, to the left 200 - 2 - 150 = 48.
    const QRect field(200, 100, 100, 20);
    const QRect window(0, 0, 600, 300);
    // Each of these four blocks one place. The balloon below would fill y 122 to 161 and this
    // field fills 124 to 143, so they overlap.
    const QRect under(200, 124, 100, 20);
    const QRect over(200, 70, 100, 20);
    const QRect beside(310, 100, 100, 20);
    // Ends at x 189, inside the left place, which runs from 48 to 197. The overlap is 90 wide.
    const QRect before(100, 100, 90, 20);

    // This row and the next three block one more side each, and together they fix the order in
    // which the sides are tried: below, above, right, left.
    QTest::newRow("nothing around: below") << field << window << Rects{field} << Rects{} << QRect(200, 122, 150, 40);
    QTest::newRow("a field below: above")
        << field << window << Rects{field, under} << Rects{} << QRect(200, 58, 150, 40);
    QTest::newRow("fields below and above: right")
        << field << window << Rects{field, under, over} << Rects{} << QRect(302, 100, 150, 40);
    QTest::newRow("fields on three sides: left")
        << field << window << Rects{field, under, over, beside} << Rects{} << QRect(48, 100, 150, 40);
    // Below covers 150 by 4 of a wide field, above 150 by 40, right 100 by 20, left 90 by 20.
    QTest::newRow("no side clear: the least covered")
        << field << window << Rects{field, {0, 158, 600, 40}, {0, 0, 600, 98}, beside, before} << Rects{}
        << QRect(200, 122, 150, 40);
    // A field 100 from the screen's edge: left, moved onto the screen, covers 50 by 20 of the field
    // itself and nothing else; the other three cover 150 by 20 of another field each.
    const QRect nearEdge(100, 100, 100, 20);
    // Left would start at 100 - 2 - 150 = -52 and is moved to 0, so it reaches x 149 and covers
    // the field from 100 on. The other three tie at 150 by 20 = 3000, so the row also fixes that
    // the earlier side wins a tie.
    QTest::newRow("no side clear: never over its own field")
        << nearEdge << window << Rects{nearEdge, {100, 124, 150, 20}, {100, 70, 150, 20}, {202, 100, 150, 20}}
        << Rects{} << QRect(100, 122, 150, 40);
    // A display blocks a place just as an input does, as long as another side is clear.
    QTest::newRow("a preview below: above, clear of it")
        << field << window << Rects{field} << Rects{under} << QRect(200, 58, 150, 40);
    QTest::newRow("a preview below, a field above: right")
        << field << window << Rects{field, over} << Rects{under} << QRect(302, 100, 150, 40);
    // Below covers 100 by 20 of a display, above 150 by 2, right 42 by 20, left nothing: left.
    QTest::newRow("displays on three sides: the one clear of all")
        << field << window << Rects{field} << Rects{under, {150, 50, 300, 10}, {410, 100, 100, 20}}
        << QRect(48, 100, 150, 40);
    // As above, and left covers 90 by 20: above covers the least.
    QTest::newRow("displays everywhere: the least covered")
        << field << window << Rects{field} << Rects{under, {150, 50, 300, 10}, {410, 100, 100, 20}, {100, 100, 90, 20}}
        << QRect(200, 58, 150, 40);
    // Below would run from x 520 to 669 in a window that ends at 599, so it is moved to 600 - 150
    // = 450. It still clears the field, because the move is sideways only.
    QTest::newRow("a field at the window's right edge: below moves left into the window")
        << QRect(520, 100, 80, 20) << window << Rects{QRect(520, 100, 80, 20)} << Rects{} << QRect(450, 122, 150, 40);
    // Above would start at y -42. Moved down to 0 it would lie on the field itself, and the second
    // field blocks below.
    QTest::newRow("a field at the window's top: above would cover it on the screen, right is clear")
        << QRect(200, 0, 100, 20) << QRect(0, 0, 600, 300) << Rects{QRect(200, 0, 100, 20), QRect(200, 24, 100, 20)}
        << Rects{} << QRect(302, 0, 150, 40);
    // Below and above cover fields; right lies wholly outside the window, left covers a label of
    // 40 by 20: a little of a label beats a balloon off the window.
    QTest::newRow("outside the window weighs as a covered display")
        << QRect(450, 100, 150, 20) << window
        << Rects{QRect(450, 100, 150, 20), QRect(450, 124, 150, 20), QRect(450, 70, 150, 20)}
        << Rects{QRect(300, 100, 40, 20)} << QRect(298, 100, 150, 40);
    // A balloon 150 wide cannot fit in 100, so it keeps the field's left edge at 20 and runs past
    // the window's right side. Its y is 20 + 20 + 2 = 42.
    QTest::newRow("a balloon wider than its window: below, from the field's left")
        << QRect(20, 20, 60, 20) << QRect(0, 0, 100, 100) << Rects{QRect(20, 20, 60, 20)} << Rects{}
        << QRect(20, 42, 150, 40);
}

void TestFieldBalloon::placement()
{
    QFETCH(QRect, field);
    QFETCH(QRect, window);
    QFETCH(Rects, inputs);
    QFETCH(Rects, displays);
    QFETCH(QRect, expected);
    // The screen is larger than every window in the table and shares its origin, so only its left
    // and top edges can matter here. The expected places hold for a balloon of 150 by 40 only.
    const BalloonSurroundings around{field, window, QRect(0, 0, 1280, 1024), inputs, displays};
    QCOMPARE(placeFieldBalloon(QSize(150, 40), around), expected);
}

void TestFieldBalloon::placementStaysOnScreen_data()
{
    QTest::addColumn<QRect>("field");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("expected");

    // The window reaches below the screen's foot: below would leave the screen and, moved up, cover
    // the field, so above is taken.
    QTest::newRow("field at the screen's foot")
        << QRect(200, 760, 100, 20) << QRect(0, 500, 600, 400) << QRect(0, 0, 1280, 780) << QRect(200, 718, 150, 40);
    // The window would allow the balloon up to x 1499, but the screen ends at 1279, so x becomes
    // 1280 - 150 = 1130.
    QTest::newRow("field at the screen's right edge, window past it")
        << QRect(1200, 100, 80, 20) << QRect(900, 0, 600, 300) << QRect(0, 0, 1280, 1024) << QRect(1130, 122, 150, 40);
    // The screen starts at x 1280, as a second monitor may. The balloon fits at the field's own x
    // of 1300. Code that took the screen to start at 0 and to be 1024 wide would move it away.
    QTest::newRow("screen with an offset") << QRect(1300, 100, 80, 20) << QRect(1280, 0, 200, 300)
                                           << QRect(1280, 0, 1024, 768) << QRect(1300, 122, 150, 40);
}

void TestFieldBalloon::placementStaysOnScreen()
{
    QFETCH(QRect, field);
    QFETCH(QRect, window);
    QFETCH(QRect, screen);
    QFETCH(QRect, expected);
    // The field is the only input and there are no displays, so nothing but the edges can shift
    // the balloon.
    const QRect placed = placeFieldBalloon(QSize(150, 40), {field, window, screen, {field}, {}});
    QCOMPARE(placed, expected);
    // Holds for each row whatever place it expects, so a wrong expectation in the table cannot let
    // a balloon off the screen pass.
    QVERIFY(screen.contains(placed));
}

void TestFieldBalloon::surroundingsSortControlsFromDisplays()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* off = new QLineEdit(&window);
    // A disabled field takes no typing, so it is expected among the displays and not among the
    // inputs.
    off->setEnabled(false);
    auto* label = new QLabel(QStringLiteral("Anteprima"), &window);
    auto* group = new QGroupBox(QStringLiteral("Gruppo"), &window);
    auto* inGroup = new QCheckBox(QStringLiteral("Nivlo"), group);
    (new QVBoxLayout(group))->addWidget(inGroup);
    auto* tabs = new QTabWidget(&window);
    // Created without a parent because addTab gives the pages to the tab widget, which then owns
    // them.
    auto* pageOne = new QLineEdit;
    auto* pageTwo = new QLineEdit;
    tabs->addTab(pageOne, QStringLiteral("Uno"));
    tabs->addTab(pageTwo, QStringLiteral("Due"));
    auto* hidden = new QPushButton(QStringLiteral("Nascosto"), &window);
    // Showing a window also shows its children, except those hidden explicitly beforehand.
    hidden->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{field, off, label, group, tabs})
        layout->addWidget(w);
    window.show();
    // Positions are final only once the window has been laid out and shown. Mapping them earlier
    // would compare unsettled rectangles.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A widget's own geometry is relative to its parent. The surroundings are in screen
    // coordinates, so each widget is mapped before comparing.
    const auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const BalloonSurroundings around = fieldBalloonSurroundings(field);
    QCOMPARE(around.field, global(field));
    QCOMPARE(around.window, global(&window));
    QVERIFY(around.inputs.contains(global(field)));
    QVERIFY(around.inputs.contains(global(inGroup)));
    QVERIFY(around.inputs.contains(global(pageOne)));
    // The tab bar is a child of the tab widget and takes the clicks that change the page, so it
    // counts as an input of its own.
    QVERIFY(around.inputs.contains(global(tabs->findChild<QTabBar*>())));
    QVERIFY(around.displays.contains(global(off)));
    QVERIFY(around.displays.contains(global(label)));
    // The containers count through what they hold; the hidden page and button count not at all.
    for (const QRect& r : around.inputs + around.displays) {
        QVERIFY(r != global(group));
        QVERIFY(r != global(tabs));
        QVERIFY(r != global(pageTwo));
        QVERIFY(r != global(hidden));
    }
    // The four are the field, the check box in the group, the page in front and the tab bar. A
    // fifth would mean that a container, a disabled or a hidden widget had been let in.
    QCOMPARE(around.inputs.size(), qsizetype(4));
}

void TestFieldBalloon::showsTheTextsBesideTheField()
{
    FormRig rig;
    // Markup in the title, with an ampersand and a line break in the text, shows that both come
    // through unchanged.
    const QString title = QStringLiteral("<b>Esc</b>");
    const QString text = QStringLiteral("Digitare & premere\nInvio");
    rig.focus(rig.first, title, text);
    const TFieldBalloon* balloon = shownFieldBalloon();
    QCOMPARE(balloon->field(), rig.first);
    QCOMPARE(balloon->title(), title);
    QCOMPARE(balloon->text(), text);
    QCOMPARE(shownBalloonText(), title + QLatin1Char('\n') + text);
    // The field's tooltip carries the same two texts, so they can still be read after the balloon
    // has gone.
    QCOMPARE(rig.first->toolTip(), TitledToolTip(title, text));
    // A QLabel left to its default would recognise the tags and draw "Esc" in bold. Plain text
    // shows them as typed.
    for (const QLabel* label : balloon->findChildren<QLabel*>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
    // Clear of the other two fields and the button, its own field included.
    const QRect shown = balloon->frameGeometry();
    // frameGeometry() of a top-level window is in screen coordinates, so the widgets are mapped to
    // the screen as well.
    for (const QWidget* w : std::initializer_list<const QWidget*>{rig.first, rig.second, rig.third, rig.ok})
        QVERIFY2(!shown.intersects(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())), qPrintable(w->objectName()));
}

void TestFieldBalloon::neverTakesAClickOrTheFocus()
{
    FormRig rig;
    rig.focus(rig.first);
    const TFieldBalloon* balloon = shownFieldBalloon();
    // This flag speaks to the window system, while WA_TransparentForMouseEvents below concerns
    // Qt's own delivery of mouse events.
    QVERIFY(balloon->windowFlags().testFlag(Qt::WindowTransparentForInput));
    QVERIFY(balloon->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(balloon->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(balloon->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(balloon->focusPolicy(), Qt::NoFocus);
    // The flags are only the means. These last two checks test the result, with the balloon on
    // show.
    QVERIFY(rig.first->hasFocus());
    QVERIFY(rig.window.isActiveWindow());
}

// The balloon's window lets a click pass to whatever lies beneath it, even where it covers a field.
void TestFieldBalloon::clickOnACoveredFieldReachesIt()
{
    FormRig rig;
    rig.focus(rig.first);
    TFieldBalloon* balloon = shownFieldBalloon();
    // Placement would avoid the second field, so the balloon is put over it by hand.
    balloon->move(rig.second->mapToGlobal(QPoint(0, 0)));
    const QPoint centre = rig.second->rect().center();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The X server itself finds the window under the point, through the balloon's empty input shape.
        QCOMPARE(QApplication::widgetAt(rig.second->mapToGlobal(centre)), rig.second);
    }
    // QTest hands this click straight to the field. Only the check above asks the window system
    // what lies under the point.
    QTest::mouseClick(rig.second, Qt::LeftButton, {}, centre);
    QTRY_VERIFY(rig.second->hasFocus());
    // The keys go to whichever widget holds the focus, so finding the text in the second field and
    // none in the first shows where the click led.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Sito"));
    QCOMPARE(rig.second->text(), QStringLiteral("Sito"));
    QCOMPARE(rig.first->text(), QString());
}

void TestFieldBalloon::goesAtTheNextKeyOrClick_data()
{
    // Each word picks a branch in the test below. A word it does not know would fall through to
    // the double click.
    QTest::addColumn<QString>("act");
    QTest::newRow("a key in the field") << "key";
    QTest::newRow("a click on the field") << "click field";
    QTest::newRow("a click elsewhere in the window") << "click window";
    QTest::newRow("a double click on the button") << "double click";
}

void TestFieldBalloon::goesAtTheNextKeyOrClick()
{
    QFETCH(QString, act);
    FormRig rig;
    rig.focus(rig.first);
    if (act == QLatin1String("key"))
        QTest::keyClick(rig.first, Qt::Key_A);
    else if (act == QLatin1String("click field"))
        QTest::mouseClick(rig.first, Qt::LeftButton);
    else if (act == QLatin1String("click window"))
        QTest::mouseClick(&rig.window, Qt::LeftButton, {}, QPoint(2, 2));
    else
        QTest::mouseDClick(rig.ok, Qt::LeftButton);
    // The balloon must no longer be reported as soon as the key or click has been handled. The
    // widget itself may be deleted a little later, hence the wait on the next line.
    QVERIFY(!shownFieldBalloon());
    QTRY_VERIFY(rig.window.findChildren<TFieldBalloon*>().isEmpty());
}

void TestFieldBalloon::goesWithTheFocusOrTheWindow()
{
    FormRig rig;
    rig.focus(rig.first);
    rig.third->setFocus();
    QVERIFY(!shownFieldBalloon());

    // Shown afresh, so that the hiding of the window alone has to remove it.
    rig.focus(rig.first);
    rig.window.hide();
    QVERIFY(!shownFieldBalloon());
}

void TestFieldBalloon::goesAfterItsTime()
{
    FormRig rig;
    rig.focus(rig.first);
    // Three times the balloon's life is only the upper limit of the wait, which ends as soon as
    // the balloon is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!shownFieldBalloon(), 3 * kFieldBalloonMilliseconds);
    // Rules out a lost focus as the reason why the balloon went.
    QVERIFY(rig.first->hasFocus());
}

void TestFieldBalloon::oneBalloonAtATime()
{
    FormRig rig;
    rig.focus(rig.first, QStringLiteral("Uno"), QStringLiteral("primo"));
    rig.second->setFocus();
    showFieldBalloon(rig.second, QStringLiteral("Due"), QStringLiteral("secondo"));
    QTRY_COMPARE(shownBalloonText(), QStringLiteral("Due\nsecondo"));
    QCOMPARE(shownFieldBalloon()->field(), rig.second);
    // The first balloon may still await deletion when the second is up, so the count is given time
    // to fall to one.
    QTRY_COMPARE(rig.window.findChildren<TFieldBalloon*>().size(), qsizetype(1));
    // A field that has lost the focus before the balloon could show gets none.
    hideFieldBalloon();
    showFieldBalloon(rig.third, QStringLiteral("Tre"), QStringLiteral("terzo"));
    // The second field still has the focus. The pause lets the event loop run, so that a balloon
    // merely delayed would appear and fail the check.
    QTest::qWait(20);
    QVERIFY(!shownFieldBalloon());
}

void TestFieldBalloon::followsItsWindow()
{
    FormRig rig;
    rig.focus(rig.second);
    // The distance from field to balloon must survive the move. A balloon left behind would be off
    // by (-30, -20).
    const QPoint offset = shownFieldBalloon()->pos() - rig.second->mapToGlobal(QPoint(0, 0));
    rig.window.move(rig.window.pos() + QPoint(30, 20));
    QTRY_COMPARE(shownFieldBalloon()->pos() - rig.second->mapToGlobal(QPoint(0, 0)), offset);
}

// The Q_OBJECT class is defined in this source file, so moc's output for it is included below,
// after the class.
QTEST_MAIN(TestFieldBalloon)
#include "TestFieldBalloon.moc"
