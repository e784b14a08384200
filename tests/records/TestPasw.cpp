/*
 * Tests the TFrmPasw record editor on a fixture card: inserting and modifying records, the options
 * it reads and saves, its side dialogs and its layout. Rig builds the card, a record key and an
 * options file in a temporary directory, and replaces the editor's host callbacks with ones that
 * log or return preset values. Its open() queues a lambda and then blocks in one of the two
 * Execute methods. The lambda plays the user, and the test afterwards compares the card, the log
 * and the file on disk.
 */
#include "GroupTestSupport.h"
#include "records/Pasw.h"
#include "ui/FieldBalloonTestUtil.h"

#include "ui/KeyFileDialogs.h"
#include "card/KeyStore.h"
#include "ui/NivloEdit.h"
#include "ui/VirtualKeyboard.h"
#include "ui/StrengthBar.h"
#include "ui/Icons.h"
#include "appdata/LanguageFakes.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/OptionsFile.h"
#include "appdata/Sounds.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// The host's clock returns this fixed time, so the date of a new record can be compared exactly.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9));

void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots");
    QDir().mkpath(dir);
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// The word files hold one word: every substitute word drawn is "zeta".
std::vector<std::string> oneWord(int dictionary, int letter)
{
    if (dictionary == 2 && letter == 25)
        return {"zeta"};
    return {};
}

// The editor over the fixture card (group A selected, its record shown), with an options file on
// disk, fake message boxes and a log of what it asked of the main window.
struct Rig
{
    QTemporaryDir dir;
    OptionsFile options{dir.path()};
    LanguageTable language;
    testing::FakeOptions soundOptions;
    testing::FakeSoundPlayer player;
    testing::FakeMessageBoxes boxes;
    EventSounds sounds{soundOptions.reader(), player};
    StandardMessages messages{language, boxes, sounds};
    KeyStore keys;
    CardData card = groupFixture();
    QStringList log;
    std::optional<int> pickedIcon;
    std::optional<int> pickedRow;
    QString keyFilePath;
    std::unique_ptr<TFrmPasw> editor;

    Rig()
    {
        // The record key has to exist before a password is encrypted or decrypted with it, in the
        // tests as well as in the editor.
        keys.MakeRecordKey();
        (void)options.ensureExists();
        // The group is set before FillRecordList(), which builds the visible rows for the group
        // then selected.
        card.selectedGroup = 1;
        card.Lab_start = 1;
        card.FillRecordList();
        RecordEditorHost host{card, keys, language, messages, options, systemRandom(), oneWord};
        host.beginModalDialog = [this] { log << QStringLiteral("begin"); };
        host.endModalDialog = [this] { log << QStringLiteral("end"); };
        host.showHelp = [this](int context) { log << QStringLiteral("help %1").arg(context); };
        // The flag becomes a word in the log: "changed" for true, "save" for false. The edit test
        // tells a real change from an unchanged store by it.
        host.markChanged = [this](bool changed) {
            log << (changed ? QStringLiteral("changed") : QStringLiteral("save"));
        };
        host.showCardData = [this] { log << QStringLiteral("show"); };
        host.now = [] { return kNow; };
        host.pickIcon = [this](QWidget*) { return pickedIcon; };
        // Logged before it answers, so a test can also see that the picker was not opened.
        host.pickTemporaryPassword = [this](QWidget*) {
            log << QStringLiteral("picker");
            return pickedRow;
        };
        // The path is read when the dialog is asked for it, so a test can set keyFilePath after
        // the Rig has been built.
        host.keyFileDialog = [this](QWidget*) { return KeyFilePathDialog([this] { return keyFilePath; }); };
        editor = std::make_unique<TFrmPasw>(host);
    }

    // Loads, replaces one line and saves, so the other lines keep their text. The editor already
    // exists at this point; a test calls this before open() and relies on the option being read
    // from then on.
    void setOption(int line, const QString& text)
    {
        QVERIFY(options.load());
        QVERIFY(options.replaceLine(line, text));
        QVERIFY(options.save());
    }

    QString optionOnDisk(int line) const
    {
        // A second OptionsFile on the same directory reads what was really saved, not what
        // r.options holds in memory. It gives an empty string if the file cannot be loaded.
        OptionsFile file(dir.path());
        return file.load() ? file.line(line) : QString();
    }

