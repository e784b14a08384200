/*
 * Tests the options window by working its controls and then comparing numbered lines of the
 * options file. A case opens the window through OpzioniFixture, acts on controls found by object
 * name, closes the window and reads the file; where it matters, a second opening shows how the
 * stored line is read back. The fixture also supplies the answers of the colour and font dialogs
 * and records message boxes. Shortcut and file association cases write real desktop files into
 * temporary folders and have the desktop's own tools check them.
 */
#include "shell/Opzioni.h"

#include "shell/OpzioniFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

using namespace tarvonel;
using testing::child;
using testing::OpzioniFixture;

namespace {

// Sets a control as a user would, through the signals a click sends: "check", "uncheck", "click", "text:..." or
// "index:N".
void act(QWidget* window, const QString& control, const QString& action)
{
    // A failed QVERIFY here returns from act alone: the test is marked as failed, but its body
    // goes on. An action that matches no branch, such as "none", leaves the control untouched,
    // though the control must still exist.
    QWidget* target = window->findChild<QWidget*>(control);
    QVERIFY2(target, qPrintable(control));
    if (action == QLatin1String("check") || action == QLatin1String("uncheck")) {
        auto* box = qobject_cast<QCheckBox*>(target);
        QVERIFY(box);
        // A click toggles, so it is sent just when the state differs from the wanted one.
        if (box->isChecked() != (action == QLatin1String("check")))
            box->click();
    } else if (action == QLatin1String("click")) {
        // No state is checked first: clicking a radio button that is already chosen leaves it
        // chosen.
        qobject_cast<QAbstractButton*>(target)->click();
    } else if (action.startsWith(QLatin1String("text:"))) {
        auto* edit = qobject_cast<QLineEdit*>(target);
        edit->clear();
        // Typed key by key so that the field's own input rules see each character. The 5 cuts off
        // "text:", and with nothing after it the field stays empty.
        QTest::keyClicks(edit, action.mid(5));
    } else if (action.startsWith(QLatin1String("index:"))) {
        // The 6 cuts off "index:"; -1 would clear the choice.
        qobject_cast<QComboBox*>(target)->setCurrentIndex(action.mid(6).toInt());
    }
}

// The state of a control as text, for reading back.
QString stateOf(QWidget* window, const QString& control)
{
    // A control that is not found falls through to the empty string, because qobject_cast of null
    // gives null.
    QWidget* target = window->findChild<QWidget*>(control);
    // QAbstractButton covers check boxes and radio buttons alike.
    if (auto* button = qobject_cast<QAbstractButton*>(target))
        return button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        return edit->text();
    // The index, not the text, so that the result does not depend on the language; "-1" stands for
    // no choice.
    if (auto* box = qobject_cast<QComboBox*>(target))
        return QString::number(box->currentIndex());
    if (auto* label = qobject_cast<QLabel*>(target))
        return label->text();
    return {};
}

bool hasTool(const char* name)
{
    // The search goes through PATH and gives an empty string when nothing is found.
    return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty();
}

QString readText(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text, so a later search for a line in it fails
    // in the calling test.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString& path, const QString& text)
{
    // The parent folders may not exist yet in a fresh temporary home; mkpath also succeeds when
    // they do.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

// Qt Test pairs the slots by name: roundTrip_data fills a table, then roundTrip runs once for each
// of its rows. A slot without a _data partner runs once.
class TestOpzioni : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void antiBruteForceString();
    void storedValuesAreClamped_data();
    void storedValuesAreClamped();
    void fieldsAreClampedWhenStored_data();
    void fieldsAreClampedWhenStored();
    void numberFieldsTakeDigitsOnly();
    void dependentControls();
    void switchingTabsKeepsChanges();
    void modalStateEndsHoweverClosed_data();
    void modalStateEndsHoweverClosed();
    void opensOnDictionariesWhenAsked();
    void restoreButtons_data();
    void restoreButtons();
    void colourAndFontButtons();
    void componentsShowTheirColours();
    void shortcutPlacesAreListed();
    void wrappedCaptionsActForTheirButtons();
    void reportRowsShowWithTheirReports();
    void programShortcut_data();
    void programShortcut();
    void associations();
    void associationLeavesForeignTypeAlone();
    void execQuoting();
    void texts_data();
    void texts();
    void screenshots();
};

void TestOpzioni::roundTrip_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("action");
    // The index into the list of file lines, counted from 0.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack"); // the control that shows it and its state after a new opening
    QTest::addColumn<QString>("state");

    auto row = [](const char* name, const char* control, const char* action, int line, const char* text,
                  const char* readBack, const char* state) {
        QTest::newRow(name) << QString::fromLatin1(control) << QString::fromLatin1(action) << line
                            << QString::fromUtf8(text) << QString::fromLatin1(readBack) << QString::fromLatin1(state);
    };
    // A radio button cannot be unchecked by clicking it, so Rb1 is switched off by choosing Rb3.
    // The Rb5 row below does the same through Rb4.
    row("Rb1 unchosen", "Rb3", "click", 26, "TarvoOptionsCardLock = False", "Rb1", "unchecked");
    row("Rb2", "Rb2", "click", 27, "TarvoOptionsCardClose = True", "Rb2", "checked");
    row("Rb6", "Rb6", "click", 43, "TarvoopziApplicationMinimize = True", "Rb6", "checked");
    row("Rb3", "Rb3", "click", 28, "TarvoOptionsProgramClose = True", "Rb3", "checked");
    row("Edit1", "Edit1", "text:12", 29, "TarvoOptionsTimeProgramClose = 12", "Edit1", "12");
    row("Cb3", "Cb3", "uncheck", 35, "TarvoOptionsCardLockIconProgram = False", "Cb3", "unchecked");
    row("Cb8", "Cb8", "uncheck", 45, "TarvoNivloAlgorithmControl = False", "Cb8", "unchecked");
    row("Cb9", "Cb9", "check", 46, "TarvoOptionsCardLockWindowsDesktop = True", "Cb9", "checked");
    row("Rb4", "Rb4", "click", 30, "TarvoOptionsClipboardClearProgramClose = True", "Rb4", "checked");
    row("Rb5 unchosen", "Rb4", "click", 31, "TarvoOptionsTimeClipboardClear = False", "Rb5", "unchecked");
    row("Edit2", "Edit2", "text:30", 32, "TarvoOptionsTimeSecondClipboardClear = 30", "Edit2", "30");
    row("Cb1", "Cb1", "uncheck", 33, "TarvoOptionsClipboardValuesClearProgramClose = False", "Cb1", "unchecked");
    row("Cb7", "Cb7", "uncheck", 44, "TarvoOptionsMasterKeyCrypt  = False", "Cb7", "unchecked");
    row("Cb2", "Cb2", "uncheck", 34, "TarvoOptionsCryptAllPasswordMemory = False", "Cb2", "unchecked");
    row("Cb4", "Cb4", "uncheck", 36, "TarvoOptionsTailPrintClear  = False", "Cb4", "unchecked");
    row("Cb5", "Cb5", "uncheck", 37, "TarvoOptionsFilesCriptyngArchive = False", "Cb5", "unchecked");
    row("Cb6", "Cb6", "uncheck", 38, "TarvoOptionsCardCriptyngArchive = False", "Cb6", "unchecked");
    // Nothing is changed in this row and the next: they pin down what a mere opening and closing
    // stores. An empty readBack skips the second opening.
    row("Lab_cifra as read", "Cb5", "none", 39, "TarvoopziExstensionShellDouble1 = False", "", "");
    row("Lab_scheda as read", "Cb6", "none", 40, "TarvoopziExstensionShellDouble2 = False", "", "");
    row("Cb10", "Cb10", "uncheck", 64, "TarvoDefaultColorResource = False", "Cb10", "unchecked");
    row("Cb11", "Cb11", "uncheck", 65, "TarvoDefaultFontResource = False", "Cb11", "unchecked");
    row("Cb12", "Cb12", "uncheck", 84, "TarvoDisplayIconGroupPopMenu = False", "Cb12", "unchecked");
    row("Cb13", "Cb13", "uncheck", 85, "TarvoDisplayIconPasswordPopMenu = False", "Cb13", "unchecked");
    row("Cb14", "Cb14", "uncheck", 86, "TarvoDisplayIconTryBarPopMenu  = False", "Cb14", "unchecked");
    row("Cblevel", "Cblevel", "index:1", 23, "TarvoCompressionLevelAlgorithm = 1", "Cblevel", "1");
    row("Edit3", "Edit3", "text:512", 24, "TarvoFileSizeCompression = 512", "Edit3", "512");
    // An empty size is stored as it is, with the blank after "=" still there; it is the next
    // opening that shows 7000.
    row("Edit3 empty", "Edit3", "text:", 24, "TarvoFileSizeCompression = ", "Edit3", "7000");
    row("Cb15", "Cb15", "uncheck", 87, "TarvoCompressionRandomPassword = False", "Cb15", "unchecked");
    row("Cb16", "Cb16", "uncheck", 88, "TarvoCompressionPasswordFile = False", "Cb16", "unchecked");
    row("Cbackup Nessuno", "Cbackup", "index:3", 98, "TarvoBackupCompressionLevelAlgorithm = 3", "Cbackup", "3");
    row("Cb17", "Cb17", "uncheck", 90, "TarvoMasterKeyCardAntiBruteForceAttack = False", "Cb17", "unchecked");
    row("Cb18", "Cb18", "uncheck", 91, "TarvoMasterKeyFileAntiBruteForceAttack = False", "Cb18", "unchecked");
    row("Cb19", "Cb19", "uncheck", 25, "TarvoDisplayLockAlgorithm = False", "Cb19", "unchecked");
    row("Cb20", "Cb20", "uncheck", 92, "TarvoFilePasswordListTemporary = False", "Cb20", "unchecked");
    row("Cb21", "Cb21", "uncheck", 93, "TarvoPasswordListTemporaryDelete = False", "Cb21", "unchecked");
    // The built-in string comes back with its leading blank: two blanks after "=".
    QTest::newRow("Lab_string kept") << "Lab_string"
                                     << "none" << 89 << OptionsFile::templateLines().value(89) << "Lab_string"
                                     << OptionsFile::builtInAntiBruteForceString();
    row("Cbdiz", "Cbdiz", "index:2", 97, "TarvoOptionsDictionaryActive = 2", "", "");
}

void TestOpzioni::roundTrip()
{
    QFETCH(QString, control);
    QFETCH(QString, action);
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    QFETCH(QString, state);
    OpzioniFixture f;
    {
        // The block destroys the window before the file is read and before a second one is opened
        // on the same file.
        auto window = f.open();
        act(window.get(), control, action);
        window->close();
    }
    // value() gives an empty string for an index past the end, so a file that is too short fails
    // the comparison instead of crashing.
    QCOMPARE(f.fileLines().value(line), text);
    if (!readBack.isEmpty()) {
        auto window = f.open();
        QCOMPARE(stateOf(window.get(), readBack), state);
    }
}

// The dictionary choice is read from line 2 (the record editor's) and stored on line 97.
void TestOpzioni::antiBruteForceString()
{
    OpzioniFixture f;
    auto window = f.open();
    auto* label = child<QLabel>(window.get(), "Lab_string");
    // No empty bar without a caption: the generation's bar shows once a string has been made.
    auto* bar = child<QProgressBar>(window.get(), "Pb2");
    // isHidden rather than isVisible: a bar on a page that is not in front is never visible, yet
    // it counts as hidden only if it was hidden itself.
    QVERIFY(bar->isHidden());
    child<QPushButton>(window.get(), "Sbanti")->click();
    QVERIFY(!bar->isHidden());
    // The generation runs to its end within the click, so the bar is already full here.
    QCOMPARE(bar->value(), bar->maximum());
    const QString generated = label->text();
    // The leading blank is part of the string. It counts towards the 22 to 64 characters and gives
    // two blanks after "=" in the file.
    QVERIFY(generated.startsWith(QLatin1Char(' ')));
    QVERIFY(generated.size() >= 22 && generated.size() <= 64);
    window->close();
    QCOMPARE(f.fileLines().value(89), QStringLiteral("TarvoStringAntiBruteForceAttack = ") + generated);
    auto again = f.open();
    // Equal with its blank included: reading the line back must not trim it.
    QCOMPARE(child<QLabel>(again.get(), "Lab_string")->text(), generated);
}

void TestOpzioni::storedValuesAreClamped_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    // An opening raises a stored 0 to 1, whereas a 0 typed into the same field is stored as 5; see
    // fieldsAreClampedWhenStored_data.
    QTest::newRow("0 minutes shows 1") << 29 << "TarvoOptionsTimeProgramClose = 0"
                                       << "Edit1"
                                       << "1";
    // The seconds have one lower bound, 15, for reading and for storing.
    QTest::newRow("10 seconds shows 15") << 32 << "TarvoOptionsTimeSecondClipboardClear = 10"
                                         << "Edit2"
                                         << "15";
    // An index outside the list is not moved to the nearest level: it leaves the box without a
    // choice, and closing then keeps the 7 in the file.
    QTest::newRow("level out of range: no choice") << 23 << "TarvoCompressionLevelAlgorithm = 7"
                                                   << "Cblevel"
                                                   << "-1";
    QTest::newRow("dictionary from line 2") << 2 << "TarvoPasswordictionaryActive = 1"
                                            << "Cbdiz"
                                            << "1";
}

