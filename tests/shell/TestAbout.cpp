/*
 * Checks the about box from its data to its place in the main window. The component list is first
 * compared with the libraries' own version macros, and then serves as the expected content of the
 * table on the second page. Two tests build the dialog directly, while the last one opens it
 * through the main window's command and compares its picture with the window icon.
 */
#include "shell/About.h"
#include "common/WidgetTestUtil.h"
#include "shell/MainWindowFixture.h"

#include "ui/Icons.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cryptopp/config_ver.h>
#include <zlib.h>

using namespace tarvonel;
using namespace tarvonel::test;

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the icon theme is in place before a window or icon is
    // made.
    void initTestCase() { icons::ensureIconTheme(); }
    void componentsWithTheirVersions();
    void window();
    void okCloses();
    void programPicture();
};

void TestAbout::componentsWithTheirVersions()
{
    const QList<AboutComponent> components = aboutComponents();
    QStringList names;
    for (const AboutComponent& c : components) {
        names << c.name;
        QVERIFY2(!c.role.isEmpty() && !c.licence.isEmpty(), qPrintable(c.name));
        // Three numeric parts are required: "1.2.3" passes, "1.2" and "1.2.3-x" do not.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(c.version).hasMatch(),
                 qPrintable(c.name + QLatin1Char(' ') + c.version));
    }
    // The order is part of the check, and the fixed indexes below rely on it. A mismatch returns
    // here, before components is indexed.
    QCOMPARE(names, (QStringList{QStringLiteral("Qt"), QStringLiteral("Crypto++"), QStringLiteral("zlib"),
                                 QStringLiteral("bzip2")}));
    // The headers this test is built with name the same libraries.
    QCOMPARE(components[0].version, QString::fromLatin1(qVersion()));
    QCOMPARE(components[1].version,
             QStringLiteral("%1.%2.%3").arg(CRYPTOPP_MAJOR).arg(CRYPTOPP_MINOR).arg(CRYPTOPP_REVISION));
    QCOMPARE(components[2].version, QString::fromLatin1(ZLIB_VERSION));
}

void TestAbout::window()
{
    // The date comes from a function, so the test pins the year to 2031 and the endings checked
    // below do not depend on the day of the run.
    TFrmAbout about(nullptr, [] { return QDate(2031, 2, 3); });
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.windowTitle(), QStringLiteral("Profilo About Tarvonel"));
    const auto text = [&](const char* name) {
        const auto* label = about.findChild<QLabel*>(QString::fromLatin1(name));
        // A missing label gives an empty string, so the comparison fails instead of dereferencing
        // null.
        return label ? label->text() : QString();
    };
    QCOMPARE(text("Label1"), QStringLiteral("Tarvonel Ombrisca Ver 3.0.1"));
    QVERIFY(text("Label4").endsWith(QStringLiteral("-2031 Tarvonel")));
    QVERIFY(text("Label5").endsWith(QStringLiteral("-2031")));
    const auto* image = about.findChild<QLabel*>(QStringLiteral("Image3"));
    QVERIFY(image && !image->pixmap().isNull());
    // Labels without a picture must be plain text, so that markup characters in them are shown as
    // they are and not interpreted.
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        if (label->pixmap().isNull())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    auto* pages = about.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(pages);
    QCOMPARE(pages->count(), 2);
    QCOMPARE(pages->tabText(0), QStringLiteral("Tarvonel"));
    QVERIFY(saveScreenshot(&about, QStringLiteral("about-program.png")));

    // Brings the component table to the front, as the second screenshot needs it visible.
    pages->setCurrentIndex(1);
    auto* lista = about.findChild<QTreeWidget*>(QStringLiteral("Lista"));
    QVERIFY(lista);
    QCOMPARE(lista->headerItem()->text(0), QStringLiteral("COMPONENTE"));
    QCOMPARE(lista->headerItem()->text(1), QStringLiteral("INCARICO"));
    QCOMPARE(lista->headerItem()->text(2), QStringLiteral("VERSIONE"));
    QCOMPARE(lista->headerItem()->text(3), QStringLiteral("LICENZA"));
    const QList<AboutComponent> components = aboutComponents();
    // The equal count also keeps topLevelItem(row) from returning null in the loop.
    QCOMPARE(lista->topLevelItemCount(), components.size());
    for (int row = 0; row < components.size(); ++row) {
        QCOMPARE(lista->topLevelItem(row)->text(0), components[row].name);
        QCOMPARE(lista->topLevelItem(row)->text(2), components[row].version);
        QCOMPARE(lista->topLevelItem(row)->text(3), components[row].licence);
    }
    QVERIFY(saveScreenshot(&about, QStringLiteral("about-components.png")));
}

void TestAbout::okCloses()
{
    TFrmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("SbOk"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("&Ok"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!about.isVisible());
    // Accepted tells a press of Ok from a mere closing of the dialog, which would leave Rejected.
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

// The box shows the program's own picture, the one its main window bears, not a generic one.
void TestAbout::programPicture()
{
    testing::MainWindowFixture f;
    QImage shown;
    // Registered before the command is triggered, because trigger() returns only after the modal
    // dialog has ended. The picture is copied into shown, as the label may be gone by then.
    test::whenModal([&shown](QWidget* modal) {
        if (const auto* image = modal->findChild<QLabel*>(QStringLiteral("Image3")))
            shown = image->pixmap().toImage();
        // Ends the dialog so that trigger() below can return.
        static_cast<QDialog*>(modal)->accept();
    });
    f.window->Action("About")->trigger();
    // Two null images compare equal, so a missing picture has to be ruled out before the
    // comparison.
    QVERIFY(!shown.isNull());
    // Both sides are taken at 64 by 64, since images of different sizes never compare equal.
    QCOMPARE(shown, f.window->windowIcon().pixmap(64, 64).toImage());
    QVERIFY(shown != icons::named("help-about").pixmap(64, 64).toImage());
}

QTEST_MAIN(TestAbout)
#include "TestAbout.moc"
