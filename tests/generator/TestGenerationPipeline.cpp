/*
 * Checks password generation without a window: the sequence filter alone, runs with scripted and
 * recorded draws, failing sources, and sweeps over the keys and lengths. A key is a number whose
 * digits name its character sets, so 245 mixes sets 2, 4 and 5, and its Variant says what to draw
 * and how to filter it. The functions in the unnamed namespace do the same work a second time with
 * plain lists: draw indices, drop repeats, filter by character code and, for shapes C and D,
 * filter again by keyboard code. Random sources are passed in, so two equal seeds give both
 * implementations the same draws and let the tests compare text and draw count.
 */
#include "generator/ClassFixups.h"
#include "generator/GenerationPipeline.h"
#include "generator/GeneratorTables.h"
#include "GeneratorTestSupport.h"
#include "platform/Cp1252.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

using namespace tarvonel;
using namespace tarvonel::generator;
using tarvonel::test::ScriptedDraws;
using tarvonel::test::SweepRandom;

// Qt Test keeps data columns in QVariant, which has to know the type. The macro belongs at global
// scope, outside the namespaces.
Q_DECLARE_METATYPE(std::vector<tarvonel::test::ScriptedDraws::Draw>)

namespace {

// Both ends are included: counting(0, 25) gives 26 values, one for each small letter.
std::vector<std::uint32_t> counting(std::uint32_t from, std::uint32_t to)
{
    std::vector<std::uint32_t> values;
    for (std::uint32_t v = from; v <= to; ++v)
        values.push_back(v);
    return values;
}

// Joins two scripts; the draws of b are taken after those of a.
std::vector<std::uint32_t> operator+(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The classes of the five sets and the keyboard codes, as the generator's description gives them.
struct Range
{
    // Table indices, both ends included.
    int first, last;
};
// Entry 0 is filler, so that a set number can be used as the index. The five ranges join without a
// gap from 0 to 186.
const Range kSetClass[6] = {{}, {0, 9}, {10, 35}, {36, 61}, {62, 100}, {101, 186}};
// The letter keys row by row. A letter's position here decides its keyboard code, so the order
// must not change.
const std::string_view kKeyboardLetters = "QWERTYUIOPASDFGHJKLZXCVBNM";

int tableIndex(char c)
{
    // Digits "1".."9","0", then a-z, A-Z; every other byte is found in the product's table, whose
    // contents TestGeneratorTables pins against the description.
    if (c >= '1' && c <= '9')
        return c - '1';
    // Zero comes after nine in the table, so it cannot be worked out with the subtraction above.
    if (c == '0')
        return 9;
    if (c >= 'a' && c <= 'z')
        return 10 + (c - 'a');
    if (c >= 'A' && c <= 'Z')
        return 36 + (c - 'A');
    return characterIndexOf(c);
}

// Places a character by its key instead of its table position. Q and q both give index 10 and code
// 3012, W gives 3013, so Q and W count as neighbours.
int keyboardCodeOf(char c)
{
    // Both cases of a letter sit on one key and must get the same code.
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    int index = -1;
    if (c >= '0' && c <= '9')
        index = tableIndex(c);
    else if (c >= 'A' && c <= 'Z')
        index = 10 + static_cast<int>(kKeyboardLetters.find(c));
    else
        index = tableIndex(c) - 62 + 36;
    // The growing offset keeps the groups apart: index 9 becomes 3009 and index 10 becomes 3012,
    // so characters on either side of a group border do not count as close.
    return index + (index <= 9 ? 3000 : index <= 25 ? 3002 : index <= 52 ? 3004 : 3006);
}

// True for one letter in two cases, such as a and A, and false for a character compared with
// itself. The detour through Unicode covers accented letters, and the cast keeps bytes above 127
// from turning negative.
bool bothCases(char a, char b)
{
    const QChar x = cp1252::toUnicode(static_cast<unsigned char>(a));
    const QChar y = cp1252::toUnicode(static_cast<unsigned char>(b));
    return x != y && x.toLower() == y.toLower();
}

// The classes whose absence the fix-up of each key repairs, with the lists it checks.
const std::map<int, std::vector<Range>> kChecked = {
    {12, {{0, 9}}},
    {13, {{0, 9}}},
    {14, {{0, 9}}},
    {15, {{0, 9}}},
    {23, {{10, 35}, {36, 61}}},
    {24, {{10, 35}}},
    {25, {{10, 35}}},
    {34, {{36, 61}, {62, 100}}},
    {35, {{36, 61}, {101, 186}}},
    {45, {{62, 100}}},
    {123, {{0, 9}, {10, 35}, {36, 61}}},
    {124, {{0, 9}, {10, 35}, {62, 101}}},
    {125, {{0, 9}, {10, 35}}},
    {134, {{0, 9}, {36, 61}}},
    {135, {{0, 9}, {36, 61}}},
    {145, {{0, 9}, {62, 100}}},
    {234, {{10, 35}, {36, 61}}},
    {235, {{10, 35}, {36, 61}}},
    {245, {{10, 35}, {62, 101}}},
    {345, {{36, 61}, {62, 101}}},
    {1234, {{0, 9}, {36, 61}, {62, 100}}},
    {1235, {{0, 9}, {10, 35}, {36, 61}}},
    {1245, {{0, 9}, {10, 35}, {62, 100}}},
    {1345, {{0, 9}, {36, 61}, {62, 100}}},
    {2345, {{10, 35}, {36, 61}}},
    {12345, {{0, 9}, {36, 61}, {62, 100}}},
};
// Keys that throw a short attempt away and draw again, so their password has the full requested
// length; other keys may end up shorter.
const std::set<int> kStartOver{1, 2, 3, 4, 12, 13, 14, 23, 123};

bool holds(std::string_view text, Range r)
{
    for (char c : text) {
        const int i = tableIndex(c);
        if (i >= r.first && i <= r.last)
            return true;
    }
    return false;
}

// Passwords can hold bytes that do not print, so messages and pinned results use hexadecimal.
QByteArray hexOf(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size())).toHex();
}

