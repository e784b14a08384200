/*
 * Tests the calculations behind the card and password analysis directly, with no window involved.
 * Plain values go in, such as score texts, password bytes, a cipher number or a small CardData,
 * and the returned structures are compared field by field with tables of expected results. The
 * tables concentrate on the limits: rounding ties, band borders, ties between records, and stored
 * text that is no number. Bar positions follow half-to-even rounding, which has a table of its
 * own, while the printed average rounds its ties away from zero.
 */
#include "records/CardAnalysis.h"

#include <QtTest>

#include <string>

using namespace tarvonel;

// Lets a StrengthBand travel in a QTest column, which stores its values as QVariant. The macro has
// to stand outside every namespace, hence the qualified name.
Q_DECLARE_METATYPE(tarvonel::StrengthBand)

namespace {

// Keeps the order of the scores, so a record number expected by a test is an index into its list.
// The score stays text, as a card stores it, which lets a row pass values that are no numbers.
std::vector<TPasswordRecord> recordsScoring(const QStringList& scores)
{
    std::vector<TPasswordRecord> records;
    for (const QString& score : scores) {
        TPasswordRecord r;
        r.IDENTIFICATIVO = QStringLiteral("id-%1").arg(records.size());
        r.VALUT = score;
        records.push_back(r);
    }
    return records;
}

TPasswordRecord recordWith(const QString& valut, const QString& chr)
{
    TPasswordRecord r;
    r.VALUT = valut;
    r.CHR = chr;
    return r;
}

} // namespace

