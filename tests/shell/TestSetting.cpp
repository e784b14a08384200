/*
 * Drives the settings window through its real controls and checks four results: the controls
 * themselves, the shared AppState, the log of callbacks and the bytes of the options file. A test
 * builds a Host, hands its options, language, state and callbacks to a TFrmSetting together with a
 * random source, shows the window, clicks, and compares. The window refers to things the Host
 * owns, so the Host is declared first and outlives it. Randomness is passed in, which lets tests
 * pin the generated string with IndexScript or make generation fail. One test connects the window
 * to a CardSession, to follow a changed cipher into a saved card.
 */
#include "shell/Setting.h"
#include "common/WidgetTestUtil.h"

#include "appdata/LanguageFakes.h"
#include "card/KeyStore.h"
#include "common/TestUtil.h"
#include "platform/Cp1252.h"
#include "shell/AntiBruteForce.h"
#include "shell/CardSession.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <map>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

const QString kLine89Prefix = QStringLiteral("TarvoStringAntiBruteForceAttack = ");

// A file that cannot be opened and an empty file both give an empty array, so a caller that must
// tell them apart needs its own check.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stops the whole run when the fixture is absent, because the byte comparisons below would
// otherwise work on an empty file.
QByteArray templateFixture()
{
    const QByteArray bytes = readBytes(QStringLiteral(TARVONEL_TEST_DATA "/options/Tarvonel-template.ini"));
    if (bytes.isEmpty())
        qFatal("missing options template fixture");
    return bytes;
}

// The file's bytes with line n put in place, split and joined independently of the code under test.
QByteArray withLine(const QByteArray& file, int n, const QString& text)
{
    // Dropping the final CR LF keeps split from giving an empty last element. Line numbers count
    // from 0, and n must lie before the last line, the one element that has lost its carriage
    // return here.
    QList<QByteArray> lines = file.chopped(2).split('\n');
    const std::optional<std::string> encoded = cp1252::fromUnicode(text);
    if (!encoded)
        qFatal("not Windows-1252");
    // The other elements still carry the carriage return from the split, so the new line needs one
    // as well before the join adds the line feeds.
    lines[n] = QByteArray::fromStdString(*encoded) + '\r';
    return lines.join('\n') + "\r\n";
}

// Draws the indexes given, in order: a pinned generator run.
class IndexScript final : public RandomSource
{
public:
    explicit IndexScript(std::deque<std::uint32_t> indexes) : m_indexes(std::move(indexes)) {}
    // A pinned run has no raw bytes to give. Stopping here shows at once that the string was drawn
    // in some way other than through uniform().
    void fill(void*, std::size_t) override { qFatal("only uniform() is scripted"); }
    std::uint32_t uniform(std::uint32_t n) override
    {
        if (m_indexes.empty())
            qFatal("no scripted index left");
        const std::uint32_t index = m_indexes.front();
        m_indexes.pop_front();
        // Keeps the promise of uniform(n), a result below n. It also checks table sizes: index 188
        // passes only if the caller asks for at least 189 entries. Indexes left over at the end
        // are not reported.
        if (index >= n)
            qFatal("scripted index out of range");
        return index;
    }

private:
    std::deque<std::uint32_t> m_indexes;
};

