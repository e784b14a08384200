/*
 * Checks the recent card list kept in the options file: fifteen slot lines with a use count and a
 * path, then a last card line and a counter line. Each test builds a World, a temporary program
 * folder with a prepared options file and a copy of the card folder, and runs RecentCards on it.
 * Results are read in three places: the lines held in memory, the file on disk and the paths
 * offered in the menu. The table in transitions_data describes the normal behaviour as step lists;
 * the other tests cover letter case, menu actions, refused input and failed saves.
 */
#include "shell/RecentCards.h"

#include "appdata/OptionsFile.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvonel;

namespace {

// The options line right after the counter. Each transition checks that it is untouched, which
// shows that the list routines do not write past their own lines.
const QString kBackupPath = QStringLiteral("/home/utente/Backup/Schede 2026.zip");

QString dataPath(const QString& name)
{
    // The macro is joined to the text at compile time, so the build must define it as a quoted
    // string literal.
    return QStringLiteral(TARVONEL_TEST_DATA "/recent/") + name;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and an empty file both give an empty array. World relies on
    // this to stop on a missing fixture.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder with the options file of a fixture and a copy of the card folder; the
// fixture's "@CARDS@" names that copy.
struct World
{
    // Must stay the first member: the two paths below are initialised from it, in order of
    // declaration. Its destructor removes the whole folder.
    QTemporaryDir dir;
    QString programDir = dir.filePath(QStringLiteral("Tarvonel"));
    QString cards = dir.filePath(QStringLiteral("Schede"));
    std::unique_ptr<OptionsFile> options;

    // Builds the folders, copies the cards, writes the options file and loads it. Any failure to
    // prepare or load the options file ends the program through qFatal, because no result would
    // mean anything without its fixture.
    explicit World(const QString& fixture)
    {
        QDir().mkpath(programDir);
        QDir().mkpath(cards);
        const QDir source(dataPath(QStringLiteral("cards")));
        for (const QString& name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), QDir(cards).filePath(name));
        QByteArray bytes = readBytes(dataPath(fixture));
        if (bytes.isEmpty())
            qFatal("missing fixture %s", qPrintable(fixture));
        // Replaced in the raw bytes before loading, so the options file is read with absolute
        // paths into this World's own card folder.
        bytes.replace("@CARDS@", cards.toUtf8());
        QFile file(iniPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(iniPath()));
        // Closed before the load, so that buffered bytes have reached the disk when OptionsFile
        // reads them.
        file.close();
        options = std::make_unique<OptionsFile>(programDir);
        if (!options->load())
            qFatal("cannot load %s", qPrintable(iniPath()));
    }

    QString iniPath() const { return QDir(programDir).filePath(OptionsFile::fileName()); }
    QString card(const QString& name) const { return cards + QLatin1Char('/') + name; }
    // "07 Beta.ovn" names a card of the folder; "Reserved" and the counter stand as they are.
    QString expand(const QString& line) const
    {
        // Two digits, a space and a name ending in .ovn or .OVN. "01 Banca.ovn" becomes "01 " plus
        // the full path of that card, while a line that does not match is returned as it is.
        static const QRegularExpression slot(QStringLiteral("^(\\d\\d) (.+\\.(ovn|OVN))$"));
        const QRegularExpressionMatch match = slot.match(line);
        return match.hasMatch() ? match.captured(1) + QLatin1Char(' ') + card(match.captured(2)) : line;
    }
    // Fifteen slots, the last card line and the counter line make 17.
    QStringList recentLines() const { return options->lines().mid(RecentCards::kFirstSlotLine, 17); }
};

// Lets a table row name just its leading slots. An empty list gives a list in which every slot is
// reserved.
QStringList padded(QStringList lines)
{
    while (lines.size() < RecentCards::kSlotCount)
        lines.append(RecentCards::Reserved());
    return lines;
}

QStringList repeated(const QString& step, int times)
{
    return QStringList(times, step);
}

QString counter(int n)
{
    return RecentCards::CounterLine(n);
}

} // namespace

class TestRecentCards : public QObject
{
    Q_OBJECT

private slots:
    void transitions_data();
    void transitions();
    void lettersCaseGiveOneItem();
    void menuActions();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
    void damagedCountStopsBuildAndAgeing();
    void emptyPathAddsNothing();
    void failedSaveIsReported();
};

