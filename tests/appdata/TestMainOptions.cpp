/*
 * Checks how the numbered lines of an options file become a MainOptions, and how the window size
 * and the registration flag are written back. Most tests take the template fixture, swap a few
 * lines by number, wrap the bytes in an OptionsFile without touching the disk, and pass it to
 * readMainOptions. Some settings also depend on the values held before the read, which go in as
 * its second argument. The last test works on a real folder and needs the order ensureExists,
 * load, write.
 */
#include "appdata/MainOptions.h"

#include "appdata/OptionsFile.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvonel;

namespace {

// Opens without text mode, so the CR before each line feed reaches the caller on every platform. A
// fixture that can't be opened ends the whole run through qFatal, since QVERIFY can't return from
// a function that yields a value.
QByteArray templateFixture()
{
    QFile file(QStringLiteral(TARVONEL_TEST_DATA "/options/Tarvonel-template.ini"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

// The template fixture with some lines replaced (ASCII texts).
QByteArray templateWith(const QMap<int, QString>& changes)
{
    QByteArray bytes = templateFixture();
    // Drops the final line feed, which would otherwise give an extra empty entry after the split.
    // "a\r\nb\r\n" becomes the two entries "a\r" and "b\r", and the return puts the line feeds
    // back, so unchanged lines come out byte for byte the same.
    bytes.chop(1);
    QList<QByteArray> lines = bytes.split('\n'); // each line keeps its CR
    // Keys are positions in the split list and count from 0, so 1 is the second line of the file.
    // A key must lie within the template: lines are replaced here, never added.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        lines[it.key()] = it.value().toLatin1() + '\r';
    return lines.join('\n') + '\n';
}

// The folder is never read. The content comes only from the bytes given, which keeps these tests
// independent of the disk.
OptionsFile fromContent(const QByteArray& content)
{
    OptionsFile options(QStringLiteral("/nonexistent"));
    options.setContent(content);
    return options;
}

QString boolText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

class TestMainOptions : public QObject
{
    Q_OBJECT

private slots:
    void templateValues();
    void missingFileDefaults();
    void windowState_data();
    void windowState();
    void badWindowSizeLeavesOtherSettings();
    void numbers_data();
    void numbers();
    void inactivityAction_data();
    void inactivityAction();
    void clipboard_data();
    void clipboard();
    void listAppearance();
    void writerLines_data();
    void writerLines();
    void writeAndReadBack();
};

void TestMainOptions::templateValues()
{
    // Called without earlier values, so every field below comes from the template or from the
    // reader's own defaults.
    const MainOptions read = readMainOptions(fromContent(templateFixture()));

    QCOMPARE(read.Lab_lang, QStringLiteral("Italiano"));
    QCOMPARE(read.Lab_form, QStringLiteral("1010 x 710"));
    // The size is parsed from the same line that Lab_form keeps as plain text.
    QCOMPARE(read.windowSize, QSize(1010, 710));
    QCOMPARE(read.Lab_icolok, QStringLiteral("1"));
    QCOMPARE(read.Lab_Inat, QStringLiteral("0"));
    QCOMPARE(read.Lab_pulclip, QStringLiteral("0"));
    QCOMPARE(read.Lab_clip, QStringLiteral("1"));
    QCOMPARE(read.Lab_minat, QStringLiteral("05"));
    QCOMPARE(read.Lab_reg, QStringLiteral("0"));
    QCOMPARE(read.Lab_nmclip1, QStringLiteral("15"));
    QCOMPARE(read.Lab_clpval, QStringLiteral("1"));
    QCOMPARE(read.Lab_desk, QStringLiteral("0"));
    QCOMPARE(read.Lab_print, QStringLiteral("1"));
    // Lab_popup runs opposite to groupPopupIcons: "0" goes with icons shown, "1" with icons
    // hidden.
    QCOMPARE(read.Lab_popup, QStringLiteral("0"));

    // Bold is on line 51 under the readers' key; lines 52 to 54 and 60 to 62 are spelled otherwise
    // in the template and give the readers' defaults.
    const ListAppearance group{16777215, QStringLiteral("MS Sans Serif"), 0, 8, true, false, false, false};
    const ListAppearance records{16777215, QStringLiteral("MS Sans Serif"), 0, 8, false, false, false, false};
    QCOMPARE(read.Tw2, group);
    QCOMPARE(read.Lv_pas, records);
    // A colour may be negative and has to keep its sign.
    QCOMPARE(read.workBlockPanelsColor, -16777194);
    QVERIFY(read.groupPopupIcons);
    QVERIFY(read.recordPopupIcons);
    QVERIFY(read.trayMenuIcons);
}

// With no lines at all the reader uses its own defaults. Several differ from the template, such as
// "10" against "05" for Lab_minat and "0" against "1" for Lab_clip, so the two sources can't be
// mistaken for each other.
void TestMainOptions::missingFileDefaults()
{
    const MainOptions read = readMainOptions(OptionsFile(QStringLiteral("/nonexistent")));

    QCOMPARE(read.Lab_lang, QStringLiteral("Italiano"));
    QCOMPARE(read.windowSize, QSize(1010, 710));
    QCOMPARE(read.Lab_clip, QStringLiteral("0"));
    QCOMPARE(read.Lab_minat, QStringLiteral("10"));
    QCOMPARE(read.Lab_nmclip1, QStringLiteral("15"));
    QCOMPARE(read.Lab_clpval, QStringLiteral("1"));
    QCOMPARE(read.Lab_print, QStringLiteral("1"));
    QCOMPARE(read.Tw2.fontColor, 4194368);
    QCOMPARE(read.Lv_pas.fontColor, 4194368);
    QVERIFY(!read.Tw2.bold);
}

// An empty optional means that no size could be read. It differs from a size that is too small,
// which is raised to 500 in each direction.
void TestMainOptions::windowState_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QSize>>("expected");

    QTest::newRow("template") << "1010 x 710" << std::optional<QSize>(QSize(1010, 710));
    QTest::newRow("800 x 600") << "800 x 600" << std::optional<QSize>(QSize(800, 600));
    // One character on each side of the x is taken for the blank and dropped. That leaves "80" and
    // "00", so 80 by 0 is raised to 500 by 500.
    QTest::newRow("no blanks: 80 by 0, raised to the minimum") << "800x600" << std::optional<QSize>(QSize(500, 500));
    // Each side is raised on its own: 300 becomes 500 while the width of 1200 stays.
    QTest::newRow("small height") << "1200 x 300" << std::optional<QSize>(QSize(1200, 500));
    QTest::newRow("no x") << "800 600" << std::optional<QSize>();
    QTest::newRow("capital X") << "800 X 600" << std::optional<QSize>();
    QTest::newRow("empty") << "" << std::optional<QSize>();
    QTest::newRow("x alone") << "x" << std::optional<QSize>();
    QTest::newRow("x first") << "x 600" << std::optional<QSize>();
    QTest::newRow("no height") << "800 x" << std::optional<QSize>();
    QTest::newRow("words") << "wide x tall" << std::optional<QSize>();
    // What stands before the last x is "800 x 600", which isn't a number, so there is no size.
    QTest::newRow("three parts: the last x counts") << "800 x 600 x 400" << std::optional<QSize>();
}

void TestMainOptions::windowState()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QSize>, expected);

    const MainOptions read = readMainOptions(fromContent(templateWith({{1, "TarvoWindowState = " + text}})));
    // The text is kept as it stands in the file, even where no size comes out of it.
    QCOMPARE(read.Lab_form, text);
    QCOMPARE(read.windowSize, expected);
}

void TestMainOptions::badWindowSizeLeavesOtherSettings()
{
    const QByteArray content = templateWith({
        {1, "TarvoWindowState = 800 600"},
        {29, "TarvoOptionsTimeProgramClose = 7"},
        {31, "TarvoOptionsTimeClipboardClear  = False"},
        {47, "Listgroupcolor = 255"},
        {84, "TarvoDisplayIconGroupPopMenu = False"},
        {95, "TarvoLanguagePack = English"},
    });
    const MainOptions read = readMainOptions(fromContent(content));

    QVERIFY(!read.windowSize);
    QCOMPARE(read.Lab_lang, QStringLiteral("English"));
    QCOMPARE(read.Lab_minat, QStringLiteral("07"));
    QCOMPARE(read.Lab_clip, QStringLiteral("0"));
    QCOMPARE(read.Tw2.color, 255);
    QCOMPARE(read.Lab_popup, QStringLiteral("1"));
    QVERIFY(!read.groupPopupIcons);
}

// Rows for the two number settings share one test. Each row names the line to replace and the
// field to look at.
void TestMainOptions::numbers_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    const QString minutes = QStringLiteral("TarvoOptionsTimeProgramClose = ");
    // A number below 1 is raised to 1 and padded to two digits, so 0 and -3 both give "01". Text
    // that isn't a number, or no text, gives the default "10" instead.
    QTest::newRow("minutes 0") << 29 << minutes + "0"
                               << "Lab_minat"
                               << "01";
    QTest::newRow("minutes negative") << 29 << minutes + "-3"
                                      << "Lab_minat"
                                      << "01";
    QTest::newRow("minutes 7") << 29 << minutes + "7"
                               << "Lab_minat"
                               << "07";
    QTest::newRow("minutes 12") << 29 << minutes + "12"
                                << "Lab_minat"
                                << "12";
    // Padding only fills up to two digits; a longer number is neither cut nor capped here.
    QTest::newRow("minutes 120") << 29 << minutes + "120"
                                 << "Lab_minat"
                                 << "120";
    QTest::newRow("minutes empty") << 29 << minutes << "Lab_minat"
                                   << "10";
    QTest::newRow("minutes not a number") << 29 << minutes + "five"
                                          << "Lab_minat"
                                          << "10";

