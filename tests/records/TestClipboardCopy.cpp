/*
 * Checks how long a copied password or user name stays on the clipboard and what is left of it
 * afterwards. Rig drives ClipboardCopy over a fake clipboard with small scripts of steps, calling
 * Timer2Timer by hand so that a counted second costs no real time. DesktopRig puts the same logic
 * on the desktop clipboard, for the tests that look at the served data and at the process's
 * memory. In both rigs the card, keys and clipboard are built before the copy logic that works on
 * them.
 */
#include "ClipboardTestSupport.h"

#include "common/MemoryScan.h"
#include "records/ClipboardCopy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace tarvonel;
using namespace tarvonel::test;

namespace {

// One card, its keys, the clipboard, the sounds and the copy logic, with Timer2's starts and stops.
struct Rig
{
    Rig()
    {
        // The record key has to exist before fillViewedCard is handed the keys. The status line is
        // then replaced by a text no record produces, so a restored line can be told from the
        // selected row's own line.
        keys.MakeRecordKey();
        fillViewedCard(card, keys);
        card.recordStatus = QStringLiteral("what the panel showed before the copy");
        statusBeforeCopy = card.recordStatus;
    }

    // Runs a script of steps: "copy", "user", "tick", "tick*N", "cancel", "clear", "stop", "row N",
    // "lose-row" (the remembered row no longer exists).
    void run(const QString& script)
    {
        // Spaces separate the steps, so a row number is written without one: "row2", not "row 2".
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("copy")) {
                copy.ClipboExecute(false);
            } else if (step == QLatin1String("user")) {
                copy.UserclipboExecute(false);
            } else if (step.startsWith(QLatin1String("tick"))) {
                // "tick*15" gives 15 calls, a plain "tick" gives one.
                const int times = step.contains(QLatin1Char('*')) ? step.section(QLatin1Char('*'), 1).toInt() : 1;
                for (int i = 0; i < times; ++i) {
                    copy.Timer2Timer();
                    // Recorded after ticks alone, so the list has one entry for each counted
                    // second, whatever steps lie between.
                    statuses << card.recordStatus;
                }
            } else if (step == QLatin1String("cancel")) {
                copy.CancelClipboardCountdown();
            } else if (step == QLatin1String("clear")) {
                copy.PulclipboExecute();
            } else if (step == QLatin1String("stop")) {
                copy.StopAndClear();
            } else if (step.startsWith(QLatin1String("row"))) {
                card.SyncSelectedRecord(step.mid(3).toInt());
            } else if (step == QLatin1String("lose-row")) {
                // Points the remembered row past the end of the short test list. The step's name
                // begins with "lose", so the prefix test for "row" above does not catch it.
                card.Lab_rig = 99;
            } else {
                // QFAIL marks the test as failed and returns from run() only; the calling test
                // goes on with its own checks.
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
    }

    KeyStore keys;
    CardData card;
    FakeClipboard clipboard;
    SoundRig rig;
    QList<bool> timer2;
    // Declared after the members it is given, because members are built in declaration order and
    // destroyed in reverse. The callback records true for a start of the timer and false for a
    // stop.
    ClipboardCopy copy{card, {clipboard, rig.sounds, rig.messages, keys, {}, [this](bool on) { timer2 << on; }}};
    QString statusBeforeCopy;
    QStringList statuses; // status panel 1 after each tick
};

// The copy logic on the desktop clipboard itself.
struct DesktopRig
{
    DesktopRig()
    {
        keys.MakeRecordKey();
        fillViewedCard(card, keys);
    }

