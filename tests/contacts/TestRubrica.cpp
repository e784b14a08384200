/*
 * Drives the address book window TFrmRubrica through its fields and click slots and checks the
 * contact files, boxes and list rows that result. A rig supplies the AddressBookHost, the set of
 * callbacks through which the window asks questions, picks files, scans folders and launches mail,
 * and it records what was asked for. A test usually lays out its files first, then calls open,
 * then types or calls slots. Changes to the host go through the argument of open, because the
 * window takes the host over when it is built.
 */
#include "ContactsRig.h"
#include "FifoUnblocker.h"
#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"
#include "contacts/Inviafile.h"
#include "contacts/Rubrica.h"
#include "files/FolderScan.h"
#include "ui/Icons.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QGuiApplication>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <ctime>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

using namespace tarvonel;
using namespace tarvonel::testing;

namespace {

// One contact as decoded text: the name, a line with "@" and a number, then three address lines
// that each begin with a tab. An address not given still has its line, with the tab alone.
const QByteArray kRossi = "ROSSI MARIO\r\n@0\r\n\tmario@rossi.it\r\n\t\r\n\t\r\n";
// The texts below are compared whole with what the boxes showed, so a change of wording in the
// program must be made here as well.
const QString kCheckAddresses = QStringLiteral("Attenzione: rivedere indirizzi di posta elettronica!");
const QString kOperationFailed = QStringLiteral("Impossibile eseguire l'operazione!");
const QString kCannotOpenFile = QStringLiteral("Impossibile aprire il file!");

// Finds a widget by its object name at any depth. The name and the type must both match, or the
// result is null, and most callers use it unchecked.
template <typename T> T* child(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

// Gives the permission bits alone: the mask turns 0100600, a regular file, into 0600. A failed
// stat gives -1, which no real mode can equal.
int modeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// Each test works on a rig made afresh by init. The window is not made there but by open, so that
// a test can put contact files in place before the window reads them.
class TestRubrica : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContactsRig> m_rig;
    // Made by open and, like the scan below it, released by cleanup in a set order.
    std::unique_ptr<TFrmRubrica> m_window;
    std::unique_ptr<FolderScan> m_scan;

    // Builds and shows the window. The optional adjust function is given the rig's host before it
    // is moved into the window, which is the moment to swap or empty a callback.
    void open(std::function<void(AddressBookHost&)> adjust = {})
    {
        AddressBookHost host = m_rig->host();
        if (adjust)
            adjust(host);
        m_window = std::make_unique<TFrmRubrica>(std::move(host));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The real folder scan of the file-encryption feature, as the main window hands it over.
    void withRealScan(AddressBookHost& host)
    {
        // The callbacks below hold a plain pointer to this scan, so the member must keep it alive
        // for as long as the window may use them.
        m_scan = std::make_unique<FolderScan>(m_rig->program);
        FolderScan* scan = m_scan.get();
        host.startScan = [scan](const QString& folder, SendListScanReports reports) {
            // Cuts the connections of an earlier scan. Without this a second start would also
            // report to the callbacks of the first one.
            QObject::disconnect(scan, nullptr, nullptr, nullptr);
            QObject::connect(scan, &FolderScan::folderEntered, scan, reports.folderEntered);
            QObject::connect(scan, &FolderScan::fileFound, scan, reports.fileFound);
            QObject::connect(scan, &FolderScan::finished, scan, reports.finished);
            // The result tells the window whether a scan has begun. On false no finished report is
            // to be waited for.
            return scan->start(folder, FolderScan::Kind::Encrypted);
        };
        host.stopScan = [scan] { scan->cancel(); };
        // Takes the place of the folder dialog and answers at once, within the call, with the
        // rig's data folder.
        host.pickFolder = [this](QWidget*, const QString&, std::function<void(const QString&)> onFolder) {
            onFolder(m_rig->data);
        };
    }

    QLineEdit* field(const char* name) { return child<QLineEdit>(m_window.get(), name); }
    QToolButton* tool(const char* name) { return child<QToolButton>(m_window.get(), name); }

    // Sends real key presses, so the field's own rules apply to each letter. Text already there is
    // not cleared: "r" followed by "ossi mario" makes one name.
    void type(const char* name, const QString& text)
    {
        QLineEdit* target = field(name);
        target->setFocus();
        QTest::keyClicks(target, text);
    }

    // Fills the fields and calls the save slot directly, without going through the button. The
    // slot therefore runs even when the button is disabled.
    void saveContact(const QString& name, const QString& first, const QString& second = {})
    {
        type("Edit7", name);
        type("EdUno", first);
        if (!second.isEmpty())
            type("Edue", second);
        m_window->Tb1Click();
    }

    // Making a row current in code is not a mouse click, so the click slot is called by hand
    // afterwards. The row must exist in the letter being shown.
    void selectContact(int row)
    {
        QTreeWidget* list = m_window->ContactList();
        list->setCurrentItem(list->topLevelItem(row));
        m_window->Lw2Click();
    }

private slots:
    void initTestCase()
    {
        icons::ensureIconTheme();
        // Expected texts such as "1,500Kb" have a decimal comma; a fixed Italian locale keeps them
        // from depending on the machine's settings.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }

    void init() { m_rig = std::make_unique<ContactsRig>(); }

    // The window goes first, since its callbacks point to the scan and the rig. The rig goes last.
    void cleanup()
    {
        m_window.reset();
        m_scan.reset();
        m_rig.reset();
    }

    void saveWritesTheFixtureBytes()
    {
        open();
        // A small first letter is a capital in the field and selects its tab.
        type("Edit7", QStringLiteral("r"));
        // Tabs count from 0 for A, which makes R number 17.
        QCOMPARE(m_window->Tabs()->currentIndex(), 17);
        type("Edit7", QStringLiteral("ossi mario"));
        QCOMPARE(field("Edit7")->text(), QStringLiteral("ROSSI MARIO"));
        type("EdUno", QStringLiteral("mario@rossi.it"));
        QVERIFY(tool("Tb1")->isEnabled());
        m_window->Tb1Click();
        const QString path = m_rig->contactsFile('r');
        QCOMPARE(plainText(path), kRossi);
        // The file is readable and writable by its owner alone, and its folder open to the owner
        // alone.
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(m_rig->program + QStringLiteral("/Contatti")), 0700);
        // A save empties the form and disables the save button again, while the list already shows
        // the new contact.
        QVERIFY(field("Edit7")->text().isEmpty());
        QVERIFY(!tool("Tb1")->isEnabled());
        QCOMPARE(m_window->ContactList()->topLevelItemCount(), 1);
        // QSKIP leaves the test, so the checks that hold under any key come before it. Just the
        // comparison of raw encoded bytes below needs the fixture's key.
        if (!fixtureKeyMatches())
            QSKIP("the contacts fixtures are encoded with the default key byte 73");
        QCOMPARE(readBytes(path), readBytes(QStringLiteral(TARVONEL_TEST_DATA "/contacts/rossi-mario.lxd")));
    }

    void secondSaveMarksTheOthers()
    {
        open();
        // Saved first, this contact gets "@0" itself; the second save has to change it to "@95"
        // although nobody edited it.
        saveContact(QStringLiteral("RUSSO EVA"), QStringLiteral("eva@russo.it"));
        saveContact(QStringLiteral("ROSSI MARIO"), QStringLiteral("mario@rossi.it"),
                    QStringLiteral("m.rossi@lavoro.it"));
        // In name order; the contact just saved is "@0", the other "@95".
        QCOMPARE(plainText(m_rig->contactsFile('r')),
                 QByteArray("ROSSI MARIO\r\n@0\r\n\tmario@rossi.it\r\n\tm.rossi@lavoro.it\r\n\t\r\n"
                            "RUSSO EVA\r\n@95\r\n\teva@russo.it\r\n\t\r\n\t\r\n"));
    }

    void typedLetterSelectsItsTab_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("tab");
        QTest::newRow("Z") << "Z" << 25;
        QTest::newRow("A from Z") << "A" << 0;
        // The expected 3 is the tab that the test selects before it types, so a digit leaves the
        // choice alone.
        QTest::newRow("7 selects none") << "7" << 3;
    }

    void typedLetterSelectsItsTab()
    {
        QFETCH(QString, typed);
        QFETCH(int, tab);
        QVERIFY(
            writeBytes(m_rig->contactsFile('z'), encodedText("ZANI ZENO\r\n@95\r\n\tzeno@zani.it\r\n\t\r\n\t\r\n")));
        open();
        // Starting from a tab that is neither A nor Z makes both moves visible.
        m_window->Tabs()->setCurrentIndex(3);
        type("Edit7", typed);
        QCOMPARE(m_window->Tabs()->currentIndex(), tab);
        QCOMPARE(field("Edit7")->text(), typed);
        // The cursor must stand behind the typed letter even after the tab has changed, or the
        // next key would go in front of it.
        QCOMPARE(field("Edit7")->cursorPosition(), 1);
        // Z is the one row with a contact file, so there the test can also see that the list was
        // loaded for the new letter.
        if (tab == 25) {
            QCOMPARE(m_window->Letter(), QStringLiteral("z"));
            QCOMPARE(m_window->ContactList()->topLevelItemCount(), 1);
            QCOMPARE(m_window->ContactList()->topLevelItem(0)->text(0), QStringLiteral("ZANI ZENO"));
        }
    }

    void fieldsKeepNoLineBreakOrTab()
    {
        open();
        QLineEdit* name = field("Edit7");
        name->setFocus();
        // A paste goes through the same rules as typing.
        name->insert(QStringLiteral("rossi\tmario\r\n"));
        // Tab, CR and LF are dropped, not replaced by blanks, so the two words close up. In the
        // contact file those characters separate lines and mark addresses.
        QCOMPARE(name->text(), QStringLiteral("ROSSIMARIO"));
        name->clear();
        // A name beginning with "@" is refused whole; in the file such a line holds a contact's
        // number, as in "@0".
        name->insert(QStringLiteral("@rossi"));
        QVERIFY(name->text().isEmpty());
        // Plain Unicode upper-casing would turn "ß" into "SS" and make the name longer. Here it is
        // kept as it is while the letters around it change.
        name->insert(QString::fromUtf8("straße"));
        QCOMPARE(name->text(), QString::fromUtf8("STRAßE"));
    }

    void badAddressWritesNothing_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("no @") << "mario.rossi.it";
        QTest::newRow("two addresses") << "a@x.it,b@y.it";
        QTest::newRow("a query") << "a@x.it?attach=/etc/passwd";
        QTest::newRow("leading -") << "-a@x.it";
    }

