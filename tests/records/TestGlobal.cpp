/*
 * Checks the window that sums up the password strength of a whole card: the grid with the
 * strongest and weakest record, the average with its bar, the chart and the button that reveals
 * the two passwords. The tests turn a list of scores into numbered records, put them into an
 * AnalysisRig and open a TFrmGlobal on the rig's host. They then compare what its widgets show.
 * The numbering makes it visible which record ended up in which row.
 */
#include "AnalysisTestSupport.h"

#include "records/Global.h"
#include "ui/BarChart.h"
#include "ui/Icons.h"
#include "ui/StrengthBar.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// Numbers the records from 1, taking the number before the record is appended: the third score
// belongs to "sito-3", with the password "segreto-3" and the substitute word "parola-3". Scores
// are strings, so a row can also supply one that is no number.
QList<AnalysedRecord> scored(const QStringList& scores)
{
    QList<AnalysedRecord> records;
    for (const QString& score : scores) {
        const QString n = QString::number(records.size() + 1);
        AnalysedRecord r{QStringLiteral("sito-") + n, QByteArray("segreto-") + n.toLatin1(),
                         QStringLiteral("parola-") + n};
        r.valut = score;
        records << r;
    }
    return records;
}

// Matches the object name given to the button inside the window, so renaming it there breaks the
// tests that use this.
QPushButton* button(const QWidget& window, const char* name)
{
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

class TestGlobal : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. The reveal test compares icons by their theme names, which
    // takes a working icon theme.
    void initTestCase() { icons::ensureIconTheme(); }

    // The grid, the average label and the bar over the scores of the card's records.
    void security_data()
    {
        QTest::addColumn<QStringList>("scores");
        QTest::addColumn<QString>("average");
        QTest::addColumn<int>("position");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("most");  // record shown in row 1, counted from 1
        QTest::addColumn<int>("least"); // record shown in row 2
        // This row and the next fix the rounding of a half to the even number: 45.50 puts the bar
        // at 46, while 44.50 puts it at 44 and not at 45.
        QTest::newRow("45 46") << QStringList{"45", "46"} << "45.50" << 46 << QColor(255, 255, 0) << 2 << 1;
        QTest::newRow("44 45") << QStringList{"44", "45"} << "44.50" << 44 << QColor(255, 255, 0) << 2 << 1;
        // The average is padded to two digits before the point. A single record is both the
        // strongest and the weakest, so it fills both rows.
        QTest::newRow("one record of 7") << QStringList{"7"} << "07.00" << 7 << QColor(255, 0, 0) << 1 << 1;
        // With equal scores the first record wins both places; the later ones do not replace it.
        QTest::newRow("all the same") << QStringList{"62", "62", "62"} << "62.00" << 62 << QColor(255, 255, 0) << 1
                                      << 1;
        // A score of 40 is already yellow, not red; red is for values below it.
        QTest::newRow("40 belongs to the upper band")
            << QStringList{"40"} << "40.00" << 40 << QColor(255, 255, 0) << 1 << 1;
        // Likewise 70 is already green, the last value before it being yellow.
        QTest::newRow("70 belongs to the upper band")
            << QStringList{"70"} << "70.00" << 70 << QColor(0, 255, 0) << 1 << 1;
        // "abc" still counts as a record: (0 + 90) / 2 = 45. It is also the weakest, with a score
        // of 0.
        QTest::newRow("not a number counts 0")
            << QStringList{"abc", "90"} << "45.00" << 45 << QColor(255, 255, 0) << 2 << 1;
    }
    void security()
    {
        QFETCH(QStringList, scores);
        QFETCH(QString, average);
        QFETCH(int, position);
        QFETCH(QColor, colour);
        QFETCH(int, most);
        QFETCH(int, least);
        // Number formatting that goes through the default locale then uses a decimal point,
        // whatever the machine's settings are.
        QLocale::setDefault(QLocale::c());
        AnalysisRig rig;
        rig.fill(scored(scores));
        TFrmGlobal window(rig.host());
        window.show();
        QCOMPARE(window.SummaryLabel()->text(), QStringLiteral(" Sicurezza globale archivio ") + average + " %");
        QCOMPARE(window.ScoreBar()->value(), position);
        QCOMPARE(window.ScoreBar()->endColour(), colour);
        // Repeats the window's rule for scores in the expected values: a text that is no number
        // becomes 0. Records are counted from 1 here, list positions from 0.
        const auto number = [&](int record) {
            bool ok = false;
            const int n = scores[record - 1].toInt(&ok);
            return ok ? n : 0;
        };
        const QStringList row1{" Password più sicura", QStringLiteral("sito-%1").arg(most),
                               QStringLiteral("parola-%1").arg(most), QString::number(number(most))};
        const QStringList row2{" Password meno sicura", QStringLiteral("sito-%1").arg(least),
                               QStringLiteral("parola-%1").arg(least), QString::number(number(least))};
        // The difference belongs to no single record, so its name and password cells stay empty.
        // For the scores "abc" and "90" the last cell is 90 - 0 = 90.
        const QStringList row3{" Differenza dei valori", QString(), QString(),
                               QString::number(number(most) - number(least))};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(window.Cell(1, c), row1[c]);
            QCOMPARE(window.Cell(2, c), row2[c]);
            QCOMPARE(window.Cell(3, c), row3[c]);
        }
        // Row 0 of the grid is its heading, which is why the records start at row 1.
        QCOMPARE(window.Cell(0, 0), QStringLiteral(" Password + % - %"));
        QCOMPARE(window.Cell(0, 1), QStringLiteral(" Identificativo"));
        QCOMPARE(window.Cell(0, 2), QStringLiteral(" Password"));
        QCOMPARE(window.Cell(0, 3), QStringLiteral(" V%"));
    }

    // Three bars: highest, lowest and their difference, each with its value over it.
    void chart()
    {
        AnalysisRig rig;
        rig.fill(scored({"30", "75", "52"}));
        TFrmGlobal window(rig.host());
        window.show();
        // The chart's bars are measured and painted below, so the window has to be on screen with
        // its layout done.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        BarChart* chart = window.Chart();
        // From 30, 75 and 52 come the highest, the lowest and 75 - 30 = 45. The middle score has
        // no bar of its own.
        const QList<double> values{75, 30, 45};
        const QList<QColor> colours{QColor(0xA6, 0xCA, 0xF0), QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0x00, 0x00)};
        QCOMPARE(chart->bars().size(), 3);
        // A picture of the painted widget, so that the colours are checked as drawn and not just
        // as stored in the bar list.
        const QImage picture = chart->grab().toImage();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(chart->bars()[i].value, values[i]);
            QCOMPARE(chart->bars()[i].valueText, QString::number(values[i]));
            QCOMPARE(chart->bars()[i].colour, colours[i]);
            QCOMPARE(fillOf(picture, chart->barRect(i)), colours[i]);
        }
        // The bars are not in order of height: 75 is at index 0, 45 at index 2 and 30 at index 1.
        QVERIFY(chart->barRect(0).height() > chart->barRect(2).height());
        QVERIFY(chart->barRect(2).height() > chart->barRect(1).height());

        // All scores 0: no bar, no division by zero, the texts stay.
        AnalysisRig zero;
        zero.fill(scored({"0", "0"}));
        TFrmGlobal empty(zero.host());
        empty.show();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(empty.Chart()->barRect(i).isEmpty());
            QCOMPARE(empty.Chart()->bars()[i].valueText, QStringLiteral("0"));
        }
        QCOMPARE(empty.ScoreBar()->value(), 0);
    }

    // The toggle shows the two passwords and puts back each row's own substitute word.
    void reveal()
    {
        AnalysisRig rig;
        rig.fill(scored({"80", "20"}));
        TFrmGlobal window(rig.host());
        window.show();
        QPushButton* sbVis = window.RevealButton();
        QCOMPARE(sbVis->text(), QStringLiteral("Visualizza"));
        // Icons are compared by name, as two QIcon objects cannot be compared directly.
        QCOMPARE(sbVis->icon().name(), icons::small(TFrmGlobal::kShowPicture).name());
        sbVis->click();
        QVERIFY(sbVis->isChecked());
        // Record 1 has the higher score, 80, and so stands in row 1; record 2 with 20 stands in
        // row 2.
        QCOMPARE(window.Cell(1, 2), QStringLiteral("segreto-1"));
        QCOMPARE(window.Cell(2, 2), QStringLiteral("segreto-2"));
        QCOMPARE(sbVis->text(), QStringLiteral("Sostituisci"));
        QCOMPARE(sbVis->icon().name(), icons::small(TFrmGlobal::kReplacePicture).name());
        sbVis->click();
        QCOMPARE(window.Cell(1, 2), QStringLiteral("parola-1"));
        QCOMPARE(window.Cell(2, 2), QStringLiteral("parola-2"));
        QCOMPARE(sbVis->text(), QStringLiteral("Visualizza"));
        // Shown once more and hidden with the window: the grid keeps no password.
        sbVis->click();
        // Hiding has to do what a second click does: release the button and put the substitute
        // words back.
        window.hide();
        QVERIFY(!sbVis->isChecked());
        QCOMPARE(window.Cell(1, 2), QStringLiteral("parola-1"));
        QCOMPARE(window.Cell(2, 2), QStringLiteral("parola-2"));
    }

    // A record whose substitute word is empty: its password leaves the grid at the release, also after
    // several presses.
    void revealWithEmptySubstitutes()
    {
        AnalysisRig rig;
        QList<AnalysedRecord> records = scored({"80", "20"});
        records[0].word.clear();
        records[1].word.clear();
        rig.fill(records);
        TFrmGlobal window(rig.host());
        window.show();
        QPushButton* sbVis = window.RevealButton();
        // An empty word must not be mistaken for nothing to put back, or the password would stay
        // in the cell. Repeating the press shows that the password is not taken for the word in a
        // later round.
        for (int press = 0; press < 3; ++press) {
            sbVis->click();
            QCOMPARE(window.Cell(1, 2), QStringLiteral("segreto-1"));
            QCOMPARE(window.Cell(2, 2), QStringLiteral("segreto-2"));
            sbVis->click();
            QCOMPARE(window.Cell(1, 2), QString());
            QCOMPARE(window.Cell(2, 2), QString());
        }
    }

    // A password that does not decrypt: nothing shown, the button back up, no exception.
    void revealFailing()
    {
        AnalysisRig rig;
        rig.fill(scored({"80", "20"}));
        // The characters * and ! are not in the Base64 alphabet, so this text cannot be decoded.
        // The record is the weaker one, in row 2.
        rig.card.Lv_pas1[1].PASSWORD = "not*base64!";
        TFrmGlobal window(rig.host());
        window.show();
        window.RevealButton()->click();
        QVERIFY(!window.RevealButton()->isChecked());
        // Record 1 would decrypt, but its row keeps the substitute word too: either both passwords
        // are shown or neither.
        QCOMPARE(window.Cell(1, 2), QStringLiteral("parola-1"));
        QCOMPARE(window.Cell(2, 2), QStringLiteral("parola-2"));
        QCOMPARE(window.RevealButton()->text(), QStringLiteral("Visualizza"));
    }

    // Opened on a card without records (the command forbids it): an empty grid, nothing to reveal.
    void noRecords()
    {
        AnalysisRig rig;
        TFrmGlobal window(rig.host());
        window.show();
        QVERIFY(!window.RevealButton()->isEnabled());
        QCOMPARE(window.Cell(1, 1), QString());
        QVERIFY(window.Chart()->bars().isEmpty());
        // Without records there is no average to form, so the label ends after its caption.
        QCOMPARE(window.SummaryLabel()->text(), QStringLiteral(" Sicurezza globale archivio"));
    }

    void anotherLanguage()
    {
        AnalysisRig rig;
        // The pack has to be in use before the window is built. Its texts carry their own number,
        // which shows which entry each widget takes.
        QVERIFY(rig.usePack(QStringLiteral("Relabel")));
        rig.fill(scored({"45", "46"}));
        TFrmGlobal window(rig.host());
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("L409 è"));
        QCOMPARE(window.findChild<QLabel*>("Label20")->text(), QStringLiteral("L410 è"));
        QCOMPARE(window.findChild<QLabel*>("Label21")->text(), QStringLiteral("L411 è"));
        // Only the beginning is compared; the decimals and the percent sign follow. This caption
        // has a colon before the number, unlike the built-in one.
        QVERIFY(window.SummaryLabel()->text().startsWith(QStringLiteral(" L410 è: 45")));
        // Entry 204 serves twice, here with the signs added and alone as the heading of the
        // password column.
        QCOMPARE(window.Cell(0, 0), QStringLiteral(" L204 è + % - %"));
        QCOMPARE(window.Cell(0, 1), QStringLiteral(" L584 è"));
        QCOMPARE(window.Cell(0, 2), QStringLiteral(" L204 è"));
        // This heading does not come from the language pack and stays the same.
        QCOMPARE(window.Cell(0, 3), QStringLiteral(" V%"));
        QCOMPARE(window.Cell(1, 0), QStringLiteral(" L414 è"));
        QCOMPARE(window.Cell(2, 0), QStringLiteral(" L413 è"));
        QCOMPARE(window.Cell(3, 0), QStringLiteral(" L415 è"));
        QCOMPARE(window.RevealButton()->text(), QStringLiteral("L416 è"));
        QCOMPARE(window.RevealButton()->toolTip(), QStringLiteral("L418 è"));
        // The button's second text must come from the pack as well, not from the built-in words.
        window.RevealButton()->click();
        QCOMPARE(window.RevealButton()->text(), QStringLiteral("L417 è"));
    }

    void modalProtocolAndButtons()
    {
        AnalysisRig rig;
        rig.fill(scored({"45"}));
        TFrmGlobal window(rig.host());
        window.show();
        // Showing the window reports the start of the modal state once; closing it below must
        // report the end once.
        QCOMPARE(rig.begun, 1);
        button(window, "SbHelp")->click();
        QCOMPARE(rig.help, QList<int>{43});
        button(window, "SbClose")->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(rig.ended, 1);
    }

    void layout()
    {
        AnalysisRig rig;
        rig.fill(scored({"82", "37", "64"}));
        // checkLayout is handed a function instead of a window, so it creates the windows it
        // examines itself.
        checkLayout([&] { return std::make_unique<TFrmGlobal>(rig.host()); }, QStringLiteral("global"));
        checkLayout(
            [&] {
                auto window = std::make_unique<TFrmGlobal>(rig.host());
                // The click waits for the event loop, so it comes after the window has been handed
                // over. With the window as context object, the call is dropped if the window is
                // gone by then.
                QTimer::singleShot(0, window.get(), [w = window.get()] { w->RevealButton()->click(); });
                return window;
            },
            QStringLiteral("global-revealed"));
    }
};

QTEST_MAIN(TestGlobal)
#include "TestGlobal.moc"
