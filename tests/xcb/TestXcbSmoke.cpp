// Every window once on a real X server (the xcb platform, under Xvfb): what the server shows of each
// window is read back from it, saved for a person to look at, and refused when it is one flat colour
// (a window that never painted). Offscreen tests cannot see this: they read Qt's own rendering.
#include "appdata/LanguageFakes.h"
#include "common/WidgetTestUtil.h"
#include "shell/MainWindowFixture.h"
#include "records/Apri.h"
#include "records/Clipbo.h"
#include "records/Salva.h"
#include "shell/DataModule.h"
#include "shell/Intro.h"
#include "shell/Main.h"
#include "ui/NivloEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// What the server shows of a window once it had the time to paint.
QImage shownByServer(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return {};
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
    return window->screen()->grabWindow(window->winId()).toImage();
}

// One colour covers nearly every pixel: the window shows nothing.
bool isFlat(const QImage& image)
{
    if (image.isNull())
        return true;
    QHash<QRgb, int> counts;
    int most = 0;
    int total = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            most = std::max(most, ++counts[image.pixel(x, y)]);
            ++total;
        }
    }
    return most >= total * 99 / 100;
}

class Looker
{
public:
    void look(QWidget* window, const QString& name)
    {
        const QImage image = shownByServer(window);
        const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots-xcb");
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        ++m_looked;
        if (isFlat(image))
            m_faults << name + QStringLiteral(": one flat colour on the X server");
    }

    // Opens a modal window through its command, looks at it (after `prepare`), and closes it.
    void lookAtModal(const std::function<void()>& open, const QString& name,
                     const std::function<void(QWidget*)>& prepare = {})
    {
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            poll.stop();
            seen = true;
            if (prepare)
                prepare(modal);
            look(modal, name);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        poll.start();
        open();
        poll.stop();
        if (!seen)
            m_faults << name + QStringLiteral(": the window did not open");
    }

    const QStringList& faults() const { return m_faults; }
    int looked() const { return m_looked; }

private:
    QStringList m_faults;
    int m_looked = 0;
};

void addRecords(TFrmMain& window, const QList<QPair<QString, QByteArray>>& records)
{
    whenModal([records](QWidget* d) {
        for (const auto& [identifier, password] : records) {
            d->findChild<QLineEdit*>("EdIdent")->setText(identifier);
            d->findChild<TNivloEdit*>("Edit1")->SetPlainText(password.toStdString());
            d->findChild<QPushButton*>("SbOk")->click();
        }
        d->findChild<QPushButton*>("SbClose")->click();
    });
    window.action("Inseriscipas")->trigger();
}

} // namespace

class TestXcbSmoke : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void everyWindowPaints()
    {
        Looker looker;
        MainWindowFixture f;
        TFrmMain& window = *f.window;
        window.show();
        looker.look(&window, QStringLiteral("main-no-card"));
        for (const char* command : {"Opzioni", "Linguaggio", "About", "Vandrel", "Cifrafile", "Backup"})
            looker.lookAtModal([&] { window.action(command)->trigger(); }, QString::fromLatin1(command));
        looker.lookAtModal([&] { window.masterKeyDialog()->askMasterKey(TFrmSalva::Mode::NewCard); },
                           QStringLiteral("master-key"));
        looker.lookAtModal(
            [&] {
                window.openCardDialog()->askMasterKey([](const SecureString&) { return TFrmApri::OkOutcome::Close; });
            },
            QStringLiteral("open-card"));

        window.action("Nuovascheda")->trigger();
        const auto roots = window.groupTree()->findItems(QStringLiteral("Root"), Qt::MatchExactly | Qt::MatchRecursive);
        if (!roots.isEmpty())
            window.groupTree()->setCurrentItem(roots.first());
        addRecords(window, {{"Banca", "segreta1"}, {"Posta", "segreta2"}});
        window.recordList()->setCurrentItem(window.recordList()->topLevelItem(0));
        looker.look(&window, QStringLiteral("main-card"));
        for (const char* command :
             {"Trovapas", "Riepilog", "Sicarc", "Analipas", "Crealfa", "Gruppo", "Parametri", "Inseriscipas"})
            looker.lookAtModal([&] { window.action(command)->trigger(); }, QString::fromLatin1(command));
        {
            TFrmClipbo viewer(
                window.languageTable(), [](int) {}, &window);
            viewer.show();
            looker.look(&viewer, QStringLiteral("clipboard-viewer"));
        }
        // Saved under a Master Key: the cipher viewer shows the card file.
        whenModal([](QWidget* d) {
            d->findChild<TNivloEdit*>("Edit1")->SetPlainText("abcde");
            d->findChild<TNivloEdit*>("Edit3")->SetPlainText("abcde");
            d->findChild<QPushButton*>("SbOk")->click();
        });
        window.action("Salvaconnome")->trigger();
        looker.lookAtModal([&] { window.action("Vedicifratura")->trigger(); }, QStringLiteral("Vedicifratura"));

        TFrmIntro intro(IntroCallbacks{});
        intro.show();
        looker.look(&intro, QStringLiteral("splash"));
        intro.hide();
        window.close();

        for (const QString& fault : looker.faults())
            qWarning().noquote() << fault;
        QVERIFY2(looker.faults().isEmpty(), "windows above did not paint on the X server");
        QVERIFY(looker.looked() > 15);
    }

    // The check refuses a window that paints one colour and passes one that shows its text.
    void checkFindsAFlatWindow()
    {
        QWidget flat;
        flat.setAutoFillBackground(true);
        QPalette palette = flat.palette();
        palette.setColor(QPalette::Window, Qt::black);
        flat.setPalette(palette);
        flat.resize(200, 100);
        flat.show();
        QVERIFY(isFlat(shownByServer(&flat)));

        QPushButton shows(QStringLiteral("Chiudi"));
        shows.resize(200, 100);
        shows.show();
        QVERIFY(!isFlat(shownByServer(&shows)));
    }
};

QTEST_MAIN(TestXcbSmoke)
#include "TestXcbSmoke.moc"
