// Every window and message box of the program, with Qt's Italian translation loaded as the program
// loads it, shows none of Qt's English captions: in no window title, label, button, group or tab
// caption, hint or tool tip of an action.
#include "WindowWalk.h"
#include "common/QtTranslation.h"
#include "ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tarvonel;
using namespace tarvonel::test;
using namespace tarvonel::testing;

namespace {

// Qt's English captions of message boxes, file dialogs and the print preview's tool bar. "No" is left
// out: Italian says the same.
const QRegularExpression kEnglish(
    QStringLiteral("\\b(Warning|Information|Yes|OK|Cancel|Close|Look in|File name|Print|Page setup|Zoom in|Zoom out|"
                   "Fit width|Fit page|Portrait|Landscape|First page|Previous page|Next page|Last page|"
                   "Show single page|Show facing pages|Show overview of all pages)\\b"));

QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

// The English captions a window shows, each with where it stands.
QStringList englishTexts(const QWidget* window, const QString& name)
{
    QStringList found;
    const auto check = [&](const QString& where, const QString& text) {
        const QRegularExpressionMatch match = kEnglish.match(plain(text));
        if (match.hasMatch())
            found << QStringLiteral("%1: %2 \"%3\"").arg(name, where, text);
    };
    check(QStringLiteral("title"), window->windowTitle());
    QList<const QWidget*> widgets{window};
    for (const QWidget* child : window->findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* w : widgets) {
        if (!w->isVisibleTo(window) && w != window)
            continue;
        const QString where =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (const auto* label = qobject_cast<const QLabel*>(w))
            check(where, label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            check(where, button->text());
        if (const auto* box = qobject_cast<const QGroupBox*>(w))
            check(where, box->title());
        if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                check(where, tabs->tabText(i));
        }
        check(where + QStringLiteral(" hint"), w->toolTip());
        for (const QAction* action : w->actions()) {
            check(where + QStringLiteral(" action"), action->text());
            check(where + QStringLiteral(" action tool tip"), action->toolTip());
        }
    }
    return found;
}

// Closes the next message box that opens after scanning it.
void scanNextBox(QStringList& found, const QString& name)
{
    whenModal([&found, name](QWidget* box) {
        found += englishTexts(box, name);
        if (auto* message = qobject_cast<QMessageBox*>(box))
            message->done(0);
        else
            box->close();
    });
}

} // namespace

class TestItalianTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!installItalianQtTranslation(*QCoreApplication::instance()))
            QSKIP("Qt's Italian translation (qtbase_it) is not installed");
    }

    // The scan itself finds an English caption and passes the Italian ones.
    void scanFindsEnglish()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Vedi cifratura"));
        auto* italian = new QLabel(QStringLiteral("Nome file:"), &window);
        italian->setObjectName(QStringLiteral("Italian"));
        QCOMPARE(englishTexts(&window, QStringLiteral("w")), QStringList());
        auto* english = new QToolButton(&window);
        english->setObjectName(QStringLiteral("English"));
        english->setText(QStringLiteral("&Close"));
        QCOMPARE(englishTexts(&window, QStringLiteral("w")).size(), qsizetype(1));
        english->setText(QStringLiteral("Chiudi"));
        auto* action = new QAction(QStringLiteral("Pagina"), english);
        action->setToolTip(QStringLiteral("Look in"));
        english->addAction(action);
        QCOMPARE(englishTexts(&window, QStringLiteral("w")).size(), qsizetype(1));
    }

    void everyWindowSpeaksItalian()
    {
        MainWindowFixture f;
        TFrmMain& window = *f.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList found;
        WindowWalk walk([&found](QWidget* shown, const QString& name) { found += englishTexts(shown, name); });
        walk.walk(f);
        window.close();
        for (const QString& name : walk.missing())
            found << name + QStringLiteral(": the window did not open");
        for (const QString& text : found)
            qWarning().noquote() << text;
        QVERIFY2(found.isEmpty(), "the windows above show Qt's English captions");
    }

    // The message boxes of the program: its notices, its questions with Yes the default and with No
    // the default, and a question of its own buttons.
    void everyMessageBoxSpeaksItalian()
    {
        QWidget parent;
        parent.show();
        QtMessageBoxPresenter boxes(&parent);
        QStringList found;
        for (const MessageType type :
             {MessageType::Error, MessageType::Warning, MessageType::Information, MessageType::Plain}) {
            scanNextBox(found, QStringLiteral("notice"));
            boxes.show(type, messageCaption(type), QStringLiteral("Impossibile aprire il file!"));
        }
        scanNextBox(found, QStringLiteral("question"));
        boxes.ask(MessageType::Warning, messageCaption(MessageType::Warning), QStringLiteral("Salvare la scheda?"));
        scanNextBox(found, QStringLiteral("question, No the default"));
        boxes.askDefaultNo(MessageType::Question, messageCaption(MessageType::Question),
                           QStringLiteral("Si conferma eliminazione di ROSSI ANNA?"));
        scanNextBox(found, QStringLiteral("choice"));
        boxes.choose(MessageType::Question, QStringLiteral("Backup"), QStringLiteral("Sostituirla?"),
                     {QString::fromUtf8("Sì"), QStringLiteral("No"), QString::fromUtf8("Sì a tutti"),
                      QStringLiteral("No a tutti")},
                     1, 1);
        for (const QString& text : found)
            qWarning().noquote() << text;
        QVERIFY2(found.isEmpty(), "the boxes above show Qt's English captions");
    }
};

QTEST_MAIN(TestItalianTexts)
#include "TestItalianTexts.moc"
