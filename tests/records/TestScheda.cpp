/*
 * Checks the card summary window: a grid of facts about the card, a chart of four counts, and its
 * texts in Italian and in a language pack. Each test sets up an AnalysisRig, changes its card,
 * cipher, path or language, and hands its host to the window, which fills itself when shown.
 * Changes made to the rig afterwards appear only at the next showing. The rig also counts the
 * begin and end of each showing and collects the help requests, so these can be checked without a
 * main window.
 */
#include "AnalysisTestSupport.h"

#include "records/Scheda.h"
#include "ui/BarChart.h"
#include "ui/Icons.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// Three entries, so the Password row and the fourth bar must both read 3 wherever this list fills
// the card.
const QList<AnalysedRecord> kThreeRecords = {
    {QStringLiteral("Banca"), "pw-uno", QStringLiteral("mela")},
    {QStringLiteral("Posta"), "pw-due", QStringLiteral("pera")},
    {QStringLiteral("Forum"), "pw-tre", QStringLiteral("fico")},
};

} // namespace

class TestScheda : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once before the first test, so the icon theme is in place before any window
    // is built.
    void initTestCase() { icons::ensureIconTheme(); }

    // The grid of a Blowfish card with three records, five groups and a personal alphabet.
    void summary()
    {
        AnalysisRig rig;
        rig.fill(kThreeRecords);
        rig.card.Listalfa = {QStringLiteral("Ab")};
        TFrmScheda window(rig.host());
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Riepilogo scheda"));
        // Indexed by grid row, with the headings as row 0. The counts belong together: 2 groups
        // and 3 subgroups make the 5 nodes of row 4. The Master Key text is random digits, so it
        // is asked of the window itself.
        const QList<QPair<QString, QString>> rows = {
            {"REFERENZE", "DESCRIZIONE"},
            {" Percorso file", "/home/anna/Schede/Famiglia.ovn"},
            {" Protezione scheda", " Blowfish 64 Bit Block Cipher using 256 Bit Key"},
            {" Master Key", window.masterKeyPlaceholder()},
            {" Voci nella scheda", "5"},
            {" Gruppi", "2"},
            {" Sottogruppi", "3"},
            {" Password", "3"},
            {" Alfabeto personalizzato", " Attivo nella scheda"},
            {" Archivi cifrati", " Protocollo Orvane Ship su file di testo codificato"},
        };
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(window.cell(r, 0), rows[r].first);
            QCOMPARE(window.cell(r, 1), rows[r].second);
        }
        // Each showing is reported once at its start and once at its end, so the two counters stay
        // in step over hide and show.
        QCOMPARE(rig.begun, 1);
        window.hide();
        QCOMPARE(rig.ended, 1);

        // Shown again for another card: filled anew.
        rig.card.Listalfa.clear();
        // The window already exists, so these changes reach the grid only if show() reads the rig
        // again. Dropping one of the three records must turn row 7 from 3 to 2, and the cleared
        // path must leave no old text in row 1.
        rig.card.Lv_pas1.pop_back();
        rig.cipher = 0;
        rig.path.clear();
        window.show();
        QCOMPARE(window.cell(1, 1), QString());
        QCOMPARE(window.cell(2, 1), QStringLiteral(" Rijndael 128 Bit Block Cipher using 256 Bit Key"));
        QCOMPARE(window.cell(7, 1), QStringLiteral("2"));
        QCOMPARE(window.cell(8, 1), QStringLiteral(" Non attivo nella scheda"));
        QCOMPARE(rig.begun, 2);
    }

    void cipherRow_data()
    {
        QTest::addColumn<int>("cipher");
        QTest::addColumn<QString>("text");
        // The leading space is part of the cell text, and the comparison is exact.
        QTest::newRow("Rijndael") << 0 << " Rijndael 128 Bit Block Cipher using 256 Bit Key";
        QTest::newRow("Twofish") << 1 << " Twofish 128 Bit Block Cipher using 256 Bit Key";
        QTest::newRow("Blowfish") << 2 << " Blowfish 64 Bit Block Cipher using 256 Bit Key";
    }
    void cipherRow()
    {
        QFETCH(int, cipher);
        QFETCH(QString, text);
        AnalysisRig rig;
        rig.cipher = cipher;
        TFrmScheda window(rig.host());
        window.show();
        QCOMPARE(window.cell(2, 1), text);
    }

    // One random digit for each character of the held Master Key as it is held (its encrypted form).
    void masterKeyPlaceholder()
    {
        AnalysisRig rig;
        const std::size_t held = rig.keys.MasterKey().size();
        QVERIFY(held > 20);
        // Each digit is one 32-bit draw, little-endian.
        ScriptedRandom random(std::string("\x03\0\0\0\x07\0\0\0\0\0\0\0\x09\0\0\0", 16));
        TFrmScheda window(rig.host(random));
        window.show();
        const QString digits = window.masterKeyPlaceholder();
        QCOMPARE(std::size_t(digits.size()), held);
        QVERIFY(digits.startsWith(QStringLiteral("3709")));
        QCOMPARE(window.cell(3, 1), digits);
        for (QChar c : digits)
            QVERIFY(c.isDigit());
        // Nothing of the key itself.
        QVERIFY(!digits.contains(QStringLiteral("Cavallo")));

        // A random source that fails leaves the placeholder out; the window still shows the card.
        FailingRandom failing;
        TFrmScheda failed(rig.host(failing));
        failed.show();
        // Only the placeholder's row stays empty. The row after it and the four bars show that
        // filling went on past the failure.
        QCOMPARE(failed.cell(3, 1), QString());
        QCOMPARE(failed.cell(4, 1), QStringLiteral("5"));
        QCOMPARE(failed.chart()->bars().size(), 4);
    }

    // Four bars, named and valued, in their colours: checked through the bars and on the picture.
    void chart_data()
    {
        QTest::addColumn<bool>("italian");
        QTest::addColumn<QColor>("passwordColour");
        QTest::newRow("Italian: cream") << true << QColor(0xFF, 0xFB, 0xF0);
        QTest::newRow("another language: lime") << false << QColor(0x00, 0xFF, 0x00);
    }
    void chart()
    {
        QFETCH(bool, italian);
        QFETCH(QColor, passwordColour);
        AnalysisRig rig;
        if (!italian)
            QVERIFY(rig.usePack(QStringLiteral("Relabel")));
        rig.fill(kThreeRecords);
        TFrmScheda window(rig.host());
        window.show();
        // The bars are measured and grabbed below, so the window must be on the screen with its
        // layout settled first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        BarChart* chart = window.chart();
        const QList<BarChart::Bar> bars = chart->bars();
        QCOMPARE(bars.size(), 4);
        const QStringList names = italian ? QStringList{"Voci", "Gruppi", "Sottogruppi", "Password"}
                                          : QStringList{"L201 è", "L202 è", "L203 è", "L204 è"};
        // In the order of the names: nodes, groups, subgroups, passwords. The rig's tree gives the
        // first three, the filled records the last.
        const QList<double> values{5, 2, 3, 3};
        const QList<QColor> colours{QColor(0xA6, 0xCA, 0xF0), QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0x00, 0x00),
                                    passwordColour};
        const QImage picture = chart->grab().toImage();
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(bars[i].label, names[i]);
            QCOMPARE(bars[i].value, values[i]);
            // QString::number writes 5.0 as "5", so the text above a bar must carry no decimals.
            QCOMPARE(bars[i].valueText, QString::number(values[i]));
            QCOMPARE(bars[i].colour, colours[i]);
            const QRect bar = chart->barRect(i);
            QVERIFY(!bar.isEmpty());
            QCOMPARE(fillOf(picture, bar), colours[i]);
            // The outline is dark, so that the cream bar shows on the base colour.
            QVERIFY(picture.pixelColor(bar.left(), bar.center().y()).lightness() < 100);
        }
        // The tallest bar is the node count.
        QVERIFY(chart->barRect(0).height() > chart->barRect(2).height());
    }

    // An empty card: every count 0, no bar drawn, the texts still there.
    void emptyCard()
    {
        AnalysisRig rig;
        // The tree and its icon list are emptied together, since they hold one entry for each
        // group. The records need no clearing: the rig has none until fill() is called.
        rig.card.Tw2.clear();
        rig.card.ListBox11.clear();
        TFrmScheda window(rig.host());
        window.show();
        for (int r = 4; r <= 7; ++r)
            QCOMPARE(window.cell(r, 1), QStringLiteral("0"));
        for (int i = 0; i < 4; ++i) {
            QVERIFY(window.chart()->barRect(i).isEmpty());
            QCOMPARE(window.chart()->bars()[i].valueText, QStringLiteral("0"));
        }
    }

    void anotherLanguage()
    {
        AnalysisRig rig;
        QVERIFY(rig.usePack(QStringLiteral("Relabel")));
        rig.card.Listalfa = {QStringLiteral("Ab")};
        TFrmScheda window(rig.host());
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("L629 è"));
        QCOMPARE(window.findChild<QLabel*>("Label20")->text(), QStringLiteral("L630 è"));
        QCOMPARE(window.findChild<QLabel*>("Label21")->text(), QStringLiteral("L631 è"));
        QCOMPARE(window.cell(0, 0), QStringLiteral(" L632 è"));
        QCOMPARE(window.cell(0, 1), QStringLiteral(" L633 è"));
        // Label for row r stands at r - 1, as row 0 holds the headings. Rows 6 and 7 share L203
        // and L204 with the chart, while rows 4 and 5 have texts of their own, L212 and L179,
        // where the chart shows L201 and L202.
        const QStringList labels{" L634 è", " L635 è", " L625 è", " L212 è", " L179 è",
                                 " L203 è", " L204 è", " L636 è", " L639 è"};
        for (int r = 1; r <= 9; ++r)
            QCOMPARE(window.cell(r, 0), labels[r - 1]);
        QCOMPARE(window.cell(8, 1), QStringLiteral(" L637 è"));
        // No leading space here, nor in L638 below, though L637 has one: the expected texts keep
        // that difference.
        QCOMPARE(window.cell(9, 1), QStringLiteral("L640 è"));
        rig.card.Listalfa.clear();
        // Hiding and showing again makes the window read the cleared alphabet.
        window.hide();
        window.show();
        QCOMPARE(window.cell(8, 1), QStringLiteral("L638 è"));
        QCOMPARE(window.findChild<QPushButton*>("SbClose")->text(), QStringLiteral("L231 è"));
        QCOMPARE(window.findChild<QPushButton*>("SbHelp")->text(), QStringLiteral("L232 è"));
    }

    void buttons()
    {
        AnalysisRig rig;
        TFrmScheda window(rig.host());
        window.show();
        QCOMPARE(window.findChild<QPushButton*>("SbClose")->text(), QStringLiteral("&Chiudi"));
        window.findChild<QPushButton*>("SbHelp")->click();
        // The whole list is compared, so one click must give exactly one request.
        QCOMPARE(rig.help, QList<int>{39});
        window.findChild<QPushButton*>("SbClose")->click();
        QVERIFY(!window.isVisible());
        // Closing by the button must end the showing just as hide() does.
        QCOMPARE(rig.ended, 1);
    }

    void layout()
    {
        AnalysisRig rig;
        rig.fill(kThreeRecords);
        rig.card.Listalfa = {QStringLiteral("Ab")};
        // The check receives a way to build the window, not a finished one, so every window it
        // makes starts from the rig's present state.
        checkLayout([&] { return std::make_unique<TFrmScheda>(rig.host()); }, QStringLiteral("scheda"));
        // A long path is cut in the middle, whole in its tool tip, and the window stays on the screen.
        rig.path = QStringLiteral("/home/anna/") + QString(30, QLatin1Char('x')).repeated(6) + QStringLiteral("/c.ovn");
        checkLayout([&] { return std::make_unique<TFrmScheda>(rig.host()); }, QStringLiteral("scheda-long-path"));
        TFrmScheda window(rig.host());
        window.show();
        // Within the smallest screen, 1024 pixels wide: the path and the Master Key placeholder (a digit for
        // each of the held key's many characters) are cut, each whole in its tool tip.
        QVERIFY2(window.frameGeometry().width() <= 1024, qPrintable(QString::number(window.frameGeometry().width())));
        // The grid's own items start below the headings, so item row 0 is cell row 1, the path,
        // and item row 2 is cell row 3, the Master Key. The file name at the path's end must
        // survive in the tool tip.
        QVERIFY(window.grid()->item(0, 1)->toolTip().contains(QStringLiteral("c.ovn")));
        // Makes sure the placeholder is long enough to put the width limit to the test.
        QVERIFY(window.masterKeyPlaceholder().size() > 60);
        QCOMPARE(window.grid()->item(2, 1)->toolTip(), window.masterKeyPlaceholder());
    }
};

QTEST_MAIN(TestScheda)
#include "TestScheda.moc"
