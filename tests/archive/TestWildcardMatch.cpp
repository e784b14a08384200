/*
 * Tables of names and masks pin down the matching rules, including the odd ones for "*.*" and
 * doubled stars, and the folding of upper and lower case in Windows-1252. Names and masks are
 * handled as bytes, so one accented letter is one character. Two further tests cover long names
 * with many stars and the plain comparison of two names.
 */
#include "archive/WildcardMatch.h"

#include <QTest>

using namespace tarvonel;

class TestWildcardMatch : public QObject
{
    Q_OBJECT

private slots:
    void matches_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("expected");

        // The dot in this mask is not taken literally: "*.*" stands for any name, with or without
        // a dot.
        QTest::newRow("*.* takes a name without a dot") << QByteArray("README") << QByteArray("*.*") << true << true;
        QTest::newRow("*.* takes a folder entry") << QByteArray("sub/") << QByteArray("*.*") << true << true;
        QTest::newRow("a*b matches ab") << QByteArray("ab") << QByteArray("a*b") << true << true;
        QTest::newRow("x*y does not match x") << QByteArray("x") << QByteArray("x*y") << true << false;
        QTest::newRow("lone * matches the empty name") << QByteArray("") << QByteArray("*") << true << true;
        // A single star accepts nothing at all, but a doubled one needs at least one character.
        // The next two rows show the same after a letter.
        QTest::newRow("** does not match the empty name") << QByteArray("") << QByteArray("**") << true << false;
        QTest::newRow("a** needs a character after a") << QByteArray("a") << QByteArray("a**") << true << false;
        QTest::newRow("a** with more") << QByteArray("abc") << QByteArray("a**") << true << true;
        QTest::newRow("? is one character") << QByteArray("abc") << QByteArray("a?c") << true << true;
        QTest::newRow("? is not zero characters") << QByteArray("ac") << QByteArray("a?c") << true << false;
        QTest::newRow("star then literal, late match")
            << QByteArray("card.ovn.bak") << QByteArray("*.bak") << true << true;
        // "ab" fits at the start, but then "c" meets "d". The star has to take over "abc" and try
        // again from the second "ab".
        QTest::newRow("star backtracks") << QByteArray("abcabd") << QByteArray("*abd") << true << true;
        QTest::newRow("two stars") << QByteArray("x-1-y-2-z") << QByteArray("*1*2*") << true << true;
        QTest::newRow("suffix missing") << QByteArray("card.ovn") << QByteArray("*.zip") << true << false;
        QTest::newRow("case ignored") << QByteArray("CARD.OVN") << QByteArray("*.ovn") << true << true;
        QTest::newRow("case kept") << QByteArray("CARD.OVN") << QByteArray("*.ovn") << false << false;
        QTest::newRow("Windows-1252 accents fold") << QByteArray("\xC0RCHIVIO") << QByteArray("\xE0*") << true << true;
        // Here the two cases lie 0x10 apart, and in the next row 0x60 apart, so adding 0x20 as for
        // most accented letters is not enough.
        QTest::newRow("Windows-1252 S caron folds") << QByteArray("\x8A") << QByteArray("\x9A") << true << true;
        QTest::newRow("Windows-1252 Y diaeresis folds") << QByteArray("\x9F") << QByteArray("\xFF") << true << true;
        // These bytes, × and ÷, lie 0x20 apart like a pair of letters, but must stay different.
        QTest::newRow("division sign is no letter") << QByteArray("\xD7") << QByteArray("\xF7") << true << false;
        QTest::newRow("mask longer than name") << QByteArray("ab") << QByteArray("abc") << true << false;
        QTest::newRow("name longer than mask") << QByteArray("abc") << QByteArray("ab") << true << false;
    }
    void matches()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, mask);
        QFETCH(bool, ignoreCase);
        QFETCH(bool, expected);
        QCOMPARE(WildcardMatch(name.toStdString(), mask.toStdString(), ignoreCase), expected);
    }

    void longNamesStayLinear()
    {
        // A mask with many stars against a long name that never matches: the greedy walk must not
        // try every split.
        const std::string name(20000, 'a');
        // All eight letters of the mask match early and only the final "b" is missing. No time is
        // measured; trying every split would simply make the run endless. The second call shows
        // that the mask can match.
        QVERIFY(!WildcardMatch(name, "*a*a*a*a*a*a*a*a*b", true));
        QVERIFY(WildcardMatch(name + "b", "*a*a*a*a*a*a*a*a*b", true));
    }

    void sameNameIgnoresCaseOnlyWhenAsked()
    {
        QVERIFY(SameName("Schede/Card.OVN", "schede/card.ovn", true));
        QVERIFY(!SameName("Schede/Card.OVN", "schede/card.ovn", false));
        // One name is the beginning of the other, so the lengths have to count too.
        QVERIFY(!SameName("card", "card2", true));
    }
};

QTEST_APPLESS_MAIN(TestWildcardMatch)
#include "TestWildcardMatch.moc"
