/*
 * Checks that each ready-made message plays its event sound and then shows one box with the right
 * type, caption and text. A table of expected results drives a single test function, run once in
 * Italian and once with a language pack loaded from fixtures. Fakes stand in for the sound player,
 * the message boxes and the options, and the player and boxes write into one shared log so that
 * their order can be compared. The sound files and option values are prepared once in
 * initTestCase() and then serve each row.
 */
#include "appdata/Messages.h"

#include "appdata/LanguageFakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvonel;

namespace {

// One row per message routine, giving what a call of it must produce.
struct ExpectedMessage
{
    // Pointer to a const member function, so one test body can call whichever routine the row
    // names.
    void (StandardMessages::*show)() const;
    MessageType type;
    const char* caption;
    // Line of the message in the language pack. The pack's text for it is expected to be built
    // from this number, while the Italian row uses the text below.
    int index;
    const char* italian;
    // Option key of the sound to be played; it is also the base name of the sound file that
    // initTestCase() creates.
    const char* soundKey;
};

constexpr char kMessageKey[] = "TarvoDefaultSongMessage";

// The order must follow standardMessageTable(), because message_data() takes the routine name for
// a row from the same position there. A row out of place would run under another routine's name.
const ExpectedMessage kExpected[] = {
    {&StandardMessages::ShowMsgCannotOpenSelectedFile, MessageType::Error, "Errore", 147,
     "Impossibile aprire il file selezionato!", kMessageKey},
    {&StandardMessages::ShowMsgOperationFailed, MessageType::Error, "Errore", 148, "Impossibile eseguire l'operazione!",
     kMessageKey},
    {&StandardMessages::ShowMsgSelectionEncrypted, MessageType::Information, "Informazione", 150,
     "La selezione è stata sottoposta al processo di cifratura!", "TarvoDefaultSongFileEncrypt"},
    {&StandardMessages::ShowMsgCannotOpenFile, MessageType::Error, "Errore", 151, "Impossibile aprire il file!",
     kMessageKey},
    {&StandardMessages::ShowMsgCannotOpenDestination, MessageType::Error, "Errore", 152,
     "Impossibile aprire il file di destinazione!", kMessageKey},
    {&StandardMessages::ShowMsgPasswordMismatch, MessageType::Warning, "Attenzione", 153,
     "Attenzione: la password non corrisponde!", kMessageKey},
    {&StandardMessages::ShowMsgSelectionDecrypted, MessageType::Information, "Informazione", 155,
     "La selezione è stata sottoposta al processo di decifrazione", "TarvoDefaultSongFileDecrypt"},
    {&StandardMessages::ShowMsgCannotDecompress, MessageType::Error, "Errore", 156,
     "Attenzione: il file non può essere decompresso!", kMessageKey},
    {&StandardMessages::ShowMsgConfirmationMismatch, MessageType::Warning, "Attenzione", 157,
     "Attenzione: la password di verifica non corrisponde", kMessageKey},
    {&StandardMessages::ShowMsgFilesInUse, MessageType::Warning, "Attenzione", 159,
     "Attenzione: i file sono utilizzati in altro processo!", kMessageKey},
    {&StandardMessages::ShowMsgPasswordRequired, MessageType::Warning, "Attenzione", 160,
     "Attenzione: è necessario digitare la password!", kMessageKey},
    {&StandardMessages::ShowMsgGeneratePasswordFirst, MessageType::Warning, "Attenzione", 161,
     "Attenzione: è necessario generare una password!", kMessageKey},
    {&StandardMessages::ShowMsgNoCharacterSet, MessageType::Warning, "Attenzione", 162,
     "Attenzione: non vi sono insiemi selezionati!", kMessageKey},
    {&StandardMessages::ShowMsgValueRequired, MessageType::Warning, "Attenzione", 163,
     "Attenzione: è necessario digitare un valore!", kMessageKey},
    {&StandardMessages::ShowMsgGroupExists, MessageType::Warning, "Attenzione", 164,
     "Attenzione: il gruppo in esame è già censito in archivio!", kMessageKey},
    {&StandardMessages::ShowMsgSelectionRequired, MessageType::Warning, "Attenzione", 165,
     "Attenzione: è necessario selezionare un valore!", kMessageKey},
    {&StandardMessages::ShowMsgNoMatch, MessageType::Warning, "Attenzione", 166,
     "Attenzione: non trovo corrispondenze per questo valore!", kMessageKey},
    {&StandardMessages::ShowMsgAssociationDone, MessageType::Information, "Informazione", 167,
     "Associazione avvenuta con successo, la shell di windows è stata aggiornata!", kMessageKey},
    {&StandardMessages::ShowMsgAssociationRemoved, MessageType::Information, "Informazione", 168,
     "Rimozione avvenuta con successo: la shell di windows è stata aggiornata!", kMessageKey},
    {&StandardMessages::ShowMsgDictionaryUpdated, MessageType::Information, "Informazione", 169,
     "Il dizionario è stato aggiornato correttamente!", kMessageKey},
    {&StandardMessages::ShowMsgCheckEmailAddresses, MessageType::Warning, "Attenzione", 170,
     "Attenzione: rivedere indirizzi di posta elettronica!", kMessageKey},
    {&StandardMessages::ShowMsgEnterFilePassword, MessageType::Warning, "Attenzione", 171,
     "Attenzione: inserire adesso la password per i file in esame!", kMessageKey},
    {&StandardMessages::ShowMsgFileNotAccepted, MessageType::Warning, "Attenzione", 172,
     "Attenzione: Tarvonel non accetta questo file!", kMessageKey},
    {&StandardMessages::ShowMsgNothingSelected, MessageType::Warning, "Attenzione", 173,
     "Attenzione: non vi sono elementi in selezione!", kMessageKey},
};

} // namespace