void TestOpzioni::storedValuesAreClamped()
{
    QFETCH(int, line);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    OpzioniFixture f;
    // Written before open(), because the window takes its values from the file as it opens.
    f.setFileLine(line, stored);
    auto window = f.open();
    QCOMPARE(stateOf(window.get(), control), shown);
    window->close();
    // A choice left empty leaves its line as it was.
    if (shown == QLatin1String("-1"))
        QCOMPARE(f.fileLines().value(line), stored);
}

void TestOpzioni::fieldsAreClampedWhenStored_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    // Zero in either spelling and an empty field are all stored as 5.
    QTest::newRow("minutes 0") << "Edit1"
                               << "0" << 29 << "TarvoOptionsTimeProgramClose = 5";
    QTest::newRow("minutes 00") << "Edit1"
                                << "00" << 29 << "TarvoOptionsTimeProgramClose = 5";
    QTest::newRow("minutes empty") << "Edit1"
                                   << "" << 29 << "TarvoOptionsTimeProgramClose = 5";
    // A valid number is stored as text, not reformatted: the leading zero of "07" stays.
    QTest::newRow("minutes 07 as typed") << "Edit1"
                                         << "07" << 29 << "TarvoOptionsTimeProgramClose = 07";
    // A single 9 is a number the field accepts; it is raised to 15 when it is stored, not while it
    // is being typed.
    QTest::newRow("seconds 9") << "Edit2"
                               << "9" << 32 << "TarvoOptionsTimeSecondClipboardClear = 15";
    QTest::newRow("seconds empty") << "Edit2"
                                   << "" << 32 << "TarvoOptionsTimeSecondClipboardClear = 15";
}