    KeyStore keys;
    CardData card;
    QtClipboardWriter writer;
    SoundRig rig;
    // No timer callback is passed: the tests on this rig call Timer2Timer themselves and do not
    // look at starts and stops.
    ClipboardCopy copy{card, {writer, rig.sounds, rig.messages, keys}};
};

bool clipboardEmpty()
{
    // Missing data and data without formats both count as empty, since the platform decides which
    // of the two a cleared clipboard reports. Asking for the formats also catches leftovers that
    // are not text.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return !data || data->formats().isEmpty();
}

QString countdownText(int seconds)
{
    return QStringLiteral("Cancellazione clipboard tra %1 secondi").arg(seconds);
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data supplies the
// rows for the slot of the same name, which then runs once for each row.
class TestClipboardCopy : public QObject
{
    Q_OBJECT

private slots:
    void fifteenSecondSequence();
    void countdown_data();
    void countdown();
    void passwordThatCannotBeDecrypted();
    void copyRefusals_data();
    void copyRefusals();
    void cancelWhileIdleLeavesTheClipboard();
    void desktopClipboardMarksSecretsAndClearsSelection();
    void servedSecretIsWiped_data();
    void servedSecretIsWiped();
    void noCopyInMemoryAfterCountdown();
    void exitWipesOnlyOurSecret();
};

void TestClipboardCopy::fifteenSecondSequence()
{
    Rig r;
    // No options are set in this test, so it also pins down the default countdown of 15 seconds.
    QVERIFY(r.copy.ClipboExecute(false));
    QCOMPARE(r.clipboard.content, QStringLiteral("pw-uno"));
    QCOMPARE(r.rig.played("write.wav"), 1);
    QCOMPARE(r.timer2, QList<bool>{true});
    // The copy keeps the panel's line aside; the panel itself changes with the first tick.
    QCOMPARE(r.copy.Lab_text(), r.statusBeforeCopy);
    // Forgets the write, so that the log compared below holds just what the ticks did.
    r.clipboard.log.clear();

    // Sixteen ticks give 14 countdown lines, from 14 down to 1, then the zero tick that clears,
    // then a second zero tick that clears again and stops the timer: 14 + 2 = 16 statuses.
    r.run(QStringLiteral("tick*16"));
    QStringList expected;
    for (int left = 14; left >= 1; --left)
        expected << countdownText(left);
    // Both zero ticks give the re-selected row's status line back.
    expected << statusOfSelectedRow(r.card) << statusOfSelectedRow(r.card);
    QCOMPARE(r.statuses, expected);
    // Cleared 15 seconds after the copy and once more a second later; the clear sound plays once.
    QCOMPARE(r.clipboard.log, (QStringList{"clear", "clear"}));
    QCOMPARE(r.rig.played("clear.wav"), 1);
    // One start from the copy and one stop. The stop belongs to the sixteenth tick, as the timer
    // is still running after the fifteenth.
    QCOMPARE(r.timer2, (QList<bool>{true, false}));
    QVERIFY(!r.copy.Timer2Enabled());
    QVERIFY(!r.copy.Abil_clip());
    QCOMPARE(r.copy.Lab_clip1(), 0);
}

void TestClipboardCopy::countdown_data()
{
    // Each row is a script and the complete state expected at its end. A true gate means that a
    // copy is pending and further copies are refused.
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("timer");
    QTest::addColumn<bool>("gate");
    QTest::addColumn<int>("clip1");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("writeSounds");
    QTest::addColumn<int>("clearSounds");
    QTest::addColumn<QString>("status"); // "record": the selected row's line; "saved": the line before the copy

    // enabled, seconds, script | Timer2, Abil_clip, Lab_clip1, Lab_nmclip, clipboard, write and clear sounds, status
    QTest::newRow("counting") << true << 15 << "copy tick*14" << true << true << 0 << 1 << "pw-uno" << 1 << 0
                              << countdownText(1);
    // After the first zero tick the timer still runs, but the gate is open and Lab_clip1 is 1,
    // which marks the first of the two clears as done.
    QTest::newRow("first zero tick: cleared once")
        << true << 15 << "copy tick*15" << true << false << 1 << 0 << "" << 1 << 1 << "record";
    QTest::newRow("second zero tick: idle")
        << true << 15 << "copy tick*16" << false << false << 0 << 0 << "" << 1 << 1 << "record";
    // The gate is open in that second, so the copy is accepted and the count goes back to 15.
    // Lab_clip1 keeps its 1, which decides how the new countdown ends.
    QTest::newRow("a copy in the cleared-once second restarts the count")
        << true << 15 << "copy tick*15 copy" << true << true << 1 << 15 << "pw-uno" << 2 << 1 << "record";
    // With Lab_clip1 still at 1 the new countdown's first zero tick is taken for the second one:
    // it stops the timer and resets the mark. The one clear sound counted here comes from the
    // first countdown.
    QTest::newRow("...and its first zero tick is its last, without the sound")
        << true << 15 << "copy tick*15 copy tick*15" << false << false << 0 << 0 << "" << 2 << 1 << "record";
    QTest::newRow("a cancel in the cleared-once second keeps Lab_clip1")
        << true << 15 << "copy tick*15 cancel" << false << false << 1 << 0 << "" << 1 << 1 << "record";
    QTest::newRow("...so the next countdown ends at its first zero tick")
        << true << 15 << "copy tick*15 cancel copy tick*15" << false << false << 0 << 0 << "" << 2 << 1 << "record";
    // Without a countdown the 20 ticks change nothing, and the second copy is refused because the
    // first is still pending: one write sound, not two.
    QTest::newRow("countdown off: the copy stays and the gate stays closed")
        << false << 15 << "copy tick*20 copy" << false << true << 0 << 0 << "pw-uno" << 1 << 0 << "saved";
    QTest::newRow("countdown off: a manual clear opens the gate")
        << false << 15 << "copy clear row1 copy" << false << true << 0 << 0 << "pw-due" << 2 << 0 << "record";
    // Selecting another row does not touch the pending copy. After three ticks 15 - 3 = 12 seconds
    // remain, and both later copies are turned away.
    QTest::newRow("a second copy while one is pending does nothing")
        << true << 15 << "copy row1 tick*3 user copy" << true << true << 0 << 12 << "pw-uno" << 1 << 0
        << countdownText(12);
    QTest::newRow("user name copy counts down the same way")
        << true << 15 << "row1 user tick*2" << true << true << 0 << 13 << "------" << 1 << 0 << countdownText(13);
    // Clearing by hand stops the timer but leaves the remaining seconds where they were, 15 - 5 =
    // 10. It makes no clear sound.
    QTest::newRow("manual clear while counting puts the saved line back")
        << true << 15 << "copy tick*5 clear" << false << false << 0 << 10 << "" << 1 << 0 << "saved";
    QTest::newRow("cancel while counting gives the record line back")
        << true << 15 << "copy tick*5 cancel" << false << false << 0 << 10 << "" << 1 << 0 << "record";
    // The new copy restarts the seconds at 15, yet the panel still reads 10: neither the stop nor
    // the copy rewrites it, and no tick has followed.
    QTest::newRow("group choice, lock or new card: stop and clear")
        << true << 15 << "copy tick*5 stop copy" << true << true << 0 << 15 << "pw-uno" << 2 << 0 << countdownText(10);
    // Row 99 cannot be selected again at the zero tick, so no record line replaces the message
    // about the cleared clipboard.
    QTest::newRow("a remembered row that is gone leaves the cleared text")
        << true << 15 << "copy tick*14 lose-row tick" << true << false << 1 << 0 << "" << 1 << 1
        << "La clipboard \u00E8 stata cancellata";
    QTest::newRow("a longer countdown") << true << 30 << "copy tick*29" << true << true << 0 << 1 << "pw-uno" << 1 << 0
                                        << countdownText(1);
    // The 5 becomes 15, so after five ticks 10 seconds are left. Taken as given, it would have
    // reached zero by then.
    QTest::newRow("a shorter countdown is raised to 15 seconds")
        << true << 5 << "copy tick*5" << true << true << 0 << 10 << "pw-uno" << 1 << 0 << countdownText(10);
    QTest::newRow("the password of a record with accents")
        << true << 15 << "row2 copy" << true << true << 0 << 15 << "pw-\u00E8\u00A3" << 1 << 0 << "record";
}

void TestClipboardCopy::countdown()
{
    QFETCH(bool, enabled);
    QFETCH(int, seconds);
    QFETCH(QString, script);
    QFETCH(bool, timer);
    QFETCH(bool, gate);
    QFETCH(int, clip1);
    QFETCH(int, left);
    QFETCH(QString, clipboard);
    QFETCH(int, writeSounds);
    QFETCH(int, clearSounds);
    QFETCH(QString, status);

    Rig r;
    // Set before the script runs, so that the row's copies all start under these options.
    r.copy.SetCountdownOptions(enabled, seconds);
    r.run(script);
    QCOMPARE(r.copy.Timer2Enabled(), timer);
    QCOMPARE(r.copy.Abil_clip(), gate);
    QCOMPARE(r.copy.Lab_clip1(), clip1);
    QCOMPARE(r.copy.Lab_nmclip(), left);
    QCOMPARE(r.clipboard.content, clipboard);
    QCOMPARE(r.rig.played("write.wav"), writeSounds);
    QCOMPARE(r.rig.played("clear.wav"), clearSounds);
    // The two words are turned into text after the script, because its steps may have changed the
    // selected row.
    if (status == QLatin1String("record"))
        status = statusOfSelectedRow(r.card);
    else if (status == QLatin1String("saved"))
        status = r.statusBeforeCopy;
    QCOMPARE(r.card.recordStatus, status);
    // The window's timer follows the state: started and stopped in turn, never twice the same way.
    for (qsizetype i = 0; i < r.timer2.size(); ++i)
        QCOMPARE(r.timer2.at(i), i % 2 == 0);
    // An empty list has no last entry; a timer that was never started counts as stopped. Otherwise
    // the last call must agree with the state the copy logic reports.
    QCOMPARE(r.timer2.isEmpty() ? false : r.timer2.last(), timer);
}

void TestClipboardCopy::passwordThatCannotBeDecrypted()
{
    Rig r;
    const std::string good = r.card.Lv_pas1[0].PASSWORD;
    r.card.Lv_pas1[0].PASSWORD = "not string-cipher text!";
    // Text already on the clipboard shows that a failed copy still empties it, instead of leaving
    // old content that looks like the result.
    r.clipboard.content = QStringLiteral("something of the user's");

    QVERIFY(!r.copy.ClipboExecute(false));
    QVERIFY(!r.copy.Abil_clip());
    QVERIFY(!r.copy.Timer2Enabled());
    // The timer callback was not called at all, not even to stop.
    QVERIFY(r.timer2.isEmpty());
    QCOMPARE(r.clipboard.content, QString());
    QCOMPARE(r.rig.boxes.shown.size(), 1);
    QCOMPARE(r.rig.boxes.shown.first().type, MessageType::Error);
    QCOMPARE(r.rig.boxes.shown.first().text, QStringLiteral("Impossibile eseguire l'operazione!"));

    // The gate is open again: the next copy goes through.
    r.card.Lv_pas1[0].PASSWORD = good;
    QVERIFY(r.copy.ClipboExecute(false));
    QCOMPARE(r.clipboard.content, QStringLiteral("pw-uno"));
}

void TestClipboardCopy::copyRefusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("card area covered") << "covered";
    QTest::newRow("no row selected") << "no row";
    QTest::newRow("user name copy disabled") << "disabled";
}

void TestClipboardCopy::copyRefusals()
{
    QFETCH(QString, situation);
    Rig r;
    bool covered = false;
    if (situation == QLatin1String("covered"))
        covered = true;
    else if (situation == QLatin1String("no row"))
        r.card.SyncSelectedRecord(-1);
    else
        r.card.actions.Userclipbo = false;

    // The disabled action concerns the user name alone. A password copy would go through in that
    // case, so it is not tried.
    if (situation != QLatin1String("disabled"))
        QVERIFY(!r.copy.ClipboExecute(covered));
    QVERIFY(!r.copy.UserclipboExecute(covered));
    // An empty log means that a refused copy does not clear the clipboard either: what the user
    // had there stays.
    QVERIFY(r.clipboard.log.isEmpty());
    QCOMPARE(r.rig.played("write.wav"), 0);
    QVERIFY(!r.copy.Abil_clip());
    QVERIFY(!r.copy.Timer2Enabled());
}

void TestClipboardCopy::cancelWhileIdleLeavesTheClipboard()
{
    Rig r;
    // With nothing pending, the clipboard may hold text of the user's own, which a cancel must not
    // remove.
    r.copy.CancelClipboardCountdown();
    QVERIFY(r.clipboard.log.isEmpty());

    // The copy also drops a search result node, whose hits stay listed.
    QVERIFY(r.card.AddSearchResultNode({0, 2}));
    // The hits 0 and 2 are now the listed rows, so row 1 stands for record 2. The copy must give
    // "pw-tre" and not record 1's "pw-due".
    r.card.SyncSelectedRecord(1);
    QVERIFY(r.copy.ClipboExecute(false));
    QVERIFY(!r.card.HasSearchResultNode());
    QCOMPARE(r.clipboard.content, QStringLiteral("pw-tre"));
}

void TestClipboardCopy::desktopClipboardMarksSecretsAndClearsSelection()
{
    QClipboard* board = QGuiApplication::clipboard();
    QtClipboardWriter writer;
    writer.writeSecret(QStringLiteral("pw-uno"));
    const QMimeData* data = board->mimeData(QClipboard::Clipboard);
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("pw-uno"));
    // This is the format by which KDE's clipboard manager recognises a password and keeps it out
    // of its history.
    QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    QVERIFY(isMarkedSecret(data));

