/*
 * Exercises the tips file from several sides: the file helpers directly, the step rule with bare
 * numbers, a Sugnext that reads and rewrites a file on disk, and the two buttons of the real main
 * window. A step moves the stored position first and then returns the tip found there, so a file
 * with TipIndex=0 shows the tip at position 1 first. The position lives in the file, and the tests
 * read that file back as raw bytes to see exactly what a step changed. Each test function and each
 * data row starts with a fresh temporary folder.
 */
#include "appdata/Tips.h"

#include "appdata/LanguageFakes.h"
#include "MainWindowFixture.h"
#include "shell/DataModule.h"
#include "shell/Main.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <limits>
#include <memory>

using namespace tarvonel;
using namespace tarvonel::testing;

namespace {

// An unreadable file and an empty file both give an empty array, so callers cannot tell them
// apart; fixture() treats both as missing.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The size comparison makes a short write count as a failure. The open is tested first, so nothing
// is written through a file that did not open.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray fixture(const char* name)
{
    // TARVONEL_TEST_DATA must be a string literal, because the compiler joins it to "/tips/" here.
    const QByteArray bytes = readBytes(QStringLiteral(TARVONEL_TEST_DATA "/tips/") + QLatin1String(name));
    // Ends the whole test program. A loop such as the one over all prefixes would otherwise pass
    // on an empty fixture without having tested anything.
    if (bytes.isEmpty())
        qFatal("missing fixture %s", name);
    return bytes;
}

// The tips of the built-in file as the program ships them (Windows-1252 bytes).
const QByteArray kTip1 = "La versione 3 di Tarvonel introduce la cifratura dei file mediante tre diversi algoritmi: "
                         "Rijndael, Twofish e Blowfish tramite i quali sar\xE0 possibile cifrare qualsiasi tipo di "
                         "file, immagini e film.";
const QByteArray kTip2 = "Per creare una nuova scheda scegliere la voce correlata nel menu File, oppure cliccare col "
                         "mouse sul pulsante apposito. Il programma genera una scheda con i gruppi, sottogruppi ed "
                         "icone di default.";
// The space at the end belongs to the stored bytes: builtInFile() compares it as it stands, while
// the comparison with NextTip() trims it first.
const QByteArray kTip3 = "Per aprire una scheda esistente scegliere la voce Apri scheda dal menu file oppure cliccare "
                         "col mouse sul pulsante relativo. ";

// Latin-1 and Windows-1252 differ only in the bytes 80 to 9F, so this decodes a text correctly as
// long as it has none of those; E0 is "à" in both.
QString fromLatin1(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

// The lines of a file that ends every line with CR LF; an empty list when it does not.
QList<QByteArray> crlfLines(const QByteArray& bytes)
{
    if (!bytes.endsWith("\r\n"))
        return {};
    // The text after the last LF is an empty element, which is dropped: "a\r\nb\r\n" splits into
    // "a\r", "b\r" and "", and ends as "a", "b".
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    for (QByteArray& line : lines) {
        // One bare LF anywhere empties the whole result, so a caller that checks the number of
        // lines also checks every line end.
        if (!line.endsWith('\r'))
            return {};
        line.chop(1);
    }
    return lines;
}

// The text of key in a file of "key=text" lines, read without the product's reader.
QString tipOf(const QByteArray& file, int key)
{
    // The "=" is part of the prefix so that key 1 does not match the line "10=...".
    const QByteArray prefix = QByteArray::number(key) + '=';
    for (const QByteArray& line : crlfLines(file)) {
        // The first matching line wins, whatever section it stands in. The text is trimmed because
        // the tests expect NextTip() to return it without outer spaces.
        if (line.startsWith(prefix))
            return fromLatin1(line.mid(prefix.size())).trimmed();
    }
    return {};
}

// Performs one step per letter on the same object, 'n' for next and any other letter for previous,
// and collects the texts. Each step starts from the position the one before it left, so the order
// of the letters matters.
QStringList steps(Sugnext& tips, const QString& pattern)
{
    QStringList shown;
    for (QChar step : pattern)
        shown << (step == QLatin1Char('n') ? tips.NextTip() : tips.PrevTip());
    return shown;
}

} // namespace

class TestTips : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void builtInFile();
    void ensureWritesOnlyAMissingFile();
    void builtInFileStartsAtKeyOneAndWraps();
    void tipButtons_data();
    void tipButtons();
    void hugeFileIsReadInOnePass();
    void keysInFileOrder();
    void stepRule_data();
    void stepRule();
    void buttonsStepBackOnce();
    void writeBackChangesOnlyThePosition();
    void fileWithoutTips();
    void truncatedFile();
    void everyPrefixOfAFileIsSafe();
    void unreadableFiles_data();
    void unreadableFiles();
    void emptyFileNameIsRefused();

private:
    QString installed(const QByteArray& bytes);