    // Runs `inside` while the editor is shown, then closes it if `inside` left it open.
    bool open(bool modify, const std::function<void()>& inside)
    {
        // The timer fires inside the editor's event loop. A failed check leaves `inside` early
        // with the editor still open, and the reject() then lets the Execute call return.
        QTimer::singleShot(0, editor.get(), [this, inside] {
            inside();
            if (editor->isVisible())
                editor->reject();
        });
        return modify ? editor->ModipaswExecute() : editor->InseriscipasExecute();
    }

    // Selects the visible row of a record of the shown group.
    void selectRecord(int record)
    {
        // Lv_pas holds the record index of each visible row. It is rebuilt first, so that a record
        // just appended is found; the position of the match is the row to select.
        card.FillRecordList();
        const auto it = std::find(card.Lv_pas.begin(), card.Lv_pas.end(), record);
        // Stops here when the record is not in the shown group, as the end iterator would give a
        // row past the list.
        QVERIFY(it != card.Lv_pas.end());
        card.SyncSelectedRecord(static_cast<int>(it - card.Lv_pas.begin()));
    }

    TNivloEdit* password() const { return editor->PasswordField(); }
    QLineEdit* field(const char* name) const { return editor->findChild<QLineEdit*>(QLatin1String(name)); }
    QPushButton* button(const char* name) const { return editor->findChild<QPushButton*>(QLatin1String(name)); }
    QToolButton* tool(const char* name) const { return editor->findChild<QToolButton*>(QLatin1String(name)); }
    QCheckBox* nivlo() const { return editor->findChild<QCheckBox*>(QStringLiteral("Cb1")); }

    // Focus goes to the field first, as it would for a user, then the keys are sent to it.
    void type(const QString& text) const
    {
        password()->setFocus();
        QTest::keyClicks(password(), text);
    }

    // The decrypted value is a temporary. The std::string copies its characters before it is
    // destroyed; returning the view itself would leave it dangling.
    std::string plain(const std::string& cipher) const { return std::string(keys.DecryptWithRecordKey(cipher).view()); }
};

} // namespace

// Qt Test calls initTestCase() before the first test, wherever it is declared. The other slots run
// in the order given here.
class TestPasw : public QObject
{
    Q_OBJECT

private slots:
    void fieldsShowTheirTypingHints_data();
    void fieldsShowTheirTypingHints();
    void initTestCase();
    void newRecordWithOnlyAFiveCharacterPassword();
    void minimumLength_data();
    void minimumLength();
    void edit_data();
    void edit();
    void longFieldsAreNotCut();
    void picturesMeanTheirCommands();
    void temporaryPassword_data();
    void temporaryPassword();
    void nivloPreference_data();
    void nivloPreference();
    void groupChooserDiscardsTheEdit();
    void fieldsDropControlCharacters();
    void keyFileButton();
    void modalProtocolAndHelp();
    void screenshot();
    void keyboardLiesOverTheRecordFields();
};

void TestPasw::initTestCase()
{
    icons::ensureIconTheme();
}

void TestPasw::newRecordWithOnlyAFiveCharacterPassword()
{
    Rig r;
    QVERIFY(r.open(false, [&] {
        // The substitute word is filled in on opening, without a key being pressed. After the
        // store a new one stands there while the other fields are empty.
        QCOMPARE(r.field("Edparola")->text(), QStringLiteral("Zeta"));
        QVERIFY(r.password()->IsMasked()); // options line 10 of the template
        r.type(QStringLiteral("abcde"));
        QTest::mouseClick(r.button("SbOk"), Qt::LeftButton);
        // Stored, and the window stays open for the next record.
        QVERIFY(r.editor->isVisible());
        QVERIFY(!r.editor->IsEditing());
        QCOMPARE(r.password()->Length(), 0);
        QCOMPARE(r.field("EdIdent")->text(), QString());
        QCOMPARE(r.field("Edparola")->text(), QStringLiteral("Zeta"));
    }));

    // The fixture card has four records, so the new one is the fifth, at index 4.
    QCOMPARE(r.card.Lv_pas1.size(), std::size_t(5));
    const TPasswordRecord& rec = r.card.Lv_pas1.back();
    QCOMPARE(rec.GRUPPO, QStringLiteral(" "));
    // Fields left empty are stored as six hyphens, not as empty strings.
    QCOMPARE(rec.IDENTIFICATIVO, QStringLiteral("------"));
    QCOMPARE(rec.URL, QStringLiteral("------"));
    QCOMPARE(rec.USER_NAME, QStringLiteral("------"));
    QCOMPARE(r.plain(rec.PASSWORD), std::string("abcde"));
    QCOMPARE(rec.PAROLA, QStringLiteral("Zeta"));
    // ABX is the index of the group and GRUPPI its name; both come from the group selected in Rig.
    QCOMPARE(rec.ABX, 1);
    QCOMPARE(rec.GRUPPI, QStringLiteral("A"));
    QCOMPARE(rec.DATA, FormatRecordDate(kNow, DateSeparator()));
    QCOMPARE(rec.VALUT, QStringLiteral("8"));
    QCOMPARE(rec.IMG, 10); // the icon of group A
    QCOMPARE(rec.MEMOR, QStringLiteral("FACILE"));
    QCOMPARE(rec.DIZIO, QStringLiteral("Dizionario italiano")); // options line 2 of the template
    // The separator comes from the current locale, so the comparison holds with a point as well as
    // with a comma.
    QCOMPARE(rec.CHR, QStringLiteral("01") + QLocale().decimalPoint() + QStringLiteral("60"));
    QCOMPARE(rec.N_DIZIO, QStringLiteral("0"));
    QCOMPARE(listIndex(r.card), (QList<int>{0, 1, 2, 3, 1}));
    // One store marks the card as changed and then refreshes the view, both between the begin and
    // end calls.
    QCOMPARE(r.log, (QStringList{"begin", "changed", "show", "end"}));
}

