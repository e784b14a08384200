/*
 * Runs the TFrmIcone icon picker modally and checks its grid, its default and the ways to choose
 * an icon. pickWith() queues a lambda, blocks in exec() and turns the outcome into an optional:
 * the chosen icon on acceptance, nothing otherwise. The tests click and type on the list inside
 * that lambda and compare the optional afterwards. The highlighted row and the chosen value are
 * separate things at the start, and several cases depend on that difference.
 */
#include "records/Icone.h"
#include "ui/Icons.h"
#include "appdata/LanguageTable.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace tarvonel;

namespace {

// A failed QVERIFY here leaves this helper only; the calling lambda goes on.
void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots");
    QDir().mkpath(dir);
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Runs a picker modally with `inside` acting on it while it is shown; what pick() gives back.
std::optional<int> pickWith(const std::function<void(TFrmIcone&)>& inside, QList<int>* helpContexts = nullptr)
{
    LanguageTable language;
    std::optional<int> result;
    // Help requests are dropped unless the caller passes a list to collect them.
    auto showHelp = [helpContexts](int context) {
        if (helpContexts)
            helpContexts->append(context);
    };
    TFrmIcone picker(language, showHelp);
    // Capturing by reference is fine because exec() below does not return before the dialog
    // closes. The closing reject() also covers a lambda that left early on a failed check, which
    // would otherwise block the run.
    QTimer::singleShot(0, &picker, [&] {
        inside(picker);
        if (picker.isVisible())
            picker.reject();
    });
    // A rejected picker gives an empty optional even if an item had been clicked; ChosenIcon() is
    // not asked in that case.
    if (picker.exec() == QDialog::Accepted)
        result = picker.ChosenIcon();
    return result;
}

QPoint centreOf(QListWidget* list, int row)
{
    // visualItemRect() answers in viewport coordinates, so the clicks made with this point go to
    // list->viewport() and not to the list itself. The row must exist.
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

class TestIcone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { icons::ensureIconTheme(); }
    void showsTheGroupIconsInFiveColumns();
    void choices_data();
    void choices();
};

void TestIcone::showsTheGroupIconsInFiveColumns()
{
    QList<int> help;
    pickWith(
        [&](TFrmIcone& picker) {
            QListWidget* list = picker.IconList();
            // Icons 0 to 97, each labelled with its own index; the default 97 is the last of them.
            QCOMPARE(list->count(), 98);
            for (int i = 0; i < list->count(); ++i) {
                QCOMPARE(list->item(i)->text(), QString::number(i));
                QVERIFY(!list->item(i)->icon().isNull());
            }
            // Rows of five: items 0 to 4 side by side, item 5 below item 0.
            QCOMPARE(list->visualItemRect(list->item(4)).top(), list->visualItemRect(list->item(0)).top());
            QVERIFY(list->visualItemRect(list->item(4)).left() > list->visualItemRect(list->item(3)).left());
            QVERIFY(list->visualItemRect(list->item(5)).top() > list->visualItemRect(list->item(0)).top());
            QCOMPARE(list->visualItemRect(list->item(5)).left(), list->visualItemRect(list->item(0)).left());
            // The first item shows as chosen; the value is still the default.
            QCOMPARE(list->currentRow(), 0);
            QCOMPARE(picker.ChosenIcon(), 97);
            QCOMPARE(picker.windowTitle(), QStringLiteral("Editor delle icone..."));
            QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("Label20"))->text(),
                     QStringLiteral("Selezionare immagine"));
            QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("Label21"))->text(), QStringLiteral("Associa icona"));
            picker.findChild<QPushButton*>(QStringLiteral("SbHelp"))->click();
            saveScreenshot(&picker, QStringLiteral("icone"));
        },
        &help);
    // One press of the help button gives exactly one call, with context 8.
    QCOMPARE(help, QList<int>{8});
}

void TestIcone::choices_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected"); // -1: nothing handed back
    // Row 0 is highlighted from the start, yet accepting without a choice gives 97. Clicking item
    // 0 must therefore count as a choice although the current row does not change.
    QTest::newRow("Ok without a choice") << "ok" << 97;
    QTest::newRow("Enter without a choice") << "enter" << 97;
    QTest::newRow("click, then Ok") << "click 12" << 12;
    QTest::newRow("click on the first item, then Ok") << "click 0" << 0;
    QTest::newRow("double click") << "double 33" << 33;
    // From item 0, Right goes to 1 and Down one row of five further, to 6.
    QTest::newRow("arrow keys, then Enter") << "keys" << 6;
    QTest::newRow("click, then Chiudi") << "close" << -1;
}

void TestIcone::choices()
{
    QFETCH(QString, action);
    QFETCH(int, expected);
    const std::optional<int> result = pickWith([&](TFrmIcone& picker) {
        QListWidget* list = picker.IconList();
        auto* ok = picker.findChild<QPushButton*>(QStringLiteral("SbOk"));
        // "click 12" splits into "click" and "12". The second word is read only in the click and
        // double branches, where the table supplies it.
        const QStringList words = action.split(QLatin1Char(' '));
        if (action == QLatin1String("ok")) {
            ok->click();
        } else if (action == QLatin1String("enter")) {
            QTest::keyClick(list, Qt::Key_Return);
        } else if (words[0] == QLatin1String("click")) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, words[1].toInt()));
            // The click alone sets the value; Ok merely hands it over.
            QCOMPARE(picker.ChosenIcon(), words[1].toInt());
            ok->click();
        } else if (words[0] == QLatin1String("double")) {
            // As the window system sends it: press, release, double click, release.
            const QPoint at = centreOf(list, words[1].toInt());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            // The double click may already have accepted and hidden the picker, in which case
            // there is nothing left to send the release to.
            if (picker.isVisible())
                QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        } else if (action == QLatin1String("keys")) {
            QTest::keyClick(list, Qt::Key_Right);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // Chooses item 3 first, to show that SbClose discards a choice already made.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, 3));
            picker.findChild<QPushButton*>(QStringLiteral("SbClose"))->click();
        }
    });
    // -1 stands for an empty result, so the test returns before the optional is read.
    if (expected < 0) {
        QVERIFY(!result);
        return;
    }
    QVERIFY(result);
    QCOMPARE(*result, expected);
}

QTEST_MAIN(TestIcone)
#include "TestIcone.moc"
