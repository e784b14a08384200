/*
 * Drives a real TFrmGruppi dialog through its buttons and keys, and checks the texts it shows, the
 * name and icon it hands back and the filtering of its name field. A test builds an EditorFixture,
 * which puts fake sounds and message boxes behind the dialog and logs its calls to the host.
 * open() queues a lambda and then blocks in AskGroup(), so the lambda works on the dialog from
 * within its event loop. The returned choice, the log, the recorded boxes and the picker count can
 * then be checked once open() is back.
 */
#include "GroupTestSupport.h"
#include "records/Gruppi.h"
#include "ui/FieldBalloonTestUtil.h"
#include "ui/Icons.h"
#include "appdata/LanguageFakes.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/OptionsFile.h"
#include "appdata/Sounds.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;
using Mode = TFrmGruppi::Mode;

namespace {

// QVERIFY returns from the function it stands in, so a failed save marks the test as failed but
// the caller carries on with its next line.
void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots");
    // mkpath() also succeeds when the directory is already there. Its result is not looked at: a
    // directory that could not be made shows up as a failed save() below.
    QDir().mkpath(dir);
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Member order matters here. sounds and messages are built from references to the members above
// them, and optionsFile needs the path of dir. editor comes last, so it is destroyed first, while
// the things its host was given still exist.
struct EditorFixture
{
    LanguageTable language;
    testing::FakeOptions options;
    testing::FakeSoundPlayer player;
    testing::FakeMessageBoxes boxes;
    EventSounds sounds{options.reader(), player};
    StandardMessages messages{language, boxes, sounds};
    QTemporaryDir dir;
    OptionsFile optionsFile{dir.path()};
    QStringList log;
    int pickerCalls = 0;
    // Stays empty unless a test sets it; the fake picker then hands back nothing.
    std::optional<int> pickedIcon;
    CardData card = groupFixture();
    std::unique_ptr<TFrmGruppi> editor;

    // The callbacks capture this, so the fixture has to stay where it was built for as long as the
    // editor lives. The log they fill shows the order of the calls as well as their presence.
    EditorFixture()
    {
        CardDialogHost host{language, messages, optionsFile};
        host.beginModalDialog = [this] { log << QStringLiteral("begin"); };
        host.endModalDialog = [this] { log << QStringLiteral("end"); };
        host.showHelp = [this](int context) { log << QStringLiteral("help %1").arg(context); };
        editor = std::make_unique<TFrmGruppi>(host);
        editor->SetIconPicker([this](QWidget*) {
            ++pickerCalls;
            return pickedIcon;
        });
    }

    // Opens the editor and runs `inside` while it is shown; `inside` closes it (or the test fails
    // on the time-out by closing it itself).
    std::optional<TFrmGruppi::Choice> open(Mode mode, int group, const std::function<void()>& inside)
    {
        // Queued before AskGroup() blocks, so it fires once the dialog's own event loop runs. A
        // failed QCOMPARE in `inside` returns from that lambda alone; the dialog would then stay
        // open and hang the run, hence the visibility check and the queued reject().
        QTimer::singleShot(0, editor.get(), [this, inside] {
            inside();
            if (editor->isVisible())
                QTimer::singleShot(0, editor.get(), [this] { editor->reject(); });
        });
        return editor->AskGroup(mode, card, group);
    }

    QLineEdit* field() const { return editor->NameField(); }
    // The lookups go by object name, so the names used in the tests must match those the editor
    // gives its children. label() reads the text straight from the result and needs the label to
    // exist.
    QPushButton* button(const char* name) const { return editor->findChild<QPushButton*>(QLatin1String(name)); }
    QString label(const char* name) const { return editor->findChild<QLabel*>(QLatin1String(name))->text(); }
};

} // namespace

// Qt Test runs the private slots as tests. A slot with a matching _data partner runs once per row
// of that table, and the fixture is a local of the test body, so rows share no editor state.
class TestGruppi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textsByMode_data();
    void textsByMode();
    void otherLanguage();
    void okGivesTheNameAndIcon_data();
    void okGivesTheNameAndIcon();
    void emptyNameIsRefused();
    void enterAndEscape();
    void renameStartsFromTheGroup();
    void searchButton_data();
    void searchButton();
    void nameFieldKeepsNoControlCharacters_data();
    void nameFieldKeepsNoControlCharacters();
    void firstLetterBecomesCapitalKeepingTheCaret();
    void nameFieldShowsItsTypingHint();
};