// The members are shared by the test functions. QTest calls initTestCase() before the others, so
// the rows find the sound files and options in place.
class TestStandardMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void message_data();
    void message();
    void withoutOptionsFileTheBoxStillShows();

private:
    QTemporaryDir m_sounds;
    testing::FakeOptions m_options;
};

void TestStandardMessages::initTestCase()
{
    QVERIFY(m_sounds.isValid());
    // Every event has a sound of its own, so the test sees which one a box plays.
    for (const EventSoundInfo& info : eventSoundTable()) {
        // The option holds just the file name and the folder is stored under its own key below, so
        // a full path in the log shows that the two were joined. Opening for writing is enough to
        // create the file; it stays empty.
        const QString name = optionKey(info.option) + QStringLiteral(".wav");
        QFile file(m_sounds.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        m_options.values.insert(optionKey(info.option), name);
    }
    m_options.values.insert(QLatin1String(kSoundFolderKey), m_sounds.path());
}

void TestStandardMessages::message_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("language");
    // Gives two rows per routine, named after it, so a failure in the output shows both the
    // routine and the language.
    for (int row = 0; row < int(std::size(kExpected)); ++row) {
        const QByteArray routine = standardMessageTable()[std::size_t(row)].routine;
        QTest::newRow(routine + " Italian") << row << "Italiano";
        QTest::newRow(routine + " pack") << row << "Relabel";
    }
    // A routine added to standardMessageTable() without a row in kExpected fails here instead of
    // going untested.
    QCOMPARE(std::size(kExpected), standardMessageTable().size());
}

void TestStandardMessages::message()
{
    REQUIRE_FIXTURE_KEY();
    QFETCH(int, row);
    QFETCH(QString, language);
    const ExpectedMessage& expected = kExpected[row];

    LanguageTable table;
    // The pack is loaded under its own name first and the row's language is set afterwards. In the
    // Italian rows the pack's lines have thus been loaded, and the Italian text must still be
    // shown.
    table.setName(QStringLiteral("Relabel"));
    table.load(testing::languageFixtureDir());
    table.setName(language);
    // Shared by the player and the boxes. With a log for each, the test could see that both were
    // used but not which came first.
    testing::EventLog log;
    testing::FakeSoundPlayer player(&log);
    testing::FakeMessageBoxes boxes(&log);
    const EventSounds sounds(m_options.reader(), player);
    const StandardMessages messages(table, boxes, sounds);

    (messages.*expected.show)();

    // The pack's texts carry their own line number: index 147 must give "L147 è". A routine that
    // reads a neighbouring line is caught, and the accented letter checks the decoding.
    const QString text = language == QStringLiteral("Italiano") ? QString::fromUtf8(expected.italian)
                                                                : QStringLiteral("L%1 è").arg(expected.index);
    const QString sound = m_sounds.filePath(QLatin1String(expected.soundKey) + QStringLiteral(".wav"));
    // Comparing the whole list requires exactly one sound followed by exactly one box, with
    // nothing before, between or after them.
    QCOMPARE(log.entries, (QStringList{QStringLiteral("sound:") + sound, QStringLiteral("box:") + text}));
    QCOMPARE(boxes.shown.at(0).type, expected.type);
    // The caption expected is the Italian one in both languages, so only the text changes with the
    // pack.
    QCOMPARE(boxes.shown.at(0).caption, QLatin1String(expected.caption));
}

// Uses options without values and a language table that was never loaded. No sound may be played,
// but the box must appear once with its Italian text, so a message does not depend on either being
// set up.
void TestStandardMessages::withoutOptionsFileTheBoxStillShows()
{
    LanguageTable table;
    testing::FakeSoundPlayer player;
    testing::FakeMessageBoxes boxes;
    testing::FakeOptions noFile;
    const EventSounds sounds(noFile.reader(), player);
    StandardMessages(table, boxes, sounds).ShowMsgNoMatch();

    QVERIFY(player.played.isEmpty());
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.at(0).text, QStringLiteral("Attenzione: non trovo corrispondenze per questo valore!"));
}

// Needs no display, since the boxes are fakes that only record what they were asked to show.
QTEST_GUILESS_MAIN(TestStandardMessages)
#include "TestStandardMessages.moc"