// Each row starts from an options fixture, runs the routines as the main window does (open: the
// card reader's CountRecentCardOpen; save: the first save's AddRecentCard; age and build: start
// and card close) and ends with lines 101 to 117 and the shown items.
void TestRecentCards::transitions_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("slotLines");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("menu");

    const QString reserved = RecentCards::Reserved();

    // The card just opened is the last card, and its item is hidden because it is the one in use,
    // so the menu stays empty.
    QTest::newRow("first open of the template")
        << "recent-template.ini" << QStringList{"age", "build", "open Banca.ovn"} << QStringList{"01 Banca.ovn"}
        << "00 Banca.ovn" << counter(1) << QStringList{};
    QTest::newRow("a second card: the first is offered")
        << "recent-template.ini" << QStringList{"open Banca.ovn", "open Lavoro.ovn"}
        << QStringList{"01 Banca.ovn", "01 Lavoro.ovn"} << "00 Lavoro.ovn" << counter(2) << QStringList{"Banca.ovn"};
    // The slot's count stops at 10, but the counter goes on to 11. They are limited separately.
    QTest::newRow("eleven opens stop at 10")
        << "recent-template.ini" << repeated("open Banca.ovn", 11) << QStringList{"10 Banca.ovn"} << "00 Banca.ovn"
        << counter(11) << QStringList{};
    // Building the menu leaves the slot lines in their order. Alfa comes first with a count of 3
    // because it is the last card; Beta with 7 and Gamma with 5 follow by count.
    QTest::newRow("last card first, then by count")
        << "recent-by-count.ini" << QStringList{"build"} << QStringList{"03 Alfa.ovn", "07 Beta.ovn", "05 Gamma.ovn"}
        << "00 Alfa.ovn" << counter(5) << QStringList{"Alfa.ovn", "Beta.ovn", "Gamma.ovn"};
    // With the counter at 5, ageing sorts the slots to 7, 5, 3 and changes neither the counts nor
    // the counter.
    QTest::newRow("ageing below 15 sorts the slots")
        << "recent-by-count.ini" << QStringList{"age", "build"}
        << QStringList{"07 Beta.ovn", "05 Gamma.ovn", "03 Alfa.ovn"} << "00 Alfa.ovn" << counter(5)
        << QStringList{"Alfa.ovn", "Beta.ovn", "Gamma.ovn"};
    // Gamma goes from 5 to 6 and the counter from 5 to 6, while the slot keeps its place. The menu
    // is updated by the open itself, with no build step: Gamma is hidden and Alfa, the previous
    // last card, stays ahead of Beta.
    QTest::newRow("an open raises the count and hides the card")
        << "recent-by-count.ini" << QStringList{"open Gamma.ovn"}
        << QStringList{"03 Alfa.ovn", "07 Beta.ovn", "06 Gamma.ovn"} << "00 Gamma.ovn" << counter(6)
        << QStringList{"Alfa.ovn", "Beta.ovn"};
    QTest::newRow("a last card in no slot is offered with all the others")
        << "recent-last-unlisted.ini" << QStringList{"build"}
        << QStringList{"03 Alfa.ovn", "07 Beta.ovn", "05 Gamma.ovn"} << "00 Delta.ovn" << counter(5)
        << QStringList{"Delta.ovn", "Beta.ovn", "Gamma.ovn", "Alfa.ovn"};
    // Delta has no slot, so ageing replaces it as last card by the slot with the highest count.
    // That line then carries the slot's 07 instead of 00, and Delta is no longer offered.
    QTest::newRow("ageing makes the most used the last card")
        << "recent-last-unlisted.ini" << QStringList{"age", "build"}
        << QStringList{"07 Beta.ovn", "05 Gamma.ovn", "03 Alfa.ovn"} << "07 Beta.ovn" << counter(5)
        << QStringList{"Beta.ovn", "Gamma.ovn", "Alfa.ovn"};
    QTest::newRow("ageing at 14 keeps every card")
        << "recent-counter-14.ini" << QStringList{"age", "build"}
        << QStringList{"10 Gamma.ovn", "09 Alfa.ovn", "07 Epsilon.ovn", "05 Eta.ovn",
                       "04 Delta.ovn", "02 Beta.ovn", "01 Zeta.ovn"}
        << "00 Beta.ovn" << counter(14)
        << QStringList{"Beta.ovn", "Gamma.ovn", "Alfa.ovn", "Epsilon.ovn", "Eta.ovn", "Delta.ovn", "Zeta.ovn"};
    // The open takes the counter from 14 to 15, where ageing cuts the list: the five highest
    // counts stay, each set back to 01, and the counter restarts at 1. Zeta loses its slot but is
    // still the last card, so the menu has six items.
    QTest::newRow("the 15th open, then ageing keeps the five most used")
        << "recent-counter-14.ini" << QStringList{"open Zeta.ovn", "age", "build"}
        << QStringList{"01 Gamma.ovn", "01 Alfa.ovn", "01 Epsilon.ovn", "01 Eta.ovn", "01 Delta.ovn"} << "00 Zeta.ovn"
        << counter(1) << QStringList{"Zeta.ovn", "Gamma.ovn", "Alfa.ovn", "Epsilon.ovn", "Eta.ovn", "Delta.ovn"};
    // The counter has to be compared as a number, since "100" sorts before "15" as text. Ageing
    // alone does not fill the menu, which is why it is empty here.
    QTest::newRow("a counter of 100 is past 15")
        << "recent-counter-100.ini" << QStringList{"age"} << QStringList{"01 Beta.ovn", "01 Alfa.ovn"} << "00 Alfa.ovn"
        << counter(1) << QStringList{};
    QTest::newRow("a new card takes the dead slot, not the live one after it")
        << "recent-dead-slot.ini" << QStringList{"build", "save Nuova.ovn"}
        << QStringList{"01 Nuova.ovn", "02 Banca.ovn"} << "00 Nuova.ovn" << counter(4) << QStringList{"Banca.ovn"};
    QTest::newRow("ageing drops the dead slot")
        << "recent-dead-slot.ini" << QStringList{"age", "build"} << QStringList{"02 Banca.ovn"} << "00 Banca.ovn"
        << counter(3) << QStringList{"Banca.ovn"};
    // Saving a card that already has a slot makes it the last card without giving it a second
    // slot.
    QTest::newRow("a listed card with another count is not added again")
        << "recent-listed.ini" << QStringList{"save Banca.ovn"} << QStringList{"04 Banca.ovn", "02 Lavoro.ovn"}
        << "00 Banca.ovn" << counter(7) << QStringList{"Lavoro.ovn"};
    // Two saves raise the counter to 2 but leave the slot at 01. An open, in contrast, raises
    // both.
    QTest::newRow("the first save of a new card counts twice")
        << "recent-template.ini" << QStringList{"save Nuova.ovn", "save Nuova.ovn"} << QStringList{"01 Nuova.ovn"}
        << "00 Nuova.ovn" << counter(2) << QStringList{};
    // Nuova takes over the eighth slot in place, with a count of 1. Equal counts keep their slot
    // order in the menu: Epsilon before Xi at 6, Alfa before Mu at 5, and Delta, Lambda, Omicron
    // at 2.
    QTest::newRow("fifteen live cards: the least used gives way")
        << "recent-full.ini" << QStringList{"save Nuova.ovn"}
        << QStringList{"05 Alfa.ovn",   "03 Beta.ovn", "08 Gamma.ovn", "02 Delta.ovn", "06 Epsilon.ovn",
                       "04 Zeta.ovn",   "09 Eta.ovn",  "01 Nuova.ovn", "07 Iota.ovn",  "03 Kappa.ovn",
                       "02 Lambda.ovn", "05 Mu.ovn",   "04 Nu.ovn",    "06 Xi.ovn",    "02 Omicron.ovn"}
        << "00 Nuova.ovn" << counter(10)
        << QStringList{"Eta.ovn",  "Gamma.ovn", "Iota.ovn", "Epsilon.ovn", "Xi.ovn",    "Alfa.ovn",   "Mu.ovn",
                       "Zeta.ovn", "Nu.ovn",    "Beta.ovn", "Kappa.ovn",   "Delta.ovn", "Lambda.ovn", "Omicron.ovn"};
    // The second build succeeds although it finds no card to offer, and it leaves the items of the
    // first build standing.
    QTest::newRow("every file gone: the menu keeps its items")
        << "recent-by-count.ini"
        << QStringList{"build", "delete Alfa.ovn", "delete Beta.ovn", "delete Gamma.ovn", "build"}
        << QStringList{"03 Alfa.ovn", "07 Beta.ovn", "05 Gamma.ovn"} << "00 Alfa.ovn" << counter(5)
        << QStringList{"Alfa.ovn", "Beta.ovn", "Gamma.ovn"};
    // Ageing drops the three slots and sets the last card and the counter to reserved as well. The
    // following build again leaves the old menu items in place.
    QTest::newRow("every file gone: ageing resets all lines")
        << "recent-by-count.ini"
        << QStringList{"build", "delete Alfa.ovn", "delete Beta.ovn", "delete Gamma.ovn", "age", "build"}
        << QStringList{} << reserved << reserved << QStringList{"Alfa.ovn", "Beta.ovn", "Gamma.ovn"};
    // Ageing succeeds without sorting: 2, 5, 3 stay in that order. With no last card the menu goes
    // by count alone, and Perduta is not offered although its 05 is the highest.
    QTest::newRow("a reserved counter: ageing writes nothing back")
        << "recent-reserved-counter.ini" << QStringList{"age", "build"}
        << QStringList{"02 Alfa.ovn", "05 Perduta.ovn", "03 Beta.ovn"} << reserved << reserved
        << QStringList{"Beta.ovn", "Alfa.ovn"};
    QTest::newRow("a path of Windows-1252 letters")
        << "recent-template.ini" << QStringList{"open Società.ovn", "open Banca.ovn", "build"}
        << QStringList{"01 Società.ovn", "01 Banca.ovn"} << "00 Banca.ovn" << counter(2)
        << QStringList{"Banca.ovn", "Società.ovn"};
}

