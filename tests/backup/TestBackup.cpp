/*
 * Drives the backup wizard window through its click handlers and named child widgets, then checks
 * the files on disk, the options file and the recorded messages. The tests build a Rig, which owns
 * a temporary program folder and stands in for dialogs, message boxes and sounds; Rig::open packs
 * these into a BackupHost and gives it to a new TFrmBackup. The host's callbacks point back into
 * the rig, so a rig must outlive its windows, and an answer set on it later still reaches a window
 * already open. A typical test fills rig.cards, opens a window, walks to page 3 with toCreatePage3
 * or toExtractPage3, calls SbFineClick and inspects the result. Backups are read back with
 * Python's zipfile module instead of the program's own code, so python3 must be on the path.
 */
#include "backup/Backup.h"
#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"
#include "files/ShellHelpers.h"
#include "files/Staging.h"
#include "appdata/LanguageFakes.h"
#include "ui/Icons.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "ui/NivloEdit.h"
#include "appdata/OptionsFile.h"
#include "appdata/Sounds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace tarvonel;

namespace {

// These texts are compared whole with what the boxes received, so rewording a message in the
// program means changing it here too.
const QString kCannotOpenSelected = QStringLiteral("Impossibile aprire il file selezionato!");
const QString kCannotDecompress = QString::fromUtf8("Attenzione: il file non può essere decompresso!");
const QString kValueRequired = QString::fromUtf8("Attenzione: è necessario digitare un valore!");

// Makes the missing parent folders first, so callers can name a path of any depth. An existing
// file is overwritten. The result is false when the file cannot be opened or the write is short.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing or unreadable file gives an empty array, the same as an empty file. Comparing with
// non-empty bytes therefore also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the entry names sorted by Python, so expected lists are alphabetical whatever the order
// in the archive. testzip reads each entry through to its checksum, which makes a wrong password
// or damaged data end the script with an error. The password is encoded as Windows-1252.
QStringList zipNames(const QString& archive, const QString& password = {})
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                             QStringLiteral("import sys, zipfile\n"
                                                            "z = zipfile.ZipFile(sys.argv[1])\n"
                                                            "z.setpassword(sys.argv[2].encode('cp1252'))\n"
                                                            "assert z.testzip() is None\n"
                                                            "print('\\n'.join(sorted(z.namelist())))\n"),
                                             archive, password});
    // A timeout, a python3 that does not start and a script error all give the same marker list,
    // which no list of real card names can equal.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {QStringLiteral("not a zip archive")};
    // print ends its output with a newline; skipping empty parts keeps that from adding an empty
    // name.
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Looks the widget up by object name at any depth and returns null when no child of type T has
// that name. Callers use the result unchecked, so an object name changed in the window must be
// changed here too.
template <class T> T* child(const QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

// A program folder with its options file, its cards, its message boxes and the wizard's seams.
void toCreatePage3(TFrmBackup& window, const QString& path);

// Members are initialised in the order they are declared and each builds on earlier ones: base
// needs tmp, program needs base, options needs program, and messages needs language, boxes and
// sounds. Keep that order when adding fields. The callbacks made by host() hold the rig's address,
// so it must not move while a window is open.
struct Rig
{
    QTemporaryDir tmp;
    // Symbolic links in the temporary path are resolved here, once, so the paths built from base
    // are already in canonical form when tests compare them as text.
    QString base = QFileInfo(tmp.path()).canonicalFilePath();
    QString program = base + QStringLiteral("/Tarvonel");
    QString home = base + QStringLiteral("/casa");
    OptionsFile options{program};
    LanguageTable language;
    testing::FakeOptions soundOptions;
    testing::FakeSoundPlayer player;
    testing::FakeMessageBoxes boxes;
    EventSounds sounds{soundOptions.reader(), player};
    StandardMessages messages{language, boxes, sounds};

    QStringList cards;   // what the card dialog gives
    QString archivePick; // what the archive dialog gives
    // Holds either no value, an empty string or a path. The first two differ: browseAndDrop sets
    // an empty string and expects a beep.
    std::optional<QString> folderPick;
    // Used up from the front, one for each question.
    QList<backup::ReplaceAnswer> answers;
    // File names without their folders, in the order the questions came.
    QStringList asked;
    QStringList warnings;
    QString openCard;
    int modalBegins = 0;
    int modalEnds = 0;
    int beeps = 0;

    // Creating Schede also creates the program folder above it, so both exist before ensureExists
    // deals with the options file.
    Rig()
    {
        QDir().mkpath(program + QStringLiteral("/Schede"));
        QDir().mkpath(home);
        (void)options.ensureExists();
    }

    // Builds a new host on each call, so open() can change a callback for one window and leave the
    // others alone. The callbacks read the rig's fields when they are called, not when the host is
    // made.
    BackupHost host()
    {
        BackupHost h{program, options, language, messages};
        h.beginModalDialog = [this] { ++modalBegins; };
        h.endModalDialog = [this] { ++modalEnds; };
        h.openCardPath = [this] { return openCard; };
        // Encoded once and captured by value, so the callback below does not depend on the rig.
        const std::string temp = QFile::encodeName(program + QStringLiteral("/Temp")).toStdString();
        // Makes a staging folder under the program's Temp folder. A null result tells the wizard
        // that none could be made.
        h.makeStagingFolder = [temp](std::string& error) -> backup::StagingFolder {
            std::optional<RowStaging> made = RowStaging::make(temp, error);
            if (!made)
                return nullptr;
            auto holder = std::make_shared<RowStaging>(std::move(*made));
            // The returned pointer leads to the path but shares ownership of the whole RowStaging.
            // The staging object therefore lives until the last copy of the pointer is gone, and
            // the path stays valid that long.
            return backup::StagingFolder(holder, &holder->path());
        };
        // Lists the dropped names in the order TDropFiles gives them; browseAndDrop depends on
        // that order, since the last file wins.
        h.droppedFiles = [](const QMimeData* data) {
            const TDropFiles drop(data);
            QStringList names;
            for (int i = 0; i < drop.GetCount(); ++i)
                names << drop.GetFileName(i);
            return names;
        };
        h.showWarning = [this](const QString& text) { warnings << text; };
        h.homeFolder = home;
        h.chooseCards = [this](QWidget*, const QString&, const QString&, const QString&) { return cards; };
        h.chooseArchive = [this](QWidget*, const QString&, const QString&, bool) { return archivePick; };
        h.chooseFolder = [this](QWidget*) { return folderPick; };
        h.askReplace = [this](QWidget*, const QString& existing) {
            asked << QFileInfo(existing).fileName();
            // With no answer left the reply is No, so a test that sets none keeps the existing
            // cards, and the question is still recorded in asked.
            return answers.isEmpty() ? backup::ReplaceAnswer::No : answers.takeFirst();
        };
        h.beep = [this] { ++beeps; };
        return h;
    }

    // The path is relative to base, not to the program folder: "Schede/Banca.ovn" lands beside the
    // program's own Schede folder, not in it. A failed write gives an empty string in place of the
    // path.
    QString card(const QString& relative, const QByteArray& bytes)
    {
        const QString path = base + QLatin1Char('/') + relative;
        return writeFile(path, bytes) ? path : QString();
    }

    // n counts from 0 and matches the index in optionLines(). The file is loaded again first, so
    // lines that a window has saved in the meantime are kept.
    bool setOption(int n, const QString& text)
    {
        return options.load() && options.replaceLine(n, text) && options.save();
    }
    QByteArray optionsBytes() const { return readFile(program + QStringLiteral("/Tarvonel.ini")); }
    // Returns the raw bytes of each line without its line ending. For example "a\r\nb\r\n" splits
    // into "a\r", "b\r" and an empty piece; the empty piece is dropped and one byte is cut from
    // the others, which leaves "a" and "b".
    QList<QByteArray> optionLines() const
    {
        QList<QByteArray> lines = optionsBytes().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QByteArray& line : lines)
            line.chop(1);
        return lines;
    }

    // Texts of the plain message boxes so far, oldest first. The list grows over the life of the
    // rig. Questions are kept apart, in boxes.asked.
    QStringList shown() const
    {
        QStringList texts;
        for (const auto& box : boxes.shown)
            texts << box.text;
        return texts;
    }

    // `adjust` changes the seams first.
    std::unique_ptr<TFrmBackup> open(const std::function<void(BackupHost&)>& adjust = {})
    {
        // The change has to come before the host is moved into the window, because afterwards the
        // test no longer holds it. Clearing a callback here makes the wizard fall back on the
        // message boxes.
        BackupHost h = host();
        if (adjust)
            adjust(h);
        // The caller owns the window, and finishing or cancelling only hides it. Tests can
        // therefore still read its result, page and compressor afterwards.
        auto window = std::make_unique<TFrmBackup>(std::move(h));
        window->show();
        return window;
    }

    // An archive "Copia.zip" of the three cards Banca, Lavoro and Casa, under the password "chiave".
    QString threeCardArchive()
    {
        // The contents begin with "nuova" or "nuovo" so that a restored card can be told from an
        // older one already in the target folder. rig.cards stays filled after the call.
        cards = {card(QStringLiteral("Origine/Banca.ovn"), "nuova banca"),
                 card(QStringLiteral("Origine/Lavoro.ovn"), "nuovo lavoro"),
                 card(QStringLiteral("Origine/Casa.ovn"), "nuova casa")};
        auto maker = open();
        toCreatePage3(*maker, base + QStringLiteral("/Copia"));
        child<QCheckBox>(maker.get(), "Cb1")->click(); // plain mode
        maker->PasswordField()->SetPlainText("chiave");
        maker->SbFineClick();
        return base + QStringLiteral("/Copia.zip");
    }
};

