#include "SearchTestSupport.h"

#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"
#include "records/Ricerca.h"
#include "ui/FieldBalloonTestUtil.h"
#include "ui/Icons.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// The search window over the search card, with every call it makes to the main window counted.
struct WindowRig : SearchRig
{
    int begun = 0;
    int ended = 0;
    int shown = 0;
    int relabelled = 0;
    QList<int> help;

    // The callbacks capture this rig, not the returned host, so the rig must outlive the window.
    // The tests ensure that by declaring the rig first.
    SearchWindowHost host()
    {
        SearchWindowHost h{card, keys, language, messages, options};
        h.beginModalDialog = [this] { ++begun; };
        h.endModalDialog = [this] { ++ended; };
        h.showHelp = [this](int context) { help << context; };
        h.showSearchResult = [this] { ++shown; };
        h.applyLanguage = [this] { ++relabelled; };
        return h;
    }

    // Reads without text mode, which keeps the CR LF endings comparable. A file that cannot be
    // opened gives an empty array, so callers check the size before relying on it.
    QByteArray optionsBytes() const
    {
        QFile file(dir.filePath(QStringLiteral("Tarvonel.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Writes options lines 12 to 20 before the window reads them.
    void setSearchLines(const QStringList& lines)
    {
        // Load, replace and save in that order: the lines not replaced keep their template
        // content. A failed check leaves just this helper; the test is marked failed but runs on.
        QVERIFY(options.load());
        // A shorter list changes only the first lines: two entries replace 12 and 13, and an empty
        // list replaces none.
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY(options.replaceLine(12 + i, lines.at(i)));
        QVERIFY(options.save());
    }
};

// Finds a control by object name and type; a control of another class counts as missing. It aborts
// instead of returning null, so callers use the result unchecked.
template <typename T> T* child(QWidget* window, const char* name)
{
    T* widget = window->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Waits for activation because keyboard focus reaches a control only in an active window.
void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Splits at LF alone, so the CR stays at the end of each line and must be part of what is
// expected.
QList<QByteArray> lines(const QByteArray& bytes)
{
    return bytes.split('\n');
}

} // namespace

class TestRicerca : public QObject
{
    Q_OBJECT

private slots:
    // Done once, before the first window is built.
    void initTestCase() { icons::ensureIconTheme(); }
    void optionsAfterHide_data();
    void optionsAfterHide();
    void optionsLoaded_data();
    void optionsLoaded();
    void scopeClicksAndTheGroupField();
    void enterSearchesAndCloses();
    void noHitAndEmptyTextKeepTheWindow();
    void escapeEmptiesTheText();
    void captions_data();
    void captions();
    void balloonAndHelp();
    void layout_data();
    void layout();
};

void TestRicerca::optionsAfterHide_data()
{
    // Button names clicked in this order; the order matters, since some clicks change other
    // controls.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("template, nothing changed")
        << QStringList() << QStringList{"TarvoFindGroupActive = True",    "TarvoFindCardActive = False",
                                        "TarvoFindCaseSensitive = False", "TarvoFindIdentityPassword = True",
                                        "TarvoFindWebSiteOpen = True",    "TarvoFindUsernamePassword = True",
                                        "TarvoFindPassword = True",       "TarvoFindDateTime  = True",
                                        "TarvoFindPasswordGroup  = True"};
    // TarvoFindCaseSensitive is True when Cb5, "Ignora maiuscole", is checked, so True there means
    // that case is ignored. Rb2 has to come before Cb5: clicked in the group scope, Cb5 would
    // already uncheck Cb7, and the final click on Cb7 would check it again.
    QTest::newRow("whole card, case ignored, user names only")
        << QStringList{"Rb2", "Cb5", "Cb1", "Cb2", "Cb4", "Cb6", "Cb7"}
        << QStringList{
               "TarvoFindGroupActive = False",      "TarvoFindCardActive = True",   "TarvoFindCaseSensitive = True",
               "TarvoFindIdentityPassword = False", "TarvoFindWebSiteOpen = False", "TarvoFindUsernamePassword = True",
               "TarvoFindPassword = False",         "TarvoFindDateTime  = False",   "TarvoFindPasswordGroup  = False"};
    // Going to Rb2 and back ends in the same scope as the template, but the return to Rb1 unchecks
    // Cb7, so the last line turns from True to False.
    QTest::newRow("this group chosen again drops the group field")
        << QStringList{"Rb2", "Rb1"}
        << QStringList{
               "TarvoFindGroupActive = True",      "TarvoFindCardActive = False", "TarvoFindCaseSensitive = False",
               "TarvoFindIdentityPassword = True", "TarvoFindWebSiteOpen = True", "TarvoFindUsernamePassword = True",
               "TarvoFindPassword = True",         "TarvoFindDateTime  = True",   "TarvoFindPasswordGroup  = False"};
}

void TestRicerca::optionsAfterHide()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, expected);

    WindowRig r;
    const QByteArray before = r.optionsBytes();
    // Guards the indexing below, which would run past the end of the list if the file were empty.
    QVERIFY(before.size() > 0);
    {
        // The inner block destroys the window before the file is read.
        TFrmRicerca window(r.host());
        showActive(window);
        for (const QString& name : clicks)
            child<QAbstractButton>(&window, name.toLatin1().constData())->click();
        window.reject();
        QCOMPARE(r.ended, 1);
    }

    // Every other line stays byte for byte; lines 12 to 20 are written whole, CR LF after each.
    QList<QByteArray> expectedLines = lines(before);
    for (int i = 0; i < expected.size(); ++i)
        expectedLines[12 + i] = expected.at(i).toLatin1() + '\r';
    QCOMPARE(r.optionsBytes(), expectedLines.join('\n'));
}

void TestRicerca::optionsLoaded_data()
{
    QTest::addColumn<QStringList>("searchLines");
    // Names of the checked buttons in the order of the loop in the test, with Cb5 ahead of Cb1,
    // not in the order of the fields on screen.
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("groupFieldEnabled");

    // Cb7 is checked and disabled at once: loading keeps the stored mark even in the scope where
    // it cannot be changed.
    QTest::newRow("template") << QStringList() << "Rb1 Cb1 Cb2 Cb3 Cb4 Cb6 Cb7" << false;
    QTest::newRow("whole card with its group field")
        << QStringList{"TarvoFindGroupActive = False",  "TarvoFindCardActive = True",
                       "TarvoFindCaseSensitive = True", "TarvoFindIdentityPassword = False",
                       "TarvoFindWebSiteOpen = False",  "TarvoFindUsernamePassword = False",
                       "TarvoFindPassword = False",     "TarvoFindDateTime = False",
                       "TarvoFindPasswordGroup = True"}
        << "Rb2 Cb5 Cb7" << true;
    QTest::newRow("neither scope") << QStringList{"TarvoFindGroupActive = False", "TarvoFindCardActive = False"}
                                   << "Cb1 Cb2 Cb3 Cb4 Cb6 Cb7" << true;
    // Line 12 disables the group field whatever line 13 says.
    QTest::newRow("both scopes: the whole card, read last, and no group field")
        << QStringList{"TarvoFindGroupActive = True", "TarvoFindCardActive = True"} << "Rb2 Cb1 Cb2 Cb3 Cb4 Cb6 Cb7"
        << false;
    QTest::newRow("keys with blanks around, values not exactly True")
        << QStringList{"  TarvoFindGroupActive   =   False ",
                       "TarvoFindCardActive=True",
                       "TarvoFindCaseSensitive = true",
                       "TarvoFindIdentityPassword = ",
                       "TarvoFindWebSiteOpen = 1",
                       "TarvoFindUsernamePassword = True",
                       "TarvoFindPassword = False",
                       "TarvoFindDateTime  = True",
                       "TarvoFindPasswordGroup  = False"}
        << "Rb2 Cb3 Cb6" << true;
    QTest::newRow("keys missing: their defaults")
        << QStringList{"x = 1", "x = 1", "x = 1", "x = 1", "x = 1", "x = 1", "x = 1", "x = 1", "x = 1"} << "Rb1"
        << false;
}

void TestRicerca::optionsLoaded()
{
    QFETCH(QStringList, searchLines);
    QFETCH(QString, checked);
    QFETCH(bool, groupFieldEnabled);

    WindowRig r;
    r.setSearchLines(searchLines);
    TFrmRicerca window(r.host());
    showActive(window);
    QStringList on;
    // Radio buttons and check boxes are read alike through their common base class; this order
    // fixes the order of the names in the expected string.
    for (const char* name : {"Rb1", "Rb2", "Cb5", "Cb1", "Cb2", "Cb3", "Cb4", "Cb6", "Cb7"}) {
        if (child<QAbstractButton>(&window, name)->isChecked())
            on << QString::fromLatin1(name);
    }
    QCOMPARE(on.join(QLatin1Char(' ')), checked);
    QCOMPARE(child<QCheckBox>(&window, "Cb7")->isEnabled(), groupFieldEnabled);
    window.reject();
}

void TestRicerca::scopeClicksAndTheGroupField()
{
    WindowRig r;
    TFrmRicerca window(r.host());
    showActive(window);
    auto* cb7 = child<QCheckBox>(&window, "Cb7");
    auto* cb1 = child<QCheckBox>(&window, "Cb1");
    QLineEdit* edit = window.SearchText();

    // The template checks "Gruppo password" in the scope "Questo gruppo", where it stays disabled;
    // "Ignora maiuscole" clicked in that scope unchecks it.
    QVERIFY(cb7->isChecked());
    QVERIFY(!cb7->isEnabled());
    // Moves the focus off the text field first; otherwise the check that a click brings it back
    // would prove nothing.
    cb1->setFocus();
    child<QCheckBox>(&window, "Cb5")->click();
    QVERIFY(!cb7->isChecked());
    QVERIFY(!cb7->isEnabled());
    QCOMPARE(window.focusWidget(), edit);

    cb1->setFocus();
    child<QRadioButton>(&window, "Rb2")->click();
    QVERIFY(cb7->isEnabled());
    QCOMPARE(window.focusWidget(), edit);
    // Changing the scope only enabled the box; the earlier click on Cb5 had unchecked it, so this
    // click checks it.
    cb7->click();
    QVERIFY(cb7->isChecked());
    // Query() reflects the controls as they stand, without a search having been run.
    QCOMPARE(window.Query().scope, SearchScope::WholeCard);
    QVERIFY(window.Query().fields.GRUPPI);
    QCOMPARE(window.Query().mode, FindCase::Ignore);

    cb1->setFocus();
    cb1->click();
    QCOMPARE(window.focusWidget(), edit);
    QVERIFY(!window.Query().fields.IDENTIFICATIVO);

    // Returning to the group scope both unchecks and disables Cb7, although it was checked a
    // moment ago.
    child<QRadioButton>(&window, "Rb1")->click();
    QVERIFY(!cb7->isChecked());
    QVERIFY(!cb7->isEnabled());
    QCOMPARE(window.Query().scope, SearchScope::ThisGroup);
    window.reject();
}

void TestRicerca::enterSearchesAndCloses()
{
    WindowRig r;
    // Starts in show-all so that the later check proves a search ends that view.
    r.card.Lab_tutti = true;
    TFrmRicerca window(r.host());
    bool closed = false;
    // Registered before exec, which does not return until the window closes; the steps inside run
    // while it is open.
    whenModal([&](QWidget*) {
        QTRY_VERIFY(window.SearchText()->hasFocus());
        child<QRadioButton>(&window, "Rb2")->click();
        child<QCheckBox>(&window, "Cb5")->click();
        QTest::keyClicks(window.SearchText(), QStringLiteral("anna"));
        QTest::keyClick(window.SearchText(), Qt::Key_Return);
        // Return should have closed the window by itself. The outcome is kept for a check after
        // exec, and a window still open is rejected so that the test cannot hang.
        closed = !window.isVisible();
        if (!closed)
            window.reject();
    });
    QCOMPARE(window.exec(), int(QDialog::Accepted));
    QVERIFY(closed);

    // "anna" over the whole card, ignoring case, matches records 0, 1 and 2; the node text carries
    // the same count of 3.
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{0, 1, 2}));
    QCOMPARE(r.card.searchResultNode->text, QStringLiteral("Risultato ricerca: 3 record"));
    // The result node is selected in the place of a group, while Lab_abx goes to 0.
    QCOMPARE(r.card.selectedGroup, r.card.SearchResultNodeIndex());
    QCOMPARE(r.card.Lab_abx, 0);
    QVERIFY(!r.card.Lab_tutti);
    QCOMPARE(r.shown, 1);
    QCOMPARE(r.relabelled, 1);
    QCOMPARE(r.begun, 1);
    QCOMPARE(r.ended, 1);
    QVERIFY(r.boxes.shown.isEmpty());
    // Hidden: the text is emptied and the scope chosen is kept.
    QVERIFY(window.SearchText()->text().isEmpty());
    // Index 13 is the whole-card line. The CR in the prefix makes sure nothing follows the value.
    QVERIFY(lines(r.optionsBytes()).at(13).startsWith("TarvoFindCardActive = True\r"));
}