void TestOpzioni::fieldsAreClampedWhenStored()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(int, line);
    QFETCH(QString, text);
    OpzioniFixture f;
    {
        auto window = f.open();
        // An empty typed value makes the action "text:", which clears the field and types nothing.
        act(window.get(), control, QStringLiteral("text:") + typed);
        window->close();
    }
    QCOMPARE(f.fileLines().value(line), text);
}

void TestOpzioni::numberFieldsTakeDigitsOnly()
{
    OpzioniFixture f;
    auto window = f.open();
    for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
        auto* edit = child<QLineEdit>(window.get(), name);
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("a1-b2"));
        // Typing drops the wrong characters one at a time: of "a1-b2" the 1 and the 2 remain.
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QGuiApplication::clipboard()->setText(QStringLiteral("3x"));
        edit->paste();
        // A paste is taken or refused as a whole. "3x" is refused, so the 3 does not arrive and
        // "12" stays.
        QCOMPARE(edit->text(), QStringLiteral("12"));
        edit->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("34"));
        // The control case: with digits alone the paste goes through, so the refusal above was due
        // to the letter.
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("34"));
    }
    // Two digits bound the minutes and the seconds at 99.
    QCOMPARE(child<QLineEdit>(window.get(), "Edit1")->maxLength(), 2);
    QCOMPARE(child<QLineEdit>(window.get(), "Edit2")->maxLength(), 2);
}

void TestOpzioni::dependentControls()
{
    OpzioniFixture f;
    // These three lines start the window with Rb4 chosen, Rb5 not chosen and the temporary list
    // off, so the dependent controls must be disabled without a click.
    f.setFileLine(30, QStringLiteral("TarvoOptionsClipboardClearProgramClose = True"));
    f.setFileLine(31, QStringLiteral("TarvoOptionsTimeClipboardClear = False"));
    f.setFileLine(92, QStringLiteral("TarvoFilePasswordListTemporary = False"));
    auto window = f.open();
    auto* cb1 = child<QCheckBox>(window.get(), "Cb1");
    auto* edit2 = child<QLineEdit>(window.get(), "Edit2");
    auto* cb21 = child<QCheckBox>(window.get(), "Cb21");
    QVERIFY(!cb1->isEnabled());
    QVERIFY(!edit2->isEnabled());
    QVERIFY(!cb21->isEnabled());
    // Cb21 is unchecked as well as disabled while the list it depends on is off.
    QVERIFY(!cb21->isChecked());

    child<QRadioButton>(window.get(), "Rb5")->click();
    // Choosing Rb5 does more than enable Cb1: it checks it too.
    QVERIFY(cb1->isEnabled() && cb1->isChecked() && edit2->isEnabled());
    child<QRadioButton>(window.get(), "Rb4")->click();
    // The way back unchecks Cb1 again, so a disabled box does not keep a hidden choice.
    QVERIFY(!cb1->isEnabled() && !cb1->isChecked() && !edit2->isEnabled());
    child<QCheckBox>(window.get(), "Cb20")->click();
    QVERIFY(cb21->isEnabled());
    window->close();
    QCOMPARE(f.fileLines().value(93), QStringLiteral("TarvoPasswordListTemporaryDelete = False"));
}