    // Replaced by init() before each test function and each data row; giving up the old object
    // deletes its folder with all files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTips::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Puts the bytes in place as Tips.ini in the current folder and returns its path. An empty path
// means the write failed; it must not reach a Sugnext unnoticed, since an empty name is an error
// there.
QString TestTips::installed(const QByteArray& bytes)
{
    const QString path = m_dir->filePath(QStringLiteral("Tips.ini"));
    return writeBytes(path, bytes) ? path : QString();
}

// The built-in file as EnsureTipsFile writes it: 89 lines ended by CR LF, "[Tips]", the keys "0" to "85"
// in order with one tip of one line each, "[TipIndex]" and "TipIndex=0"; Windows-1252 text.

void TestTips::builtInFile()
{
    QVERIFY(EnsureTipsFile(m_dir->path()));
    const QByteArray bytes = readBytes(m_dir->filePath(QStringLiteral("Tips.ini")));
    const QList<QByteArray> lines = crlfLines(bytes);
    // 89 is one section line, 86 tips and two position lines. Key k therefore stands at index k +
    // 1, and the position section starts at index 87. A wrong line end would show here as 0 lines.
    QCOMPARE(lines.size(), 89);
    QCOMPARE(lines.first(), QByteArray("[Tips]"));
    QCOMPARE(lines.at(87), QByteArray("[TipIndex]"));
    QCOMPARE(lines.at(88), QByteArray("TipIndex=0"));
    for (int key = 0; key <= 85; ++key) {
        const QByteArray& line = lines.at(key + 1);
        QVERIFY2(line.startsWith(QByteArray::number(key) + '='), line.constData());
        // Counts the bytes after the first "=": for "1=abc" that is 5 - 1 - 1 = 3. A later "="
        // inside the tip counts as text.
        const qsizetype length = line.size() - line.indexOf('=') - 1;
        QVERIFY2(length >= 120 && length <= 420, line.constData());
        QVERIFY2(!line.contains('?'), line.constData()); // nothing lost in the 8-bit code page
    }
    // "à" is the one byte E0 of Windows-1252.
    QCOMPARE(lines.at(2), "1=" + kTip1);
    QCOMPARE(lines.at(3), "2=" + kTip2);
    QCOMPARE(lines.at(4), "3=" + kTip3);
    QCOMPARE(BuiltInTipLines().size(), 89);
}

void TestTips::ensureWritesOnlyAMissingFile()
{
    QVERIFY(EnsureTipsFile(m_dir->path()));
    const QByteArray written = readBytes(m_dir->filePath(QStringLiteral("Tips.ini")));
    QVERIFY(written.startsWith("[Tips]\r\n0="));
    QVERIFY(written.contains("\r\n1=" + kTip1 + "\r\n"));
    QVERIFY(written.endsWith("\r\n[TipIndex]\r\nTipIndex=0\r\n"));
    // Hidden files are listed too, so a temporary file left behind by the writing would be
    // noticed.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tips.ini")});

    // An existing file, in any case of its name, is left as it is.
    QTemporaryDir other;
    const QString lower = other.filePath(QStringLiteral("tips.ini"));
    QVERIFY(writeBytes(lower, "[Tips]\r\n0=mio\r\n"));
    // The lookup has to return the name as it is on disk. On a file system that distinguishes
    // case, a fixed "Tips.ini" would lead to a second file beside the first.
    QCOMPARE(TipsFilePath(other.path()), lower);
    QVERIFY(EnsureTipsFile(other.path()));
    QCOMPARE(QDir(other.path()).entryList(QDir::Files), QStringList{QStringLiteral("tips.ini")});
    QCOMPARE(readBytes(lower), QByteArray("[Tips]\r\n0=mio\r\n"));

    // A folder that cannot take the file.
    QVERIFY(!EnsureTipsFile(m_dir->filePath(QStringLiteral("missing/folder"))));
}

// Goes once round all 86 positions, 1 to 85 and then 0, and one step further. Expected texts come
// from tipOf(), so the product's reader is not checked against itself.
void TestTips::builtInFileStartsAtKeyOneAndWraps()
{
    QVERIFY(EnsureTipsFile(m_dir->path()));
    const QByteArray file = readBytes(m_dir->filePath(QStringLiteral("Tips.ini")));

    Sugnext tips;
    tips.TipFileName = TipsFilePath(m_dir->path());
    QCOMPARE(tips.NextTip(), fromLatin1(kTip1));
    QCOMPARE(tips.NextTip(), fromLatin1(kTip2));
    QCOMPARE(tips.NextTip(), fromLatin1(kTip3).trimmed());
    for (int key = 4; key <= 85; ++key)
        QCOMPARE(tips.NextTip(), tipOf(file, key));
    // After the last key the position wraps to key "0".
    QCOMPARE(tips.NextTip(), tipOf(file, 0));
    // Without this, two empty strings would have satisfied the comparison above.
    QVERIFY(!tipOf(file, 0).isEmpty());
    QCOMPARE(tips.NextTip(), fromLatin1(kTip1));
    // Each start goes on after the tip shown last.
    Sugnext again;
    again.TipFileName = tips.TipFileName;
    QCOMPARE(again.NextTip(), fromLatin1(kTip2));
}

// The tip panel of the main window, clicked: after the first tip, "next" steps forward and allows one
// step back; "previous" steps back once and is disabled until "next" is pressed again.
void TestTips::tipButtons_data()
{
    // Counted from 0: the value 1 removes the file after one click has been made and before the
    // second.
    QTest::addColumn<int>("deleteBefore"); // the click before which the tips file is removed; -1: none
    QTest::addColumn<QString>("clicks");   // 'n' Tbsuc, 'p' Tbprev
    // One entry more than there are clicks, since the tip shown when the window opens comes first.
    // The same holds for the digits of previousEnabled.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("previousEnabled"); // after the first showing and after each click

    QTest::newRow("next, previous, next")
        << -1 << QStringLiteral("npn") << QStringList{"uno", "due", "uno", "due"} << QStringLiteral("0101");
    QTest::newRow("one step back only") << -1 << QStringLiteral("nnp") << QStringList{"uno", "due", "tre", "due"}
                                        << QStringLiteral("0110");
    QTest::newRow("next wraps to key 0") << -1 << QStringLiteral("nnnn")
                                         << QStringList{"uno", "due", "tre", "zero", "uno"} << QStringLiteral("01111");
    QTest::newRow("back from position 1 stays")
        << -1 << QStringLiteral("nnnnp") << QStringList{"uno", "due", "tre", "zero", "uno", "uno"}
        << QStringLiteral("011110");
    // Each button writes the built-in file again first when it has gone.
    QTest::newRow("next over a deleted file")
        << 0 << QStringLiteral("n") << QStringList{"uno", fromLatin1(kTip1)} << QStringLiteral("01");
    // "Previous" from position 0 also goes to 1, hence the same built-in tip as in the row above
    // and not the tip before "due".
    QTest::newRow("previous over a deleted file")
        << 1 << QStringLiteral("np") << QStringList{"uno", "due", fromLatin1(kTip1)} << QStringLiteral("010");
}

void TestTips::tipButtons()
{
    QFETCH(int, deleteBefore);
    QFETCH(QString, clicks);
    QFETCH(QStringList, shown);
    QFETCH(QString, previousEnabled);

    const QString path = m_dir->filePath(QStringLiteral("Tips.ini"));
    // Must be written before the window is created, because the first expected text, "uno",
    // already comes from this file.
    QVERIFY(writeBytes(path, "[Tips]\r\n0=zero\r\n1=uno\r\n2=due\r\n3=tre\r\n[TipIndex]\r\nTipIndex=0\r\n"));
    MainWindowFixture f({}, m_dir->path());
    TFrmMain& window = *f.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* stip = window.findChild<QPlainTextEdit*>(QStringLiteral("stip"));
    auto* previous = window.findChild<QToolButton*>(QStringLiteral("Tbprev"));
    auto* next = window.findChild<QToolButton*>(QStringLiteral("Tbsuc"));
    QVERIFY(stip && previous && next);
    QStringList seen{stip->toPlainText()};
    QString enabled = previous->isEnabled() ? QStringLiteral("1") : QStringLiteral("0");
    for (QChar click : clicks) {
        // The list holds the opening tip plus one entry per click, so its size less one is the
        // number of clicks made so far. It is never negative, and -1 therefore never matches.
        if (seen.size() - 1 == deleteBefore)
            QVERIFY(QFile::remove(path));
        QToolButton* button = click == QLatin1Char('n') ? next : previous;
        // A disabled button takes no click; the test presses only enabled ones.
        QVERIFY2(button->isEnabled(), qPrintable(QStringLiteral("click %1").arg(seen.size())));
        QTest::mouseClick(button, Qt::LeftButton);
        seen << stip->toPlainText();
        enabled += previous->isEnabled() ? QStringLiteral("1") : QStringLiteral("0");
    }
    QCOMPARE(seen, shown);
    QCOMPARE(enabled, previousEnabled);
    // The test removed the file itself, so finding content here shows that the click created it
    // again.
    if (deleteBefore >= 0)
        QVERIFY(readBytes(path).startsWith("[Tips]\r\n0="));
}

// A hostile file with hundreds of thousands of keys is read in one pass (a scan of the keys read so
// far for each key would take minutes here, beyond the test's time limit).
void TestTips::hugeFileIsReadInOnePass()
{
    constexpr int kKeys = 300000;
    QByteArray bytes = "[Tips]\r\n";
    // The longest ordinary line, such as "299999=x\r\n", has 10 bytes; the 64 cover the longer
    // "giusto" line and the closing lines. The file comes to about 2.9 MB, below the size that the
    // "oversized" row expects to be refused.
    bytes.reserve(kKeys * 10 + 64);
    for (int key = 0; key < kKeys; ++key)
        bytes += QByteArray::number(key) + (key == 150000 ? "=giusto\r\n" : "=x\r\n");
    // A repeated key reads the value of its first line.
    bytes += "150000=sbagliato\r\n[TipIndex]\r\nTipIndex=149999\r\n";
    Sugnext tips;
    tips.TipFileName = installed(bytes);
    QVERIFY(!tips.TipFileName.isEmpty());
    // Positions count from 0 and the first 300000 keys are in order, so position 150000 is key
    // "150000". The repeated key at the end must not replace its value with "sbagliato".
    QCOMPARE(tips.NextTip(), QStringLiteral("giusto"));
    QVERIFY(readBytes(tips.TipFileName).endsWith("[TipIndex]\r\nTipIndex=150000\r\n"));
    QCOMPARE(tips.PrevTip(), QStringLiteral("x"));
}

// The position counts key lines and is not the key's number. Five lines give the positions 0 to 4,
// so six steps visit 1, 2, 3, 4, 0 and 1, and a repeated key keeps a position of its own.
void TestTips::keysInFileOrder()
{
    Sugnext tips;
    tips.TipFileName = installed(fixture("tips-out-of-order.ini"));
    QVERIFY(!tips.TipFileName.isEmpty());
    // Keys "5", "2", "9", "2", "0": position 0 is "5"; the repeated "2" reads its first line.
    QCOMPARE(steps(tips, QStringLiteral("nnnnnn")),
             (QStringList{QStringLiteral("Suggerimento due"), QStringLiteral("Suggerimento nove"),
                          QStringLiteral("Suggerimento due"), QStringLiteral("Suggerimento zero"),
                          QStringLiteral("Suggerimento cinque"), QStringLiteral("Suggerimento due")}));
}

void TestTips::stepRule_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("count");
    QTest::addColumn<TipStep>("step");
    QTest::addColumn<qint64>("expected");