// Page 1 in create mode, the cards chosen, the path set, on to page 3.
void toCreatePage3(TFrmBackup& window, const QString& path)
{
    // In create mode the first click asks for the cards and leaves page 1 only if some were
    // chosen, so rig.cards must be filled beforehand. A null path keeps the name the wizard
    // proposes; an empty one that is not null would be typed in and hold the wizard on page 2.
    window.SbAvanClick();
    if (!path.isNull())
        window.ArchivePath()->setEditText(path);
    window.SbAvanClick();
}

// Extract mode has to be chosen before the first click, since in create mode that click would open
// the card dialog.
void toExtractPage3(TFrmBackup& window, const QString& archive)
{
    child<QRadioButton>(&window, "Rb2")->setChecked(true);
    window.SbAvanClick();
    window.ArchivePath()->setEditText(archive);
    window.SbAvanClick();
}

} // namespace

// Qt Test runs the private slots in order of declaration and feeds each test from the slot of the
// same name ending in _data, if there is one. No rig is shared between tests, so each can run
// alone.
class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the icon theme is in place before a window is created.
    void initTestCase() { icons::ensureIconTheme(); }
    void pagesAndDefaultName();
    void backUpTwoCards();
    void extensionChoice();
    void levelOption_data();
    void levelOption();
    void nivloOptions();
    void optionLinesAfterHide_data();
    void optionLinesAfterHide();
    void recentList();
    void pathNotListed_data();
    void pathNotListed();
    void sameNameAndDotNamedCards();
    void browseAndDrop();
    void restore();
    void restoreRefusals();
    void replaceQuestionInTheBoxes_data();
    void replaceQuestionInTheBoxes();
    void warningInTheBoxes();
    void layout_data();
    void layout();
};