void TestPasw::minimumLength_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter"); // Enter in the password field, else the "&Ok" button
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("messages");
    // Four characters are refused without a message and five are stored, by either way of
    // confirming. An empty password brings up the message with Ok, but not with Enter.
    QTest::newRow("4 characters, Enter") << "abcd" << true << false << 0;
    QTest::newRow("5 characters, Enter") << "abcde" << true << true << 0;
    QTest::newRow("4 characters, Ok") << "abcd" << false << false << 0;
    QTest::newRow("5 characters, Ok") << "abcde" << false << true << 0;
    QTest::newRow("empty, Ok") << "" << false << false << 1;
    QTest::newRow("empty, Enter") << "" << true << false << 0;
}

void TestPasw::minimumLength()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(bool, stored);
    QFETCH(int, messages);
    Rig r;
    QVERIFY(r.open(false, [&] {
        // Serves as a marker: a store clears the identifier for the next record, while a refusal
        // leaves "Kept" in place together with the typed password.
        r.field("EdIdent")->setText(QStringLiteral("Kept"));
        r.type(typed);
        if (enter)
            QTest::keyClick(r.password(), Qt::Key_Return);
        else
            QTest::mouseClick(r.button("SbOk"), Qt::LeftButton);
        // A refused store keeps what was typed.
        QCOMPARE(r.field("EdIdent")->text(), stored ? QString() : QStringLiteral("Kept"));
        QCOMPARE(r.password()->Length(), stored ? 0 : int(typed.size()));
    }));
    QCOMPARE(r.card.Lv_pas1.size(), std::size_t(stored ? 5 : 4));
    QCOMPARE(int(r.boxes.shown.size()), messages);
    if (messages)
        QCOMPARE(r.boxes.shown[0].text, QString::fromUtf8("Attenzione: è necessario digitare la password!"));
    QCOMPARE(r.log.contains(QStringLiteral("changed")), stored);
}

void TestPasw::edit_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("marked");
    // The second column is the word markChanged leaves in the log. Storing an edit that altered
    // nothing still reports, but with false, which reads as "save".
    QTest::newRow("unchanged") << ""
                               << "save";
    QTest::newRow("icon only") << "icon"
                               << "changed";
    QTest::newRow("identifier") << "identifier"
                                << "changed";
    QTest::newRow("password") << "password"
                              << "changed";
}

