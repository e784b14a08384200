/*
 * Drives a masked line edit with synthesized Qt events and checks what it holds, shows, hides and
 * leaves behind in memory. The tests use a Field, which puts the edit in a window of its own
 * together with its key material, and most run once per Setup from rows supplied by a matching
 * data function. After an action, checkShows compares the secret, the length, the placeholder text
 * and the hidden text together. Hidden text is also decrypted with separately built ciphers, so
 * the key rules are checked from outside the edit. Clipboard state is shared by the whole process
 * and is therefore emptied before every run.
 */
#include "ui/NivloEdit.h"
#include "card/KeyStore.h"
#include "common/MemoryScan.h"
#include "common/TestUtil.h"
#include "crypto/Base64.h"
#include "platform/Cp1252.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <set>

using namespace tarvonel;

namespace {

// The ways a field can be set up. Rolling differs from fixed only in the SetRollingKey call; Plain
// keeps the default key variant and turns masking off.
enum class Setup { FixedMasked, RollingMasked, Plain };

// A field in a window of its own, as a host holds it.
struct Field
{
    // Must stay declared before the window. Members are destroyed in reverse order, so the window
    // deletes its child edit first and the material outlives the edit that draws new keys into it.
    NivloKeyMaterial material;
    QWidget window;
    // Owned by the window as its Qt child; nothing here deletes it.
    TNivloEdit* edit;

