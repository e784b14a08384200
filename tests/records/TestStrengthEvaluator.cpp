/*
 * Pins down two strength evaluators, A for the master key and B for passwords, through tables of
 * short texts and expected scores. Both take the hidden text as bytes plus the length of the
 * visible field, and return an empty optional or a result with counters, caption, band and colour.
 * They penalise neighbouring characters differently, so cba scores 12 in A and 6 in B. Further
 * tests cover the band limits, the two-decimal format and the lookup tables. Each _data method
 * fills the rows for the method it is named after, which runs once per row.
 */
#include "records/StrengthEvaluator.h"

#include <QSet>
#include <QtTest>

#include <memory>
#include <string>

using namespace tarvonel;

// Lets StrengthBand be stored in a test column. The macro specialises a Qt template, so it stands
// outside any namespace and takes the qualified name.
Q_DECLARE_METATYPE(tarvonel::StrengthBand)

namespace {

// Test texts are Windows-1252 bytes, as the secret fields hand them over.
std::string bytes(const QByteArray& text)
{
    return text.toStdString();
}

// Seventeen different characters, counted at 6 points and 8 bits each: 17 * 6 = 102 and 17 * 8 =
// 136. A hex escape takes in every hex digit after it, so \xF9 and \xB0 must be followed by a
// character that is none, here * and @.
const QByteArray kSeventeenOthers = "!&=^\xF9*+]\xB0@,;_~{}<";

// The bar's end colours: red, yellow and lime.
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kLime(0, 255, 0);

QColor expectedColour(StrengthBand band)
{
    switch (band) {
    case StrengthBand::Weak:
        return kRed;
    case StrengthBand::Medium:
        return kYellow;
    case StrengthBand::Strong:
        return kLime;
    }
    // Reached only for a value outside the three bands. An invalid QColor equals none of the three
    // colours, so the comparison then fails.
    return {};
}

} // namespace

class TestStrengthEvaluator : public QObject
{
    Q_OBJECT

private slots:
    void examples_data();
    void examples();
    void masterKeyCounters_data();
    void masterKeyCounters();
    void bandBoundaries_data();
    void bandBoundaries();
    void shorterOfVisibleAndHidden_data();
    void shorterOfVisibleAndHidden();
    void neverReadsPastTheHiddenText();
    void emptyTextGivesNoEvaluation();
    void memorabilityInAnotherLanguage();
    void twoDecimals_data();
    void twoDecimals();
    void tablesHoldEachCharacterOnce();
};