    // Adding 1 to this value would overflow a signed 64-bit number, so the rule has to check the
    // range before it counts up.
    constexpr qint64 huge = std::numeric_limits<qint64>::max();
    QTest::newRow("next") << qint64(0) << 86 << TipStep::Next << qint64(1);
    QTest::newRow("next after the last") << qint64(85) << 86 << TipStep::Next << qint64(0);
    QTest::newRow("next, fewer tips than the position") << qint64(40) << 10 << TipStep::Next << qint64(0);
    QTest::newRow("next, negative position") << qint64(-7) << 10 << TipStep::Next << qint64(0);
    QTest::newRow("next, largest position") << huge << 10 << TipStep::Next << qint64(0);
    QTest::newRow("next, no tips") << qint64(3) << 0 << TipStep::Next << qint64(0);
    QTest::newRow("previous") << qint64(5) << 86 << TipStep::Previous << qint64(4);
    // Position 0 is not reached by stepping back from 1; the position stays where it is, and a
    // step back from 0 moves up to 1.
    QTest::newRow("previous from 1") << qint64(1) << 86 << TipStep::Previous << qint64(1);
    QTest::newRow("previous from 0") << qint64(0) << 86 << TipStep::Previous << qint64(1);
    // A stored position equal to the count is outside the list, yet 10 - 1 = 9 is a valid place
    // and is taken. From 40 the result 39 would still be outside ten tips, so the next row expects
    // 0.
    QTest::newRow("previous, position at the end") << qint64(10) << 10 << TipStep::Previous << qint64(9);
    QTest::newRow("previous, position beyond the end") << qint64(40) << 10 << TipStep::Previous << qint64(0);
    QTest::newRow("previous, largest position") << huge << 10 << TipStep::Previous << qint64(0);
    // A negative position goes to the last tip, 9 of ten, unlike position 0, which goes to 1.
    QTest::newRow("previous, negative position") << qint64(-3) << 10 << TipStep::Previous << qint64(9);
    // The usual answer for a step back from 0 would be 1, which does not exist in a list of one
    // tip.
    QTest::newRow("previous, one tip") << qint64(0) << 1 << TipStep::Previous << qint64(0);
}