    void badAddressWritesNothing()
    {
        QFETCH(QString, second);
        open();
        // The first address is good in each row, so the box and the yellow field can come only
        // from the second.
        saveContact(QStringLiteral("ROSSI MARIO"), QStringLiteral("mario@rossi.it"), second);
        QVERIFY(!QFileInfo::exists(m_rig->contactsFile('r')));
        QCOMPARE(m_rig->boxTexts(), QStringList{kCheckAddresses});
        // Yellow marks the refused field alone, and its text is left in place to be corrected.
        QCOMPARE(field("Edue")->palette().color(QPalette::Base), QColor(255, 255, 0));
        QVERIFY(field("EdUno")->palette().color(QPalette::Base) != QColor(255, 255, 0));
        QCOMPARE(field("Edue")->text(), second);
        // Typing again turns it white.
        type("Edue", QStringLiteral("x"));
        QVERIFY(field("Edue")->palette().color(QPalette::Base) != QColor(255, 255, 0));
    }

    void duplicateQuestion()
    {
        QVERIFY(writeBytes(m_rig->contactsFile('r'), encodedText(kRossi)));
        open();
        type("Edit7", QStringLiteral("R"));
        const QByteArray before = readBytes(m_rig->contactsFile('r'));
        // The rig answers the duplicate question from this list: first No, and further down Yes.
        m_rig->duplicateAnswers = {false};
        saveContact(QStringLiteral("OSSI MARIO"), QStringLiteral("mario@rossi.it"));
        QCOMPARE(m_rig->questions,
                 QStringList{QString::fromUtf8("Attenzione: contatto già presente in archivio. Debbo continuare?")});
        QCOMPARE(readBytes(m_rig->contactsFile('r')), before);
        // After No the form stays filled, which is why the second attempt below is just another
        // click on save.
        QCOMPARE(field("Edit7")->text(), QStringLiteral("ROSSI MARIO"));
        QCOMPARE(m_rig->player.played.size(), 0); // no sound options: silence, but it was asked for
        // Yes stores a second, identical contact.
        m_rig->duplicateAnswers = {true};
        m_window->Tb1Click();
        // The older entry becomes "@95" and keeps its place; the new one follows it with "@0".
        QCOMPARE(plainText(m_rig->contactsFile('r')),
                 QByteArray("ROSSI MARIO\r\n@95\r\n\tmario@rossi.it\r\n\t\r\n\t\r\n") + kRossi);
    }