class TestCardAnalysis : public QObject
{
    Q_OBJECT

private slots:
    // The card-wide security of the scores of a card's records, in card order.
    void globalSecurity_data()
    {
        QTest::addColumn<QStringList>("scores");
        QTest::addColumn<QString>("average");
        QTest::addColumn<int>("position");
        QTest::addColumn<StrengthBand>("band");
        // Record numbers count from 0. The difference is the highest score less the lowest.
        QTest::addColumn<int>("lowestRecord");
        QTest::addColumn<int>("highestRecord");
        QTest::addColumn<int>("difference");
        // The sum 91 over 2 is 45.5, a tie between 45 and 46, and the even neighbour wins. The
        // label still prints the exact average.
        QTest::newRow("45 46: half up to the even 46")
            << QStringList{"45", "46"} << "45.50" << 46 << StrengthBand::Medium << 0 << 1 << 1;
        QTest::newRow("44 45: half down to the even 44")
            << QStringList{"44", "45"} << "44.50" << 44 << StrengthBand::Medium << 0 << 1 << 1;
        // The whole part of the average is padded to two digits.
        QTest::newRow("one record of 7") << QStringList{"7"} << "07.00" << 7 << StrengthBand::Weak << 0 << 0 << 0;
        QTest::newRow("all the same: the first record twice")
            << QStringList{"60", "60", "60"} << "60.00" << 60 << StrengthBand::Medium << 0 << 0 << 0;
        // The sum 220 over 4 is 55. A later equal score does not replace an earlier one, so the
        // lowest is record 1 and the highest record 0.
        QTest::newRow("first of equal scores kept")
            << QStringList{"80", "30", "80", "30"} << "55.00" << 55 << StrengthBand::Medium << 1 << 0 << 50;
        // The sum 251 over 4 is 62.75, which is no tie and rounds up to 63. The difference is 91 -
        // 20 = 71.
        QTest::newRow("later strictly lower and higher")
            << QStringList{"50", "90", "20", "91"} << "62.75" << 63 << StrengthBand::Medium << 2 << 3 << 71;
        // One eighth is 0.125. The label rounds this tie up to 0.13, while the bar takes the whole
        // number nearest to 0.125, which is 0.
        QTest::newRow("label tie away from zero, bar to 0")
            << QStringList{"1", "0", "0", "0", "0", "0", "0", "0"} << "00.13" << 0 << StrengthBand::Weak << 1 << 0 << 1;
        // The band is chosen from the rounded position, so 39.5 counts as 40 and is already
        // Medium. This limit is not that of AnalysisBandOfScore, where 49 is still Weak.
        QTest::newRow("39.5 gives the bar 40: upper band")
            << QStringList{"39", "40"} << "39.50" << 40 << StrengthBand::Medium << 0 << 1 << 1;
        QTest::newRow("average 70: upper band")
            << QStringList{"70", "70"} << "70.00" << 70 << StrengthBand::Strong << 0 << 0 << 0;
        QTest::newRow("69.5 gives 70") << QStringList{"69", "70"} << "69.50" << 70 << StrengthBand::Strong << 0 << 1
                                       << 1;
        // The tie between 68 and 69 goes down to the even 68, which keeps the card below the
        // Strong band; 69.5 goes up and reaches it.
        QTest::newRow("68.5 gives 68") << QStringList{"68", "69"} << "68.50" << 68 << StrengthBand::Medium << 0 << 1
                                       << 1;
        // Unreadable scores stay in the count: 45 over 3 records is 15. The first of the two zeros
        // is the lowest record.
        QTest::newRow("not a number counts 0")
            << QStringList{"45", "abc", ""} << "15.00" << 15 << StrengthBand::Weak << 1 << 0 << 45;
        // "45.5" is not cut to 45 but counts as 0, so the average is 45 / 2 = 22.5 and the bar
        // takes the even 22.
        QTest::newRow("a number with a fraction is none")
            << QStringList{"45.5", "45"} << "22.50" << 22 << StrengthBand::Weak << 0 << 1 << 45;
        // The first value does not fit a 32-bit int and counts as 0, which also makes it the
        // lowest record.
        QTest::newRow("too large for a score")
            << QStringList{"99999999999", "20"} << "10.00" << 10 << StrengthBand::Weak << 0 << 1 << 20;
        // A negative score is used as it is: (-10 + 20) / 2 = 5, with a difference of 30.
        QTest::newRow("negative") << QStringList{"-10", "20"} << "05.00" << 5 << StrengthBand::Weak << 0 << 1 << 30;
        // The position stops at 100, while the label shows the average uncapped.
        QTest::newRow("over the bar") << QStringList{"250", "250"} << "250.00" << 100 << StrengthBand::Strong << 0 << 0
                                      << 0;
    }
    void globalSecurity()
    {
        QFETCH(QStringList, scores);
        QFETCH(QString, average);
        QFETCH(int, position);
        QFETCH(StrengthBand, band);
        QFETCH(int, lowestRecord);
        QFETCH(int, highestRecord);
        QFETCH(int, difference);
        // The decimal separator is an argument, so the expected texts do not depend on a locale.
        const auto g = ComputeGlobalSecurity(recordsScoring(scores), QStringLiteral("."));
        QVERIFY(g);
        QCOMPARE(g->average, average);
        QCOMPARE(g->position, position);
        QCOMPARE(g->band, band);
        QCOMPARE(g->Labind, lowestRecord);
        QCOMPARE(g->Labind1, highestRecord);
        // QCOMPARE wants both sides to have the same type, and Label1 is 64 bits wide.
        QCOMPARE(g->Label1, qlonglong(difference));
        QCOMPARE(qsizetype(g->count), scores.size());
    }

    void globalSecurityEdges()
    {
        // A card with no records has no average, so the result is empty and has to be tested
        // before it is dereferenced.
        QVERIFY(!ComputeGlobalSecurity({}, QStringLiteral(".")));
        // The user's decimal separator.
        QCOMPARE(ComputeGlobalSecurity(recordsScoring({"45", "46"}), QStringLiteral(","))->average,
                 QStringLiteral("45,50"));
        // The widest difference a card can hold does not overflow.
        const auto g = ComputeGlobalSecurity(recordsScoring({"2147483647", "-2147483648"}), QStringLiteral("."));
        // 2147483647 - (-2147483648) is 4294967295, beyond a 32-bit int, so the subtraction needs
        // 64 bits.
        QCOMPARE(g->Label1, 4294967295LL);
        // The average of the two extremes is -0.5, which must leave the bar at 0.
        QCOMPARE(g->position, 0);
    }