void TestGruppi::initTestCase()
{
    icons::ensureIconTheme();
}

void TestGruppi::textsByMode_data()
{
    // The mode travels through the table as an int and is cast back to Mode in the test. The help
    // column is the context number expected in the log when the help button is pressed.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("subheading");
    QTest::addColumn<QString>("fieldLabel");
    QTest::addColumn<int>("help");
    QTest::newRow("new group") << int(Mode::NewGroup) << "Crea nuovo gruppo..."
                               << "Crea gruppo"
                               << "Crea un nuovo gruppo"
                               << "Digitare nominativo per questo gruppo" << 24;
    QTest::newRow("new subgroup") << int(Mode::NewSubgroup) << "Crea nuovo sottogruppo..."
                                  << "Crea sottogruppo"
                                  << "Crea un nuovo sottogruppo"
                                  << "Digitare nominativo per questo sottogruppo" << 25;
    QTest::newRow("rename") << int(Mode::Rename) << "Modifica gruppo..."
                            << "Modifica nominativo"
                            << "Modifica nominativo al gruppo"
                            << "Digitare nominativo per questo gruppo" << 26;
}

void TestGruppi::textsByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(QString, heading);
    QFETCH(QString, subheading);
    QFETCH(QString, fieldLabel);
    QFETCH(int, help);

    EditorFixture f;
    const auto result = f.open(Mode(mode), 1, [&] {
        QCOMPARE(f.editor->windowTitle(), caption);
        QCOMPARE(f.label("Label20"), heading);
        QCOMPARE(f.label("Label21"), subheading);
        QCOMPARE(f.label("Label1"), fieldLabel);
        QCOMPARE(f.label("Label2"), QStringLiteral("Opzioni d'inserimento:"));
        QCOMPARE(f.label("Label3"), QStringLiteral("Associa icona:"));
        QCOMPARE(f.label("Label4"), QStringLiteral("Nominativo in archivio"));
        QCOMPARE(f.button("SbClose")->text(), QStringLiteral("&Chiudi"));
        QCOMPARE(f.editor->findChild<QToolButton*>(QStringLiteral("SbVedi"))->toolTip(),
                 QStringLiteral("Cerca nominativo"));
        // Plain text format keeps a label from reading its text as markup, so a character such as
        // < in a translated text appears as it is.
        for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label20", "Label21"})
            QCOMPARE(f.editor->findChild<QLabel*>(QLatin1String(name))->textFormat(), Qt::PlainText);
        // beginModalDialog has already run by the time the dialog is on screen, and endModalDialog
        // has not.
        QCOMPARE(f.log, QStringList{"begin"});
        f.button("SbHelp")->click();
        // A rename opens with the group's name in the field and setText() replaces it whole. The
        // other modes start empty and are typed into.
        if (Mode(mode) == Mode::Rename)
            f.field()->setText(QStringLiteral("Nuovo nome"));
        else
            QTest::keyClicks(f.field(), QStringLiteral("nuovo gruppo"));
        // The row name becomes part of the file name, with blanks turned into hyphens: "new group"
        // gives gruppi-new-group.png.
        saveScreenshot(f.editor.get(),
                       QStringLiteral("gruppi-%1").arg(QString(QTest::currentDataTag()).replace(' ', '-')));
        f.button("SbClose")->click();
    });
    // Leaving by SbClose hands back no choice, although a name stood in the field.
    QVERIFY(!result);
    QCOMPARE(f.log, (QStringList{"begin", QStringLiteral("help %1").arg(help), "end"}));
    // Hiding empties the field.
    QVERIFY(f.field()->text().isEmpty());
}

