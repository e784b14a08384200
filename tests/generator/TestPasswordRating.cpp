#include "generator/PasswordRating.h"

#include <QTest>

using namespace tarvonel::generator;

Q_DECLARE_METATYPE(std::string)

class TestPasswordRating : public QObject
{
    Q_OBJECT

private slots:
    void rating_data()
    {
        QTest::addColumn<std::string>("password");
        QTest::addColumn<int>("distinct");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("flags"); // Num_Val Min_Val Mai_Val Spe_Val Cod_Val
        QTest::newRow("aaaa") << std::string("aaaa") << 1 << 4 << "01000";
        QTest::newRow("aA one entry, both flags") << std::string("aA") << 1 << 4 << "01100";
        QTest::newRow("abc ascending") << std::string("abc") << 3 << 4 << "01000";
        QTest::newRow("cba descending") << std::string("cba") << 3 << 12 << "01000";
        QTest::newRow("qwe keyboard") << std::string("qwe") << 3 << 4 << "01000";
        QTest::newRow("QWE capitals have no rows") << std::string("QWE") << 3 << 12 << "00100";
        QTest::newRow("123") << std::string("123") << 3 << 2 << "10000";
        QTest::newRow("9a crosses into the letters") << std::string("9a") << 2 << 2 << "11000";
        QTest::newRow("jkl both tables") << std::string("jkl") << 3 << -4 << "01000";
        QTest::newRow("op both tables") << std::string("op") << 2 << 0 << "01000";
        QTest::newRow("aXb: X has no row") << std::string("aXb") << 3 << 8 << "01100";
        QTest::newRow("hj keyboard only") << std::string("hj") << 2 << 4 << "01000";
        // E9 is a special, C9 a high character; they fold together into the first one's entry.
        QTest::newRow("e acute both cases") << std::string("\xE9\xC9") << 1 << 6 << "00011";
        QTest::newRow("consecutive specials cost nothing") << std::string("!\"") << 2 << 12 << "00010";
        QTest::newRow("tilde is no special") << std::string("~") << 1 << 6 << "00001";
        QTest::newRow("empty") << std::string() << 0 << 0 << "00000";
    }
    void rating()
    {
        QFETCH(std::string, password);
        QFETCH(int, distinct);
        QFETCH(int, score);
        QFETCH(QString, flags);
        const PasswordRating r = ratePassword(password);
        QCOMPARE(r.distinct, distinct);
        QCOMPARE(r.score, score);
        QCOMPARE(r.score, r.weightTotal - r.penaltyTotal);
        const ClassFlags& f = r.flags;
        QCOMPARE(QString("%1%2%3%4%5").arg(f.Num_Val).arg(f.Min_Val).arg(f.Mai_Val).arg(f.Spe_Val).arg(f.Cod_Val),
                 flags);
        QCOMPARE(r.barPosition, int(password.size()));
        QCOMPARE(r.caption, QString::number(8 * distinct) + " Bit Key");
    }

    void bands_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("band");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("-4") << -4 << int(RatingBand::Red) << QColor(Qt::red);
        QTest::newRow("49") << 49 << int(RatingBand::Red) << QColor(Qt::red);
        QTest::newRow("50") << 50 << int(RatingBand::Yellow) << QColor(Qt::yellow);
        QTest::newRow("69") << 69 << int(RatingBand::Yellow) << QColor(Qt::yellow);
        QTest::newRow("70") << 70 << int(RatingBand::Lime) << QColor(Qt::green);
        QTest::newRow("240") << 240 << int(RatingBand::Lime) << QColor(Qt::green);
    }
    void bands()
    {
        QFETCH(int, score);
        QFETCH(int, band);
        QFETCH(QColor, colour);
        QCOMPARE(int(bandOfRating(score)), band);
        QCOMPARE(ratingBandColour(bandOfRating(score)), colour);
    }

    void captionHasNoTrailingBlank()
    {
        QCOMPARE(ratePassword("a").caption, QStringLiteral("8 Bit Key"));
        QCOMPARE(ratePassword("").caption, QStringLiteral("0 Bit Key"));
    }

    // Twelve specials none of which follows another in the alphabet table: 72, lime.
    void strongPassword()
    {
        const PasswordRating r = ratePassword("|\xA3%/)=?^\xE9*\xE7\xB0");
        QCOMPARE(r.score, 72);
        QCOMPARE(r.band, RatingBand::Lime);
    }
};

QTEST_APPLESS_MAIN(TestPasswordRating)
#include "TestPasswordRating.moc"