// The generation steps as the description words them, over plain lists with searches, beside the
// generator's tables (pinned by TestGeneratorTables); items are (code, character).
using Items = std::vector<std::pair<int, char>>;

// The offset grows at each class border, so the last character of one class and the first of the
// next are not close: index 35 becomes 1037 and index 36 becomes 1039.
int characterCode(int index)
{
    return index + (index <= 9 ? 1000 : index <= 35 ? 1002 : index <= 61 ? 1003 : index <= 101 ? 1004 : 1005);
}

// Moves items whose code is less than 2 from a neighbour's to the end, or drops them. Codes 1012,
// 1013, 1020, 1021, 1030 keep 1012, 1020, 1030 and set 1013 and 1021 aside; both then fit at the
// end. Without keepLeading, 1012 is lost because 1013 is close to it.
Items referenceFilter(const Items& items, bool keepLeading)
{
    const auto close = [](const auto& a, const auto& b) { return std::abs(a.first - b.first) < 2; };
    Items kept, aside;
    // Starts at the second item and settles the first one on the way, so a list of one item gives
    // an empty result.
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (i == 1 && (keepLeading || !close(items[0], items[1])))
            kept.push_back(items[0]);
        // Looks at the item just before, even if that was set aside, and also at the last one
        // kept. The second can be missing when the first item was dropped.
        if (close(items[i], items[i - 1]) || (!kept.empty() && close(items[i], kept.back())))
            aside.push_back(items[i]);
        else
            kept.push_back(items[i]);
    }
    // One pass in the original order. An item that is close to the end of the list at its turn is
    // dropped for good.
    for (const auto& item : aside) {
        if (kept.empty() || !close(item, kept.back()))
            kept.push_back(item);
    }
    return kept;
}

// One attempt: draw indices from the variant's ranges, keep the first appearance of each, then
// filter as the shape demands. The result can be shorter than wanted; referencePassword decides
// whether it will do.
std::string referenceAttempt(const Variant& variant, RandomSource& random)
{
    std::vector<int> pool;
    for (int r = 0; r < variant.rangeCount; ++r)
        for (int i = variant.ranges[std::size_t(r)].first; i <= variant.ranges[std::size_t(r)].last; ++i)
            pool.push_back(i);
    std::vector<int> distinct;
    // The number of draws is fixed by the variant. A repeated index still costs a draw, which
    // keeps the count comparable with the generator's.
    for (int d = 0; d < variant.drawsPerSeries * variant.series; ++d) {
        const int index = pool[random.uniform(std::uint32_t(pool.size()))];
        if (std::find(distinct.begin(), distinct.end(), index) == distinct.end())
            distinct.push_back(index);
    }
    Items items;
    for (int index : distinct)
        items.push_back({characterCode(index), characterTable()[std::size_t(index)]});
    if (variant.shape != Shape::B)
        items = referenceFilter(items, true);
    if (variant.shape == Shape::C || variant.shape == Shape::D) {
        // Keeps the first of two letters that differ in case alone, and gives a capital the code
        // of its small letter. B counts as b with code 1013, so the next filter sees it as close
        // to a, 1012.
        if (variant.shape == Shape::D) {
            Items letters;
            for (const auto& [code, c] : items) {
                if (std::none_of(letters.begin(), letters.end(),
                                 [c = c](const auto& l) { return bothCases(l.second, c); }))
                    letters.push_back({characterCode(tableIndex(c >= 'A' && c <= 'Z' ? char(c + 32) : c)), c});
            }
            items = referenceFilter(letters, false);
        }
        // The items get keyboard codes in place of character codes, so the filter that follows
        // separates neighbouring keys.
        Items keyed;
        for (const auto& [code, c] : items) {
            if (c != '\xFD')
                keyed.push_back({keyboardCodeOf(c), c});
        }
        items = referenceFilter(keyed, false);
    }
    std::string text;
    for (const auto& item : items)
        text.push_back(item.second);
    return text;
}