// Showing any tab never reads the file again over a change that is not stored yet.
void TestOpzioni::switchingTabsKeepsChanges()
{
    OpzioniFixture f;
    {
        auto window = f.open();
        auto* pages = child<QTabWidget>(window.get(), "PageControl1");
        // Four changes to settings from different groups, none of them in the file yet when the
        // pages are turned below.
        act(window.get(), QStringLiteral("Rb2"), QStringLiteral("click"));
        act(window.get(), QStringLiteral("Cb5"), QStringLiteral("uncheck"));
        act(window.get(), QStringLiteral("Edit3"), QStringLiteral("text:64"));
        act(window.get(), QStringLiteral("Cb17"), QStringLiteral("uncheck"));
        for (int page = 0; page < pages->count(); ++page)
            pages->setCurrentIndex(page);
        // Goes back to a page that has already been shown: a repeated showing must not reload the
        // stored values either.
        pages->setCurrentIndex(TFrmOpzioni::Estensioni);
        QVERIFY(!child<QCheckBox>(window.get(), "Cb5")->isChecked());
        window->close();
    }
    const QStringList lines = f.fileLines();
    QCOMPARE(lines.value(27), QStringLiteral("TarvoOptionsCardClose = True"));
    QCOMPARE(lines.value(37), QStringLiteral("TarvoOptionsFilesCriptyngArchive = False"));
    QCOMPARE(lines.value(24), QStringLiteral("TarvoFileSizeCompression = 64"));
    QCOMPARE(lines.value(90), QStringLiteral("TarvoMasterKeyCardAntiBruteForceAttack = False"));
}