    // The key variant and the limit are set while the field is still empty, so no secret has to be
    // re-hidden or cut during setup. A fixed-key field gets no key call at all, which means the
    // tests for it also cover the state a new edit starts in.
    explicit Field(Setup setup, int limit = TNivloEdit::kDefaultLimit)
    {
        edit = new TNivloEdit(&window);
        if (setup == Setup::RollingMasked)
            edit->SetRollingKey(material);
        edit->SetLimit(limit);
        edit->SetMasked(setup != Setup::Plain);
        window.show();
    }
};

// Turns the field's Windows-1252 bytes into Unicode, so that a secret such as "é€ÿ" can be
// compared with the QString that was typed.
QString fromBytes(const SecureString& bytes)
{
    return cp1252::toUnicode(bytes.view());
}

// Carries the length along instead of relying on a terminator, so two secrets are compared byte
// for byte, and a failed QCOMPARE prints both.
QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Typing as a keyboard layout delivers it: one key event per character, with the character as text
// (QTest::keyClicks cannot send characters outside Latin-1).
void typeText(QWidget* widget, const QString& text)
{
    // Qt::Key_unknown leaves the text as the only thing the edit can act on. The loop goes by
    // UTF-16 unit, so a character outside the basic plane would arrive as two separate halves. The
    // release is sent as well because the field may react to it, as the clipboard tests show.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// "ab|c": the secret "abc", caret after "b"; "a[bc]": "abc" with "bc" selected.
struct Expected
{
    // At most one of the two marks is used per state. Without a caret mark the caret stays -1 and
    // the selection is compared instead; the defaults -1 and 0 are what QLineEdit reports when
    // nothing is selected.
    QString secret;
    int caret = -1;
    int selectionStart = -1;
    int selectionLength = 0;
};

// Marks are not added to the secret, so the length read so far is the position of the mark. For
// "a[bc]d" the bracket opens at length 1 and closes at length 3, giving start 1, length 2 and the
// secret "abcd". The three mark characters can therefore not be part of an expected secret.
Expected parseExpected(const QString& marked)
{
    Expected e;
    for (QChar ch : marked) {
        if (ch == QLatin1Char('|'))
            e.caret = int(e.secret.size());
        else if (ch == QLatin1Char('['))
            e.selectionStart = int(e.secret.size());
        else if (ch == QLatin1Char(']'))
            e.selectionLength = int(e.secret.size()) - e.selectionStart;
        else
            e.secret += ch;
    }
    return e;
}

// Runs one step: "t:" types everything after the prefix, any other step must be the name of a key
// in the table. "t:abc" is three key events but one step, and so has one expected state. QFAIL
// only returns from this helper; an unknown step ends the test when the caller looks at
// currentTestFailed.
void press(TNivloEdit* edit, const QString& step)
{
    struct Named
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // The prefix "S-" stands for Shift and "C-" for Ctrl. Names are matched whole, so "Left" and
    // "S-Left" cannot be confused.
    static const Named named[] = {
        {"Left", Qt::Key_Left, Qt::NoModifier},      {"Right", Qt::Key_Right, Qt::NoModifier},
        {"Home", Qt::Key_Home, Qt::NoModifier},      {"End", Qt::Key_End, Qt::NoModifier},
        {"S-Left", Qt::Key_Left, Qt::ShiftModifier}, {"S-Right", Qt::Key_Right, Qt::ShiftModifier},
        {"S-Home", Qt::Key_Home, Qt::ShiftModifier}, {"S-End", Qt::Key_End, Qt::ShiftModifier},
        {"C-A", Qt::Key_A, Qt::ControlModifier},     {"BS", Qt::Key_Backspace, Qt::NoModifier},
        {"Del", Qt::Key_Delete, Qt::NoModifier},     {"Esc", Qt::Key_Escape, Qt::NoModifier},
        {"Enter", Qt::Key_Return, Qt::NoModifier},
    };
    if (step.startsWith(QLatin1String("t:"))) {
        typeText(edit, step.mid(2));
        return;
    }
    for (const Named& n : named) {
        if (step == QLatin1String(n.name)) {
            QTest::keyClick(edit, n.key, n.modifiers);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

// The common check after an action. A failing QCOMPARE returns from this function only, so a
// caller that goes on to depend on the result has to ask currentTestFailed itself. The expected
// length counts UTF-16 units, which equals the byte count here because each Windows-1252 character
// is one unit.
void checkShows(TNivloEdit* edit, const QString& secret, bool masked)
{
    const SecureString plain = edit->PlainText();
    QCOMPARE(fromBytes(plain), secret);
    QCOMPARE(edit->Length(), int(secret.size()));
    // In either mode the edit holds placeholders only.
    QCOMPARE(edit->text(), QString(secret.size(), QLatin1Char(' ')));
    // Masked, the hidden text is empty exactly when the secret is: an empty secret is not
    // encrypted. In plain mode there is no hidden text, whatever the field holds.
    if (masked)
        QCOMPARE(edit->HiddenText().empty(), secret.isEmpty());
    else
        QVERIFY(edit->HiddenText().empty());
}

// The 16-byte blocks of a string-cipher text.
std::set<std::string> blocks(const std::string& cipherText)
{
    const SecureString bytes = base64::decode(cipherText);
    std::set<std::string> out;
    // Counts whole blocks only; for 40 bytes it takes those at 0 and 16 and leaves the last 8.
    // Being a set, the result loses order and duplicates, which is enough for asking whether two
    // texts have a block in common.
    for (std::size_t i = 0; i + 16 <= bytes.size(); i += 16)
        out.insert(std::string(bytes.data() + i, 16));
    return out;
}

// Decrypting with the wrong key can fail in two ways, and the field has to notice both. The second
// raises nothing and shows only when the number of characters is compared with the field's length.
enum class Damage {
    Format, // the decryption raises
    Length, // the decryption passes its format check but gives the wrong number of characters
};

// Makes the field's hidden text undecryptable: the shared cipher changes its key size behind the
// field's back. Retypes until a probe with that key size fails in the wanted way, so that the
// outcome is certain.
void corrupt(Field& f, TLbRijndael& shared, const QString& text, Damage damage)
{
    // Each attempt goes back to the 256-bit size, so that the text is hidden under the large key,
    // and then drops to 128 bits. The loop relies on the same text being hidden differently from
    // one attempt to the next; otherwise a retry could not change the outcome. On success the
    // shared cipher is left at 128 bits, and the caller needs it that way.
    for (int attempt = 0; attempt < 5000; ++attempt) {
        shared.SetKeySize(ks256);
        f.edit->Clear();
        typeText(f.edit, text);
        shared.SetKeySize(ks128);
        TLbRijndael fixedProbe(cmCBC, ks128);
        fixedProbe.GenerateKey(settings::kProgramKey);
        // The fixed variant is probed with a separate cipher that is given the program key at 128
        // bits; the rolling variant is probed with the shared cipher itself, under the key the
        // typing left in it. Both operands are lvalues, so this binds to one of them without a
        // copy.
        const TLbRijndael& probe = f.edit->KeyVariant() == TNivloEdit::Variant::FixedKey ? fixedProbe : shared;
        try {
            // A decryption that happens to give the right number of characters satisfies neither
            // kind of damage, nor does a failure of the other kind; the loop then types again.
            if (probe.DecryptString(f.edit->HiddenText()).size() != std::size_t(text.size()) &&
                damage == Damage::Length)
                return;
        } catch (const std::exception&) {
            if (damage == Damage::Format)
                return;
        }
    }
    QFAIL("the hidden text could not be corrupted");
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and pairs each with the slot of
// the same name ending in _data, which supplies its rows. A new test has to be declared under
// private slots, or it will not run.
class TestNivloEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keystrokes_data();
    void keystrokes();
    void fixedKeyUsesProgramKey();
    void rollingKeyChangesAtEveryKey();
    void inputMethodCommit_data();
    void inputMethodCommit();
    void controlCodesNeverEnter_data();
    void controlCodesNeverEnter();
    void pasteRoutesRefused_data();
    void pasteRoutesRefused();
    void clipboardClearing_data();
    void clipboardClearing();
    void corruptedHiddenTextEmptiesField_data();
    void corruptedHiddenTextEmptiesField();
    void modeSwitchKeepsSecret_data();
    void modeSwitchKeepsSecret();
    void operations_data();
    void operations();
    void handlersSeeConsistentField();
    void withoutRandomnessNothingIsHeld();
    void noCopyInMemory_data();
    void noCopyInMemory();
    void newNivloKey();
};

void TestNivloEdit::init()
{
    // Qt Test calls init before every data row as well as every plain test. Without it, text such
    // as the "PASTED" of one row would still be on the clipboard when the next row starts.
    QGuiApplication::clipboard()->clear();
}

// Crosses every row with the three setups, since the same keys must lead to the same secret, caret
// and selection whether or not the text is hidden. Steps and expected states are parallel lists.
void TestNivloEdit::keystrokes_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("steps");
    // After each step: the secret, "|" the caret, "[...]" the selection.
    QTest::addColumn<QStringList>("expected");

    const QString forty(40, QLatin1Char('k'));
    const QString fifteen(15, QLatin1Char('k'));
    struct Row
    {
        const char* name;
        int limit;
        QStringList steps;
        QStringList expected;
    };
    // In the "limit 40" row the first step types 43 characters and the last three are refused.
    // Backspace then makes room for "y" but not for "z", and Del at the start makes room for "q".
    // With the field full again, selecting "q" lets "Q" in, because the selection is replaced and
    // the length stays 40.
    const Row rows[] = {
        {"three characters", 40, {"t:abc"}, {"abc|"}},
        {"insert at caret", 40, {"t:ac", "Left", "t:b", "End", "t:d"}, {"ac|", "a|c", "ab|c", "abc|", "abcd|"}},
        {"insert at start", 40, {"t:bc", "Home", "t:a"}, {"bc|", "|bc", "a|bc"}},
        {"backspace in the middle", 40, {"t:abcd", "Left", "Left", "BS"}, {"abcd|", "abc|d", "ab|cd", "a|cd"}},
        {"backspace at the start", 40, {"t:ab", "Home", "BS"}, {"ab|", "|ab", "|ab"}},
        {"delete in the middle", 40, {"t:abcd", "Home", "Right", "Del"}, {"abcd|", "|abcd", "a|bcd", "a|cd"}},
        {"delete at the end", 40, {"t:ab", "Del"}, {"ab|", "ab|"}},
        {"selection replaced",
         40,
         {"t:abcd", "Left", "S-Left", "S-Left", "t:X"},
         {"abcd|", "abc|d", "ab[c]d", "a[bc]d", "aX|d"}},
        {"select all, backspace, type", 40, {"t:abc", "C-A", "BS", "t:xy"}, {"abc|", "[abc]", "|", "xy|"}},
        {"selection deleted by backspace",
         40,
         {"t:abcd", "Home", "S-Right", "S-Right", "BS"},
         {"abcd|", "|abcd", "[a]bcd", "[ab]cd", "|cd"}},
        {"selection deleted by delete", 40, {"t:abcd", "S-Left", "Del"}, {"abcd|", "abc[d]", "abc|"}},
        {"selection to the start replaced", 40, {"t:abc", "S-Home", "t:z"}, {"abc|", "[abc]", "z|"}},
        {"escape empties", 40, {"t:abc", "Esc", "t:d"}, {"abc|", "|", "d|"}},
        {"enter changes nothing", 40, {"t:ab", "Left", "Enter"}, {"ab|", "a|b", "a|b"}},
        {"Windows-1252 characters", 40, {QString::fromUtf8("t:é€ÿ")}, {QString::fromUtf8("é€ÿ|")}},
        {"characters Windows-1252 cannot hold", 40, {"t:a", QString::fromUtf8("t:Ωж")}, {"a|", "a|"}},
        {"limit 40",
         40,
         {"t:" + forty + "xyz", "t:x", "BS", "t:y", "t:z", "Enter", "Home", "Del", "End", "t:q", "S-Left", "t:Q",
          "Esc"},
         {forty + "|", forty + "|", forty.left(39) + "|", forty.left(39) + "y|", forty.left(39) + "y|",
          forty.left(39) + "y|", "|" + forty.left(39) + "y", "|" + forty.left(38) + "y", forty.left(38) + "y|",
          forty.left(38) + "yq|", forty.left(38) + "y[q]", forty.left(38) + "yQ|", "|"}},
        {"limit 15",
         15,
         {"t:" + fifteen + "x", "BS", "t:ab", "Enter", "Esc"},
         {fifteen + "|", fifteen.left(14) + "|", fifteen.left(14) + "a|", fifteen.left(14) + "a|", "|"}},
    };
    const std::pair<Setup, const char*> setups[] = {
        {Setup::FixedMasked, "fixed"}, {Setup::RollingMasked, "rolling"}, {Setup::Plain, "plain"}};
    for (const auto& [setup, setupName] : setups) {
        for (const Row& row : rows)
            QTest::addRow("%s: %s", setupName, row.name) << setup << row.limit << row.steps << row.expected;
    }
}

void TestNivloEdit::keystrokes()
{
    QFETCH(Setup, setup);
    QFETCH(int, limit);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    // The loop indexes both lists with the same counter, so a row with too few expected states has
    // to stop here.
    QCOMPARE(steps.size(), expected.size());

    Field f(setup, limit);
    QSignalSpy enter(f.edit, &TNivloEdit::EnterPressed);
    const bool masked = setup != Setup::Plain;
    int enters = 0;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        press(f.edit, steps[i]);
        // Adds 1 for an Enter step and 0 otherwise, to be compared with the signal count at the
        // end.
        enters += steps[i] == QLatin1String("Enter");
        const Expected e = parseExpected(expected[i]);
        const QByteArray where = QStringLiteral("after step %1 (%2)").arg(i).arg(steps[i]).toUtf8();
        checkShows(f.edit, e.secret, masked);
        // checkShows reports which value differs but not when; this adds the step and leaves the
        // test, which the failure inside the helper could not do.
        if (QTest::currentTestFailed())
            QFAIL(where.constData());
        // A caret mark also demands that nothing is selected. Without one, start and length of the
        // selection are compared, and the side on which the caret stands is left open.
        if (e.caret >= 0) {
            QVERIFY2(!f.edit->hasSelectedText(), where.constData());
            QVERIFY2(f.edit->cursorPosition() == e.caret, where.constData());
        } else {
            QVERIFY2(f.edit->selectionStart() == e.selectionStart, where.constData());
            QVERIFY2(f.edit->selectionLength() == e.selectionLength, where.constData());
        }
    }
    // One signal per Enter, also when the field is full, and none from any other step.
    QCOMPARE(enter.count(), enters);
}

// Decrypts the hidden text with a cipher that has never seen the field. It succeeds only if mode,
// key size and key are exactly these, so a change to any of them in the edit shows up here.
void TestNivloEdit::fixedKeyUsesProgramKey()
{
    Field f(Setup::FixedMasked);
    typeText(f.edit, QStringLiteral("k3yOfTheField"));
    TLbRijndael independent(cmCBC, ks256);
    independent.GenerateKey(settings::kProgramKey);
    QCOMPARE(bytes(independent.DecryptString(f.edit->HiddenText())), QByteArray("k3yOfTheField"));
    // Long enough that random Base64 never holds it by chance.
    QVERIFY(f.edit->HiddenText().find("k3yOfTheField") == std::string::npos);
}

// Follows the rolling key through typing, Backspace and Delete. The key for a keystroke is the
// secret as it was before that keystroke plus the material drawn for it: after "P", typing "a"
// hides "Pa" under "P" followed by the new material.
void TestNivloEdit::rollingKeyChangesAtEveryKey()
{
    Field f(Setup::RollingMasked);
    std::string before;
    std::string previousHidden;
    // Reads the material at the moment of the call, so it must be called after the keystroke whose
    // key it rebuilds and before the next one that draws new material.
    auto keyFrom = [&](const std::string& plain) {
        auto cipher = std::make_unique<TLbRijndael>(cmCBC, ks256);
        cipher->GenerateKey(plain + std::string(f.material.Value().view()));
        return cipher;
    };
    // The byte F6 is "ö" in Windows-1252. The hex escape ends before the "r", which is not a hex
    // digit.
    const std::string typed = "Pa55w\xF6rd!";
    for (char c : typed) {
        // Through unsigned char, because F6 is negative where char is signed.
        typeText(f.edit, QString(cp1252::toUnicode(static_cast<unsigned char>(c))));
        const std::string after = before + c;
        const std::string hidden = f.edit->HiddenText();
        // For the first character there is no earlier plain text to build a key from, and no
        // earlier hidden text to compare with, so only the secret itself is checked.
        if (!before.empty()) {
            // Keyed with the plain text before the key followed by this key's material.
            QCOMPARE(f.material.Value().size(), NivloKeyMaterial::kLength);
            QCOMPARE(bytes(keyFrom(before)->DecryptString(hidden)), bytes(after));
            // No block may survive from one hidden text to the next, although the new secret
            // starts with the old one.
            for (const std::string& block : blocks(hidden))
                QVERIFY(blocks(previousHidden).count(block) == 0);
        }
        QCOMPARE(bytes(f.edit->PlainText()), bytes(after));
        previousHidden = hidden;
        before = after;
    }

    // Backspace re-keys as well; Delete keeps the key and the material.
    QTest::keyClick(f.edit, Qt::Key_Left);
    // With the caret before the final "!", Backspace removes the "d": index 7 of 9 characters,
    // which is size minus 2. The key is still built from all nine characters, the state before the
    // key.
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    std::string after = before;
    after.erase(after.size() - 2, 1);
    QCOMPARE(bytes(keyFrom(before)->DecryptString(f.edit->HiddenText())), bytes(after));
    // Both halves of the key are noted before Delete. Afterwards the material must be unchanged
    // and the text must still decrypt under the key of the Backspace, not under one built from the
    // eight characters Delete started from.
    const std::string keyPlain = before;
    const SecureString material = f.material.Value();
    QTest::keyClick(f.edit, Qt::Key_Delete);
    after.pop_back();
    QCOMPARE(bytes(f.material.Value()), bytes(material));
    auto sameKey = std::make_unique<TLbRijndael>(cmCBC, ks256);
    sameKey->GenerateKey(keyPlain + std::string(material.view()));
    QCOMPARE(bytes(sameKey->DecryptString(f.edit->HiddenText())), bytes(after));
}

// Every field starts with "x", so a refused commit shows as "x" alone. Characters that cannot
// enter are dropped one by one and the rest of the commit is kept: "a", tab, "b", code 1 gives
// "xab". Of 45 characters, 39 fit after the "x" under the default limit of 40.
void TestNivloEdit::inputMethodCommit_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("expected");

    const std::pair<Setup, const char*> setups[] = {
        {Setup::FixedMasked, "fixed"}, {Setup::RollingMasked, "rolling"}, {Setup::Plain, "plain"}};
    for (const auto& [setup, name] : setups) {
        QTest::addRow("%s: dead key commit", name) << setup << QString() << QString::fromUtf8("é") << "xé";
        QTest::addRow("%s: preedit only", name) << setup << QString::fromUtf8("´") << QString() << "x";
        QTest::addRow("%s: two characters", name) << setup << QString() << "ab"
                                                  << "xab";
        QTest::addRow("%s: not in Windows-1252", name) << setup << QString() << QString::fromUtf8("Ω") << "x";
        QTest::addRow("%s: control code inside", name) << setup << QString() << "a\tb\x01"
                                                       << "xab";
        QTest::addRow("%s: beyond the limit", name)
            << setup << QString() << QString(45, QLatin1Char('z')) << "x" + QString(39, QLatin1Char('z'));
    }
}

void TestNivloEdit::inputMethodCommit()
{
    QFETCH(Setup, setup);
    QFETCH(QString, preedit);
    QFETCH(QString, commit);
    QFETCH(QString, expected);

    // The commit arrives in one event without any key event, a separate way into the field that
    // has to apply the same filter and limit as typing.
    Field f(setup);
    typeText(f.edit, QStringLiteral("x"));
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QApplication::sendEvent(f.edit, &event);
    checkShows(f.edit, expected, setup != Setup::Plain);
    QCOMPARE(f.edit->cursorPosition(), int(expected.size()));
    // Nothing of the field reaches the input method.
    QCOMPARE(f.edit->inputMethodQuery(Qt::ImSurroundingText).toString(), QString());
}

void TestNivloEdit::controlCodesNeverEnter_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");

    const std::pair<Setup, const char*> setups[] = {{Setup::FixedMasked, "masked"}, {Setup::Plain, "plain"}};
    for (const auto& [setup, name] : setups) {
        QTest::addRow("%s: Ctrl+B", name) << setup << int(Qt::Key_B) << int(Qt::ControlModifier) << "\x02";
        // The text of this event is the code that the Escape key also produces. The secret must
        // stay, whereas the Escape key itself empties the field.
        QTest::addRow("%s: Ctrl+[ (escape code)", name)
            << setup << int(Qt::Key_BracketLeft) << int(Qt::ControlModifier) << "\x1b";
        // Carriage return as text must not count as Enter; the test also expects no EnterPressed.
        QTest::addRow("%s: Ctrl+M (carriage return)", name)
            << setup << int(Qt::Key_M) << int(Qt::ControlModifier) << "\r";
        QTest::addRow("%s: tab", name) << setup << int(Qt::Key_Tab) << 0 << "\t";
        QTest::addRow("%s: DEL code", name) << setup << int(Qt::Key_unknown) << 0 << "\x7f";
        // 81 hex is unassigned in Windows-1252. 85 hex in the next row is a control code in
        // Unicode but the ellipsis as a Windows-1252 byte, so taking the code point over as a byte
        // would let it in.
        QTest::addRow("%s: C1 control in Windows-1252", name)
            << setup << int(Qt::Key_unknown) << 0 << QString(QChar(0x81));
        QTest::addRow("%s: C1 control", name) << setup << int(Qt::Key_unknown) << 0 << QString(QChar(0x85));
    }
}

void TestNivloEdit::controlCodesNeverEnter()
{
    QFETCH(Setup, setup);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);