    // The separate mouse selection exists on some platforms, X11 among them. Where there is none,
    // both selection steps are skipped.
    if (board->supportsSelection())
        board->setText(QStringLiteral("selected"), QClipboard::Selection);
    writer.clear();
    QCOMPARE(board->text(QClipboard::Clipboard), QString());
    QVERIFY(!isMarkedSecret(board->mimeData(QClipboard::Clipboard)));
    if (board->supportsSelection())
        QCOMPARE(board->text(QClipboard::Selection), QString());
}

void TestClipboardCopy::servedSecretIsWiped_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("countdown end") << "countdown";
    QTest::newRow("clear by hand") << "clear";
    QTest::newRow("countdown cancelled") << "cancel";
    QTest::newRow("group change") << "stop";
    QTest::newRow("exit") << "exit";
}

void TestClipboardCopy::servedSecretIsWiped()
{
    QFETCH(QString, end);
    DesktopRig r;
    QVERIFY(r.copy.ClipboExecute(false));
    // The clipboard owns the data and may delete it at any moment; the QPointer then turns null
    // instead of dangling.
    QPointer<const SecretMimeData> served = r.writer.served();
    QVERIFY(served);
    QCOMPARE(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard), served.data());
    QCOMPARE(served->text(), QStringLiteral("pw-uno"));
    QVERIFY(isMarkedSecret(served));

    if (end == QLatin1String("countdown")) {
        // Fifteen ticks are enough, since the first zero tick already clears.
        for (int i = 0; i < 15; ++i)
            r.copy.Timer2Timer();
    } else if (end == QLatin1String("clear")) {
        r.copy.PulclipboExecute();
    } else if (end == QLatin1String("cancel")) {
        r.copy.CancelClipboardCountdown();
    } else if (end == QLatin1String("stop")) {
        r.copy.StopAndClear();
    } else {
        // The exit case goes to the writer directly, without the copy logic.
        r.writer.wipeSecret();
    }
    // The clipboard may drop the data at once or keep it a while: kept, it holds nothing.
    if (served) {
        QVERIFY(served->IsEmpty());
        QVERIFY(served->formats().isEmpty());
        QCOMPARE(served->text(), QString());
    }
    QVERIFY(clipboardEmpty());
}