void TestTips::stepRule()
{
    QFETCH(qint64, stored);
    QFETCH(int, count);
    QFETCH(TipStep, step);
    QFETCH(qint64, expected);
    QCOMPARE(StepTipPosition(stored, count, step), expected);
}

// The same sequence as the buttons, but on Sugnext alone. The stored position runs 1, 2, 1, 1: the
// second step back is accepted here and just repeats "uno", whereas the window prevents it by
// disabling the button.
void TestTips::buttonsStepBackOnce()
{
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("Tips.ini")),
                       "[Tips]\r\n0=zero\r\n1=uno\r\n2=due\r\n3=tre\r\n[TipIndex]\r\nTipIndex=0\r\n"));
    Sugnext tips;
    tips.TipFileName = TipsFilePath(m_dir->path());
    // Start, next, previous; then previous from position 1 stays at 1.
    QCOMPARE(steps(tips, QStringLiteral("nnpp")),
             (QStringList{QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("uno"), QStringLiteral("uno")}));
    QVERIFY(readBytes(tips.TipFileName).endsWith("TipIndex=1\r\n"));
}

void TestTips::writeBackChangesOnlyThePosition()
{
    const QByteArray original = fixture("tips-8bit-lf.ini");
    Sugnext tips;
    tips.TipFileName = installed(original);
    QCOMPARE(tips.NextTip(), QString::fromUtf8("Costa 5 € al mese"));
    QByteArray expected = original;
    // Only what follows the "=" is replaced. The indentation, the space before the "=" and the
    // bare LF stay, so a file edited by hand keeps its layout.
    expected.replace("  TipIndex = 0  \n", "  TipIndex =1\n");
    QCOMPARE(readBytes(tips.TipFileName), expected);
    // Windows-1252 assigns no character to byte 81. It is expected as the control character
    // U+0081, not as a replacement character.
    QCOMPARE(tips.NextTip(), QStringLiteral("Byte non definito \u0081 fine"));
    QCOMPARE(tips.NextTip(), QString::fromUtf8("Primo suggerimento, con la lettera è"));
    // The third step has wrapped round to position 0, so the file differs from the original only
    // in the spaces after the "=".
    expected.replace("  TipIndex =1\n", "  TipIndex =0\n");
    QCOMPARE(readBytes(tips.TipFileName), expected);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tips.ini")});
}

