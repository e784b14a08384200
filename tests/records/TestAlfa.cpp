/*
 * Tests how a personal alphabet of 62 substitutes, one for each letter and digit, is generated,
 * edited, previewed, applied to text, reported and written back to a card. The earlier slots
 * mostly call the plain functions with rows of data, while the later ones drive a shown window
 * with mouse and key events. Rig plays the host of that window: it owns the card and turns the
 * window's requests into log entries, so a test can compare their exact order. A test fills the
 * rig's card and picks its random source before it calls show(), and keeps the rig alive as long
 * as the window.
 */
#include "records/Alfa.h"

#include "card/CardData.h"
#include "card/CardFile.h"
#include "card/KeyStore.h"
#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"
#include "generator/GeneratorTestSupport.h"
#include "appdata/LanguageFakes.h"
#include "ui/Icons.h"
#include "appdata/LanguageTable.h"
#include "appdata/Sounds.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace tarvonel;
using test::ScriptedDraws;

namespace {

// The order of the cells: 0 to 25 are A to Z, 26 to 51 are a to z, 52 to 61 are the digits. The
// bare cell numbers in the tests count along this string, so 28 is 'c', 37 is 'l', 43 is 'r' and
// 56 is '4'.
const QString kPlain = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
const QChar kShy(0x00AD);

// An alphabet written out by hand: upper-case letters to "À".."Ù", lower-case letters to "à".."ù",
// digits to "°".."¹" (0xB0..0xB9).
QStringList handAlphabet()
{
    // Each line is the plain character followed by its substitute. The three code ranges do not
    // overlap, so the 62 substitutes are all different, and each is a pool character;
    // handAssignment needs both to enter them one by one.
    QStringList lines;
    for (int i = 0; i < 26; ++i)
        lines << QString(kPlain.at(i)) + QChar(0xC0 + i);
    for (int i = 0; i < 26; ++i)
        lines << QString(kPlain.at(26 + i)) + QChar(0xE0 + i);
    for (int i = 0; i < 10; ++i)
        lines << QString(kPlain.at(52 + i)) + QChar(0xB0 + i);
    return lines;
}

// Takes the list by value, so the caller's alphabet stays as it was and one base list can serve
// many rows. The index must lie inside the list.
QStringList withLine(QStringList lines, int index, const QString& line)
{
    lines[index] = line;
    return lines;
}

// Turns card lines into cells by cutting off the plain character: "AÀ" gives "À", and a
// one-character line such as "A" gives an empty cell. Cells beyond the end of a short list stay
// empty.
AlphabetCells cellsOf(const QStringList& lines)
{
    AlphabetCells cells;
    for (int i = 0; i < kAlphabetCells && i < lines.size(); ++i)
        cells[std::size_t(i)] = lines[i].mid(1);
    return cells;
}

// A generation fixture of tests/data/alphabet (tests/tools/make_alphabet_fixtures.py): the scripted
// draws, a column of 21 then a row of 9 for each cell, and the 62 lines they give.
struct GenerationFixture
{
    std::vector<ScriptedDraws::Draw> draws;
    QStringList lines;
};

// Returns an empty fixture when the file can't be opened; generationWithScriptedDraws checks the
// sizes first, so a missing file fails there before any draw is made.
GenerationFixture readGenerationFixture(const QString& name)
{
    QFile file(QStringLiteral(TARVONEL_TEST_DATA "/alphabet/") + name);
    GenerationFixture fixture;
    if (!file.open(QIODevice::ReadOnly))
        return fixture;
    // The file ends with a line break, which split() turns into one empty last entry. It is
    // removed so that only the draws line and the alphabet lines remain.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const QStringList draws = lines.takeFirst().split(QLatin1Char(' '));
    // The first word of the draws line is no number and is skipped. From there the numbers
    // alternate, so odd positions are paired with the 21 columns and even ones with the 9 rows.
    for (int i = 1; i < draws.size(); ++i)
        fixture.draws.push_back({i % 2 == 1 ? 21u : 9u, draws[i].toUInt()});
    fixture.lines = lines;
    return fixture;
}

// Built from the code ranges and not from substitutePool(), so that comparing the two really
// checks the pool. It has 1 + 94 + 94 = 189 entries, which is also 21 columns of 9 rows.
QSet<QString> poolSet()
{
    // The pool as written out: empty, 0x21..0x7E, 0xA1..0xFE.
    QSet<QString> pool{QString()};
    for (int code = 0x21; code <= 0x7E; ++code)
        pool << QString(QChar(code));
    for (int code = 0xA1; code <= 0xFE; ++code)
        pool << QString(QChar(code));
    return pool;
}

// The main window as the alphabet window sees it: the card, the language, sounds that name a file for
// the alphabet and the message event, and a log of what the window asked of the host.
struct Rig
{
    QTemporaryDir soundDir;
    CardData card;
    LanguageTable language;
    testing::FakeOptions options;
    testing::FakeSoundPlayer player;
    // Built from options and player, so it has to be declared after both: members are initialised
    // in the order of their declaration.
    EventSounds sounds{options.reader(), player};
    SystemRandomSource systemSource;
    // Points at the system source unless a test puts scripted draws here. host() dereferences it,
    // so a change made after show() does not reach a window that is already open.
    RandomSource* random = &systemSource;
    QStringList log;
    QList<bool> answers; // the clear questions' answers, in order
    std::vector<AlphabetReport> reports;
    // When false, host() leaves showReport unset, which is how a host without a report form looks
    // to the window.
    bool withReport = true;

    Rig()
    {
        // Creates empty files under the two names that the options below refer to, so that each
        // event's sound exists in the sound folder.
        for (const char* name : {"alfabeto.wav", "messaggio.wav"}) {
            QFile f(soundDir.filePath(QLatin1String(name)));
            (void)f.open(QIODevice::WriteOnly);
        }
        options.values.insert(QLatin1String(kSoundFolderKey), soundDir.path());
        options.values.insert(QStringLiteral("TarvoDefaultSongAlgorithmAlphabet"), QStringLiteral("alfabeto.wav"));
        options.values.insert(QStringLiteral("TarvoDefaultSongMessage"), QStringLiteral("messaggio.wav"));
    }