    void roundHalfToEven_data()
    {
        QTest::addColumn<qlonglong>("numerator");
        QTest::addColumn<qlonglong>("denominator");
        QTest::addColumn<qlonglong>("rounded");
        QTest::newRow("45.5") << 91LL << 2LL << 46LL;
        QTest::newRow("44.5") << 89LL << 2LL << 44LL;
        QTest::newRow("0.5") << 1LL << 2LL << 0LL;
        QTest::newRow("1.5") << 3LL << 2LL << 2LL;
        // 7 / 3 leaves 1, and twice that is less than 3, so it rounds down; 8 / 3 leaves 2, and
        // twice that is more, so it rounds up.
        QTest::newRow("2.333") << 7LL << 3LL << 2LL;
        QTest::newRow("2.667") << 8LL << 3LL << 3LL;
        // C++ division cuts towards zero and would give -45. The tie lies between -45 and -46, and
        // the even one is -46.
        QTest::newRow("-45.5") << -91LL << 2LL << -46LL;
        QTest::newRow("-44.5") << -89LL << 2LL << -44LL;
        QTest::newRow("-2.333") << -7LL << 3LL << -2LL;
        // The sign may sit in the denominator too, and the result must equal that of -91 / 2.
        QTest::newRow("negative denominator") << 91LL << -2LL << -46LL;
        QTest::newRow("whole") << 10LL << 5LL << 2LL;
    }
    void roundHalfToEven()
    {
        QFETCH(qlonglong, numerator);
        QFETCH(qlonglong, denominator);
        QFETCH(qlonglong, rounded);
        QCOMPARE(RoundHalfToEven(numerator, denominator), rounded);
    }

    // VALUT and CHR as a card may hold them.
    void storedScores_data()
    {
        QTest::addColumn<QString>("valut");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("chr");
        QTest::addColumn<double>("perCharacter");
        QTest::newRow("as the editor writes") << "45" << 45 << "05.63" << 5.63;
        QTest::newRow("comma") << "7" << 7 << "02,50" << 2.5;
        // Blanks around a number are ignored in both fields.
        QTest::newRow("blanks round") << " 12 " << 12 << " 03.00 " << 3.0;
        QTest::newRow("empty") << "" << 0 << "" << 0.0;
        QTest::newRow("words") << "alto" << 0 << "basso" << 0.0;
        // The whole text has to be a number: "12a" gives 0 and not 12.
        QTest::newRow("trailing letters") << "12a" << 0 << "1.5x" << 0.0;
        // Text that a floating-point parser may accept as infinity or nan must still give 0, or it
        // would spread into later arithmetic.
        QTest::newRow("not finite") << "1e3" << 0 << "inf" << 0.0;
        QTest::newRow("nan") << "-" << 0 << "nan" << 0.0;
        // A leading plus sign is accepted. With a comma and a point together the text is no
        // number, so it gives 0 and not 1.2.
        QTest::newRow("two separators") << "+8" << 8 << "1,2.3" << 0.0;
        QTest::newRow("negative") << "-4" << -4 << "-01.33" << -1.33;
    }
    void storedScores()
    {
        QFETCH(QString, valut);
        QFETCH(int, score);
        QFETCH(QString, chr);
        QFETCH(double, perCharacter);
        const TPasswordRecord r = recordWith(valut, chr);
        QCOMPARE(RecordScore(r), score);
        QCOMPARE(RecordScorePerCharacter(r), perCharacter);
    }