void TestOpzioni::modalStateEndsHoweverClosed_data()
{
    QTest::addColumn<QString>("how");
    // "destroyed" matches none of the branches in the test: the window simply goes out of scope
    // without being closed first.
    for (const char* how : {"SbOk", "SbClose", "Escape", "close", "destroyed"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

void TestOpzioni::modalStateEndsHoweverClosed()
{
    QFETCH(QString, how);
    OpzioniFixture f;
    // Set to true beforehand, so that its return to false can be seen.
    f.Lab_dizio = true;
    {
        auto window = f.open();
        // Opening reports "begin" at once, before the user has done anything.
        QCOMPARE(f.calls, QStringList{QStringLiteral("begin")});
        // A value the store must mend does not stop the modal state from ending.
        child<QLineEdit>(window.get(), "Edit1")->clear();
        if (how.startsWith(QLatin1String("Sb")))
            child<QPushButton>(window.get(), qPrintable(how))->click();
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            window->close();
    }
    // Compared after the block, when the window has been destroyed in every row. The exact list
    // asks for one "end", followed by one "load": closing and then destroying must not report
    // twice.
    QCOMPARE(f.calls, (QStringList{QStringLiteral("begin"), QStringLiteral("end"), QStringLiteral("load")}));
    QVERIFY(!f.Lab_dizio);
    // The cleared minutes are stored as 5 in every row, so leaving by Escape or SbClose stores the
    // options just as SbOk does.
    QCOMPARE(f.fileLines().value(29), QStringLiteral("TarvoOptionsTimeProgramClose = 5"));
    // The empty field is mended silently, with no message box.
    QVERIFY(f.boxes.shown.isEmpty());
}

void TestOpzioni::opensOnDictionariesWhenAsked()
{
    OpzioniFixture f;
    f.Lab_dizio = true;
    auto window = f.open();
    // Lab_dizio is looked at while the window opens: true brings the dictionaries page to the
    // front, false the security page.
    QCOMPARE(child<QTabWidget>(window.get(), "PageControl1")->currentIndex(), int(TFrmOpzioni::Dizionari));
    f.Lab_dizio = false;
    auto plain = f.open();
    QCOMPARE(child<QTabWidget>(plain.get(), "PageControl1")->currentIndex(), int(TFrmOpzioni::Sicurezza));
}

void TestOpzioni::restoreButtons_data()
{
    // The index in the component list: 0 is the group tree, 1 the record list, 2 the panels, and
    // -1 no choice.
    QTest::addColumn<int>("component");
    QTest::addColumn<bool>("colours");
    QTest::addColumn<bool>("fonts");
    QTest::addColumn<QList<int>>("changed"); // lines restored to the template; the others keep the preset

    QTest::newRow("group tree, both") << 0 << true << true << QList<int>{47, 51, 52, 53, 54};
    QTest::newRow("group tree, colours only") << 0 << true << false << QList<int>{47};
    QTest::newRow("record list, fonts only") << 1 << false << true << QList<int>{59, 60, 61, 62};
    QTest::newRow("record list, both") << 1 << true << true << QList<int>{55, 59, 60, 61, 62};
    // The panels have just a colour, and it is restored even with both boxes unchecked.
    QTest::newRow("panels, neither box") << 2 << false << false << QList<int>{63};
    // With nothing chosen the button changes no line, although both boxes are checked.
    QTest::newRow("no component") << -1 << true << true << QList<int>{};
}

void TestOpzioni::restoreButtons()
{
    QFETCH(int, component);
    QFETCH(bool, colours);
    QFETCH(bool, fonts);
    QFETCH(QList<int>, changed);
    OpzioniFixture f;
    // Every appearance line away from its default.
    const QHash<int, QString> preset{
        {47, "Listgroupcolor = 255"},
        {48, "Listgroupfont = Serif"},
        {50, "ListgroupfontSize = 12"},
        {51, "ListgroupfontStyle(fsBold) = False"},
        {52, "ListgroupfontStyle(fsItalic) = True"},
        {53, "ListgroupfontStyle(fsUnderline) = True"},
        {54, "ListgroupfontStyle(fsStrikeOut) = True"},
        {55, "Listpasswcolor = 255"},
        {58, "ListpasswfontSize = 12"},
        {59, "ListpasswfontStyle(fsBold) = True"},
        {60, "ListpasswfontStyle(fsItalic) = True"},
        {61, "ListpasswfontStyle(fsUnderline) = True"},
        {62, "ListpasswfontStyle(fsStrikeOut) = True"},
        {63, "WorkBlockPanelsColor = 0"},
    };
    for (auto it = preset.begin(); it != preset.end(); ++it)
        f.setFileLine(it.key(), it.value());
    const QHash<int, QString> restored{
        {47, "Listgroupcolor = 16777215"},
        {51, "ListgroupfontStyle(fsBold) = True"},
        {52, "ListgroupfontStyle(fsItalic) = False"},
        {53, "ListgroupfontStyle(fsUnderline) = False"},
        {54, "ListgroupfontStyle(fsStrikeOut) = False"},
        {55, "Listpasswcolor = 16777215"},
        {59, "ListpasswfontStyle(fsBold) = False"},
        {60, "ListpasswfontStyle(fsItalic) = False"},
        {61, "ListpasswfontStyle(fsUnderline) = False"},
        {62, "ListpasswfontStyle(fsStrikeOut) = False"},
        {63, "WorkBlockPanelsColor = -16777194"},
    };
    {
        auto window = f.open();
        // The component is chosen and both boxes are set before SbRip is pressed, since the button
        // works on the state it finds.
        child<QComboBox>(window.get(), "Cbcol")->setCurrentIndex(component);
        act(window.get(), QStringLiteral("Cb10"), colours ? QStringLiteral("check") : QStringLiteral("uncheck"));
        act(window.get(), QStringLiteral("Cb11"), fonts ? QStringLiteral("check") : QStringLiteral("uncheck"));
        child<QPushButton>(window.get(), "SbRip")->click();
        window->close();
    }
    const QStringList lines = f.fileLines();
    for (auto it = preset.begin(); it != preset.end(); ++it) {
        const QString expected = changed.contains(it.key()) ? restored.value(it.key()) : it.value();
        QCOMPARE(lines.value(it.key()), expected);
    }
}

void TestOpzioni::colourAndFontButtons()
{
    OpzioniFixture f;
    {
        auto window = f.open();
        auto* components = child<QComboBox>(window.get(), "Cbcol");
        components->setCurrentIndex(2);
        // Stored with blue in the high byte and red in the low one: 0x10, 0x20, 0x30 become
        // 0x302010, which is 3153936.
        f.colorAnswer = QColor(0x10, 0x20, 0x30);
        child<QPushButton>(window.get(), "SbCol")->click();
        components->setCurrentIndex(1);
        f.fontAnswer = FontChoice{QStringLiteral("DejaVu Sans"), 11, true, false, true, false};
        child<QPushButton>(window.get(), "SbFont")->click();
        // A cancelled dialog writes nothing.
        f.colorAnswer.reset();
        child<QPushButton>(window.get(), "SbCol")->click();
        window->close();
    }
    const QStringList lines = f.fileLines();
    QCOMPARE(lines.value(63), QStringLiteral("WorkBlockPanelsColor = 3153936"));
    QCOMPARE(lines.value(55), QStringLiteral("Listpasswcolor = 16777215"));
    QCOMPARE(lines.mid(56, 7), (QStringList{
                                   "Listpasswfont = DejaVu Sans",
                                   "ListpasswfontColor = 0",
                                   "ListpasswfontSize = 11",
                                   "ListpasswfontStyle(fsBold) = True",
                                   "ListpasswfontStyle(fsItalic) = False",
                                   "ListpasswfontStyle(fsUnderline) = True",
                                   "ListpasswfontStyle(fsStrikeOut) = False",
                               }));
    // The way back from the stored number must give the same colour, with red and blue not
    // exchanged.
    QCOMPARE(optionColorToQColor(3153936), QColor(0x10, 0x20, 0x30));
}

namespace {

// The colour in the middle of a combo item's picture.
QColor swatchColour(QComboBox* box, int index)
{
    // A point in the middle is not affected by an outline around the picture. An item without a
    // picture gives an invalid colour, which fails the comparison.
    return box->itemIcon(index).pixmap(16, 16).toImage().pixelColor(8, 8);
}

} // namespace

// Each component of the list shows the colour its options line holds (0x00BBGGRR), and a chosen colour
// at once; with none chosen the list shows its hint.
void TestOpzioni::componentsShowTheirColours()
{
    OpzioniFixture f;
    // 255 is 0x0000FF, which is red in this byte order; 65280 is green and 16711680 is blue. Red
    // and blue would change places if the bytes were read as RGB.
    f.setFileLine(47, QStringLiteral("Listgroupcolor = 255"));
    f.setFileLine(55, QStringLiteral("Listpasswcolor = 65280"));
    f.setFileLine(63, QStringLiteral("WorkBlockPanelsColor = 16711680"));
    auto window = f.open();
    auto* components = child<QComboBox>(window.get(), "Cbcol");
    QCOMPARE(components->currentIndex(), -1);
    QCOMPARE(components->placeholderText(), QStringLiteral("Selezionare componenti"));
    const QStringList texts{"Lista gruppi password", "Lista password", "Pannelli area di lavoro"};
    const QList<QColor> colours{QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(components->itemText(i), texts[i]);
        QCOMPARE(swatchColour(components, i), colours[i]);
    }

    components->setCurrentIndex(1);
    f.colorAnswer = QColor(0x10, 0x20, 0x30);
    child<QPushButton>(window.get(), "SbCol")->click();
    // Checked while the window is still open: the picture follows the chosen colour without a new
    // reading of the file.
    QCOMPARE(swatchColour(components, 1), QColor(0x10, 0x20, 0x30));
    // Restoring gives the record list white again.
    child<QPushButton>(window.get(), "SbRip")->click();
    QCOMPARE(swatchColour(components, 1), QColor(255, 255, 255));
    // The first item keeps its red, so restoring acts on the chosen component alone.
    QCOMPARE(swatchColour(components, 0), QColor(255, 0, 0));
    window->close();
}

void TestOpzioni::shortcutPlacesAreListed()
{
    OpzioniFixture f;
    auto window = f.open();
    auto* places = child<QComboBox>(window.get(), "Cbox1");
    // No place is chosen at the start. That matters because a chosen place leads to a shortcut
    // being written when the window is confirmed.
    QCOMPARE(places->currentIndex(), -1);
    const QStringList texts{"Desktop", "Documenti", "Programmi", "Menu Start", "Esecuzione automatica"};
    QCOMPARE(places->count(), texts.size());
    for (int i = 0; i < places->count(); ++i) {
        QCOMPARE(places->itemText(i), texts[i]);
        QVERIFY2(!places->itemIcon(i).isNull(), qPrintable(texts[i]));
    }
    window->close();
}

// A long caption wraps beside its button; clicking it clicks the button, and it is disabled with it.
void TestOpzioni::wrappedCaptionsActForTheirButtons()
{
    OpzioniFixture f;
    auto window = f.open();
    // The page is brought to the front first, so that the captions are laid out and visible when
    // the mouse clicks reach them.
    child<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(TFrmOpzioni::Cifratura);
    auto* cb20 = child<QCheckBox>(window.get(), "Cb20");
    auto* cb21 = child<QCheckBox>(window.get(), "Cb21");
    auto* caption20 = child<QLabel>(window.get(), "Cb20Caption");
    auto* caption21 = child<QLabel>(window.get(), "Cb21Caption");
    QCOMPARE(caption20->text(),
             QStringLiteral("Crea una lista temporanea e protetta delle password da memorizzare in archivio"));
    // The text stands in a separate label, so the box carries it as its accessible name; a screen
    // reader would otherwise find a box without a name.
    QCOMPARE(cb20->accessibleName(), caption20->text());
    QVERIFY(caption21->wordWrap());
    QVERIFY(cb20->isChecked() && cb21->isEnabled() && caption21->isEnabled());

    // One click on the caption must have the full effect of a click on the box: Cb20 goes off,
    // Cb21 is disabled and unchecked, and the caption of Cb21 is greyed with it.
    QTest::mouseClick(caption20, Qt::LeftButton);
    QVERIFY(!cb20->isChecked());
    QVERIFY(!cb21->isEnabled() && !cb21->isChecked());
    QVERIFY(!caption21->isEnabled());
    // A click on a disabled caption must not reach the disabled box behind it.
    QTest::mouseClick(caption21, Qt::LeftButton);
    QVERIFY(!cb21->isChecked());
    QTest::mouseClick(caption20, Qt::LeftButton);
    QVERIFY(cb20->isChecked() && cb21->isEnabled() && caption21->isEnabled());

    child<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(TFrmOpzioni::Memoria);
    child<QRadioButton>(window.get(), "Rb4")->click();
    // Choosing Rb5 through its caption must also enable the controls that depend on it, as the
    // direct click in dependentControls does.
    QTest::mouseClick(child<QLabel>(window.get(), "Rb5Caption"), Qt::LeftButton);
    QVERIFY(child<QRadioButton>(window.get(), "Rb5")->isChecked());
    QVERIFY(child<QCheckBox>(window.get(), "Cb1")->isEnabled());
    QVERIFY(child<QLineEdit>(window.get(), "Edit2")->isEnabled());
    window->close();
}

// "Rapporto:" stands only beside a report.
void TestOpzioni::reportRowsShowWithTheirReports()
{
    OpzioniFixture f;
    auto window = f.open();
    child<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(TFrmOpzioni::Dizionari);
    // isVisible is also false for a label on a page that is not in front, which is why the
    // dictionaries page is chosen first.
    auto shown = [&](const char* name) { return child<QLabel>(window.get(), name)->isVisible(); };
    QVERIFY(!shown("Label11") && !shown("Lab_vol") && !shown("Label12") && !shown("Lab_pre"));

    auto* field = child<QLineEdit>(window.get(), "EdRic");
    QTest::keyClicks(field, QStringLiteral("zefiro"));
    // Typing brings up the first report alone; the second one waits for the search button.
    QVERIFY(shown("Label11") && shown("Lab_vol"));
    QVERIFY(!shown("Label12") && !shown("Lab_pre"));
    child<QPushButton>(window.get(), "SbRic")->click();
    QVERIFY(shown("Label12") && shown("Lab_pre"));
    QCOMPARE(child<QLabel>(window.get(), "Lab_pre")->text(),
             QStringLiteral("Il vocabolo selezionato non è presente nel dizionario"));

    field->clear();
    // Emptying the field takes both reports away, including the result of the search already made.
    QVERIFY(!shown("Label11") && !shown("Lab_vol") && !shown("Label12") && !shown("Lab_pre"));
    window->close();
}

void TestOpzioni::programShortcut_data()
{
    // The index of the place in the list, in the order that shortcutPlacesAreListed checks.
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("file"); // below the temporary home
    QTest::newRow("Desktop") << 0 << QStringLiteral("Scrivania/tarvonel-ombrisca.desktop");
    QTest::newRow("Documenti") << 1 << QStringLiteral("Documenti/tarvonel-ombrisca.desktop");
    QTest::newRow("Programmi") << 2 << QStringLiteral("dati/applications/tarvonel-ombrisca.desktop");
    // The same file as for the row above: both places lead to the applications folder.
    QTest::newRow("Menu Start") << 3 << QStringLiteral("dati/applications/tarvonel-ombrisca.desktop");
    QTest::newRow("Esecuzione automatica") << 4 << QStringLiteral("config/autostart/tarvonel-ombrisca.desktop");
}

void TestOpzioni::programShortcut()
{
    QFETCH(int, place);
    QFETCH(QString, file);
    // The user's folders as the desktop names them, in a home of the test's own.
    QTemporaryDir home;
    // qgetenv gives a null array for a variable that is not set, which differs from one that is
    // set but empty. The restoring below relies on this to unset a variable again.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Must be in place before fromEnvironment() is called: the desktop and documents folders have
    // their Italian names from this file alone.
    writeText(home.filePath(QStringLiteral("config/user-dirs.dirs")),
              QStringLiteral("XDG_DESKTOP_DIR=\"$HOME/Scrivania\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n"));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("dati")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    // The changed environment is needed for this one call. The old values come back right after
    // it, so that the rest of the test and the tools it starts do not run with the temporary home.
    const desktop::XdgFolders folders = desktop::XdgFolders::fromEnvironment();
    qputenv("HOME", oldHome);
    oldData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", oldData);
    oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);

    OpzioniFixture f;
    {
        // The window is built by hand here, not through f.open(), because the folders in its host
        // have to be replaced first.
        OpzioniHost host = f.host();
        host.folders = folders;
        TFrmOpzioni window(host);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* places = child<QComboBox>(&window, "Cbox1");
        QCOMPARE(places->currentIndex(), -1);
        QCOMPARE(places->count(), 5);
        places->setCurrentIndex(place);
        // The choice must stay on show after it is made, so that the user can see what SbOk will
        // act on.
        QCOMPARE(places->currentIndex(), place);
        child<QPushButton>(&window, "SbOk")->click();
    }
    const QString shortcut = home.filePath(file);
    QVERIFY2(QFile::exists(shortcut), qPrintable(shortcut));
    // The line breaks on both sides make the whole line count: a longer key ending in "Name=" or a
    // longer value would not match.
    QVERIFY(readText(shortcut).contains(QStringLiteral("\nName=Tarvonel Ombrisca\n")));
    QVERIFY(readText(shortcut).contains(QStringLiteral("\nExec=\"/opt/Tarvonel/Tarvonel\"\n")));
    QVERIFY(f.boxTexts().isEmpty());
    // Without the tool just this extra check is left out; the rest of the row still counts.
    if (hasTool("desktop-file-validate")) {
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {shortcut});
        QVERIFY(validate.waitForFinished());
        QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
    }
    // Without a place, closing writes no shortcut.
    OpzioniFixture g;
    auto window = g.open();
    child<QPushButton>(window.get(), "SbClose")->click();
    // A folder that was never made and one that is empty are equally good proof that no shortcut
    // was written.
    QVERIFY(!QDir(g.folders().desktopDir).exists() || QDir(g.folders().desktopDir).isEmpty());
}

void TestOpzioni::associations()
{
    // The whole case is skipped without them, because the query further down depends on the MIME
    // database that update-mime-database builds.
    if (!hasTool("update-mime-database") || !hasTool("xdg-mime") || !hasTool("desktop-file-validate"))
        QSKIP("the desktop's MIME tools are not installed");
    OpzioniFixture f;
    const desktop::XdgFolders folders = f.folders();
    // Files of others in the same folders, which removal must leave as they are.
    const QString otherEntry = folders.dataHome + QStringLiteral("/applications/other.desktop");
    writeText(otherEntry, QStringLiteral("[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n"));
    const QString mimeApps = folders.configHome + QStringLiteral("/mimeapps.list");
    writeText(mimeApps, QStringLiteral("[Default Applications]\ntext/plain=other.desktop\n"));

    // A second object over the same folders and program path, used to look at the result from
    // outside the window.
    desktop::Associations shell(folders, f.executablePath);
    {
        auto window = f.open();
        child<QPushButton>(window.get(), "Sbas")->click();
        // One box for the two file types together, not one for each.
        QCOMPARE(f.boxTexts(), QStringList{QStringLiteral(
                                   "Associazione avvenuta con successo, la shell di windows è stata aggiornata!")});
        QCOMPARE(window->AssociationFlagEncrypted(), QStringLiteral("1"));
        QCOMPARE(window->AssociationFlagCard(), QStringLiteral("1"));
        // Once made, associating again does nothing and says nothing.
        child<QPushButton>(window.get(), "Sbas")->click();
        // Still one: the second press added no box.
        QCOMPARE(f.boxes.shown.size(), 1);
        window->close();
    }
    QCOMPARE(f.fileLines().value(39), QStringLiteral("TarvoopziExstensionShellDouble1 = True"));
    QCOMPARE(f.fileLines().value(40), QStringLiteral("TarvoopziExstensionShellDouble2 = True"));
    for (const desktop::FileType& type : {desktop::cardFileType(), desktop::encryptedFileType()}) {
        QVERIFY(shell.isRegistered(type));
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {shell.desktopEntryPath(type)});
        QVERIFY(validate.waitForFinished());
        QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
    }

    // The desktop now knows the card type by its extension.
    const QString card = f.programDir.filePath(QStringLiteral("prova.ovn"));
    // The content says nothing about the type, so the answer can come from the extension alone.
    writeText(card, QStringLiteral("x"));
    QProcess query;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool runs as a separate process and has to be pointed at the temporary folders, or it
    // would ask the user's own database.
    env.insert(QStringLiteral("XDG_DATA_HOME"), folders.dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.configHome);
    // Makes xdg-mime take its generic way instead of handing the question to the tool of the
    // running desktop.
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
    query.setProcessEnvironment(env);
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), card});
    QVERIFY(query.waitForFinished());
    // The tool ends its answer with a line break, which trimmed() removes.
    QCOMPARE(QString::fromUtf8(query.readAllStandardOutput()).trimmed(), desktop::cardFileType().mimeType);

    {
        // A new window, so the removal has to work from what the file and the folders hold, not
        // from what an earlier window remembered.
        auto window = f.open();
        child<QPushButton>(window.get(), "SbRim")->click();
        // The last box, since the one from the association is still in the list.
        QCOMPARE(f.boxTexts().last(),
                 QStringLiteral("Rimozione avvenuta con successo: la shell di windows è stata aggiornata!"));
        window->close();
    }
    for (const desktop::FileType& type : {desktop::cardFileType(), desktop::encryptedFileType()}) {
        // Both files of a type must go: the desktop entry that names the program and the package
        // that declares the type.
        QVERIFY(!QFile::exists(shell.desktopEntryPath(type)));
        QVERIFY(!QFile::exists(shell.mimePackagePath(type)));
    }
    QVERIFY(QFile::exists(otherEntry));
    // The entry of another program must still be there after the association and after its
    // removal.
    QVERIFY(readText(mimeApps).contains(QStringLiteral("text/plain=other.desktop")));
    QCOMPARE(f.fileLines().value(40), QStringLiteral("TarvoopziExstensionShellDouble2 = False"));
}