    QString sound(const char* name) const { return soundDir.filePath(QLatin1String(name)); }

    AlphabetHost host()
    {
        // The callbacks capture this rig by pointer, so the rig must neither move nor be destroyed
        // while a window made from this host can still call them. The tests declare the rig before
        // the window, which destroys the window first.
        AlphabetHost h{card, language, sounds, *random};
        h.beginModalDialog = [this] { log << QStringLiteral("begin"); };
        h.endModalDialog = [this] { log << QStringLiteral("end"); };
        h.showHelp = [this](int context) { log << QStringLiteral("help %1").arg(context); };
        h.confirmClear = [this](QWidget*, const QString& title, const QString& text) {
            log << QStringLiteral("ask ") + title + QStringLiteral(": ") + text;
            // A question that no test has prepared an answer for counts as refused, so an
            // unexpected one leaves the cells alone but still shows up in the log.
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        h.markChanged = [this] { log << QStringLiteral("changed"); };
        h.alphabetWritten = [this] { log << QStringLiteral("written"); };
        if (withReport)
            h.showReport = [this](const AlphabetReport& report, QWidget*) {
                reports.push_back(report);
                log << QStringLiteral("report");
            };
        // A fixed time makes the printed line predictable: it becomes "07/03/2024 09.05", without
        // the seconds.
        h.now = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 41)); };
        return h;
    }

    std::unique_ptr<TFrmAlfa> show()
    {
        auto window = std::make_unique<TFrmAlfa>(host());
        window->show();
        // Focus events reach only widgets of the active window, and the test field empties itself
        // when it loses the focus. Without activation the checks on focus would depend on the
        // desktop's state.
        window->activateWindow();
        (void)QTest::qWaitForWindowExposed(window.get());
        return window;
    }
};

template <typename T> T* child(QWidget* window, const char* name)
{
    // A missing widget ends the whole run with its name. QVERIFY is no choice here, because it
    // returns without a value and this function must return a pointer.
    T* w = window->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

QToolButton* tool(QWidget* window, const char* name)
{
    return child<QToolButton>(window, name);
}

// Reads what the grid shows, not what the cell holds: for the soft hyphen this is its visible
// mark, while Cells() still gives the character itself.
QString cellText(const TFrmAlfa& window, int cell)
{
    const TFrmAlfa::GridCell at = window.GridCellOf(cell);
    return at.grid->item(at.row, at.column)->text();
}

QStringList shownCells(const TFrmAlfa& window)
{
    QStringList out;
    for (int cell = 0; cell < kAlphabetCells; ++cell)
        out << cellText(window, cell);
    return out;
}

void clickCell(QTableWidget* grid, int row, int column)
{
    // The click goes to the viewport, because visualItemRect() gives viewport coordinates and that
    // is the widget that receives the mouse. The cell must have an item and lie in the visible
    // part of the grid.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
}

void doubleClickCell(QTableWidget* grid, int row, int column)
{
    const QPoint at = grid->visualItemRect(grid->item(row, column)).center();
    // A double click is a click followed by the second press, as the platform delivers it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// The pool grid cell of a pool character: entry 9 * column + row.
QPoint poolCellOf(const QString& value)
{
    // The point holds the column in x and the row in y, so callers pass y() first to the click
    // helpers. The soft hyphen is entry 107: 107 / 9 gives column 11 and the remainder gives row
    // 8. The value must be in the pool.
    const auto entry = static_cast<int>(substitutePool().indexOf(value));
    return {entry / 9, entry % 9};
}

} // namespace

// Qt Test runs the slots in the order of their declaration. A slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once for each row with fresh local
// objects.
class TestAlfa : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so that the icon theme is set before the first window is
    // built.
    void initTestCase() { icons::ensureIconTheme(); }

    void poolAndSoftHyphenMark();
    void generationWithScriptedDraws_data();
    void generationWithScriptedDraws();
    void generationPropertiesOverManyDraws();
    void writeBack_data();
    void writeBack();
    void preview_data();
    void preview();
    void substitution_data();
    void substitution();
    void completeAlphabet_data();
    void completeAlphabet();
    void report();

    void showLoadsTheCurrentAlphabet_data();
    void showLoadsTheCurrentAlphabet();
    void generateButton();
    void restoreReadsTheStoredAlphabetAndKeepsTheChangedState();
    void handAssignment();
    void emptyingACellByHand();
    void clearAll();
    void testField();
    void closingWritesBack_data();
    void closingWritesBack();
    void printButtonHandsTheReport();
    void alphabetSurvivesTheCardFile();
    void clearedCardHasNoStoredAlphabet();
    void layoutAndScreenshot_data();
    void layoutAndScreenshot();
};

void TestAlfa::poolAndSoftHyphenMark()
{
    const QStringList& pool = substitutePool();
    QCOMPARE(pool.size(), 189);
    // Together with the size of 189, equality as sets also proves that no entry occurs twice,
    // since a repeated one would leave the set smaller than the list.
    QCOMPARE(QSet<QString>(pool.begin(), pool.end()), poolSet());
    QCOMPARE(pool.front(), QString());
    QCOMPARE(pool.at(1), QStringLiteral("!"));
    // Entry 0 is the empty one, so the entry of a character from 0x21 to 0x7E is its code minus
    // 0x20: '~' is 0x7E - 0x20 = 94. The upper range starts at entry 95, which puts 0xAD at 95 +
    // 12 = 107.
    QCOMPARE(pool.at(94), QStringLiteral("~"));
    QCOMPARE(pool.at(95), QString(QChar(0xA1)));
    QCOMPARE(pool.back(), QString(QChar(0xFE)));

    // The soft hyphen keeps its place; what shows for it is visible and no other pool character.
    QCOMPARE(pool.at(107), QString(kShy));
    const QString mark = shownSubstitutes(QString(kShy));
    QCOMPARE(mark.size(), 1);
    QVERIFY(mark.at(0).isPrint());
    // If the mark were itself a pool character, a grid cell could not tell the soft hyphen from
    // that other substitute.
    QVERIFY(!poolSet().contains(mark));
    QCOMPARE(shownSubstitutes(QStringLiteral("a-b")), QStringLiteral("a-b"));
}