// With nothing to show, both directions return an empty string instead of failing, and the
// position in the file is 0.
void TestTips::fileWithoutTips()
{
    Sugnext tips;
    tips.TipFileName = installed(fixture("tips-empty-section.ini"));
    QCOMPARE(tips.NextTip(), QString());
    QCOMPARE(tips.PrevTip(), QString());
    QCOMPARE(readBytes(tips.TipFileName), QByteArray("[Tips]\r\n[TipIndex]\r\nTipIndex=0\r\n"));
}

void TestTips::truncatedFile()
{
    const QByteArray original = fixture("tips-truncated.ini");
    Sugnext tips;
    tips.TipFileName = installed(original);
    // Without a stored position the count starts at 0, so the first step shows "uno". The tip that
    // was cut off is shown as far as it goes.
    QCOMPARE(steps(tips, QStringLiteral("nnnn")),
             (QStringList{QStringLiteral("Suggerimento uno"), QStringLiteral("Suggerimento due"),
                          QStringLiteral("Suggerimento tre che cont"), QStringLiteral("Suggerimento zero")}));
    // The missing position section is added after the cut line, which gets its line end.
    QCOMPARE(readBytes(tips.TipFileName), original + "\r\n[TipIndex]\r\nTipIndex=0\r\n");
}