void TestOpzioni::associationLeavesForeignTypeAlone()
{
    OpzioniFixture f;
    const desktop::XdgFolders folders = f.folders();
    // Another package already claims *.ovn in the same data folder before the association is
    // tried.
    const QString foreign = folders.dataHome + QStringLiteral("/mime/packages/other-cards.xml");
    const QString foreignText =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"application/x-other-card\">\n"
                       "    <comment>Other card</comment>\n"
                       "    <glob pattern=\"*.ovn\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n");
    writeText(foreign, foreignText);
    auto window = f.open();
    // Cb5 is switched off so that the outcome rests on the card type, whose extension is taken.
    child<QCheckBox>(window.get(), "Cb5")->setChecked(false);
    child<QPushButton>(window.get(), "Sbas")->click();
    QCOMPARE(f.boxTexts(), QStringList{QStringLiteral("Impossibile eseguire l'operazione!")});
    QCOMPARE(window->AssociationFlagCard(), QStringLiteral("0"));
    // The other package must keep its text exactly, not merely continue to exist.
    QCOMPARE(readText(foreign), foreignText);
    desktop::Associations shell(folders, f.executablePath);
    QVERIFY(!shell.isRegistered(desktop::cardFileType()));
    // A refused association leaves no desktop entry behind, so nothing is half registered.
    QVERIFY(!QFile::exists(shell.desktopEntryPath(desktop::cardFileType())));
}