void TestAlfa::generationWithScriptedDraws_data()
{
    QTest::addColumn<QString>("fixture");
    // Cell n ends up with pool entry 64 + n: 'A' gets entry 64, '`', and '9' gets entry 125, 0xBF.
    // The row's 63 to 124 are one lower, as positions in a list that has lost the empty entry.
    // Later tests use this fixture because 'r', cell 43, gets entry 107, the soft hyphen.
    QTest::newRow("all draws 0: every cell the empty entry, refilled from 63 to 124") << "all-draws-zero.txt";
    // Column 3 and row 3 give entry 9 * 3 + 3 = 30, which is 0x20 + 30 = 0x3E, '>'. Nobody drew
    // the empty entry here, so it is still among the values left for the refill.
    QTest::newRow("all draws 3: every cell '>', refilled from a list still holding the empty entry")
        << "all-draws-three.txt";
    QTest::newRow("one drawn empty entry: only that cell refilled") << "one-empty-draw.txt";
    QTest::newRow("one value drawn twice: both cells refilled") << "one-value-twice.txt";
}

void TestAlfa::generationWithScriptedDraws()
{
    QFETCH(QString, fixture);
    const GenerationFixture expected = readGenerationFixture(fixture);
    QCOMPARE(expected.draws.size(), std::size_t(124));
    QCOMPARE(expected.lines.size(), 62);
    ScriptedDraws draws(expected.draws);
    const AlphabetCells cells = generateAlphabet(draws);
    // 62 cells with a column and a row each make 124 draws. The count is the same for the fixtures
    // that need a refill, so replacing empty or repeated values must not ask the random source
    // again.
    QCOMPARE(draws.used(), std::size_t(124));
    QCOMPARE(alphabetOfCells(cells), expected.lines);
}

void TestAlfa::generationPropertiesOverManyDraws()
{
    // Real draws, and seeded sweeps confined to the first pool columns and rows, where values repeat and
    // the empty entry comes often: every run gives 62 one-character pool substitutes, all different.
    SystemRandomSource system;
    std::vector<std::unique_ptr<RandomSource>> sweeps;
    // The smaller the limit, the fewer pool entries can be drawn, down to a sweep where nearly
    // every cell has to be refilled.
    for (std::uint32_t limit : {1u, 2u, 3u, 5u})
        sweeps.push_back(std::make_unique<test::SweepRandom>(limit * 977, limit));
    const QSet<QString> pool = poolSet();
    for (int run = 0; run < 2000; ++run) {
        // Even runs use the system source. Odd runs take the sweeps in turn: runs 1, 3, 5 and 7
        // use sweeps 0 to 3 and run 9 starts again at 0, which makes 250 runs for each.
        RandomSource& source = run % 2 == 0 ? static_cast<RandomSource&>(system) : *sweeps[std::size_t(run / 2) % 4];
        const AlphabetCells cells = generateAlphabet(source);
        QSet<QString> seen;
        for (const QString& cell : cells) {
            QCOMPARE(cell.size(), 1);
            QVERIFY(pool.contains(cell));
            seen << cell;
        }
        QCOMPARE(seen.size(), 62);
    }
}

void TestAlfa::writeBack_data()
{
    QTest::addColumn<QStringList>("cells");  // as lines: the cells are what follows each plain character
    QTest::addColumn<QStringList>("before"); // Listalfa
    QTest::addColumn<QStringList>("stored"); // Lista_alfa
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("after");

    const QStringList hand = handAlphabet();
    // Differs from the hand alphabet in one line only, so a row that mixes the two shows which
    // list the result was compared with.
    const QStringList other = withLine(hand, 5, QStringLiteral("F!"));
    // A's cell alone decides whether anything is written. The other 61 cells are filled here and
    // differ from the card's alphabet, yet the list must come back untouched.
    QTest::newRow("A's cell empty: nothing changes, whatever the other cells hold")
        << withLine(hand, 0, QStringLiteral("A")) << other << other << false << false << other;
    QTest::newRow("A's cell empty and no alphabet yet")
        << QStringList(62, QString(" ")) << QStringList() << QStringList() << false << false << QStringList();
    // Changed means different from the stored copy, not from the list being replaced: the list
    // goes from "F!" back to the hand alphabet, and still nothing counts as changed.
    QTest::newRow("equal to the stored copy: written, not changed") << hand << other << hand << true << false << hand;
    QTest::newRow("a new alphabet for a card without one")
        << hand << QStringList() << QStringList() << true << true << hand;
    const QStringList emptied = withLine(hand, 37, QStringLiteral("l"));
    QTest::newRow("one emptied cell: a one-character line, changed")
        << emptied << hand << hand << true << true << emptied;
    // The reverse of the row before last but one: writing puts back the very same lines, and the
    // result still counts as changed because the stored copy has another line for 'F'.
    QTest::newRow("differs from the stored copy only") << other << other << hand << true << true << other;
}

void TestAlfa::writeBack()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, before);
    QFETCH(QStringList, stored);
    QFETCH(bool, written);
    QFETCH(bool, changed);
    QFETCH(QStringList, after);
    QStringList listalfa = before;
    const AlphabetWriteBack result = writeBackAlphabet(cellsOf(cells), listalfa, stored);
    QCOMPARE(result.written, written);
    QCOMPARE(result.changed, changed);
    QCOMPARE(listalfa, after);
}

