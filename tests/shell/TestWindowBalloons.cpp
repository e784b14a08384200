// The balloon of every field that shows one, in its own window opened through the main window: its
// texts, a place on the screen clear of every enabled control of the window, and a click on a field
// near it that reaches that field. Runs offscreen and, registered a second time, on an X server.
#include "ActiveWindow.h"
#include "MainWindowFixture.h"
#include "common/WidgetTestUtil.h"
#include "files/Cifrafile.h"
#include "records/Apri.h"
#include "records/Salva.h"
#include "shell/Main.h"
#include "ui/FieldBalloon.h"
#include "ui/NivloEdit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <functional>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

const QString kEscape = QStringLiteral("Premere Esc per annullare la digitazione");
const QString kWizard = QStringLiteral("Tarvonel Backup Wizard");

// A control of the window that a user clicks or types into.
bool isControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w);
}

QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The enabled controls on show in `window` that the balloon's rectangle meets.
QList<QWidget*> controlsUnder(const QRect& balloon, QWidget* window)
{
    QList<QWidget*> met;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisible() || !w->isEnabled() || !isControl(w))
            continue;
        // Only the part that shows: a control scrolled out of sight is covered by nothing.
        const QRect shown = w->visibleRegion().boundingRect();
        if (!shown.isEmpty() && balloon.intersects(QRect(w->mapToGlobal(shown.topLeft()), shown.size())))
            met << w;
    }
    return met;
}

QString names(const QList<QWidget*>& widgets)
{
    QStringList all;
    for (const QWidget* w : widgets)
        all << QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
    return all.join(QStringLiteral(", "));
}

// On an X server, the server itself says which window a click at `point` reaches: the balloon's is
// never the one.
bool clickReaches(const QPoint& point, const QWidget* control)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    const QWidget* hit = QApplication::widgetAt(point);
    return hit && (hit == control || control->isAncestorOf(hit));
}

// On an X server, the window and its balloon as the server shows them, saved for a person to look at.
void saveView(QWidget* window, TFieldBalloon* balloon)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !QTest::qWaitForWindowExposed(balloon))
        return;
    QTest::qWait(50);
    const QRect area = globalRect(window).united(balloon->frameGeometry());
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    QPainter painter(&image);
    QScreen* screen = window->screen();
    painter.drawPixmap(globalRect(window).topLeft() - area.topLeft(), screen->grabWindow(window->winId()));
    const QRect b = balloon->frameGeometry();
    painter.drawPixmap(b.topLeft() - area.topLeft(), screen->grabWindow(0, b.x(), b.y(), b.width(), b.height()));
    painter.end();
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/screenshots-xcb");
    QDir().mkpath(dir);
    QString name = QString::fromLatin1(QTest::currentDataTag());
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    image.save(dir + QStringLiteral("/balloon-") + name + QStringLiteral(".png"));
}

QString typedIn(QWidget* w)
{
    if (auto* secret = qobject_cast<TNivloEdit*>(w))
        return QString::fromStdString(std::string(secret->PlainText().view()));
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    return {};
}