void TestPasw::edit()
{
    QFETCH(QString, change);
    QFETCH(QString, marked);
    Rig r;
    // The record to edit is made through the editor itself. EdSito is left empty, so the edit
    // below finds the six hyphens in it.
    QVERIFY(r.open(false, [&] {
        r.field("EdIdent")->setText(QStringLiteral("Bank"));
        r.field("EdUser")->setText(QStringLiteral("me"));
        r.type(QStringLiteral("s3cret!"));
        QTest::keyClick(r.password(), Qt::Key_Return);
    }));
    QCOMPARE(r.card.Lv_pas1.size(), std::size_t(5));
    // A copy, not a reference: the edit writes to this same element, and the old values are needed
    // for comparison.
    const TPasswordRecord before = r.card.Lv_pas1[4];
    r.selectRecord(4);
    // Drops the entries of the insertion, so the log at the end covers the edit alone.
    r.log.clear();

    QVERIFY(r.open(true, [&] {
        QVERIFY(r.editor->IsEditing());
        QCOMPARE(r.editor->windowTitle(), QStringLiteral("Modifica password..."));
        QCOMPARE(r.field("EdIdent")->text(), QStringLiteral("Bank"));
        QCOMPARE(r.field("EdSito")->text(), QStringLiteral("------"));
        QCOMPARE(r.field("Edparola")->text(), QStringLiteral("Zeta"));
        // The stored password is loaded for the edit, in plain mode, and rated.
        QVERIFY(!r.nivlo()->isChecked());
        QCOMPARE(r.password()->PlainText(), SecureString("s3cret!"));
        QVERIFY(!r.editor->StrengthMeter()->caption().isEmpty());
        if (change == QLatin1String("icon")) {
            r.pickedIcon = 42;
            QTest::mouseClick(r.tool("SbIco"), Qt::LeftButton);
        } else if (change == QLatin1String("identifier")) {
            r.field("EdIdent")->setText(QStringLiteral("Bank 2"));
        } else if (change == QLatin1String("password")) {
            // The caret stands behind the loaded password, so the typed ? makes it "s3cret!?".
            QTest::keyClicks(r.password(), QStringLiteral("?"));
        }
        QTest::mouseClick(r.button("SbOk"), Qt::LeftButton);
        // After the edit the window makes new records again, in the selected group.
        QVERIFY(!r.editor->IsEditing());
        QCOMPARE(r.editor->windowTitle(), QStringLiteral("Inserisci nuova password..."));
        QCOMPARE(r.field("EdIdent")->text(), QString());
        QCOMPARE(r.password()->Length(), 0);
        // Back to 10, the icon of the selected group, even in the row that picked 42 for the
        // edited record.
        QCOMPARE(r.editor->ChosenIcon(), 10);
    }));

    QCOMPARE(r.log, (QStringList{"begin", marked, "show", "end"}));
    QCOMPARE(r.card.Lv_pas1.size(), std::size_t(5));
    const TPasswordRecord& after = r.card.Lv_pas1[4];
    // An edit keeps the date and the group of the record, whatever else was changed.
    QCOMPARE(after.DATA, before.DATA);
    QCOMPARE(after.ABX, before.ABX);
    QCOMPARE(after.IMG, change == QLatin1String("icon") ? 42 : before.IMG);
    QCOMPARE(after.IDENTIFICATIVO,
             change == QLatin1String("identifier") ? QStringLiteral("Bank 2") : before.IDENTIFICATIVO);
    // Compares the encrypted text itself: a store without changes must leave the very same bytes.
    // The comparison below works on the decrypted password instead.
    if (change.isEmpty())
        QCOMPARE(after.PASSWORD, before.PASSWORD);
    QCOMPARE(r.plain(after.PASSWORD), std::string(change == QLatin1String("password") ? "s3cret!?" : "s3cret!"));
    QCOMPARE(r.card.recordStatus, RecordStatusLine(after));
}

// Loads a record with fields of 90, 84 and 75 characters and a password of 45, stores it untouched
// and expects the full texts back. A length limit applied while loading would cut them, and Ok
// would then save the shortened texts.
void TestPasw::longFieldsAreNotCut()
{
    Rig r;
    TPasswordRecord record;
    record.IDENTIFICATIVO = QString(90, QLatin1Char('i'));
    record.URL = QStringLiteral("www.") + QString(80, QLatin1Char('u'));
    record.PAROLA = QString(75, QLatin1Char('p'));
    const std::string longPassword(45, 'L');
    record.PASSWORD = r.keys.EncryptWithRecordKey(longPassword);
    record.ABX = 1;
    record.GRUPPI = QStringLiteral("A");
    record.IMG = 10;
    record.DATA = QStringLiteral("long");
    const int index = r.card.AppendRecord(record);
    // selectRecord() rebuilds the visible rows, which the appended record needs before it can be
    // selected.
    r.selectRecord(index);

    QVERIFY(r.open(true, [&] {
        QCOMPARE(r.field("EdIdent")->text(), record.IDENTIFICATIVO);
        QCOMPARE(r.password()->Length(), 45);
        QTest::mouseClick(r.button("SbOk"), Qt::LeftButton);
        // The next record has the usual limits again.
        QCOMPARE(r.field("EdIdent")->maxLength(), kRecordFieldLimit);
        QCOMPARE(r.password()->Limit(), kPasswordLimit);
    }));
    const TPasswordRecord& after = r.card.Lv_pas1[static_cast<std::size_t>(index)];
    QCOMPARE(after.IDENTIFICATIVO, record.IDENTIFICATIVO);
    QCOMPARE(after.URL, record.URL);
    QCOMPARE(after.PAROLA, record.PAROLA);
    QCOMPARE(r.plain(after.PASSWORD), longPassword);
}

