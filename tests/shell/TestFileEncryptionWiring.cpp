#include "appdata/LanguageFakes.h"
#include "MainWindowFixture.h"
#include "common/WidgetTestUtil.h"
#include "files/Cifrafile.h"
#include "generator/Genera.h"
#include "platform/DesktopIntegration.h"
#include "shell/DataModule.h"
#include "shell/Main.h"
#include "ui/NivloEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <string>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// Message boxes that let a test act while a box is up (the window that showed it still in its run).
class HookedBoxes : public FakeMessageBoxes
{
public:
    void show(MessageType type, const QString& caption, const QString& text) override
    {
        FakeMessageBoxes::show(type, caption, text);
        if (onShow)
            onShow(text);
    }
    std::function<void(const QString&)> onShow;
};

struct Fixture : MainWindowFixture
{
    explicit Fixture(QStringList arguments = {}, MessageBoxPresenter* boxes = nullptr)
        : MainWindowFixture([&](MainWindowSeams& seams) {
              seams.arguments = std::move(arguments);
              if (boxes)
                  seams.boxes = boxes;
          })
    {
    }

    desktop::XdgFolders xdg() const
    {
        const QString root = QDir(folder).filePath(QStringLiteral("xdg"));
        return {root + QStringLiteral("/data"), root + QStringLiteral("/config"), root + QStringLiteral("/desktop")};
    }
};

// A file of some bytes under the folder; its path.
QString makeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes = "contenuto di prova\n")
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

TFrmCifrafile* asFileWindow(QWidget* modal)
{
    if (modal && modal->objectName() == QLatin1String("FrmCifrafile"))
        return qobject_cast<TFrmCifrafile*>(modal);
    return nullptr;
}

// In the generator once it is up: chooses digits and lower-case letters, generates until the password
// box holds a password, notes the box, the caller code and the export box, and presses "&Ok".
struct GeneratorVisit
{
    std::string generated;
    int caller = -1;
    bool exportBoxEnabled = true;
    bool seen = false;
};
void generateAndAccept(GeneratorVisit& visit)
{
    whenModal([&visit](QWidget* d) {
        auto* genera = qobject_cast<generator::TFrmGenera*>(d);
        if (!genera) {
            qWarning("the modal window is %s, not the generator", qPrintable(d->objectName()));
            d->close();
            return;
        }
        visit.seen = true;
        visit.caller = genera->CallerCode();
        visit.exportBoxEnabled = genera->findChild<QCheckBox*>("Cb8")->isEnabled();
        for (const char* set : {"Cb1", "Cb2"}) {
            auto* box = genera->findChild<QCheckBox*>(set);
            if (!box->isChecked())
                box->click();
        }
        for (int attempt = 0; attempt < 10 && genera->Generator().CurrentDisplay().Edit1.empty(); ++attempt)
            genera->findChild<QPushButton*>("SbGen")->click();
        visit.generated = std::string(genera->Generator().CurrentDisplay().Edit1.view());
        genera->findChild<QPushButton*>("SbOk")->click();
    });
}

// Acts on the modal window of the given object name once it is the active one (windows opened one
// after the other are told apart).
void whenModalNamed(const QString& name, std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == name) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

void closeFileWindow(TFrmCifrafile* window)
{
    window->findChild<QPushButton*>("SbClose")->click();
}

} // namespace