    // The key has two blanks before the equals sign and must still be found, as the row with 60
    // shows. Seconds below 15 are raised to 15, which is also the default.
    const QString seconds = QStringLiteral("TarvoOptionsTimeSecondClipboardClear  = ");
    QTest::newRow("seconds 5") << 32 << seconds + "5"
                               << "Lab_nmclip1"
                               << "15";
    QTest::newRow("seconds 15") << 32 << seconds + "15"
                                << "Lab_nmclip1"
                                << "15";
    QTest::newRow("seconds 60") << 32 << seconds + "60"
                                << "Lab_nmclip1"
                                << "60";
    QTest::newRow("seconds negative") << 32 << seconds + "-1"
                                      << "Lab_nmclip1"
                                      << "15";
    QTest::newRow("seconds empty") << 32 << seconds << "Lab_nmclip1"
                                   << "15";
}

void TestMainOptions::numbers()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    const MainOptions read = readMainOptions(fromContent(templateWith({{line, text}})));
    // Any field name other than Lab_minat selects Lab_nmclip1, so a row for a third field needs a
    // change here.
    QCOMPARE(field == u"Lab_minat" ? read.Lab_minat : read.Lab_nmclip1, expected);
}

// Four flags feed the single code in Lab_Inat: 0 locks the card, 1 closes it, 2 locks and
// minimises, 3 ends the program. The starting value differs from the expected one wherever a flag
// is set, so a reader that did nothing would fail.
void TestMainOptions::inactivityAction_data()
{
    QTest::addColumn<bool>("cardLock");
    QTest::addColumn<bool>("cardClose");
    QTest::addColumn<bool>("minimize");
    QTest::addColumn<bool>("programClose");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("expected");

    QTest::newRow("lock the card") << true << false << false << false << "3"
                                   << "0";
    QTest::newRow("close the card") << false << true << false << false << "0"
                                    << "1";
    QTest::newRow("lock and minimise") << false << false << true << false << "0"
                                       << "2";
    QTest::newRow("end the program") << false << false << false << true << "0"
                                     << "3";
    QTest::newRow("the last true one wins") << true << true << true << true << "0"
                                            << "3";
    QTest::newRow("minimise after close") << true << true << true << false << "0"
                                          << "2";
    // Without a true flag the earlier code stays. Two different starting codes show that it is
    // kept and not replaced by a fixed default.
    QTest::newRow("none true keeps 2") << false << false << false << false << "2"
                                       << "2";
    QTest::newRow("none true keeps 1") << false << false << false << false << "1"
                                       << "1";
}

