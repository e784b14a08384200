/*
 * Drives a LanguageTable through loading a pack, looking up a line and judging a pack name. Most
 * tests follow one order: set the name, call load with a folder, then read the outcome, name and
 * lines back. The name picks the pack, so a load without a new name would ask for the same one
 * again. Two ways of ending without new lines are kept apart: an absent or short pack quietly
 * reports no error, while an unreadable one gives Failed with a message. Every test builds its own
 * table, so none depends on another having run.
 */
#include "appdata/LanguageTable.h"

#include "appdata/LanguageFakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvonel;
using Outcome = LanguageTable::Outcome;

// Qt Test runs the private slots as tests. A slot ending in _data isn't a test itself but fills
// the rows for the slot of the same name.
class TestLanguageTable : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void packLinesAreWindows1252();
    void missingPackKeepsLoadedTable();
    void switchBackToItalianKeepsTable();
    void text_data();
    void text();
    void unreadablePackFallsBackWithError();
    void packExtensionInAnyCase();
    void safePackName_data();
    void safePackName();
    void unsafeNameNeverReachesTheDisk_data();
    void unsafeNameNeverReachesTheDisk();
};

void TestLanguageTable::load_data()
{
    QTest::addColumn<QString>("name");
    // The outcome travels as an int, so the rows don't need the enum to be known to Qt's meta-type
    // system.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<int>("lines");

    QTest::newRow("built-in Italian") << "Italiano" << int(Outcome::Unchanged) << "Italiano" << 0;
    QTest::newRow("lower-case italiano is normalised") << "italiano" << int(Outcome::Unchanged) << "Italiano" << 0;
    QTest::newRow("capitals name a missing pack") << "ITALIANO" << int(Outcome::Unchanged) << "Italiano" << 0;
    // 670 lines is the smallest pack accepted. One line fewer leaves an empty table and the name
    // back at Italiano, exactly like a pack that doesn't exist.
    QTest::newRow("669 lines are dropped") << "Short669" << int(Outcome::Unchanged) << "Italiano" << 0;
    QTest::newRow("670 lines are applied") << "Relabel" << int(Outcome::Relabel) << "Relabel" << 670;
    QTest::newRow("missing pack") << "Deutsch" << int(Outcome::Unchanged) << "Italiano" << 0;
}

void TestLanguageTable::load()
{
    REQUIRE_FIXTURE_KEY();
    QFETCH(QString, name);
    QFETCH(int, outcome);
    QFETCH(QString, nameAfter);
    QFETCH(int, lines);

    LanguageTable table;
    table.setName(name);
    const LanguageTable::LoadResult result = table.load(testing::languageFixtureDir());
    QCOMPARE(int(result.outcome), outcome);
    // No row may produce an error text, not even the short or absent pack.
    QVERIFY(result.error.isEmpty());
    QCOMPARE(table.name(), nameAfter);
    QCOMPARE(table.size(), lines);
}

void TestLanguageTable::packLinesAreWindows1252()
{
    REQUIRE_FIXTURE_KEY();
    LanguageTable table;
    table.setName(QStringLiteral("Relabel"));
    table.load(testing::languageFixtureDir());
    // In Windows-1252 è is the single byte E8. Read as UTF-8 that byte would be malformed here and
    // the comparison would fail.
    QCOMPARE(table.lines().at(0), QStringLiteral("L0 è"));
    // An empty line keeps its place. If it were skipped, every later index would shift by one and
    // the checks on 655 and 669 would fail.
    QCOMPARE(table.lines().at(113), QString());
    QCOMPARE(table.lines().at(655), QStringLiteral("Shift+Ctrl+F3"));
    // The last line has no terminator.
    QCOMPARE(table.lines().at(669), QStringLiteral("L669 è"));
}

// With lines already in memory, an absent pack changes neither them nor the new name. The outcome
// is still Relabel, so it tells that lines are held, not that this call read a file. On an empty
// table the same name ends as Italiano instead.
void TestLanguageTable::missingPackKeepsLoadedTable()
{
    REQUIRE_FIXTURE_KEY();
    LanguageTable table;
    table.setName(QStringLiteral("Relabel"));
    table.load(testing::languageFixtureDir());

    table.setName(QStringLiteral("Deutsch"));
    QCOMPARE(table.load(testing::languageFixtureDir()).outcome, Outcome::Relabel);
    QCOMPARE(table.name(), QStringLiteral("Deutsch"));
    QCOMPARE(table.text(5, QStringLiteral("x")), QStringLiteral("L5 è"));
}

void TestLanguageTable::switchBackToItalianKeepsTable()
{
    REQUIRE_FIXTURE_KEY();
    LanguageTable table;
    table.setName(QStringLiteral("Relabel"));
    table.load(testing::languageFixtureDir());

    table.setName(QStringLiteral("Italiano"));
    QCOMPARE(table.load(testing::languageFixtureDir()).outcome, Outcome::Relabel);
    QCOMPARE(table.size(), 670);
    // The 670 lines stay loaded, but under the name Italiano text() hands back the caller's own
    // Italian string rather than "L5 è".
    QCOMPARE(table.text(5, QStringLiteral("&Nuova scheda...")), QStringLiteral("&Nuova scheda..."));
}

