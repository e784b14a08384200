/*
 * Drives the on-screen keyboard widget the way a user would, by sending mouse clicks to grid
 * cells, and checks what reaches the secret fields. The key lists and the shuffle are tested on a
 * bare keyboard, while click, focus and damage tests build a Host that puts two fields and a
 * keyboard in a shown window. Because the arrangement is random, a test names the character it
 * wants and the helpers look up the cell that holds it now. Two substitute random sources make the
 * shuffle predictable or make it fail. Arrangements are compared as strings taken before and after
 * an action.
 */
#include "ui/VirtualKeyboard.h"
#include "ui/NivloEdit.h"
#include "common/TestUtil.h"
#include "platform/Cp1252.h"
#include "ui/Icons.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <map>

using namespace tarvonel;
using namespace tarvonel::virtualkeys;

namespace {

// Every draw takes the last candidate: Fisher-Yates then leaves the list as it stands.
class KeepOrderRandom final : public RandomSource
{
public:
    // Throws instead of handing out bytes, so a shuffle that drew through this call could not pass
    // unnoticed for one that uses uniform().
    void fill(void*, std::size_t) override { throw RandomError("not used"); }
    // For n = 5 this gives 4, the last index, so the entry there is swapped with itself. n must be
    // at least 1, since 0 - 1 wraps to the largest 32-bit value.
    std::uint32_t uniform(std::uint32_t n) override { return n - 1; }
};

// QVERIFY returns from this helper alone. A picture that cannot be written marks the test as
// failed, but the calling test still runs its later checks.
void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots");
    QDir().mkpath(dir);
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name));
}

// What a grid shows, in fill order (column by column).
std::string shown(const TKeyGrid* grid)
{
    std::string cells;
    for (int c = 0; c < grid->columnCount(); ++c) {
        for (int r = 0; r < grid->rowCount(); ++r)
            cells += grid->cell(c, r);
    }
    return cells;
}

// The bar closes each group, so equal strings mean equal contents grid by grid.
std::string shownAll(const TVirtualKeyboard& keyboard)
{
    std::string all;
    for (int g = 0; g < GroupCount; ++g)
        all += shown(keyboard.Grid(Group(g))) + '|';
    return all;
}

// The NUL of a blank cell is counted like any other entry, so comparing two results also compares
// their number of blanks, whatever the order.
std::map<char, int> counts(std::string_view entries)
{
    std::map<char, int> out;
    for (char c : entries)
        ++out[c];
    return out;
}

// The first cell of a grid that holds the entry (a NUL entry: a blank cell).
bool findCell(const TKeyGrid* grid, char entry, int& column, int& row)
{
    // The loop variables are the caller's own, so a hit leaves them at the cell. After a miss they
    // hold the grid's limits and must not be used as a position.
    for (column = 0; column < grid->columnCount(); ++column) {
        for (row = 0; row < grid->rowCount(); ++row) {
            if (grid->cell(column, row) == entry)
                return true;
        }
    }
    return false;
}

void clickCell(TKeyGrid* grid, int column, int row)
{
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(column, row).center());
}

// A missing entry fails the test and returns from here before any click is sent, but the caller
// continues. With a NUL entry the click lands on the first blank cell.
void clickEntry(TVirtualKeyboard& keyboard, Group group, char entry)
{
    int column = 0;
    int row = 0;
    QVERIFY(findCell(keyboard.Grid(group), entry, column, row));
    clickCell(keyboard.Grid(group), column, row);
}

// A host window: one or two secret fields above the keyboard.
struct Host
{
    // Members are destroyed in reverse order, so the material, declared before the window,
    // outlives the fields that are the window's children.
    NivloKeyMaterial material;
    QWidget window;
    // The window owns these three widgets as their Qt parent; the pointers must not be deleted
    // here.
    TNivloEdit* key;
    TNivloEdit* verify;
    TVirtualKeyboard* keyboard;