void TestMainOptions::inactivityAction()
{
    QFETCH(bool, cardLock);
    QFETCH(bool, cardClose);
    QFETCH(bool, minimize);
    QFETCH(bool, programClose);
    QFETCH(QString, current);
    QFETCH(QString, expected);

    const QByteArray content = templateWith({
        {26, "TarvoOptionsCardLock = " + boolText(cardLock)},
        {27, "TarvoOptionsCardClose = " + boolText(cardClose)},
        {28, "TarvoOptionsProgramClose = " + boolText(programClose)},
        {43, "TarvoopziApplicationMinimize = " + boolText(minimize)},
    });
    // The reader starts from this object, which is how the code held before the read can survive
    // it.
    MainOptions before;
    before.Lab_Inat = current;
    QCOMPARE(readMainOptions(fromContent(content), before).Lab_Inat, expected);
}

// The two flags are read separately, one field each. Unlike the inactivity flags, False is also
// written: the countdown row that starts at "1" must end at "0". Each starting value is the
// opposite of the expected one.
void TestMainOptions::clipboard_data()
{
    QTest::addColumn<bool>("clearAtClose");
    QTest::addColumn<bool>("countdown");
    QTest::addColumn<QString>("currentClip");
    QTest::addColumn<QString>("expectedPulclip");
    QTest::addColumn<QString>("expectedClip");

    QTest::newRow("countdown on") << false << true << "0"
                                  << "0"
                                  << "1";
    QTest::newRow("countdown turned off") << false << false << "1"
                                          << "0"
                                          << "0";
    QTest::newRow("clear at close, no countdown") << true << false << "1"
                                                  << "1"
                                                  << "0";
    QTest::newRow("clear at close and countdown") << true << true << "0"
                                                  << "1"
                                                  << "1";
}