void TestRicerca::noHitAndEmptyTextKeepTheWindow()
{
    WindowRig r;
    TFrmRicerca window(r.host());
    showActive(window);

    // An empty text is refused before the search starts: no relabelling happens, and the rows {2,
    // 4} on view stay.
    child<QPushButton>(&window, "SbOk")->click();
    QVERIFY(window.isVisible());
    QCOMPARE(r.boxes.shown.size(), 1);
    QCOMPARE(r.boxes.shown.last().text, QString::fromUtf8("Attenzione: è necessario digitare un valore!"));
    QCOMPARE(r.relabelled, 0);
    QCOMPARE(r.card.Lv_pas, (std::vector<int>{2, 4}));

    window.SearchText()->setText(QStringLiteral("nessuno"));
    child<QPushButton>(&window, "SbOk")->click();
    QVERIFY(window.isVisible());
    QCOMPARE(r.boxes.shown.size(), 2);
    QCOMPARE(r.boxes.shown.last().text, QStringLiteral("Attenzione: non trovo corrispondenze per questo valore!"));
    QCOMPARE(r.relabelled, 1);
    // A total over both clicks, not the number of calls made by the second one.
    QCOMPARE(r.shown, 2);
    // After a search without hits the list is empty rather than back at {2, 4}, and no result node
    // remains.
    QVERIFY(r.card.Lv_pas.empty());
    QVERIFY(!r.card.HasSearchResultNode());
    // Focus and text are kept so that the value can be corrected at once.
    QCOMPARE(window.focusWidget(), window.SearchText());
    QCOMPARE(window.SearchText()->text(), QStringLiteral("nessuno"));
    window.reject();
}