void TestStrengthEvaluator::examples_data()
{
    QTest::addColumn<char>("evaluator");
    // The values of a row are streamed in column order and must match the column types. A bare
    // literal becomes a QString, so texts are wrapped in QByteArray here.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<StrengthBand>("band");
    QTest::addColumn<QString>("perCharacter"); // B only
    QTest::addColumn<QString>("memorability"); // B only

    const auto weak = StrengthBand::Weak;
    // The caption counts 8 bits for each different character, so abc has 24, and it ends in a
    // blank that is part of the comparison. Each letter weighs 4 and each of the pairs ab and bc
    // costs 2: 12 - 4 = 8.
    QTest::newRow("A abc: two ascending alphabet pairs")
        << 'A' << QByteArray("abc") << 8 << "24 Bit Key " << weak << QString() << QString();
    QTest::newRow("A cba: descending runs are free")
        << 'A' << QByteArray("cba") << 12 << "24 Bit Key " << weak << QString() << QString();
    QTest::newRow("A qwe: keyboard run") << 'A' << QByteArray("qwe") << 8 << "24 Bit Key " << weak << QString()
                                         << QString();
    QTest::newRow("A zA: z and A are table neighbours")
        << 'A' << QByteArray("zA") << 6 << "16 Bit Key " << weak << QString() << QString();
    QTest::newRow("A 9a: 9 and a are table neighbours")
        << 'A' << QByteArray("9a") << 4 << "16 Bit Key " << weak << QString() << QString();
    QTest::newRow("A aaaa: one entry") << 'A' << QByteArray("aaaa") << 4 << "8 Bit Key " << weak << QString()
                                       << QString();
    QTest::newRow("A Aa: one entry without regard to case")
        << 'A' << QByteArray("Aa") << 4 << "8 Bit Key " << weak << QString() << QString();
    QTest::newRow("A accented letters without regard to case")
        << 'A' << QByteArray("\xE8\xC8") << 6 << "8 Bit Key " << weak << QString() << QString();
    QTest::newRow("A seventeen others") << 'A' << kSeventeenOthers << 90 << "136 Bit Key " << StrengthBand::Strong
                                        << QString() << QString();

    // B charges 3 for a pair where A charges 2, so abc gives 12 - 6 = 6. The average divides by
    // the characters typed, 6 / 3 = 2.00, and is padded to two digits before the point.
    QTest::newRow("B abc") << 'B' << QByteArray("abc") << 6 << "24 Bit Key " << weak << "02.00"
                           << "FACILE";
    QTest::newRow("B cba: runs count both ways") << 'B' << QByteArray("cba") << 6 << "24 Bit Key " << weak << "02.00"
                                                 << "FACILE";
    QTest::newRow("B qwe: keyboard neighbours") << 'B' << QByteArray("qwe") << 6 << "24 Bit Key " << weak << "02.00"
                                                << "FACILE";
    // The ~ does not separate its neighbours, yet it keeps its weight: 4 + 6 + 4 - 3 = 11, and 11
    // / 3 rounds to 3.67.
    QTest::newRow("B a~b: ~ has no row, a and b meet")
        << 'B' << QByteArray("a~b") << 11 << "24 Bit Key " << weak << "03.67"
        << "FACILE";
    QTest::newRow("B aaaa: divisor is the characters typed")
        << 'B' << QByteArray("aaaa") << 4 << "8 Bit Key " << weak << "01.00"
        << "FACILE";
    QTest::newRow("B Aa") << 'B' << QByteArray("Aa") << 4 << "8 Bit Key " << weak << "02.00"
                          << "FACILE";
    QTest::newRow("B accented letter keeps its own row")
        << 'B' << QByteArray("*\xE8") << 7 << "16 Bit Key " << weak << "03.50"
        << "FACILE";
    QTest::newRow("B upper-case accented letter has no row")
        << 'B' << QByteArray("*\xC8") << 12 << "16 Bit Key " << weak << "06.00"
        << "FACILE";
    // The average is taken after the cap: 97 / 17 = 5.71, where 102 / 17 would give 6.00.
    QTest::newRow("B seventeen others: 102 capped to 97")
        << 'B' << kSeventeenOthers << 97 << "136 Bit Key " << StrengthBand::Strong << "05.71"
        << "DIFFICILE";
}

void TestStrengthEvaluator::examples()
{
    QFETCH(char, evaluator);
    QFETCH(QByteArray, text);
    QFETCH(int, score);
    QFETCH(QString, caption);
    QFETCH(StrengthBand, band);
    QFETCH(QString, perCharacter);
    QFETCH(QString, memorability);

    const std::string secret = bytes(text);
    const int typed = static_cast<int>(secret.size());
    if (evaluator == 'A') {
        const std::optional<MasterKeyStrength> result = EvaluateMasterKeyStrength(secret, typed);
        QVERIFY(result);
        QCOMPARE(result->Lab_pas, score);
        QCOMPARE(result->meter.caption, caption);
        QCOMPARE(result->meter.band, band);
        QCOMPARE(result->meter.colour(), expectedColour(band));
    } else {
        // The empty language function leaves the built-in words, and the fixed point keeps the
        // average independent of the user's locale.
        const std::optional<PasswordStrength> result = EvaluatePasswordStrength(secret, typed, {}, QStringLiteral("."));
        QVERIFY(result);
        QCOMPARE(result->Lab_tot, score);
        QCOMPARE(result->meter.caption, caption);
        QCOMPARE(result->meter.band, band);
        QCOMPARE(result->meter.colour(), expectedColour(band));
        QCOMPARE(result->Lab_sing, perCharacter);
        QCOMPARE(result->Lab_mem, memorability);
    }
}

void TestStrengthEvaluator::masterKeyCounters_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("weights");
    QTest::addColumn<int>("penalties");

    QTest::newRow("abc") << QByteArray("abc") << 12 << 4;
    QTest::newRow("zA") << QByteArray("zA") << 8 << 2;
    // 9 weighs 2 and a weighs 4. The penalty is half of the a, which is 2, and not half of the 9,
    // which would be 1.
    QTest::newRow("9a: the penalty takes the later weight") << QByteArray("9a") << 6 << 2;
    QTest::newRow("01: digits draw 1") << QByteArray("01") << 4 << 1;
    QTest::newRow("seventeen others: three runs of 4") << kSeventeenOthers << 102 << 12;
}

