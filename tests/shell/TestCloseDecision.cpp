/*
 * Runs decideClose over a table of four yes/no inputs and compares both halves of its answer:
 * whether to ask about saving and whether to clear the clipboard.
 */
#include "shell/CloseDecision.h"

#include <QTest>

using namespace tarvonel;

class TestCloseDecision : public QObject
{
    Q_OBJECT

private slots:
    void decide_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("inactivity");
        QTest::addColumn<bool>("countdownClear");
        QTest::addColumn<bool>("closeClear");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("clear");
        // The lock does not hide unsaved changes: a locked card with changes asks like any other.
        QTest::newRow("changed") << true << false << false << false << true << false;
        QTest::newRow("changed, locked") << true << false << false << false << true << false;
        QTest::newRow("unchanged") << false << false << false << false << false << false;
        // Inactivity silences the question even with unsaved changes, since nobody may be there to
        // answer it.
        QTest::newRow("changed, inactivity ends the program") << true << true << false << false << false << false;
        // Either clear flag is enough alone: this row sets only the countdown's, the next only the
        // one for closing.
        QTest::newRow("clear with the countdown") << false << false << true << false << false << true;
        QTest::newRow("clear at close") << false << false << false << true << false << true;
        // Inactivity suppresses the question only; the clipboard is still cleared.
        QTest::newRow("inactivity close still clears") << true << true << false << true << false << true;
    }
    void decide()
    {
        QFETCH(bool, changed);
        QFETCH(bool, inactivity);
        QFETCH(bool, countdownClear);
        QFETCH(bool, closeClear);
        QFETCH(bool, ask);
        QFETCH(bool, clear);
        // Four bools in a row: a swapped pair would still compile, so keep the order of the
        // columns.
        const CloseDecision d = decideClose(changed, inactivity, countdownClear, closeClear);
        QCOMPARE(d.askToSave, ask);
        QCOMPARE(d.clearClipboard, clear);
    }
};

QTEST_APPLESS_MAIN(TestCloseDecision)
#include "TestCloseDecision.moc"