// Draws until an attempt reaches the variant's target or the attempts run out, which gives no
// value. Later attempts go on from where the source stands, so they see new draws.
std::optional<std::string> referencePassword(const Variant& variant, int length, RandomSource& random)
{
    for (int attempt = 0; attempt < kMaximumAttempts; ++attempt) {
        const std::string final = referenceAttempt(variant, random);
        // The cut to length can leave a shorter text when the target lies below it. A negative
        // length counts as 0, since the cast would otherwise make it huge.
        if (int(final.size()) >= variant.repeatTarget)
            return final.substr(0, std::size_t(std::max(length, 0)));
    }
    return std::nullopt;
}

// Passes draws on and counts them; fails as a failing source would once `limit` draws are taken.
class CountedDraws final : public RandomSource
{
public:
    // Without a limit the default is so large that it is not reached. The wrapped source is held
    // by reference and must live longer than this object.
    explicit CountedDraws(RandomSource& source, std::size_t limit = SIZE_MAX) : m_source(source), m_limit(limit) {}
    void fill(void* buffer, std::size_t size) override { m_source.fill(buffer, size); }
    std::uint32_t uniform(std::uint32_t n) override
    {
        // Tested before the source is asked, so a limit of 0 fails on the first draw and the
        // source does not move past the limit.
        if (m_used == m_limit)
            throw RandomError("limit");
        ++m_used;
        return m_source.uniform(n);
    }
    std::size_t used() const { return m_used; }

private:
    RandomSource& m_source;
    std::size_t m_limit;
    std::size_t m_used = 0;
};

} // namespace

