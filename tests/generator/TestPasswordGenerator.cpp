#include "generator/PasswordGenerator.h"
#include "GeneratorTestSupport.h"

#include <QTest>

using namespace tarvonel;
using namespace tarvonel::generator;
using tarvonel::test::ScriptedDraws;
using tarvonel::test::SweepRandom;
using tarvonel::test::SwitchableRandom;

namespace {

// Clicks are applied one by one, so the generator passes through each intermediate key and may cut
// the length on the way. The sign can carry the state because set numbers start at 1.
void choose(PasswordGenerator& generator, const QList<int>& clicks)
{
    for (int click : clicks)
        generator.SetChosen(std::abs(click), click > 0);
}

} // namespace

class TestPasswordGenerator : public QObject
{
    Q_OBJECT

private slots:
    void lengthBounds_data()
    {
        QTest::addColumn<QList<int>>("before"); // clicks before the length is set: n checks set n, -n unchecks it
        QTest::addColumn<int>("lengthBefore");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("length");
        QTest::newRow("12345 at 40 loses 3 4 5")
            << QList<int>{1, 2, 3, 4, 5} << 40 << QList<int>{-3, -4, -5} << "12" << 36 << 36;
        QTest::newRow("only 4 at 40") << QList<int>{} << 40 << QList<int>{4} << "4" << 39 << 39;
        QTest::newRow("only 5 at 40") << QList<int>{} << 40 << QList<int>{5} << "5" << 40 << 40;
        QTest::newRow("2 and 3 allow 26") << QList<int>{} << 40 << QList<int>{2, 3} << "23" << 26 << 26;
        QTest::newRow("3 then 1") << QList<int>{} << 40 << QList<int>{3, 1} << "13" << 36 << 26;
        QTest::newRow("a lower maximum stays lower") << QList<int>{1} << 10 << QList<int>{2, 3} << "123" << 36 << 10;
        QTest::newRow("unchecking all keeps both") << QList<int>{1} << 8 << QList<int>{-1} << "" << 10 << 8;
    }
    void lengthBounds()
    {
        QFETCH(QList<int>, before);
        QFETCH(int, lengthBefore);
        QFETCH(QList<int>, after);
        QFETCH(QString, key);
        QFETCH(int, maximum);
        QFETCH(int, length);
        SweepRandom random(1);
        PasswordGenerator generator(random);
        QCOMPARE(generator.MaximumLength(), 40);
        QCOMPARE(generator.Length(), 5);
        choose(generator, before);
        generator.SetLength(lengthBefore);
        QCOMPARE(generator.Length(), lengthBefore);
        choose(generator, after);
        QCOMPARE(QString::fromLatin1(generator.CurrentSetKey().text()), key);
        QCOMPARE(generator.MaximumLength(), maximum);
        QCOMPARE(generator.Length(), length);
    }

    void lengthIsKeptInRange()
    {
        SweepRandom random(1);
        PasswordGenerator generator(random);
        choose(generator, {1});
        generator.SetLength(3);
        QCOMPARE(generator.Length(), 5);
        generator.SetLength(11);
        QCOMPARE(generator.Length(), 10);
    }

    void noCharacterSet()
    {
        ScriptedDraws none(std::vector<ScriptedDraws::Draw>{});
        PasswordGenerator generator(none);
        QCOMPARE(generator.Generate(), PasswordGenerator::Outcome::NoCharacterSet);
        QCOMPARE(generator.CurrentDisplay().Lab_Con, 0);
        QCOMPARE(generator.CurrentDisplay().Pb1, 0);
        QVERIFY(!generator.CurrentDisplay().chartVisible);
    }

    // Key 123: two passwords with all three classes, one without capitals (every draw among the
    // digits and small letters): 3 generations, 2 defined, 1 undefined, ratio 00.50.
    void countersAndRatio()
    {
        SweepRandom full(7);
        SweepRandom noCapitals(8, 36);
        SwitchableRandom random(full);
        PasswordGenerator generator(random, QStringLiteral("."));
        choose(generator, {1, 2, 3});
        generator.SetLength(36);
        QCOMPARE(generator.Generate(), PasswordGenerator::Outcome::Generated);
        QCOMPARE(generator.Generate(), PasswordGenerator::Outcome::Generated);
        random.use(noCapitals);
        QCOMPARE(generator.Generate(), PasswordGenerator::Outcome::Generated);
        const ResultDisplay& d = generator.CurrentDisplay();
        QCOMPARE(d.Edit1.size(), std::size_t(36));
        QVERIFY(!d.flags.Mai_Val);
        QCOMPARE(d.Image2, Indicator::Neutral);
        QCOMPARE(d.Lab_Con, 3);
        QCOMPARE(d.Lab_Piu, 2);
        QCOMPARE(d.Lab_Er, 1);
        QCOMPARE(d.Lab_Ris, QStringLiteral("00.50"));
        QCOMPARE(d.Pb1, 3);
        QVERIFY(d.chartVisible);
        QCOMPARE(d.chart[0].value, 1);
        QCOMPARE(d.chart[1].value, 1);
        QCOMPARE(d.chart[2].value, 0);
        QCOMPARE(d.chart[2].label, QStringLiteral("3"));
        QCOMPARE(d.Pb2Caption, QStringLiteral("288 Bit Key"));
    }

    // Key 45 drawing among the specials only: no high character, three undefined generations.
    void undefinedOnly()
    {
        SweepRandom specials(3, 39);
        PasswordGenerator generator(specials, QStringLiteral(","));
        choose(generator, {4, 5});
        generator.SetLength(10);
        for (int i = 0; i < 3; ++i)
            generator.Generate();
        QCOMPARE(generator.CurrentDisplay().Lab_Piu, 0);
        QCOMPARE(generator.CurrentDisplay().Lab_Er, 3);
        QCOMPARE(generator.CurrentDisplay().Lab_Ris, QStringLiteral("03,00"));
    }