    void editReplacesTheLoadedContact()
    {
        QVERIFY(
            writeBytes(m_rig->contactsFile('r'), encodedText("ROSSI MARIO\r\n@0\r\n\tmario@rossi.it\r\n\t\r\n\t\r\n"
                                                             "RUSSO EVA\r\n@95\r\n\teva@russo.it\r\n\t\r\n\t\r\n")));
        open();
        m_window->Tabs()->setCurrentIndex(17);
        selectContact(0);
        // Loads the selected contact into the form and remembers it as the one to be replaced by
        // the next save.
        m_window->Tb2Click();
        QCOMPARE(field("Edit7")->text(), QStringLiteral("ROSSI MARIO"));
        field("EdUno")->clear();
        type("EdUno", QStringLiteral("nuovo@rossi.it"));
        // Another contact clicked meanwhile: the edited one is replaced all the same.
        selectContact(1);
        m_window->Tb1Click();
        // Saving an edited contact under its own name does not count as a duplicate, so nothing is
        // asked.
        QCOMPARE(m_rig->questions, QStringList());
        QCOMPARE(plainText(m_rig->contactsFile('r')), QByteArray("ROSSI MARIO\r\n@0\r\n\tnuovo@rossi.it\r\n\t\r\n\t\r\n"
                                                                 "RUSSO EVA\r\n@95\r\n\teva@russo.it\r\n\t\r\n\t\r\n"));
    }