void TestRecentCards::transitions()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, slotLines);
    QFETCH(QString, last);
    QFETCH(QString, count);
    QFETCH(QStringList, menu);

    World world(fixture);
    RecentCards recent(*world.options);
    // Each step is a verb and, for open, save and delete, a card name that may itself contain
    // spaces: section 0 is the verb and the rest is the name.
    for (const QString& step : std::as_const(steps)) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString card = world.card(step.section(QLatin1Char(' '), 1, -1));
        bool done = true;
        if (verb == QLatin1String("age")) {
            done = recent.AgeRecentList();
        } else if (verb == QLatin1String("build")) {
            done = recent.BuildRecentMenu();
        } else if (verb == QLatin1String("open")) {
            done = recent.CountRecentCardOpen(card);
        } else if (verb == QLatin1String("save")) {
            // A save step first creates the file, as the real save would have done. An open step
            // creates nothing and depends on the copied card folder.
            QFile file(card);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            done = recent.AddRecentCard(card);
        } else if (verb == QLatin1String("delete")) {
            QVERIFY(QFile::remove(card));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        QVERIFY2(done, qPrintable(step + QStringLiteral(": ") + recent.ErrorString()));
    }

    QStringList expected;
    // Same order as in the file: the slots filled up to fifteen, then the last card, then the
    // counter, to match the 17 lines of recentLines.
    for (const QString& line : padded(slotLines) + QStringList{last, count})
        expected.append(world.expand(line));
    QCOMPARE(world.recentLines(), expected);
    QCOMPARE(world.options->line(RecentCards::kCounterLine + 1), kBackupPath);
    QStringList menuPaths;
    for (const QString& name : std::as_const(menu))
        menuPaths.append(world.card(name));
    QCOMPARE(recent.VisiblePaths(), menuPaths);

    // What the routines saved is what they hold.
    OptionsFile reread(world.programDir);
    QVERIFY(reread.load());
    QCOMPARE(reread.lines(), world.options->lines());
}

