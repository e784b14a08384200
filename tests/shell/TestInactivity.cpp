/*
 * Feeds InactivityCounter and Chronometer one tick() per simulated second, so a minute passes in
 * sixty calls and no test waits for real time. The counter receives the state of the card with
 * each tick and answers with the action due, or with Action::None. Each test builds its own
 * counter, so no time carries over between tests or table rows.
 */
#include "shell/Inactivity.h"

#include <QTest>

using namespace tarvonel;
using Action = InactivityCounter::Action;

// QTest keeps table cells by meta type, so Action is declared as one for the "expected" column.
// The macro belongs at global scope, hence the full name.
Q_DECLARE_METATYPE(tarvonel::InactivityCounter::Action)

class TestInactivity : public QObject
{
    Q_OBJECT

private:
    static InactivityCounter::Conditions shownCard()
    {
        InactivityCounter::Conditions c;
        c.cardShown = true;
        c.cardInFile = true;
        c.cardHasRecords = true;
        return c;
    }

private slots:
    void actionAtTheLimit_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("inFile");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<Action>("expected");
        // Action 0 needs a card that is shown and in a file, with no deletion being confirmed.
        // Action 1 needs only a shown card, so it closes one that is in no file. Actions 2 and 3
        // go ahead with all three flags false.
        QTest::newRow("lock a shown card in a file") << 0 << true << true << false << Action::LockCard;
        QTest::newRow("lock waits for a new card") << 0 << true << false << false << Action::None;
        QTest::newRow("lock waits for a covered card") << 0 << false << true << false << Action::None;
        QTest::newRow("lock waits while a deletion is confirmed") << 0 << true << true << true << Action::None;
        QTest::newRow("close a shown card") << 1 << true << false << false << Action::CloseCard;
        QTest::newRow("close waits for a covered card") << 1 << false << true << false << Action::None;
        QTest::newRow("lock and minimise, whatever the card")
            << 2 << false << false << false << Action::LockAndMinimize;
        QTest::newRow("end the program") << 3 << false << false << false << Action::CloseProgram;
    }
    void actionAtTheLimit()
    {
        QFETCH(int, action);
        QFETCH(bool, shown);
        QFETCH(bool, inFile);
        QFETCH(bool, deleting);
        QFETCH(Action, expected);
        InactivityCounter counter;
        counter.setLimit(1); // "01"
        counter.setAction(action);
        InactivityCounter::Conditions c;
        c.cardShown = shown;
        c.cardInFile = inFile;
        c.cardHasRecords = true;
        c.deleteConfirming = deleting;
        for (int second = 1; second < 60; ++second)
            QCOMPARE(counter.tick(c), Action::None);
        QCOMPARE(counter.tick(c), expected);
        // The clock stands at 01:00 in the rows that expect None too: holding an action back does
        // not rewind it.
        QCOMPARE(counter.minutes(), 1);
        QCOMPARE(counter.seconds(), 0);
    }

    void blockedActionIsTriedAgain()
    {
        InactivityCounter counter;
        counter.setLimit(1);
        counter.setAction(0);
        InactivityCounter::Conditions c = shownCard();
        c.deleteConfirming = true;
        // The limit falls on tick 60, so ticks 60 to 75 are held back. Tick 76 must still act,
        // which an exact match with the limit would miss.
        for (int second = 0; second < 75; ++second)
            QCOMPARE(counter.tick(c), Action::None);
        c.deleteConfirming = false; // the confirmation was answered
        QCOMPARE(counter.tick(c), Action::LockCard);
    }

    void resetStartsAgain()
    {
        InactivityCounter counter;
        counter.setLimit(2);
        counter.setAction(0);
        // One tick short of the limit of 120 seconds; without the reset the next tick would be the
        // one that acts.
        for (int second = 0; second < 119; ++second)
            counter.tick(shownCard());
        counter.reset();
        QCOMPARE(counter.tick(shownCard()), Action::None);
        QCOMPARE(counter.seconds(), 1);
        QCOMPARE(counter.minutes(), 0);
    }

    void minutesHaveNoUpperBound()
    {
        InactivityCounter counter;
        counter.setLimit(200);
        for (int second = 0; second < 100 * 60; ++second)
            counter.tick({});
        QCOMPARE(counter.minutes(), 100);
        QCOMPARE(InactivityCounter::twoDigits(counter.minutes()), QString("100"));
        QCOMPARE(InactivityCounter::twoDigits(7), QString("07"));
    }

    void chronometer_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << "00 00 00";
        QTest::newRow("a second") << 1 << "00 00 01";
        QTest::newRow("a minute") << 60 << "00 01 00";
        QTest::newRow("59:59") << 3599 << "00 59 59";
        QTest::newRow("an hour") << 3600 << "01 00 00";
        // 360061 ticks are 100 hours, 1 minute and 1 second: hours do not wrap at 24 and are not
        // cut to two digits.
        QTest::newRow("hours go on") << 100 * 3600 + 61 << "100 01 01";
    }
    void chronometer()
    {
        QFETCH(int, ticks);
        QFETCH(QString, text);
        Chronometer c;
        for (int i = 0; i < ticks; ++i)
            c.tick();
        QCOMPARE(c.text(), text);
    }
};

QTEST_APPLESS_MAIN(TestInactivity)
#include "TestInactivity.moc"