    void deleting()
    {
        // Both contacts start with "@0", so that the change to "@95" in the one that remains can
        // be seen.
        QVERIFY(writeBytes(m_rig->contactsFile('r'), encodedText("ROSSI MARIO\r\n@0\r\n\tmario@rossi.it\r\n\t\r\n\t\r\n"
                                                                 "RUSSO EVA\r\n@0\r\n\teva@russo.it\r\n\t\r\n\t\r\n")));
        open();
        m_window->Tabs()->setCurrentIndex(17);
        selectContact(0);
        m_window->Tb3Click();
        QCOMPARE(m_rig->questions, QStringList{QStringLiteral("Si conferma eliminazione di ROSSI MARIO?")});
        // Every remaining contact is written with "@95".
        QCOMPARE(plainText(m_rig->contactsFile('r')), QByteArray("RUSSO EVA\r\n@95\r\n\teva@russo.it\r\n\t\r\n\t\r\n"));
        // After a delete no contact is selected, and a further delete needs a new choice. Row 0 is
        // then RUSSO EVA.
        QVERIFY(!tool("Tb3")->isEnabled());
        selectContact(0);
        m_window->Tb3Click();
        // The last one takes its file with it.
        QVERIFY(!QFileInfo::exists(m_rig->contactsFile('r')));
        QCOMPARE(m_window->ContactList()->topLevelItemCount(), 0);
    }

    // Without seams of their own, the duplicate and delete questions are message boxes with the program's
    // name as caption and "No" the default, the question's icon for the duplicate, the warning's for the
    // delete; No keeps the file as it was.
    void questionsInTheBoxes()
    {
        QVERIFY(writeBytes(m_rig->contactsFile('r'), encodedText(kRossi)));
        // Emptying the two callbacks makes the window fall back on its own message boxes, which
        // the rig records in the order they were asked.
        open([](AddressBookHost& host) {
            host.confirmDuplicate = {};
            host.confirmDelete = {};
        });
        const QByteArray before = readBytes(m_rig->contactsFile('r'));
        type("Edit7", QStringLiteral("R"));
        saveContact(QStringLiteral("OSSI MARIO"), QStringLiteral("mario@rossi.it"));
        m_window->Tabs()->setCurrentIndex(17);
        selectContact(0);
        m_window->Tb3Click();
        const QString program = QGuiApplication::applicationDisplayName();
        QCOMPARE(m_rig->boxes.asked.size(), qsizetype(2));
        const auto& duplicate = m_rig->boxes.asked.at(0);
        QCOMPARE(duplicate.type, MessageType::Question);
        QCOMPARE(duplicate.caption, program);
        QCOMPARE(duplicate.text, QString::fromUtf8("Attenzione: contatto già presente in archivio. Debbo continuare?"));
        // The preferred answer is the one that Enter would give; 1 stands for No here and for the
        // delete below.
        QCOMPARE(duplicate.preferred, 1);
        const auto& removal = m_rig->boxes.asked.at(1);
        QCOMPARE(removal.type, MessageType::Warning);
        QCOMPARE(removal.caption, program);
        QCOMPARE(removal.text, QStringLiteral("Si conferma eliminazione di ROSSI MARIO?"));
        QCOMPARE(removal.preferred, 1);
        QCOMPARE(readBytes(m_rig->contactsFile('r')), before);
    }