// A shown anti-brute-force string: a blank, at most 21 characters of 21 to 7E or A1 to FE of
// Windows-1252, then 21 items that are a digit or a minus and a digit from 1 to 9.
bool hasGeneratedForm(const QString& text)
{
    // The shortest form is the blank and 21 single digits, 22 characters. The longest is the
    // blank, 21 characters and 21 items of two, so 1 + 21 + 42 = 64.
    if (text.size() < 22 || text.size() > 64 || text[0] != u' ')
        return false;
    const auto isTableCharacter = [](QChar ch) {
        const std::optional<unsigned char> byte = cp1252::fromUnicode(ch);
        return byte && ((*byte >= 0x21 && *byte <= 0x7E) || (*byte >= 0xA1 && *byte <= 0xFE));
    };
    // Counts the items from left to right and gives -1 as soon as something is no item. For
    // example "-190-9" is -1, 9, 0, -9, so 4 items, while "-0" and a minus at the very end are
    // refused.
    const auto numberItems = [](QStringView rest) {
        int items = 0;
        for (qsizetype i = 0; i < rest.size(); ++items) {
            if (rest[i] == u'-' && i + 1 < rest.size() && rest[i + 1] >= u'1' && rest[i + 1] <= u'9')
                i += 2;
            else if (rest[i] >= u'0' && rest[i] <= u'9')
                i += 1;
            else
                return -1;
        }
        return items;
    };
    // Digits and the minus are table characters too, so the place where the numbers start cannot
    // be read off directly. Each possible length of the first part is tried until the rest makes
    // exactly 21 items.
    for (qsizetype characters = 0; characters <= 21 && 1 + characters <= text.size(); ++characters) {
        const QStringView head = QStringView(text).mid(1, characters);
        // A longer head would contain the same foreign character, so no later split can succeed.
        if (!std::all_of(head.begin(), head.end(), isTableCharacter))
            break;
        if (numberItems(QStringView(text).mid(1 + characters)) == 21)
            return true;
    }
    return false;
}

// The program folder with an options file, and what the window tells the main window.
struct Host
{
    QTemporaryDir dir;
    // Needs the folder's path, so dir must stay declared above it: members are initialised in the
    // order of declaration and destroyed in reverse, which also removes the folder last.
    OptionsFile options{dir.path()};
    LanguageTable language;
    AppState state;
    // One list for all callbacks, so a test can compare their order and not only whether they were
    // made.
    QStringList calls;

