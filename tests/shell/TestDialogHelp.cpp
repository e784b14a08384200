// The help of every window: its Aiuto button and F1 ask the main window for help, which opens the help
// file "Tarvonel.chm" of the program folder, or says in Italian that the help is not installed.
#include "WindowWalk.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

const QString kNotInstalled = QString::fromUtf8("La guida in linea non è installata.");

// How often the boxes said that the help is not installed.
int notInstalledShown(const FakeMessageBoxes& boxes)
{
    int count = 0;
    for (const auto& box : boxes.shown)
        count += box.text == kNotInstalled ? 1 : 0;
    return count;
}

// The window's help button, when it shows one that can be clicked.
QPushButton* helpButton(QWidget* window)
{
    auto* help = window->findChild<QPushButton*>(QStringLiteral("SbHelp"));
    return help && help->isVisible() && help->isEnabled() ? help : nullptr;
}

void pressF1(QWidget* window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_F1);
}

} // namespace

class TestDialogHelp : public QObject
{
    Q_OBJECT

private slots:
    // Without the help file, F1 and Aiuto in every window that has one each show the one message.
    void everyWindowsHelpWithoutTheFile()
    {
        MainWindowFixture f;
        TFrmMain& window = *f.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList faults;
        QStringList withHelp;
        WindowWalk walk([&](QWidget* shown, const QString& name) {
            QPushButton* help = helpButton(shown);
            if (!help)
                return;
            withHelp << name;
            const int before = notInstalledShown(f.boxes);
            pressF1(shown);
            if (notInstalledShown(f.boxes) != before + 1)
                faults << name + QStringLiteral(": F1 did not ask for help");
            help->click();
            if (notInstalledShown(f.boxes) != before + 2)
                faults << name + QStringLiteral(": Aiuto did not ask for help");
        });
        walk.walk(f);
        window.close();
        for (const QString& fault : faults)
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), "the windows above give no help");
        QVERIFY(f.urls.isEmpty());
        // The walk met the windows with a help button.
        for (const char* name : {"options-tab1", "generator", "file-encryption", "master-key", "open-card",
                                 "card-summary", "record-editor", "security-parameters", "backup", "address-book"})
            QVERIFY2(withHelp.contains(QString::fromLatin1(name)), name);
    }

    // With the help file, the help of a window opens it and says nothing.
    void helpFileOpens()
    {
        MainWindowFixture f;
        TFrmMain& window = *f.window;
        const QString help = QDir(f.folder).filePath(QStringLiteral("Tarvonel.chm"));
        QFile file(help);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("guida") > 0);
        file.close();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool asked = false;
        WindowWalk walk([&](QWidget*, const QString&) {});
        walk.lookAtModal([&] { window.Action("Opzioni")->trigger(); }, QStringLiteral("options"), false,
                         [&](QWidget* options) {
                             pressF1(options);
                             asked = true;
                         });
        QVERIFY(asked);
        QCOMPARE(f.urls, QStringList{QUrl::fromLocalFile(help).toString()});
        QCOMPARE(notInstalledShown(f.boxes), 0);
        window.close();
    }
};

QTEST_MAIN(TestDialogHelp)
#include "TestDialogHelp.moc"