void TestAlfa::preview_data()
{
    QTest::addColumn<QStringList>("alphabet");
    QTest::addColumn<QString>("test");
    QTest::addColumn<QString>("expected");
    const QStringList hand = handAlphabet();
    QTest::newRow("Ab 1") << hand << "Ab 1" << QString::fromUtf8("Àá ±");
    QTest::newRow("A.b: the dot is left out") << hand << "A.b" << QString::fromUtf8("Àá");
    QTest::newRow("case-sensitive") << hand << "aA" << QString::fromUtf8("àÀ");
    QTest::newRow("an empty cell adds nothing")
        << withLine(hand, 1, QStringLiteral("B")) << "ABC" << QString::fromUtf8("ÀÂ");
    // Blanks come through because the preview list ends with an extra line of two blanks, which
    // maps a blank to a blank. A dot has no such line and disappears.
    QTest::newRow("blanks only") << hand << "  "
                                 << "  ";
    QTest::newRow("no alphabet") << QStringList(62, QString()) << "Ab"
                                 << "";
}

void TestAlfa::preview()
{
    QFETCH(QStringList, alphabet);
    QFETCH(QString, test);
    QFETCH(QString, expected);
    QCOMPARE(previewText(test, previewListOf(cellsOf(alphabet))), expected);

    // The window's preview, typed into its test field.
    Rig rig;
    // On show the preview list is taken from the card's lines, so the line "B" gives no substitute
    // here although its grid cell displays a 'B'.
    rig.card.Listalfa = alphabet;
    auto window = rig.show();
    auto* edit = child<QLineEdit>(window.get(), "Edit1");
    edit->setFocus();
    QTest::keyClicks(edit, test);
    QCOMPARE(child<QLabel>(window.get(), "Lant")->text(), expected);
}

void TestAlfa::substitution_data()
{
    QTest::addColumn<QStringList>("alphabet");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dropping");
    QTest::addColumn<QString>("keeping");
    const QStringList hand = handAlphabet();
    QTest::newRow("letters, dots and an at sign")
        << hand << "a.b@c" << QString::fromUtf8("àáâ") << QString::fromUtf8("à.á@â");
    // The two rules differ only for characters that no line covers: Dropping leaves them out and
    // Keeping passes them on. A value made only of dashes therefore vanishes under the first and
    // survives under the second.
    QTest::newRow("the stored empty user name") << hand << "------"
                                                << ""
                                                << "------";
    // A line without a substitute still covers its character, so 'b' goes under both rules, unlike
    // the dot and the at sign, which Keeping retains.
    QTest::newRow("a one-character line removes its character")
        << withLine(hand, 27, QStringLiteral("b")) << "a.b@c" << QString::fromUtf8("àâ") << QString::fromUtf8("à.@â");
    // 'P' is cell 15 and gives 0xC0 + 15 = 0xCF, '4' gives 0xB0 + 4 = 0xB4, and 's' is the 18th
    // after 'a' and gives 0xE0 + 18 = 0xF2.
    QTest::newRow("digits and other characters")
        << hand << "P4ss!" << QString::fromUtf8("Ï´òò") << QString::fromUtf8("Ï´òò!");
    // Each character of the text is replaced once. Applying the lines one after another to the
    // whole text would turn "Ab" into "bb" and then into "cc".
    QTest::newRow("never chained: A to b, b to c") << QStringList{"Ab", "bc"} << "Ab"
                                                   << "bc"
                                                   << "bc";
    QTest::newRow("never chained in a whole alphabet")
        << withLine(withLine(hand, 0, QStringLiteral("Ab")), 27, QStringLiteral("bc")) << "Ab"
        << "bc"
        << "bc";
    QTest::newRow("no alphabet") << QStringList() << "Ab.1"
                                 << ""
                                 << "Ab.1";
    QTest::newRow("empty text") << hand << ""
                                << ""
                                << "";
    // The visible mark is for display only; a substituted text must carry the real 0xAD.
    QTest::newRow("soft hyphen substitute is kept as the character")
        << withLine(hand, 0, QString(QStringLiteral("A")) + kShy) << "A-" << QString(kShy)
        << QString(kShy) + QLatin1Char('-');
}

void TestAlfa::substitution()
{
    QFETCH(QStringList, alphabet);
    QFETCH(QString, text);
    QFETCH(QString, dropping);
    QFETCH(QString, keeping);
    QCOMPARE(substituteWithAlphabet(text, alphabet, SubstitutionRule::Dropping), dropping);
    QCOMPARE(substituteWithAlphabet(text, alphabet, SubstitutionRule::Keeping), keeping);
}

void TestAlfa::completeAlphabet_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("complete");
    const QStringList hand = handAlphabet();
    QTest::newRow("62 lines of two") << hand << true;
    QTest::newRow("none") << QStringList() << false;
    QTest::newRow("a one-character line") << withLine(hand, 61, QStringLiteral("9")) << false;
    QTest::newRow("61 lines") << hand.mid(1) << false;
    // All 62 lines are present and two characters long, but A and B have changed places, so a
    // check of count and length alone would not catch it.
    QTest::newRow("out of order") << withLine(withLine(hand, 0, hand[1]), 1, hand[0]) << false;
}

void TestAlfa::completeAlphabet()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, complete);
    QCOMPARE(isCompleteAlphabet(lines), complete);
}