void TestGruppi::otherLanguage()
{
    REQUIRE_FIXTURE_KEY();
    EditorFixture f;
    f.language.setName(QStringLiteral("Relabel"));
    // The fixture built the editor before this load, so the texts below can only match if the
    // editor takes them from the table when it opens, not when it is constructed.
    QCOMPARE(f.language.load(testing::languageFixtureDir()).outcome, LanguageTable::Outcome::Relabel);
    f.open(Mode::NewSubgroup, 1, [&] {
        QCOMPARE(f.editor->windowTitle(), QString::fromUtf8("L190 è..."));
        QCOMPARE(f.label("Label20"), QString::fromUtf8("L189 è"));
        QCOMPARE(f.label("Label3"), QString::fromUtf8("L423 è:"));
        QCOMPARE(f.button("SbHelp")->text(), QString::fromUtf8("L232 è"));
        saveScreenshot(f.editor.get(), QStringLiteral("gruppi-other-language"));
    });
    // Second opening of the same editor in another mode: the caption must follow the mode and not
    // keep the one from before.
    f.open(Mode::Rename, 1, [&] { QCOMPARE(f.editor->windowTitle(), QString::fromUtf8("L422 è...")); });
}

void TestGruppi::okGivesTheNameAndIcon_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pick");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("icon");
    // 97 is what a new group gets when no icon is picked. A rename without a pick keeps the
    // group's own icon, which is 10 for group 1 of the fixture card. Typing x after its name A
    // gives "Ax"; the x stays small because it is not the first letter.
    QTest::newRow("new group, default icon") << int(Mode::NewGroup) << "banca" << false << "Banca" << 97;
    QTest::newRow("new group, icon chosen") << int(Mode::NewGroup) << "banca" << true << "Banca" << 42;
    QTest::newRow("new subgroup, icon chosen") << int(Mode::NewSubgroup) << "conti" << true << "Conti" << 42;
    QTest::newRow("rename keeps the group's icon") << int(Mode::Rename) << "x" << false << "Ax" << 10;
    QTest::newRow("rename, icon chosen") << int(Mode::Rename) << "x" << true << "Ax" << 42;
}

void TestGruppi::okGivesTheNameAndIcon()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(bool, pick);
    QFETCH(QString, name);
    QFETCH(int, icon);

    EditorFixture f;
    // Set for the rows without a pick too: they show that an icon waiting in the picker has no
    // effect until SbIco is pressed.
    f.pickedIcon = 42;
    const auto result = f.open(Mode(mode), 1, [&] {
        // A rename shows the group's name selected; typing after it appends.
        QTest::keyClick(f.field(), Qt::Key_End);
        QTest::keyClicks(f.field(), typed);
        if (pick)
            f.editor->findChild<QToolButton*>(QStringLiteral("SbIco"))->click();
        QCOMPARE(f.editor->ChosenIcon(), icon);
        f.button("SbOk")->click();
    });
    // Must come before the two comparisons below, since reading through an empty optional is
    // undefined.
    QVERIFY(result);
    QCOMPARE(result->name, name);
    QCOMPARE(result->icon, icon);
    QCOMPARE(f.pickerCalls, pick ? 1 : 0);
    QVERIFY(f.boxes.shown.isEmpty());
}

void TestGruppi::emptyNameIsRefused()
{
    EditorFixture f;
    const auto result = f.open(Mode::NewGroup, 1, [&] {
        f.button("SbOk")->click();
        QVERIFY(f.editor->isVisible());
        // The fake records the box and returns, so the test goes on at once. The size is checked
        // before element 0 is read.
        QCOMPARE(f.boxes.shown.size(), 1);
        QCOMPARE(f.boxes.shown[0].type, MessageType::Warning);
        QCOMPARE(f.boxes.shown[0].text, QString::fromUtf8("Attenzione: è necessario digitare un valore!"));
        f.button("SbClose")->click();
    });
    QVERIFY(!result);
}

