/*
 * Checks that the option table, the template and the functions that read and write options agree.
 * Each table entry ties an option to a line number and a key. The tests compare these with the
 * template, write and read every option through them, and make sure that no two entries share a
 * line or a key.
 */
#include "appdata/OptionLines.h"

#include <QHash>
#include <QSet>
#include <QtTest>

using namespace tarvonel;

class TestOptionLines : public QObject
{
    Q_OBJECT

private slots:
    void eachLineOfTheTemplateHoldsItsOption();
    void eachWrittenLineReadsBackByItsKey_data();
    void eachWrittenLineReadsBackByItsKey();
    void linesAndKeysAreOneEach();
};

// The template's line holds the option under the table's key, or under the spelling the template has
// always had where the program writes another.
void TestOptionLines::eachLineOfTheTemplateHoldsItsOption()
{
    // Lists only the lines whose template key differs from the table; for all others the lookup
    // falls back to the table's key.
    const QHash<int, QString> templateSpelling{
        {7, "TarvovandrelAsciilValues"},         {52, "ListgroupfontStyle[fsItalic]"},
        {53, "ListgroupfontStyle[fsUnderline]"}, {54, "ListgroupfontStyle[fsStrikeOut]"},
        {60, "ListpasswfontStyle[fsItalic]"},    {61, "ListpasswfontStyle[fsUnderline]"},
        {62, "ListpasswfontStyle[fsStrikeOut]"}, {67, "TarvoDefaultSongOpenPgrm"},
        {68, "TarvoDefaultSongClosePgrm"},       {69, "TarvoDefaultSongMenuPgrm"},
    };
    const QStringList lines = OptionsFile::templateLines();
    for (const OptionLine& entry : kOptionLines) {
        // A line number past the end yields an empty string, so the comparison fails instead of
        // the test crashing.
        const QString key = lines.value(entry.line).section(QLatin1Char('='), 0, 0).trimmed();
        QCOMPARE(key, templateSpelling.value(entry.line, QLatin1String(entry.key)));
    }
}

void TestOptionLines::eachWrittenLineReadsBackByItsKey_data()
{
    QTest::addColumn<int>("option");
    // Rows come from the table itself, so a new entry is tested without any change here.
    for (const OptionLine& entry : kOptionLines)
        QTest::newRow(entry.key) << static_cast<int>(entry.option);
}

void TestOptionLines::eachWrittenLineReadsBackByItsKey()
{
    QFETCH(int, option);
    const auto which = static_cast<Option>(option);
    OptionsFile options(QDir::tempPath());
    options.setContent(OptionsFile::templateBytes());
    QVERIFY(writeOption(options, which, QStringLiteral("value 1")));
    // The default is empty, so a key that isn't found can't pass for "value 1".
    QCOMPARE(readOptionText(options, which, QString()), QStringLiteral("value 1"));
    QVERIFY(writeOptionFlag(options, which, true));
    QVERIFY(readOptionFlag(options, which));
    // The write replaces the whole line, key included. Where the template spells the key
    // otherwise, changing the value alone would leave a line that the reader can't find.
    QCOMPARE(options.line(optionLine(which).line), optionLineText(which, QStringLiteral("True")));
}

void TestOptionLines::linesAndKeysAreOneEach()
{
    QSet<int> lines;
    QSet<QString> keys;
    for (const OptionLine& entry : kOptionLines) {
        QVERIFY2(entry.line > 0 && entry.line <= OptionsFile::kLastFixedLine, entry.key);
        QVERIFY2(!lines.contains(entry.line), entry.key);
        // Keys that differ only in case count as duplicates.
        QVERIFY2(!keys.contains(QString::fromLatin1(entry.key).toLower()), entry.key);
        lines.insert(entry.line);
        keys.insert(QString::fromLatin1(entry.key).toLower());
    }
}

QTEST_MAIN(TestOptionLines)
#include "TestOptionLines.moc"
