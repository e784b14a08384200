#include "shell/Tips.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

using namespace tarvonel;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray fixture(const char* name)
{
    const QByteArray bytes = readBytes(QStringLiteral(TARVONEL_TEST_DATA "/tips/") + QLatin1String(name));
    if (bytes.isEmpty())
        qFatal("missing fixture %s", name);
    return bytes;
}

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

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTips::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestTips::installed(const QByteArray& bytes)
{
    const QString path = m_dir->filePath(QString::fromLatin1(kTipsFileName));
    return writeBytes(path, bytes) ? path : QString();
}

void TestTips::builtInFile()
{
    const QStringList& lines = builtInTipLines();
    QCOMPARE(lines.size(), 89);
    QCOMPARE(lines.first(), QStringLiteral("[Tips]"));
    QCOMPARE(lines.at(87), QStringLiteral("[TipIndex]"));
    QCOMPARE(lines.at(88), QStringLiteral("TipIndex=0"));
    for (int key = 0; key <= 85; ++key) {
        const QString& line = lines.at(key + 1);
        QVERIFY2(line.startsWith(QString::number(key) + QLatin1Char('=')), qPrintable(line));
        const qsizetype length = line.size() - line.indexOf(QLatin1Char('=')) - 1;
        QVERIFY2(length >= 120 && length <= 420, qPrintable(line));
    }
    QCOMPARE(lines.at(2), QString::fromUtf8("1=La versione 3 di Tarvonel introduce la cifratura dei file mediante tre "
                                            "diversi algoritmi: Rijndael, Twofish e Blowfish tramite i quali sarà "
                                            "possibile cifrare qualsiasi tipo di file, immagini e film."));
    QCOMPARE(lines.at(3), QString::fromUtf8("2=Per creare una nuova scheda scegliere la voce correlata nel menu File, "
                                            "oppure cliccare col mouse sul pulsante apposito. Il programma genera una "
                                            "scheda con i gruppi, sottogruppi ed icone di default."));
    QCOMPARE(lines.at(4), QString::fromUtf8("3=Per aprire una scheda esistente scegliere la voce Apri scheda dal menu "
                                            "file oppure cliccare col mouse sul pulsante relativo. "));

    // Windows-1252, CR LF after every line: "à" is one byte E0, and nothing was lost on the way.
    const QByteArray bytes = builtInTipsBytes();
    QCOMPARE(bytes.count("\r\n"), 89);
    QVERIFY(bytes.endsWith("TipIndex=0\r\n"));
    QVERIFY(bytes.contains("tramite i quali sar\xE0 possibile"));
    QVERIFY(!bytes.contains('?'));
}

void TestTips::ensureWritesOnlyAMissingFile()
{
    QVERIFY(EnsureTipsFile(m_dir->path()));
    QCOMPARE(readBytes(m_dir->filePath(QStringLiteral("Tips.ini"))), builtInTipsBytes());

    // An existing file, in any case of its name, is left as it is.
    QTemporaryDir other;
    const QString lower = other.filePath(QStringLiteral("tips.ini"));
    QVERIFY(writeBytes(lower, "[Tips]\r\n0=mio\r\n"));
    QCOMPARE(tipsFilePath(other.path()), lower);
    QVERIFY(EnsureTipsFile(other.path()));
    QCOMPARE(QDir(other.path()).entryList(QDir::Files), QStringList{QStringLiteral("tips.ini")});
    QCOMPARE(readBytes(lower), QByteArray("[Tips]\r\n0=mio\r\n"));

    // A folder that cannot take the file.
    QVERIFY(!EnsureTipsFile(m_dir->filePath(QStringLiteral("missing/folder"))));
}