    explicit Host(const QByteArray& ini = templateFixture()) { write(ini); }
    QString iniPath() const { return QDir(dir.path()).filePath(OptionsFile::fileName()); }
    void write(const QByteArray& bytes) const
    {
        QFile file(iniPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write the options file");
    }
    // The lambdas keep a pointer to this Host, so it must outlive the window that receives them.
    // The optional function lets a test pass the change on to a real session.
    SettingCallbacks callbacks(std::function<void()> markChanged = {})
    {
        SettingCallbacks c;
        c.beginModalDialog = [this] { calls << QStringLiteral("begin"); };
        c.endModalDialog = [this] { calls << QStringLiteral("end"); };
        c.markChanged = [this, markChanged] {
            calls << QStringLiteral("changed");
            // Most tests pass no function, and calling an empty std::function throws.
            if (markChanged)
                markChanged();
        };
        c.showHelp = [this](int context) { calls << QStringLiteral("help %1").arg(context); };
        c.playCardAlgorithmSound = [this] { calls << QStringLiteral("sound"); };
        c.optionsNotSaved = [this](const QString& error) { calls << QStringLiteral("not saved: ") + error; };
        return c;
    }
};

// Looks a control up by object name and by type, so a control of that name but another class also
// ends the run. Callers can therefore use the result without a null check. The window keeps
// ownership.
template <typename T> T* child(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// The string label shows its whole text: no string is cut, however long.
bool stringFits(QWidget& window)
{
    auto* label = child<QLabel>(window, "Lab_string");
    const QRect room = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
    // The rectangle is far wider than any string here, so the measured width is that of the text
    // itself and not of the space offered to it.
    const QRect text =
        label->fontMetrics().boundingRect(QRect(0, 0, 100000, 100), Qt::AlignLeft | Qt::AlignTop, label->text());
    return text.width() <= room.width();
}

// Picks an entry of the cipher list as the user does: open the list, click the entry.
void pickCipher(QWidget& window, int index)
{
    auto* box = child<QComboBox>(window, "CbAlg");
    box->showPopup();
    QAbstractItemView* view = box->view();
    // The entry's position is only reliable once the popup is on screen. A failed check in this
    // helper leaves the helper alone; the test that called it runs on, already marked as failed.
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QRect item = view->visualRect(view->model()->index(index, 0));
    // visualRect gives coordinates of the viewport, so the click has to go there and not to the
    // view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    // The list may close a little after the click, so this waits for it instead of checking once.
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(box->currentIndex(), index);
}

// Cards kept in memory; only what a save writes is looked at.
class MemoryStorage : public CardStorage
{
public:
    bool write(const QString& path, const CardData&, const std::string&, int cipher, std::string_view) override
    {
        // A second save to the same path replaces the entry, so the map holds the cipher of the
        // latest write.
        written[path] = cipher;
        return true;
    }
    ReadResult read(const QString&, std::string_view) override { return {ReadError::CannotOpen, {}}; }
    std::map<QString, int> written;
};

// Says Yes to every question and gives one Master Key and one file name.
class AgreeingUi : public CardSessionUi
{
public:
    bool askYesNo(Question) override
    {
        // Counted so that a test can tell one question from none or several.
        ++questions;
        return true;
    }
    std::optional<SecureString> askMasterKey(TFrmSalva::Mode) override { return MakeMasterString("chiave"); }
    // The test must set path before the first save, and reads the storage back under the same
    // path.
    std::optional<QString> askSavePath() override { return path; }
    std::optional<QString> askOpenPath() override { return std::nullopt; }
    bool askCardKey(bool, const TFrmApri::OkHandler&) override { return false; }
    void showMessage(StandardMessage) override {}
    void playMessageSound() override {}
    void cardChanged() override {}
    void recentCardUsed(const QString&, bool) override {}

    QString path;
    int questions = 0;
};

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table for the
// test of the same name, which then runs once for each row.
class TestSetting : public QObject
{
    Q_OBJECT

private slots:
    void cipherChoice_data();
    void cipherChoice();
    void cipherKeptAfterChiudiIsSaved();
    void line89Rewritten_data();
    void line89Rewritten();
    void regeneration_data();
    void regeneration();
    void regenerationWithoutRandomnessKeepsString();
    void regenerationBarShowsOnceAStringIsMade();
    void unsavedOptionsAreReported();
    void texts_data();
    void texts();
    void help();
    void screenshot();
};

// The changed column compares the cipher at the end with the one at the start, not the number of
// picks: 0, 1, 0 counts as unchanged, and so does picking the current entry again. The rows also
// cover the different ways of leaving, none of which takes the choice back.
void TestSetting::cipherChoice_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<QString>("leaveBy");
    QTest::addColumn<int>("cipher");
    QTest::addColumn<bool>("changed");

    QTest::newRow("Twofish, Chiudi") << 0 << QList<int>{1} << "SbClose" << 1 << true;
    QTest::newRow("Blowfish, Ok") << 0 << QList<int>{2} << "SbOk" << 2 << true;
    QTest::newRow("Rijndael, system menu") << 2 << QList<int>{0} << "system" << 0 << true;
    QTest::newRow("Blowfish, Esc") << 1 << QList<int>{2} << "Esc" << 2 << true;
    QTest::newRow("there and back, Ok") << 0 << QList<int>{1, 0} << "SbOk" << 0 << false;
    QTest::newRow("there and back, Chiudi") << 1 << QList<int>{2, 0, 1} << "SbClose" << 1 << false;
    QTest::newRow("the same cipher picked") << 2 << QList<int>{2} << "SbClose" << 2 << false;
    QTest::newRow("nothing picked, Ok") << 1 << QList<int>{} << "SbOk" << 1 << false;
}

void TestSetting::cipherChoice()
{
    QFETCH(int, initial);
    QFETCH(QList<int>, picks);
    QFETCH(QString, leaveBy);
    QFETCH(int, cipher);
    QFETCH(bool, changed);

    Host host;
    // Must be set before the window is built, as the list is expected to open on this entry.
    host.state.Lab_Alg = initial;
    TFrmSetting window(host.options, host.language, host.state, host.callbacks(), systemRandom());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(child<QComboBox>(window, "CbAlg")->currentIndex(), initial);
    QCOMPARE(window.BarEndColor(), TFrmSetting::CipherColor(initial));
    QCOMPARE(host.calls, QStringList{"begin"});

    for (int pick : std::as_const(picks)) {
        pickCipher(window, pick);
        // The choice is in force at once.
        QCOMPARE(host.state.Lab_Alg, pick);
        QCOMPARE(window.BarEndColor(), TFrmSetting::CipherColor(pick));
    }
    // Picks change the state but not this value, which stays at the cipher the window opened with.
    QCOMPARE(window.ShownCipher(), initial);

    // The two special words close the window without a button; any other value is the object name
    // of the button to click.
    if (leaveBy == QLatin1String("system"))
        window.close();
    else if (leaveBy == QLatin1String("Esc"))
        QTest::keyClick(&window, Qt::Key_Escape);
    else
        child<QPushButton>(window, qPrintable(leaveBy))->click();
    QVERIFY(!window.isVisible());

    QCOMPARE(host.state.Lab_Alg, cipher);
    // The expected log is one "begin", one "sound" for each pick, "changed" at most once and then
    // "end". The row "there and back, Chiudi" has three picks, so it gives begin, sound, sound,
    // sound, end. Picking the current entry again still plays the sound.
    QStringList expected{"begin"};
    for (qsizetype i = 0; i < picks.size(); ++i)
        expected << "sound";
    if (changed)
        expected << "changed";
    expected << "end";
    QCOMPARE(host.calls, expected);
}

// Leaving with Chiudi keeps the new cipher and flags the card, so the program's close asks to save
// and the save writes the card with that cipher.
void TestSetting::cipherKeptAfterChiudiIsSaved()
{
    Host host;
    CardData card;
    KeyStore keys;
    keys.MakeRunSecret();
    keys.MakeRecordKey();
    MemoryStorage storage;
    AgreeingUi ui;
    ui.path = QDir(host.dir.path()).filePath(QStringLiteral("Banca.ovn"));
    CardSession session(host.state, card, keys, storage, ui);
    // The starting point is a card already saved with cipher 0 and with nothing unsaved, so any
    // change seen later must come from the window.
    session.NuovaschedaExecute();
    QVERIFY(session.SalvschedaExecute());
    QCOMPARE(storage.written.at(ui.path), 0);
    QVERIFY(!session.HasUnsavedChanges());

    TFrmSetting window(host.options, host.language, host.state, host.callbacks([&] { session.MarkChanged(); }),
                       systemRandom());
    // exec() does not return until the window closes, so the pick and the click are queued
    // beforehand and run inside its event loop.
    QTimer::singleShot(0, &window, [&] {
        pickCipher(window, 1);
        child<QPushButton>(window, "SbClose")->click();
    });
    // Chiudi ends the dialog as rejected, yet the pick stays in force: the result code does not
    // mean that the choice was dropped.
    QCOMPARE(window.exec(), int(QDialog::Rejected));
    QVERIFY(session.HasUnsavedChanges());

    // Questions asked during the first save must not count towards the one expected below.
    ui.questions = 0;
    QVERIFY(session.AskSaveChanges());
    QCOMPARE(ui.questions, 1);
    QCOMPARE(storage.written.at(ui.path), 1);
}

// Showing and closing the window rewrites line 89 from the string it read and saves the file.
void TestSetting::line89Rewritten_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("rewritten");