    // The counters of the analysis window, by class: digits, letters, the rest.
    void analysis_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QList<int>>("all");      // Lab_num, Lab_let, Lab_cod
        QTest::addColumn<QList<int>>("distinct"); // Lab_num1, Lab_let1, Lab_cod1
        QTest::addColumn<QList<int>>("runs");     // Seq_num, Seq_let, Seq_cod
        QTest::addColumn<QList<int>>("keys");     // Tast_num, Tast_let, Tast_cod
        const QList<int> none{0, 0, 0};
        QTest::newRow("aaa") << QByteArray("aaa") << QList<int>{0, 3, 0} << QList<int>{0, 1, 0} << none << none;
        QTest::newRow("Aa") << QByteArray("Aa") << QList<int>{0, 2, 0} << QList<int>{0, 1, 0} << none << none;
        QTest::newRow("abc") << QByteArray("abc") << QList<int>{0, 3, 0} << QList<int>{0, 3, 0} << QList<int>{0, 2, 0}
                             << none;
        // c to b goes backwards, and descending steps are not counted.
        QTest::newRow("cba: only ascending")
            << QByteArray("cba") << QList<int>{0, 3, 0} << QList<int>{0, 3, 0} << none << none;
        QTest::newRow("qwe") << QByteArray("qwe") << QList<int>{0, 3, 0} << QList<int>{0, 3, 0} << none
                             << QList<int>{0, 2, 0};
        QTest::newRow("0123") << QByteArray("0123") << QList<int>{4, 0, 0} << QList<int>{4, 0, 0} << QList<int>{3, 0, 0}
                              << none;
        // The sequence continues from 9 to a. Such a step between classes is counted for the class
        // of the later character, here the letters.
        QTest::newRow("9a: by the later character")
            << QByteArray("9a") << QList<int>{1, 1, 0} << QList<int>{1, 1, 0} << QList<int>{0, 1, 0} << none;
        // Case does not matter to the sequence, and after z it goes on with a.
        QTest::newRow("zA") << QByteArray("zA") << QList<int>{0, 2, 0} << QList<int>{0, 2, 0} << QList<int>{0, 1, 0}
                            << none;
        // The tilde counts among the other characters but belongs to no run, so it is passed over
        // and a meets b.
        QTest::newRow("a~b: no row, neighbours meet")
            << QByteArray("a~b") << QList<int>{0, 2, 1} << QList<int>{0, 2, 1} << QList<int>{0, 1, 0} << none;
        QTest::newRow("!\" in both tables") << QByteArray("!\"") << QList<int>{0, 0, 2} << QList<int>{0, 0, 2}
                                            << QList<int>{0, 0, 1} << QList<int>{0, 0, 1};
        // The second a-b adds nothing: four letters, two distinct ones, and a single step.
        QTest::newRow("abab: repeats") << QByteArray("abab") << QList<int>{0, 4, 0} << QList<int>{0, 2, 0}
                                       << QList<int>{0, 1, 0} << none;
        // The bytes are È and è in Latin-1. They count among the others and not as letters, yet
        // their case is folded, which leaves one distinct character.
        QTest::newRow("accented pair folds")
            << QByteArray("\xC8\xE8") << QList<int>{0, 0, 2} << QList<int>{0, 0, 1} << none << none;
        QTest::newRow("mixed") << QByteArray("a1!a1!") << QList<int>{2, 2, 2} << QList<int>{1, 1, 1} << none << none;
        QTest::newRow("empty") << QByteArray() << none << none << none << none;
    }
    void analysis()
    {
        QFETCH(QByteArray, password);
        QFETCH(QList<int>, all);
        QFETCH(QList<int>, distinct);
        QFETCH(QList<int>, runs);
        QFETCH(QList<int>, keys);
        // The view gets its length explicitly and does not copy, so password has to outlive the
        // call.
        const PasswordAnalysis a = AnalysePassword(std::string_view(password.constData(), password.size()));
        // The extra parentheses keep the commas inside the braces from being read as separators of
        // macro arguments.
        QCOMPARE((QList<int>{a.Lab_num, a.Lab_let, a.Lab_cod}), all);
        QCOMPARE((QList<int>{a.Lab_num1, a.Lab_let1, a.Lab_cod1}), distinct);
        QCOMPARE((QList<int>{a.Seq_num, a.Seq_let, a.Seq_cod}), runs);
        QCOMPARE((QList<int>{a.Tast_num, a.Tast_let, a.Tast_cod}), keys);
    }

    void caption_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("caption");
        QTest::newRow("pwd") << QByteArray("pwd") << QStringLiteral(" pwd  24 Bit Key");
        QTest::newRow("aaa: one distinct") << QByteArray("aaa") << QStringLiteral(" aaa  8 Bit Key");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("   0 Bit Key");
    }
    void caption()
    {
        QFETCH(QByteArray, password);
        QFETCH(QString, caption);
        const std::string_view bytes(password.constData(), password.size());
        // The text is decoded as Latin-1, one character per byte, while the bit count comes from
        // the analysis of the same bytes.
        QCOMPARE(AnalysisCaption(QString::fromLatin1(password), AnalysePassword(bytes)), caption);
    }

    // The analysis window's bands: 50 and 70 belong to the band above.
    void analysisBands_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<StrengthBand>("band");
        QTest::newRow("0") << 0 << StrengthBand::Weak;
        QTest::newRow("49") << 49 << StrengthBand::Weak;
        QTest::newRow("50") << 50 << StrengthBand::Medium;
        QTest::newRow("69") << 69 << StrengthBand::Medium;
        QTest::newRow("70") << 70 << StrengthBand::Strong;
        QTest::newRow("97") << 97 << StrengthBand::Strong;
    }
    void analysisBands()
    {
        QFETCH(int, score);
        QFETCH(StrengthBand, band);
        QCOMPARE(AnalysisBandOfScore(score), band);
    }

    void dictionaryIcon_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("icon");
        QTest::newRow("0") << "0" << 101;
        QTest::newRow("1") << "1" << 102;
        QTest::newRow("2") << "2" << 103;
        QTest::newRow("3") << "3" << 13;
        QTest::newRow("empty") << "" << 13;
        // The number is compared exactly: a blank before the 0 gives the general icon, unlike the
        // score fields, which ignore blanks.
        QTest::newRow("blank before") << " 0" << 13;
    }
    void dictionaryIcon()
    {
        QFETCH(QString, number);
        QFETCH(int, icon);
        QCOMPARE(DictionaryIcon(number), icon);
    }

    // Every cipher text names the key the card uses: 256 bits, Blowfish too.
    void cipherDescription_data()
    {
        QTest::addColumn<int>("cipher");
        QTest::addColumn<QString>("text");
        QTest::newRow("Rijndael") << 0 << " Rijndael 128 Bit Block Cipher using 256 Bit Key";
        QTest::newRow("Twofish") << 1 << " Twofish 128 Bit Block Cipher using 256 Bit Key";
        QTest::newRow("Blowfish") << 2 << " Blowfish 64 Bit Block Cipher using 256 Bit Key";
        // A cipher number outside 0 to 2 falls back to the Rijndael text.
        QTest::newRow("any other") << 7 << " Rijndael 128 Bit Block Cipher using 256 Bit Key";
    }
    void cipherDescription()
    {
        QFETCH(int, cipher);
        QFETCH(QString, text);
        QCOMPARE(CardCipherDescription(cipher), text);
    }

    void counts()
    {
        CardData card;
        QCOMPARE(CountCard(card).Lab_voci, 0);
        // Each entry is a level and a name. The two at level 0, Root and Casa, make Lab_pad 2, the
        // three below them make Lab_fil 3, and Lab_voci is their sum.
        card.Tw2 = {{0, "Root"}, {1, "Banche"}, {2, "Conti"}, {0, "Casa"}, {1, "Luce"}};
        card.Lv_pas1.resize(3);
        const CardCounts c = CountCard(card);
        QCOMPARE(c.Lab_voci, 5);
        QCOMPARE(c.Lab_pad, 2);
        QCOMPARE(c.Lab_fil, 3);
        QCOMPARE(c.Lab_pas, 3);
        // The search result node stands beside the tree and is no group.
        card.searchResultNode = SearchResultNode{QStringLiteral("Risultato ricerca: 1 record")};
        QCOMPARE(CountCard(card).Lab_voci, 5);
    }

    void commands_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<bool>("security");
        // With the card not shown, even three records enable nothing.
        QTest::newRow("covered or locked") << false << 3 << false << false;
        // The summary needs a shown card, the security view at least one record as well. This
        // matches ComputeGlobalSecurity, which has no result for an empty list.
        QTest::newRow("no records") << true << 0 << true << false;
        QTest::newRow("one record") << true << 1 << true << true;
        QTest::newRow("two records") << true << 2 << true << true;
    }
    void commands()
    {
        QFETCH(bool, shown);
        QFETCH(int, records);
        QFETCH(bool, summary);
        QFETCH(bool, security);
        CardData card;
        card.SetDefaultGroups();
        // Default-constructed records will do, because the expected states depend on how many
        // there are and not on what they hold.
        card.Lv_pas1.resize(static_cast<std::size_t>(records));
        const AnalysisCommands c = AnalysisCommandsOf(shown, card);
        QCOMPARE(c.Riepilog, summary);
        QCOMPARE(c.Tb12, summary);
        QCOMPARE(c.Sicarc, security);
        QCOMPARE(c.Tb19, security);
    }
};

QTEST_MAIN(TestCardAnalysis)
#include "TestCardAnalysis.moc"