void TestRicerca::escapeEmptiesTheText()
{
    WindowRig r;
    TFrmRicerca window(r.host());
    showActive(window);
    QTest::keyClicks(window.SearchText(), QStringLiteral("abc"));
    // A dialog normally closes on Escape; here the key empties the text and the window has to stay
    // open.
    QTest::keyClick(window.SearchText(), Qt::Key_Escape);
    QVERIFY(window.SearchText()->text().isEmpty());
    QVERIFY(window.isVisible());
    window.reject();
}

void TestRicerca::captions_data()
{
    QTest::addColumn<QString>("pack");
    // The order must match the order in which the test collects the texts. Ampersands are included
    // because text() returns the shortcut marks too.
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("Italian") << QString()
                             << QStringList{"Trova password...",
                                            "Ricerca password",
                                            "Trova password in archivio",
                                            "Digitare il valore  da ricercare:",
                                            "Ignora maiuscole",
                                            "Opzioni di ricerca:",
                                            "Questo gruppo",
                                            "Nella scheda",
                                            "Gruppo password",
                                            "Campi di ricerca:",
                                            "Identificativo",
                                            "Sito web",
                                            "Username",
                                            "Password",
                                            "Data e ora",
                                            "&Ok",
                                            "&Chiudi",
                                            "&Aiuto"};
    // The Ok button keeps "&Ok" under the pack, while its neighbours change to L231 and L232.
    QTest::newRow("language pack") << "Relabel"
                                   << QStringList{"L574 \u00E8...", "L575 \u00E8",  "L576 \u00E8", "L577 \u00E8:",
                                                  "L578 \u00E8",    "L579 \u00E8:", "L580 \u00E8", "L581 \u00E8",
                                                  "L582 \u00E8",    "L583 \u00E8:", "L584 \u00E8", "L585 \u00E8",
                                                  "L586 \u00E8",    "L587 \u00E8",  "L588 \u00E8", "&Ok",
                                                  "L231 \u00E8",    "L232 \u00E8"};
}

