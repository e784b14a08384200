/*
 * Checks the word dictionaries from the stored files up to the options tab. The tests build file
 * names from a dictionary number and a first letter, decode the files found, add words through
 * DictionaryLookup and type into the tab's widgets. Tests that add words to the fixture work on a
 * copy in a temporary folder and then decode the written file, so they check the stored bytes as
 * well as the returned result.
 */
#include "appdata/Dictionary.h"

#include "crypto/EncodedStream.h"
#include "platform/Cp1252.h"
#include "shell/OpzioniFixture.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tarvonel;
using namespace tarvonel::dictionary;
using testing::child;
using testing::OpzioniFixture;

namespace {

const QString kFixture = QStringLiteral(TARVONEL_TEST_DATA "/dictionary");
// The program folder of this build, beside the tests folder.
const QString kProgramDir = QStringLiteral(QT_TESTCASE_BUILDDIR "/../../Tarvonel");

// The decoded bytes of a word file.
QByteArray decodedFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as one without content; the data
    // rows that expect no file rely on this.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stored = file.readAll();
    return QByteArray::fromStdString(TEncodedStream::Decode(std::string_view(stored.constData(), stored.size())));
}

// Rebuilds the tree under the target. The iterator yields files only, so a source folder without
// files is not created. A failed QVERIFY leaves this helper alone, and the calling test runs on
// with the failure recorded.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Cutting off the source prefix leaves the separator in front:
        // "/Dizionari/Italiano/itd.lxd" is appended to the target as it is.
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QVERIFY(QFile::copy(source, target));
        // QFile::copy carries the permissions over, so a read-only fixture would give copies that
        // the adding tests could not rewrite.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

} // namespace

