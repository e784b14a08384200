#include "shell/Opzioni.h"

#include "shell/OpzioniFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

using namespace tarvonel;
using testing::child;
using testing::OpzioniFixture;

namespace {

const QString kSounds = QStringLiteral(TARVONEL_TEST_DATA "/sounds");

// Keeps the order of display, so a comparison with the result checks the sorting as well as the
// contents.
QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// Walks the whole tree, nested items included, and matches the number stored under Qt::UserRole in
// column 0, not the position. An item without that data reads as 0 and would match index 0. Gives
// null when no item carries the number.
QTreeWidgetItem* node(QTreeWidget* tree, int index)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == index)
            return *it;
    }
    return nullptr;
}

void selectNode(QWidget* window, int index)
{
    auto* tree = child<QTreeWidget>(window, "Tw1");
    QTreeWidgetItem* item = node(tree, index);
    // A failed QVERIFY leaves only this helper. The calling test goes on, already marked as
    // failed.
    QVERIFY(item);
    tree->setCurrentItem(item);
}

// Chooses an item of the sound list as a user does.
void choose(QWidget* window, const QString& sound)
{
    auto* box = child<QComboBox>(window, "Cbsong");
    const int index = box->findText(sound);
    QVERIFY(index >= 0);
    // Setting the index from code does not emit activated, which Qt keeps for choices made by the
    // user, so the next line emits it by hand.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class TestOpzioniSounds : public QObject
{
    Q_OBJECT

private slots:
    void listsTheWavFilesOfTheFolder()
    {
        OpzioniFixture f;
        f.setFileLine(66, QStringLiteral("TarvoDefaultPathSongs = ") + kSounds);
        auto window = f.open();
        auto* songs = child<QComboBox>(window.get(), "Cbsong");
        // "No Sound" comes first, ahead of the files. B.WAV shows that the extension matches in
        // capitals too, and its place after a.wav that sorting ignores case: by character code 'B'
        // would come before 'a'.
        QCOMPARE(items(songs),
                 (QStringList{QStringLiteral("No Sound"), QStringLiteral("a.wav"), QStringLiteral("B.WAV")}));
        QVERIFY(!songs->isEnabled());
        QVERIFY(!child<QPushButton>(window.get(), "SbApri")->isEnabled());
        QVERIFY(!child<QPushButton>(window.get(), "SbTest")->isEnabled());
        QCOMPARE(child<QTreeWidget>(window.get(), "Tw1")->topLevelItem(0)->text(0), QStringLiteral("Tarvonel"));
    }

    void missingFolderListsOnlyNoSound()
    {
        OpzioniFixture f;
        f.setFileLine(66, QStringLiteral("TarvoDefaultPathSongs = /nonexistent/sounds"));
        auto window = f.open();
        QCOMPARE(items(child<QComboBox>(window.get(), "Cbsong")), QStringList{QStringLiteral("No Sound")});
    }

    void groupNodesDisableTheList_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("group");
        // These numbers belong to headings, which have no sound of their own. Events fill the gaps
        // between them: 1 to 3, 5 to 9, 11 to 15 and so on, so event 15 tests the number just
        // before a heading.
        for (int group : {0, 4, 10, 16, 19})
            QTest::newRow(qPrintable(QStringLiteral("group %1").arg(group))) << group << true;
        QTest::newRow("event 1") << 1 << false;
        QTest::newRow("event 15") << 15 << false;
    }

    void groupNodesDisableTheList()
    {
        QFETCH(int, index);
        QFETCH(bool, group);
        OpzioniFixture f;
        auto window = f.open();
        selectNode(window.get(), index);
        QCOMPARE(child<QComboBox>(window.get(), "Cbsong")->isEnabled(), !group);
        QCOMPARE(child<QPushButton>(window.get(), "SbApri")->isEnabled(), !group);
    }

    // Line 67 of the template carries the key "TarvoDefaultSongOpenPgrm"; the first choice writes the
    // program's key, and the file is saved at once.
    void choiceWritesTheProgramsKey_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("testable");
        QTest::newRow("program start") << 1 << "a.wav" << 67 << "TarvoDefaultSongOpenPrg = a.wav" << true;
        QTest::newRow("program close") << 2 << "B.WAV" << 68 << "TarvoDefaultSongClosePrg = B.WAV" << true;
        QTest::newRow("main menu") << 3 << "a.wav" << 69 << "TarvoDefaultSongMenuPrg = a.wav" << true;
        QTest::newRow("tray menu") << 9 << "a.wav" << 74 << "TarvoDefaultSongMenuPopupTryBarPgrm = a.wav" << true;
        QTest::newRow("clipboard viewer") << 15 << "a.wav" << 79 << "TarvoDefaultSongClipboardOpen = a.wav" << true;
        // The choice of no sound is written out as text like a file name, but leaves nothing to
        // play, so the test button stays off.
        QTest::newRow("no sound") << 21 << "No Sound" << 83 << "TarvoDefaultSongFileDecrypt = No Sound" << false;
    }

    void choiceWritesTheProgramsKey()
    {
        QFETCH(int, index);
        QFETCH(QString, sound);
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(bool, testable);
        OpzioniFixture f;
        f.setFileLine(66, QStringLiteral("TarvoDefaultPathSongs = ") + kSounds);
        auto window = f.open();
        selectNode(window.get(), index);
        // Checked before the choice, so that the later values are known to come from it and not
        // from the template.
        QCOMPARE(child<QComboBox>(window.get(), "Cbsong")->currentText(), QStringLiteral("No Sound"));
        choose(window.get(), sound);
        QCOMPARE(f.fileLines().value(line), text);
        QCOMPARE(child<QPushButton>(window.get(), "SbTest")->isEnabled(), testable);

        // Shown again when the event is selected anew.
        selectNode(window.get(), 0);
        // The detour through node 0 matters: making the current item current again is no change of
        // selection, so the list would just keep what it already showed.
        selectNode(window.get(), index);
        QCOMPARE(child<QComboBox>(window.get(), "Cbsong")->currentText(), sound);
    }

    void storedNameNotListedSelectsNothing()
    {
        OpzioniFixture f;
        f.setFileLine(66, QStringLiteral("TarvoDefaultPathSongs = ") + kSounds);
        f.setFileLine(75, QStringLiteral("TarvoDefaultSongMessage = c.txt"));
        auto window = f.open();
        selectNode(window.get(), 11);
        // An unknown name gives an empty selection, not a fall back to "No Sound", which would be
        // index 0.
        QCOMPARE(child<QComboBox>(window.get(), "Cbsong")->currentIndex(), -1);
        QVERIFY(!child<QPushButton>(window.get(), "SbTest")->isEnabled());
    }

    void testButtonPlaysTheFileOfTheFolder()
    {
        OpzioniFixture f;
        f.setFileLine(66, QStringLiteral("TarvoDefaultPathSongs = ") + kSounds);
        auto window = f.open();
        selectNode(window.get(), 12);
        choose(window.get(), QStringLiteral("B.WAV"));
        child<QPushButton>(window.get(), "SbTest")->click();
        // The player gets the folder, a slash and the listed name. The list holds this one entry,
        // so choosing the sound did not play it; only the click did.
        QCOMPARE(f.player.played, QStringList{kSounds + QStringLiteral("/B.WAV")});
    }

    // Browsing stores the chosen file's folder without a trailing separator, lists it and picks the file.
    void browsingStoresTheFolder()
    {
        OpzioniFixture f;
        auto window = f.open();
        selectNode(window.get(), 5);
        // The answer has to be in place before the click, since the click asks for the file and
        // uses the reply at once.
        f.soundFileAnswer = kSounds + QStringLiteral("/B.WAV");
        child<QPushButton>(window.get(), "SbApri")->click();
        // No folder was set in this test, so the file dialog starts in the system's sound folder.
        QCOMPARE(f.soundDialogFolders, QStringList{QStringLiteral("/usr/share/sounds")});
        QCOMPARE(f.fileLines().value(66), QStringLiteral("TarvoDefaultPathSongs = ") + kSounds);
        auto* songs = child<QComboBox>(window.get(), "Cbsong");
        // "No Sound" and the two files of the newly stored folder.
        QCOMPARE(items(songs).size(), 3);
        QCOMPARE(songs->currentText(), QStringLiteral("B.WAV"));
        QVERIFY(child<QPushButton>(window.get(), "SbTest")->isEnabled());
        window->close();
        // Node 5 follows heading 4, so its line is 70. The sound's key is looked at after closing
        // the window, the folder's line while it is still open.
        QCOMPARE(f.fileLines().value(70), QStringLiteral("TarvoDefaultSongLockCard = B.WAV"));
    }

    void cancelledBrowseChangesNothing()
    {
        OpzioniFixture f;
        auto window = f.open();
        selectNode(window.get(), 5);
        // Taken after the event is selected, so that the comparison covers the click alone.
        const QStringList before = f.fileLines();
        // An empty answer stands for a cancelled dialog.
        f.soundFileAnswer.clear();
        child<QPushButton>(window.get(), "SbApri")->click();
        QCOMPARE(f.fileLines(), before);
    }
};

QTEST_MAIN(TestOpzioniSounds)
#include "TestOpzioniSounds.moc"