// Walks the pages forward and back without writing an archive, checking the buttons and the path
// on the way.
void TestBackup::pagesAndDefaultName()
{
    Rig rig;
    auto window = rig.open();
    // Opening the window reports one modal begin; the matching end is checked after the cancel at
    // the bottom of this test.
    QCOMPARE(rig.modalBegins, 1);
    QCOMPARE(window->CurrentPage(), 1);
    QVERIFY(window->CreateMode());
    QVERIFY(child<QLabel>(window.get(), "Lab_info")
                ->text()
                .startsWith(QStringLiteral(
                    "Benvenuti nella procedura guidata di Tarvonel Backup Wizard.\nSelezionare l'azione")));
    // No card chosen: the wizard stays on page 1.
    window->SbAvanClick();
    QCOMPARE(window->CurrentPage(), 1);
    // The proposed archive name is that of the folder holding the card:
    // Cassaforte/Schede/Banca.ovn gives "Schede".
    rig.cards = {rig.card(QStringLiteral("Cassaforte/Schede/Banca.ovn"), "banca")};
    window->SbAvanClick();
    QCOMPARE(window->CurrentPage(), 2);
    QCOMPARE(window->ArchivePath()->currentText(), QStringLiteral("Schede"));
    // An empty path goes nowhere.
    window->ArchivePath()->setEditText(QString());
    window->SbAvanClick();
    QCOMPARE(window->CurrentPage(), 2);
    // A relative path is taken from the home folder and gets the extension of the chosen type, so
    // "Archivi/Copia" becomes "/Archivi/Copia.zip" under rig.home.
    window->ArchivePath()->setEditText(QStringLiteral("Archivi/Copia"));
    window->SbAvanClick();
    QCOMPARE(window->CurrentPage(), 3);
    QVERIFY(!child<QPushButton>(window.get(), "SbAvan")->isVisible());
    QVERIFY(child<QPushButton>(window.get(), "SbFine")->isVisible());
    // The relative path is shown in full before anything is written.
    QCOMPARE(window->ArchiveFile(), rig.home + QStringLiteral("/Archivi/Copia.zip"));
    QCOMPARE(child<QLineEdit>(window.get(), "Lab_archive")->text(), rig.home + QStringLiteral("/Archivi/Copia.zip"));
    window->SbIndClick();
    QCOMPARE(window->CurrentPage(), 2);
    // Going back leaves the full path in the box but without ".zip", so the extension is not added
    // twice on the next step forward.
    QCOMPARE(window->ArchivePath()->currentText(), rig.home + QStringLiteral("/Archivi/Copia"));
    QVERIFY(child<QPushButton>(window.get(), "SbAvan")->isVisible());
    window->SbIndClick();
    QCOMPARE(window->CurrentPage(), 1);
    window->SbAnClick();
    QVERIFY(!window->isVisible());
    QCOMPARE(rig.modalEnds, 1);
}

// The plain success case with two cards from different folders, which end up side by side in the
// archive under their bare names.
void TestBackup::backUpTwoCards()
{
    Rig rig;
    const QString banca = rig.card(QStringLiteral("Schede/Banca.ovn"), QByteArray("banca").repeated(500));
    const QString lavoro = rig.card(QStringLiteral("Ufficio/Lavoro.ovn"), QByteArray("lavoro").repeated(500));
    // A file the wizard did not create. It must survive, which shows that the clean-up of Temp
    // removes the wizard's own staging and nothing else.
    QVERIFY(writeFile(rig.program + QStringLiteral("/Temp/estraneo.txt"), "non mio"));
    rig.cards = {banca, lavoro};
    auto window = rig.open();
    toCreatePage3(*window, rig.base + QStringLiteral("/Copia"));
    window->PasswordField()->SetPlainText("segreta");
    window->SbFineClick();
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Accepted));
    QCOMPARE(rig.shown(), QStringList());
    const QString archive = rig.base + QStringLiteral("/Copia.zip");
    QCOMPARE(zipNames(archive, QStringLiteral("segreta")), (QStringList{"Banca.ovn", "Lavoro.ovn"}));
    // The marker means a refused password here and not a missing python3, because the line before
    // has just read the same archive.
    QCOMPARE(zipNames(archive, QStringLiteral("altra")), QStringList{QStringLiteral("not a zip archive")});
    QCOMPARE(
        QDir(rig.program + QStringLiteral("/Temp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
        QStringList{QStringLiteral("estraneo.txt")});
    // A fresh options file has 118 lines, at indexes 0 to 117. The archive paths follow from index
    // 118, so mid(118) is the recent list alone.
    QCOMPARE(rig.optionLines().mid(118), QList<QByteArray>{QFile::encodeName(archive)});
}

void TestBackup::extensionChoice()
{
    Rig rig;
    rig.cards = {rig.card(QStringLiteral("Schede/Banca.ovn"), "banca")};
    auto window = rig.open();
    // A typed extension counts as part of the name, and the chosen one is added after it:
    // "Copia.zip" with Rbarj gives "Copia.zip.arj".
    toCreatePage3(*window, rig.base + QStringLiteral("/Copia.zip"));
    child<QRadioButton>(window.get(), "Rbarj")->setChecked(true);
    QCOMPARE(window->ArchiveFile(), rig.base + QStringLiteral("/Copia.zip.arj"));
    window->SbFineClick();
    QVERIFY(!window->isVisible());
    // "RAR" names the archive ".arj"; its content is ZIP.
    QCOMPARE(zipNames(rig.base + QStringLiteral("/Copia.zip.arj")), QStringList{QStringLiteral("Banca.ovn")});
    QVERIFY(!QFileInfo::exists(rig.base + QStringLiteral("/Copia.zip.zip")));
    QCOMPARE(rig.optionLines().value(99), QByteArray("TarvoBackupFileExtensionZip = False"));
    // The next opening lists it and starts with "RAR".
    auto next = rig.open();
    QCOMPARE(next->ArchivePath()->count(), 1);
    QCOMPARE(next->ArchivePath()->itemText(0), rig.base + QStringLiteral("/Copia.zip.arj"));
    QVERIFY(child<QRadioButton>(next.get(), "Rbarj")->isChecked());
}

// Maps the option's value to the label shown and the compressor's mode. The leading space belongs
// to the label. A number without a label, such as 7, shows an empty text and works with mode 1,
// while a value that is not a number behaves like 0.
void TestBackup::levelOption_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::newRow("0") << "0"
                       << " Massimo" << 9;
    QTest::newRow("1") << "1"
                       << " Veloce" << 1;
    QTest::newRow("2") << "2"
                       << " Normale" << 6;
    QTest::newRow("3") << "3"
                       << " Nessuno" << 0;
    QTest::newRow("7") << "7"
                       << "" << 1;
    QTest::newRow("not a number") << "alto"
                                  << " Massimo" << 9;
}