    Field f(setup);
    typeText(f.edit, QStringLiteral("ab"));
    QSignalSpy enter(f.edit, &TNivloEdit::EnterPressed);
    // Built by hand so that key, modifiers and text can be combined freely; the edit sees exactly
    // the text of the row.
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(f.edit, &event);
    checkShows(f.edit, QStringLiteral("ab"), setup != Setup::Plain);
    QCOMPARE(enter.count(), 0);
}

// The ways text from outside could reach a line edit. Each needs its own event sequence in the
// test's switch.
enum class PasteRoute { CtrlV, ShiftInsert, ContextMenu, MiddleClick, DragEnter, Drop };

void TestNivloEdit::pasteRoutesRefused_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<PasteRoute>("route");

    const std::pair<Setup, const char*> setups[] = {{Setup::FixedMasked, "masked"}, {Setup::Plain, "plain"}};
    const std::pair<PasteRoute, const char*> routes[] = {
        {PasteRoute::CtrlV, "Ctrl+V"},
        {PasteRoute::ShiftInsert, "Shift+Insert"},
        {PasteRoute::ContextMenu, "context menu"},
        {PasteRoute::MiddleClick, "middle click"},
        {PasteRoute::DragEnter, "drag enter"},
        {PasteRoute::Drop, "drop"},
    };
    for (const auto& [setup, setupName] : setups) {
        for (const auto& [route, routeName] : routes)
            QTest::addRow("%s: %s", setupName, routeName) << setup << route;
    }
}