// Cuts two joined fixtures at every byte, so that section names, keys, values and line ends are
// all broken off somewhere. For each cut the parsed lists must match in length, and a position
// written back must be read again unchanged.
void TestTips::everyPrefixOfAFileIsSafe()
{
    const QByteArray whole = fixture("tips-8bit-lf.ini") + fixture("tips-out-of-order.ini");
    for (qsizetype length = 0; length <= whole.size(); ++length) {
        const QByteArray cut = whole.left(length);
        const TipsFile parsed = TipsFile::parse(cut);
        QCOMPARE(parsed.tips.size(), parsed.keys.size());
        for (TipStep step : {TipStep::Next, TipStep::Previous}) {
            const qint64 n = StepTipPosition(parsed.position, parsed.keys.size(), step);
            // With no tips the upper limit is max(0, -1) = 0, so 0 is the one position allowed for
            // an empty list.
            QVERIFY(n >= 0 && n <= std::max<qsizetype>(0, parsed.keys.size() - 1));
            // The position written back reads back, and the tips stay as they were.
            const TipsFile again = TipsFile::parse(WithTipPosition(cut, n));
            QVERIFY2(again.position == n && again.tips == parsed.tips, qPrintable(QString::number(length)));
        }
    }
    // The same through the file, for a sample of the cuts.
    Sugnext tips;
    tips.TipFileName = m_dir->filePath(QStringLiteral("Tips.ini"));
    // Every 23rd cut keeps the number of disk writes low. The same Sugnext serves all of them, so
    // it must read the file anew at each step instead of relying on an earlier content.
    for (qsizetype length = 0; length <= whole.size(); length += 23) {
        QVERIFY(writeBytes(tips.TipFileName, whole.left(length)));
        const TipsFile parsed = TipsFile::parse(whole.left(length));
        const QString next = tips.NextTip();
        if (parsed.keys.isEmpty())
            QVERIFY(next.isEmpty());
        else
            QVERIFY(parsed.tips.contains(next));
    }
}

void TestTips::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asFolder");
    // Empty content without a folder means that the test creates nothing at the path.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("a folder") << QByteArray() << true;
    QTest::newRow("oversized") << ("[Tips]\r\n0=" + QByteArray(5 * 1024 * 1024, 'x') + "\r\n") << false;
    // The length is given because the content starts with a zero byte. Without it the array would
    // end there, be empty and turn this row into a second "missing" case.
    QTest::newRow("binary") << QByteArray("\0\xff[Tips\0]\x01=\x02\r\r\n\n=\0", 17) << false;
}

void TestTips::unreadableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, asFolder);
    const QString path = m_dir->filePath(QStringLiteral("Tips.ini"));
    if (asFolder)
        QVERIFY(QDir().mkpath(path));
    else if (!content.isEmpty())
        QVERIFY(writeBytes(path, content));
    Sugnext tips;
    tips.TipFileName = path;
    QCOMPARE(tips.NextTip(), QString());
    QCOMPARE(tips.PrevTip(), QString());
    // A file refused for its size must stay byte for byte as it was, with no position added.
    if (content.size() > 1024 * 1024)
        QCOMPARE(readBytes(path), content);
    // Stepping alone must not create the file; in these tests that is the task of
    // EnsureTipsFile().
    if (content.isEmpty() && !asFolder)
        QVERIFY(!QFileInfo::exists(path));
}

void TestTips::emptyFileNameIsRefused()
{
    // TipFileName is left unset on purpose. Both directions must throw a TipError, whose text is
    // compared exactly, rather than return an empty tip as they do for a missing file.
    Sugnext tips;
    try {
        (void)tips.NextTip();
        QFAIL("no error for an empty file name");
    } catch (const TipError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Indicare il precorso del file contenente i Tip!"));
    }
    QVERIFY_THROWS_EXCEPTION(TipError, (void)tips.PrevTip());
}

// Supplies main() with the application object that the window test needs. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTips)
#include "TestTips.moc"