    // The rows rely on the built-in string starting with exactly one blank; with none or two, the
    // expected lines would be wrong.
    const QString builtIn = OptionsFile::builtInAntiBruteForceString();
    QVERIFY(builtIn.startsWith(u' ') && !builtIn.startsWith(QStringLiteral("  ")));
    // Mixes characters that a label could take for markup or a shortcut with some, such as € and
    // Ž, that lie outside the generator's ranges. A string read from the file is expected to be
    // shown and kept as it is.
    const QString upper = QStringLiteral(" ¡©®ÿ&<b>Üß€Ž\"x~}-1234-5-6-7-8-90123456");
    QTest::newRow("template") << kLine89Prefix + builtIn << builtIn << kLine89Prefix + builtIn;
    QTest::newRow("upper-half characters") << kLine89Prefix + upper << upper << kLine89Prefix + upper;
    QTest::newRow("key missing") << "Reserved" << builtIn << kLine89Prefix + builtIn;
    // The stored value has no blank, the shown one gets one in front, and the rewritten line has
    // two after the equals sign.
    QTest::newRow("written without blanks") << "TarvoStringAntiBruteForceAttack=x-1"
                                            << " x-1" << kLine89Prefix + " x-1";
    QTest::newRow("empty value") << kLine89Prefix << " " << kLine89Prefix + " ";
    // A wide string of the generated form: 21 wide characters of the table and 21 two-character items.
    const QString widest = QStringLiteral(" ") + QString(21, u'W') + QStringLiteral("-8").repeated(21);
    QTest::newRow("wide") << kLine89Prefix + widest << widest << kLine89Prefix + widest;
}

