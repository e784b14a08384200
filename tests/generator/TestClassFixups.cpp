#include "generator/ClassFixups.h"
#include "GeneratorTestSupport.h"

#include <QTest>

using namespace tarvonel;
using namespace tarvonel::generator;
using tarvonel::test::ScriptedDraws;

// Both column types must be known to the meta type system before addColumn() and QFETCH can carry
// them.
Q_DECLARE_METATYPE(std::vector<tarvonel::test::ScriptedDraws::Draw>)
Q_DECLARE_METATYPE(std::string)

class TestClassFixups : public QObject
{
    Q_OBJECT

private slots:
    void repairs_data()
    {
        using Draws = std::vector<ScriptedDraws::Draw>;
        QTest::addColumn<int>("key");
        QTest::addColumn<std::string>("password");
        QTest::addColumn<Draws>("draws");
        QTest::addColumn<std::string>("expected");

        QTest::newRow("23 capitals: first to small") << 23 << std::string("ABCDE") << Draws{} << std::string("aBCDE");
        QTest::newRow("23 small: first to capital") << 23 << std::string("abcde") << Draws{} << std::string("Abcde");
        QTest::newRow("12 no digit: first dropped, digit appended")
            << 12 << std::string("abcde") << Draws{{10, 4}} << std::string("bcde5");
        QTest::newRow("12 with a digit") << 12 << std::string("ab0de") << Draws{} << std::string("ab0de");
        // The digit goes in for the last character, then A moves to the end as a; the capital flag
        // was decided first, so the capitals are left alone.
        QTest::newRow("123 ABCDE") << 123 << std::string("ABCDE") << Draws{{10, 6}} << std::string("BCD7a");
        QTest::newRow("123 no capital") << 123 << std::string("1234a") << Draws{} << std::string("1234A");
        QTest::newRow("123 no small letter") << 123 << std::string("1234A") << Draws{} << std::string("1234a");
        QTest::newRow("123 digits only") << 123 << std::string("12345") << Draws{} << std::string("12345");
        QTest::newRow("245 high characters only")
            << 245 << std::string("\xE2\xE3\xC5\xA1\xA2") << Draws{{26, 0}, {38, 5}}
            << std::string("\xC5\xA1\xA2"
                           "a%");
        // The tilde counts for "specials and the tilde", the high characters need no repair.
        QTest::newRow("245 small letter, tilde, high")
            << 245 << std::string("a~\xE2\xE3\xC5") << Draws{} << std::string("a~\xE2\xE3\xC5");
        QTest::newRow("124 the letter a is no digit")
            << 124 << std::string("abcde") << Draws{{10, 0}, {38, 0}} << std::string("bcd1|");
        QTest::newRow("1234 z and bar but no capital")
            << 1234 << std::string("1z|xy") << Draws{{26, 25}} << std::string("Z1zxy");
        QTest::newRow("1234 every repair")
            << 1234 << std::string("abcde") << Draws{{10, 9}, {26, 0}, {38, 37}} << std::string("A0bd\xF9");
        QTest::newRow("1235 every repair")
            << 1235 << std::string("\xE2\xE3\xC5\xA1\xA2") << Draws{{10, 0}, {26, 1}, {26, 2}}
            << std::string("b1\xC5\xA1"
                           "C");
        QTest::newRow("35 no capital, no high") << 35 << std::string("~~~~~") << Draws{{26, 0}} << std::string("~~~~A");
        QTest::newRow("35 last high character drawable only by the table's end")
            << 35 << std::string("ABCDE") << Draws{{85, 84}} << std::string("ACDE\xFC");
        QTest::newRow("45 specials: all 39 drawable")
            << 45 << std::string("\xE2\xE3\xC5\xA1\xA2") << Draws{{39, 38}} << std::string("\xE3\xC5\xA1\xA2-");
        QTest::newRow("key 1 has none") << 1 << std::string("13579") << Draws{} << std::string("13579");
        QTest::newRow("key 5 has none") << 5 << std::string("\xE2\xE3\xC5\xA1\xA2") << Draws{}
                                        << std::string("\xE2\xE3\xC5\xA1\xA2");
    }
    void repairs()
    {
        using Draws = std::vector<ScriptedDraws::Draw>;
        QFETCH(int, key);
        QFETCH(std::string, password);
        QFETCH(Draws, draws);
        QFETCH(std::string, expected);
        ScriptedDraws source(draws);
        SecureString text(password);
        ensureClasses(key, text, source);
        QCOMPARE(std::string(text.view()), expected);
        QCOMPARE(source.used(), source.size());
        QCOMPARE(text.size(), password.size());
    }

    void ranges_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("longest"); // 0: no fix-up
        for (int key : {1, 2, 3, 4, 5})
            QTest::addRow("%d", key) << key << 0;
        const int rows[][2] = {{12, 19},   {13, 19},  {14, 29},   {15, 34},   {23, 19},   {24, 19},  {25, 24},
                               {34, 29},   {35, 29},  {45, 9},    {123, 29},  {124, 29},  {125, 30}, {134, 29},
                               {135, 30},  {145, 29}, {234, 29},  {235, 29},  {245, 29},  {345, 29}, {1234, 9},
                               {1235, 29}, {1245, 9}, {1345, 29}, {2345, 29}, {12345, 24}};
        for (const auto& row : rows)
            QTest::addRow("%d", row[0]) << row[0] << row[1];
    }
    void ranges()
    {
        QFETCH(int, key);
        QFETCH(int, longest);
        QCOMPARE(fixUpLimit(key), longest ? std::optional<int>(longest) : std::nullopt);
    }

    // A failing source leaves the password exactly as it was, even after a first repair.
    void failureKeepsThePassword()
    {
        ScriptedDraws source(std::vector<ScriptedDraws::Draw>{{10, 3}});
        source.failAtEnd();
        SecureString text(std::string_view("abcde"));
        QVERIFY_THROWS_EXCEPTION(RandomError, ensureClasses(1234, text, source));
        QCOMPARE(text.view(), std::string_view("abcde"));
    }
};

// Nothing here needs an application object or an event loop.
QTEST_APPLESS_MAIN(TestClassFixups)
#include "TestClassFixups.moc"
