/*
 * Checks what the TFrmAnalizza window shows for given records: grid cells, password line,
 * dictionary box, score bar and chart. The tests fill an AnalysisRig with records, build the
 * window from rig.host() and then read its widgets, so the record has to be in place before the
 * window exists. Two sources feed the display: the counters and the password line follow from the
 * decrypted password, while the scores and the dictionary entry come from values stored in the
 * record. The rig also counts begun and ended and collects help contexts, which makes hiding and
 * the buttons observable from outside.
 */
#include "AnalysisTestSupport.h"

#include "records/Analizza.h"
#include "ui/BarChart.h"
#include "ui/Icons.h"
#include "ui/StrengthBar.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// The password is taken as raw bytes so that a test can include a single byte such as 0xE8. The
// analysis fields valut, chr, memor, dizio and nDizio keep the defaults of the struct unless a
// test sets them afterwards.
AnalysedRecord withPassword(const QByteArray& password)
{
    return AnalysedRecord{QStringLiteral("Banca"), password, QStringLiteral("mela")};
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with the same name plus _data supplies the
// rows. Each QFETCH has to repeat a column's name and type exactly, or the test aborts at run
// time.
class TestAnalizza : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Later checks compare QIcon::name(), which is filled for icons taken from a theme, so
        // this has to run before the first window is built.
        icons::ensureIconTheme();
        // Expected texts such as 8.17 carry a decimal point; the C default locale keeps a machine
        // with a decimal comma from changing whatever is formatted with the default QLocale.
        QLocale::setDefault(QLocale::c());
    }

    // The counter rows of the grid: all characters, distinct ones, repeats, alphabet and keyboard runs,
    // each in the columns digits, letters, others.
    void counters_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QList<QStringList>>("rows"); // rows 1 to 5, columns 1 to 3
        const QStringList zero{"0", "0", "0"};
        // Repeats are the total minus the distinct characters: 3 letters, 1 distinct, 2 repeats.
        QTest::newRow("aaa") << QByteArray("aaa")
                             << QList<QStringList>{{"0", "3", "0"}, {"0", "1", "0"}, {"0", "2", "0"}, zero, zero};
        // Upper and lower case count as the same character, so two letters give one distinct and
        // one repeat.
        QTest::newRow("Aa") << QByteArray("Aa")
                            << QList<QStringList>{{"0", "2", "0"}, {"0", "1", "0"}, {"0", "1", "0"}, zero, zero};
        // Runs are counted in steps, not characters: a-b and b-c make 2. The same letters are no
        // keyboard run, so row 5 stays at zero.
        QTest::newRow("abc") << QByteArray("abc")
                             << QList<QStringList>{{"0", "3", "0"}, {"0", "3", "0"}, zero, {"0", "2", "0"}, zero};
        QTest::newRow("qwe") << QByteArray("qwe")
                             << QList<QStringList>{{"0", "3", "0"}, {"0", "3", "0"}, zero, zero, {"0", "2", "0"}};
        // Four digits in sequence give 3 steps in row 4, and none in the keyboard row.
        QTest::newRow("0123") << QByteArray("0123")
                              << QList<QStringList>{{"4", "0", "0"}, {"4", "0", "0"}, zero, {"3", "0", "0"}, zero};
        // Digits are 1 and 9, the letter is a, the others are two exclamation marks and a quote: 3
        // in all, 2 distinct, 1 repeat. The step from ! to " counts in row 4 because their codes,
        // 0x21 and 0x22, are neighbours.
        QTest::newRow("mixed")
            << QByteArray("a1!!\"9")
            << QList<QStringList>{{"2", "1", "3"}, {"2", "1", "2"}, {"0", "0", "1"}, {"0", "0", "1"}, {"0", "0", "1"}};
    }
    void counters()
    {
        QFETCH(QByteArray, password);
        QFETCH(QList<QStringList>, rows);
        AnalysisRig rig;
        rig.fill({withPassword(password)});
        TFrmAnalizza window(rig.host());
        window.show();
        // Row 0 and column 0 of the grid hold captions, so the counters start at 1 while the lists
        // start at 0.
        for (int r = 1; r <= 5; ++r)
            for (int c = 1; c <= 3; ++c)
                QCOMPARE(window.Cell(r, c), rows[r - 1][c - 1]);
    }

    // The password line: a blank, the password, two blanks, eight bits per distinct character.
    void passwordLine()
    {
        AnalysisRig rig;
        rig.fill({withPassword("pwd")});
        TFrmAnalizza window(rig.host());
        window.show();
        // Three distinct characters times eight bits make 24.
        QCOMPARE(window.PasswordLabel()->text(), QStringLiteral(" pwd  24 Bit Key"));
        QCOMPARE(window.PasswordLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(window.findChild<QLabel*>("Label1")->text(), QStringLiteral("Password in cifre:"));
        // On hide the password goes.
        window.hide();
        // Hiding must both empty the label and end what showing began; one begun and one ended
        // prove the pair is balanced.
        QCOMPARE(window.PasswordLabel()->text(), QString());
        QCOMPARE(rig.begun, 1);
        QCOMPARE(rig.ended, 1);
    }

    // The record of the selected row, not the first of the group.
    void selectedRow()
    {
        AnalysisRig rig;
        // The byte 0xE8 must appear as the one character U+00E8. Read as anything longer, it would
        // break the count of 3 distinct characters, thus 24 bits.
        rig.fill({withPassword("primo"), withPassword("x\xE8y")});
        // The index is zero-based, so 1 selects the second record. It is set before the window is
        // built.
        rig.card.SyncSelectedRecord(1);
        TFrmAnalizza window(rig.host());
        window.show();
        QCOMPARE(window.PasswordLabel()->text(), QStringLiteral(" x\u00E8y  24 Bit Key"));
        // The accented letter counts in the column for others, not among the letters.
        QCOMPARE(window.Cell(1, 3), QStringLiteral("1"));
    }

    // The record's stored values: rows 6 to 9, the dictionary box, the score bar and its bands.
    void storedValues_data()
    {
        QTest::addColumn<QString>("valut");
        QTest::addColumn<QString>("chr");
        QTest::addColumn<int>("position");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("chartScore");
        QTest::addColumn<double>("chartPerCharacter");
        QTest::addColumn<QString>("perCharacterText");
        // The rows sit on both sides of the band limits: 49 is still red, 50 to 69 yellow, 70
        // lime. The per-character values are the score divided by 6 (49 / 6 = 8.17), although the
        // test password has 8 characters, so a window that recalculated them instead of showing
        // the stored ones would fail.
        QTest::newRow("49 red") << "49"
                                << "08.17" << 49 << QColor(255, 0, 0) << 49.0 << 8.17 << "8.17";
        QTest::newRow("50 yellow") << "50"
                                   << "08.33" << 50 << QColor(255, 255, 0) << 50.0 << 8.33 << "8.33";
        QTest::newRow("69 yellow") << "69"
                                   << "11.50" << 69 << QColor(255, 255, 0) << 69.0 << 11.5 << "11.50";
        // A decimal comma in the stored value must be read as well: 11,67 becomes 11.67 in the
        // chart.
        QTest::newRow("70 lime") << "70"
                                 << "11,67" << 70 << QColor(0, 255, 0) << 70.0 << 11.67 << "11.67";
        // Values that are not numbers count as 0 and fall into the red band, while the grid still
        // shows them as stored, here "alto %".
        QTest::newRow("outside data") << "alto"
                                      << "x.y" << 0 << QColor(255, 0, 0) << 0.0 << 0.0 << "0.00";
    }
    void storedValues()
    {
        QFETCH(QString, valut);
        QFETCH(QString, chr);
        QFETCH(int, position);
        QFETCH(QColor, colour);
        QFETCH(double, chartScore);
        QFETCH(double, chartPerCharacter);
        QFETCH(QString, perCharacterText);
        AnalysisRig rig;
        AnalysedRecord r = withPassword("Zebra!42");
        r.valut = valut;
        r.chr = chr;
        r.memor = QStringLiteral("DIFFICILE");
        r.dizio = QStringLiteral("Inglese");
        r.nDizio = QStringLiteral("1");
        rig.fill({r});
        TFrmAnalizza window(rig.host());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.Cell(6, 1), QStringLiteral("8"));
        // The grid repeats the stored string with its leading zero, "08.17 %", whereas the chart
        // formats the parsed number as "8.17".
        QCOMPARE(window.Cell(7, 1), chr + " %");
        QCOMPARE(window.Cell(8, 1), valut + " %");
        QCOMPARE(window.Cell(9, 1), QStringLiteral(" DIFFICILE"));
        QCOMPARE(window.DictionaryBox()->count(), 1);
        QCOMPARE(window.DictionaryBox()->item(0)->text(), QStringLiteral("Inglese"));
        QCOMPARE(window.DictionaryBox()->item(0)->icon().name(), icons::smallName(102));
        QCOMPARE(window.ScoreBar()->value(), position);
        QCOMPARE(window.ScoreBar()->caption(), valut + " %");
        QCOMPARE(window.ScoreBar()->endColour(), colour);

        BarChart* chart = window.Chart();
        const QList<double> values{8, chartScore, chartPerCharacter};
        const QStringList texts{"8", QString::number(chartScore), perCharacterText};
        // The chart colours belong to the bars, not to the score: the middle bar stays yellow even
        // where the score bar ends in red or lime.
        const QList<QColor> colours{QColor(0xA6, 0xCA, 0xF0), QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0x00, 0x00)};
        QCOMPARE(chart->bars().size(), 3);
        const QImage picture = chart->grab().toImage();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(chart->bars()[i].value, values[i]);
            QCOMPARE(chart->bars()[i].valueText, texts[i]);
            QCOMPARE(chart->bars()[i].colour, colours[i]);
            // A bar of value 0 has an empty rectangle, so there is no fill to sample from the
            // picture; only bars above 0 are checked for their painted colour.
            if (values[i] > 0)
                QCOMPARE(fillOf(picture, chart->barRect(i)), colours[i]);
            else
                QVERIFY(chart->barRect(i).isEmpty());
        }
    }

    // The icon follows from the number in nDizio; dizio, the text of the entry, is left at its
    // default here.
    void dictionaryIcons_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("icon");
        QTest::newRow("Italian") << "0" << 101;
        QTest::newRow("English") << "1" << 102;
        QTest::newRow("Latin") << "2" << 103;
        QTest::newRow("every dictionary") << "4" << 13;
    }
    void dictionaryIcons()
    {
        QFETCH(QString, number);
        QFETCH(int, icon);
        AnalysisRig rig;
        AnalysedRecord r = withPassword("abc");
        r.nDizio = number;
        rig.fill({r});
        TFrmAnalizza window(rig.host());
        window.show();
        QCOMPARE(window.DictionaryBox()->item(0)->icon().name(), icons::smallName(icon));
    }

    // A password that does not decrypt is analysed as empty; nothing throws, nothing is shown of it.
    void undecryptable()
    {
        AnalysisRig rig;
        rig.fill({withPassword("abc")});
        // Replaced after fill(), so that the card holds a value that was not produced by
        // encrypting.
        rig.card.Lv_pas1[0].PASSWORD = "@@@";
        TFrmAnalizza window(rig.host());
        window.show();
        // One blank, the empty password and two blanks give three blanks in a row; no distinct
        // characters give 0 bits.
        QCOMPARE(window.PasswordLabel()->text(), QStringLiteral("   0 Bit Key"));
        QCOMPARE(window.Cell(1, 2), QStringLiteral("0"));
        QCOMPARE(window.Cell(6, 1), QStringLiteral("0"));
        // The global score is a stored value and therefore survives although the password cannot
        // be read.
        QCOMPARE(window.Cell(8, 1), QStringLiteral("45 %"));
    }

    void captions()
    {
        AnalysisRig rig;
        rig.fill({withPassword("abc")});
        TFrmAnalizza window(rig.host());
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Analisi password"));
        QCOMPARE(window.findChild<QLabel*>("Label20")->text(), QStringLiteral("Caratteristiche password"));
        QCOMPARE(window.findChild<QLabel*>("Label21")->text(), QStringLiteral("Sicurezza password"));
        const QStringList heading{" Analisi password", " Numeri:", " Lettere:", " Valori speciali:"};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(window.Cell(0, c), heading[c]);
        const QStringList labels{" Password:",
                                 " Valutazione:",
                                 " Doppi:",
                                 " Sequenze:",
                                 " Sequenze tasti:",
                                 " Lunghezza caratteri:",
                                 " Valutazione carattere singolo:",
                                 " Valutazione globale:",
                                 " Acquisizione mnemonica:",
                                 " Analisi dizionario:"};
        for (int r = 1; r <= 10; ++r)
            QCOMPARE(window.Cell(r, 0), labels[r - 1]);
    }

    void anotherLanguage()
    {
        AnalysisRig rig;
        // The pack's texts carry their own numbers, so each comparison shows which entry a widget
        // uses. The pack is chosen before the window is built.
        QVERIFY(rig.usePack(QStringLiteral("Relabel")));
        rig.fill({withPassword("abc")});
        TFrmAnalizza window(rig.host());
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("L316 è"));
        QCOMPARE(window.findChild<QLabel*>("Label21")->text(), QStringLiteral("L317 è"));
        QCOMPARE(window.findChild<QLabel*>("Label1")->text(), QStringLiteral("L319 è"));
        // Text 670 and 671 lie beyond a 670-line pack: their Italian texts stand.
        const QStringList heading{" L316 è", " L273 è:", "L181 è", " Valori speciali:"};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(window.Cell(0, c), heading[c]);
        const QStringList labels{" L204 è:", " Valutazione:", " L386 è:", " L388 è:", " L389 è:",
                                 " L320 è",  " L322 è:",      " L321 è:", " L303 è",  " L325 è"};
        for (int r = 1; r <= 10; ++r)
            QCOMPARE(window.Cell(r, 0), labels[r - 1]);
    }

    void buttons()
    {
        AnalysisRig rig;
        rig.fill({withPassword("abc")});
        TFrmAnalizza window(rig.host());
        window.show();
        window.findChild<QPushButton*>("SbHelp")->click();
        QCOMPARE(rig.help, QList<int>{44});
        // Closing must have the same effect as hiding: the session ends once and the password
        // leaves the label.
        window.findChild<QPushButton*>("SbClose")->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(rig.ended, 1);
        QCOMPARE(window.PasswordLabel()->text(), QString());
    }

    void layout()
    {
        AnalysisRig rig;
        // The stored values fit this password: 12 characters, and 58 / 12 = 4.83.
        AnalysedRecord r = withPassword("Qwerty!2024\xE8");
        r.valut = QStringLiteral("58");
        r.chr = QStringLiteral("04.83");
        r.memor = QStringLiteral("MEDIA");
        r.dizio = QStringLiteral("Tutti i dizionari");
        r.nDizio = QStringLiteral("4");
        rig.fill({r});
        // The lambda builds a new window on each call from the same rig, which therefore has to
        // outlive them.
        checkLayout([&] { return std::make_unique<TFrmAnalizza>(rig.host()); }, QStringLiteral("analizza"));
    }
};

// The class is declared in a source file, so its moc output is included after it; without that the
// Q_OBJECT members would not link.
QTEST_MAIN(TestAnalizza)
#include "TestAnalizza.moc"