void TestBackup::levelOption()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(int, mode);
    Rig rig;
    // Set before the window opens, because the label is checked straight after opening.
    QVERIFY(rig.setOption(98, QStringLiteral("TarvoBackupCompressionLevelAlgorithm = ") + value));
    rig.cards = {rig.card(QStringLiteral("Schede/Banca.ovn"), QByteArray("banca popolare ").repeated(400))};
    auto window = rig.open();
    QCOMPARE(window->LevelText(), text);
    toCreatePage3(*window, rig.base + QStringLiteral("/Livello"));
    window->SbFineClick();
    QVERIFY(!window->isVisible());
    // Read after the backup is done, so it is the mode left in the compressor by a real run.
    QCOMPARE(int(window->ZipCompressor().CompressionMode()), mode);
}

// With the option at index 45 set to False, the check box is disabled and unchecked and the
// password field is no longer masked; by default the box is enabled and the field masked.
void TestBackup::nivloOptions()
{
    Rig rig;
    auto window = rig.open();
    QVERIFY(child<QCheckBox>(window.get(), "Cb1")->isEnabled());
    QVERIFY(window->PasswordField()->IsMasked());
    // Hiding a window writes to the options file. Closing it first lets setOption load that result
    // and change it, instead of the two writes crossing.
    window->close();
    QVERIFY(rig.setOption(45, QStringLiteral("TarvoNivloAlgorithmControl = False")));
    auto locked = rig.open();
    QVERIFY(!child<QCheckBox>(locked.get(), "Cb1")->isEnabled());
    QVERIFY(!child<QCheckBox>(locked.get(), "Cb1")->isChecked());
    QVERIFY(!locked->PasswordField()->IsMasked());
}

// zip and nivlo are the state to reach in the window, cancel is the way it gets hidden, and the
// last two columns are the exact lines expected at indexes 99 and 100.
void TestBackup::optionLinesAfterHide_data()
{
    QTest::addColumn<bool>("zip");
    QTest::addColumn<bool>("nivlo");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QByteArray>("line99");
    QTest::addColumn<QByteArray>("line100");
    QTest::newRow("rar, plain, cancel") << false << false << true << QByteArray("TarvoBackupFileExtensionZip = False")
                                        << QByteArray("TarvoBackupNivloAlgorithmActive = False");
    QTest::newRow("zip, plain, hide") << true << false << false << QByteArray("TarvoBackupFileExtensionZip = True")
                                      << QByteArray("TarvoBackupNivloAlgorithmActive = False");
    QTest::newRow("rar, nivlo, hide") << false << true << false << QByteArray("TarvoBackupFileExtensionZip = False")
                                      << QByteArray("TarvoBackupNivloAlgorithmActive = True");
}

// Lines 99 and 100 are written at every hide, "A&nnulla" included; every other line stays as it was.
void TestBackup::optionLinesAfterHide()
{
    QFETCH(bool, zip);
    QFETCH(bool, nivlo);
    QFETCH(bool, cancel);
    QFETCH(QByteArray, line99);
    QFETCH(QByteArray, line100);
    Rig rig;
    // Starts from the opposite of the wanted state, so the single click below lands on it. For
    // nivlo true the file says False, the click checks the box, and index 100 must then read True.
    QVERIFY(rig.setOption(100, QStringLiteral("TarvoBackupNivloAlgorithmActive = ") +
                                   (nivlo ? QStringLiteral("False") : QStringLiteral("True"))));
    // Taken after the option is set and before the window opens, so a change the window makes to
    // another line shows up in the comparison.
    QList<QByteArray> before = rig.optionLines();
    auto window = rig.open();
    child<QRadioButton>(window.get(), zip ? "Rbzip" : "Rbarj")->setChecked(true);
    QCheckBox* toggle = child<QCheckBox>(window.get(), "Cb1");
    toggle->click();
    QCOMPARE(toggle->isChecked(), nivlo);
    QCOMPARE(window->PasswordField()->IsMasked(), nivlo);
    if (cancel)
        window->SbAnClick();
    else
        window->hide();
    before[99] = line99;
    before[100] = line100;
    // Joins the lines with CR LF again and compares the whole file, which also catches changed
    // line endings and added or lost lines.
    QByteArray expected;
    for (const QByteArray& line : before)
        expected += line + "\r\n";
    QCOMPARE(rig.optionsBytes(), expected);
}