    void oneSetShowsSuccess()
    {
        SweepRandom random(5);
        PasswordGenerator generator(random);
        choose(generator, {5});
        generator.Generate();
        QCOMPARE(generator.CurrentDisplay().Image2, Indicator::Success);
        QCOMPARE(generator.CurrentDisplay().Lab_Piu, 0);
        QCOMPARE(generator.CurrentDisplay().Lab_Er, 0);
        QCOMPARE(generator.CurrentDisplay().Lab_Ris, QStringLiteral("00.00").replace('.', QLocale().decimalPoint()));
    }

    void ratio_data()
    {
        QTest::addColumn<int>("undefined");
        QTest::addColumn<int>("defined");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 of 2") << 1 << 2 << "00.50";
        QTest::newRow("3 and none") << 3 << 0 << "03.00";
        QTest::newRow("1 of 8, a tie") << 1 << 8 << "00.13";
        QTest::newRow("2 of 3") << 2 << 3 << "00.67";
        QTest::newRow("none") << 0 << 0 << "00.00";
        QTest::newRow("150 and none") << 150 << 0 << "150.00";
    }
    void ratio()
    {
        QFETCH(int, undefined);
        QFETCH(int, defined);
        QFETCH(QString, text);
        QCOMPARE(formatRatio(undefined, defined, QStringLiteral(".")), text);
    }

    void runBarWraps()
    {
        SweepRandom random(11);
        PasswordGenerator generator(random);
        choose(generator, {5});
        for (int i = 0; i < 99; ++i)
            generator.Generate();
        QCOMPARE(generator.CurrentDisplay().Pb1, 99);
        generator.Generate();
        QCOMPARE(generator.CurrentDisplay().Pb1, 0);
        QCOMPARE(generator.CurrentDisplay().Lab_Con, 100);
    }

    // A key of one set whose run left the box empty shows the neutral picture: an empty box is no success.
    void oneSetEmptyBoxIsNeutral()
    {
        ScriptedDraws failing(std::vector<ScriptedDraws::Draw>{});
        failing.failAtEnd();
        PasswordGenerator generator(failing);
        choose(generator, {3});
        QCOMPARE(generator.Generate(), PasswordGenerator::Outcome::RunFailed);
        const ResultDisplay& d = generator.CurrentDisplay();
        QVERIFY(d.Edit1.empty());
        QCOMPARE(d.Image2, Indicator::Neutral);
        QCOMPARE(d.Lab_Piu, 0);
        QCOMPARE(d.Lab_Er, 0);
        QCOMPARE(d.Lab_Con, 1);
    }

    // A failing source: the run reports it, the empty box is rated and counted as undefined.
    void failedRunIsRated()
    {
        ScriptedDraws failing(std::vector<ScriptedDraws::Draw>{});
        failing.failAtEnd();
        PasswordGenerator generator(failing);
        choose(generator, {1, 2});
        QCOMPARE(generator.Generate(), PasswordGenerator::Outcome::RunFailed);
        const ResultDisplay& d = generator.CurrentDisplay();
        QVERIFY(d.Edit1.empty());
        QCOMPARE(d.Pb2Caption, QStringLiteral("0 Bit Key"));
        QCOMPARE(d.Lab_Con, 1);
        QCOMPARE(d.Lab_Er, 1);
    }

    void resetKeepsTheColourOnly()
    {
        SweepRandom random(21);
        PasswordGenerator generator(random);
        choose(generator, {1, 2, 3, 4, 5});
        generator.SetLength(30);
        generator.Generate();
        QCOMPARE(generator.CurrentDisplay().band, RatingBand::Lime);
        generator.SetLength(31);
        const ResultDisplay& d = generator.CurrentDisplay();
        QVERIFY(d.Edit1.empty());
        QVERIFY(d.Pb2Caption.isEmpty());
        QCOMPARE(d.Lab_Con, 0);
        QCOMPARE(d.Lab_Piu, 0);
        QCOMPARE(d.Lab_Ris, QStringLiteral("0"));
        QCOMPARE(d.Pb1, 0);
        QCOMPARE(d.Pb2, 0);
        QVERIFY(!d.flags.of(1));
        QVERIFY(!d.chartVisible);
        QCOMPARE(d.Image2, Indicator::Neutral);
        QCOMPARE(d.band, RatingBand::Lime);

        generator.Generate();
        QCOMPARE(generator.CurrentDisplay().Lab_Con, 1);
        generator.SetChosen(5, false); // a click resets as well
        QCOMPARE(generator.CurrentDisplay().Lab_Con, 0);
        generator.Generate();
        generator.SetLength(generator.Length()); // no change, no reset
        QCOMPARE(generator.CurrentDisplay().Lab_Con, 1);
    }

    void chartColours()
    {
        ClassFlags flags;
        flags.Min_Val = true;
        flags.Cod_Val = true;
        const auto bars = classChart(flags);
        const QColor colours[5] = {Qt::blue, Qt::yellow, Qt::red, Qt::green, QColor(166, 202, 240)};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(bars[i].label, QString::number(i + 1));
            QCOMPARE(bars[i].colour, colours[i]);
            QCOMPARE(bars[i].value, (i == 1 || i == 4) ? 1 : 0);
        }
    }
};

QTEST_APPLESS_MAIN(TestPasswordGenerator)
#include "TestPasswordGenerator.moc"