void TestAlfa::report()
{
    const QStringList lines = withLine(handAlphabet(), 2, QString(QStringLiteral("C")) + kShy);
    LanguageTable italian;
    // The table is used as constructed, without loading a language, and gives the Italian texts
    // expected below. The time of 23:59:58 shows that the seconds are cut off and not rounded up
    // into the next day.
    const AlphabetReport report =
        buildAlphabetReport(cellsOf(lines), italian, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    QCOMPARE(report.title, QStringLiteral("Anteprima sostituzione caratteri"));
    QCOMPARE(report.heading, QStringLiteral("MATRICE ALFABETO PERSONALE"));
    QCOMPARE(report.printed, QStringLiteral("STAMPATO IL 31/12/2024 23.59"));
    QCOMPARE(report.sections[0].caption, QStringLiteral("Lettere maiuscole"));
    QCOMPARE(report.sections[1].caption, QStringLiteral("Lettere minuscole"));
    QCOMPARE(report.sections[2].caption, QStringLiteral("Numeri"));
    QStringList rows;
    // Joins the three sections into one list of lines, which checks the order of sections and rows
    // in a single comparison. With 26 upper-case letters, 10 digits and 62 rows in total, 26 are
    // left for the lower-case letters.
    for (const AlphabetReport::Section& section : report.sections)
        for (const AlphabetReport::Row& row : section.rows)
            rows << row.plain + row.substitute;
    QCOMPARE(rows.size(), 62);
    QCOMPARE(report.sections[0].rows.size(), std::size_t(26));
    QCOMPARE(report.sections[2].rows.size(), std::size_t(10));
    QCOMPARE(rows, withLine(handAlphabet(), 2, QStringLiteral("C") + shownSubstitutes(QString(kShy))));
}

void TestAlfa::showLoadsTheCurrentAlphabet_data()
{
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("print");
    const QStringList hand = handAlphabet();
    const QStringList other = withLine(hand, 0, QStringLiteral("A!"));
    QTest::newRow("no alphabet") << QStringList() << QStringList() << false << false;
    QTest::newRow("current equals stored") << hand << hand << false << true;
    QTest::newRow("current differs from stored") << other << hand << true << true;
    // Restoring needs a stored alphabet that differs from the current one, and an empty current
    // alphabet differs too. Printing depends on the current alphabet, so it stays off here.
    QTest::newRow("stored only") << QStringList() << hand << true << false;
    QTest::newRow("current only, never saved") << hand << QStringList() << false << true;
    // Right after loading, any current alphabet can be printed, even one with gaps; only edits by
    // hand make the button depend on all 62 cells. The cells show "A", "x", nothing and "z", and
    // the cells from 4 on are empty.
    QTest::newRow("short lines and a short alphabet")
        << QStringList{"A", "Bx", "", "Dyz"} << QStringList() << false << true;
}

void TestAlfa::showLoadsTheCurrentAlphabet()
{
    QFETCH(QStringList, current);
    QFETCH(QStringList, stored);
    QFETCH(bool, restore);
    QFETCH(bool, print);
    Rig rig;
    rig.card.Listalfa = current;
    rig.card.Lista_alfa = stored;
    auto window = rig.show();
    QCOMPARE(window->windowTitle(), QStringLiteral("Crea alfabeto personale..."));
    QCOMPARE(rig.log, QStringList{"begin"});
    QCOMPARE(tool(window.get(), "Tb2")->isEnabled(), restore);
    QCOMPARE(tool(window.get(), "Tb4")->isEnabled(), print);
    QVERIFY(!tool(window.get(), "Tb3")->isEnabled());
    // Each cell shows the last character of its line; a missing line leaves it empty.
    for (int cell = 0; cell < kAlphabetCells; ++cell)
        QCOMPARE(cellText(*window, cell), cell < current.size() ? current[cell].right(1) : QString());
    auto* letters = child<QTableWidget>(window.get(), "Sg2");
    // Rows 0 and 2 of the letter grid hold the plain characters as headings, and rows 1 and 3
    // below them hold the substitutes. The digit grid has the same pair once, in rows 0 and 1.
    QCOMPARE(letters->item(0, 0)->text(), QStringLiteral("A"));
    QCOMPARE(letters->item(2, 25)->text(), QStringLiteral("z"));
    QCOMPARE(child<QTableWidget>(window.get(), "Sg3")->item(0, 9)->text(), QStringLiteral("9"));
    QCOMPARE(window->PreviewList(), current.isEmpty() ? QStringList() : current + QStringList{"  "});
}

void TestAlfa::generateButton()
{
    const GenerationFixture fixture = readGenerationFixture(QStringLiteral("all-draws-zero.txt"));
    ScriptedDraws draws(fixture.draws);
    Rig rig;
    rig.random = &draws;
    rig.card.Lista_alfa = handAlphabet();
    rig.card.Listalfa = handAlphabet();
    auto window = rig.show();
    QVERIFY(!tool(window.get(), "Tb2")->isEnabled());
    auto* edit = child<QLineEdit>(window.get(), "Edit1");
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("Ab"));

    QTest::mouseClick(tool(window.get(), "Tb1"), Qt::LeftButton);
    QCOMPARE(rig.player.played, QStringList{rig.sound("alfabeto.wav")});
    QCOMPARE(alphabetOfCells(window->Cells()), fixture.lines);
    // The soft hyphen that 'r' drew shows as its mark in the grid.
    QCOMPARE(fixture.lines[43], QStringLiteral("r") + kShy);
    QCOMPARE(cellText(*window, 43), shownSubstitutes(QString(kShy)));
    QCOMPARE(window->PreviewList(), fixture.lines + QStringList{"  "});
    QVERIFY(tool(window.get(), "Tb2")->isEnabled());
    QVERIFY(tool(window.get(), "Tb3")->isEnabled());
    QVERIFY(tool(window.get(), "Tb4")->isEnabled());
    QCOMPARE(edit->text(), QString());
    QVERIFY(edit->hasFocus());
    QCOMPARE(rig.log, QStringList{"begin"}); // nothing reaches the card before the window closes
    QCOMPARE(rig.card.Listalfa, handAlphabet());

    // A card whose alphabet was never saved has nothing to restore, also after a generation.
    Rig unsaved;
    // Only Lista_alfa counts for restoring. It is empty here, so the current alphabet that the
    // generation replaces in the window cannot be brought back with the button.
    unsaved.card.Listalfa = handAlphabet();
    auto fresh = unsaved.show();
    QTest::mouseClick(tool(fresh.get(), "Tb1"), Qt::LeftButton);
    QVERIFY(!tool(fresh.get(), "Tb2")->isEnabled());
    QVERIFY(tool(fresh.get(), "Tb3")->isEnabled());
}