void TestRecentCards::lettersCaseGiveOneItem()
{
    World world(QStringLiteral("recent-duplicate-case.ini"));
    // A file system that matches names without regard to case, where both spellings name Banca.ovn.
    const QString cards = world.cards;
    // The second argument replaces the check for an existing file. With it the test behaves the
    // same on a file system that does distinguish case.
    RecentCards recent(*world.options, [cards](const QString& path) {
        const QFileInfo info(path);
        return QDir(cards).entryList(QDir::Files).contains(info.fileName(), Qt::CaseInsensitive);
    });
    QVERIFY(recent.BuildRecentMenu());
    QCOMPARE(recent.VisiblePaths(), (QStringList{world.card("Banca.ovn"), world.card("Lavoro.ovn")}));

    // Saving to a third spelling adds no slot.
    const QStringList before = world.options->lines().mid(RecentCards::kFirstSlotLine, RecentCards::kSlotCount);
    QVERIFY(recent.AddRecentCard(world.card("banca.ovn")));
    QCOMPARE(world.options->lines().mid(RecentCards::kFirstSlotLine, RecentCards::kSlotCount), before);
    // The slots keep their earlier spelling, but the last card line takes the path exactly as it
    // was passed.
    QCOMPARE(world.options->line(RecentCards::kLastCardLine), "00 " + world.card("banca.ovn"));
}