void TestRicerca::captions()
{
    QFETCH(QString, pack);
    QFETCH(QStringList, texts);

    WindowRig r;
    if (!pack.isEmpty()) {
        // Needed for the pack row alone; the Italian row runs without a key. The pack is loaded
        // before the window is built, so that it opens with the new captions.
        REQUIRE_FIXTURE_KEY();
        QVERIFY(r.usePack(pack));
    }
    TFrmRicerca window(r.host());
    showActive(window);
    QStringList shown{window.windowTitle(),
                      child<QLabel>(&window, "Label20")->text(),
                      child<QLabel>(&window, "Label21")->text(),
                      child<QLabel>(&window, "Label1")->text(),
                      child<QCheckBox>(&window, "Cb5")->text(),
                      child<QGroupBox>(&window, "GroupBox1")->title()};
    // The group field check box is collected here, before GroupBox2, to match the expected list.
    for (const char* name : {"Rb1", "Rb2", "Cb7"})
        shown << child<QAbstractButton>(&window, name)->text();
    shown << child<QGroupBox>(&window, "GroupBox2")->title();
    for (const char* name : {"Cb1", "Cb2", "Cb3", "Cb4", "Cb6", "SbOk", "SbClose", "SbHelp"})
        shown << child<QAbstractButton>(&window, name)->text();
    QCOMPARE(shown, texts);

    const QString hint = child<QLabel>(&window, "Label2")->text();
    if (pack.isEmpty()) {
        // The hint is checked by its line count, start and end instead of in full.
        QCOMPARE(hint.split(QLatin1Char('\n')).size(), 6);
        QVERIFY(hint.startsWith(QString::fromUtf8("Per avviare la ricerca è sufficiente\nun solo carttere.")));
        QVERIFY(hint.endsWith(QString::fromUtf8("più la ricerca diviene precisa!")));
        QCOMPARE(child<QPushButton>(&window, "SbOk")->toolTip(), QStringLiteral("Accetta impostazioni"));
    } else {
        QCOMPARE(hint, QString::fromUtf8("L589 è"));
        QCOMPARE(child<QPushButton>(&window, "SbClose")->toolTip(), QString::fromUtf8("L233 è"));
    }
    window.reject();
}

