#include "appdata/Sounds.h"

#include "appdata/LanguageFakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvonel;

namespace {

struct ExpectedSound
{
    void (EventSounds::*play)() const;
    const char* key;
};

const ExpectedSound kExpected[] = {
    {&EventSounds::PlayOpenProgramSound, "TarvoDefaultSongOpenPrg"},
    {&EventSounds::PlayCloseProgramSound, "TarvoDefaultSongClosePrg"},
    {&EventSounds::PlayMenuSound, "TarvoDefaultSongMenuPrg"},
    {&EventSounds::PlayLockCardSound, "TarvoDefaultSongLockCard"},
    {&EventSounds::PlayMinimizeSound, "TarvoDefaultSongApplicationMinimize"},
    {&EventSounds::PlayRestoreSound, "TarvoDefaultSongApplicationRestore"},
    {&EventSounds::PlayPopupMenuSound, "TarvoDefaultSongMenuPopupPgrm"},
    {&EventSounds::PlayTrayMenuSound, "TarvoDefaultSongMenuPopupTryBarPgrm"},
    {&EventSounds::PlayMessageSound, "TarvoDefaultSongMessage"},
    {&EventSounds::PlayClipboardWriteSound, "TarvoDefaultSongClipboardWrite"},
    {&EventSounds::PlayClipboardClearSound, "TarvoDefaultSongClipboardClear"},
    {&EventSounds::PlayClipboardManualClearSound, "TarvoDefaultSongClipboardManualClear"},
    {&EventSounds::PlayCardAlgorithmSound, "TarvoDefaultSongAlgorithmCard"},
    {&EventSounds::PlayAlphabetSound, "TarvoDefaultSongAlgorithmAlphabet"},
    {&EventSounds::PlayFileEncryptSound, "TarvoDefaultSongFileEncrypt"},
    {&EventSounds::PlayFileDecryptSound, "TarvoDefaultSongFileDecrypt"},
};

bool touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class TestEventSounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachEventReadsItsOwnKey_data();
    void eachEventReadsItsOwnKey();
    void storedName_data();
    void storedName();
    void newChoiceIsHeardAtTheNextEvent();
    void soundFolder_data();
    void soundFolder();

private:
    QTemporaryDir m_root;
    QString m_sounds;
};

void TestEventSounds::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_sounds = m_root.filePath(QStringLiteral("sounds"));
    for (const char* name : {"sounds/ding.wav", "sounds/LOUD.WAV", "sounds/ding.mp3", "sounds/sub/deep.wav",
                             "sounds/no sound", "outside.wav"})
        QVERIFY(touch(m_root.filePath(QLatin1String(name))));
    QVERIFY(QDir(m_sounds).mkdir(QStringLiteral("folder.wav")));
}

void TestEventSounds::eachEventReadsItsOwnKey_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(kExpected)); ++row)
        QTest::newRow(eventSoundTable()[std::size_t(row)].routine) << row;
}

void TestEventSounds::eachEventReadsItsOwnKey()
{
    QFETCH(int, row);
    const ExpectedSound& expected = kExpected[row];

    // Only this event's key names a sound; every other key is absent and reads as "No Sound".
    testing::FakeOptions options;
    options.values.insert(QLatin1String(expected.key), QStringLiteral("ding.wav"));
    options.values.insert(QLatin1String(kSoundFolderKey), m_sounds);
    testing::FakeSoundPlayer player;
    const EventSounds sounds(options.reader(), player);

    for (const ExpectedSound& other : kExpected)
        (sounds.*other.play)();
    QCOMPARE(player.played, QStringList{m_sounds + QStringLiteral("/ding.wav")});
}