// A path is listed once, compared without case; "RECENT" lines stay; missing archives leave the list.
void TestBackup::recentList()
{
    Rig rig;
    // Loaded before appending, so the two new lines follow the 118 standard ones. The first
    // carries the "RECENT" prefix, the second is a bare path to an archive that does not exist.
    QVERIFY(rig.options.load());
    QVERIFY(rig.options.appendLine(QStringLiteral("RECENT archivio sparito.zip")));
    QVERIFY(rig.options.appendLine(rig.base + QStringLiteral("/Sparito.zip")));
    QVERIFY(rig.options.save());
    rig.cards = {rig.card(QStringLiteral("Schede/Banca.ovn"), "banca")};
    auto first = rig.open();
    // Neither line is offered: the prefixed one is not a path for the list, and the other archive
    // is missing.
    QCOMPARE(first->ArchivePath()->count(), 0);
    toCreatePage3(*first, rig.base + QStringLiteral("/Copia"));
    first->SbFineClick();
    QVERIFY(!first->isVisible());
    auto second = rig.open();
    QCOMPARE(second->ArchivePath()->count(), 1);
    // The same path in capitals. On a case-sensitive file system this writes a second archive, yet
    // the list must not grow.
    toCreatePage3(*second, rig.base + QStringLiteral("/COPIA"));
    QCOMPARE(second->ArchiveFile(), rig.base + QStringLiteral("/COPIA.zip"));
    second->SbFineClick();
    QVERIFY(!second->isVisible());
    // The spelling listed first stays, "Copia.zip" and not "COPIA.zip". The bare path to the
    // missing archive is gone, while the "RECENT" line is still there.
    QCOMPARE(
        rig.optionLines().mid(118),
        (QList<QByteArray>{"RECENT archivio sparito.zip", QFile::encodeName(rig.base + QStringLiteral("/Copia.zip"))}));
}

// Names that the options file cannot hold: a line feed would split the entry into two lines, and
// letters such as "Ł" do not exist in Windows-1252.
void TestBackup::pathNotListed_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("line feed") << QStringLiteral("Co\npia");
    QTest::newRow("not Windows-1252") << QString::fromUtf8("Łódź");
}

// Such a path is archived all the same; it only stays out of the list, and the options still save.
void TestBackup::pathNotListed()
{
    QFETCH(QString, name);
    Rig rig;
    rig.cards = {rig.card(QStringLiteral("Schede/Banca.ovn"), "banca")};
    // Serves only to keep the path at hand. It reaches the wizard through DropFiles, and no
    // archive dialog is opened.
    rig.archivePick = rig.base + QLatin1Char('/') + name;
    auto window = rig.open();
    window->SbAvanClick();
    window->DropFiles({rig.archivePick});
    window->SbAvanClick();
    // A fresh options file starts with zip, so finding False at index 99 at the end proves that
    // the options were saved even though the path was left out.
    child<QRadioButton>(window.get(), "Rbarj")->setChecked(true);
    window->SbFineClick();
    QVERIFY(!window->isVisible());
    QCOMPARE(zipNames(rig.archivePick + QStringLiteral(".arj")), QStringList{QStringLiteral("Banca.ovn")});
    QCOMPARE(rig.optionLines().size(), 118);
    QCOMPARE(rig.optionLines().value(99), QByteArray("TarvoBackupFileExtensionZip = False"));
}

void TestBackup::sameNameAndDotNamedCards()
{
    Rig rig;
    const QString banca = rig.card(QStringLiteral("Schede/Banca.ovn"), "banca");
    const QString altra = rig.card(QStringLiteral("Altre/BANCA.ovn"), "altra banca");
    // Card names are compared without case, since the archive stores bare names. The first
    // Banca.ovn is kept and BANCA.ovn is dropped with a warning. The repeated path at the end is
    // dropped without being named.
    rig.cards = {banca, altra, banca};
    auto window = rig.open();
    window->SbAvanClick();
    QCOMPARE(window->ChosenCards(), QStringList{banca});
    QCOMPARE(rig.warnings.size(), 1);
    QVERIFY(rig.warnings[0].endsWith(QLatin1Char('\n') + altra));
    window->close();

    // A dot-named card: an error naming it, no archive, the wizard stays on page 3.
    Rig dot;
    // One good card and one dot-named card: the bad one stops the whole backup, not just its own
    // entry.
    dot.cards = {dot.card(QStringLiteral("Schede/Banca.ovn"), "banca"),
                 dot.card(QStringLiteral("Schede/.Nascosta.ovn"), "x")};
    auto second = dot.open();
    toCreatePage3(*second, dot.base + QStringLiteral("/Copia"));
    second->SbFineClick();
    QVERIFY(second->isVisible());
    QCOMPARE(second->CurrentPage(), 3);
    QCOMPARE(dot.warnings.size(), 1);
    QVERIFY(dot.warnings[0].endsWith(QStringLiteral("\n.Nascosta.ovn")));
    QVERIFY(!QFileInfo::exists(dot.base + QStringLiteral("/Copia.zip")));
    // Still 118 lines, so a failed backup adds nothing to the recent list.
    QCOMPARE(dot.optionLines().size(), 118);
    // An archive that cannot be written: the standard message, still on page 3.
    child<QRadioButton>(second.get(), "Rbzip")->setChecked(true);
    second->SbIndClick();
    // The folder "manca" does not exist and the wizard does not create it, so the archive cannot
    // be opened for writing.
    second->ArchivePath()->setEditText(dot.base + QStringLiteral("/manca/Copia"));
    second->SbAvanClick();
    second->SbFineClick();
    // This is the single box shown on this rig, which also confirms that the dot-name error went
    // to the warning callback and not to a message box.
    QCOMPARE(dot.shown(), QStringList{kCannotOpenSelected});
    QCOMPARE(second->CurrentPage(), 3);
}