    void failedWriteKeepsTheOldFile()
    {
        const QByteArray two = "ROSSI MARIO\r\n@0\r\n\tmario@rossi.it\r\n\t\r\n\t\r\n"
                               "RUSSO EVA\r\n@95\r\n\teva@russo.it\r\n\t\r\n\t\r\n";
        QVERIFY(writeBytes(m_rig->contactsFile('r'), encodedText(two)));
        open();
        const QByteArray before = readBytes(m_rig->contactsFile('r'));
        // Set after the first file is in place and the window is open, so that just the window's
        // own writes fail.
        m_rig->failWrites = true;
        saveContact(QStringLiteral("RUSSO ADA"), QStringLiteral("ada@russo.it"));
        QCOMPARE(readBytes(m_rig->contactsFile('r')), before);
        QCOMPARE(m_rig->boxTexts(), QStringList{kOperationFailed});
        // The list is what the file holds.
        QCOMPARE(m_window->ContactList()->topLevelItemCount(), 2);
        QCOMPARE(m_window->ContactList()->topLevelItem(0)->text(0), QStringLiteral("ROSSI MARIO"));
        // Hidden files are listed too, so a temporary file left over from the failed write would
        // show up. The letter's own file must be the only one.
        QCOMPARE(QDir(m_rig->program + QStringLiteral("/Contatti")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Utr.lxd")});
        // A failed delete as well.
        selectContact(0);
        // The delete fails at the same write, so the contact has to come back in the list and a
        // second box has to appear.
        m_window->Tb3Click();
        QCOMPARE(readBytes(m_rig->contactsFile('r')), before);
        QCOMPARE(m_window->ContactList()->topLevelItemCount(), 2);
        QCOMPARE(m_rig->boxTexts(), (QStringList{kOperationFailed, kOperationFailed}));
    }

    void unreadableLetterIsNeverRewritten_data()
    {
        QTest::addColumn<QString>("inPlace"); // what lies at the letter's path
        QTest::newRow("I/O error") << "folder";
        QTest::newRow("NUL byte") << "NUL byte";
        QTest::newRow("a FIFO, refused at once") << "FIFO";
    }

    void unreadableLetterIsNeverRewritten()
    {
        QFETCH(QString, inPlace);
        const QString path = m_rig->contactsFile('r');
        const std::string local = QFile::encodeName(path).toStdString();
        // Filled for the NUL row alone, as that is the one case with file contents to compare.
        QByteArray before;
        if (inPlace == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        if (inPlace == QLatin1String("NUL byte")) {
            // The length is given because the text contains a NUL: without it QByteArray would
            // stop there, after 26 bytes, and the file would look like a sound contact.
            QVERIFY(writeBytes(path, encodedText(QByteArray("ROSSI MARIO\r\n@0\r\n\tm@r.it\r\n\0X\r\n", 29))));
            before = readBytes(path);
        }
        if (inPlace == QLatin1String("FIFO")) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            // Opening a FIFO for reading normally blocks until someone opens it for writing, which
            // would freeze the window.
            QCOMPARE(::mkfifo(local.c_str(), 0600), 0);
        }
        // A reader that waited on the FIFO would be released instead of hanging the test.
        const std::optional<FifoUnblocker> unblock =
            inPlace == QLatin1String("FIFO") ? std::optional<FifoUnblocker>(std::in_place, path) : std::nullopt;
        open();
        // The first letter selects the tab and makes the window read the file, which fails. Five
        // letters are typed but just one box may appear.
        type("Edit7", QStringLiteral("ROSSI"));
        QVERIFY(m_window->LetterLocked());
        QCOMPARE(m_rig->boxTexts(), QStringList{kCannotOpenFile});
        type("EdUno", QStringLiteral("mario@rossi.it"));
        QVERIFY(!tool("Tb1")->isEnabled());
        // Calls the slot although its button is disabled, so the slot itself must also refuse to
        // write while the letter is locked.
        m_window->Tb1Click();
        struct stat info
        {
        };
        // lstat looks at the entry itself. A save that put a new file in its place would turn the
        // folder or FIFO into a regular file.
        QCOMPARE(::lstat(local.c_str(), &info), 0);
        if (inPlace == QLatin1String("folder"))
            QVERIFY(S_ISDIR(info.st_mode));
        if (inPlace == QLatin1String("NUL byte"))
            QCOMPARE(readBytes(path), before);
        if (inPlace == QLatin1String("FIFO"))
            QVERIFY(S_ISFIFO(info.st_mode));
    }

    void addressChoice()
    {
        QVERIFY(writeBytes(m_rig->contactsFile('a'),
                           encodedText("ALFA\r\n@0\r\n\tuno@alfa.it\r\n\tdue@alfa.it\r\n\t\r\n")));
        open();
        // The window opens on letter A and takes the first address of the first contact, without a
        // click.
        QCOMPARE(m_window->Recipient(), QStringLiteral("uno@alfa.it"));
        QVERIFY(child<QPushButton>(m_window.get(), "SbUno")->isEnabled());
        QVERIFY(child<QPushButton>(m_window.get(), "Sbdue")->isEnabled());
        // The third address line is empty, so there is nothing for this button to choose.
        QVERIFY(!child<QPushButton>(m_window.get(), "Sbtre")->isEnabled());
        m_window->SbdueClick();
        QCOMPARE(m_window->Recipient(), QStringLiteral("due@alfa.it"));
        QCOMPARE(child<QLabel>(m_window.get(), "Lab_ind")->text(), QStringLiteral("due@alfa.it"));
    }

    void openDialogAndSummary()
    {
        QVERIFY(writeBytes(m_rig->contactsFile('a'), encodedText("ALFA\r\n@0\r\n\tuno@alfa.it\r\n\t\r\n\t\r\n")));
        const QString a = m_rig->data + QStringLiteral("/a.txt.Criptato");
        const QString b = m_rig->data + QStringLiteral("/b.txt.hkj.Criptato");
        const QString card = m_rig->data + QStringLiteral("/c.ovn");
        // 2048 + 2048 bytes make the 4 Kb of the status text; as Mb that is about 0.004, shown as
        // 0,00. The third file, with another ending, is chosen too but must not become a row.
        QVERIFY(sizedFile(a, 2048) && sizedFile(b, 2048) && sizedFile(card, 10));
        m_rig->chosen = {a, card, b};
        open();
        m_window->TbOpenClick();
        QTreeWidget* list = m_window->SendList();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(m_window->StatusText(), QStringLiteral("File selezionati: 2   Dimensione:  4 Kb |  0,00 Mb "));
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral(" "));
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("2Kb"));
        // This column tells whether the file is compressed. For files from the dialog it follows
        // from ".hkj" in the name, so a gets "No" and b "Si".
        QCOMPARE(list->topLevelItem(0)->text(5), QStringLiteral("No"));
        QCOMPARE(list->topLevelItem(1)->text(5), QStringLiteral("Si"));
        QCOMPARE(list->topLevelItem(1)->checkState(0), Qt::Checked);
        QVERIFY(tool("TbInvia")->isEnabled());
        // Untick one: the ticked sum, and the send button stays while one is ticked.
        list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        // The count still covers both rows, while the size covers the ticked one alone: 2048
        // bytes, 2 Kb.
        QCOMPARE(m_window->StatusText(), QStringLiteral("File selezionati: 2   Dimensione:  2 Kb |  0,00 Mb "));
        QVERIFY(tool("TbInvia")->isEnabled());
        // Makes b the current row. The properties button further down acts on the current row, not
        // on the ticks.
        list->setCurrentItem(list->topLevelItem(1));
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QVERIFY(!tool("TbInvia")->isEnabled());
        QVERIFY(!tool("TbNotutti")->isEnabled());
        m_window->TbTuttiClick();
        QVERIFY(tool("TbInvia")->isEnabled());
        m_window->TbdirClick();
        QCOMPARE(m_rig->openedFolders, QStringList{m_rig->data});
        m_window->TbFileClick();
        QCOMPARE(m_rig->properties, QStringList{b});
        // Empties the list and the status text together.
        m_window->TbAnnullaClick();
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(m_window->StatusText().isEmpty());
    }