void TestSetting::line89Rewritten()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, rewritten);

    const QByteArray before = withLine(templateFixture(), 89, stored);
    Host host(before);
    TFrmSetting window(host.options, host.language, host.state, host.callbacks(), systemRandom());
    window.show();
    QCOMPARE(child<QLabel>(window, "Lab_string")->text(), shown);
    // With automatic detection the "<b>" of the upper-half row could be taken for formatting and
    // vanish from the label.
    QCOMPARE(child<QLabel>(window, "Lab_string")->textFormat(), Qt::PlainText);
    QVERIFY(stringFits(window));
    child<QPushButton>(window, "SbClose")->click();

    QCOMPARE(readBytes(host.iniPath()), withLine(before, 89, rewritten));
    // Compares with the untouched bytes, so this check does not depend on withLine being right.
    if (stored == rewritten)
        QCOMPARE(readBytes(host.iniPath()), before);
    // Rewriting the options file is no change to the card, so "changed" must not appear.
    QCOMPARE(host.calls, (QStringList{"begin", "end"}));
}

void TestSetting::regeneration_data()
{
    QTest::addColumn<QList<int>>("indexes"); // 21 of the character table, then 21 of the number list
    QTest::addColumn<QString>("expected");

    // Entry 0 of the character table is empty and number 0 is "0", so 42 zeros give the blank and
    // 21 digits, the shortest string.
    QList<int> none(21, 0);
    none.append(QList<int>(21, 0));
    QTest::newRow("empty entries and zeros, shortest") << none << QStringLiteral(" ") + QString(21, u'0');
    // The table has the empty entry, 94 characters from 21 to 7E and 94 from A1 to FE, so its last
    // index is 188, "þ". The numbers are 0 to 9 and then -1 to -9, so their last index is 18.
    QList<int> last(21, 188);
    last.append(QList<int>(21, 18));
    QTest::newRow("last entries, longest")
        << last << QStringLiteral(" ") + QString(21, u'þ') + QStringLiteral("-9").repeated(21);
    // 1 is "!", 94 "~", 95 "¡" (A1), 106 "¬" (AC), 33 "A"; number 10 is "-1", 9 is "9".
    QList<int> mixed{1, 0, 94, 95, 106, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33};
    // These give -1, 9, 0, -9, sixteen times 1, and -2. The zeros among the character indexes add
    // nothing, so only five characters come before the numbers.
    mixed.append({10, 9, 0, 18, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 11});
    QTest::newRow("mixed") << mixed << QStringLiteral(" !~¡¬A-190-9") + QString(16, u'1') + QStringLiteral("-2");
    // An empty list selects the system generator, and the null string says that no exact result
    // can be expected.
    QTest::newRow("system random") << QList<int>{} << QString();
}