void TestLanguageTable::text_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    QTest::newRow("pack line") << "Relabel" << 147 << "L147 è";
    QTest::newRow("last line of the pack") << "Relabel" << 669 << "L669 è";
    // An empty pack line is a valid answer and comes back empty. Only an index outside 0 to 669
    // gives the fallback.
    QTest::newRow("empty pack line") << "Relabel" << 113 << "";
    QTest::newRow("first index past the pack") << "Relabel" << 670 << "italiano";
    QTest::newRow("second index past the pack") << "Relabel" << 671 << "italiano";
    QTest::newRow("negative index") << "Relabel" << -1 << "italiano";
    QTest::newRow("Italian ignores the table") << "Italiano" << 147 << "italiano";
}

void TestLanguageTable::text()
{
    REQUIRE_FIXTURE_KEY();
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, expected);

    LanguageTable table;
    table.setName(QStringLiteral("Relabel"));
    table.load(testing::languageFixtureDir());
    table.setName(name);
    QCOMPARE(table.text(index, QStringLiteral("italiano")), expected);
}

void TestLanguageTable::unreadablePackFallsBackWithError()
{
    REQUIRE_FIXTURE_KEY();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A good pack is loaded first, so that the failing load has 670 lines to throw away.
    QVERIFY(QFile::copy(testing::languageFixtureDir() + QStringLiteral("/Relabel.pkg"), dir.filePath("Relabel.pkg")));
    QFile big(dir.filePath(QStringLiteral("Big.pkg")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Resizing gives a file one byte over the limit without writing its content by hand.
    QVERIFY(big.resize(LanguageTable::kMaximumPackBytes + 1));
    big.close();

    LanguageTable table;
    table.setName(QStringLiteral("Relabel"));
    QCOMPARE(table.load(dir.path()).outcome, Outcome::Relabel);

    table.setName(QStringLiteral("Big"));
    const LanguageTable::LoadResult result = table.load(dir.path());
    // Unlike an absent pack, a failed one clears the earlier lines and resets the name, so nothing
    // of Relabel remains.
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.error, QStringLiteral("Attenzione: Tarvonel ha trovato errori nel file Big.pkg"));
    QCOMPARE(table.name(), QStringLiteral("Italiano"));
    QCOMPARE(table.size(), 0);
}

void TestLanguageTable::packExtensionInAnyCase()
{
    REQUIRE_FIXTURE_KEY();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // On a case-sensitive file system, opening "Relabel.pkg" directly would not find this copy, so
    // the load has to match the extension whatever its case.
    QVERIFY(QFile::copy(testing::languageFixtureDir() + QStringLiteral("/Relabel.pkg"), dir.filePath("Relabel.PKG")));

    LanguageTable table;
    table.setName(QStringLiteral("Relabel"));
    QCOMPARE(table.load(dir.path()).outcome, Outcome::Relabel);
    QCOMPARE(table.name(), QStringLiteral("Relabel"));
    QCOMPARE(table.size(), 670);
}

void TestLanguageTable::safePackName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");

    QTest::newRow("plain") << "English" << true;
    QTest::newRow("Windows-1252 letters and blanks") << "Español 2" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent folder") << "../English" << false;
    QTest::newRow("sub folder") << "lang/English" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "lang\\English" << false;
    QTest::newRow("dot dot alone") << ".." << false;
    // Two dots in a row are refused anywhere in the name, even where they don't form a path step.
    QTest::newRow("dot dot inside") << "a..b" << false;
    QTest::newRow("Qt resource") << ":English" << false;
    // A colon is refused only in front, where Qt would take the name as a resource path.
    QTest::newRow("colon inside") << "English:2" << true;
    QTest::newRow("line break") << "Eng\nlish" << false;
    QTest::newRow("tab") << "Eng\tlish" << false;
    QTest::newRow("not in Windows-1252") << QString::fromUtf8("Ελληνικά") << false;
}

void TestLanguageTable::safePackName()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(LanguageTable::isSafePackName(name), safe);
}

void TestLanguageTable::unsafeNameNeverReachesTheDisk_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("sub folder") << "lang/Relabel";
    QTest::newRow("through parent") << "lang/../lang/Relabel";
    // The macro has to be a string literal, because it is joined to the text after it at compile
    // time.
    QTest::newRow("absolute") << TARVONEL_TEST_DATA "/lang/Relabel";
}

void TestLanguageTable::unsafeNameNeverReachesTheDisk()
{
    REQUIRE_FIXTURE_KEY();
    QFETCH(QString, name);
    // Each name leads to a valid 670-line pack below the program folder given here.
    LanguageTable table;
    table.setName(name);
    // As the packs exist, a name that slipped through would show up as Relabel with 670 lines.
    // Refusal looks like an absent pack: Unchanged, Italiano and no lines.
    const LanguageTable::LoadResult result = table.load(QStringLiteral(TARVONEL_TEST_DATA));
    QCOMPARE(result.outcome, Outcome::Unchanged);
    QCOMPARE(table.name(), QStringLiteral("Italiano"));
    QCOMPARE(table.size(), 0);
}

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLanguageTable)
#include "TestLanguageTable.moc"
