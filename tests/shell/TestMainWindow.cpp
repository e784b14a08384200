#include "LanguageFakes.h"
#include "common/WidgetTestUtil.h"
#include "shell/CipherViewer.h"
#include "shell/DataModule.h"
#include "ui/LanguageMap.h"
#include "shell/Main.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

struct Fixture
{
    QTemporaryDir programDir;
    FakeSoundPlayer player;
    FakeMessageBoxes boxes;
    TModulo1 modulo;
    std::unique_ptr<TFrmMain> window;
    QStringList urls;

    explicit Fixture(QStringList arguments = {})
    {
        modulo.keys.MakeRunSecret();
        modulo.keys.MakeRecordKey();
        MainWindowSeams seams;
        seams.player = &player;
        seams.boxes = &boxes;
        seams.clearClipboard = [] {};
        seams.splash = false;
        seams.updateCheck = false;
        seams.xdgFolders = [] { return desktop::XdgFolders{QDir::tempPath() + "/tarvonel-xdg/data", QDir::tempPath() + "/tarvonel-xdg/config", QDir::tempPath() + "/tarvonel-xdg/desktop"}; };
        seams.openUrl = [this](const QUrl& url) {
            urls << url.toString();
            return true;
        };
        seams.arguments = std::move(arguments);
        window = std::make_unique<TFrmMain>(modulo, programDir.path(), std::move(seams));
    }
};


} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void everyLanguageTargetExists()
    {
        Fixture f;
        QCOMPARE(missingLanguageTargets(f.window.get()), QStringList());
    }

    void layoutLooksFinished()
    {
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

        // Five menus; every item has a caption and a picture.
        const QList<QAction*> menus = f.window->menuBar()->actions();
        QCOMPARE(menus.size(), qsizetype(5));
        for (QAction* menu : menus) {
            QVERIFY(!menu->text().isEmpty());
            for (QAction* item : menu->menu()->actions()) {
                if (item->isSeparator() || !item->isVisible() || item->menu())
                    continue;
                QVERIFY2(!item->text().isEmpty(), qPrintable(item->objectName()));
                QVERIFY2(!item->icon().isNull(), qPrintable(item->objectName()));
            }
        }
        // Every tool button has a picture and a hint.
        const auto buttons = f.window->findChildren<QToolButton*>(QRegularExpression("^[Tt]b\\d+$"));
        QVERIFY(buttons.size() >= 35);
        for (QToolButton* button : buttons) {
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
        }
        // Six tabs with captions; the card is covered while none is open.
        auto* tabs = f.window->findChild<QTabWidget*>("PageControl1");
        QCOMPARE(tabs->count(), 6);
        const QStringList captions = {"Tarvonel", "Cifratura", "Dizionari", "Vandrel", "Nivlo", "Windows..."};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(tabs->tabText(i), captions[i]);
        QVERIFY(f.window->isCovered());
        QCOMPARE(f.window->findChild<QGroupBox*>("Gb1")->title(), QString("   Tarvonel Ombrisca 3.0.1"));

        // The program's own commands work, the commands of a card wait for one.
        QVERIFY(f.window->action("Linguaggio")->isEnabled());
        QVERIFY(f.window->action("Contenuti")->isEnabled());
        QVERIFY(!f.window->action("Chiudischeda")->isEnabled());
        QVERIFY(!f.window->toolButton("Tb4")->isEnabled());

        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QVERIFY(saveScreenshot(f.window.get(), QStringLiteral("main-window-no-card-tab%1.png").arg(i + 1)));
        }
        auto* file = f.window->findChild<QMenu*>("MenuFile");
        file->popup(f.window->mapToGlobal(QPoint(10, 30)));
        QCoreApplication::processEvents();
        QVERIFY(saveScreenshot(file, QStringLiteral("main-window-menu-file.png")));
        file->close();
    }

    void firstRunWritesTheOptionsFileAndCloseStoresTheSize()
    {
        Fixture f;
        const QString ini = QDir(f.programDir.path()).filePath("Tarvonel.ini");
        QVERIFY(QFile::exists(ini));
        f.window->show();
        f.window->resize(900, 600);
        f.window->close();
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(lines.size() >= 118);
        QCOMPARE(lines[1], QByteArray("TarvoWindowState = 900 x 600\r"));
        QVERIFY(f.player.played.isEmpty() || !f.player.played.first().isEmpty());
    }

    void languagePackRelabelsTheWindow()
    {
        REQUIRE_FIXTURE_KEY();
        Fixture f;
        QVERIFY(QFile::copy(languageFixtureDir() + "/Relabel.pkg", QDir(f.programDir.path()).filePath("Relabel.pkg")));
        QVERIFY(f.window->options().load());
        QVERIFY(f.window->options().replaceLine(95, "TarvoLanguagePack = Relabel"));
        QVERIFY(f.window->options().save());
        f.window->show();
        QCOMPARE(f.window->languageTable().name(), QString("Relabel"));
        // Line n of the fixture pack reads "L<n> è".
        QCOMPARE(f.window->action("Nuovascheda")->text(), QString("L5 è"));
        QCOMPARE(f.window->toolButton("Tb38")->toolTip(), QString("L93 è"));
        QCOMPARE(f.window->toolButton("Tb37")->toolTip(), QString("L94 è"));
        QCOMPARE(f.window->findChild<QLabel*>("Label2")->text(), QString("L100 è"));
        QCOMPARE(f.window->findChild<QTreeWidget*>("Lv_pas")->headerItem()->text(2), QString("L585 È"));
        QVERIFY(saveScreenshot(f.window.get(), "main-window-language-pack.png"));
    }

    void webLinksOpenTheSite_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("site") << "Paginaweb" << "";
        QTest::newRow("donations") << "Donazioni" << "/index.php";
        QTest::newRow("forum") << "Aiutosulsito" << "/forum/forumdisplay.php?fid=8";
    }
    void webLinksOpenTheSite()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        Fixture f;
        f.window->action(action)->trigger();
        QCOMPARE(f.urls, QStringList{TFrmMain::webAddress(path)});
        QVERIFY(f.urls.first().startsWith("https://"));
    }

    void folderIconIsWrittenOnce()
    {
        Fixture f;
        const QString icon = QDir(f.programDir.path()).filePath("Cifra.ico");
        QVERIFY(QFile::exists(icon));
        QVERIFY(QImage(icon).width() > 0);
        const QDateTime written = QFileInfo(icon).lastModified();
        Fixture again; // another program folder; this one's icon is left as it is
        QCOMPARE(QFileInfo(icon).lastModified(), written);
    }

    void missingProgramFolderDoesNotStopStartUp()
    {
        TModulo1 modulo;
        modulo.keys.MakeRunSecret();
        modulo.keys.MakeRecordKey();
        FakeSoundPlayer player;
        FakeMessageBoxes boxes;
        MainWindowSeams seams;
        seams.player = &player;
        seams.boxes = &boxes;
        seams.clearClipboard = [] {};
        seams.splash = false;
        seams.updateCheck = false;
        seams.xdgFolders = [] { return desktop::XdgFolders{QDir::tempPath() + "/tarvonel-xdg/data", QDir::tempPath() + "/tarvonel-xdg/config", QDir::tempPath() + "/tarvonel-xdg/desktop"}; };
        TFrmMain window(modulo, "/nonexistent/program/folder", std::move(seams));
        window.show();
        QVERIFY(window.action("Linguaggio")->isEnabled());
    }

    void cipherViewDump_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("dump");
        QTest::newRow("one short line") << QByteArray("AB\x01\xff", 4) << qint64(4)
                                        << "00000000  41 42 01 FF" + QString(36, ' ') + "  AB..\n";
        QTest::newRow("cut") << QByteArray(16, 'x') << qint64(20)
                             << "00000000  " + QString("78 ").repeated(15) + "78  xxxxxxxxxxxxxxxx\n... 4 byte non mostrati\n";
        QTest::newRow("empty") << QByteArray() << qint64(0) << QString();
    }
    void cipherViewDump()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, total);
        QFETCH(QString, dump);
        QCOMPARE(CipherViewer::hexDump(bytes, total), dump);
    }

    void commandLineFillsTheHandOffList()
    {
        Fixture f({"/home/u/note.txt", "/home/u/Banca.ovn"});
        f.window->show();
        QCOMPARE(f.window->state().Memo2, (QStringList{"/home/u/note.txt", "/home/u/Banca.ovn"}));
    }
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
