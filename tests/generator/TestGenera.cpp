/*
 * Drives the generator window the way a user does, by clicking controls looked up by object name,
 * and checks the effect on the window, on the options file and on the values shared with its
 * opener. Each test builds its own GeneraRig, constructs a TFrmGenera from host() and shows it;
 * the rig is declared first because the window reaches back into it through the host's callbacks.
 * The caller code and the hand-back target go into the rig before show(), which is when the window
 * takes them. Draws pass through the rig's switchable source, so a test can put a script in front
 * of one generation and another in front of the next.
 */
#include "generator/Genera.h"
#include "GeneratorTestSupport.h"
#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"
#include "appdata/LanguageFakes.h"
#include "ui/BarChart.h"
#include "ui/Icons.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "ui/NivloEdit.h"
#include "appdata/OptionsFile.h"
#include "appdata/Sounds.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <memory>

using namespace tarvonel;
using namespace tarvonel::generator;
using tarvonel::test::ScriptedDraws;
using tarvonel::test::SweepRandom;
using tarvonel::test::SwitchableRandom;

namespace {

// Expected when a password is asked for with all five set boxes off. Like the two texts below, it
// is compared whole with what the recording message boxes received, so it must match the Italian
// text character for character.
const QString kNoSet = QStringLiteral("Attenzione: non vi sono insiemi selezionati!");
// Expected when a caller waits for a password and "&Ok" is clicked on an empty box.
const QString kGenerateFirst = QString::fromUtf8("Attenzione: è necessario generare una password!");
// Expected when the export file cannot be written.
const QString kOperationFailed = QStringLiteral("Impossibile eseguire l'operazione!");

// The draws of the two rows of the export fixture (tests/tools/make_analysis_export.py).
std::vector<std::uint32_t> keyOneRun(std::vector<std::uint32_t> first)
{
    // One attempt with key 1 takes 250 draws. The padding zeros pick index 0 again, which both
    // scripts already contain among their first ten values, so they use up draws without adding a
    // character.
    first.resize(250, 0);
    return first;
}

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened reads the same as an empty one; the comparison that follows is
    // what reports it.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the generator window takes from the main window: an options file on disk (the template
// unless a test writes another), Italian, message boxes that only record, a save dialog that answers
// as told.
struct GeneraRig
{
    // Declared first because options is built from its path. Members go in reverse order, so the
    // folder is removed after everything that works with files in it.
    QTemporaryDir dir;
    OptionsFile options{dir.path()};
    LanguageTable language;
    testing::FakeOptions soundOptions;
    testing::FakeSoundPlayer player;
    testing::FakeMessageBoxes boxes;
    // The sounds and the messages are built from the members above them, so this order of
    // declaration has to stay.
    EventSounds sounds{soundOptions.reader(), player};
    StandardMessages messages{language, boxes, sounds};
    // Code of the window that opened the generator: 0 main window, 1 record editor, 2 Master Key
    // dialog, 3 file-encryption window. The generator sets it back to 0 when "&Ok" closes it.
    int Lab_gen = 0;
    HandBack handBack;
    // Takes the path of an exported list for the file-encryption window. An export attempt empties
    // it even when nothing gets written, which is why some tests put an old path in first.
    QStringList Memo2;
    // The fixed seed makes unscripted generations repeatable; random passes these draws on until a
    // test calls use().
    SweepRandom sweep{7};
    SwitchableRandom random{sweep};
    // An empty string plays the part of a cancelled save dialog.
    QString exportAnswer;
    int exportAsked = 0;
    int encryptionShown = 0;
    QList<int> help;
    // Goes up at the beginning and down at the end of a modal dialog, so 1 means the window is up
    // and 0 means the calls were balanced.
    int modalDepth = 0;

    GeneratorHost host()
    {
        // The values follow the field order of GeneratorHost. Changes the window makes to Lab_gen,
        // handBack and Memo2 show up in the rig, and the tests rely on that.
        GeneratorHost h{options, language, messages, Lab_gen, handBack, Memo2};
        h.random = &random;
        h.beginModalDialog = [this] { ++modalDepth; };
        h.endModalDialog = [this] { --modalDepth; };
        h.showHelp = [this](int context) { help.append(context); };
        h.showFileEncryption = [this] { ++encryptionShown; };
        // Ignores the parent and the text it is given, counts the question and returns the
        // prepared answer, so no real dialog can block the test.
        h.chooseExportFile = [this](QWidget*, const QString&) {
            ++exportAsked;
            return exportAnswer;
        };
        return h;
    }