void TestPasw::temporaryPassword_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("optionOn");
    QTest::addColumn<QStringList>("left");
    const QStringList both{"/files/a.txt", "/files/b.txt"};
    // `left` names the paths that remain in the temporary list. Row 1 is the one picked, so
    // "/files/b.txt" goes when its password is stored and the option is on.
    QTest::newRow("picked row stored") << "pick" << true << QStringList{"/files/a.txt"};
    QTest::newRow("picked, then another password typed") << "pick retype" << true << both;
    // Types the same text that row 1 holds. The row must stay, so removal hangs on the pick and
    // not on equal passwords.
    QTest::newRow("typed, not picked") << "type" << true << both;
    QTest::newRow("picked, option off") << "pick" << false << both;
}

void TestPasw::temporaryPassword()
{
    QFETCH(QString, how);
    QFETCH(bool, optionOn);
    QFETCH(QStringList, left);
    Rig r;
    if (!optionOn)
        r.setOption(93, QStringLiteral("TarvoPasswordListTemporaryDelete = False"));
    // The rows hold encrypted passwords, made with the same record key the editor uses to read
    // them.
    r.card.Lv_list = {{QStringLiteral("/files/a.txt"), r.keys.EncryptWithRecordKey("alpha-pass")},
                      {QStringLiteral("/files/b.txt"), r.keys.EncryptWithRecordKey("bravo-pass")}};
    r.pickedRow = 1;
    QVERIFY(r.open(false, [&] {
        // Matches "pick" and "pick retype" alike; the second also runs the retype branch below.
        if (how.startsWith(QLatin1String("pick"))) {
            QTest::mouseClick(r.button("SbTempore"), Qt::LeftButton);
            QCOMPARE(r.editor->TemporaryIndex(), 1);
            QCOMPARE(r.password()->PlainText(), SecureString("bravo-pass"));
            QVERIFY(!r.editor->StrengthMeter()->caption().isEmpty());
        }
        if (how.endsWith(QLatin1String("retype"))) {
            // Escape empties the field, so the password typed next is no longer the picked one and
            // row 1 stays in the list.
            QTest::keyClick(r.password(), Qt::Key_Escape);
            r.type(QStringLiteral("charlie-pass"));
        } else if (how == QLatin1String("type")) {
            r.type(QStringLiteral("bravo-pass"));
        }
        QTest::mouseClick(r.button("SbOk"), Qt::LeftButton);
    }));
    // A record is stored in all four cases; they differ just in what is left of the temporary
    // list.
    QCOMPARE(r.card.Lv_pas1.size(), std::size_t(5));
    QStringList paths;
    for (const TemporaryPassword& row : r.card.Lv_list)
        paths << row.path;
    QCOMPARE(paths, left);
}

void TestPasw::nivloPreference_data()
{
    QTest::addColumn<QString>("line10");
    QTest::addColumn<QString>("line45");
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("clickNivlo");
    QTest::addColumn<bool>("maskedAfterStore");
    QTest::addColumn<QString>("saved");
    const QString on = QStringLiteral("TarvoPasswordNivloAlgorithmActive = True");
    const QString off = QStringLiteral("TarvoPasswordNivloAlgorithmActive = False");
    const QString controlOn = QStringLiteral("TarvoNivloAlgorithmControl = True");
    const QString controlOff = QStringLiteral("TarvoNivloAlgorithmControl = False");
    QTest::newRow("an edit keeps it on") << on << controlOn << true << false << true << on;
    QTest::newRow("an edit keeps it off") << off << controlOn << true << false << false << off;
    QTest::newRow("the user turns it off") << on << controlOn << false << true << false << off;
    QTest::newRow("the user turns it on in an edit") << off << controlOn << true << true << true << on;
    QTest::newRow("disabled by line 45") << on << controlOff << false << false << false << on;
}