void TestAlfa::restoreReadsTheStoredAlphabetAndKeepsTheChangedState()
{
    Rig rig;
    // Stored A..Z to À..Ù; the current alphabet differs in A's cell; record edits are unsaved.
    rig.card.Lista_alfa = handAlphabet();
    rig.card.Listalfa = withLine(handAlphabet(), 0, QStringLiteral("A!"));
    auto window = rig.show();
    auto* restore = tool(window.get(), "Tb2");
    QVERIFY(restore->isEnabled());
    QCOMPARE(cellText(*window, 0), QStringLiteral("!"));

    QTest::mouseClick(restore, Qt::LeftButton);
    QCOMPARE(alphabetOfCells(window->Cells()), handAlphabet());
    QCOMPARE(cellText(*window, 0), QString(QChar(0xC0)));
    QVERIFY(!restore->isEnabled());
    QVERIFY(tool(window.get(), "Tb4")->isEnabled());
    QCOMPARE(window->PreviewList(), handAlphabet() + QStringList{"  "});
    // Restoring tells the host nothing: the save command and the save question stay as they were.
    QCOMPARE(rig.log, QStringList{"begin"});

    // Closing writes the stored alphabet back, which flags nothing: the card keeps its changed state.
    QTest::mouseClick(child<QPushButton>(window.get(), "SbOk"), Qt::LeftButton);
    QCOMPARE(rig.card.Listalfa, handAlphabet());
    // "changed" is missing although the card's current alphabet was replaced, since the write-back
    // found it equal to the stored copy. "written" comes all the same.
    QCOMPARE(rig.log, (QStringList{"begin", "end", "written"}));
    QCOMPARE(rig.card.Lista_alfa, handAlphabet());
}

void TestAlfa::handAssignment()
{
    Rig rig;
    rig.card.Lista_alfa = handAlphabet();
    auto window = rig.show();
    auto* letters = child<QTableWidget>(window.get(), "Sg2");
    auto* digits = child<QTableWidget>(window.get(), "Sg3");
    auto* pool = child<QTableWidget>(window.get(), "Sg1");

    // Target: the lower-case 'c' cell; value: "#" (pool entry 3, column 0, row 3).
    clickCell(letters, 3, 2);
    // The last cell clicked in a letter or digit grid is the target, and a double click in the
    // pool gives it the value. Row 3, column 2 is cell 26 + 2 = 28.
    doubleClickCell(pool, 3, 0);
    QCOMPARE(window->Cells()[28], QStringLiteral("#"));
    QCOMPARE(letters->item(3, 2)->text(), QStringLiteral("#"));
    QCOMPARE(window->FilledCount(), 1);
    QVERIFY(!tool(window.get(), "Tb4")->isEnabled());
    QVERIFY(tool(window.get(), "Tb2")->isEnabled()); // a stored alphabet exists
    QCOMPARE(window->PreviewList()[28], QStringLiteral("c#"));

    // A value in use is not assigned again; selecting it shows where it stands.
    clickCell(letters, 1, 7);
    // The click before this one moved the letter grid's selection away from 'c', so its return to
    // row 3, column 2 can only come from the pool. This click makes the digit '4', cell 52 + 4 =
    // 56, the target that must stay empty.
    clickCell(digits, 1, 4);
    doubleClickCell(pool, 3, 0);
    QCOMPARE(window->Cells()[56], QString());
    QCOMPARE(letters->currentRow(), 3);
    QCOMPARE(letters->currentColumn(), 2);

    // A heading row is no target.
    clickCell(letters, 0, 5);
    doubleClickCell(pool, 4, 0);
    QCOMPARE(window->FilledCount(), 1);
    QCOMPARE(letters->item(0, 5)->text(), QStringLiteral("F"));

    // The digit cell takes a value; the soft hyphen shows as its mark.
    clickCell(digits, 1, 4);
    const QPoint shy = poolCellOf(QString(kShy));
    QCOMPARE(pool->item(shy.y(), shy.x())->text(), shownSubstitutes(QString(kShy)));
    doubleClickCell(pool, shy.y(), shy.x());
    QCOMPARE(window->Cells()[56], QString(kShy));
    QCOMPARE(digits->item(1, 4)->text(), shownSubstitutes(QString(kShy)));
    QCOMPARE(window->FilledCount(), 2);

    // Filling every cell by hand makes the alphabet printable.
    const QStringList hand = handAlphabet();
    for (int cell = 0; cell < kAlphabetCells; ++cell) {
        // These two cells already hold "#" and the soft hyphen. Neither value occurs in the hand
        // alphabet, so none of the 60 assignments is refused as already in use; a refusal would
        // leave the count below 62.
        if (cell == 28 || cell == 56)
            continue;
        const TFrmAlfa::GridCell at = window->GridCellOf(cell);
        clickCell(at.grid, at.row, at.column);
        const QPoint p = poolCellOf(hand[cell].mid(1));
        doubleClickCell(pool, p.y(), p.x());
    }
    QCOMPARE(window->FilledCount(), 62);
    QVERIFY(tool(window.get(), "Tb4")->isEnabled());
    QCOMPARE(rig.log, QStringList{"begin"});
}

void TestAlfa::emptyingACellByHand()
{
    Rig rig;
    rig.card.Listalfa = handAlphabet();
    rig.card.Lista_alfa = handAlphabet();
    auto window = rig.show();
    auto* letters = child<QTableWidget>(window.get(), "Sg2");
    auto* digits = child<QTableWidget>(window.get(), "Sg3");
    QVERIFY(tool(window.get(), "Tb4")->isEnabled());

    // A heading cell is not emptied.
    doubleClickCell(letters, 0, 3);
    QCOMPARE(window->Cells()[3], QString(QChar(0xC3)));

    // A double click on a substitute cell empties it, with no need for the pool. Row 1, column 3
    // is the cell of 'D', number 3.
    doubleClickCell(letters, 1, 3);
    QCOMPARE(window->Cells()[3], QString());
    QCOMPARE(letters->item(1, 3)->text(), QString());
    QCOMPARE(window->PreviewList()[3], QStringLiteral("D"));
    QVERIFY(!tool(window.get(), "Tb4")->isEnabled());
    doubleClickCell(digits, 1, 0);
    QCOMPARE(window->Cells()[52], QString());

    // Closing stores one-character lines; the next show shows those cells' own plain characters.
    QTest::mouseClick(child<QPushButton>(window.get(), "SbClose"), Qt::LeftButton);
    QCOMPARE(rig.card.Listalfa, withLine(withLine(handAlphabet(), 3, QStringLiteral("D")), 52, QStringLiteral("0")));
    QCOMPARE(rig.log, (QStringList{"begin", "end", "changed", "written"}));
    // An emptied cell does not come back empty: it was stored as the single character "D", and
    // loading shows the last character of each line, which is then 'D' itself.
    auto again = rig.show();
    QCOMPARE(cellText(*again, 3), QStringLiteral("D"));
    QCOMPARE(cellText(*again, 52), QStringLiteral("0"));
}