void clickCentre(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A card with its root group chosen and two records, as the record commands need.
void openCard(TFrmMain& window)
{
    window.Action("Nuovascheda")->trigger();
    const auto roots = window.GroupTree()->findItems(QStringLiteral("Root"), Qt::MatchExactly | Qt::MatchRecursive);
    if (!roots.isEmpty())
        window.GroupTree()->setCurrentItem(roots.first());
    whenModal([](QWidget* d) {
        for (const char* identifier : {"Banca", "Posta"}) {
            d->findChild<QLineEdit*>(QStringLiteral("EdIdent"))->setText(QString::fromLatin1(identifier));
            d->findChild<TNivloEdit*>(QStringLiteral("Edit1"))->SetPlainText("segreta1");
            d->findChild<QPushButton*>(QStringLiteral("SbOk"))->click();
        }
        d->findChild<QPushButton*>(QStringLiteral("SbClose"))->click();
    });
    window.Action("Inseriscipas")->trigger();
}

// What a row does before its field is clicked: the state in which the field shows its balloon.
void prepare(const QString& how, QWidget* window)
{
    const auto secret = [window](const char* name) {
        return window->findChild<TNivloEdit*>(QString::fromLatin1(name));
    };
    if (how.startsWith(QLatin1String("files listed"))) {
        static QTemporaryDir folder;
        QFile plain(folder.filePath(QStringLiteral("relazione.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("contenuto\n") > 0);
        plain.close();
        if (auto* files = qobject_cast<TFrmCifrafile*>(window))
            files->AddDroppedNames({plain.fileName()});
    }
    if (how.endsWith(QLatin1String("key typed")))
        secret("Edit1")->SetPlainText("abcde");
    if (how.startsWith(QLatin1String("wizard"))) {
        window->findChild<QRadioButton*>(QStringLiteral("Rb2"))->setChecked(true);
        window->findChild<QAbstractButton*>(QStringLiteral("SbAvan"))->click();
        if (how == QLatin1String("wizard page 3")) {
            window->findChild<QComboBox*>(QStringLiteral("ComboBox1"))
                ->setEditText(QStringLiteral("/tmp/archivio.zip"));
            window->findChild<QAbstractButton*>(QStringLiteral("SbAvan"))->click();
        }
    }
}

} // namespace

class TestWindowBalloons : public QObject
{
    Q_OBJECT

private slots:
    void balloonLiesClearAndLetsClicksThrough_data();
    void balloonLiesClearAndLetsClicksThrough();
};

void TestWindowBalloons::balloonLiesClearAndLetsClicksThrough_data()
{
    QTest::addColumn<QString>("command"); // the main window's command that opens the window
    QTest::addColumn<QString>("before");  // what is done in the window first
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("near"); // the field clicked and typed into while the balloon is up
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("clear"); // the window leaves a place beside the field clear of its controls

    // The substitute word has the icon button above it, its own button at its right, the identifier
    // below and the labels and the window's edge at its left.
    QTest::newRow("record editor: substitute word")
        << "Inseriscipas"
        << ""
        << "Edparola"
        << "EdIdent" << kEscape << "Digitare una parola sostitutiva alla password da archiviare" << false;
    QTest::newRow("record editor: identifier")
        << "Inseriscipas"
        << ""
        << "EdIdent"
        << "EdSito" << kEscape << "Digitare un identificativo per la password da archiviare" << true;
    QTest::newRow("record editor: web site")
        << "Inseriscipas"
        << ""
        << "EdSito"
        << "EdUser" << kEscape << "Digitare il link del sito web alla password da archiviare" << true;
    QTest::newRow("record editor: user name")
        << "Inseriscipas"
        << ""
        << "EdUser"
        << "EdSito" << kEscape << "Digitare la username per la password da archiviare" << true;
    QTest::newRow("record editor: password")
        << "Inseriscipas"
        << ""
        << "Edit1"
        << "EdUser" << kEscape << "Digitare la password seguita dal tasto Invio" << true;
    QTest::newRow("group editor: name") << "Gruppo"
                                        << ""
                                        << "Edit1"
                                        << "Edit1" << kEscape << "Digitare il nominativo seguito dal tasto Invio"
                                        << true;
    QTest::newRow("open card: key") << "open card"
                                    << ""
                                    << "Edit1"
                                    << "Edit1" << kEscape << "Digitare la password seguita dal tasto Invio" << true;
    QTest::newRow("master key: key") << "master key"
                                     << ""
                                     << "Edit1"
                                     << "Edit1" << kEscape << "Digitare la password seguita dal tasto Invio" << true;
    QTest::newRow("master key: verification")
        << "master key"
        << "key typed"
        << "Edit3"
        << "Edit1" << kEscape << "Confermare la password di verifica seguita dal tasto invio" << true;
    QTest::newRow("personal alphabet: test value") << "Crealfa"
                                                   << ""
                                                   << "Edit1"
                                                   << "Edit1" << kEscape << "Digitare un valore per il test" << true;
    QTest::newRow("search window: text") << "Trovapas"
                                         << ""
                                         << "Edit1"
                                         << "Edit1" << kEscape
                                         << "Digitare il valore da ricercare o parte della stringa" << true;
    QTest::newRow("file encryption: password")
        << "Cifrafile"
        << "files listed, key typed"
        << "Edit1"
        << "Edit3" << kEscape << "Digitare la password seguita dal tasto Invio" << true;
    QTest::newRow("file encryption: verification")
        << "Cifrafile"
        << "files listed, key typed"
        << "Edit3"
        << "Edit1" << kEscape << "Confermare la password di verifica seguita dal tasto invio" << true;
    QTest::newRow("backup wizard: archive")
        << "Backup"
        << "wizard page 2"
        << "ComboBox1"
        << "ComboBox1" << kWizard << "Selezionare l'archivio dalla casella di riepilogo" << true;
    QTest::newRow("backup wizard: password")
        << "Backup"
        << "wizard page 3"
        << "Edit1"
        << "Edit3" << kEscape << "Digitare la password seguita dal tasto Tab o Invio" << true;
    QTest::newRow("backup wizard: extract folder")
        << "Backup"
        << "wizard page 3"
        << "Edit3"
        << "Edit1" << kWizard << "Indicare la cartella dove decomprimenre i file" << true;
    QTest::newRow("main window: quick search")
        << ""
        << ""
        << "EdRic"
        << "EdRic" << kEscape << "Digitare il valore da ricercare o parte della stringa" << true;
}

void TestWindowBalloons::balloonLiesClearAndLetsClicksThrough()
{
    QFETCH(QString, command);
    QFETCH(QString, before);
    QFETCH(QString, field);
    QFETCH(QString, near);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, clear);

    MainWindowFixture f;
    TFrmMain& main = *f.window;
    main.show();
    QVERIFY(makeActive(&main));
    const bool needsCard = command.isEmpty() || command == QLatin1String("Inseriscipas") ||
                           command == QLatin1String("Gruppo") || command == QLatin1String("Crealfa") ||
                           command == QLatin1String("Trovapas");
    if (needsCard)
        openCard(main);

    bool checked = false;
    const auto check = [&](QWidget* window) {
        QVERIFY(makeActive(window));
        prepare(before, window);
        auto* target = window->findChild<QWidget*>(field);
        auto* other = window->findChild<QWidget*>(near);
        QVERIFY(target && other);
        if (!target->hasFocus())
            clickCentre(target);
        QTRY_VERIFY(target->hasFocus());
        QTRY_VERIFY(shownFieldBalloon() && shownFieldBalloon()->field() == target);
        TFieldBalloon* balloon = shownFieldBalloon();
        QCOMPARE(balloon->title(), title);
        QCOMPARE(balloon->text(), text);

        // Measured once the window's layout has settled: the balloon follows its field when it moves.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        saveView(window, balloon);
        const QRect shown = balloon->frameGeometry();
        QVERIFY2(target->screen()->availableGeometry().contains(shown), "the balloon leaves the screen");
        const QList<QWidget*> under = controlsUnder(shown, window);
        if (clear) {
            QVERIFY2(under.isEmpty(), qPrintable(QStringLiteral("the balloon covers ") + names(under)));
        } else {
            // No place beside this field is clear: the balloon leaves the field itself in sight and lets
            // clicks through to what it covers.
            QVERIFY(!under.isEmpty());
            QVERIFY(!under.contains(target));
            for (const QWidget* w : under) {
                const QRect over = shown.intersected(globalRect(w));
                QVERIFY2(clickReaches(over.center(), w), qPrintable(w->objectName()));
            }
        }

        // The click meant for a field goes to the field, and what is typed next lands in it.
        const QString already = typedIn(other);
        QVERIFY(clickReaches(globalRect(other).center(), other));
        clickCentre(other);
        QTRY_VERIFY(other->hasFocus());
        QVERIFY(!shownFieldBalloon() || shownFieldBalloon()->field() == other);
        QTest::keyClicks(other, QStringLiteral("Xy"));
        const QString typed = typedIn(other);
        QVERIFY2(typed.contains(QStringLiteral("Xy")), qPrintable(typed));
        QCOMPARE(typed.size(), already.size() + 2);
        checked = true;
    };
    if (command.isEmpty()) {
        check(&main);
        QVERIFY(checked);
        return;
    }
    whenModal([&](QWidget* window) {
        check(window);
        hideFieldBalloon();
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
    });
    if (command == QLatin1String("master key"))
        main.MasterKeyDialog()->AskMasterKey(TFrmSalva::Mode::NewCard);
    else if (command == QLatin1String("open card"))
        main.OpenCardDialog()->AskMasterKey([](const SecureString&) { return TFrmApri::OkOutcome::Close; });
    else
        main.Action(command)->trigger();
    QVERIFY(checked);
}

// The windows are laid out for a desktop screen: an offscreen run gets one as large as the X server's
// of the xcb run (1280 by 1024) in place of the platform's 800 by 800.
int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TARVONEL_TEST_DATA "/shell/desktop-screen.json");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWindowBalloons test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestWindowBalloons.moc"