// Qt Test runs the private slots in the order they are declared; a slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TestDictionary : public QObject
{
    Q_OBJECT

private slots:
    void shippedFilesHoldOneWordPerLine()
    {
        if (!QDir(kProgramDir + QStringLiteral("/Dizionari")).exists())
            QSKIP("the dictionaries were not built (packages witalian, hunspell-it, wbritish, whitakers-words-data)");
        for (int d = 0; d < kDictionaryCount; ++d) {
            // Every dictionary must have a file for each of the 26 letters, rare initials
            // included.
            for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
                const std::optional<QString> path = wordFilePath(kProgramDir, d, QChar(letter));
                QVERIFY(path);
                const QByteArray text = decodedFile(*path);
                QVERIFY2(!text.isEmpty(), qPrintable(*path));
                QVERIFY2(text.endsWith("\r\n"), qPrintable(*path));
                // Dropping the last line end first avoids an empty entry at the end. "a\r\nb\r\n"
                // becomes "a\r" and "b", so each line but the last still carries its carriage
                // return.
                const QList<QByteArray> lines = text.chopped(2).split('\n');
                for (const QByteArray& raw : lines) {
                    const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
                    // One carriage return has been taken off already; another one means a damaged
                    // line end.
                    QVERIFY2(!line.contains('\r'), qPrintable(*path));
                    const QString word = cp1252::toUnicode(std::string_view(line.constData(), line.size()));
                    QVERIFY2(!word.isEmpty() && !word.contains(QLatin1Char(' ')), qPrintable(*path));
                    // Reads the first character, so it must follow the check for an empty word. An
                    // accented initial does not pass under its plain letter: "È" is not "E".
                    QVERIFY2(word.at(0).toUpper() == QChar(letter), qPrintable(*path + QLatin1Char(' ') + word));
                }
            }
        }
    }

    void wordFileNames_data()
    {
        QTest::addColumn<int>("dictionary");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("name"); // empty: no file
        QTest::newRow("Italian c") << 0 << "c"
                                   << "ItC.lxd";
        QTest::newRow("English z") << 1 << "z"
                                   << "UkZ.lxd";
        QTest::newRow("Latin a") << 2 << "a"
                                 << "LtA.lxd";
        // The letter is put into upper case in the name, accent kept.
        QTest::newRow("accented letter") << 0 << QStringLiteral("è") << QStringLiteral("ItÈ.lxd");
        QTest::newRow("digit") << 0 << "1"
                               << "";
        QTest::newRow("slash") << 0 << "/"
                               << "";
        QTest::newRow("dot") << 0 << "."
                             << "";
        // A letter in Unicode, but without a code in the single-byte set, so it gets no name.
        QTest::newRow("letter outside Windows-1252") << 0 << QStringLiteral("ж") << "";
        QTest::newRow("no such dictionary") << 3 << "a"
                                            << "";
    }

    void wordFileNames()
    {
        QFETCH(int, dictionary);
        QFETCH(QString, first);
        QFETCH(QString, name);
        const std::optional<QString> found = wordFileName(dictionary, first.at(0));
        // No name and an empty name compare as equal here, which lets the table use "" for both.
        QCOMPARE(found.value_or(QString()), name);
    }

    void fileNamesMatchWithoutRegardToCase()
    {
        REQUIRE_FIXTURE_KEY();
        const std::optional<QString> path = wordFilePath(kFixture, 0, QLatin1Char('d'));
        // With no path found, the comparison fails on an empty name and leaves the test before the
        // path is dereferenced below.
        QCOMPARE(QFileInfo(path.value_or(QString())).fileName(), QStringLiteral("itd.lxd"));
        QCOMPARE(loadWords(*path).value_or(QStringList()),
                 (QStringList{QStringLiteral("dado"), QStringLiteral("dente")}));
    }

    // Adding writes the file of the word's first letter with the words sorted without regard to case.
    void addingWritesTheSortedFile()
    {
        REQUIRE_FIXTURE_KEY();
        QTemporaryDir dir;
        copyFolder(kFixture, dir.path());
        DictionaryLookup lookup(dir.path());
        lookup.setWord(0, QStringLiteral("casa"));
        // The fixture file holds cielo, Cane, cavallo in that order; the lookup hands them out
        // sorted.
        QCOMPARE(lookup.words(),
                 (QStringList{QStringLiteral("Cane"), QStringLiteral("cavallo"), QStringLiteral("cielo")}));
        QVERIFY(!lookup.search());
        QCOMPARE(lookup.add(), DictionaryLookup::AddResult::Added);
        QCOMPARE(decodedFile(dir.filePath(QStringLiteral("Dizionari/Italiano/ItC.lxd"))),
                 QByteArray("Cane\r\ncasa\r\ncavallo\r\ncielo\r\n"));
    }

    void addingCases_data()
    {
        QTest::addColumn<int>("dictionary");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("file");     // relative to the program folder
        QTest::addColumn<QByteArray>("bytes"); // decoded content afterwards; empty: no file
        // The bytes keep the file's unsorted order, which shows that a word already present does
        // not cause a sorted rewrite.
        QTest::newRow("word already there")
            << 0 << "cielo" << int(DictionaryLookup::AddResult::AlreadyPresent) << "Dizionari/Italiano/ItC.lxd"
            << QByteArray("cielo\r\nCane\r\ncavallo\r\n");
        QTest::newRow("new file") << 0 << "zero" << int(DictionaryLookup::AddResult::Added)
                                  << "Dizionari/Italiano/ItZ.lxd" << QByteArray("zero\r\n");
        // The name built for this letter would be spelled ItD.lxd. Were the word written there on
        // a case-sensitive file system, itd.lxd would still hold only dado and dente.
        QTest::newRow("lower-case file name kept")
            << 0 << "dama" << int(DictionaryLookup::AddResult::Added) << "Dizionari/Italiano/itd.lxd"
            << QByteArray("dado\r\ndama\r\ndente\r\n");
        QTest::newRow("first character not a letter")
            << 0 << "1abc" << int(DictionaryLookup::AddResult::Refused) << "Dizionari/Italiano/It1.lxd" << QByteArray();
        // An empty word has no first letter and so no file to look at; the empty name skips the
        // content check.
        QTest::newRow("empty word") << 0 << "" << int(DictionaryLookup::AddResult::Refused) << "" << QByteArray();
        // Failed differs from Refused: the word is acceptable, but its folder is not there, and no
        // file appears.
        QTest::newRow("missing dictionary folder")
            << 1 << "home" << int(DictionaryLookup::AddResult::Failed) << "Dizionari/Inglese/UkH.lxd" << QByteArray();
    }

    void addingCases()
    {
        QFETCH(int, dictionary);
        QFETCH(QString, word);
        QFETCH(int, result);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        REQUIRE_FIXTURE_KEY();
        QTemporaryDir dir;
        copyFolder(kFixture, dir.path());
        DictionaryLookup lookup(dir.path());
        lookup.setWord(dictionary, word);
        // Added without a search before it, so add must find out by itself whether the word is
        // present.
        QCOMPARE(int(lookup.add()), result);
        if (!file.isEmpty())
            QCOMPARE(decodedFile(dir.filePath(file)), bytes);
    }

    // A word file that cannot be read is never replaced by a list without its words.
    void unreadableFileIsNotReplaced()
    {
        QTemporaryDir dir;
        // A folder in the place of the word file: the entry exists but cannot be opened for
        // reading, whatever rights the test runs with.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Dizionari/Italiano/ItE.lxd"))));
        DictionaryLookup lookup(dir.path());
        lookup.setWord(0, QStringLiteral("erba"));
        QCOMPARE(lookup.add(), DictionaryLookup::AddResult::Failed);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Dizionari/Italiano/ItE.lxd"))).isDir());
    }

    void keyFileReaderTakesTheWordFiles()
    {
        REQUIRE_FIXTURE_KEY();
        const WordFileReader words = wordFileReader(kFixture);
        // Letters are counted from 1 here, so 2 is C and 26 is Z. The words come in file order,
        // not sorted as in the lookup.
        QCOMPARE(words(0, 2), (std::vector<std::string>{"cielo", "Cane", "cavallo"}));
        QCOMPARE(words(0, 3), (std::vector<std::string>{"dado", "dente"}));
        QVERIFY(words(1, 2).empty());
        // A letter without a file gives an empty list, as does the dictionary without a folder
        // above.
        QVERIFY(words(0, 26).empty());
    }

    // The tab: the word typed is turned into lower case and reported; a search, then another word, then
    // "Aggiorna" stores the word typed last, looked up when the button is pressed.
    void tabStoresTheWordTypedLast()
    {
        REQUIRE_FIXTURE_KEY();
        OpzioniFixture f;
        // The files must be in the program folder before the tab is used, since the count shown
        // below comes from them.
        copyFolder(kFixture, f.programDir.path());
        auto window = f.open();
        auto* words = child<QComboBox>(window.get(), "Cbdiz");
        auto* field = child<QLineEdit>(window.get(), "EdRic");
        QCOMPARE(words->currentIndex(), 0);
        QTest::keyClicks(field, QStringLiteral("Cielo"));
        QCOMPARE(field->text(), QStringLiteral("cielo"));
        QCOMPARE(child<QLabel>(window.get(), "Lab_vol")->text(),
                 QStringLiteral("Il Dizionario italiano alla lettera \"c\" contiene 3 vocaboli"));
        child<QPushButton>(window.get(), "SbRic")->click();
        QCOMPARE(child<QLabel>(window.get(), "Lab_pre")->text(),
                 QStringLiteral("Il vocabolo selezionato è presente nel dizionario"));

        field->clear();
        QTest::keyClicks(field, QStringLiteral("casa"));
        // Typing a new word clears the answer to the earlier search, which was about "cielo".
        QVERIFY(child<QLabel>(window.get(), "Lab_pre")->text().isEmpty());
        // No search was made for "casa". A button relying on the last search would still hold
        // "present" from "cielo" and store nothing.
        child<QPushButton>(window.get(), "SbAg")->click();
        QCOMPARE(f.boxTexts(), QStringList{QStringLiteral("Il dizionario è stato aggiornato correttamente!")});
        QVERIFY(field->text().isEmpty());
        QVERIFY(decodedFile(f.programDir.filePath(QStringLiteral("Dizionari/Italiano/ItC.lxd"))).contains("casa\r\n"));

        // The other way round: a word not found, then one that is there; nothing is stored.
        QTest::keyClicks(field, QStringLiteral("cosa"));
        // Return in the field searches as the button does.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(child<QLabel>(window.get(), "Lab_pre")->text(),
                 QStringLiteral("Il vocabolo selezionato non è presente nel dizionario"));
        field->clear();
        QTest::keyClicks(field, QStringLiteral("cavallo"));
        // The last search said "cosa" is absent, while "cavallo" is present. Acting on that old
        // answer would store "cavallo" twice, so the whole content is compared before and after.
        const QByteArray before = decodedFile(f.programDir.filePath(QStringLiteral("Dizionari/Italiano/ItC.lxd")));
        child<QPushButton>(window.get(), "SbAg")->click();
        QCOMPARE(decodedFile(f.programDir.filePath(QStringLiteral("Dizionari/Italiano/ItC.lxd"))), before);
        QVERIFY(window->isVisible());
    }

    void fieldRefusesAFirstCharacterThatIsNotALetter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digit first") << "1abc"
                                     << "abc";
        QTest::newRow("slash first") << "/etc"
                                     << "etc";
        // Only the first position is restricted; a digit after a letter stays.
        QTest::newRow("digit later") << "a1"
                                     << "a1";
        QTest::newRow("capitals") << "ROMA"
                                  << "roma";
    }

    void fieldRefusesAFirstCharacterThatIsNotALetter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        OpzioniFixture f;
        auto window = f.open();
        auto* field = child<QLineEdit>(window.get(), "EdRic");
        // Keys arrive one at a time: in "1abc" the digit is dropped while the field is empty, then
        // "a" becomes the first character.
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), shown);
        // Escape empties the field and must not close the window.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(field->text().isEmpty());
        QVERIFY(window->isVisible());
    }
};

// Supplies main with an application object, which the widget tests need. The moc file is included
// after it because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestDictionary)
#include "TestDictionary.moc"