void TestNivloEdit::pasteRoutesRefused()
{
    QFETCH(Setup, setup);
    QFETCH(PasteRoute, route);

    Field f(setup);
    typeText(f.edit, QStringLiteral("ab"));
    // Selects the "a", so a paste that got through would overwrite part of the secret and not
    // merely add to it.
    f.edit->setSelection(0, 1);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("PASTED"));
    // Where the platform has a separate selection clipboard, as X11 does, that is what a middle
    // click pastes from. Without filling it, the middle-click row would prove nothing there.
    if (clipboard->supportsSelection())
        clipboard->setText(QStringLiteral("PASTED"), QClipboard::Selection);
    const QPoint centre = f.edit->rect().center();

    switch (route) {
    case PasteRoute::CtrlV:
        // Press and release are sent apart because releasing a key empties the clipboard too under
        // the default flags. Checked after a full click, the result would not show which of the
        // two did it.
        QTest::keyPress(f.edit, Qt::Key_V, Qt::ControlModifier);
        // A text clipboard is emptied by the refused paste itself.
        QVERIFY(clipboard->text().isEmpty());
        QTest::keyRelease(f.edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case PasteRoute::ShiftInsert:
        QTest::keyClick(f.edit, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case PasteRoute::ContextMenu: {
        QContextMenuEvent event(QContextMenuEvent::Mouse, centre, f.edit->mapToGlobal(centre));
        QApplication::sendEvent(f.edit, &event);
        // Both the effect and the policy are checked: no popup is open after the event, and the
        // widget is set to ask for none.
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(f.edit->contextMenuPolicy(), Qt::NoContextMenu);
        break;
    }
    case PasteRoute::MiddleClick:
        QTest::mouseClick(f.edit, Qt::MiddleButton, {}, centre);
        break;
    case PasteRoute::DragEnter:
    case PasteRoute::Drop: {
        QMimeData data;
        data.setText(QStringLiteral("DROPPED"));
        // Qt delivers no drops to a widget that does not accept them. The events below are sent
        // straight to the edit, past that check, so its own handlers have to refuse as well.
        QVERIFY(!f.edit->acceptDrops());
        if (route == PasteRoute::DragEnter) {
            QDragEnterEvent event(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f.edit, &event);
            QVERIFY(!event.isAccepted());
        } else {
            QDropEvent event(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f.edit, &event);
            QVERIFY(!event.isAccepted());
        }
        break;
    }
    }
    f.edit->deselect();
    checkShows(f.edit, QStringLiteral("ab"), setup != Setup::Plain);
}

void TestNivloEdit::clipboardClearing_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("cleared");

    // The three flag sets as hosts use them. By the rows below, the default clears on focus, click
    // and key release; the verification set leaves out key release, and the open-card set adds
    // mouse release to the default.
    const int dialog = TNivloEdit::kDefaultClipboardClearing;
    const int verification = TNivloEdit::ClearOnFocus | TNivloEdit::ClearOnClick;
    const int openCard = dialog | TNivloEdit::ClearOnMouseRelease;
    QTest::newRow("focus") << dialog << "focus" << true;
    QTest::newRow("click") << dialog << "press" << true;
    QTest::newRow("key release") << dialog << "key release" << true;
    QTest::newRow("mouse release, not cleared") << dialog << "mouse release" << false;
    QTest::newRow("verification field: key release") << verification << "key release" << false;
    QTest::newRow("verification field: click") << verification << "press" << true;
    QTest::newRow("open-card field: mouse release") << openCard << "mouse release" << true;
    // With no flags set, only the refused paste itself can empty the clipboard, and it does so for
    // text but leaves an image alone.
    QTest::newRow("Ctrl+V keeps an image") << 0 << "ctrl+v image" << false;
    QTest::newRow("Ctrl+V empties text") << 0 << "ctrl+v" << true;
}