void TestEventSounds::storedName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("played"); // relative to the sound folder; empty: silence

    QTest::newRow("a wav file of the folder") << "sounds"
                                              << "ding.wav"
                                              << "ding.wav";
    QTest::newRow("extension in capitals") << "sounds"
                                           << "LOUD.WAV"
                                           << "LOUD.WAV";
    QTest::newRow("No Sound") << "sounds"
                              << "No Sound"
                              << "";
    QTest::newRow("no sound in lower case names a file, not a wav") << "sounds"
                                                                    << "no sound"
                                                                    << "";
    QTest::newRow("empty value") << "sounds"
                                 << ""
                                 << "";
    QTest::newRow("missing file") << "sounds"
                                  << "gone.wav"
                                  << "";
    QTest::newRow("not a wav") << "sounds"
                               << "ding.mp3"
                               << "";
    QTest::newRow("a folder named like a wav") << "sounds"
                                               << "folder.wav"
                                               << "";
    QTest::newRow("file in a sub folder") << "sounds"
                                          << "sub/deep.wav"
                                          << "";
    QTest::newRow("file above the folder") << "sounds"
                                           << "../outside.wav"
                                           << "";
    QTest::newRow("absolute path") << "sounds"
                                   << "$ROOT/outside.wav"
                                   << "";
    QTest::newRow("Windows path") << "sounds"
                                  << "sub\\deep.wav"
                                  << "";
    QTest::newRow("relative sound folder") << "relative"
                                           << "ding.wav"
                                           << "";
    QTest::newRow("no sound folder") << ""
                                     << "ding.wav"
                                     << "";
}

void TestEventSounds::storedName()
{
    QFETCH(QString, folder);
    QFETCH(QString, value);
    QFETCH(QString, played);

    testing::FakeOptions options;
    options.values.insert(QStringLiteral("TarvoDefaultSongLockCard"), value.replace("$ROOT", m_root.path()));
    if (folder == QStringLiteral("sounds"))
        options.values.insert(QLatin1String(kSoundFolderKey), m_sounds);
    else if (folder == QStringLiteral("relative"))
        options.values.insert(QLatin1String(kSoundFolderKey), QStringLiteral("sounds"));
    else
        options.values.insert(QLatin1String(kSoundFolderKey), QString());
    testing::FakeSoundPlayer player;
    // A relative folder must not be read against the working folder.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(m_root.path());
    EventSounds(options.reader(), player).PlayLockCardSound();
    QDir::setCurrent(cwd);

    const QStringList expected = played.isEmpty() ? QStringList() : QStringList{m_sounds + QLatin1Char('/') + played};
    QCOMPARE(player.played, expected);
}

void TestEventSounds::newChoiceIsHeardAtTheNextEvent()
{
    testing::FakeOptions options;
    options.values.insert(QLatin1String(kSoundFolderKey), m_sounds);
    testing::FakeSoundPlayer player;
    const EventSounds sounds(options.reader(), player);

    sounds.PlayMenuSound();
    options.values.insert(QStringLiteral("TarvoDefaultSongMenuPrg"), QStringLiteral("ding.wav"));
    sounds.PlayMenuSound();
    options.values.insert(QStringLiteral("TarvoDefaultSongMenuPrg"), QStringLiteral("No Sound"));
    sounds.PlayMenuSound();
    QCOMPARE(player.played, QStringList{m_sounds + QStringLiteral("/ding.wav")});
}

void TestEventSounds::soundFolder_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("folder");

    QTest::newRow("template value") << "c:\\windows\\Media"
                                    << "/usr/share/sounds";
    QTest::newRow("any case") << "C:\\WINDOWS\\MEDIA"
                              << "/usr/share/sounds";
    QTest::newRow("own folder") << "/home/anna/Suoni"
                                << "/home/anna/Suoni";
    QTest::newRow("other Windows folder") << "D:\\Suoni"
                                          << "D:\\Suoni";
}

void TestEventSounds::soundFolder()
{
    QFETCH(QString, stored);
    QFETCH(QString, folder);
    QCOMPARE(resolveSoundFolder(stored), folder);
}

QTEST_GUILESS_MAIN(TestEventSounds)
#include "TestEventSounds.moc"