void TestSetting::regeneration()
{
    QFETCH(QList<int>, indexes);
    QFETCH(QString, expected);

    std::deque<std::uint32_t> script(indexes.begin(), indexes.end());
    IndexScript scripted(script);
    RandomSource& random = indexes.isEmpty() ? systemRandom() : static_cast<RandomSource&>(scripted);
    Host host;
    TFrmSetting window(host.options, host.language, host.state, host.callbacks(), random);
    window.show();
    const QString before = window.AntiBruteForceString();
    child<QPushButton>(window, "Sbanti")->click();

    const QString generated = window.AntiBruteForceString();
    // Also run for the scripted rows, which shows that the form check accepts both the shortest
    // and the longest string.
    QVERIFY2(hasGeneratedForm(generated), qPrintable(generated));
    if (expected.isNull())
        QVERIFY(generated != before);
    else
        QCOMPARE(generated, expected);
    QCOMPARE(child<QProgressBar>(window, "Pb2")->value(), TFrmSetting::kRegenerationSteps);
    QVERIFY(stringFits(window));
    child<QPushButton>(window, "SbOk")->click();

    // Stored with two blanks after "=", read back without them.
    QVERIFY(host.options.load());
    QCOMPARE(host.options.line(89), kLine89Prefix + generated);
    QCOMPARE(host.options.readString(QStringLiteral("TarvoStringAntiBruteForceAttack"), QString()), generated.mid(1));
    QCOMPARE(readBytes(host.iniPath()), withLine(templateFixture(), 89, kLine89Prefix + generated));
}

void TestSetting::regenerationWithoutRandomnessKeepsString()
{
    Host host;
    test::FailingRandom failing;
    TFrmSetting window(host.options, host.language, host.state, host.callbacks(), failing);
    window.show();
    const QString before = window.AntiBruteForceString();
    child<QPushButton>(window, "Sbanti")->click();
    QCOMPARE(window.AntiBruteForceString(), before);
    child<QPushButton>(window, "SbClose")->click();
    QCOMPARE(readBytes(host.iniPath()), templateFixture());
}

// No empty bar without a caption: the regeneration's bar shows, full, once a string has been made, and
// stays hidden when none could be.
void TestSetting::regenerationBarShowsOnceAStringIsMade()
{
    Host host;
    TFrmSetting window(host.options, host.language, host.state, host.callbacks(), systemRandom());
    window.show();
    auto* bar = child<QProgressBar>(window, "Pb2");
    QVERIFY(!bar->isVisible());
    child<QPushButton>(window, "Sbanti")->click();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), bar->maximum());

    // The second window shares the Host with the first, which is still open; only its random
    // source differs.
    test::FailingRandom failing;
    TFrmSetting refused(host.options, host.language, host.state, host.callbacks(), failing);
    refused.show();
    child<QPushButton>(refused, "Sbanti")->click();
    QVERIFY(!child<QProgressBar>(refused, "Pb2")->isVisible());
}

void TestSetting::unsavedOptionsAreReported()
{
    Host host;
    TFrmSetting window(host.options, host.language, host.state, host.callbacks(), systemRandom());
    window.show();
    // The folder goes after the window has opened, so reading has worked and the save on closing
    // is what fails.
    QVERIFY(QDir(host.dir.path()).removeRecursively());
    child<QPushButton>(window, "SbClose")->click();
    QCOMPARE(host.calls.size(), 3);
    // The report is the last of three entries, so it comes after the other calls made on closing.
    QVERIFY(host.calls.at(2).startsWith(QStringLiteral("not saved: ")));
}