void TestOpzioni::execQuoting()
{
    if (!hasTool("desktop-file-validate"))
        QSKIP("desktop-file-validate is not installed");
    OpzioniFixture f;
    // The path holds the characters that need care in an Exec line: a blank, a dollar sign, double
    // quotes and a percent sign.
    f.executablePath = QStringLiteral("/opt/a b/$HOME/\"q\"/100%/Tarvonel");
    {
        auto window = f.open();
        child<QCheckBox>(window.get(), "Cb5")->setChecked(false);
        child<QPushButton>(window.get(), "Sbas")->click();
        window->close();
    }
    desktop::Associations shell(f.folders(), f.executablePath);
    const QString entry = shell.desktopEntryPath(desktop::cardFileType());
    QString exec;
    for (const QString& line : readText(entry).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Exec=")))
            exec = line;
    }
    // Two rules apply one after the other. Quoting an argument puts a backslash before $ and the
    // double quote, and the file format then doubles that backslash, so $HOME becomes \$HOME and
    // then \\$HOME. A percent sign in the path is doubled so that it is not read as a field code,
    // while the real code %f stands outside the quotes with a single one.
    QCOMPARE(exec, QStringLiteral(R"(Exec="/opt/a b/\\$HOME/\\"q\\"/100%%/Tarvonel" %f)"));
    // The validator reads the entry independently, so the expected text above is also checked
    // against the format itself.
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY(validate.waitForFinished());
    QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
}