    QString optionsPath() const { return dir.filePath(OptionsFile::fileName()); }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& box : boxes.shown)
            texts << box.text;
        return texts;
    }
};

// Covers the set boxes Cb1 to Cb5. It returns null for an unknown number, unlike part(), which
// ends the program; Cb7 (analysis list) and Cb8 (encrypt the export) are fetched through part().
QCheckBox* setBox(TFrmGenera& w, int set)
{
    return w.findChild<QCheckBox*>(QStringLiteral("Cb%1").arg(set));
}
template <typename T> T* part(TFrmGenera& w, const char* name)
{
    // Callers use the result without a check, so a renamed or missing control has to stop the
    // whole run here with its name.
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}
void click(TFrmGenera& w, const char* button)
{
    // QPushButton::click() does nothing on a disabled button, so a step that relies on it also
    // relies on the button being enabled at that moment.
    part<QPushButton>(w, button)->click();
}

// A caller with a password field and a verification field, as the record editor (which has no
// verification field) and the Master Key dialog have them.
struct Caller
{
    // Owns the three controls below as their parent widget, and is declared first because they are
    // created with its address.
    QWidget window;
    TNivloEdit* Edit1 = new TNivloEdit(&window);
    TNivloEdit* Edit3 = new TNivloEdit(&window);
    QPushButton* other = new QPushButton(QStringLiteral("x"), &window);
    // What the third member of HandBackFields was called with; it has to equal the generated
    // password.
    SecureString rated;

    Caller()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(Edit1);
        layout->addWidget(Edit3);
        layout->addWidget(other);
    }
    HandBack target(int code)
    {
        // The function keeps a pointer to this Caller, so the Caller must live until "&Ok" has
        // been handled. The code is copied. For the record editor the second field is passed as
        // null, which is how Edit3 stays empty there.
        return [this, code](const SecureString& password) {
            HandBackFields fields{Edit1, code == kRecordEditor ? nullptr : Edit3,
                                  [this](const SecureString& p) { rated = p; }};
            handBackTo(code, fields, password);
        };
    }
};

} // namespace