void TestGruppi::enterAndEscape()
{
    EditorFixture f;
    const auto result = f.open(Mode::NewGroup, 1, [&] {
        // Enter in the empty field opens the icon picker; the editor stays.
        QTest::keyClick(f.field(), Qt::Key_Return);
        QCOMPARE(f.pickerCalls, 1);
        QVERIFY(f.editor->isVisible());
        // Esc empties the field and does not close the editor.
        QTest::keyClicks(f.field(), QStringLiteral("posta"));
        // A QDialog closes on Escape by default, so the field has to use up the key itself for the
        // editor to stay open.
        QTest::keyClick(f.field(), Qt::Key_Escape);
        QVERIFY(f.field()->text().isEmpty());
        QVERIFY(f.editor->isVisible());
        // Enter with a name is "&Ok".
        QTest::keyClicks(f.field(), QStringLiteral("posta"));
        // Key_Enter is the keypad key and Key_Return above the main one; the test uses both.
        QTest::keyClick(f.field(), Qt::Key_Enter);
    });
    QVERIFY(result);
    QCOMPARE(result->name, QStringLiteral("Posta"));
    // Still 1 after two presses of Enter: with a name in the field the key accepts the dialog and
    // leaves the picker alone.
    QCOMPARE(f.pickerCalls, 1);
}

void TestGruppi::renameStartsFromTheGroup()
{
    EditorFixture f;
    // Tw2 and ListBox11 are read by the same group index, one for the name and the other for the
    // icon, so both are set at 3.
    f.card.Tw2[3].text = QStringLiteral("eMail");
    f.card.ListBox11[3] = 5;
    const auto result = f.open(Mode::Rename, 3, [&] {
        // The name as it is, not capitalised: only typing applies that rule.
        QCOMPARE(f.field()->text(), QStringLiteral("eMail"));
        QCOMPARE(f.editor->ChosenIcon(), 5);
        QVERIFY(f.button("SbOk")->isEnabled());
        f.button("SbOk")->click();
    });
    QVERIFY(result);
    QCOMPARE(result->name, QStringLiteral("eMail"));
    QCOMPARE(result->icon, 5);

    // A new group after the rename starts empty, with the default icon.
    const auto next = f.open(Mode::NewGroup, 3, [&] {
        QVERIFY(f.field()->text().isEmpty());
        QCOMPARE(f.editor->ChosenIcon(), 97);
    });
    QVERIFY(!next);
}

void TestGruppi::searchButton_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("boxes");
    // The field capitalises the first letter before the search sees it: a1 is looked up as A1 and
    // root as Root. ROOT stays as typed and does not match Root. An empty field is passed over in
    // silence, whereas SbOk would show a warning for it.
    QTest::newRow("a group of that name") << "a1" << 1;
    QTest::newRow("two groups of that name: one message") << "b" << 1;
    QTest::newRow("typed small, capitalised like the group") << "root" << 1;
    QTest::newRow("case counts: ROOT is not Root") << "ROOT" << 0;
    QTest::newRow("no such group") << "banca" << 0;
    QTest::newRow("empty field") << "" << 0;
}

void TestGruppi::searchButton()
{
    QFETCH(QString, typed);
    QFETCH(int, boxes);
    EditorFixture f;
    // Group 1 is renamed to B, the name another group of the fixture card already has, so that one
    // search meets two matches.
    f.card.Tw2[1].text = QStringLiteral("B");
    f.open(Mode::NewGroup, 1, [&] {
        QTest::keyClicks(f.field(), typed);
        f.editor->findChild<QToolButton*>(QStringLiteral("SbVedi"))->click();
        QVERIFY(f.editor->isVisible());
    });
    QCOMPARE(f.boxes.shown.size(), boxes);
    if (boxes > 0)
        QCOMPARE(f.boxes.shown[0].text, QString::fromUtf8("Attenzione: il gruppo in esame è già censito in archivio!"));
}