void TestAlfa::clearAll()
{
    Rig rig;
    rig.card.Lista_alfa = handAlphabet();
    rig.card.Listalfa = handAlphabet();
    auto window = rig.show();
    QTest::mouseClick(tool(window.get(), "Tb1"), Qt::LeftButton);
    auto* clear = tool(window.get(), "Tb3");
    QVERIFY(clear->isEnabled());
    const AlphabetCells generated = window->Cells();
    // Drops the sound of the generation, so that the next check sees only the one played with the
    // question.
    rig.player.played.clear();

    rig.answers = {false};
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(rig.player.played, QStringList{rig.sound("messaggio.wav")});
    QCOMPARE(rig.log.last(),
             QStringLiteral("ask Tarvonel Ombrisca Ver 3.0: Debbo cancellare i valori di questa lista dalle griglie?"));
    QCOMPARE(window->Cells(), generated);
    QVERIFY(clear->isEnabled());

    rig.answers = {true};
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(window->Cells(), AlphabetCells());
    QCOMPARE(shownCells(*window), QStringList(62, QString()));
    QCOMPARE(window->FilledCount(), 0);
    QVERIFY(!clear->isEnabled());
    QVERIFY(!tool(window.get(), "Tb4")->isEnabled());
    QVERIFY(tool(window.get(), "Tb2")->isEnabled());
    QStringList plainLines;
    for (const QChar ch : kPlain)
        plainLines << QString(ch);
    // After clearing, the list still has a line for each plain character, only without a
    // substitute, plus the line of blanks. This differs from a window shown without an alphabet,
    // whose list is empty.
    QCOMPARE(window->PreviewList(), plainLines + QStringList{"  "});

    // Closing with A's cell empty leaves the card's alphabet as it was.
    window->close();
    // Clearing stays inside the window: with A's cell empty the write-back does nothing, so the
    // card can't lose its alphabet this way.
    QCOMPARE(rig.card.Listalfa, handAlphabet());
    QVERIFY(!rig.log.contains(QStringLiteral("written")));
    QVERIFY(!rig.log.contains(QStringLiteral("changed")));
}

void TestAlfa::testField()
{
    Rig rig;
    rig.card.Listalfa = handAlphabet();
    auto window = rig.show();
    auto* edit = child<QLineEdit>(window.get(), "Edit1");
    auto* preview = child<QLabel>(window.get(), "Lant");
    QCOMPARE(edit->maxLength(), 20);
    edit->setFocus();
    QVERIFY(edit->toolTip().contains(QStringLiteral("Digitare un valore per il test")));
    QTest::keyClicks(edit, QStringLiteral("Ab"));
    QCOMPARE(preview->text(), QString::fromUtf8("Àá"));
    // Closing the window writes the alphabet back, so keys typed into the test field must not
    // close it. Return changes nothing, and Escape only empties the field.
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(window->isVisible());
    QCOMPARE(edit->text(), QStringLiteral("Ab"));
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QCOMPARE(edit->text(), QString());
    QCOMPARE(preview->text(), QString());

    // Leaving the field empties it.
    QTest::keyClicks(edit, QStringLiteral("z9"));
    QCOMPARE(preview->text(), QString::fromUtf8("ù¹"));
    // Moving the focus by code and not by a click separates the two effects: the field empties
    // because it lost the focus, before the help button is pressed at all.
    child<QPushButton>(window.get(), "SbHelp")->setFocus();
    QCOMPARE(edit->text(), QString());
    QCOMPARE(preview->text(), QString());
    QTest::mouseClick(child<QPushButton>(window.get(), "SbHelp"), Qt::LeftButton);
    QCOMPARE(rig.log.last(), QStringLiteral("help 42"));
}

void TestAlfa::closingWritesBack_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Ok") << "SbOk";
    QTest::newRow("Chiudi") << "SbClose";
    // An empty name stands for closing the window itself, without a button. All three ways have to
    // give the same result.
    QTest::newRow("close box") << "";
}