    void onlyRegularEncryptedFilesAreRows()
    {
        const QString plain = m_rig->data + QStringLiteral("/a.Criptato");
        const QString link = m_rig->data + QStringLiteral("/link.Criptato");
        const QString folder = m_rig->data + QStringLiteral("/cartella.Criptato");
        const QString fifo = m_rig->data + QStringLiteral("/fifo.Criptato");
        // 1536 / 1024 = 1.5, shown with three decimals as "1,500Kb", whereas an even 2048 bytes
        // appear as "2Kb".
        QVERIFY(sizedFile(plain, 1536));
        QVERIFY(QFile::link(plain, link));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        open();
        // The link is refused although it points to a file that is accepted under its own path.
        // Folder, FIFO and missing file are passed over as well, without a box.
        m_window->AddDroppedNames({link, folder, fifo, plain, m_rig->data + QStringLiteral("/missing.Criptato")});
        QTreeWidget* list = m_window->SendList();
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(2), plain);
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("1,500Kb"));
        // Dropped rows: compressed below the threshold of the options (7000 KB).
        QCOMPARE(list->topLevelItem(0)->text(5), QStringLiteral("Si"));
        QCOMPARE(m_rig->boxTexts(), QStringList());
        // The same file dropped again is listed again.
        m_window->AddDroppedNames({plain});
        // The count stays at 1, so a repeated drop does not leave the same path in two rows.
        QCOMPARE(list->topLevelItemCount(), 1);
    }

    void refusedFolderDropStartsNothing()
    {
        int starts = 0;
        open([&](AddressBookHost& host) {
            // Must come first: the real start function is copied just below and wrapped in one
            // that counts its calls.
            withRealScan(host);
            auto real = host.startScan;
            host.startScan = [&starts, real](const QString& folder, SendListScanReports reports) {
                ++starts;
                return real(folder, std::move(reports));
            };
        });
        m_window->AddDroppedNames({QStringLiteral("/")});
        // The folder does reach the scan, which turns it down. The window then has to return to
        // rest, since no finished report will follow to release it.
        QCOMPARE(starts, 1);
        QVERIFY(!m_window->Busy());
        QCOMPARE(m_window->SendList()->topLevelItemCount(), 0);
        QVERIFY(tool("TbOpen")->isEnabled());
        QVERIFY(!tool("TbStop")->isEnabled());
    }

    void folderScan()
    {
        // The send button also needs a letter with contacts, so A gets one.
        QVERIFY(writeBytes(m_rig->contactsFile('a'), encodedText("ALFA\r\n@0\r\n\tuno@alfa.it\r\n\t\r\n\t\r\n")));
        QVERIFY(sizedFile(m_rig->data + QStringLiteral("/sotto/uno.Criptato"), 1024));
        QVERIFY(sizedFile(m_rig->data + QStringLiteral("/sotto/due.hkj.Criptato"), 1024));
        QVERIFY(sizedFile(m_rig->data + QStringLiteral("/sotto/tre.txt"), 1024));
        open([this](AddressBookHost& host) { withRealScan(host); });
        // The spy is set up before the click, as the scan might finish while the click slot is
        // still running.
        QSignalSpy finished(m_window.get(), &TFrmRubrica::ScanFinished);
        m_window->TbCartClick();
        // wait sees only signals that arrive from now on and would time out if the scan were
        // already done; the count covers that case.
        QVERIFY(finished.wait(10000) || finished.count() == 1);
        QTreeWidget* list = m_window->SendList();
        QCOMPARE(list->topLevelItemCount(), 2);
        for (int i = 0; i < 2; ++i) {
            // Rows found by a scan start unticked, unlike those picked in the dialog, so a large
            // folder is not selected by accident.
            QCOMPARE(list->topLevelItem(i)->checkState(0), Qt::Unchecked);
            QCOMPARE(list->topLevelItem(i)->text(0), QString());
        }
        QVERIFY(!tool("TbInvia")->isEnabled());
        QVERIFY(tool("TbTutti")->isEnabled());
        // The chosen folder and its subfolder.
        QVERIFY2(m_window->StatusText().startsWith(QStringLiteral(
                     "Cartelle esaminate durante la scansione: 2   File cifrati individuati: 2  Tempo di "
                     "scansione ")),
                 qPrintable(m_window->StatusText()));
        // Ticking one row of two: the send button, as the letter has contacts.
        list->setCurrentItem(list->topLevelItem(0));
        list->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QVERIFY(tool("TbInvia")->isEnabled());
        QVERIFY(tool("TbNotutti")->isEnabled());
        list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QVERIFY(!tool("TbInvia")->isEnabled());
    }

    void closeRefusedWhileScanning()
    {
        // Keeps the window's own report functions, so that the test decides when the scan ends.
        SendListScanReports held;
        open([&](AddressBookHost& host) {
            host.pickFolder = [this](QWidget*, const QString&, std::function<void(const QString&)> onFolder) {
                onFolder(m_rig->data);
            };
            host.startScan = [&held](const QString&, SendListScanReports reports) {
                held = std::move(reports);
                return true;
            };
        });
        m_window->TbCartClick();
        QVERIFY(m_window->Busy());
        // Neither close nor Escape may shut the window while reports can still come in for it.
        m_window->close();
        QVERIFY(m_window->isVisible());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(m_window->isVisible());
        // The second argument says that the scan was cancelled, which the status text repeats.
        // Only after this report does closing work.
        held.finished(1, true);
        QCOMPARE(m_window->StatusText(), QStringLiteral("Ricerca annullata: "));
        QVERIFY(!m_window->Busy());
        m_window->close();
        QVERIFY(!m_window->isVisible());
    }

    // The send list's "DATA" column shows the program's date format under any locale, as the
    // file-encryption list does.
    void sendListDates_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English") << QLocale(QLocale::English);
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("Italian") << QLocale(QLocale::Italian, QLocale::Italy);
    }
    void sendListDates()
    {
        QFETCH(QLocale, locale);
        // A QLocale built without arguments is the current default, kept here to be put back at
        // the end.
        const QLocale saved;
        QLocale::setDefault(locale);
        const QString a = m_rig->data + QStringLiteral("/a.Criptato");
        QVERIFY(sizedFile(a, 10));
        std::tm local{};
        // tm_year counts from 1900 and tm_mon from 0, so this is 5 January 2027, 02:20:21 local
        // time.
        local.tm_year = 2027 - 1900;
        local.tm_mon = 0;
        local.tm_mday = 5;
        local.tm_hour = 2;
        local.tm_min = 20;
        local.tm_sec = 21;
        // -1 leaves it to mktime to find out whether summer time applies.
        local.tm_isdst = -1;
        const std::time_t when = std::mktime(&local);
        const timespec times[2] = {{when, 0}, {when, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), times, 0), 0);
        m_rig->chosen = {a};
        open();
        m_window->TbOpenClick();
        const QString shown = m_window->SendList()->topLevelItem(0)->text(4);
        // The locale is put back before the comparison, because a failing QCOMPARE leaves the test
        // at once and would carry the changed locale into the next row.
        QLocale::setDefault(saved);
        QCOMPARE(shown, QStringLiteral("05/01/27 02.20.21"));
    }

    void handOverToTheSendWindow()
    {
        QVERIFY(writeBytes(m_rig->contactsFile('a'),
                           encodedText("ALFA\r\n@0\r\n\tuno@alfa.it\r\n\tdue@alfa.it\r\n\t\r\n")));
        const QString a = m_rig->data + QStringLiteral("/a.Criptato");
        const QString b = m_rig->data + QStringLiteral("/b.Criptato");
        QVERIFY(sizedFile(a, 10) && sizedFile(b, 10));
        m_rig->chosen = {a, b};
        open();
        // Picks the second address and, below, unticks the first file, so the send window must
        // show the choices made and not the defaults.
        m_window->SbdueClick();
        m_window->TbOpenClick();
        m_window->SendList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QStringList attachments;
        QString recipient;
        QString contact;
        // Has to be set up before the send button is used: that call stays inside the modal window
        // until it closes, so the code here is what fills in and ends it.
        test::whenModal([&](QWidget* modal) {
            auto* send = qobject_cast<TFrmInvia*>(modal);
            if (!send)
                return;
            // The values are copied out while the send window exists; they are compared after it
            // has closed.
            attachments = send->Attachments();
            recipient = send->RecipientField()->text();
            contact = send->ContactCombo()->currentText();
            send->SbInviaClick();
            send->close();
        });
        m_window->TbInviaClick();
        QCOMPARE(contact, QStringLiteral("ALFA"));
        QCOMPARE(recipient, QStringLiteral("due@alfa.it"));
        QCOMPARE(attachments, QStringList{b});
        // Subject and body were left empty, so the command holds neither option.
        QCOMPARE(m_rig->launched, (QStringList{"--utf8", "--attach", b, "mailto:due@alfa.it"}));
    }

    void layout_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("file");
        QTest::newRow("default font") << 1.0 << "rubrica.png";
        QTest::newRow("1.25x font") << 1.25 << "rubrica-125.png";
    }

    void layout()
    {
        QFETCH(double, scale);
        QFETCH(QString, file);
        QVERIFY(writeBytes(m_rig->contactsFile('a'),
                           encodedText("ALFA ROMEO\r\n@0\r\n\tinfo@alfa.it\r\n\tvendite@alfa.it\r\n\t\r\n"
                                       "ANNA BIANCHI\r\n@95\r\n\tanna@bianchi.it\r\n\t\r\n\t\r\n")));
        QVERIFY(sizedFile(m_rig->data + QStringLiteral("/relazione.pdf.hkj.Criptato"), 123456));
        QVERIFY(sizedFile(m_rig->data + QStringLiteral("/foto.jpg.Criptato"), 2048));
        m_rig->chosen = {m_rig->data + QStringLiteral("/relazione.pdf.hkj.Criptato"),
                         m_rig->data + QStringLiteral("/foto.jpg.Criptato")};
        // The font must be scaled before open, so that the window is laid out with it, and stays
        // scaled until the test ends.
        const test::ScaledApplicationFont font(scale);
        open();
        m_window->TbOpenClick();
        // The picture is saved before the check, so it is there to look at when the layout is at
        // fault.
        QVERIFY(test::saveScreenshot(m_window.get(), file));
        const QStringList faults = test::LayoutCheck().faults(m_window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The book opens at its designed height of 659, so that its buttons stay on a screen 768 pixels
    // high, its lists sharing the room; it grows wider only where its letter tabs need it.
    void designedSize()
    {
        QVERIFY(
            writeBytes(m_rig->contactsFile('a'), encodedText("ALFA ROMEO\r\n@0\r\n\tinfo@alfa.it\r\n\t\r\n\t\r\n")));
        open();
        QCOMPARE(m_window->height(), TFrmRubrica::kHeight);
        // The number is repeated beside the constant, so that changing the constant alone makes
        // the test fail.
        QCOMPARE(m_window->height(), 659);
        // The upper limits use the frame geometry, which includes the title bar and borders, as
        // these take up room on a 1024 by 768 screen too.
        QVERIFY(m_window->width() >= 878 && m_window->frameGeometry().width() <= 1024);
        QVERIFY(m_window->frameGeometry().height() <= 768);
        for (const char* name : {"SbOk", "SbClose", "SbHelp"}) {
            const auto* button = child<QPushButton>(m_window.get(), name);
            // mapTo turns the button's corner into the window's coordinates, whatever panels lie
            // between. A button cut off at an edge fails, not just one wholly outside.
            const QRect place(button->mapTo(m_window.get(), QPoint(0, 0)), button->size());
            QVERIFY2(m_window->rect().contains(place), name);
        }
    }
};

QTEST_MAIN(TestRubrica)
#include "TestRubrica.moc"