void TestNivloEdit::clipboardClearing()
{
    QFETCH(int, flags);
    QFETCH(QString, action);
    QFETCH(bool, cleared);

    Field f(Setup::FixedMasked);
    f.edit->SetClipboardClearing(flags);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Called right before the event under test, after any press that must come first. A press can
    // empty the clipboard itself, and filling it earlier would credit the release with that.
    auto fill = [&] {
        if (action == QLatin1String("ctrl+v image")) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            clipboard->setImage(image);
        } else {
            clipboard->setText(QStringLiteral("copied"));
        }
    };
    // Asks for formats and not for text, since a clipboard holding an image has no text but is not
    // empty.
    auto isEmpty = [&] {
        const QMimeData* data = clipboard->mimeData();
        return !data || data->formats().isEmpty();
    };
    if (action == QLatin1String("focus")) {
        fill();
        // Sent directly, so the result does not depend on whether the window system activates the
        // test window.
        QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(f.edit, &event);
    } else if (action == QLatin1String("press")) {
        fill();
        QTest::mousePress(f.edit, Qt::LeftButton);
        QTest::mouseRelease(f.edit, Qt::LeftButton);
    } else if (action == QLatin1String("mouse release")) {
        QTest::mousePress(f.edit, Qt::LeftButton);
        fill();
        QTest::mouseRelease(f.edit, Qt::LeftButton);
    } else if (action == QLatin1String("key release")) {
        QTest::keyPress(f.edit, Qt::Key_A);
        fill();
        QTest::keyRelease(f.edit, Qt::Key_A);
    } else {
        fill();
        QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(isEmpty(), cleared);
}

