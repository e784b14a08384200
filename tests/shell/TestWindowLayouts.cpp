#include "appdata/LanguageFakes.h"
#include "MainWindowFixture.h"
#include "common/LayoutCheck.h"
#include "common/WidgetTestUtil.h"
#include "files/Cifrafile.h"
#include "records/Apri.h"
#include "records/Clipbo.h"
#include "records/Salva.h"
#include "shell/About.h"
#include "shell/DataModule.h"
#include "shell/Intro.h"
#include "shell/Main.h"
#include "ui/NivloEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// What the windows lay over their own content on purpose: the covers of the card area, the virtual
// keyboard panel, the picture of the tab panel.
const QSet<QString> kOverlays = {
    QStringLiteral("Pan1"), QStringLiteral("Pan2"), QStringLiteral("Pan3"), QStringLiteral("Pnl_Virt"),
    QStringLiteral("Image5"),
};

using Fixture = MainWindowFixture;

// Collects the layout faults of every window looked at, and saves what each one shows.
class Looker
{
public:
    explicit Looker(QString suffix) : m_suffix(std::move(suffix)) {}

    void look(QWidget* window, const QString& name)
    {
        QCoreApplication::processEvents();
        for (const QString& fault : LayoutCheck(kOverlays + m_windowOverlays).faults(window))
            m_faults << name + QStringLiteral(": ") + fault;
        saveScreenshot(window, QStringLiteral("layout-%1%2.png").arg(name, m_suffix));
    }

    // Every tab of the window's tab widgets, one after the other.
    void lookAtTabs(QWidget* window, const QString& name)
    {
        const auto tabWidgets = window->findChildren<QTabWidget*>();
        if (tabWidgets.isEmpty()) {
            look(window, name);
            return;
        }
        for (QTabWidget* tabs : tabWidgets) {
            if (!tabs->isVisible())
                continue;
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabEnabled(i))
                    continue;
                tabs->setCurrentIndex(i);
                look(window, QStringLiteral("%1-tab%2").arg(name).arg(i + 1));
            }
            tabs->setCurrentIndex(current);
        }
    }

    // Opens a modal window through its command, looks at it and closes it; `prepare` acts on it first
    // (opens its keyboard, or a window of its own to look at). `overlays` are what this window lays
    // over its own content.
    void lookAtModal(const std::function<void()>& open, const QString& name, bool tabs = true,
                     const std::function<void(QWidget*)>& prepare = {}, const QSet<QString>& overlays = {})
    {
        const QSet<QString> outer = m_windowOverlays;
        m_windowOverlays = overlays;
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
            if (tabs)
                lookAtTabs(modal, name);
            else
                look(modal, name);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        poll.start();
        open();
        poll.stop();
        m_windowOverlays = outer;
        if (!seen)
            m_faults << name + QStringLiteral(": the window did not open");
    }

    const QStringList& faults() const { return m_faults; }

private:
    QString m_suffix;
    QStringList m_faults;
    QSet<QString> m_windowOverlays;
};

void selectGroup(TFrmMain& window, const QString& name)
{
    const auto items = window.groupTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    if (!items.isEmpty())
        window.groupTree()->setCurrentItem(items.first());
}

// Types the records into the record editor, one Ok each, then closes it.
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

class TestWindowLayouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_font = QApplication::font(); }
    void cleanup() { QApplication::setFont(m_font); }

    void everyWindowFits_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("font 1.25 times larger") << 1.25;
    }

    void everyWindowFits()
    {
        QFETCH(double, scale);
        QFont font = m_font;
        font.setPointSizeF(m_font.pointSizeF() * scale);
        QApplication::setFont(font);
        Looker looker(scale == 1.0 ? QString() : QStringLiteral("-large"));

        Fixture f;
        TFrmMain& window = *f.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // No card.
        looker.lookAtTabs(&window, QStringLiteral("main-no-card"));
        looker.lookAtModal([&] { window.action("Opzioni")->trigger(); }, QStringLiteral("options"));
        looker.lookAtModal([&] { window.action("Linguaggio")->trigger(); }, QStringLiteral("language"));
        looker.lookAtModal([&] { window.action("About")->trigger(); }, QStringLiteral("about"));
        looker.lookAtModal([&] { window.action("Vandrel")->trigger(); }, QStringLiteral("generator"));
        // The file-encryption window, empty and with files listed; its virtual keyboard takes the
        // list's place.
        looker.lookAtModal([&] { window.action("Cifrafile")->trigger(); }, QStringLiteral("file-encryption"));
        QTemporaryDir userFiles;
        QStringList listed;
        for (const char* name : {"relazione annuale.pdf", "foto delle vacanze.jpg"}) {
            QFile file(userFiles.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("contenuto\n") > 0);
            listed << file.fileName();
        }
        const auto listFiles = [&listed](QWidget* d) {
            if (auto* files = qobject_cast<TFrmCifrafile*>(d))
                files->AddDroppedNames(listed);
        };
        looker.lookAtModal([&] { window.action("Cifrafile")->trigger(); }, QStringLiteral("file-encryption-files"),
                           false, listFiles);
        looker.lookAtModal([&] { window.action("Cifrafile")->trigger(); }, QStringLiteral("file-encryption-keyboard"),
                           false,
                           [&](QWidget* d) {
                               listFiles(d);
                               d->findChild<QPushButton*>("SbVirt")->click();
                           },
                           {QStringLiteral("Panel1")});
        looker.lookAtModal(
            [&] { window.masterKeyDialog()->askMasterKey(TFrmSalva::Mode::NewCard); }, QStringLiteral("master-key"));
        const auto openKeyboard = [](QWidget* d) { d->findChild<QPushButton*>("SbVirt")->click(); };
        looker.lookAtModal([&] { window.masterKeyDialog()->askMasterKey(TFrmSalva::Mode::NewCard); },
                           QStringLiteral("master-key-keyboard"), false, openKeyboard);
        const auto openCard = [&] {
            window.openCardDialog()->askMasterKey([](const SecureString&) { return TFrmApri::OkOutcome::Close; });
        };
        looker.lookAtModal(openCard, QStringLiteral("open-card"));
        looker.lookAtModal(openCard, QStringLiteral("open-card-keyboard"), false, openKeyboard);

        // A new card with three records.
        window.action("Nuovascheda")->trigger();
        selectGroup(window, QStringLiteral("Root"));
        addRecords(window, {{"Banca", "segreta1"}, {"Posta elettronica", "segreta2"}, {"Lavoro", "segreta3"}});
        window.recordList()->setCurrentItem(window.recordList()->topLevelItem(0));
        looker.lookAtTabs(&window, QStringLiteral("main-card"));
        looker.lookAtModal([&] { window.action("Trovapas")->trigger(); }, QStringLiteral("search"));
        looker.lookAtModal([&] { window.action("Riepilog")->trigger(); }, QStringLiteral("card-summary"));
        looker.lookAtModal([&] { window.action("Sicarc")->trigger(); }, QStringLiteral("card-security"));
        looker.lookAtModal([&] { window.action("Analipas")->trigger(); }, QStringLiteral("password-analysis"));
        looker.lookAtModal([&] { window.action("Crealfa")->trigger(); }, QStringLiteral("personal-alphabet"), false,
                           [](QWidget* d) { d->findChild<QAbstractButton*>("Tb1")->click(); });
        looker.lookAtModal([&] { window.action("Gruppo")->trigger(); }, QStringLiteral("group-editor"));
        looker.lookAtModal([&] { window.action("Gruppo")->trigger(); }, QStringLiteral("group-editor-again"), false,
                           [&](QWidget* d) {
                               looker.lookAtModal([d] { d->findChild<QAbstractButton*>("SbIco")->click(); },
                                                  QStringLiteral("icon-picker"), false);
                           });
        looker.lookAtModal([&] { window.action("Parametri")->trigger(); }, QStringLiteral("security-parameters"));
        looker.lookAtModal([&] { window.action("Inseriscipas")->trigger(); }, QStringLiteral("record-editor"));
        looker.lookAtModal([&] { window.action("Inseriscipas")->trigger(); },
                           QStringLiteral("record-editor-keyboard"), false, openKeyboard);
        window.card().Lv_list.push_back({QStringLiteral("/home/utente/Documenti/relazione annuale.pdf"), "x"});
        looker.lookAtModal([&] { window.action("Inseriscipas")->trigger(); }, QStringLiteral("record-editor-again"),
                           false, [&](QWidget* d) {
                               looker.lookAtModal([d] { d->findChild<QAbstractButton*>("SbTempore")->click(); },
                                                  QStringLiteral("temporary-passwords"), false);
                           });
        window.card().Lv_list.clear();
        {
            TFrmClipbo viewer(window.languageTable(), [](int) {}, &window);
            viewer.show();
            looker.look(&viewer, QStringLiteral("clipboard-viewer"));
        }

        // Saved under a Master Key, then locked.
        whenModal([](QWidget* d) {
            d->findChild<TNivloEdit*>("Edit1")->SetPlainText("abcde");
            d->findChild<TNivloEdit*>("Edit3")->SetPlainText("abcde");
            d->findChild<QPushButton*>("SbOk")->click();
        });
        window.action("Salvaconnome")->trigger();
        QVERIFY(QFileInfo::exists(f.cardPath));
        window.BloccoExecute();
        QVERIFY(window.state().Lab_lok);
        QCoreApplication::processEvents();
        looker.look(&window, QStringLiteral("main-locked"));

        // The splash.
        TFrmIntro intro(IntroCallbacks{});
        intro.show();
        looker.look(&intro, QStringLiteral("splash"));
        intro.hide();

        window.close();
        for (const QString& fault : looker.faults())
            qWarning().noquote() << fault;
        QVERIFY2(looker.faults().isEmpty(), "the windows above show clipped or overlapping parts");
    }

    // The check itself finds a clipped label, a clipped button and two overlapping widgets, and
    // passes a window whose texts fit.
    void checkFindsFaults()
    {
        QWidget window;
        window.resize(300, 200);
        auto* fits = new QLabel(QStringLiteral("Ok"), &window);
        fits->setGeometry(10, 10, 100, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(LayoutCheck().faults(&window), QStringList());

        auto* clipped = new QLabel(QStringLiteral("Una descrizione troppo lunga per il suo posto"), &window);
        clipped->setObjectName(QStringLiteral("Clipped"));
        clipped->setGeometry(10, 50, 60, 20);
        clipped->show();
        QStringList faults = LayoutCheck().faults(&window);
        QCOMPARE(faults.size(), qsizetype(1));
        QVERIFY2(faults.first().contains(QLatin1String("Clipped")), qPrintable(faults.first()));

        clipped->hide();
        auto* button = new QPushButton(QStringLiteral("Cambia Master Key"), &window);
        button->setGeometry(10, 100, 40, 24);
        button->show();
        QCOMPARE(LayoutCheck().faults(&window).size(), qsizetype(1));
        button->hide();

        auto* over = new QLabel(QStringLiteral("x"), &window);
        over->setObjectName(QStringLiteral("Over"));
        over->setGeometry(50, 15, 80, 30);
        over->show();
        faults = LayoutCheck().faults(&window);
        QCOMPARE(faults.size(), qsizetype(1));
        QVERIFY2(faults.first().contains(QLatin1String("overlap")), qPrintable(faults.first()));
        QCOMPARE(LayoutCheck({QStringLiteral("Over")}).faults(&window), QStringList());
    }

private:
    QFont m_font;
};

QTEST_MAIN(TestWindowLayouts)
#include "TestWindowLayouts.moc"
