/*
 * Checks two functions with tables of data: isNewerRelease, which decides from a descriptor's
 * first line whether a release is newer than the program, and readReleaseDescriptor, which splits
 * the downloaded bytes into that line and the notes. The rule's rows also state the day releaseDay
 * must read from the line, so a wrong verdict can be told from a wrong reading. Each _data slot
 * fills the table for the slot of the same name.
 */
#include "common/ReleaseRule.h"

#include <QTest>

using namespace tarvonel;

namespace {

const QLocale kItalian(QLocale::Italian, QLocale::Italy);
// The program's own day in every rule row; the rows lie just before, on and after it.
const QDate kProgramDay(2024, 5, 10);

} // namespace

// The one release rule of both programs, and the descriptor as both read it.
class TestReleaseRule : public QObject
{
    Q_OBJECT

private slots:
    void releaseRule_data();
    void releaseRule();
    void descriptor_data();
    void descriptor();
};

void TestReleaseRule::releaseRule_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("newer");

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // An invalid date stands for "no day could be read" and matches the value_or(QDate()) in
    // releaseRule().
    const QDate none;
    QTest::newRow("same day") << "2024-05-10" << kItalian << kProgramDay << false;
    QTest::newRow("the day after") << "2024-05-11" << kItalian << QDate(2024, 5, 11) << true;
    QTest::newRow("earlier") << "2024-05-09" << kItalian << QDate(2024, 5, 9) << false;
    // The year weighs more than the month: December 2023 is still before May 2024.
    QTest::newRow("a year earlier, later month") << "2023-12-31" << kItalian << QDate(2023, 12, 31) << false;
    // A time of day never makes the same day newer, not even 23:59.
    QTest::newRow("same day with a time") << "2024-05-10 23:59" << kItalian << kProgramDay << false;
    QTest::newRow("same day with an ISO time") << "2024-05-10T23:59:59" << kItalian << kProgramDay << false;
    QTest::newRow("day after with a time") << "2024-05-11 00:01:00" << kItalian << QDate(2024, 5, 11) << true;
    QTest::newRow("blanks around") << "  2024-05-11 \t" << kItalian << QDate(2024, 5, 11) << true;
    // The Italian order is day first, so this is 11 May, and the year 24 must become 2024, not
    // 1924.
    QTest::newRow("short date, two-digit year") << "11/05/24" << kItalian << QDate(2024, 5, 11) << true;
    QTest::newRow("short date, four-digit year") << "11/05/2024" << kItalian << QDate(2024, 5, 11) << true;
    QTest::newRow("short date, same day with a time") << "10/05/24 18:30" << kItalian << kProgramDay << false;
    QTest::newRow("short date with a dotted time") << "10/05/2024 18.30.00" << kItalian << kProgramDay << false;
    // The same day as in the Italian rows, written month first.
    QTest::newRow("US short date") << "5/11/24" << us << QDate(2024, 5, 11) << true;
    // There is no month 13 in the US order, and the line is not tried again with the day first.
    QTest::newRow("US reading of an Italian date") << "13/05/24" << us << none << false;
    // The date inside the page would be newer than the program, so this row fails if dates are
    // searched for within a line.
    QTest::newRow("HTML") << "<!DOCTYPE html><html><body>2099-01-01</body></html>" << kItalian << none << false;
    QTest::newRow("empty") << "" << kItalian << none << false;
    QTest::newRow("garbage") << "aggiornamento disponibile" << kItalian << none << false;
    QTest::newRow("no such day") << "2024-02-30" << kItalian << none << false;
    QTest::newRow("no such month") << "2024-13-01" << kItalian << none << false;
    // Text after the date spoils the whole line, although 2099 alone would count as newer.
    QTest::newRow("date then garbage") << "2099-01-01 domani" << kItalian << none << false;
    QTest::newRow("short date then garbage") << "01/01/99 xyz" << kItalian << none << false;
}

void TestReleaseRule::releaseRule()
{
    QFETCH(QString, line);
    QFETCH(QLocale, locale);
    QFETCH(QDate, day);
    QFETCH(bool, newer);
    QCOMPARE(releaseDay(line, locale).value_or(QDate()), day);
    QCOMPARE(isNewerRelease(line, kProgramDay, locale), newer);
}

void TestReleaseRule::descriptor_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QStringList>("notes");

    // The byte E0 is "à" in Windows-1252. The final line end closes the last note and does not
    // begin an empty one.
    QTest::newRow("CR LF") << QByteArray("2024-05-11\r\nNovit\xE0:\r\n- correzioni\r\n") << "2024-05-11"
                           << QStringList{QString::fromUtf8("Novità:"), "- correzioni"};
    QTest::newRow("LF, no last line end")
        << QByteArray("2024-05-11\nuna\ndue") << "2024-05-11" << QStringList{"una", "due"};
    QTest::newRow("CR only") << QByteArray("2024-05-11\runa\r") << "2024-05-11" << QStringList{"una"};
    QTest::newRow("one line") << QByteArray("2024-05-11") << "2024-05-11" << QStringList{};
    // The line end after the only line must not produce an empty note.
    QTest::newRow("one line with its end") << QByteArray("2024-05-11\r\n") << "2024-05-11" << QStringList{};
    // Only the end of the body is treated this way; an empty line between others is kept as a
    // note.
    QTest::newRow("empty note lines stay")
        << QByteArray("2024-05-11\r\n\r\nfine\r\n") << "2024-05-11" << QStringList{"", "fine"};
    // The mark must not become part of the first line. The literal is split because the digits of
    // the date would otherwise be read as part of the \xBF escape.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "2024-05-11\nx")
                                     << "2024-05-11" << QStringList{"x"};
    // Windows-1252, never UTF-8: 0x80 is the euro sign, 0x93/0x94 the curly quotes.
    QTest::newRow("Windows-1252 notes") << QByteArray("2024-05-11\n\x80 5 \x93ok\x94") << "2024-05-11"
                                        << QStringList{QString::fromUtf8("€ 5 “ok”")};
    QTest::newRow("markup stays text") << QByteArray("2024-05-11\n<b>nuovo</b>") << "2024-05-11"
                                       << QStringList{"<b>nuovo</b>"};
    // An empty body is no error: it gives an empty first line, which the rule above takes as no
    // release.
    QTest::newRow("empty") << QByteArray() << "" << QStringList{};
}

void TestReleaseRule::descriptor()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, firstLine);
    QFETCH(QStringList, notes);
    const ReleaseDescriptor descriptor = readReleaseDescriptor(body);
    QCOMPARE(descriptor.firstLine, firstLine);
    QCOMPARE(descriptor.notes, notes);
}

QTEST_GUILESS_MAIN(TestReleaseRule)
#include "TestReleaseRule.moc"