// Combines both masked setups and both kinds of damage with each action that has to decrypt first,
// 24 rows in all. Plain is left out because it has no hidden text to damage.
void TestNivloEdit::corruptedHiddenTextEmptiesField_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("action");

    const std::pair<Setup, const char*> setups[] = {{Setup::FixedMasked, "fixed"}, {Setup::RollingMasked, "rolling"}};
    const std::pair<Damage, const char*> damages[] = {{Damage::Format, "format"}, {Damage::Length, "length"}};
    for (const auto& [setup, name] : setups) {
        for (const auto& [damage, damageName] : damages) {
            for (const char* action :
                 {"key", "backspace", "delete", "PlainText", "AppendCharacter", "SetMasked(false)"})
                QTest::addRow("%s, %s: %s", name, damageName, action) << setup << damage << QString::fromLatin1(action);
        }
    }
}

// Whatever the action, a hidden text that no longer decrypts must leave the field empty: the
// secret is lost, but edit, length and hidden text still agree. The action itself is not carried
// out on the emptied field, so typing "d" gives length 0 and not 1.
void TestNivloEdit::corruptedHiddenTextEmptiesField()
{
    QFETCH(Setup, setup);
    QFETCH(Damage, damage);
    QFETCH(QString, action);

    Field f(setup);
    TLbRijndael shared(cmCBC, ks256);
    f.edit->UseCipher(shared);
    corrupt(f, shared, QStringLiteral("abc"), damage);
    if (QTest::currentTestFailed())
        return;
    // Created after the damage, so it counts only the signals of the action. Exactly one is
    // expected: the emptying is announced, and announced once.
    QSignalSpy hidden(f.edit, &TNivloEdit::HiddenTextChanged);

    if (action == QLatin1String("key")) {
        QTest::keyClick(f.edit, Qt::Key_D);
    } else if (action == QLatin1String("backspace")) {
        QTest::keyClick(f.edit, Qt::Key_Backspace);
    } else if (action == QLatin1String("delete")) {
        // Delete at the end of the text changes nothing, so the caret first goes to the start,
        // where Delete has to decrypt.
        QTest::keyClick(f.edit, Qt::Key_Home);
        QTest::keyClick(f.edit, Qt::Key_Delete);
    } else if (action == QLatin1String("PlainText")) {
        QVERIFY(f.edit->PlainText().empty());
    } else if (action == QLatin1String("AppendCharacter")) {
        QVERIFY(!f.edit->AppendCharacter('d'));
    } else {
        // The switch to plain mode still takes place, only without a secret.
        f.edit->SetMasked(false);
        QVERIFY(!f.edit->IsMasked());
    }
    QCOMPARE(f.edit->Length(), 0);
    QVERIFY(f.edit->text().isEmpty());
    QVERIFY(f.edit->HiddenText().empty());
    QCOMPARE(hidden.count(), 1);
    // With the old key size back, a hidden text that had merely been kept could decrypt again. The
    // secret must stay gone.
    shared.SetKeySize(ks256);
    QVERIFY(f.edit->PlainText().empty());
}

