#include "WindowWalk.h"
#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// What the windows lay over their own content on purpose: the covers of the card area, the virtual
// keyboard panel, the picture of the tab panel.
const QSet<QString> kOverlays = {
    QStringLiteral("Pan1"),     QStringLiteral("Pan2"),   QStringLiteral("Pan3"),
    QStringLiteral("Pnl_Virt"), QStringLiteral("Image5"),
};

// The smallest screen the windows are made for.
constexpr QSize kScreen(1024, 768);

// A window larger than the screen is a fault: the user cannot reach what is off the screen. A maximised
// window takes the room of the screen it is on; its own size is the one it has where no window manager
// maximises it.
QStringList screenFaults(const QWidget* window)
{
    const QSize margins = window->frameGeometry().size() - window->size();
    const QSize frame = (window->isMaximized() ? window->normalGeometry().size() : window->size()) + margins;
    if (frame.width() <= kScreen.width() && frame.height() <= kScreen.height())
        return {};
    return {QStringLiteral("the window is %1x%2, larger than the screen").arg(frame.width()).arg(frame.height())};
}

// A push button that lies outside its window even in part is a fault: it is cut by the window's edge.
QStringList buttonFaults(const QWidget* window)
{
    QStringList found;
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(window))
            continue;
        const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
        if (!window->rect().contains(inWindow))
            found << QStringLiteral("%1 (%2) lies outside the window")
                         .arg(button->objectName(), button->text().remove(QLatin1Char('&')));
    }
    return found;
}

} // namespace

class TestWindowLayouts : public QObject
{
    Q_OBJECT

private slots:
    // Taken once before the tests, so each row scales the original font and not one already
    // enlarged.
    void initTestCase() { m_font = QApplication::font(); }
    // Runs after every row, also a failed one, so the larger font does not leak into the next.
    void cleanup() { QApplication::setFont(m_font); }

    void everyWindowFits_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("font 1.25 times larger") << 1.25;
    }

    void everyWindowFits()
    {
        QFETCH(double, scale);
        QFont font = m_font;
        font.setPointSizeF(m_font.pointSizeF() * scale);
        QApplication::setFont(font);
        const QString suffix = scale == 1.0 ? QString() : QStringLiteral("-large");
        const bool defaultFont = scale == 1.0;

        MainWindowFixture f;
        TFrmMain& window = *f.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList faults;
        WindowWalk walk([&](QWidget* shown, const QString& name) {
            for (const QString& fault : LayoutCheck(kOverlays + walk.overlays()).faults(shown))
                faults << name + QStringLiteral(": ") + fault;
            QStringList outside = buttonFaults(shown);
            // The larger font may ask for more room than the smallest screen has.
            if (defaultFont)
                outside += screenFaults(shown);
            for (const QString& fault : outside)
                faults << name + QStringLiteral(": ") + fault;
            saveScreenshot(shown, QStringLiteral("layout-%1%2.png").arg(name, suffix));
        });
        walk.walk(f);
        window.close();
        for (const QString& name : walk.missing())
            faults << name + QStringLiteral(": the window did not open");
        for (const QString& fault : faults)
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), "the windows above show clipped or overlapping parts, or do not fit the screen");
    }

    // The check itself finds a clipped label, a clipped button and two overlapping widgets, and
    // passes a window whose texts fit.
    void checkFindsFaults()
    {
        // The widgets have no layout manager, so their rectangles stay exactly as set and each
        // step adds one known fault.
        QWidget window;
        window.resize(300, 200);
        auto* fits = new QLabel(QStringLiteral("Ok"), &window);
        fits->setGeometry(10, 10, 100, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The baseline: without it, the counts of one below could come from the window itself.
        QCOMPARE(LayoutCheck().faults(&window), QStringList());

        auto* clipped = new QLabel(QStringLiteral("Una descrizione troppo lunga per il suo posto"), &window);
        clipped->setObjectName(QStringLiteral("Clipped"));
        // Far too narrow for the text, but below the first label, which ends at y 39, so clipping
        // is the only fault.
        clipped->setGeometry(10, 50, 60, 20);
        clipped->show();
        QStringList faults = LayoutCheck().faults(&window);
        QCOMPARE(faults.size(), qsizetype(1));
        QVERIFY2(faults.first().contains(QLatin1String("Clipped")), qPrintable(faults.first()));

        // Hidden parts must not be reported, so each step again expects a single fault.
        clipped->hide();
        auto* button = new QPushButton(QStringLiteral("Cambia Master Key"), &window);
        button->setGeometry(10, 100, 40, 24);
        button->show();
        QCOMPARE(LayoutCheck().faults(&window).size(), qsizetype(1));
        button->hide();

        auto* over = new QLabel(QStringLiteral("x"), &window);
        over->setObjectName(QStringLiteral("Over"));
        // The first label covers x 10 to 109 and y 10 to 39, this one x 50 to 129 and y 15 to 44.
        // They share 60 by 25 pixels, while the short text still fits.
        over->setGeometry(50, 15, 80, 30);
        over->show();
        faults = LayoutCheck().faults(&window);
        QCOMPARE(faults.size(), qsizetype(1));
        QVERIFY2(faults.first().contains(QLatin1String("overlap")), qPrintable(faults.first()));
        // The same overlap is accepted once the widget is named as an overlay, which is what
        // kOverlays relies on.
        QCOMPARE(LayoutCheck({QStringLiteral("Over")}).faults(&window), QStringList());
    }

    // The screen check finds a window larger than the screen and a button under the window's edge.
    void screenCheckFindsFaults()
    {
        QWidget window;
        window.resize(400, 300);
        auto* inside = new QPushButton(QStringLiteral("Ok"), &window);
        inside->setGeometry(300, 260, 90, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(screenFaults(&window), QStringList());
        QCOMPARE(buttonFaults(&window), QStringList());

        auto* cut = new QPushButton(QStringLiteral("Chiudi"), &window);
        cut->setObjectName(QStringLiteral("SbClose"));
        cut->setGeometry(340, 280, 90, 30);
        cut->show();
        const QStringList faults = buttonFaults(&window);
        QCOMPARE(faults.size(), qsizetype(1));
        QVERIFY2(faults.first().contains(QLatin1String("SbClose")), qPrintable(faults.first()));

        // The frame counts: a window whose frame is the screen's size fits, one pixel more does not.
        const QSize frame = window.frameGeometry().size() - window.size();
        window.resize(kScreen - frame + QSize(1, 0));
        QCOMPARE(screenFaults(&window).size(), qsizetype(1));
        window.resize(kScreen - frame + QSize(0, 1));
        QCOMPARE(screenFaults(&window).size(), qsizetype(1));
        window.resize(kScreen - frame);
        QCOMPARE(screenFaults(&window), QStringList());
    }

private:
    QFont m_font;
};

// Supplies a main() that creates the QApplication these widgets and the font calls need.
QTEST_MAIN(TestWindowLayouts)
#include "TestWindowLayouts.moc"