void TestAlfa::closingWritesBack()
{
    QFETCH(QString, button);
    const GenerationFixture fixture = readGenerationFixture(QStringLiteral("one-empty-draw.txt"));
    ScriptedDraws draws(fixture.draws);
    Rig rig;
    rig.random = &draws;
    rig.card.Listalfa = handAlphabet();
    rig.card.Lista_alfa = handAlphabet();
    auto window = rig.show();
    QTest::mouseClick(tool(window.get(), "Tb1"), Qt::LeftButton);
    if (button.isEmpty())
        window->close();
    else
        QTest::mouseClick(child<QPushButton>(window.get(), button.toLatin1().constData()), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(rig.card.Listalfa, fixture.lines);
    QCOMPARE(rig.card.Lista_alfa, handAlphabet()); // only a save makes it the stored alphabet
    // The modal state ends before the card's change is reported, and "changed" comes before
    // "written". The generated alphabet differs from the stored one, so both appear.
    QCOMPARE(rig.log, (QStringList{"begin", "end", "changed", "written"}));
    QCOMPARE(child<QLineEdit>(window.get(), "Edit1")->text(), QString());
}

void TestAlfa::printButtonHandsTheReport()
{
    const GenerationFixture fixture = readGenerationFixture(QStringLiteral("all-draws-zero.txt"));
    ScriptedDraws draws(fixture.draws);
    Rig rig;
    rig.random = &draws;
    auto window = rig.show();
    auto* print = tool(window.get(), "Tb4");
    QVERIFY(!print->isEnabled());
    QTest::mouseClick(tool(window.get(), "Tb1"), Qt::LeftButton);
    QVERIFY(print->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);
    QCOMPARE(rig.reports.size(), std::size_t(1));
    const AlphabetReport& report = rig.reports.front();
    QCOMPARE(report.printed, QStringLiteral("STAMPATO IL 07/03/2024 09.05"));
    // Row 17 of the lower-case section is cell 26 + 17 = 43, the 'r' that this fixture gives the
    // soft hyphen. The report carries the mark, since the character itself would not be visible on
    // paper.
    QCOMPARE(report.sections[1].rows[17].plain, QStringLiteral("r"));
    QCOMPARE(report.sections[1].rows[17].substitute, shownSubstitutes(QString(kShy)));
    QCOMPARE(report.sections[0].rows[0].substitute, QStringLiteral("`"));
    QCOMPARE(report.sections[2].rows[9].substitute, QString(QChar(0xBF)));

    // Without a report form the print button stays off.
    Rig bare;
    bare.withReport = false;
    // With an alphabet on the card the button would be on, so only the missing showReport can keep
    // it off.
    bare.card.Listalfa = handAlphabet();
    auto plain = bare.show();
    QVERIFY(!tool(plain.get(), "Tb4")->isEnabled());
}

void TestAlfa::alphabetSurvivesTheCardFile()
{
    // The independent fixture card, given a generated alphabet with a soft hyphen and a one-character
    // line, saved and opened again: its lines come back as they were.
    const CardReadResult fixture =
        ReadCardFile(QStringLiteral(TARVONEL_TEST_DATA "/card/card-rijndael-abcde.ovn"), MakeMasterString("abcde"));
    QVERIFY(fixture);
    CardData card = fixture.opened.card;
    const GenerationFixture generated = readGenerationFixture(QStringLiteral("all-draws-zero.txt"));
    card.Listalfa = withLine(generated.lines, 20, QStringLiteral("U"));
    QVERIFY(card.Listalfa.join(QString()).contains(kShy));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alfabeto.ovn"));
    const SecureString master = MakeMasterString("abcde");
    // The card is saved with Twofish, and the record key line from the opened file is handed on,
    // so the copy keeps the key that its records belong to.
    QVERIFY(WriteCardFile(path, card, fixture.opened.recordKeyLine, CardCipher::Twofish, master));
    const CardReadResult reopened = ReadCardFile(path, master);
    QVERIFY(reopened);
    QCOMPARE(reopened.opened.card.Listalfa, card.Listalfa);
}

void TestAlfa::clearedCardHasNoStoredAlphabet()
{
    CardData card;
    card.Listalfa = handAlphabet();
    card.Lista_alfa = handAlphabet();
    // The stored copy has to go as well: a card with nothing but a stored alphabet turns the
    // restore button on and would offer lines from before the clearing.
    card.Clear();
    QVERIFY(card.Listalfa.isEmpty());
    QVERIFY(card.Lista_alfa.isEmpty());
}

void TestAlfa::layoutAndScreenshot_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("default font") << 1.0;
    QTest::newRow("font 1.25 times larger") << 1.25;
}

void TestAlfa::layoutAndScreenshot()
{
    QFETCH(double, scale);
    // Created before the window, so that the window is built and measured with the scaled font.
    const test::ScaledApplicationFont font(scale);
    // The fixture card as opened: its alphabet is current and stored; then a generation with the
    // scripted draws that give 'r' the soft hyphen, and a test text.
    const CardReadResult fixture =
        ReadCardFile(QStringLiteral(TARVONEL_TEST_DATA "/card/card-rijndael-abcde.ovn"), MakeMasterString("abcde"));
    QVERIFY(fixture);
    const GenerationFixture generated = readGenerationFixture(QStringLiteral("all-draws-zero.txt"));
    ScriptedDraws draws(generated.draws);
    Rig rig;
    rig.random = &draws;
    rig.card.Listalfa = fixture.opened.card.Listalfa;
    rig.card.Lista_alfa = fixture.opened.card.Listalfa;
    auto window = rig.show();
    QTest::mouseClick(tool(window.get(), "Tb1"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(window.get(), "Edit1"), QStringLiteral("Ab 1 r"));
    // Follows from entry 64 + cell: 'A' gives entry 64, '`'; 'b', cell 27, gives entry 91, '{';
    // '1', cell 53, gives entry 117, 0xB7; 'r' gives the soft hyphen, shown as its mark.
    QCOMPARE(child<QLabel>(window.get(), "Lant")->text(),
             QStringLiteral("`{ \u00B7 ") + shownSubstitutes(QString(kShy)));
    // Row 2 of column 11 is entry 9 * 11 + 2 = 101, the character 0xA7. This generation gave it to
    // 'l', cell 37, so the selected pool value is one in use.
    child<QTableWidget>(window.get(), "Sg1")->setCurrentCell(2, 11);

    // Each scale has its own file name, so the second row does not overwrite the picture of the
    // first.
    const QString file =
        scale == 1.0 ? QStringLiteral("alphabet-window.png") : QStringLiteral("alphabet-window-125.png");
    QVERIFY(test::saveScreenshot(window.get(), file));
    const QStringList faults = test::LayoutCheck().faults(window.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Every grid shows all its cells.
    for (const char* name : {"Sg1", "Sg2", "Sg3"}) {
        auto* grid = child<QTableWidget>(window.get(), name);
        // The bottom right cell lies farthest from the grid's origin, so it is the first to be cut
        // off when a larger font makes the cells outgrow the view.
        const QRect last = grid->visualItemRect(grid->item(grid->rowCount() - 1, grid->columnCount() - 1));
        QVERIFY2(grid->viewport()->rect().contains(last), name);
    }
}

// Supplies main() with the application object that the widgets need. The class is declared in a
// source file, so the generated meta-object code has to be included after it.
QTEST_MAIN(TestAlfa)
#include "TestAlfa.moc"