void TestNivloEdit::modeSwitchKeepsSecret_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::newRow("fixed, typed masked") << Setup::FixedMasked;
    QTest::newRow("rolling, typed masked") << Setup::RollingMasked;
    QTest::newRow("typed plain") << Setup::Plain;
}

void TestNivloEdit::modeSwitchKeepsSecret()
{
    QFETCH(Setup, setup);
    Field f(setup);
    // The space in the secret is the same character as the placeholder, so a mix-up of the two
    // would be easy to miss without the comparison of the plain text.
    const QString secret = QString::fromUtf8("aé1 Z");
    typeText(f.edit, secret);
    QTest::keyClick(f.edit, Qt::Key_Home);

    // Each mode is also set twice in a row, and for a plain field the first call changes nothing
    // either. Even such a call moves the caret from the start, where Home put it, to the end at 5.
    for (bool masked : {false, true, true, false, false, true}) {
        f.edit->SetMasked(masked);
        QCOMPARE(f.edit->IsMasked(), masked);
        checkShows(f.edit, secret, masked);
        QCOMPARE(f.edit->cursorPosition(), int(secret.size()));
    }
}

void TestNivloEdit::operations_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::newRow("fixed") << Setup::FixedMasked;
    QTest::newRow("rolling") << Setup::RollingMasked;
    QTest::newRow("plain") << Setup::Plain;
}

// One field goes through the calls a host makes, and each step starts from the state the one
// before left, so the order matters.
void TestNivloEdit::operations()
{
    QFETCH(Setup, setup);
    const bool masked = setup != Setup::Plain;
    Field f(setup);

    f.edit->SetPlainText("k\xE9y");
    checkShows(f.edit, QString::fromUtf8("kéy"), masked);
    QCOMPARE(f.edit->cursorPosition(), 3);

    // The keyboard's entry appends at the end, whatever is selected.
    f.edit->setSelection(0, 2);
    QVERIFY(f.edit->AppendCharacter('!'));
    checkShows(f.edit, QString::fromUtf8("kéy!"), masked);
    // The keyboard's entry takes bytes, not Unicode: a control code and a byte unassigned in
    // Windows-1252 are both refused and change nothing.
    QVERIFY(!f.edit->AppendCharacter('\x01'));
    QVERIFY(!f.edit->AppendCharacter('\x81'));
    checkShows(f.edit, QString::fromUtf8("kéy!"), masked);

    // Cut to the limit; a full field refuses the keyboard but still takes Backspace.
    const std::string long45(45, 'w');
    f.edit->SetPlainText(long45);
    checkShows(f.edit, QString(40, QLatin1Char('w')), masked);
    QVERIFY(!f.edit->AppendCharacter('x'));
    // Goes from 40 characters to 39, so exactly one more fits and the field is full again.
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QVERIFY(f.edit->AppendCharacter('x'));
    checkShows(f.edit, QString(39, QLatin1Char('w')) + QLatin1Char('x'), masked);

    // A shorter limit cuts the secret; changing the variant keeps it.
    f.edit->SetLimit(15);
    checkShows(f.edit, QString(15, QLatin1Char('w')), masked);
    NivloKeyMaterial other;
    f.edit->SetRollingKey(other);
    checkShows(f.edit, QString(15, QLatin1Char('w')), masked);
    // Back to the fixed key before the function ends: "other" is declared after the field and
    // destroyed before it, so the field must not be left using it.
    f.edit->SetFixedKey();
    checkShows(f.edit, QString(15, QLatin1Char('w')), masked);

    // Created only now, so that the cuts and variant changes above are not counted. Wipe must
    // announce the change exactly once.
    QSignalSpy changed(f.edit, &QLineEdit::textChanged);
    f.edit->Wipe();
    checkShows(f.edit, QString(), masked);
    QCOMPARE(changed.count(), 1);
    // The field stays usable after Wipe, and Clear empties it in the same way.
    f.edit->SetPlainText("abc");
    f.edit->Clear();
    checkShows(f.edit, QString(), masked);
}