    // The random source is taken by reference and must outlive the host.
    explicit Host(QSize cell = kMasterKeyCell, RandomSource& random = systemRandom())
    {
        window.setObjectName(QStringLiteral("Host"));
        key = new TNivloEdit(&window);
        key->setObjectName(QStringLiteral("Edit1"));
        verify = new TNivloEdit(&window);
        verify->setObjectName(QStringLiteral("Edit3"));
        keyboard = new TVirtualKeyboard(cell, random, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(key);
        layout->addWidget(verify);
        layout->addWidget(keyboard);
        // The key field is the plain target. masterKeyRule() later installs a chooser that picks
        // the field at click time.
        keyboard->SetTarget(key);
        keyboard->ShuffleVirtualKeyboard();
        window.show();
        // QApplication::focusWidget() reports a widget only while a window of the application is
        // active, and the focus checks depend on it.
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, and initTestCase() runs once before the first test.
class TestVirtualKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsOfferTheKeyboardCharacters();
    void everyShuffleShowsEveryEntryOnce();
    void shufflesDiffer();
    void scriptedSourcePinsTheOrder();
    void noRandomnessShowsNoArrangement();
    void click_data();
    void click();
    void clickAppendsAtTheEnd();
    void refreshAfterEveryClick();
    void masterKeyRule_data();
    void masterKeyRule();
    void masterKeyFocus_data();
    void masterKeyFocus();
    void clickIntoDamagedFieldEmptiesIt();
    void pointerPosition();
    void screenshots();
};

void TestVirtualKeyboard::initTestCase()
{
    icons::ensureIconTheme();
}

void TestVirtualKeyboard::listsOfferTheKeyboardCharacters()
{
    // Number of blank entries (NUL) expected in each list. The lists hold embedded NULs, so they
    // are handled as views with a length, not as C strings.
    const std::pair<std::string_view, int> blanks[] = {
        {List_num, 4}, {List_Min, 0}, {List_mai, 14}, {List_spe, 0}, {List_asci, 14}};
    std::string all;
    for (const auto& [list, empty] : blanks) {
        QCOMPARE(int(std::count(list.begin(), list.end(), '\0')), empty);
        all += list;
    }
    all.erase(std::remove(all.begin(), all.end(), '\0'), all.end());
    // 188 entries but 187 different characters: the apostrophe is the one that occurs twice, once
    // in the extended list and once in another.
    QCOMPARE(all.size(), std::size_t(188));
    const auto perCharacter = counts(all);
    QCOMPARE(perCharacter.size(), std::size_t(187));
    QCOMPARE(perCharacter.at('\''), 2);

    // The extended list: the tilde, the apostrophe and A1 to FF but for eleven characters.
    std::string expected = "~'";
    // A1 to FF are 95 codes; without these eleven 84 remain, and the tilde and apostrophe bring
    // the list to 86.
    const std::string_view left = "\xA3\xA7\xB0\xC7\xE0\xE7\xE8\xE9\xEC\xF2\xF9";
    for (int code = 0xA1; code <= 0xFF; ++code) {
        if (left.find(char(code)) == std::string_view::npos)
            expected += char(code);
    }
    // The first 86 entries are the characters and the 14 blanks follow. Both strings are sorted
    // because only the contents matter here, not the order.
    std::string extended(List_asci.substr(0, 86));
    std::sort(extended.begin(), extended.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(QByteArray::fromStdString(extended), QByteArray::fromStdString(expected));

    // These are in none of the lists. C7 is also among the eleven codes left out above, and no
    // other list makes up for it.
    for (char absent : {'`', '{', '}', '\xC7'})
        QVERIFY(perCharacter.count(absent) == 0);
    // A real space, which types a character, unlike the NUL of a blank cell, which types nothing.
    QCOMPARE(List_spe[0], ' ');
}

void TestVirtualKeyboard::everyShuffleShowsEveryEntryOnce()
{
    TVirtualKeyboard keyboard;
    for (int round = 0; round < 50; ++round) {
        keyboard.ShuffleVirtualKeyboard();
        for (int g = 0; g < GroupCount; ++g) {
            const GroupLayout& layout = kGroups[std::size_t(g)];
            const TKeyGrid* grid = keyboard.Grid(Group(g));
            QCOMPARE(grid->objectName(), QString::fromLatin1(layout.gridName));
            QCOMPARE(grid->columnCount(), layout.columns);
            QCOMPARE(grid->rowCount(), layout.rows);
            // Comparing counts catches a lost, doubled or foreign entry in any order, blanks
            // included.
            QCOMPARE(counts(shown(grid)), counts(layout.list));
        }
    }
}

void TestVirtualKeyboard::shufflesDiffer()
{
    TVirtualKeyboard keyboard;
    keyboard.ShuffleVirtualKeyboard();
    const std::string first = shownAll(keyboard);
    keyboard.ShuffleVirtualKeyboard();
    QVERIFY(shownAll(keyboard) != first);
    // Each grid is rearranged, not only the keyboard as a whole.
    for (int g = 0; g < GroupCount; ++g) {
        const std::string before = shown(keyboard.Grid(Group(g)));
        // Calls the refresh handler directly. Each pass reshuffles the keyboard and looks at one
        // grid, so a group left out of the shuffle is found.
        keyboard.SbrefClick();
        QVERIFY(shown(keyboard.Grid(Group(g))) != before);
    }
}

void TestVirtualKeyboard::scriptedSourcePinsTheOrder()
{
    // Declared before the keyboard, which is given a reference to it, so that it is destroyed
    // later.
    KeepOrderRandom keep;
    TVirtualKeyboard keyboard(kMasterKeyCell, keep);
    keyboard.ShuffleVirtualKeyboard();
    for (int g = 0; g < GroupCount; ++g)
        QCOMPARE(QByteArray::fromStdString(shown(keyboard.Grid(Group(g)))),
                 QByteArray::fromStdString(std::string(kGroups[std::size_t(g)].list)));
    // Column by column: "1" and "2" in column 0, "3" at the top of column 1; blanks at the end.
    const TKeyGrid* digits = keyboard.Grid(Digits);
    // With two rows the list index is column * 2 + row: cell (1, 0) is index 2, cell (4, 1) is
    // index 9 and cell (6, 1) is index 13.
    QCOMPARE(digits->cell(0, 0), '1');
    QCOMPARE(digits->cell(0, 1), '2');
    QCOMPARE(digits->cell(1, 0), '3');
    QCOMPARE(digits->cell(4, 1), '0');
    QCOMPARE(digits->cell(6, 1), '\0');
    // Five rows here: index 4 ends column 0 and index 5 starts column 1.
    QCOMPARE(keyboard.Grid(Extended)->cell(0, 4), List_asci[4]);
    QCOMPARE(keyboard.Grid(Extended)->cell(1, 0), List_asci[5]);
}

void TestVirtualKeyboard::noRandomnessShowsNoArrangement()
{
    test::FailingRandom failing;
    TVirtualKeyboard keyboard(kMasterKeyCell, failing);
    // The failure must not escape from this call. The grids have to come out blank, because
    // showing the lists in their fixed order would give a predictable arrangement.
    keyboard.ShuffleVirtualKeyboard();
    for (int g = 0; g < GroupCount; ++g) {
        const std::string cells = shown(keyboard.Grid(Group(g)));
        QVERIFY(std::all_of(cells.begin(), cells.end(), [](char c) { return c == '\0'; }));
    }
}

void TestVirtualKeyboard::click_data()
{
    // "before" is how many characters the field already holds, and "typed" tells whether the click
    // may add one.
    QTest::addColumn<bool>("masked");
    QTest::addColumn<int>("group");
    QTest::addColumn<char>("entry");
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("typed");

    for (bool masked : {true, false}) {
        const char* mode = masked ? "masked" : "plain";
        QTest::addRow("%s: digit", mode) << masked << int(Digits) << '7' << 0 << true;
        QTest::addRow("%s: blank digit cell", mode) << masked << int(Digits) << '\0' << 3 << false;
        QTest::addRow("%s: lower case", mode) << masked << int(LowerCase) << 'q' << 3 << true;
        QTest::addRow("%s: upper case", mode) << masked << int(UpperCase) << 'Q' << 3 << true;
        QTest::addRow("%s: blank upper-case cell", mode) << masked << int(UpperCase) << '\0' << 3 << false;
        QTest::addRow("%s: the real blank", mode) << masked << int(Specials) << ' ' << 3 << true;
        QTest::addRow("%s: euro sign", mode) << masked << int(Specials) << '\x80' << 3 << true;
        QTest::addRow("%s: extended", mode) << masked << int(Extended) << '\xFF' << 3 << true;
        QTest::addRow("%s: blank extended cell", mode) << masked << int(Extended) << '\0' << 3 << false;
        // The limit is 40 characters: a click at 39 fills the last place, and a click at 40
        // changes nothing.
        QTest::addRow("%s: 39 characters", mode) << masked << int(LowerCase) << 'z' << 39 << true;
        QTest::addRow("%s: 40 characters", mode) << masked << int(LowerCase) << 'z' << 40 << false;
    }
}

void TestVirtualKeyboard::click()
{
    QFETCH(bool, masked);
    QFETCH(int, group);
    QFETCH(char, entry);
    QFETCH(int, before);
    QFETCH(bool, typed);

    Host host;
    host.key->SetRollingKey(host.material);
    host.key->SetMasked(masked);
    const std::string start(std::size_t(before), 'a');
    host.key->SetPlainText(start);
    // Focus starts in the other field, so finding it in the key field afterwards proves that the
    // click moved it.
    host.verify->setFocus();
    int afterClicks = 0;
    host.keyboard->SetAfterClick([&] { ++afterClicks; });
    // The refresh box is left alone in this test, so the arrangement must be the same after the
    // click.
    const std::string arrangement = shownAll(*host.keyboard);

    clickEntry(*host.keyboard, Group(group), entry);

    const std::string expected = typed ? start + entry : start;
    QCOMPARE(QByteArray::fromStdString(std::string(host.key->PlainText().view())), QByteArray::fromStdString(expected));
    // Placeholders only, in either mode.
    QCOMPARE(host.key->text(), QString(expected.size(), QLatin1Char(' ')));
    // The after-click step runs for every click: focus back in the field, caret at the end.
    QCOMPARE(afterClicks, 1);
    QCOMPARE(QApplication::focusWidget(), host.key);
    QCOMPARE(host.key->cursorPosition(), int(expected.size()));
    QCOMPARE(shownAll(*host.keyboard), arrangement);
}

void TestVirtualKeyboard::clickAppendsAtTheEnd()
{
    Host host;
    host.key->SetMasked(true);
    host.key->SetPlainText("abcd");
    // Selects "bc". Ordinary typing would replace the selection, but keyboard clicks must append
    // and leave "abcd" whole.
    host.key->setSelection(1, 2);
    for (char c : std::string("x1!")) {
        const Group group = c == 'x' ? LowerCase : c == '1' ? Digits : Specials;
        clickEntry(*host.keyboard, group, c);
    }
    QCOMPARE(QByteArray::fromStdString(std::string(host.key->PlainText().view())), QByteArray("abcdx1!"));
    QCOMPARE(host.key->text(), QString(7, QLatin1Char(' ')));
}

void TestVirtualKeyboard::refreshAfterEveryClick()
{
    Host host;
    host.keyboard->RefreshEveryClick()->setChecked(true);
    // The blank cell types nothing but still triggers a reshuffle, which is why the length ends at
    // 1 after two clicks.
    for (char entry : {'5', '\0'}) {
        const std::string arrangement = shownAll(*host.keyboard);
        clickEntry(*host.keyboard, Digits, entry);
        QVERIFY(shownAll(*host.keyboard) != arrangement);
    }
    QCOMPARE(host.key->Length(), 1);
}

void TestVirtualKeyboard::masterKeyRule_data()
{
    QTest::addColumn<bool>("verifyActive");
    QTest::addColumn<int>("keyLength");
    // Name of the field that receives the click; empty when neither may. With the verification
    // field active the key needs at least 5 characters: 4 blocks the click, 5 lets it through.
    QTest::addColumn<QString>("typedInto");

    QTest::newRow("key field active") << false << 0 << "key";
    QTest::newRow("key field active, 10 characters") << false << 10 << "key";
    QTest::newRow("verification active, key of 4") << true << 4 << "";
    QTest::newRow("verification active, key of 5") << true << 5 << "verify";
    QTest::newRow("verification active, empty key") << true << 0 << "";
}

void TestVirtualKeyboard::masterKeyRule()
{
    QFETCH(bool, verifyActive);
    QFETCH(int, keyLength);
    QFETCH(QString, typedInto);

    Host host;
    for (TNivloEdit* field : {host.key, host.verify})
        field->SetMasked(true);
    host.key->SetPlainText(std::string(std::size_t(keyLength), 'k'));
    // Both callbacks capture by reference and run at click time, so the fields and the flag must
    // still exist when a cell is clicked.
    host.keyboard->SetTargetChooser([&] { return ChooseMasterKeyTarget(host.key, host.verify, verifyActive); });
    host.keyboard->SetFocusAfterClick([&] { FocusAfterMasterKeyClick(host.key, host.verify, verifyActive); });
    int afterClicks = 0;
    host.keyboard->SetAfterClick([&] { ++afterClicks; });

    clickEntry(*host.keyboard, LowerCase, 'm');

    // Both lengths are checked, so a character that lands in the wrong field fails the test too.
    QCOMPARE(host.key->Length(), keyLength + (typedInto == QLatin1String("key") ? 1 : 0));
    QCOMPARE(host.verify->Length(), typedInto == QLatin1String("verify") ? 1 : 0);
    if (typedInto == QLatin1String("verify"))
        QCOMPARE(QByteArray::fromStdString(std::string(host.verify->PlainText().view())), QByteArray("m"));
    // The after-click step runs even when no field took the character.
    QCOMPARE(afterClicks, 1);
}

void TestVirtualKeyboard::masterKeyFocus_data()
{
    QTest::addColumn<bool>("verifyActive");
    QTest::addColumn<bool>("verifyFilled");
    // "Other" means the focus stays where it was. It moves to the key field when that is active
    // and the verification is empty, and to the verification field when that is active and filled.
    QTest::addColumn<QString>("focus");

    QTest::newRow("key active, verification empty") << false << false << "Edit1";
    QTest::newRow("verification active and filled") << true << true << "Edit3";
    QTest::newRow("key active, verification filled") << false << true << "Other";
    QTest::newRow("verification active, empty") << true << false << "Other";
}

void TestVirtualKeyboard::masterKeyFocus()
{
    QFETCH(bool, verifyActive);
    QFETCH(bool, verifyFilled);
    QFETCH(QString, focus);

    Host host;
    auto* other = new QPushButton(QStringLiteral("Other"), &host.window);
    other->setObjectName(QStringLiteral("Other"));
    // The window is already visible, and a child added to a visible parent stays hidden until it
    // is shown. A hidden button could not take the focus.
    other->show();
    host.key->SetPlainText("kkkkk");
    host.verify->SetPlainText(verifyFilled ? "kk" : "");
    other->setFocus();
    FocusAfterMasterKeyClick(host.key, host.verify, verifyActive);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void TestVirtualKeyboard::clickIntoDamagedFieldEmptiesIt()
{
    Host host;
    TLbRijndael shared(cmCBC, ks256);
    // With a cipher held outside the field, the test can change the key without the field knowing.
    host.key->UseCipher(shared);
    host.key->SetRollingKey(host.material);
    host.key->SetMasked(true);
    // Re-keyed behind the field's back until its hidden text no longer decrypts.
    for (int attempt = 0; attempt < 100; ++attempt) {
        host.key->SetPlainText("abc");
        // A wrong key can by chance still decrypt to three characters without an error, so another
        // key is tried, up to 100 times, until decryption visibly fails.
        shared.GenerateKey("not the field's key " + std::to_string(attempt));
        bool fails = false;
        // Damage shows either as an exception or as a length other than 3.
        try {
            fails = shared.DecryptString(host.key->HiddenText()).size() != 3;
        } catch (const std::exception&) {
            fails = true;
        }
        if (fails)
            break;
    }
    // The clicked 'd' is dropped together with the unreadable text, so the field ends empty and
    // does not hold a secret of one character.
    clickEntry(*host.keyboard, LowerCase, 'd');
    QCOMPARE(host.key->Length(), 0);
    QVERIFY(host.key->HiddenText().empty());
    // The next click starts a new secret.
    clickEntry(*host.keyboard, LowerCase, 'e');
    QCOMPARE(QByteArray::fromStdString(std::string(host.key->PlainText().view())), QByteArray("e"));
}

void TestVirtualKeyboard::pointerPosition()
{
    Host host;
    auto* lab = host.keyboard->findChild<QLabel*>(QStringLiteral("Lab_mou"));
    QVERIFY(lab);
    TKeyGrid* grid = host.keyboard->Grid(Extended);
    // The label shows the position relative to the grid under the pointer, not to the window.
    QTest::mouseMove(grid, QPoint(23, 41));
    QCOMPARE(lab->text(), QStringLiteral("23, 41"));
    host.keyboard->ClearPointer();
    QVERIFY(lab->text().isEmpty());
}

void TestVirtualKeyboard::screenshots()
{
    const std::pair<QSize, const char*> hosts[] = {{kOpenCardCell, "virtual-keyboard-open-card.png"},
                                                   {kMasterKeyCell, "virtual-keyboard-master-key.png"},
                                                   {kRecordEditorCell, "virtual-keyboard-record-editor.png"}};
    for (const auto& [cell, name] : hosts) {
        Host host(cell);
        host.key->SetMasked(true);
        host.key->SetPlainText("abc");
        QTest::mouseMove(host.keyboard->Grid(Specials), QPoint(1, 1));
        // A second, different position makes sure the pointer really moves within the grid,
        // wherever it was before.
        QTest::mouseMove(host.keyboard->Grid(Specials), QPoint(40, 12));
        saveScreenshot(host.keyboard, QString::fromLatin1(name));
        // Lower case and digits side by side with visible room between them, the specials above,
        // upper case and extended below, no grid touching another.
        const QRect specials = host.keyboard->Grid(Specials)->geometry();
        const QRect lower = host.keyboard->Grid(LowerCase)->geometry();
        const QRect digits = host.keyboard->Grid(Digits)->geometry();
        const QRect upper = host.keyboard->Grid(UpperCase)->geometry();
        const QRect extended = host.keyboard->Grid(Extended)->geometry();
        QCOMPARE(digits.top(), lower.top());
        // QRect::right() is the last column inside the rectangle, so touching grids differ by 1. A
        // difference of 5, the least accepted, leaves 4 free pixels; the vertical checks below
        // need 2 in the same way.
        QVERIFY2(digits.left() - lower.right() > 4, "the lower-case and digit grids touch");
        QVERIFY(lower.top() - specials.bottom() > 2);
        QVERIFY(upper.top() - lower.bottom() > 2);
        QVERIFY(extended.top() - upper.bottom() > 2);
        QCOMPARE(lower.left(), specials.left());
    }
}

QTEST_MAIN(TestVirtualKeyboard)
#include "TestVirtualKeyboard.moc"