class TestFileEncryptionWiring : public QObject
{
    Q_OBJECT

private slots:
    // The window needs no card: the menu command, its tool button and the tray item open it once
    // start-up has ended, and none of them before.
    void opensFromEveryCommandWithoutACard_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("menu command") << "Cifrafile";
        QTest::newRow("tool button") << "Tb32";
        QTest::newRow("tray item") << "Cifrafile1";
    }
    void opensFromEveryCommandWithoutACard()
    {
        QFETCH(QString, command);
        Fixture f;
        QAction* tray = f.window->TrayMenu()->findChild<QAction*>("Cifrafile1");
        auto reachable = [&] {
            if (command == "Cifrafile")
                return f.window->Action(command)->isEnabled() && f.window->menuBar()->isEnabled();
            if (command == "Tb32")
                return f.window->ToolButton(command)->isEnabled();
            return tray->isEnabled();
        };
        QVERIFY(!reachable());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QVERIFY(f.window->State().Lab_path.isEmpty());
        QVERIFY(f.window->IsCovered());
        QVERIFY(reachable());

        int opened = 0;
        bool trayWhileOpen = true;
        whenModal([&](QWidget* d) {
            if (TFrmCifrafile* window = asFileWindow(d)) {
                ++opened;
                trayWhileOpen = tray->isEnabled();
                closeFileWindow(window);
            } else {
                d->close();
            }
        });
        if (command == "Cifrafile")
            f.window->Action(command)->trigger();
        else if (command == "Tb32")
            f.window->ToolButton(command)->click();
        else
            tray->trigger();
        QCOMPARE(opened, 1);
        // The window holds the main window's modal state while it is up, and gives it back.
        QVERIFY(!trayWhileOpen);
        QVERIFY(tray->isEnabled());
    }

    // What a killed run left in the staging folder is gone once the program has started.
    void startEmptiesTheStagingFolder()
    {
        QTemporaryDir program;
        QVERIFY(QDir().mkpath(program.filePath("Temp/riga-1/copy")));
        QFile copy(program.filePath("Temp/riga-1/copy/segreto.txt"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write("in chiaro");
        copy.close();
        MainWindowFixture f({}, program.path());
        QVERIFY(QFileInfo(program.filePath("Temp")).isDir());
        QCOMPARE(QDir(program.filePath("Temp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // "Rubrica e invio file" opens the address book over the file-encryption window, the same one at
    // every use, and the file-encryption window stays up behind it.
    void addressBookOpensFromTheWindow()
    {
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        int books = 0;
        QWidget* first = nullptr;
        bool sameBook = false;
        bool fileWindowBehind = false;
        whenModalNamed("FrmCifrafile", [&](QWidget* d) {
            auto* window = asFileWindow(d);
            auto* button = window->findChild<QToolButton*>("TbRub");
            QVERIFY(button && button->isEnabled());
            for (int visit = 0; visit < 2; ++visit) {
                whenModalNamed("FrmRubrica", [&](QWidget* book) {
                    ++books;
                    sameBook = first == nullptr || first == book;
                    first = book;
                    fileWindowBehind = window->isVisible() && book->parentWidget() == window;
                    book->close();
                });
                button->click();
            }
            closeFileWindow(window);
        });
        f.window->Action("Cifrafile")->trigger();
        QCOMPARE(books, 2);
        QVERIFY(sameBook);
        QVERIFY(fileWindowBehind);
    }

    // The command line: a first name that is not a card shows the window over the named files, which
    // keeps the plain files and leaves the card out; a card named first opens the card instead.
    void commandLineShowsTheWindowForFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("two files and a card")
            << QStringList{"a.txt", "b.txt", "c.ovn"} << "FrmCifrafile" << QStringList{"a.txt", "b.txt"};
        QTest::newRow("a card first") << QStringList{"c.ovn", "a.txt"} << "FrmApri" << QStringList{};
    }
    void commandLineShowsTheWindowForFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, window);
        QFETCH(QStringList, rows);
        QTemporaryDir files;
        QStringList arguments;
        for (const QString& name : names)
            arguments << makeFile(files, name);
        Fixture f(arguments);

        QString shown;
        QStringList listed;
        bool allChecked = true, decrypting = true;
        whenModal([&](QWidget* d) {
            shown = d->objectName();
            if (TFrmCifrafile* fileWindow = asFileWindow(d)) {
                for (int row = 0; row < fileWindow->RowCount(); ++row) {
                    listed << fileWindow->RowText(row, 1);
                    allChecked = allChecked && fileWindow->RowChecked(row);
                }
                decrypting = fileWindow->DecryptMode();
                closeFileWindow(fileWindow);
            } else {
                d->close();
            }
        });
        f.window->show();
        QTRY_COMPARE(shown, window);
        if (window != QLatin1String("FrmCifrafile"))
            return;
        QCOMPARE(listed, rows);
        QVERIFY(allChecked);
        QVERIFY(!decrypting);
        // The names are offered once.
        QVERIFY(f.window->State().Memo2.isEmpty());
    }

    // The window's generator button opens the generator for the window (its export box disabled), and
    // "&Ok" puts the password into both fields, masked or plain, and enables the encryption run.
    void generatorHandsBackIntoBothFields_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::newRow("masked") << true;
        QTest::newRow("plain") << false;
    }
    void generatorHandsBackIntoBothFields()
    {
        QFETCH(bool, masked);
        QTemporaryDir files;
        const QString a = makeFile(files, "a.txt");
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

        GeneratorVisit visit;
        SecureString password, verify;
        bool wasMasked = !masked, runEnabled = false, sawFileWindow = false;
        int callerAfter = -1;
        whenModal([&](QWidget* d) {
            TFrmCifrafile* window = asFileWindow(d);
            if (!window) {
                d->close();
                return;
            }
            sawFileWindow = true;
            window->AddDroppedNames({a});
            auto* cb1 = window->findChild<QCheckBox*>("Cb1");
            if (cb1->isChecked() != masked)
                cb1->click();
            generateAndAccept(visit);
            window->findChild<QPushButton*>("Svand")->click();
            password = window->PasswordField()->PlainText();
            verify = window->VerifyField()->PlainText();
            wasMasked = window->PasswordField()->IsMasked();
            runEnabled = window->findChild<QToolButton*>("Tbcif")->isEnabled();
            callerAfter = f.window->State().Lab_gen;
            closeFileWindow(window);
        });
        f.window->Action("Cifrafile")->trigger();

        QVERIFY(sawFileWindow);
        QVERIFY(visit.seen);
        QCOMPARE(visit.caller, int(generator::kFileEncryption));
        QVERIFY(!visit.exportBoxEnabled);
        QVERIFY(!visit.generated.empty());
        QCOMPARE(std::string(password.view()), visit.generated);
        QCOMPARE(std::string(verify.view()), visit.generated);
        QCOMPARE(wasMasked, masked);
        QVERIFY(runEnabled);
        QCOMPARE(callerAfter, 0);
    }

    // The generator opened from the main window exports its list with "Cifra alla creazione del file"
    // checked: the file-encryption window opens over the exported file.
    void generatorExportOpensTheWindow()
    {
        QTemporaryDir files;
        const QString exported = files.filePath("Lista.lxd");
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

        QStringList listed;
        bool decrypting = true;
        whenModalNamed("FrmGenera", [&](QWidget* generatorWindow) {
            auto* genera = qobject_cast<generator::TFrmGenera*>(generatorWindow);
            for (const char* set : {"Cb1", "Cb2"}) {
                auto* box = genera->findChild<QCheckBox*>(set);
                if (!box->isChecked())
                    box->click();
            }
            // Each password generated goes into the analysis list, which the export writes.
            auto* cb7 = genera->findChild<QCheckBox*>("Cb7");
            if (!cb7->isChecked())
                cb7->click();
            for (int attempt = 0; attempt < 10 && genera->Generator().CurrentDisplay().Edit1.empty(); ++attempt)
                genera->findChild<QPushButton*>("SbGen")->click();
            auto* cb8 = genera->findChild<QCheckBox*>("Cb8");
            if (!cb8->isChecked())
                cb8->click();
            whenModal([&](QWidget* d) {
                auto* save = qobject_cast<QFileDialog*>(d);
                if (!save) {
                    d->close();
                    return;
                }
                whenModalNamed("FrmCifrafile", [&](QWidget* w) {
                    auto* window = qobject_cast<TFrmCifrafile*>(w);
                    for (int row = 0; row < window->RowCount(); ++row)
                        listed << window->RowText(row, 2);
                    decrypting = window->DecryptMode();
                    closeFileWindow(window);
                });
                save->selectFile(exported);
                static_cast<QDialog*>(save)->accept();
            });
            genera->findChild<QPushButton*>("SbSalva")->click();
            genera->findChild<QPushButton*>("SbClose")->click();
        });
        f.window->Action("Vandrel")->trigger();

        QVERIFY(QFileInfo::exists(exported));
        QCOMPARE(listed, QStringList{QFileInfo(exported).absoluteFilePath()});
        QVERIFY(!decrypting);
        QVERIFY(f.window->State().Memo2.isEmpty());
    }

    // A whole encryption run from the window: two files listed, "abcde" typed into both fields, the
    // run: two encrypted files in place of the plain ones, the end message, one row of the temporary
    // password list naming the first file, under the record key, the ".Criptato" type registered for
    // the user and the folder icon written. The list is the program's, not the card's: it gets its
    // row with no card open too. While the run is on, the main window does not close, and a close
    // asked from outside waits for the run's end.
    void encryptionRunEndToEnd_data()
    {
        QTest::addColumn<bool>("withCard");
        QTest::newRow("card open") << true;
        QTest::newRow("no card") << false;
    }
    void encryptionRunEndToEnd()
    {
        QFETCH(bool, withCard);
        QTemporaryDir files;
        const QString a = makeFile(files, "a.txt", QByteArray(20000, 'a'));
        const QString b = makeFile(files, "b.txt", "breve\n");
        HookedBoxes boxes;
        Fixture f({}, &boxes);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        if (withCard) {
            f.window->Action("Nuovascheda")->trigger();
            QVERIFY(!f.window->IsCovered());
        }
        QCOMPARE(f.window->Card().Lv_list.size(), std::size_t(0));
        const QString encryptedMessage = QString::fromUtf8("La selezione è stata sottoposta al processo di cifratura!");

        bool busyAtMessage = false, closedDuringRun = true, closeWaited = false;
        boxes.onShow = [&](const QString& text) {
            TFrmCifrafile* window = f.window->FileEncryptionWindow();
            if (text != encryptedMessage || !window)
                return;
            busyAtMessage = window->Busy();
            closedDuringRun = f.window->close() || !f.window->isVisible();
            f.window->CloseWhenIdle();
            closeWaited = f.window->isVisible();
        };
        int rowsListed = 0;
        bool runEnabled = false;
        QHash<QString, bool> compressed; // by path: a compressed file is encrypted as its ".hkj" archive
        whenModal([&](QWidget* d) {
            TFrmCifrafile* window = asFileWindow(d);
            if (!window) {
                d->close();
                return;
            }
            window->AddDroppedNames({a, b});
            rowsListed = window->RowCount();
            for (int row = 0; row < rowsListed; ++row)
                compressed.insert(window->RowText(row, 2), window->RowText(row, 5) == QLatin1String("Si"));
            QTest::keyClicks(window->PasswordField(), "abcde");
            QTest::keyClicks(window->VerifyField(), "abcde");
            auto* run = window->findChild<QToolButton*>("Tbcif");
            runEnabled = run->isEnabled();
            if (runEnabled)
                run->click();
            closeFileWindow(window);
        });
        f.window->Action("Cifrafile")->trigger();

        QCOMPARE(rowsListed, 2);
        QVERIFY(runEnabled);
        for (const QString& plain : {a, b}) {
            QVERIFY2(compressed.contains(plain), qPrintable(plain));
            const QString encrypted = plain + (compressed.value(plain) ? ".hkj.Criptato" : ".Criptato");
            QVERIFY2(!QFileInfo::exists(plain), qPrintable(plain));
            QVERIFY2(QFileInfo::exists(encrypted), qPrintable(encrypted));
        }
        QCOMPARE(QDir(files.path()).entryList(QDir::Files).size(), qsizetype(2));
        bool messageShown = false;
        for (const FakeMessageBoxes::Shown& box : boxes.shown)
            messageShown = messageShown || box.text == encryptedMessage;
        QVERIFY(messageShown);

        const std::vector<TemporaryPassword>& list = f.window->Card().Lv_list;
        QCOMPARE(list.size(), std::size_t(1));
        QCOMPARE(list.front().path, a);
        QVERIFY(list.front().password != "abcde");
        QCOMPARE(std::string(f.modulo.keys.DecryptWithRecordKey(list.front().password).view()), std::string("abcde"));

        desktop::Associations associations(f.xdg(), QCoreApplication::applicationFilePath());
        QVERIFY(associations.isRegistered(desktop::encryptedFileType()));
        QVERIFY(QFileInfo::exists(QDir(f.folder).filePath("Cifra.ico")));

        QVERIFY(busyAtMessage);
        QVERIFY(!closedDuringRun);
        QVERIFY(closeWaited);
        // Once the run is over, the close asked from outside goes through.
        QTRY_VERIFY(!f.window->isVisible());
    }

    // A folder scan holds the window too: the main window's close is refused until the scan has ended.
    void closeWaitsForAFolderScan()
    {
        QTemporaryDir files;
        for (int i = 0; i < 5; ++i)
            makeFile(files, QStringLiteral("file%1.txt").arg(i));
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

        bool busy = false, refused = false, finished = false, idleAfter = false;
        whenModal([&](QWidget* d) {
            TFrmCifrafile* window = asFileWindow(d);
            if (!window) {
                d->close();
                return;
            }
            QSignalSpy scanEnd(window, &TFrmCifrafile::ScanFinished);
            window->AddDroppedNames({files.path()});
            busy = window->Busy();
            refused = !f.window->close() && f.window->isVisible();
            finished = scanEnd.count() > 0 || scanEnd.wait(10000);
            idleAfter = !window->Busy();
            closeFileWindow(window);
        });
        f.window->Action("Cifrafile")->trigger();
        QVERIFY(busy);
        QVERIFY(refused);
        QVERIFY(finished);
        QVERIFY(idleAfter);
        QVERIFY(f.window->close());
    }
};

QTEST_MAIN(TestFileEncryptionWiring)
#include "TestFileEncryptionWiring.moc"