void TestRecentCards::menuActions()
{
    World world(QStringLiteral("recent-template.ini"));
    RecentCards recent(*world.options);
    QVERIFY(recent.CountRecentCardOpen(world.card("Soci & Amici.ovn")));
    QVERIFY(recent.CountRecentCardOpen(world.card("Banca.ovn")));
    QVERIFY(recent.CountRecentCardOpen(world.card("Lavoro.ovn")));

    // The submenu as the main window has it: the fifteen actions, hidden, among others.
    QMenu menu;
    QList<QAction*> actions;
    for (const char* name : RecentCards::ActionNames()) {
        auto* action = menu.addAction(QStringLiteral("-"));
        action->setObjectName(QLatin1String(name));
        action->setVisible(false);
        // The list is built in reverse, with a foreign action in the middle and a null at the end.
        // The fill must therefore find its actions by object name, leave others alone and skip
        // nulls.
        actions.prepend(action);
    }
    auto* other = menu.addAction(QStringLiteral("&Apri scheda..."));
    other->setObjectName(QStringLiteral("Aprischeda"));
    actions.insert(3, other);
    actions.append(nullptr);

    fillRecentMenu(recent, actions);

    const auto action = [&](const char* name) { return menu.findChild<QAction*>(QLatin1String(name)); };
    // Lavoro is open and hidden; Banca was opened before it and comes first.
    QCOMPARE(action("Uno")->text(), world.card("Banca.ovn"));
    QCOMPARE(action("Uno")->data().toString(), world.card("Banca.ovn"));
    QVERIFY(action("Uno")->isVisible());
    // A single & in a menu text marks a shortcut letter and would not be shown, so it is doubled
    // in the text. The data keeps the real path, the one usable for opening the card.
    QCOMPARE(action("Due")->text(), world.card("Soci && Amici.ovn"));
    QCOMPARE(action("Due")->data().toString(), world.card("Soci & Amici.ovn"));
    QVERIFY(action("Due")->isVisible());
    // The hidden card still gets an action and its path, placed after the visible ones.
    QCOMPARE(action("Tre")->data().toString(), world.card("Lavoro.ovn"));
    QVERIFY(!action("Tre")->isVisible());
    for (const char* name : {"Quattro", "Dieci", "Quindici"})
        QVERIFY(!action(name)->isVisible());
    QCOMPARE(other->text(), QStringLiteral("&Apri scheda..."));
    QVERIFY(other->isVisible());
}

// Routines that cannot do their work change neither the lines held nor the file.
void TestRecentCards::failuresChangeNothing_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("path");
    // Cyrillic letters have no code in Windows-1252, so the path could not be read back from the
    // file as it was.
    QTest::newRow("open of a path the file cannot hold") << "open"
                                                         << "Карта.ovn";
    QTest::newRow("save of a path the file cannot hold") << "save"
                                                         << "Карта.ovn";
    // The file holds one entry per line. A path with a line break would become two lines and move
    // each line after it.
    QTest::newRow("open of a path with a line break") << "open"
                                                      << "Due\nrighe.ovn";
    QTest::newRow("save of a path with a line break") << "save"
                                                      << "Due\nrighe.ovn";
}