// Hosts read the field from its change signals (length display, strength meter, cipher display):
// each signal must find the edit and the hidden text in step.
void TestNivloEdit::handlersSeeConsistentField()
{
    // Both key variants start masked; plain mode is reached by the switch further down, and the
    // handler picks its check by the mode it finds when the signal arrives.
    for (Setup setup : {Setup::FixedMasked, Setup::RollingMasked}) {
        Field f(setup);
        int checks = 0;
        // Runs inside the edit's signals and decrypts there, so the edit has to finish its own
        // update before it emits. A failed QCOMPARE leaves only this lambda, but the test is still
        // marked as failed.
        auto check = [&] {
            ++checks;
            const int length = f.edit->Length();
            QCOMPARE(int(f.edit->PlainText().size()), length);
            if (f.edit->IsMasked())
                QCOMPARE(f.edit->HiddenText().empty(), length == 0);
            else
                QVERIFY(f.edit->HiddenText().empty());
        };
        connect(f.edit, &QLineEdit::textChanged, this, check);
        connect(f.edit, &TNivloEdit::HiddenTextChanged, this, check);
        // Goes through the different ways of changing the field: "abc", then "ac" by Backspace,
        // "a" by Delete, "az" by the keyboard's entry, a whole new text, both mode switches, and
        // Escape.
        typeText(f.edit, QStringLiteral("abc"));
        QTest::keyClick(f.edit, Qt::Key_Left);
        QTest::keyClick(f.edit, Qt::Key_Backspace);
        QTest::keyClick(f.edit, Qt::Key_Delete);
        QVERIFY(f.edit->AppendCharacter('z'));
        f.edit->SetPlainText("secret");
        f.edit->SetMasked(false);
        f.edit->SetMasked(true);
        QTest::keyClick(f.edit, Qt::Key_Escape);
        // Guards against a test that passes because the handler was hardly ever called.
        QVERIFY(checks > 10);
        QCOMPARE(f.edit->Length(), 0);
    }
}

// Built without Field, because the edit and its material must both be given the failing source. A
// character that cannot be hidden is refused; it is not kept in plain instead, and no exception
// reaches the caller.
void TestNivloEdit::withoutRandomnessNothingIsHeld()
{
    test::FailingRandom failing;
    NivloKeyMaterial material(failing);
    QWidget window;
    auto* edit = new TNivloEdit(failing, &window);
    edit->SetRollingKey(material);
    edit->SetMasked(true);
    typeText(edit, QStringLiteral("abc"));
    QCOMPARE(edit->Length(), 0);
    QVERIFY(edit->HiddenText().empty());
    QVERIFY(!edit->AppendCharacter('a'));
    QCOMPARE(edit->Length(), 0);
}

void TestNivloEdit::newNivloKey()
{
    NivloKeyMaterial material;
    QVERIFY(material.Value().empty());
    material.NewNivloKey();
    const SecureString first = material.Value();
    QCOMPARE(first.size(), NivloKeyMaterial::kLength);
    // Each character must come from the table, so the material can be joined to the plain text as
    // one string to form a key.
    for (char c : first.view())
        QVERIFY(ListMia().find(c) != std::string_view::npos);
    material.NewNivloKey();
    // Two random draws could be equal only by a negligible chance; a match means that no new key
    // was drawn.
    QVERIFY(material.Value() != first.view());

    // Pinned draws: index 0 of the table every time.
    test::ScriptedRandom zeros(std::string(1, '\0'));
    // With index 0 for every draw the result is known in advance: the first character of the
    // table, repeated over the full length.
    NivloKeyMaterial pinned(zeros);
    pinned.NewNivloKey();
    QCOMPARE(bytes(pinned.Value()), QByteArray(qsizetype(NivloKeyMaterial::kLength), ListMia()[0]));

    test::FailingRandom failing;
    NivloKeyMaterial broken(failing);
    // The error reaches the caller, and the value stays empty instead of holding part of a key.
    QVERIFY_THROWS_EXCEPTION(RandomError, broken.NewNivloKey());
    QVERIFY(broken.Value().empty());
}

void TestNivloEdit::noCopyInMemory_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::newRow("plain") << Setup::Plain;
    QTest::newRow("fixed") << Setup::FixedMasked;
    QTest::newRow("rolling") << Setup::RollingMasked;
}

// Typed, edited and wiped, the secret is nowhere in the process's memory, freed memory included:
// neither in the edit's text nor in its undo history nor in a plain temporary.
void TestNivloEdit::noCopyInMemory()
{
    QFETCH(Setup, setup);
    Field f(setup);
    // The secret reaches the field through this callback one character at a time. The test itself
    // must not put it together in a QString or std::string, since the memory scan would find that
    // copy and blame the field.
    const test::MaskedSecret secret(24, [&](char c) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QLatin1Char(c)));
        QApplication::sendEvent(f.edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(QLatin1Char(c)));
        QApplication::sendEvent(f.edit, &release);
    });
    // An edit in the middle and back, as a user corrects a typo.
    QTest::keyClick(f.edit, Qt::Key_Left);
    // From the caret before the last character, Backspace removes the one at size minus 2, index
    // 22 of 24, and the same character is typed back. The secret ends up unchanged, but the edit
    // has been through a deletion and an insertion in the middle.
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    typeText(f.edit, QString(QLatin1Char(secret.at(secret.size() - 2))));
    QTest::keyClick(f.edit, Qt::Key_End);
    QVERIFY(secret.matches(f.edit->PlainText().view()));

    // Plain mode holds the secret in its wiping storage: the scan finds it there. Masked mode holds
    // it nowhere in plain between two keystrokes.
    const std::size_t held = secret.CountInMemory();
    if (setup == Setup::Plain)
        QVERIFY(held >= 1);
    else
        QCOMPARE(held, std::size_t(0));

    // From here on no setup may have a copy left, plain mode included.
    f.edit->Wipe();
    QCOMPARE(f.edit->Length(), 0);
    QCOMPARE(secret.CountInMemory(), std::size_t(0));
}

// Supplies main with the application object that the widgets and the clipboard need. The moc
// output is included after it because a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(TestNivloEdit)
#include "TestNivloEdit.moc"