void TestStrengthEvaluator::masterKeyCounters()
{
    QFETCH(QByteArray, text);
    QFETCH(int, weights);
    QFETCH(int, penalties);

    const std::optional<MasterKeyStrength> result = EvaluateMasterKeyStrength(bytes(text), int(text.size()));
    QVERIFY(result);
    // In A, Lab_tot holds the weights before penalties and Lab_pas the score. In B, Lab_tot is the
    // score itself, so the same name must not be compared across the two.
    QCOMPARE(result->Lab_tot, weights);
    QCOMPARE(result->Lab_somma, penalties);
    QCOMPARE(result->Lab_pas, weights - penalties);
}

void TestStrengthEvaluator::bandBoundaries_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("score");
    QTest::addColumn<StrengthBand>("band");
    QTest::addColumn<QString>("memorability");
    QTest::addColumn<QColor>("colour");

    // Each text scores the same in both evaluators.
    QTest::newRow("39") << QByteArray("!&=^*@01") << 39 << StrengthBand::Weak << "FACILE" << kRed;
    // Medium starts at 40: six characters at 6 and a letter at 4 give 36 + 4. The row before ends
    // in 01 instead, two digits at 2 less 1 for being neighbours, so it stays at 36 + 3 = 39. The
    // next two rows do the same around 70, with 66 + 3 and 66 + 4.
    QTest::newRow("40") << QByteArray("!&=^*@a") << 40 << StrengthBand::Medium << "MEDIA" << kYellow;
    QTest::newRow("69") << QByteArray("!&=^*+]\xB0@,_01") << 69 << StrengthBand::Medium << "MEDIA" << kYellow;
    QTest::newRow("70") << QByteArray("!&=^*+]\xB0@,_a") << 70 << StrengthBand::Strong << "DIFFICILE" << kLime;
}

void TestStrengthEvaluator::bandBoundaries()
{
    QFETCH(QByteArray, text);
    QFETCH(int, score);
    QFETCH(StrengthBand, band);
    QFETCH(QString, memorability);
    QFETCH(QColor, colour);

    const std::string secret = bytes(text);
    const std::optional<MasterKeyStrength> a = EvaluateMasterKeyStrength(secret, int(secret.size()));
    const std::optional<PasswordStrength> b = EvaluatePasswordStrength(secret, int(secret.size()));
    QVERIFY(a && b);
    QCOMPARE(a->Lab_pas, score);
    QCOMPARE(b->Lab_tot, score);
    QCOMPARE(a->meter.band, band);
    QCOMPARE(b->meter.band, band);
    QCOMPARE(a->meter.colour(), colour);
    QCOMPARE(b->meter.colour(), colour);
    QCOMPARE(b->Lab_mem, memorability);
}

void TestStrengthEvaluator::shorterOfVisibleAndHidden_data()
{
    QTest::addColumn<QByteArray>("hidden");
    QTest::addColumn<int>("visibleLength");
    QTest::addColumn<int>("scoreA");
    QTest::addColumn<QString>("perCharacterB");

    QTest::newRow("visible field shorter: its characters only") << QByteArray("abcdef") << 3 << 8 << "02.00";
    // The average for ab is 5 / 2 = 2.50, so the divisor is the shorter length too; dividing by
    // the visible 5 would give 1.00.
    QTest::newRow("hidden text shorter: its characters only") << QByteArray("ab") << 5 << 6 << "02.50";
    QTest::newRow("equal") << QByteArray("a~b") << 3 << 12 << "03.67";
}

void TestStrengthEvaluator::shorterOfVisibleAndHidden()
{
    QFETCH(QByteArray, hidden);
    QFETCH(int, visibleLength);
    QFETCH(int, scoreA);
    QFETCH(QString, perCharacterB);

    const std::optional<MasterKeyStrength> a = EvaluateMasterKeyStrength(bytes(hidden), visibleLength);
    const std::optional<PasswordStrength> b = EvaluatePasswordStrength(bytes(hidden), visibleLength, {}, ".");
    QVERIFY(a && b);
    QCOMPARE(a->Lab_pas, scoreA);
    QCOMPARE(b->Lab_sing, perCharacterB);
}

void TestStrengthEvaluator::neverReadsPastTheHiddenText()
{
    // A heap block of exactly the hidden text's size: the address sanitizer stops any read past it.
    const std::unique_ptr<char[]> block(new char[2]{'x', 'y'});
    // There is no terminating zero behind the view, and the visible length of 40 is far larger, so
    // only the view's own size can end the reading after 2 characters.
    const std::string_view hidden(block.get(), 2);
    const std::optional<MasterKeyStrength> a = EvaluateMasterKeyStrength(hidden, 40);
    const std::optional<PasswordStrength> b = EvaluatePasswordStrength(hidden, 40);
    QVERIFY(a && b);
    QCOMPARE(a->meter.distinct, 2);
    QCOMPARE(b->meter.distinct, 2);
}