// Covers the ways to fill the path and the folder without typing: the browse button in both modes,
// a drop on the window and the folder button.
void TestBackup::browseAndDrop()
{
    Rig rig;
    rig.cards = {rig.card(QStringLiteral("Schede/Banca.ovn"), "banca")};
    auto window = rig.open();
    window->SbAvanClick();
    // Create mode: the folder of the file chosen, with the bare name the path held.
    window->ArchivePath()->setEditText(QStringLiteral("Mia copia"));
    // In create mode only the folder of the picked file counts: "/Dischi/qualsiasi.txt" together
    // with "Mia copia" gives "/Dischi/Mia copia".
    rig.archivePick = rig.base + QStringLiteral("/Dischi/qualsiasi.txt");
    window->SbdirClick();
    QCOMPARE(window->ArchivePath()->currentText(), rig.base + QStringLiteral("/Dischi/Mia copia"));
    // The box now holds a full path. Browsing again keeps just its last part, so the folder is not
    // put in front twice.
    window->SbdirClick();
    QCOMPARE(window->ArchivePath()->currentText(), rig.base + QStringLiteral("/Dischi/Mia copia"));
    // A drop: the last file dropped.
    QMimeData data;
    // Three entries with a web address in the middle, so the expected "/c.zip" is both the last
    // entry and a local file. The data lives on the stack and must outlast both events below,
    // which hold only a pointer to it.
    data.setUrls({QUrl::fromLocalFile(rig.base + QStringLiteral("/a.zip")),
                  QUrl(QStringLiteral("https://esempio.it/b")),
                  QUrl::fromLocalFile(rig.base + QStringLiteral("/c.zip"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    QCOMPARE(window->ArchivePath()->currentText(), rig.base + QStringLiteral("/c.zip"));
    window->close();

    // Extract mode: the archive chosen as it is; the folder button fills the folder, or beeps.
    auto extract = rig.open();
    child<QRadioButton>(extract.get(), "Rb2")->setChecked(true);
    extract->SbAvanClick();
    rig.archivePick = rig.base + QStringLiteral("/Dischi/copia.arj");
    extract->SbdirClick();
    QCOMPARE(extract->ArchivePath()->currentText(), rig.archivePick);
    extract->SbAvanClick();
    // The folder proposed for a restore is the program's own Schede folder.
    QCOMPARE(extract->ExtractFolder()->text(), rig.program + QStringLiteral("/Schede"));
    rig.folderPick = rig.base + QStringLiteral("/Ripristino");
    extract->SbSfoClick();
    QCOMPARE(extract->ExtractFolder()->text(), rig.base + QStringLiteral("/Ripristino"));
    // An empty string inside the optional is an answer, unlike no value at all. The wizard beeps
    // and keeps the folder it had.
    rig.folderPick = QString();
    extract->SbSfoClick();
    QCOMPARE(rig.beeps, 1);
    QCOMPARE(extract->ExtractFolder()->text(), rig.base + QStringLiteral("/Ripristino"));
}

// One archive is restored twice into a folder that holds an open card, Banca, and an older one,
// Lavoro, but no Casa. The first try has a wrong password, the second the right one.
void TestBackup::restore()
{
    Rig rig;
    const QString banca = rig.card(QStringLiteral("Origine/Banca.ovn"), "nuova banca");
    const QString lavoro = rig.card(QStringLiteral("Origine/Lavoro.ovn"), "nuovo lavoro");
    const QString casa = rig.card(QStringLiteral("Origine/Casa.ovn"), "nuova casa");
    rig.cards = {banca, lavoro, casa};
    auto maker = rig.open();
    toCreatePage3(*maker, rig.base + QStringLiteral("/Copia"));
    child<QCheckBox>(maker.get(), "Cb1")->click(); // plain mode
    maker->PasswordField()->SetPlainText("chiave");
    maker->SbFineClick();
    QVERIFY(!maker->isVisible());
    const QString archive = rig.base + QStringLiteral("/Copia.zip");

    const QString target = rig.program + QStringLiteral("/Schede");
    QVERIFY(writeFile(target + QStringLiteral("/Banca.ovn"), "banca aperta"));
    QVERIFY(writeFile(target + QStringLiteral("/Lavoro.ovn"), "vecchio lavoro"));
    rig.openCard = target + QStringLiteral("/Banca.ovn");

    // A wrong password: the message, nothing replaced, the wizard stays.
    auto wrong = rig.open();
    toExtractPage3(*wrong, archive);
    wrong->PasswordField()->SetPlainText("sbagliata");
    wrong->SbFineClick();
    QCOMPARE(rig.shown(), QStringList{kCannotDecompress});
    QVERIFY(wrong->isVisible());
    // No question was asked, so the password is tested before the wizard turns to the cards
    // already there.
    QCOMPARE(rig.asked, QStringList());
    QCOMPARE(readFile(target + QStringLiteral("/Lavoro.ovn")), QByteArray("vecchio lavoro"));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/Casa.ovn")));

    // The right one: asked about the existing card that is not open, the open card kept.
    wrong->PasswordField()->SetPlainText("chiave");
    // One answer is enough for three cards: Banca is open and skipped without a question, Lavoro
    // exists and is asked about, and Casa is new.
    rig.answers = {backup::ReplaceAnswer::Yes};
    wrong->SbFineClick();
    QVERIFY(!wrong->isVisible());
    QCOMPARE(rig.asked, QStringList{QStringLiteral("Lavoro.ovn")});
    QCOMPARE(readFile(target + QStringLiteral("/Lavoro.ovn")), QByteArray("nuovo lavoro"));
    QCOMPARE(readFile(target + QStringLiteral("/Casa.ovn")), QByteArray("nuova casa"));
    QCOMPARE(readFile(target + QStringLiteral("/Banca.ovn")), QByteArray("banca aperta"));
    QCOMPARE(rig.warnings.size(), 1);
    QVERIFY(rig.warnings[0].endsWith(QLatin1Char('\n') + rig.openCard));
}

// The refusals follow one another in a single window, so each also shows that the wizard can be
// used again after the one before. rig.shown() keeps growing, from one message to four.
void TestBackup::restoreRefusals()
{
    Rig rig;
    rig.cards = {rig.card(QStringLiteral("Origine/Banca.ovn"), "banca")};
    auto maker = rig.open();
    toCreatePage3(*maker, rig.base + QStringLiteral("/Copia"));
    maker->SbFineClick();
    auto window = rig.open();
    toExtractPage3(*window, rig.base + QStringLiteral("/Copia.zip"));
    window->ExtractFolder()->clear();
    window->SbFineClick();
    QCOMPARE(rig.shown(), QStringList{kValueRequired});
    // The target folder must already exist. The wizard refuses a missing one and does not create
    // it, as the check on "manca" confirms.
    window->ExtractFolder()->setText(rig.base + QStringLiteral("/manca"));
    window->SbFineClick();
    QCOMPARE(rig.shown(), (QStringList{kValueRequired, kCannotDecompress}));
    QVERIFY(window->isVisible());
    QVERIFY(!QFileInfo::exists(rig.base + QStringLiteral("/manca")));
    // A missing archive.
    window->SbIndClick();
    window->ArchivePath()->setEditText(rig.base + QStringLiteral("/Altra.zip"));
    window->SbAvanClick();
    // A folder that exists, so that the missing archive is the one reason left for the message.
    window->ExtractFolder()->setText(rig.base);
    window->SbFineClick();
    QCOMPARE(rig.shown().size(), 3);
    QCOMPARE(rig.shown().last(), kCannotDecompress);
    // An archive of another writer with two entries of one name: refused with the same message, nothing written.
    window->SbIndClick();
    // TARVONEL_TEST_DATA must be defined by the build as a string literal, since it is joined to
    // the rest of the path at compile time.
    window->ArchivePath()->setEditText(QStringLiteral(TARVONEL_TEST_DATA "/backup/duplicate-cards.zip"));
    window->SbAvanClick();
    // A new, empty folder lets the last check show that nothing was written; hidden files are
    // listed as well, so leftovers with a dot name would count.
    const QString target = rig.base + QStringLiteral("/Vuota");
    QVERIFY(QDir().mkpath(target));
    window->ExtractFolder()->setText(target);
    window->SbFineClick();
    QCOMPARE(rig.shown().size(), 4);
    QCOMPARE(rig.shown().last(), kCannotDecompress);
    QVERIFY(window->isVisible());
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestBackup::replaceQuestionInTheBoxes_data()
{
    // The buttons clicked in turn (0 "Sì", 1 "No", 2 "Sì a tutti", 3 "No a tutti"; none left: Esc), the
    // questions asked about the two existing cards, Casa then Lavoro as the archive lists them, and which
    // of them the archive's copies replace.
    QTest::addColumn<QList<int>>("clicked");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("casaReplaced");
    QTest::addColumn<bool>("lavoroReplaced");
    // Casa is asked about first: click 0 replaces it, then click 1 keeps Lavoro.
    QTest::newRow("Sì, then No") << QList<int>{0, 1} << 2 << true << false;
    QTest::newRow("No, then Sì") << QList<int>{1, 0} << 2 << false << true;
    // An answer for all settles the second card too, so there is one question instead of two.
    QTest::newRow("Sì a tutti") << QList<int>{2} << 1 << true << true;
    QTest::newRow("No a tutti") << QList<int>{3} << 1 << false << false;
    // Esc counts as "No" for the card in question only, which is why the second question still
    // comes.
    QTest::newRow("Esc at both") << QList<int>{} << 2 << false << false;
}

// Without a seam of its own, the wizard asks through the message boxes, in Italian, "No" the default.
void TestBackup::replaceQuestionInTheBoxes()
{
    QFETCH(QList<int>, clicked);
    QFETCH(int, questions);
    QFETCH(bool, casaReplaced);
    QFETCH(bool, lavoroReplaced);
    Rig rig;
    const QString archive = rig.threeCardArchive();
    const QString target = rig.program + QStringLiteral("/Schede");
    const QString lavoro = target + QStringLiteral("/Lavoro.ovn");
    const QString casa = target + QStringLiteral("/Casa.ovn");
    QVERIFY(writeFile(lavoro, "vecchio lavoro"));
    QVERIFY(writeFile(casa, "vecchia casa"));
    // The box indexes are handed out one per question, in the order of the list.
    rig.boxes.choices = clicked;
    auto window = rig.open([](BackupHost& h) { h.askReplace = {}; });
    toExtractPage3(*window, archive);
    window->PasswordField()->SetPlainText("chiave");
    window->SbFineClick();

    // The sizes are converted because QCOMPARE needs the same type on both sides.
    QCOMPARE(rig.boxes.asked.size(), qsizetype(questions));
    const QStringList buttons{QString::fromUtf8("Sì"), QStringLiteral("No"), QString::fromUtf8("Sì a tutti"),
                              QStringLiteral("No a tutti")};
    // The order of the questions, which differs from the order in which the cards were picked for
    // the archive: Banca, Lavoro, Casa.
    const QStringList cards{casa, lavoro};
    for (qsizetype i = 0; i < rig.boxes.asked.size(); ++i) {
        const auto& question = rig.boxes.asked.at(i);
        QCOMPARE(question.type, MessageType::Question);
        QCOMPARE(question.caption, window->windowTitle());
        QCOMPARE(question.text, QString::fromUtf8("La scheda \"%1\" esiste già. Sostituirla?").arg(cards.at(i)));
        QCOMPARE(question.buttons, buttons);
        // An index into the buttons: 1 is "No", so pressing Enter without looking keeps the
        // existing card.
        QCOMPARE(question.preferred, 1);
    }
    QCOMPARE(readFile(lavoro), lavoroReplaced ? QByteArray("nuovo lavoro") : QByteArray("vecchio lavoro"));
    QCOMPARE(readFile(casa), casaReplaced ? QByteArray("nuova casa") : QByteArray("vecchia casa"));
    // Banca did not exist in the target folder, so it is restored in every row without a question,
    // even after "No a tutti".
    QCOMPARE(readFile(target + QStringLiteral("/Banca.ovn")), QByteArray("nuova banca"));
}

// Without a seam of its own, the warning naming the kept open card is a warning box.
void TestBackup::warningInTheBoxes()
{
    Rig rig;
    const QString archive = rig.threeCardArchive();
    // Banca is the one card already in the target folder, and it is open, so this restore leads to
    // a warning but to no question.
    rig.openCard = rig.program + QStringLiteral("/Schede/Banca.ovn");
    QVERIFY(writeFile(rig.openCard, "banca aperta"));
    auto window = rig.open([](BackupHost& h) { h.showWarning = {}; });
    toExtractPage3(*window, archive);
    window->PasswordField()->SetPlainText("chiave");
    window->SbFineClick();
    // Making the archive shows no box, so the one counted here comes from the restore.
    QCOMPARE(rig.boxes.shown.size(), qsizetype(1));
    QCOMPARE(rig.boxes.shown.at(0).type, MessageType::Warning);
    QCOMPARE(rig.boxes.shown.at(0).caption, QStringLiteral("Attenzione"));
    QCOMPARE(rig.boxes.shown.at(0).text,
             QString::fromUtf8("Attenzione: la scheda aperta in Tarvonel non è stata sostituita:\n") + rig.openCard);
    QCOMPARE(readFile(rig.openCard), QByteArray("banca aperta"));
}

void TestBackup::layout_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("default font") << 1.0;
    QTest::newRow("1.25x font") << 1.25;
}

// Visits each page in both modes, saves a picture of it and looks for layout faults, at the normal
// and at an enlarged font.
void TestBackup::layout()
{
    QFETCH(double, scale);
    // Created before the window, so the widgets are laid out with the scaled font from the start,
    // and kept alive until the test ends.
    const test::ScaledApplicationFont font(scale);
    Rig rig;
    rig.cards = {rig.card(QStringLiteral("Cassaforte/Schede/Banca.ovn"), "banca")};
    auto window = rig.open();
    // QVERIFY returns from the lambda and not from the test, so after a failure on one page the
    // later pages are still visited. Pending events are handled first, so the layout has settled
    // before it is measured.
    const auto check = [&](const QString& name) {
        QApplication::processEvents();
        // The scale is written as a percentage to keep the pictures of the two rows apart: page1
        // at 1.25 gives "backup-page1-125.png".
        const QString file = QStringLiteral("backup-%1-%2.png").arg(name).arg(qRound(scale * 100));
        QVERIFY(test::saveScreenshot(window.get(), file));
        const QStringList faults = test::LayoutCheck().faults(window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(name + QLatin1String(": ") + faults.join(QLatin1Char('\n'))));
    };
    check(QStringLiteral("page1"));
    window->SbAvanClick();
    check(QStringLiteral("page2-create"));
    // No path is typed; the proposed name "Schede" is enough to reach page 3.
    window->SbAvanClick();
    check(QStringLiteral("page3-create"));
    // Two steps back lead from page 3 to page 1, where the mode can still be changed for the same
    // window.
    window->SbIndClick();
    window->SbIndClick();
    child<QRadioButton>(window.get(), "Rb2")->setChecked(true);
    window->SbAvanClick();
    window->ArchivePath()->setEditText(rig.base + QStringLiteral("/Copia.zip"));
    check(QStringLiteral("page2-extract"));
    window->SbAvanClick();
    check(QStringLiteral("page3-extract"));
}

// With the widgets module in use, the macro's main creates a QApplication, which windows need. The
// .moc file included after it holds the meta-object code for TestBackup, because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestBackup)
#include "TestBackup.moc"