// The tests need no application object and keep no fields between them; each one makes its own
// random sources.
class TestGenerationPipeline : public QObject
{
    Q_OBJECT

private slots:
    void sequenceFilter_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<int>>("codeFilter");
        QTest::addColumn<QList<int>>("keyboardFilter");
        QTest::newRow("worked example") << QList<int>{1012, 1013, 1020, 1021, 1030}
                                        << QList<int>{1012, 1020, 1030, 1013, 1021}
                                        << QList<int>{1020, 1030, 1013, 1021};
        QTest::newRow("single item") << QList<int>{1012} << QList<int>{} << QList<int>{};
        QTest::newRow("empty") << QList<int>{} << QList<int>{} << QList<int>{};
        // With the first item kept, 1013 is set aside and then dropped beside 1012. With the first
        // item dropped the list is empty when 1013 has its turn, so 1013 gets in.
        QTest::newRow("two close") << QList<int>{1012, 1013} << QList<int>{1012} << QList<int>{1013};
        // 1006 is close to 1005. 1004 is two away from 1006 but close to 1005, the last one kept.
        // Both are set aside, and both still clash with 1005 at the end.
        QTest::newRow("set aside, then dropped beside the last kept")
            << QList<int>{1000, 1005, 1006, 1004} << QList<int>{1000, 1005} << QList<int>{1000, 1005};
        // The predecessor counts even when it was set aside.
        QTest::newRow("run of four") << QList<int>{1000, 1001, 1002, 1003} << QList<int>{1000, 1002}
                                     << QList<int>{1001, 1003};
        // The order is kept as drawn; the filter does not sort.
        QTest::newRow("nothing close") << QList<int>{1030, 1012, 1020} << QList<int>{1030, 1012, 1020}
                                       << QList<int>{1030, 1012, 1020};
    }
    void sequenceFilter()
    {
        QFETCH(QList<int>, codes);
        QFETCH(QList<int>, codeFilter);
        QFETCH(QList<int>, keyboardFilter);
        CodedList input;
        // The letters just give each item some character; the comparison looks at the codes.
        for (int code : codes)
            input.push_back({code, char('a' + input.size())});
        const auto codesOf = [](const CodedList& list) {
            QList<int> out;
            for (const CodedItem& item : list)
                out.append(item.code);
            return out;
        };
        QCOMPARE(codesOf(generator::sequenceFilter(input, LeadingItem::Keep)), codeFilter);
        QCOMPARE(codesOf(generator::sequenceFilter(input, LeadingItem::DropWhenClose)), keyboardFilter);
    }

    void digitsScripted_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("10") << 10 << QByteArray("1357924680");
        QTest::newRow("5") << 5 << QByteArray("13579");
    }
    void digitsScripted()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, password);
        // The first ten draws bring in every digit and the other 240 repeat index 0. The run must
        // still take all 250.
        ScriptedDraws draws(
            std::vector<std::uint32_t>{0, 2, 4, 6, 8, 1, 3, 5, 7, 9} + std::vector<std::uint32_t>(240, 0), 10);
        const GenerationRun run = generatePassword(1, length, draws);
        QVERIFY(run.completed);
        QCOMPARE(QByteArray(run.password.data(), qsizetype(run.password.size())), password);
        QCOMPARE(draws.used(), std::size_t(250));
    }

    // Key 2 keeps only every other letter of a-z on the first attempt and so starts over after its
    // 312 draws; the second attempt's text comes from the model (tests/tools/generator_model.py).
    void smallLettersStartOver()
    {
        // Drawing a to z in order puts each letter beside its predecessor, so a is kept and the
        // rest are set aside. Putting them back takes c, e, g and so on, which leaves 13 letters,
        // too few for key 2.
        const auto failing = counting(0, 25) + std::vector<std::uint32_t>(286, 0);
        ScriptedDraws first(failing, 26);
        QCOMPARE(buildFinalList(*findVariant(2), first), std::string_view("acegikmoqsuwy"));
        QCOMPARE(first.used(), std::size_t(312));

        std::vector<std::uint32_t> second;
        // Steps of 7 reach all 26 letters, since 7 and 26 share no factor, and no two in a row are
        // neighbours in the alphabet. The fifth letter, c, follows its keyboard neighbour v, so it
        // is set aside and ends the password.
        for (std::uint32_t i = 0; i < 26; ++i)
            second.push_back(7 * i % 26);
        // Repeats of letters already drawn, there to fill the 312 draws of the attempt.
        for (std::uint32_t i = 0; i < 286; ++i)
            second.push_back((5 * i + 3) % 26);
        ScriptedDraws both(failing + second, 26);
        const GenerationRun run = generatePassword(2, 26, both);
        QVERIFY(run.completed);
        QCOMPARE(run.password.view(), std::string_view("ahovjqxelszgnubipwdkryfmtc"));
        QCOMPARE(both.used(), std::size_t(624));
    }

    // Runs of every key at the lengths around its fix-up range, replayed from draws an independent
    // model took; the model's password is expected byte for byte and every draw from its own count.
    void pinnedRuns_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<std::vector<ScriptedDraws::Draw>>("draws");
        QFile file(QStringLiteral(TARVONEL_TEST_DATA "/generator/pinned-runs.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        int row = 0;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            // Fields of a line: key, length, expected password in hexadecimal or "-" for an empty
            // one, then groups of draws. A group is the bound asked for, a colon, and the values
            // returned, separated by commas.
            const QList<QByteArray> fields = line.split(' ');
            QVERIFY(fields.size() >= 4);
            std::vector<ScriptedDraws::Draw> draws;
            for (qsizetype f = 3; f < fields.size(); ++f) {
                const QList<QByteArray> group = fields[f].split(':');
                for (const QByteArray& value : group[1].split(','))
                    draws.push_back({group[0].toUInt(), value.toUInt()});
            }
            // The running number keeps row names distinct when a key and length occur more than
            // once.
            QTest::addRow("%d: key %s length %s", row++, fields[0].constData(), fields[1].constData())
                << fields[0].toInt() << fields[1].toInt() << (fields[2] == "-" ? QByteArray() : fields[2]) << draws;
        }
        // A file cut short would otherwise pass with few rows or none.
        QVERIFY(row > 60);
    }
    void pinnedRuns()
    {
        QFETCH(int, key);
        QFETCH(int, length);
        QFETCH(QByteArray, expected);
        QFETCH(std::vector<ScriptedDraws::Draw>, draws);
        ScriptedDraws source(draws);
        const GenerationRun run = generatePassword(key, length, source);
        QVERIFY(run.completed);
        QCOMPARE(hexOf(run.password.view()), expected);
        // The run has to use up the recorded draws exactly; a surplus or a shortage means its
        // steps differ from the model's.
        QCOMPARE(source.used(), source.size());
    }

    // A start-over key whose attempts never reach the target gives up with an empty password.
    void attemptsAreCapped()
    {
        // Returns index 0 for every draw, so an attempt finds at most one distinct character, far
        // below what key 1 needs.
        struct Zeros final : RandomSource
        {
            std::size_t calls = 0;
            void fill(void*, std::size_t) override { throw RandomError("bytes"); }
            std::uint32_t uniform(std::uint32_t) override
            {
                ++calls;
                return 0;
            }
        } zeros;
        const GenerationRun run = generatePassword(1, 10, zeros);
        QVERIFY(!run.completed);
        QVERIFY(run.password.empty());
        // An attempt takes all its 250 draws before it is judged, so the total is a whole
        // multiple.
        QCOMPARE(zeros.calls, std::size_t(kMaximumAttempts) * 250);
    }

    // A failing source never escapes the run: before the password is built the box stays empty; in
    // the fix-up the unrepaired password stands.
    void randomErrorEndsTheRun()
    {
        // 100 draws cover less than half of the first attempt, so the failure comes before there
        // is any password.
        ScriptedDraws early(std::vector<std::uint32_t>(100, 0), 10);
        early.failAtEnd();
        GenerationRun run;
        run = generatePassword(1, 10, early);
        QVERIFY(!run.completed);
        QVERIFY(run.password.empty());

        // Key 24 with specials only: no small letter, so the fix-up draws, and the source fails there.
        std::vector<std::uint32_t> specials;
        // The pool of key 24 is 26 small letters followed by 39 specials, 65 in all. The formula
        // stays between 26 and 64, so no small letter is drawn.
        for (std::uint32_t i = 0; i < 132; ++i)
            specials.push_back(26 + (i * 7) % 39);
        ScriptedDraws unrepaired(specials, 65);
        // A first build from the same script shows the password as it stands before any repair.
        const SecureString built = *buildPassword(*findVariant(24), 5, unrepaired);
        QCOMPARE(built.size(), std::size_t(5));
        QVERIFY(!holds(built.view(), kSetClass[2]));
        // The same draws again, but this source throws once they are used up, which happens at the
        // first draw of the repair.
        ScriptedDraws failing(specials, 65);
        failing.failAtEnd();
        run = generatePassword(24, 5, failing);
        QVERIFY(!run.completed);
        QCOMPARE(run.password.view(), built.view());
    }

    // 2,000 builds over every key and length, each from its own deterministic source, give the plain
    // reference's text from the same number of draws; every ninth build's source fails partway first,
    // so a build after a failed one must find nothing of it.
    void buildsMatchPlainReference()
    {
        std::uint64_t seed = 5000;
        int builds = 0;
        // The limit is tested between passes over the variants, so the last pass is finished even
        // when it runs past 2,000.
        while (builds < 2000) {
            for (const Variant& variant : variants()) {
                // Walks through the lengths from 5 to the key's maximum: for key 1 the remainder
                // by 6 gives 0 to 5, hence 5 to 10.
                const int length = 5 + builds % (*maximumLength(variant.key) - 4);
                if (builds % 9 == 0) {
                    SweepRandom failingSupply(seed++);
                    // The remainder is below the draws of one attempt, so the failure falls inside
                    // the first one, at times on its very first draw.
                    CountedDraws failing(failingSupply, std::size_t(builds % variant.drawCount()));
                    // buildPassword lets the error out, whereas generatePassword catches it and
                    // reports a run that did not complete.
                    QVERIFY_THROWS_EXCEPTION(RandomError, buildPassword(variant, length, failing));
                }
                SweepRandom ours(seed);
                // Both sources must start from the same seed, so the increment comes with the
                // second one; the message therefore prints seed - 1.
                SweepRandom theirs(seed++);
                CountedDraws ourDraws(ours);
                CountedDraws theirDraws(theirs);
                const std::optional<SecureString> built = buildPassword(variant, length, ourDraws);
                const std::optional<std::string> expected = referencePassword(variant, length, theirDraws);
                const std::string context = std::to_string(variant.key) + " length " + std::to_string(length) +
                                            " seed " + std::to_string(seed - 1);
                QVERIFY2(built && expected, context.c_str());
                QVERIFY2(built->view() == *expected, context.c_str());
                // Equal text is not enough: a different number of draws would shift everything
                // that is drawn afterwards.
                QVERIFY2(ourDraws.used() == theirDraws.used(), context.c_str());
                ++builds;
            }
        }
    }

    // Every key, every length, many runs of a deterministic source: what holds for every run.
    void sweep()
    {
        std::uint64_t seed = 1;
        for (const Variant& variant : variants()) {
            const int key = variant.key;
            const std::string keyText = std::to_string(key);
            const int maximum = *maximumLength(key);
            for (int length = 5; length <= maximum; ++length) {
                for (int runNumber = 0; runNumber < 4; ++runNumber) {
                    SweepRandom random(seed++);
                    const std::optional<SecureString> built = buildPassword(variant, length, random);
                    QVERIFY(built);
                    const std::string_view before = built->view();
                    const std::string context =
                        keyText + " length " + std::to_string(length) + ": " + hexOf(before).toStdString();
                    QVERIFY2(int(before.size()) <= length, context.c_str());
                    if (kStartOver.count(key))
                        QVERIFY2(int(before.size()) == length, context.c_str());
                    // These shapes end with the keyboard filter, so adjacent characters must not
                    // share a key or sit on neighbouring ones. It is checked before the repair,
                    // which may place a character without regard to this.
                    if (variant.shape == Shape::C || variant.shape == Shape::D) {
                        for (std::size_t i = 1; i < before.size(); ++i)
                            QVERIFY2(std::abs(keyboardCodeOf(before[i]) - keyboardCodeOf(before[i - 1])) >= 2,
                                     context.c_str());
                    }
                    if (variant.shape == Shape::D) {
                        for (std::size_t i = 0; i < before.size(); ++i)
                            for (std::size_t j = i + 1; j < before.size(); ++j)
                                QVERIFY2(!bothCases(before[i], before[j]), context.c_str());
                    }

                    // The repair works on a copy, because before is a view into built and has to
                    // keep the old text for the comparisons below.
                    SecureString after = *built;
                    const auto checked = kChecked.find(key);
                    // The repair is tried for keys with a list of checked classes, at full length
                    // and up to the key's limit. The order matters: the limit is looked up last,
                    // after the key is known to have a list.
                    const bool fixedUp =
                        checked != kChecked.end() && int(before.size()) == length && length <= *fixUpLimit(key);
                    if (fixedUp)
                        ensureClasses(key, after, random);
                    QVERIFY2(after.size() == before.size(), context.c_str());

                    for (std::string_view text : {before, after.view()}) {
                        // A set drops duplicates, so equal sizes mean that no character occurs
                        // twice.
                        QVERIFY2(std::set<char>(text.begin(), text.end()).size() == text.size(), context.c_str());
                        for (char c : text) {
                            QVERIFY2(c != '\xFD', context.c_str());
                            QVERIFY2(c != '~' || keyText.find('5') != std::string::npos, context.c_str());
                            bool inKey = false;
                            // The digits of the key, read as text, are its set numbers, so '2'
                            // leads to entry 2 of kSetClass.
                            for (char set : keyText) {
                                const Range r = kSetClass[set - '0'];
                                inKey = inKey || (tableIndex(c) >= r.first && tableIndex(c) <= r.last);
                            }
                            QVERIFY2(inKey, context.c_str());
                        }
                    }
                    // From 8 characters on no repair can take out what an earlier one put in; a move
                    // repair needs a letter of the other case to move.
                    if (fixedUp && length >= 8) {
                        for (const Range& r : checked->second) {
                            // With key 123 a missing letter class is filled by changing the case
                            // of a letter already there. A password made of digits alone offers
                            // none, so nothing is demanded of it.
                            const bool moves = key == 123 && r.first != 0;
                            const Range other = r.first == 10 ? kSetClass[3] : kSetClass[2];
                            if (!holds(before, r) && (!moves || holds(before, other)))
                                QVERIFY2(holds(after.view(), r), context.c_str());
                        }
                    }
                }
            }
        }
    }
};

// Creates no application object, since nothing here uses widgets or an event loop.
QTEST_APPLESS_MAIN(TestGenerationPipeline)
#include "TestGenerationPipeline.moc"