void TestGruppi::nameFieldKeepsNoControlCharacters_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Control characters go first and the capital follows: in "\tconti\tvari" the leading TAB is
    // dropped, so the c becomes the first letter and the result is "Contivari".
    QTest::newRow("pasted CR LF") << "paste"
                                  << "conti\r\ncorrenti"
                                  << "Conticorrenti";
    QTest::newRow("pasted TAB") << "paste"
                                << "\tconti\tvari"
                                << "Contivari";
    QTest::newRow("dropped or inserted") << "insert"
                                         << "a\nb\rc"
                                         << "Abc";
    // keyClicks() sends its events to the given widget, so the c still reaches this field after
    // the TAB has moved the focus on.
    QTest::newRow("typed TAB moves on, types nothing") << "type"
                                                       << "ab\tc"
                                                       << "Abc";
    // U+4E2D has no place in Windows-1252 and the whole paste is refused, not just that character.
    // The euro sign does have one, and as it has no capital form the text stays unchanged.
    QTest::newRow("pasted outside Windows-1252: refused") << "paste" << QString::fromUtf8("conto \u4e2d") << "";
    QTest::newRow("pasted euro sign") << "paste" << QString::fromUtf8("\u20ac conto")
                                      << QString::fromUtf8("\u20ac conto");
    // The capital of U+00B5 is the Greek U+039C, which Windows-1252 lacks, so the small letter
    // stays.
    QTest::newRow("capital outside Windows-1252 stays small")
        << "type" << QString::fromUtf8("\u00b5x") << QString::fromUtf8("\u00b5x");
    QTest::newRow("capital beyond Latin-1") << "type" << QString::fromUtf8("\u00ffa") << QString::fromUtf8("\u0178a");
}

void TestGruppi::nameFieldKeepsNoControlCharacters()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    EditorFixture f;
    const auto result = f.open(Mode::NewGroup, 1, [&] {
        if (how == QLatin1String("paste")) {
            QApplication::clipboard()->setText(text);
            f.field()->paste();
        } else if (how == QLatin1String("insert")) {
            f.field()->insert(text);
        } else {
            QTest::keyClicks(f.field(), text);
        }
        QCOMPARE(f.field()->text(), shown);
        // With an empty field SbOk would warn and stay open, so these rows leave by SbClose and
        // expect no result.
        if (shown.isEmpty())
            f.button("SbClose")->click();
        else
            f.button("SbOk")->click();
    });
    QCOMPARE(bool(result), !shown.isEmpty());
    if (result)
        QCOMPARE(result->name, shown);
}

void TestGruppi::firstLetterBecomesCapitalKeepingTheCaret()
{
    EditorFixture f;
    f.open(Mode::NewGroup, 1, [&] {
        QTest::keyClicks(f.field(), QStringLiteral("bc"));
        QCOMPARE(f.field()->text(), QStringLiteral("Bc"));
        QCOMPARE(f.field()->cursorPosition(), 2);
        QTest::keyClick(f.field(), Qt::Key_Home);
        // Key_A without Shift types a small a. The rule turns "aBc" into "ABc" and the caret must
        // stay at 1, behind the new letter; simply setting the text anew would send it to the end,
        // at 3.
        QTest::keyClick(f.field(), Qt::Key_A);
        QCOMPARE(f.field()->text(), QStringLiteral("ABc"));
        QCOMPARE(f.field()->cursorPosition(), 1);
        QApplication::clipboard()->setText(QStringLiteral("\r\nx"));
        f.field()->paste();
        QCOMPARE(f.field()->text(), QStringLiteral("AxBc"));
        // The caret moves by the one character that was kept, from 1 to 2. Counting the dropped CR
        // and LF as well would put it at 4.
        QCOMPARE(f.field()->cursorPosition(), 2);
    });
}

// The name field's balloon, with its title and hint, is still up once the editor has settled its
// focus (a balloon shown during the focus change would be hidden by it).
void TestGruppi::nameFieldShowsItsTypingHint()
{
    EditorFixture f;
    QString balloon;
    f.open(Mode::NewGroup, 0, [&] {
        QTRY_VERIFY(f.field()->hasFocus());
        QTRY_VERIFY(!shownBalloonText().isEmpty());
        // Gives a late focus event time to hide the balloon; the text is then read again, so a
        // balloon that showed only briefly leaves an empty string and fails the comparison.
        QTest::qWait(50);
        balloon = shownBalloonText();
        f.editor->reject();
    });
    QCOMPARE(balloon, QStringLiteral(
                          "Premere Esc per annullare la digitazione\nDigitare il nominativo seguito dal tasto Invio"));
}

// The Q_OBJECT class is defined in a .cpp file, so the generated moc source has to be included
// below it.
QTEST_MAIN(TestGruppi)
#include "TestGruppi.moc"