void TestPasw::nivloPreference()
{
    QFETCH(QString, line10);
    QFETCH(QString, line45);
    QFETCH(bool, modify);
    QFETCH(bool, clickNivlo);
    QFETCH(bool, maskedAfterStore);
    QFETCH(QString, saved);
    Rig r;
    r.setOption(10, line10);
    r.setOption(45, line45);
    r.selectRecord(1);
    // Replaces the fixture's password with one encrypted under this Rig's key, so that the editor
    // can decrypt it in the modify rows.
    r.card.Lv_pas1[1].PASSWORD = r.keys.EncryptWithRecordKey("stored-pass");

    QVERIFY(r.open(modify, [&] {
        QCOMPARE(r.nivlo()->isEnabled(), line45.endsWith(QLatin1String("True")));
        if (modify)
            QVERIFY(!r.password()->IsMasked());
        // A click toggles: from checked to off in a new record, and from unchecked to on in an
        // edit, which starts in plain mode.
        if (clickNivlo)
            r.nivlo()->click();
        // A new record needs a password before Ok stores it, while an edit already has the loaded
        // one.
        if (!modify)
            r.type(QStringLiteral("typed-pass"));
        QTest::mouseClick(r.button("SbOk"), Qt::LeftButton);
        QCOMPARE(r.password()->IsMasked(), maskedAfterStore);
        QCOMPARE(r.nivlo()->isChecked(), maskedAfterStore);
    }));
    QCOMPARE(r.optionOnDisk(10), saved);
    QCOMPARE(r.optionOnDisk(2), QStringLiteral("TarvoPasswordictionaryActive = 0"));
}

void TestPasw::groupChooserDiscardsTheEdit()
{
    Rig r;
    r.selectRecord(1);
    r.card.Lv_pas1[1].PASSWORD = r.keys.EncryptWithRecordKey("stored-pass");
    // Copied before the editor opens, to show later that the abandoned edit wrote nothing into
    // record 1.
    const TPasswordRecord before = r.card.Lv_pas1[1];
    QVERIFY(r.open(true, [&] {
        QTest::mouseClick(r.tool("SbGrp"), Qt::LeftButton);
        QTreeWidget* tree = r.editor->GroupChooser();
        QVERIFY(tree->isVisible());
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("A"));
        // The groups hang below one root item and B is its second child. selectedGroup counts
        // differently: the same group is number 3 there.
        QTreeWidgetItem* b = tree->topLevelItem(0)->child(1);
        QCOMPARE(b->text(0), QStringLiteral("B"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(b).center());
        QVERIFY(!tree->isVisible());
        // Choosing a group ends the edit at once. The editor then stands ready for a new record in
        // B, with empty fields and B's icon 12.
        QVERIFY(!r.editor->IsEditing());
        QCOMPARE(r.card.selectedGroup, 3);
        QCOMPARE(r.field("EdIdent")->text(), QString());
        QCOMPARE(r.password()->Length(), 0);
        QCOMPARE(r.editor->ChosenIcon(), 12);
        r.type(QStringLiteral("new-pass"));
        QTest::keyClick(r.password(), Qt::Key_Return);
    }));
    QCOMPARE(r.card.Lv_pas1.size(), std::size_t(5));
    QCOMPARE(r.card.Lv_pas1[1].PASSWORD, before.PASSWORD);
    // The password typed after the choice became record 4 in group B, not a change to record 1.
    QCOMPARE(r.card.Lv_pas1[4].ABX, 3);
    QCOMPARE(r.card.Lv_pas1[4].GRUPPI, QStringLiteral("B"));
    QCOMPARE(r.card.Lv_pas1[4].IMG, 12);
}

void TestPasw::fieldsDropControlCharacters()
{
    Rig r;
    QVERIFY(r.open(false, [&] {
        QLineEdit* ident = r.field("EdIdent");
        // insert() adds at the caret, so the field is cleared first to make the result depend on
        // the inserted text alone.
        ident->clear();
        ident->insert(QStringLiteral("banca\r\nsecondaria"));
        // CR and LF are dropped with nothing put in their place, which joins the two words, and
        // the first letter becomes a capital.
        QCOMPARE(ident->text(), QStringLiteral("Bancasecondaria"));
        QLineEdit* user = r.field("EdUser");
        QGuiApplication::clipboard()->setText(QStringLiteral("mario\trossi\n"));
        user->setFocus();
        user->paste();
        // The user name loses its TAB and line feed but is not capitalised, unlike the identifier
        // and the word.
        QCOMPARE(user->text(), QStringLiteral("mariorossi"));
        QLineEdit* site = r.field("EdSito");
        site->setFocus();
        QTest::keyClick(site, Qt::Key_W);
        QCOMPARE(site->text(), QStringLiteral("www."));
        QLineEdit* word = r.field("Edparola");
        word->clear();
        word->insert(QStringLiteral("\tlupo"));
        QCOMPARE(word->text(), QStringLiteral("Lupo"));
        QTest::keyClick(word, Qt::Key_Escape);
        QCOMPARE(word->text(), QString());
        r.type(QStringLiteral("abcde"));
        QTest::keyClick(r.password(), Qt::Key_Return);
    }));
    const TPasswordRecord& rec = r.card.Lv_pas1.back();
    QCOMPARE(rec.IDENTIFICATIVO, QStringLiteral("Bancasecondaria"));
    QCOMPARE(rec.USER_NAME, QStringLiteral("mariorossi"));
    QCOMPARE(rec.URL, QStringLiteral("www."));
    // An emptied word is stored as an empty string, not as the hyphens used for the other empty
    // fields.
    QCOMPARE(rec.PAROLA, QString());
    QVERIFY(r.card.IsWellFormed());
}