void TestRicerca::balloonAndHelp()
{
    WindowRig r;
    TFrmRicerca window(r.host());
    // Both texts are captured while the window is open and compared after exec has returned.
    QString attached;
    QString balloon;
    whenModal([&](QWidget*) {
        QTRY_VERIFY(window.SearchText()->hasFocus());
        attached = window.SearchText()->toolTip();
        // The balloon may appear some time after the field gets the focus, so its text is waited
        // for.
        QTRY_VERIFY(!shownBalloonText().isEmpty());
        balloon = shownBalloonText();
        // Help comes first because it leaves the window open; Close then ends exec with Rejected.
        child<QPushButton>(&window, "SbHelp")->click();
        child<QPushButton>(&window, "SbClose")->click();
    });
    QCOMPARE(window.exec(), int(QDialog::Rejected));
    // shownToolTip turns the attached tool tip into the text a user sees, the form in which the
    // balloon is compared as well.
    QCOMPARE(shownToolTip(attached), QStringLiteral("Premere Esc per annullare la digitazione\n"
                                                    "Digitare il valore da ricercare o parte della stringa"));
    QCOMPARE(balloon, shownToolTip(attached));
    // A list rather than a count, so it proves both a single call and its context number.
    QCOMPARE(r.help, QList<int>{33});
    QCOMPARE(r.begun, 1);
    QCOMPARE(r.ended, 1);
}

void TestRicerca::layout_data()
{
    QTest::addColumn<double>("scale");
    // A separate file name for each scale keeps the second picture from replacing the first.
    QTest::addColumn<QString>("screenshot");
    QTest::newRow("default font") << 1.0 << "search-window.png";
    QTest::newRow("font 1.25 times larger") << 1.25 << "search-window-125.png";
}

void TestRicerca::layout()
{
    QFETCH(double, scale);
    QFETCH(QString, screenshot);

    // Set before the window is built, so that its controls are laid out with the scaled font;
    // declared first, it also outlasts the window.
    ScaledApplicationFont font(scale);
    WindowRig r;
    TFrmRicerca window(r.host());
    showActive(window);
    window.SearchText()->setText(QStringLiteral("anna"));
    // The balloon would otherwise lie over the controls in the picture. Processing events lets the
    // hiding and any pending layout finish before measuring.
    hideFieldBalloon();
    QCoreApplication::processEvents();
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // faults found.
    QCOMPARE(LayoutCheck().faults(&window), QStringList());
    QVERIFY(saveScreenshot(&window, screenshot));
    window.reject();
}

QTEST_MAIN(TestRicerca)
#include "TestRicerca.moc"