// Copied and cleared at the countdown's end, the password is nowhere in the process's memory.
void TestClipboardCopy::noCopyInMemoryAfterCountdown()
{
    DesktopRig r;
    SecureString typed;
    // The secret arrives character by character in a SecureString, so the test makes no ordinary
    // string of it that the scan at the end would find.
    const MaskedSecret secret(24, [&](char c) { typed += c; });
    const int record = r.card.RecordOfRow(r.card.selectedRow);
    // Checked before the cast below, which would turn a negative index into a huge one.
    QVERIFY(record >= 0);
    r.card.Lv_pas1[std::size_t(record)].PASSWORD = r.keys.EncryptWithRecordKey(typed);
    // Wiped before the copy: this buffer would otherwise still count as a hit in the final scan.
    typed.wipe();

    QVERIFY(r.copy.ClipboExecute(false));
    QVERIFY(r.writer.served() && !r.writer.served()->IsEmpty());
    // While on the clipboard, the served data holds it (the scan sees it there).
    QVERIFY(secret.CountInMemory() >= 1);
    for (int i = 0; i < 15; ++i)
        r.copy.Timer2Timer();
    QVERIFY(clipboardEmpty());
    QCOMPARE(secret.CountInMemory(), std::size_t(0));
}

// At exit only our own secret leaves the clipboard: a text copied by another program stays.
void TestClipboardCopy::exitWipesOnlyOurSecret()
{
    QClipboard* board = QGuiApplication::clipboard();
    QtClipboardWriter writer;
    writer.writeSecret(QStringLiteral("pw-uno"));
    // Setting new text replaces the served secret, so wipeSecret has to notice that the
    // clipboard's content is no longer its own.
    board->setText(QStringLiteral("copied elsewhere"));
    writer.wipeSecret();
    QCOMPARE(board->text(), QStringLiteral("copied elsewhere"));
    board->clear();
}

// Supplies main() with the application object that QGuiApplication::clipboard() needs. The moc
// file is included afterwards because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestClipboardCopy)
#include "TestClipboardCopy.moc"