void TestPasw::keyFileButton()
{
    Rig r;
    r.keyFilePath = r.dir.filePath(QStringLiteral("miascheda.qkf"));
    QVERIFY(r.open(false, [&] {
        QTest::mouseClick(r.button("SbSalva"), Qt::LeftButton);
        // The path is already set here, so the file is missing because of the empty password and
        // not for want of a name.
        QVERIFY(!QFile::exists(r.keyFilePath)); // nothing without a password
        r.type(QStringLiteral("key-pass"));
        QTest::mouseClick(r.button("SbSalva"), Qt::LeftButton);
    }));
    QFile file(r.keyFilePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Decode() takes the path as well as the contents, so it gets the path the file was saved
    // under. The view points into `bytes`, which has to outlive the call.
    const keyfile::Decoded decoded =
        keyfile::Decode(KeyFilePathBytes(r.keyFilePath), std::string_view(bytes.constData(), bytes.size()));
    QCOMPARE(decoded.status, keyfile::Decoded::Status::Ok);
    QCOMPARE(decoded.secret, SecureString("key-pass"));
    // Neither the press without a password nor the successful save brings up a message.
    QVERIFY(r.boxes.shown.isEmpty());
}

void TestPasw::modalProtocolAndHelp()
{
    Rig r;
    QVERIFY(r.open(false, [&] {
        QTest::mouseClick(r.button("SbHelp"), Qt::LeftButton);
        // No temporary passwords: the picker does not open.
        QTest::mouseClick(r.button("SbTempore"), Qt::LeftButton);
        QVERIFY(!r.button("Svand")->isEnabled());
        QVERIFY(r.button("SbVirt")->isEnabled());
    }));
    // "picker" is absent because the temporary list is empty, and "changed" because nothing was
    // stored.
    QCOMPARE(r.log, (QStringList{"begin", "help 28", "end"}));

    // A modify command without a selected row, or an insert without a group, shows nothing.
    r.log.clear();
    r.card.SyncSelectedRecord(-1);
    // Called directly and not through open(): an Execute that shows nothing returns at once and
    // would leave the queued lambda waiting for some later event loop.
    QVERIFY(!r.editor->ModipaswExecute());
    r.card.selectedGroup = -1;
    QVERIFY(!r.editor->InseriscipasExecute());
    // No "begin" either, so the main window is not told of a dialog that does not appear.
    QVERIFY(r.log.isEmpty());
}

void TestPasw::screenshot()
{
    Rig r;
    QVERIFY(r.open(false, [&] {
        r.field("EdIdent")->setText(QStringLiteral("Banca Esempio"));
        r.field("EdSito")->setText(QStringLiteral("www.esempio.it"));
        r.field("EdUser")->setText(QStringLiteral("mario.rossi"));
        r.type(QStringLiteral("Qw7!xZ#p"));
        QTest::keyRelease(r.password(), Qt::Key_P);
        // Makes sure the meter has rated the password before the picture is taken.
        QVERIFY(!r.editor->StrengthMeter()->caption().isEmpty());
        saveScreenshot(r.editor.get(), QStringLiteral("record-editor"));
        QTest::mouseClick(r.button("SbVirt"), Qt::LeftButton);
        QVERIFY(r.editor->VirtualKeyboard()->isVisible());
        // The group chooser is opened while the keyboard is still showing, so the second picture
        // has both.
        QTest::mouseClick(r.tool("SbGrp"), Qt::LeftButton);
        saveScreenshot(r.editor.get(), QStringLiteral("record-editor-keyboard-groups"));
    }));
}

void TestPasw::keyboardLiesOverTheRecordFields()
{
    // The editor keeps its size; the keyboard covers the record's fields and leaves the password,
    // its meter and the buttons in sight. Both columns end at one height.
    Rig r;
    QVERIFY(r.open(false, [&] {
        // Taken before the keyboard appears and compared twice, once with it open and once after
        // it is closed.
        const QSize size = r.editor->size();
        const auto* records = r.editor->findChild<QWidget*>(QStringLiteral("GroupBox1"));
        const auto* dictionaries = r.editor->findChild<QWidget*>(QStringLiteral("GroupBox2"));
        QVERIFY(records && dictionaries);
        QCOMPARE(records->geometry().bottom(), dictionaries->geometry().bottom());
        QTest::mouseClick(r.button("SbVirt"), Qt::LeftButton);
        QVERIFY(r.editor->VirtualKeyboard()->isVisible());
        QCOMPARE(r.editor->size(), size);
        const QRect keyboard = r.editor->VirtualKeyboard()->geometry();
        QVERIFY(r.editor->rect().contains(keyboard));
        // The keyboard must get at least its preferred size, so that it is not squeezed to fit
        // over the fields.
        QVERIFY(keyboard.width() >= r.editor->VirtualKeyboard()->sizeHint().width());
        QVERIFY(keyboard.height() >= r.editor->VirtualKeyboard()->sizeHint().height());
        // The element type is spelled out because the four pointers have different classes and no
        // common type could be deduced.
        for (QWidget* widget : std::initializer_list<QWidget*>{r.password(), r.editor->StrengthMeter(),
                                                               r.button("SbOk"), r.button("SbVirt")}) {
            // A widget's own position is relative to its parent, so it is mapped to the editor
            // before being compared with the keyboard's rectangle.
            const QRect place(widget->mapTo(r.editor.get(), QPoint(0, 0)), widget->size());
            QVERIFY2(!keyboard.intersects(place), qPrintable(widget->objectName()));
        }
        // The same button hides the keyboard again.
        QTest::mouseClick(r.button("SbVirt"), Qt::LeftButton);
        QVERIFY(!r.editor->VirtualKeyboard()->isVisible());
        QCOMPARE(r.editor->size(), size);
    }));
}

// Each field's balloon, with its title and hint, is still up once the focus has settled on it (a
// balloon shown during the focus change would be hidden by it).
void TestPasw::fieldsShowTheirTypingHints_data()
{
    // The hint column leaves out the title line, which is the same for the three fields and is
    // added in the comparison.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("hint");
    QTest::newRow("identifier") << "EdIdent"
                                << "Digitare un identificativo per la password da archiviare";
    QTest::newRow("web site") << "EdSito"
                              << "Digitare il link del sito web alla password da archiviare";
    QTest::newRow("user name") << "EdUser"
                               << "Digitare la username per la password da archiviare";
}

void TestPasw::fieldsShowTheirTypingHints()
{
    QFETCH(QString, field);
    QFETCH(QString, hint);
    Rig r;
    QString balloon;
    r.open(false, [&] {
        QLineEdit* edit = r.field(qPrintable(field));
        // Focus is set explicitly, since it is the arrival of focus in this field that brings up
        // its balloon.
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTRY_VERIFY(!shownBalloonText().isEmpty());
        // Lets pending focus events run. The text is read after the wait, so a balloon hidden in
        // the meantime makes the comparison fail.
        QTest::qWait(50);
        balloon = shownBalloonText();
    });
    QCOMPARE(balloon, QStringLiteral("Premere Esc per annullare la digitazione\n") + hint);
}

// "Salva password" shows a disk, "Lista temporanea" a list, from the project's icon theme.
void TestPasw::picturesMeanTheirCommands()
{
    Rig rig;
    // Gives an empty name when the button is missing, so the comparison fails with a message
    // instead of reading through a null pointer. The editor is not opened: its icons are set by
    // the time it is constructed.
    const auto iconName = [&](const char* button) {
        const auto* found = rig.editor->findChild<QPushButton*>(QString::fromLatin1(button));
        return found ? found->icon().name() : QString();
    };
    QCOMPARE(iconName("SbSalva"), QStringLiteral("document-save"));
    // The prefix admits variants of the list icon, such as a name with a suffix after view-list.
    QVERIFY2(iconName("SbTempore").startsWith(QLatin1String("view-list")), qPrintable(iconName("SbTempore")));
}

QTEST_MAIN(TestPasw)
#include "TestPasw.moc"