void TestTips::builtInFileStartsAtKeyOneAndWraps()
{
    QVERIFY(EnsureTipsFile(m_dir->path()));
    const QStringList& lines = builtInTipLines();
    const auto text = [&](int key) { return lines.at(key + 1).mid(lines.at(key + 1).indexOf(QLatin1Char('=')) + 1); };

    Sugnext tips;
    tips.TipFileName = tipsFilePath(m_dir->path());
    QCOMPARE(tips.NextTip(), text(1));
    for (int key = 2; key <= 85; ++key)
        QCOMPARE(tips.NextTip(), text(key).trimmed());
    QCOMPARE(tips.NextTip(), text(0));
    QCOMPARE(tips.NextTip(), text(1));
    // Each start goes on after the tip shown last.
    Sugnext again;
    again.TipFileName = tips.TipFileName;
    QCOMPARE(again.NextTip(), text(2));
}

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

    constexpr qint64 huge = std::numeric_limits<qint64>::max();
    QTest::newRow("next") << qint64(0) << 86 << TipStep::Next << qint64(1);
    QTest::newRow("next after the last") << qint64(85) << 86 << TipStep::Next << qint64(0);
    QTest::newRow("next, fewer tips than the position") << qint64(40) << 10 << TipStep::Next << qint64(0);
    QTest::newRow("next, negative position") << qint64(-7) << 10 << TipStep::Next << qint64(0);
    QTest::newRow("next, largest position") << huge << 10 << TipStep::Next << qint64(0);
    QTest::newRow("next, no tips") << qint64(3) << 0 << TipStep::Next << qint64(0);
    QTest::newRow("previous") << qint64(5) << 86 << TipStep::Previous << qint64(4);
    QTest::newRow("previous from 1") << qint64(1) << 86 << TipStep::Previous << qint64(1);
    QTest::newRow("previous from 0") << qint64(0) << 86 << TipStep::Previous << qint64(1);
    QTest::newRow("previous, position at the end") << qint64(10) << 10 << TipStep::Previous << qint64(9);
    QTest::newRow("previous, position beyond the end") << qint64(40) << 10 << TipStep::Previous << qint64(0);
    QTest::newRow("previous, largest position") << huge << 10 << TipStep::Previous << qint64(0);
    QTest::newRow("previous, negative position") << qint64(-3) << 10 << TipStep::Previous << qint64(9);
    QTest::newRow("previous, one tip") << qint64(0) << 1 << TipStep::Previous << qint64(0);
}

void TestTips::stepRule()
{
    QFETCH(qint64, stored);
    QFETCH(int, count);
    QFETCH(TipStep, step);
    QFETCH(qint64, expected);
    QCOMPARE(stepTipPosition(stored, count, step), expected);
}

void TestTips::buttonsStepBackOnce()
{
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("Tips.ini")),
                       "[Tips]\r\n0=zero\r\n1=uno\r\n2=due\r\n3=tre\r\n[TipIndex]\r\nTipIndex=0\r\n"));
    Sugnext tips;
    tips.TipFileName = tipsFilePath(m_dir->path());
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
    expected.replace("  TipIndex = 0  \n", "  TipIndex =1\n");
    QCOMPARE(readBytes(tips.TipFileName), expected);
    QCOMPARE(tips.NextTip(), QStringLiteral("Byte non definito \u0081 fine"));
    QCOMPARE(tips.NextTip(), QString::fromUtf8("Primo suggerimento, con la lettera è"));
    expected.replace("  TipIndex =1\n", "  TipIndex =0\n");
    QCOMPARE(readBytes(tips.TipFileName), expected);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tips.ini")});
}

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
    QCOMPARE(steps(tips, QStringLiteral("nnnn")),
             (QStringList{QStringLiteral("Suggerimento uno"), QStringLiteral("Suggerimento due"),
                          QStringLiteral("Suggerimento tre che cont"), QStringLiteral("Suggerimento zero")}));
    // The missing position section is added after the cut line, which gets its line end.
    QCOMPARE(readBytes(tips.TipFileName), original + "\r\n[TipIndex]\r\nTipIndex=0\r\n");
}

void TestTips::everyPrefixOfAFileIsSafe()
{
    const QByteArray whole = fixture("tips-8bit-lf.ini") + fixture("tips-out-of-order.ini");
    for (qsizetype length = 0; length <= whole.size(); ++length) {
        const QByteArray cut = whole.left(length);
        const TipsFile parsed = TipsFile::parse(cut);
        QCOMPARE(parsed.tips.size(), parsed.keys.size());
        for (TipStep step : {TipStep::Next, TipStep::Previous}) {
            const qint64 n = stepTipPosition(parsed.position, parsed.keys.size(), step);
            QVERIFY(n >= 0 && n <= std::max<qsizetype>(0, parsed.keys.size() - 1));
            // The position written back reads back, and the tips stay as they were.
            const TipsFile again = TipsFile::parse(withTipPosition(cut, n));
            QVERIFY2(again.position == n && again.tips == parsed.tips, qPrintable(QString::number(length)));
        }
    }
    // The same through the file, for a sample of the cuts.
    Sugnext tips;
    tips.TipFileName = m_dir->filePath(QStringLiteral("Tips.ini"));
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
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("a folder") << QByteArray() << true;
    QTest::newRow("oversized") << ("[Tips]\r\n0=" + QByteArray(5 * 1024 * 1024, 'x') + "\r\n") << false;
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
    if (content.size() > 1024 * 1024)
        QCOMPARE(readBytes(path), content);
    if (content.isEmpty() && !asFolder)
        QVERIFY(!QFileInfo::exists(path));
}

void TestTips::emptyFileNameIsRefused()
{
    Sugnext tips;
    try {
        (void)tips.NextTip();
        QFAIL("no error for an empty file name");
    } catch (const TipError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QString::fromLatin1(kTipFileNameMissing));
    }
    QVERIFY_THROWS_EXCEPTION(TipError, (void)tips.PrevTip());
}

QTEST_GUILESS_MAIN(TestTips)
#include "TestTips.moc"