void TestSetting::texts_data()
{
    QTest::addColumn<QString>("language");
    // The order must match the list built in texts(), since the two are compared position by
    // position.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Italiano") << "Italiano"
                              << QStringList{"Parametri di sicurezza...",
                                             "Sicurezza della scheda",
                                             "Imposta algoritmo di protezione scheda",
                                             "Selezionare algoritmo:",
                                             "Stringa Anti Brute Force Attack:",
                                             "Rielabora stringa:",
                                             "Genera stringa",
                                             "&Chiudi",
                                             "&Ok",
                                             "&Aiuto",
                                             "Chiudi",
                                             "Accetta le nuove impostazioni e chiude la finestra",
                                             "Aiuto contestuale"};
    // Shows what the window adds to a translated text: the title gets "..." after the text that
    // Label20 shows bare, and some labels get a colon. "&Ok" is the same in both rows.
    QTest::newRow("pack") << "Relabel"
                          << QStringList{"L641 è...", "L641 è", "L642 è", "L643 è:", "L327 è:", "L645 è", "L646 è",
                                         "L231 è",    "&Ok",    "L232 è", "L233 è",  "L234 è",  "L235 è"};
}

void TestSetting::texts()
{
    REQUIRE_FIXTURE_KEY();
    QFETCH(QString, language);
    QFETCH(QStringList, expected);

    Host host;
    host.language.setName(QStringLiteral("Relabel"));
    QVERIFY(host.language.load(testing::languageFixtureDir()).outcome == LanguageTable::Outcome::Relabel);
    // The pack has been loaded for both rows, and only the name changes here. The Italian row thus
    // shows that the name decides, even with another language's texts in memory.
    host.language.setName(language);
    TFrmSetting window(host.options, host.language, host.state, host.callbacks(), systemRandom());
    window.show();
    const QStringList shown{window.windowTitle(),
                            child<QLabel>(window, "Label20")->text(),
                            child<QLabel>(window, "Label21")->text(),
                            child<QLabel>(window, "Label4")->text(),
                            child<QLabel>(window, "Label1")->text(),
                            child<QLabel>(window, "Label2")->text(),
                            child<QPushButton>(window, "Sbanti")->toolTip(),
                            child<QPushButton>(window, "SbClose")->text(),
                            child<QPushButton>(window, "SbOk")->text(),
                            child<QPushButton>(window, "SbHelp")->text(),
                            child<QPushButton>(window, "SbClose")->toolTip(),
                            child<QPushButton>(window, "SbOk")->statusTip(),
                            child<QPushButton>(window, "SbHelp")->toolTip()};
    QCOMPARE(shown, expected);
    // The cipher's name is expected to be the same in both languages.
    QCOMPARE(child<QComboBox>(window, "CbAlg")->itemText(2),
             QStringLiteral("Blowfish 64 Bit Block Cipher using 256 Bit Key"));
}

void TestSetting::help()
{
    Host host;
    TFrmSetting window(host.options, host.language, host.state, host.callbacks(), systemRandom());
    window.show();
    child<QPushButton>(window, "SbHelp")->click();
    QVERIFY(window.isVisible());
    // No "end" in the log: asking for help leaves the window open and its modal state in place.
    QCOMPARE(host.calls, (QStringList{"begin", "help 40"}));
}

void TestSetting::screenshot()
{
    Host host;
    host.state.Lab_Alg = 1;
    TFrmSetting window(host.options, host.language, host.state, host.callbacks(), systemRandom());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Only the saving is checked; the picture is not compared with anything here.
    QVERIFY(saveScreenshot(&window, QStringLiteral("setting-twofish.png")));
    pickCipher(window, 2);
    child<QPushButton>(window, "Sbanti")->click();
    QVERIFY(saveScreenshot(&window, QStringLiteral("setting-blowfish-regenerated.png")));
}

// Widgets need a full application object, which this main function creates before the tests run.
QTEST_MAIN(TestSetting)
#include "TestSetting.moc"