void TestRecentCards::failuresChangeNothing()
{
    QFETCH(QString, routine);
    QFETCH(QString, path);

    World world(QStringLiteral("recent-by-count.ini"));
    const QString card = world.card(path);
    // Every path counts as existing, so a refusal cannot be put down to a missing card file.
    RecentCards recent(*world.options, [](const QString&) { return true; });
    QVERIFY(recent.BuildRecentMenu());
    const QStringList lines = world.options->lines();
    const QByteArray bytes = readBytes(world.iniPath());
    const QStringList menu = recent.VisiblePaths();

    const bool done = routine == QLatin1String("open") ? recent.CountRecentCardOpen(card) : recent.AddRecentCard(card);
    QVERIFY(!done);
    QVERIFY(!recent.ErrorString().isEmpty());
    QCOMPARE(world.options->lines(), lines);
    QCOMPARE(readBytes(world.iniPath()), bytes);
    QCOMPARE(recent.VisiblePaths(), menu);
}

void TestRecentCards::damagedCountStopsBuildAndAgeing()
{
    World world(QStringLiteral("recent-bad-count.ini"));
    RecentCards recent(*world.options);
    const QByteArray bytes = readBytes(world.iniPath());

    // A count that is not a number makes both routines return false, and the file keeps its exact
    // bytes.
    QVERIFY(!recent.BuildRecentMenu());
    QVERIFY(recent.VisiblePaths().isEmpty());
    QVERIFY(!recent.AgeRecentList());
    QCOMPARE(readBytes(world.iniPath()), bytes);

    // An open still records the card; the slot with the damaged count stays as it is.
    QVERIFY(recent.CountRecentCardOpen(world.card("Beta.ovn")));
    QCOMPARE(world.recentLines().mid(0, 2), (QStringList{"xx " + world.card("Alfa.ovn"), world.expand("04 Beta.ovn")}));
    QCOMPARE(world.options->line(RecentCards::kCounterLine), counter(4));

    // Without options lines nothing is read or written.
    QTemporaryDir empty;
    // load() is not called on this one, so it holds no lines. The four routines must fail and must
    // not create an options file in the folder.
    OptionsFile unloaded(empty.path());
    RecentCards none(unloaded);
    QVERIFY(!none.BuildRecentMenu());
    QVERIFY(!none.AgeRecentList());
    QVERIFY(!none.AddRecentCard(world.card("Beta.ovn")));
    QVERIFY(!none.CountRecentCardOpen(world.card("Beta.ovn")));
    QVERIFY(QDir(empty.path()).isEmpty());
}

void TestRecentCards::emptyPathAddsNothing()
{
    World world(QStringLiteral("recent-by-count.ini"));
    RecentCards recent(*world.options);
    QVERIFY(recent.BuildRecentMenu());
    const QStringList lines = world.options->lines();
    const QDateTime written = QFileInfo(world.iniPath()).lastModified();

    // An empty path is not an error: both calls return true, but neither writes the file, which
    // the unchanged modification time confirms.
    QVERIFY(recent.AddRecentCard(QString()));
    QVERIFY(recent.CountRecentCardOpen(QString()));
    QCOMPARE(world.options->lines(), lines);
    QCOMPARE(QFileInfo(world.iniPath()).lastModified(), written);
    QCOMPARE(recent.VisiblePaths(),
             (QStringList{world.card("Alfa.ovn"), world.card("Beta.ovn"), world.card("Gamma.ovn")}));
}

void TestRecentCards::failedSaveIsReported()
{
    World world(QStringLiteral("recent-template.ini"));
    RecentCards recent(*world.options);
    // The program folder is gone: the options file cannot be written.
    QVERIFY(QDir(world.programDir).removeRecursively());

    QVERIFY(!recent.AddRecentCard(world.card("Banca.ovn")));
    QVERIFY(recent.ErrorString().contains(OptionsFile::fileName()));
    QVERIFY(!recent.CountRecentCardOpen(world.card("Lavoro.ovn")));
    QVERIFY(!recent.ErrorString().isEmpty());
    QVERIFY(!recent.AgeRecentList());
    QVERIFY(!QFileInfo::exists(world.iniPath()));
}

// The macro creates a QApplication when the widgets module is in use, and menuActions needs one
// for its QMenu.
QTEST_MAIN(TestRecentCards)
#include "TestRecentCards.moc"