void TestStrengthEvaluator::emptyTextGivesNoEvaluation()
{
    // A text counts as empty when the shorter of the two lengths is zero or less, whichever side
    // it comes from. A negative visible length belongs here too.
    QVERIFY(!EvaluateMasterKeyStrength("", 0));
    QVERIFY(!EvaluatePasswordStrength("", 0));
    QVERIFY(!EvaluateMasterKeyStrength("abc", 0));
    QVERIFY(!EvaluatePasswordStrength("", 4));
    QVERIFY(!EvaluatePasswordStrength("abc", -1));
}

void TestStrengthEvaluator::memorabilityInAnotherLanguage()
{
    // The function ignores its second argument and returns the index it was asked for, which shows
    // the mapping: 304 for weak, 305 for medium, 306 for strong.
    const LanguageText english = [](int index, const QString&) { return QStringLiteral("text %1").arg(index); };
    QCOMPARE(EvaluatePasswordStrength("abc", 3, english)->Lab_mem, QStringLiteral("text 304"));
    QCOMPARE(EvaluatePasswordStrength("!&=^*@a", 7, english)->Lab_mem, QStringLiteral("text 305"));
    QCOMPARE(EvaluatePasswordStrength(bytes(kSeventeenOthers), 17, english)->Lab_mem, QStringLiteral("text 306"));
}

void TestStrengthEvaluator::twoDecimals_data()
{
    QTest::addColumn<qlonglong>("numerator");
    QTest::addColumn<qlonglong>("denominator");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("expected");

    // 0.125 lies exactly between 0.12 and 0.13. Rounding half to even would give 0.12, so this row
    // sets the rule that ties go away from zero; for -1/8 below that means -0.13.
    QTest::newRow("1/8 tie rounds away from zero") << 1LL << 8LL << "."
                                                   << "00.13";
    QTest::newRow("3/8 tie") << 3LL << 8LL << "."
                             << "00.38";
    QTest::newRow("1/200 tie in the last place") << 1LL << 200LL << "."
                                                 << "00.01";
    QTest::newRow("1/400 below the tie") << 1LL << 400LL << "."
                                         << "00.00";
    QTest::newRow("11/3") << 11LL << 3LL << "."
                          << "03.67";
    QTest::newRow("6/3") << 6LL << 3LL << "."
                         << "02.00";
    QTest::newRow("97/17") << 97LL << 17LL << "."
                           << "05.71";
    QTest::newRow("-1/8 away from zero") << -1LL << 8LL << "."
                                         << "-00.13";
    // Two digits before the point are a minimum, not a limit.
    QTest::newRow("no group separator") << 1234567LL << 1LL << "."
                                        << "1234567.00";
    QTest::newRow("the user's decimal separator") << 1LL << 8LL << ","
                                                  << "00,13";
}

void TestStrengthEvaluator::twoDecimals()
{
    QFETCH(qlonglong, numerator);
    QFETCH(qlonglong, denominator);
    QFETCH(QString, point);
    QFETCH(QString, expected);
    QCOMPARE(formatTwoDecimals(numerator, denominator, point), expected);
}

void TestStrengthEvaluator::tablesHoldEachCharacterOnce()
{
    // A character listed twice would match twice and be penalised against itself.
    auto distinct = [](std::string_view table) { return QSet<char>(table.begin(), table.end()).size(); };
    // The size fixes the table's length, and an equal number of distinct characters shows that
    // none is repeated.
    QCOMPARE(MasterKeyAlphabetTable().size(), std::size_t(100));
    QCOMPARE(distinct(MasterKeyAlphabetTable()), qsizetype(100));
    QCOMPARE(MasterKeyKeyboardTable().size(), std::size_t(88));
    QCOMPARE(distinct(MasterKeyKeyboardTable()), qsizetype(88));

    // In B the alphabet codes must be unique as well as the characters, and 533 must not occur
    // among them.
    QSet<char> characters;
    QSet<int> alphabetCodes;
    for (const PasswordCode& row : PasswordCodeTable()) {
        characters.insert(row.character);
        alphabetCodes.insert(row.alphabet);
    }
    QCOMPARE(PasswordCodeTable().size(), std::size_t(72));
    QCOMPARE(characters.size(), qsizetype(72));
    QCOMPARE(alphabetCodes.size(), qsizetype(72));
    QVERIFY(!alphabetCodes.contains(533));
}

QTEST_APPLESS_MAIN(TestStrengthEvaluator)
#include "TestStrengthEvaluator.moc"