void TestMainOptions::clipboard()
{
    QFETCH(bool, clearAtClose);
    QFETCH(bool, countdown);
    QFETCH(QString, currentClip);
    QFETCH(QString, expectedPulclip);
    QFETCH(QString, expectedClip);

    const QByteArray content = templateWith({
        {30, "TarvoOptionsClipboardClearProgramClose  = " + boolText(clearAtClose)},
        {31, "TarvoOptionsTimeClipboardClear  = " + boolText(countdown)},
    });
    MainOptions before;
    before.Lab_clip = currentClip;
    const MainOptions read = readMainOptions(fromContent(content), before);
    QCOMPARE(read.Lab_pulclip, expectedPulclip);
    QCOMPARE(read.Lab_clip, expectedClip);
}

void TestMainOptions::listAppearance()
{
    // The lines as the options window rewrites them: the program's keys in its own spelling, which
    // the main reader asks for with a capital F on the record list.
    const QByteArray content = templateWith({
        {47, "Listgroupcolor = 12632256"},
        {48, "Listgroupfont = DejaVu Sans"},
        {49, "ListgroupfontColor = 128"},
        {50, "ListgroupfontSize = 11"},
        {51, "ListgroupfontStyle(fsBold) = False"},
        {52, "ListgroupfontStyle(fsItalic) = True"},
        {53, "ListgroupfontStyle[fsUnderline] = True"},
        {55, "Listpasswcolor = $FFFFFF"},
        {59, "ListpasswfontStyle(fsBold) = True"},
        {61, "ListpasswfontStyle(fsUnderline) = True"},
        {62, "ListpasswfontStyle(fsStrikeOut) = true"},
        {63, "WorkBlockPanelsColor = 0"},
    });
    const MainOptions read = readMainOptions(fromContent(content));

    const ListAppearance group{12632256, QStringLiteral("DejaVu Sans"), 128, 11, false, true, false, false};
    // "$FFFFFF" is hexadecimal for 16777215. The strikeout line holds a lower-case "true" and
    // comes out false, while "True" on the bold and underline lines counts.
    const ListAppearance records{16777215, QStringLiteral("MS Sans Serif"), 0, 8, true, false, true, false};
    QCOMPARE(read.Tw2, group);
    QCOMPARE(read.Lv_pas, records);
    QCOMPARE(read.workBlockPanelsColor, 0);
}

void TestMainOptions::writerLines_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("Lab_reg");
    QTest::addColumn<QList<OptionsLine>>("expected");

    const OptionsLine registered{42, QStringLiteral("TarvoExstensionShellpopupmenu2 = True")};
    QTest::newRow("not registered") << QSize(1234, 777) << "0"
                                    << QList<OptionsLine>{{1, QStringLiteral("TarvoWindowState = 1234 x 777")}};
    QTest::newRow("registered") << QSize(1010, 710) << "1"
                                << QList<OptionsLine>{{1, QStringLiteral("TarvoWindowState = 1010 x 710")}, registered};
    QTest::newRow("empty flag") << QSize(500, 500) << ""
                                << QList<OptionsLine>{{1, QStringLiteral("TarvoWindowState = 500 x 500")}};
}

void TestMainOptions::writerLines()
{
    QFETCH(QSize, size);
    QFETCH(QString, Lab_reg);
    QFETCH(QList<OptionsLine>, expected);

    // Lists compare in order, so the window size has to come before the registration line.
    QCOMPARE(mainWriterLines(size, Lab_reg), expected);
}

void TestMainOptions::writeAndReadBack()
{
    QTemporaryDir dir;
    OptionsFile options(dir.path());
    // The file is created first and then loaded, because the writer refuses an OptionsFile that
    // has loaded nothing.
    QVERIFY(options.ensureExists());
    QVERIFY(options.load());
    QVERIFY2(writeMainOptions(options, QSize(1100, 820), QStringLiteral("1")), qPrintable(options.errorString()));

    QFile file(dir.filePath(QStringLiteral("Tarvonel.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             templateWith({{1, "TarvoWindowState = 1100 x 820"}, {42, "TarvoExstensionShellpopupmenu2 = True"}}));

    // A second object reads from the disk, so the size can't come from what the first one holds in
    // memory.
    OptionsFile reread(dir.path());
    QVERIFY(reread.load());
    QCOMPARE(readMainOptions(reread).windowSize, QSize(1100, 820));

    // The file exists by now, but this object never loaded it. The write must fail and leave an
    // error text.
    OptionsFile nothingLoaded(dir.path());
    QVERIFY(!writeMainOptions(nothingLoaded, QSize(900, 900), QStringLiteral("0")));
    QVERIFY(!nothingLoaded.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(TestMainOptions)
#include "TestMainOptions.moc"