void TestOpzioni::texts_data()
{
    QTest::addColumn<QString>("control"); // "" for the window title, "tab N" for a tab caption
    QTest::addColumn<QString>("italian");
    QTest::addColumn<QString>("translated");
    // The translated texts carry a number for each caption, so a mix-up of two captions shows up,
    // and an accented letter, so a wrong decoding does too.
    QTest::newRow("title") << "" << QStringLiteral("Opzioni del programma...") << QStringLiteral("L459 è");
    QTest::newRow("first tab") << "tab 0"
                               << "Sicurezza" << QStringLiteral("L462 è");
    QTest::newRow("last tab") << "tab 6"
                              << "Dizionari" << QStringLiteral("L468 è");
    // The closing dots are still there in the translated caption, as is the colon of the next row.
    QTest::newRow("radio with dots") << "Rb1"
                                     << "Blocca scheda..." << QStringLiteral("L471 è...");
    QTest::newRow("label with colon") << "Label1"
                                      << "Dopo il seguente numero di minuti:" << QStringLiteral("L476 è:");
    // The shortcut letter moves: it is the second letter in Italian and the first in the
    // translation.
    QTest::newRow("search button") << "SbRic"
                                   << "R&icerca" << QStringLiteral("&L562 è");
    QTest::newRow("wrapped check box")
        << "Cb21Caption"
        << "Cancella immediatamente la password dalla lista quando viene memorizzata in archivio"
        << QStringLiteral("L557 è");
    // For a combo box the test compares the text of its first item.
    QTest::newRow("level item") << "Cbackup"
                                << "Massimo" << QStringLiteral("L352 è");
}

void TestOpzioni::texts()
{
    QFETCH(QString, control);
    QFETCH(QString, italian);
    QFETCH(QString, translated);
    REQUIRE_FIXTURE_KEY();
    // Each pass has a fixture of its own, so the pass without a pack cannot see a table loaded by
    // the other.
    for (bool pack : {false, true}) {
        OpzioniFixture f;
        if (pack) {
            // The pack has to lie in the program folder before load() is called with that folder.
            QVERIFY(QFile::copy(testing::languageFixtureDir() + QStringLiteral("/Relabel.pkg"),
                                f.programDir.filePath(QStringLiteral("Relabel.pkg"))));
            // The name is set before loading and matches the file name of the pack without its
            // ending.
            f.language.setName(QStringLiteral("Relabel"));
            QCOMPARE(f.language.load(f.programDir.path()).outcome, LanguageTable::Outcome::Relabel);
        }
        // Opened after the language has been loaded, so that its captions can come from the pack.
        auto window = f.open();
        QString shown;
        if (control.isEmpty())
            shown = window->windowTitle();
        else if (control.startsWith(QLatin1String("tab ")))
            shown = child<QTabWidget>(window.get(), "PageControl1")->tabText(control.mid(4).toInt());
        else if (auto* box = window->findChild<QComboBox*>(control))
            shown = box->itemText(0);
        else if (auto* label = window->findChild<QLabel*>(control))
            shown = label->text();
        else
            shown = child<QAbstractButton>(window.get(), qPrintable(control))->text();
        // One expected text per pass: the Italian one without a pack, the translated one with it.
        QCOMPARE(shown, pack ? translated : italian);
    }
}

void TestOpzioni::screenshots()
{
    OpzioniFixture f;
    auto window = f.open();
    auto* pages = child<QTabWidget>(window.get(), "PageControl1");
    // The build folder is a macro holding a string literal, which the compiler joins with the
    // folder name.
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots");
    QDir().mkpath(dir);
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        // Lets the pending layout and paint events of the new page run before the window is
        // grabbed.
        QApplication::processEvents();
        // Numbered from 1, with the tab's caption in the name: the first page becomes
        // opzioni-1-Sicurezza.png.
        const QString name = QStringLiteral("%1/opzioni-%2-%3.png").arg(dir).arg(page + 1).arg(pages->tabText(page));
        QVERIFY(window->grab().save(name));
    }
}

QTEST_MAIN(TestOpzioni)
#include "TestOpzioni.moc"