// Qt Test runs the private slots in order of declaration and feeds each test from the slot of the
// same name ending in _data. The class has no fields, so the tests share nothing and can be run
// one at a time.
class TestGenera : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { icons::ensureIconTheme(); }

    void firstShowOnTemplate()
    {
        GeneraRig rig;
        TFrmGenera w(rig.host());
        // Checked before show(), so that the file can come from nothing but the construction.
        QVERIFY(QFile::exists(rig.optionsPath())); // written on creation
        w.show();
        QVERIFY(setBox(w, 1)->isChecked());
        for (int set = 2; set <= 5; ++set)
            QVERIFY(!setBox(w, set)->isChecked());
        auto* length = part<QSpinBox>(w, "Spn_Max");
        // Set 1 alone offers ten digits and a password repeats no character, so 10 is the longest
        // possible.
        QCOMPARE(length->maximum(), 10);
        QCOMPARE(length->value(), 5);
        QCOMPARE(part<QLabel>(w, "Lab_Cb")->text(), QStringLiteral("1"));
        QCOMPARE(rig.modalDepth, 1);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvonel Vandrel Algorithm..."));
        w.hide();
        QCOMPARE(rig.modalDepth, 0);
    }

    // Saved values read back through the set boxes' own rule: the length is kept within the key.
    void savedSettingsRead_data()
    {
        QTest::addColumn<QStringList>("values"); // of lines 3 to 9
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("analysis");
        // The values stand in file order: sets 1 to 5, the analysis box, the length. Here 40 is
        // cut to 10, the maximum of key 1.
        QTest::newRow("length 40 with set 1 shows 10")
            << QStringList{"True", "False", "False", "False", "False", "False", "40"} << "1" << 10 << 10 << false;
        QTest::newRow("sets 2 and 3 with 30 allow 26")
            << QStringList{"False", "True", "True", "False", "False", "True", "30"} << "23" << 26 << 26 << true;
        // The lower-case "true" leaves set 1 off, so the key is 45 and not 145, and 3 is raised to
        // 5, the smallest length.
        QTest::newRow("true in lower case is false; 3 is kept at 5")
            << QStringList{"true", "False", "False", "True", "True", "False", "3"} << "45" << 40 << 5 << false;
    }
    void savedSettingsRead()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, key);
        QFETCH(int, maximum);
        QFETCH(int, length);
        QFETCH(bool, analysis);
        GeneraRig rig;
        QByteArray ini = readAll(QStringLiteral(TARVONEL_TEST_DATA "/options/Tarvonel-template.ini"));
        // Splitting at the line feed leaves the carriage return at the end of each piece, so a
        // replaced line has to bring its own. Indices count from 0: lines[3] is the fourth line of
        // the file.
        QList<QByteArray> lines = ini.split('\n');
        static const char* const keys[] = {"TarvovandrelNumericalValues", "TarvovandrelMinusculeValues",
                                           "TarvovandrelCapitalValues",   "TarvovandrelSpecialValues",
                                           "TarvovandrelAsciiValues",     "TarvovandrelAnalysisList",
                                           "TarvovandrelCharactersNumber"};
        for (int i = 0; i < 7; ++i)
            lines[3 + i] = QByteArray(keys[i]) + " = " + values[i].toLatin1() + "\r";
        QFile file(rig.optionsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.join('\n'));
        // Closing flushes the bytes to disk, which has to happen before the window reads its
        // settings.
        file.close();
        TFrmGenera w(rig.host());
        w.show();
        QCOMPARE(part<QLabel>(w, "Lab_Cb")->text(), key);
        QCOMPARE(part<QSpinBox>(w, "Spn_Max")->maximum(), maximum);
        QCOMPARE(part<QSpinBox>(w, "Spn_Max")->value(), length);
        QCOMPARE(part<QCheckBox>(w, "Cb7")->isChecked(), analysis);
    }

    // After a hide the eight lines stand as the window writes them; every other byte is the template's.
    void optionLinesAfterHide_data()
    {
        QTest::addColumn<QList<int>>("sets"); // boxes clicked after the show
        QTest::addColumn<bool>("analysis");
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("expected"); // lines 3 to 9, then 96
        // Nothing is changed between show and close, so this row gives the template's own settings
        // as the window writes them.
        QTest::newRow("as shown") << QList<int>{} << false << false << 5
                                  << QStringList{
                                         "TarvovandrelNumericalValues = True", "TarvovandrelMinusculeValues = False",
                                         "TarvovandrelCapitalValues = False",  "TarvovandrelSpecialValues = False",
                                         "TarvovandrelAsciiValues = False",    "TarvovandrelAnalysisList = False",
                                         "TarvovandrelCharactersNumber = 5",   "TarvoCryptAnalysisList = False"};
        // A click toggles: box 1 is on in the template and goes off, 3 and 5 go on, which makes
        // key 35.
        QTest::newRow("changed") << QList<int>{1, 3, 5} << true << true << 17
                                 << QStringList{
                                        "TarvovandrelNumericalValues = False", "TarvovandrelMinusculeValues = False",
                                        "TarvovandrelCapitalValues = True",    "TarvovandrelSpecialValues = False",
                                        "TarvovandrelAsciiValues = True",      "TarvovandrelAnalysisList = True",
                                        "TarvovandrelCharactersNumber = 17",   "TarvoCryptAnalysisList = True"};
    }
    void optionLinesAfterHide()
    {
        QFETCH(QList<int>, sets);
        QFETCH(bool, analysis);
        QFETCH(bool, encrypt);
        QFETCH(int, length);
        QFETCH(QStringList, expected);
        GeneraRig rig;
        {
            // The window is destroyed at the end of this block, before the file is read, so the
            // comparison also covers anything written on destruction.
            TFrmGenera w(rig.host());
            w.show();
            for (int set : sets)
                setBox(w, set)->click();
            part<QCheckBox>(w, "Cb7")->setChecked(analysis);
            part<QCheckBox>(w, "Cb8")->setChecked(encrypt);
            // Set after the boxes, because the maximum follows the key: with set 1 alone the spin
            // box would cut 17 to 10.
            part<QSpinBox>(w, "Spn_Max")->setValue(length);
            click(w, "SbClose");
            QVERIFY(w.isHidden());
        }
        QByteArray want = readAll(QStringLiteral(TARVONEL_TEST_DATA "/options/Tarvonel-template.ini"));
        QList<QByteArray> lines = want.split('\n');
        // Indices from 0, as split() counts them. The first seven lines stand together and the
        // encrypt setting is far below, at 96.
        const int numbers[] = {3, 4, 5, 6, 7, 8, 9, 96};
        for (int i = 0; i < 8; ++i)
            lines[numbers[i]] = expected[i].toLatin1() + '\r';
        want = lines.join('\n');
        // Compares the whole file, so a lost line end or a touched neighbouring setting fails as
        // well.
        QCOMPARE(readAll(rig.optionsPath()), want);
    }

    void noSetShowsMessage162()
    {
        GeneraRig rig;
        TFrmGenera w(rig.host());
        w.show();
        // Box 1 is the one set the template turns on, so this click leaves the key empty.
        setBox(w, 1)->click();
        QCOMPARE(part<QLabel>(w, "Lab_Cb")->text(), QString());
        click(w, "SbGen");
        QCOMPARE(rig.shownTexts(), QStringList{kNoSet});
        QCOMPARE(w.Generator().CurrentDisplay().Lab_Con, 0);
        QVERIFY(w.Generator().CurrentDisplay().Edit1.empty());
    }

    // No empty bar without a caption: the run bar shows once a password has been generated, and not
    // again at the next showing until another one is.
    void runBarShowsOnceAPasswordIsMade()
    {
        GeneraRig rig;
        TFrmGenera w(rig.host());
        w.show();
        auto* bar = part<QProgressBar>(w, "Pb1");
        QVERIFY(!bar->isVisible());
        click(w, "SbGen");
        QVERIFY(bar->isVisible());
        QVERIFY(bar->value() > 0);
        w.hide();
        w.show();
        QVERIFY(!bar->isVisible());
    }

    // Two generations of key 1 with scripted draws, exported: the fixture's bytes, mode 0600; the path is
    // handed on only when the encrypt box is checked and enabled.
    void exportTwoRows_data()
    {
        QTest::addColumn<int>("caller");
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("handedOn");
        QTest::newRow("plain export") << 0 << false << false;
        QTest::newRow("encrypt box checked") << 0 << true << true;
        // setChecked() works on a disabled box too, so Cb8 is checked here although caller 3
        // disables it. The path must still stay behind.
        QTest::newRow("opened by the file-encryption window") << 3 << true << false;
    }
    void exportTwoRows()
    {
        QFETCH(int, caller);
        QFETCH(bool, encrypt);
        QFETCH(bool, handedOn);
        GeneraRig rig;
        // Index 0 is the digit 1 and index 9 the digit 0, so this script spells 1357924680. The
        // second spells 0864297531, which length 5 cuts to 08642. The 10 is the number of digits
        // to draw from.
        ScriptedDraws draws(keyOneRun({0, 2, 4, 6, 8, 1, 3, 5, 7, 9}), 10);
        ScriptedDraws second(keyOneRun({9, 7, 5, 3, 1, 8, 6, 4, 2, 0}), 10);
        rig.random.use(draws);
        rig.Lab_gen = caller;
        // An old path that the export must clear, also in the rows where no new one takes its
        // place.
        rig.Memo2 = QStringList{QStringLiteral("/left/from/before")};
        TFrmGenera w(rig.host());
        w.show();
        QCOMPARE(part<QCheckBox>(w, "Cb8")->isEnabled(), caller != 3);
        part<QCheckBox>(w, "Cb7")->setChecked(true);
        part<QCheckBox>(w, "Cb8")->setChecked(encrypt);
        part<QSpinBox>(w, "Spn_Max")->setValue(10);
        click(w, "SbGen");
        // Each generation needs a script of its own, because the first is used up after its 250
        // draws.
        rig.random.use(second);
        part<QSpinBox>(w, "Spn_Max")->setValue(5);
        click(w, "SbGen");
        QCOMPARE(w.AnalysisList().rowCount(), 2);
        QCOMPARE(w.AnalysisList().data(w.AnalysisList().index(0, 0), Qt::DisplayRole).toString(),
                 QStringLiteral("1357924680"));
        QCOMPARE(w.AnalysisList().data(w.AnalysisList().index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("1"));
        QCOMPARE(w.AnalysisList().data(w.AnalysisList().index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("5"));

        rig.exportAnswer = rig.dir.filePath(QStringLiteral("Lista.lxd"));
        click(w, "SbSalva");
        QCOMPARE(readAll(rig.exportAnswer),
                 readAll(QStringLiteral(TARVONEL_TEST_DATA "/generator/analysis-two-rows.lxd")));
        // The keyword struct tells the type from the function of the same name, and the braces set
        // the fields to zero.
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(rig.exportAnswer).constData(), &st), 0);
        // The mask drops the file type bits and keeps the permissions with the set-id and sticky
        // bits. 0600 means read and write for the owner and nothing for anyone else, which matters
        // for a list of passwords.
        QCOMPARE(st.st_mode & 07777, 0600u);
        QCOMPARE(rig.Memo2, handedOn ? QStringList{rig.exportAnswer} : QStringList{});
        QCOMPARE(rig.encryptionShown, handedOn ? 1 : 0);
        QVERIFY(rig.boxes.shown.isEmpty());
    }

    // A cancelled save dialog, an empty list and a refused write write nothing and hand nothing on.
    void exportWritesNothing_data()
    {
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<QString>("answer"); // relative to the test folder; empty: cancelled
        QTest::addColumn<int>("asked");
        QTest::addColumn<QStringList>("messages");
        // The dialog is asked once, its empty answer ends the export, and no message appears.
        QTest::newRow("cancelled") << true << QString() << 1 << QStringList{};
        // The export stops before the dialog, hence the count of 0.
        QTest::newRow("empty list") << false << QStringLiteral("Lista.lxd") << 0 << QStringList{};
        // The temporary folder has no subfolder of that name, so opening the file for writing
        // fails.
        QTest::newRow("write refused") << true << QStringLiteral("missing/Lista.lxd") << 1
                                       << QStringList{kOperationFailed};
    }
    void exportWritesNothing()
    {
        QFETCH(bool, withRows);
        QFETCH(QString, answer);
        QFETCH(int, asked);
        QFETCH(QStringList, messages);
        GeneraRig rig;
        rig.Memo2 = QStringList{QStringLiteral("/left/from/before")};
        TFrmGenera w(rig.host());
        w.show();
        // With Cb7 off the generation below still makes a password but adds no row, which gives
        // the empty list.
        part<QCheckBox>(w, "Cb7")->setChecked(withRows);
        part<QCheckBox>(w, "Cb8")->setChecked(true);
        click(w, "SbGen");
        rig.exportAnswer = answer.isEmpty() ? QString() : rig.dir.filePath(answer);
        click(w, "SbSalva");
        QCOMPARE(rig.exportAsked, asked);
        // Just the options file may remain, so a partly written or temporary export file would be
        // noticed too.
        QCOMPARE(QDir(rig.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{OptionsFile::fileName()});
        QVERIFY(rig.Memo2.isEmpty());
        QCOMPARE(rig.encryptionShown, 0);
        QCOMPARE(rig.shownTexts(), messages);
    }

    // One row survives the clear button. The second generation brings the list to two rows, and
    // the same click then removes both.
    void clearKeepsASingleRow()
    {
        GeneraRig rig;
        TFrmGenera w(rig.host());
        w.show();
        part<QCheckBox>(w, "Cb7")->setChecked(true);
        click(w, "SbGen");
        click(w, "SbPul");
        QCOMPARE(w.AnalysisList().rowCount(), 1);
        click(w, "SbGen");
        click(w, "SbPul");
        QCOMPARE(w.AnalysisList().rowCount(), 0);
    }

    // "&Ok" hands the password into the caller's secret fields through their own SetPlainText.
    void handBack_data()
    {
        QTest::addColumn<int>("caller");
        QTest::addColumn<bool>("masked");
        QTest::newRow("record editor, masked") << 1 << true;
        QTest::newRow("record editor, plain") << 1 << false;
        QTest::newRow("Master Key dialog, masked") << 2 << true;
        QTest::newRow("Master Key dialog, plain") << 2 << false;
    }
    void handBack()
    {
        QFETCH(int, caller);
        QFETCH(bool, masked);
        GeneraRig rig;
        Caller target;
        target.Edit1->SetMasked(masked);
        target.Edit3->SetMasked(masked);
        // Earlier text shows that the hand-back replaces: appending would give a length of 28
        // instead of 16.
        target.Edit1->SetPlainText("typed before");
        target.window.show();
        // The focus starts on a control that is not a target, so the check at the end proves that
        // the hand-back moved it.
        target.other->setFocus();
        rig.Lab_gen = caller;
        rig.handBack = target.target(caller);
        TFrmGenera w(rig.host());
        w.show();
        // Together with set 1 this makes key 1234. It comes before the length, since key 1 alone
        // would cut 16 to 10.
        for (int set = 2; set <= 4; ++set)
            setBox(w, set)->click();
        part<QSpinBox>(w, "Spn_Max")->setValue(16);
        click(w, "SbGen");
        // A copy, taken before "&Ok" closes the window, for the comparisons below.
        const SecureString password = w.Generator().CurrentDisplay().Edit1;
        QCOMPARE(password.size(), std::size_t(16));
        click(w, "SbOk");
        QVERIFY(w.isHidden());
        QCOMPARE(rig.Lab_gen, 0);
        // The target is released together with the caller code, so a later showing starts without
        // either.
        QVERIFY(!rig.handBack);
        QVERIFY(rig.boxes.shown.isEmpty());
        QCOMPARE(target.rated, password);

        QList<TNivloEdit*> filled{target.Edit1};
        if (caller == 2)
            filled << target.Edit3;
        for (TNivloEdit* field : filled) {
            QCOMPARE(field->Length(), 16);
            QCOMPARE(field->PlainText(), password);
            QVERIFY(std::string_view(field->HiddenText()) != password.view());
            // The hidden text is filled exactly when the field is masked; in a plain field it
            // stays empty.
            QCOMPARE(field->HiddenText().empty(), !masked);
            // Holds for plain fields as well: text() does not give the password in either mode.
            QVERIFY(field->text().toLatin1().toStdString() != password.view());
            QCOMPARE(field->cursorPosition(), 16);
        }
        if (caller == 1)
            QCOMPARE(target.Edit3->Length(), 0);
        // The focus lands on the last field that was filled. focusWidget() gives the child
        // remembered by that window, even while another window is active.
        QCOMPARE(target.window.focusWidget(), caller == 1 ? target.Edit1 : target.Edit3);
    }

    // With caller 1 or 2 an empty box warns and keeps the window open; with caller 0 "&Ok" only closes.
    void okWithEmptyBox_data()
    {
        QTest::addColumn<int>("caller");
        QTest::addColumn<bool>("warns");
        QTest::newRow("record editor") << 1 << true;
        QTest::newRow("Master Key dialog") << 2 << true;
        QTest::newRow("main window") << 0 << false;
    }
    void okWithEmptyBox()
    {
        QFETCH(int, caller);
        QFETCH(bool, warns);
        GeneraRig rig;
        int handedBack = 0;
        rig.Lab_gen = caller;
        // Set for caller 0 too, so the zero count shows that an empty password is not handed on in
        // any of the three rows.
        rig.handBack = [&handedBack](const SecureString&) { ++handedBack; };
        TFrmGenera w(rig.host());
        w.show();
        click(w, "SbOk");
        QCOMPARE(rig.shownTexts(), warns ? QStringList{kGenerateFirst} : QStringList{});
        QCOMPARE(w.isVisible(), warns);
        QCOMPARE(handedBack, 0);
        // After the warning the code is kept, so the user can generate and click "&Ok" again for
        // the same caller.
        QCOMPARE(rig.Lab_gen, warns ? caller : 0);
    }

    // The caller and its target are taken when the window is shown: a window opened from here that
    // writes its own code and target (and resets them when it goes) changes nothing at "&Ok".
    void callerCapturedAtShow()
    {
        GeneraRig rig;
        QList<int> received;
        rig.Lab_gen = 1;
        rig.handBack = [&received](const SecureString& p) { received << int(p.size()); };
        TFrmGenera w(rig.host());
        w.show();
        QCOMPARE(w.CallerCode(), 1);
        rig.Lab_gen = 0;
        // Takes the place of the first target while the window is open. A -1 in the list would
        // mean that "&Ok" used this one; the expected 5 is the template's password length.
        rig.handBack = [&received](const SecureString&) { received << -1; };
        click(w, "SbGen");
        click(w, "SbOk");
        QCOMPARE(received, QList<int>{5});
        QCOMPARE(w.CallerCode(), 0);
    }

    // A click or key release in the box shows the character left of the caret; the zoom steps its size.
    void characterZoom()
    {
        GeneraRig rig;
        TFrmGenera w(rig.host());
        w.show();
        auto* zoom = part<TCharacterZoom>(w, "Lab_Car");
        click(w, "Sb_Piu"); // nothing shown: no step
        QCOMPARE(w.ZoomLevel(), 0);
        click(w, "SbGen");
        auto* box = part<TPasswordBox>(w, "Edit1");
        const SecureString password = box->password();
        // Two pixels from the left edge puts the caret before the first character. Nothing stands
        // left of it there, and the zoom takes the first character.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2));
        QCOMPARE(box->cursorPosition(), 0);
        QVERIFY(zoom->showsCharacter());
        QCOMPARE(zoom->character(), password[0]);
        // End puts the caret at 5 in a password of five and Left moves it to 4, so the character
        // left of it has index 3.
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Left);
        QCOMPARE(zoom->character(), password[3]);
        // One size for each click. The fourth reaches level 4, the top, and the fifth changes
        // nothing.
        const int sizes[] = {12, 14, 18, 24, 24};
        for (int size : sizes) {
            click(w, "Sb_Piu");
            QCOMPARE(zoom->pointSize(), size);
        }
        QCOMPARE(w.ZoomLevel(), 4);
        click(w, "Sb_Meno");
        QCOMPARE(zoom->pointSize(), 18);
        click(w, "SbGen"); // a new password empties the zoom, the level stays
        QVERIFY(!zoom->showsCharacter());
        QCOMPARE(w.ZoomLevel(), 3);
    }

    void helpAndChart()
    {
        GeneraRig rig;
        TFrmGenera w(rig.host());
        w.show();
        auto* chart = part<BarChart>(w, "Chart1");
        QVERIFY(chart->isHidden());
        for (int set = 2; set <= 3; ++set)
            setBox(w, set)->click();
        click(w, "SbGen");
        QVERIFY(chart->isVisible());
        QCOMPARE(chart->bars().size(), 5);
        // The bars count from 0 and the sets from 1. A bar is 1 when the password holds a
        // character of that set and 0 otherwise.
        const ClassFlags& flags = w.Generator().CurrentDisplay().flags;
        for (int set = 1; set <= 5; ++set) {
            QCOMPARE(chart->bars()[set - 1].value, flags.of(set) ? 1.0 : 0.0);
            QCOMPARE(chart->bars()[set - 1].label, QString::number(set));
        }
        QCOMPARE(part<QLabel>(w, "Num_Val")->text(), QStringLiteral("1"));
        // Set 4 is not part of key 123, so the password has no special characters.
        QCOMPARE(part<QLabel>(w, "Spe_Val")->text(), QStringLiteral("0"));
        // A change of the sets hides the chart of the password made before it.
        setBox(w, 4)->click();
        QVERIFY(chart->isHidden());
        click(w, "SbHelp");
        QCOMPARE(rig.help, QList<int>{49});
    }

    // The window after a few generations, at the desktop font and at 1.25 times its size: nothing cut,
    // nothing overlapping; the pictures are saved for a person to look at.
    void layout_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop font") << 1.0 << "generator.png";
        QTest::newRow("larger font") << 1.25 << "generator-large-font.png";
    }
    void layout()
    {
        QFETCH(double, scale);
        QFETCH(QString, file);
        // Made before the window, so that the controls are built and measured with the scaled
        // font.
        const test::ScaledApplicationFont font(scale);
        GeneraRig rig;
        auto w = std::make_unique<TFrmGenera>(rig.host());
        w->show();
        for (int set = 2; set <= 5; ++set)
            setBox(*w, set)->click();
        part<QCheckBox>(*w, "Cb7")->setChecked(true);
        part<QSpinBox>(*w, "Spn_Max")->setValue(24);
        for (int i = 0; i < 4; ++i)
            click(*w, "SbGen");
        auto* box = part<TPasswordBox>(*w, "Edit1");
        // Puts a character into the zoom, so that the layout is judged with it filled.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 3, box->height() / 2));
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(test::saveScreenshot(w.get(), file));
        const QStringList faults = test::LayoutCheck().faults(w.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The exact size belongs to the desktop font; the larger font is held to the fault check
        // alone. 1.0 is exact in a double, so comparing with == works.
        if (scale == 1.0)
            QCOMPARE(w->size(), QSize(814, 576));
    }
};

// The widgets need an application object, which this main creates before the tests run.
QTEST_MAIN(TestGenera)
#include "TestGenera.moc"
