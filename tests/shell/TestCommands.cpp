#include "MainWindowFixture.h"
#include "card/CardData.h"
#include "common/WidgetTestUtil.h"
#include "records/Apri.h"
#include "records/Salva.h"
#include "shell/Commands.h"
#include "shell/Main.h"
#include "shell/RecentCards.h"
#include "ui/NivloEdit.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace tarvonel;
using namespace tarvonel::testing;

namespace {

// The card states the window's commands were enabled in, as the window's card routine set them.
enum class Card { None, NewUnsaved, InFileSaved, InFileUnsaved, LockedUnsaved, LockedSaved };

CommandState stateOf(Card card, bool startedUp = true)
{
    CommandState s;
    s.startedUp = startedUp;
    s.mode = card == Card::None ? CardMode::None : card == Card::NewUnsaved ? CardMode::New : CardMode::InFile;
    s.locked = card == Card::LockedUnsaved || card == Card::LockedSaved;
    s.unsaved = card == Card::NewUnsaved || card == Card::InFileUnsaved || card == Card::LockedUnsaved;
    s.covered = card == Card::None || s.locked;
    return s;
}

// The controls a refresh sets to enabled among `names`, and those it leaves as they are.
QStringList enabledAfter(Refresh refresh, const CommandState& state, const QStringList& names, QStringList* untouched)
{
    QStringList enabled;
    for (const QString& name : names) {
        std::optional<bool> result;
        bool found = false;
        for (const CommandRow& row : commandTable()) {
            if (row.name && name == QLatin1String(row.name)) {
                result = evaluateRule(row.rule, row.name, refresh, state);
                found = true;
            } else if (row.button && name == QLatin1String(row.button)) {
                result = evaluateRule(row.buttonRule, row.button, refresh, state);
                found = true;
            }
        }
        if (!found)
            qFatal("no row names %s", qPrintable(name));
        if (!result)
            untouched->append(name);
        else if (*result)
            enabled.append(name);
    }
    return enabled;
}

// The card commands and buttons the card routine set, and the generator's, which waits for start-up.
const QStringList kCardControls = {"Nuovascheda",  "Tb1",
                                   "Aprischeda",   "Tb2",
                                   "Chiudischeda", "Tb3",
                                   "Salvscheda",   "Tb4",
                                   "Salvaconnome", "Gruppo",
                                   "Tb5",          "Sottogruppo",
                                   "Tb6",          "Inseriscipas",
                                   "Tb9",          "Parametri",
                                   "Tb17",         "Cambiamaster",
                                   "Tb18",         "Blocco",
                                   "Tb21",         "Vedicifratura",
                                   "Vandrel",      "Tb31",
                                   "Nascondi",     "Visualizzatutte",
                                   "Analisischeda"};

// The record list's own commands: those that act on one record need it selected.
const QStringList kRecordControls = {"Modipasw", "Tb10",       "Cancellapas", "Tb11",       "Paswsel",
                                     "Tb13",     "Clipbo",     "Tb24",        "Userclipbo", "Tb25",
                                     "Apriweb",  "Vediclipbo", "Tb27",        "Pulclipbo"};
// Those that act on every row of the list: decode all, replace the decoded passwords, show all.
const QStringList kRowsControls = {"Tuttepas", "tb14", "Tb15", "Tb23"};
const QStringList kListControls = kRecordControls + kRowsControls;

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Types the Master Key "abcde" into the Master Key or open-card dialog once it is up, and confirms.
void answerKeyDialog()
{
    tarvonel::test::whenModal([](QWidget* d) {
        if (auto* salva = qobject_cast<TFrmSalva*>(d)) {
            salva->KeyField()->SetPlainText("abcde");
            salva->VerifyField()->SetPlainText("abcde");
        } else if (auto* apri = qobject_cast<TFrmApri*>(d)) {
            apri->KeyField()->SetPlainText("abcde");
        }
        d->findChild<QPushButton*>("SbOk")->click();
    });
}

// Two records in the group Root of the shown card, which the list then shows.
void addTwoRecords(MainWindowFixture& f)
{
    TFrmMain& window = *f.window;
    int root = -1;
    for (int group = 0; group < window.Card().GroupCount(); ++group) {
        if (window.Card().Tw2[static_cast<std::size_t>(group)].text == QLatin1String("Root"))
            root = group;
    }
    QVERIFY(root >= 0);
    for (const char* identifier : {"Banca", "Posta"}) {
        TPasswordRecord record;
        record.IDENTIFICATIVO = QLatin1String(identifier);
        record.PASSWORD = f.modulo.keys.EncryptWithRecordKey("segreta");
        record.DATA = QStringLiteral("21/12/26 10.00.0") + QLatin1Char(identifier[0]);
        record.ABX = root;
        record.GRUPPI = QStringLiteral("Root");
        window.Card().AppendRecord(record);
    }
    const auto items = window.GroupTree()->findItems(QStringLiteral("Root"), Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY(!items.isEmpty());
    window.GroupTree()->setCurrentItem(items.first());
    window.Session().MarkChanged();
}

// The card states a user brings the real window into with its own commands, in the order they are
// reached: each goes on from the one before it, but for the lock, which the close does not pass.
const QStringList kWindowStates = {"no card",         "new card", "saved card",         "group selected",
                                   "record selected", "locked",   "closed after a save"};

// The window of the state last asked for, kept for the rows of the same state.
struct StateWindow
{
    QString state;
    std::unique_ptr<MainWindowFixture> fixture;
};
StateWindow& stateWindow()
{
    static StateWindow shared;
    return shared;
}

TFrmMain& windowIn(const QString& state)
{
    StateWindow& shared = stateWindow();
    if (shared.fixture && shared.state == state)
        return *shared.fixture->window;
    shared.fixture = std::make_unique<MainWindowFixture>();
    shared.state = state;
    MainWindowFixture& f = *shared.fixture;
    TFrmMain& w = *f.window;
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    const qsizetype steps = kWindowStates.indexOf(state);
    if (steps < 0)
        qFatal("no state %s", qPrintable(state));
    const auto reached = [&](const char* name) { return steps >= kWindowStates.indexOf(QLatin1String(name)); };
    if (reached("new card"))
        w.Action("Nuovascheda")->trigger();
    if (reached("group selected"))
        addTwoRecords(f);
    if (reached("saved card")) {
        answerKeyDialog();
        w.Action("Salvaconnome")->trigger();
    }
    if (reached("group selected")) {
        const auto items = w.GroupTree()->findItems(QStringLiteral("Root"), Qt::MatchExactly | Qt::MatchRecursive);
        w.GroupTree()->setCurrentItem(items.first());
        w.RecordList()->clearSelection();
    }
    if (reached("record selected"))
        w.RecordList()->topLevelItem(0)->setSelected(true);
    if (state == QLatin1String("locked"))
        w.ToolButton(QStringLiteral("Tb21"))->click();
    if (reached("closed after a save"))
        w.ToolButton(QStringLiteral("Tb3"))->click();
    return w;
}

// Whether a person can use the control: an action of the menus, a tool button, a tray item, or a
// submenu ("Menu...") that shows and opens.
bool usable(TFrmMain& window, const QString& name)
{
    if (QAction* act = window.Action(name))
        return act->isEnabled();
    if (QToolButton* button = window.ToolButton(name))
        return button->isEnabled();
    for (QAction* item : window.TrayMenu()->actions()) {
        if (item->objectName() == name)
            return item->isEnabled();
    }
    if (auto* menu = window.findChild<QMenu*>(name))
        return menu->menuAction()->isVisible() && menu->menuAction()->isEnabled();
    qFatal("no control %s", qPrintable(name));
    return false;
}

// Every tool button, menu command and tray item of the window, and the submenus of the menu bar.
QStringList everyControl()
{
    QStringList names;
    for (const CommandRow& row : commandTable()) {
        for (const char* name : {row.name, row.button, row.trayItem}) {
            if (name)
                names << QString::fromLatin1(name);
        }
    }
    return names + QStringList{"MenuFileRecenti", "MenuStampaScheda", "MenuVisualizzaPassword"};
}

} // namespace

Q_DECLARE_METATYPE(Card)

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { stateWindow().fixture.reset(); }

    // The real window in each card state a user reaches, against what the commands need: the program's
    // own commands and the tray at any time after start-up; new and open without a locked card; a shown
    // card enables its card, group and new-record commands, its save while it has changes, its lock and
    // cipher view once it is in a file, the search, the prints and the analyses once it has records, the
    // commands on one record while one is selected and decoding every row while the list has two; the
    // lock leaves only the unlock; a close empties the card view and offers the card saved among the
    // recent cards. A submenu opens while one of its items can be used.
    void cardStatesOnTheWindow_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("enabled");
        const QStringList program = {"FilePrintSetup1",
                                     "FilePageSetup1",
                                     "FileExit1",
                                     "Linguaggio",
                                     "Tb30",
                                     "Vandrel",
                                     "Tb31",
                                     "Cifrafile",
                                     "Tb32",
                                     "Backup",
                                     "Tb33",
                                     "Opzioni",
                                     "Tb34",
                                     "Contenuti",
                                     "Tb35",
                                     "Cercaperargomento",
                                     "Iniziarecontarvonel",
                                     "Tb37",
                                     "Aiutosulsito",
                                     "Paginaweb",
                                     "Tb38",
                                     "Donazioni",
                                     "Aggiornamenti",
                                     "Cifratura",
                                     "Tb36",
                                     "Condizioniutilizzo",
                                     "Tb26",
                                     "About"};
        const QStringList tray = {"Ripristina1",
                                  "Selezionalingua1",
                                  "Vandrel1",
                                  "Cifrafile1",
                                  "Backupdelleschedeinarchivio1",
                                  "Opzioni1",
                                  "Tarvonelsulweb1",
                                  "Cercaaggiornamenti1",
                                  "ProfiloAboutTarvonel1"};
        const QStringList always = program + tray;
        const QStringList open = {"Nuovascheda", "Tb1", "Aprischeda", "Tb2"};
        const QStringList shown = {"Chiudischeda", "Tb3",      "Salvaconnome", "Gruppo",    "Tb5",  "Sottogruppo",
                                   "Tb6",          "Modifica", "Tb7",          "Cancella",  "Tb8",  "Inseriscipas",
                                   "Tb9",          "Riepilog", "Tb12",         "Parametri", "Tb17", "Cambiamaster",
                                   "Tb18",         "Crealfa",  "Tb22"};
        const QStringList unsaved = {"Salvscheda", "Tb4"};
        const QStringList inFile = {"Blocco", "Tb21", "Vedicifratura"};
        const QStringList records = {"Trovapas", "Tb16", "Inchiaro", "MenuStampaScheda", "Sicarc", "Tb19", "Tb23"};
        const QStringList twoRows = {"Tuttepas", "tb14", "MenuVisualizzaPassword"};
        const QStringList oneRecord = {"Modipasw", "Tb10",      "Cancellapas", "Tb11", "Paswsel", "Tb13",
                                       "Clipbo",   "Tb24",      "Userclipbo",  "Tb25", "Apriweb", "Vediclipbo",
                                       "Tb27",     "Pulclipbo", "Analipas",    "Tb20"};
        const QList<std::pair<QString, QStringList>> states = {
            {"no card", always + open},
            {"new card", always + open + shown + unsaved},
            {"saved card", always + open + shown + inFile},
            {"group selected", always + open + shown + inFile + records + twoRows},
            {"record selected", always + open + shown + inFile + records + twoRows + oneRecord},
            {"locked", always + QStringList{"Blocco", "Tb21"}},
            {"closed after a save", always + open + QStringList{"MenuFileRecenti"}},
        };
        const QStringList controls = everyControl();
        for (const auto& [state, enabled] : states) {
            for (const QString& name : enabled) {
                if (!controls.contains(name))
                    qFatal("the window has no control %s", qPrintable(name));
            }
            for (const QString& control : controls)
                QTest::addRow("%s: %s", qPrintable(state), qPrintable(control))
                    << state << control << enabled.contains(control);
        }
    }

    void cardStatesOnTheWindow()
    {
        QFETCH(QString, state);
        QFETCH(QString, control);
        QFETCH(bool, enabled);
        QCOMPARE(usable(windowIn(state), control), enabled);
    }

    // Tab goes from part to part of the window and never stops on a tool button: the keyboard reaches
    // their commands through the menus and the shortcuts.
    void tabPassesTheToolButtons()
    {
        TFrmMain& window = windowIn(QStringLiteral("record selected"));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.GroupTree()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.GroupTree()->hasFocus());
        QStringList visited;
        for (int step = 0; step < 60; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (focus == window.GroupTree())
                break;
            visited << focus->objectName();
            QVERIFY2(!(qobject_cast<QToolButton*>(focus) && qobject_cast<QToolBar*>(focus->parentWidget())),
                     qPrintable(focus->objectName()));
        }
        QVERIFY2(visited.contains(QStringLiteral("Lv_pas")), qPrintable(visited.join(' ')));
        QVERIFY2(visited.contains(QStringLiteral("EdRic")), qPrintable(visited.join(' ')));
        for (const QToolBar* bar : window.findChildren<QToolBar*>()) {
            for (const QToolButton* button : bar->findChildren<QToolButton*>(QRegularExpression("^[Tt]b\\d+$")))
                QVERIFY2(!(button->focusPolicy() & Qt::TabFocus), qPrintable(button->objectName()));
        }
    }

    // Each name of the table is one control, and the window has it where the table puts it: the
    // actions under the window, the buttons on the tool bars, the items in the pop-up menus and the
    // tray menu; the tool bars, the pop-ups and the tray hold nothing else.
    void everyRowReachesItsControl()
    {
        MainWindowFixture f;
        TFrmMain& window = *f.window;
        QSet<QString> seen;
        QSet<QString> buttons;
        QSet<QString> popupItems;
        QSet<QString> trayItems;
        const auto once = [&seen](const char* name) {
            QVERIFY2(!seen.contains(QLatin1String(name)), name);
            seen.insert(QLatin1String(name));
        };
        for (const CommandRow& row : commandTable()) {
            if (row.name) {
                once(row.name);
                QAction* act = window.Action(QLatin1String(row.name));
                QVERIFY2(act && act->parent() == &window, row.name);
            }
            if (row.button) {
                once(row.button);
                buttons.insert(QLatin1String(row.button));
                QToolButton* button = window.ToolButton(QLatin1String(row.button));
                QVERIFY2(button && qobject_cast<QToolBar*>(button->parent()), row.button);
            }
            if (row.popupItem) {
                once(row.popupItem);
                popupItems.insert(QLatin1String(row.popupItem));
            }
            if (row.trayItem) {
                once(row.trayItem);
                trayItems.insert(QLatin1String(row.trayItem));
                QVERIFY2(window.TrayMenu()->findChild<QAction*>(QLatin1String(row.trayItem)), row.trayItem);
            }
        }
        QSet<QString> onBars;
        for (const QToolBar* bar : window.findChildren<QToolBar*>())
            for (const QToolButton* button : bar->findChildren<QToolButton*>(QRegularExpression("^[Tt]b\\d+$")))
                onBars.insert(button->objectName());
        QCOMPARE(onBars, buttons);
        QSet<QString> inPopups;
        for (const char* menu : {"PopupActionBarEx1", "PopupMenu1"}) {
            for (const QAction* item : window.findChild<QMenu*>(QLatin1String(menu))->findChildren<QAction*>()) {
                if (!item->isSeparator() && !item->menu() && !item->objectName().isEmpty())
                    inPopups.insert(item->objectName());
            }
        }
        QCOMPARE(inPopups, popupItems);
        QSet<QString> inTray;
        for (const QAction* item : window.TrayMenu()->actions()) {
            if (!item->isSeparator())
                inTray.insert(item->objectName());
        }
        QCOMPARE(inTray, trayItems);
        // The menu bar holds every command of the table, and besides them only the recent cards.
        QSet<QString> inMenus;
        std::function<void(const QMenu*)> collect = [&](const QMenu* menu) {
            for (const QAction* item : menu->actions()) {
                if (item->menu())
                    collect(item->menu());
                else if (!item->isSeparator())
                    inMenus.insert(item->objectName());
            }
        };
        for (const QAction* menu : window.menuBar()->actions())
            collect(menu->menu());
        QSet<QString> commands;
        for (const CommandRow& row : commandTable()) {
            if (row.name)
                commands.insert(QLatin1String(row.name));
        }
        for (const char* name : RecentCards::ActionNames())
            commands.insert(QLatin1String(name));
        QCOMPARE(inMenus, commands);
    }

    // A change of the card sets the card commands and their buttons as the window's card routine did:
    // the new and open commands while no card is locked, the save command while the open card has
    // changes (its button only while the card is shown), the lock for a card in a file, the cipher
    // view for a shown card in a file, the generator from the end of start-up. The record list's own
    // commands are left as they are; the two commands only their buttons carry stay off.
    void cardRefresh_data()
    {
        QTest::addColumn<Card>("card");
        QTest::addColumn<bool>("startedUp");
        QTest::addColumn<QStringList>("enabled");
        const QStringList shown = {"Chiudischeda", "Tb3",          "Salvaconnome", "Gruppo", "Tb5",
                                   "Sottogruppo",  "Tb6",          "Inseriscipas", "Tb9",    "Parametri",
                                   "Tb17",         "Cambiamaster", "Tb18"};
        const QStringList open = {"Nuovascheda", "Tb1", "Aprischeda", "Tb2"};
        const QStringList generator = {"Vandrel", "Tb31"};
        const QStringList inFile = {"Blocco", "Tb21"};
        QTest::newRow("start-up, no card") << Card::None << false << open;
        QTest::newRow("no card") << Card::None << true << open + generator;
        QTest::newRow("new card with changes")
            << Card::NewUnsaved << true << open + generator + shown + QStringList{"Salvscheda", "Tb4"};
        QTest::newRow("card in its file, saved")
            << Card::InFileSaved << true << open + generator + shown + inFile + QStringList{"Vedicifratura"};
        QTest::newRow("card in its file with changes")
            << Card::InFileUnsaved << true
            << open + generator + shown + inFile + QStringList{"Vedicifratura", "Salvscheda", "Tb4"};
        QTest::newRow("locked card with changes")
            << Card::LockedUnsaved << true << generator + inFile + QStringList{"Salvscheda"};
        QTest::newRow("locked card, saved") << Card::LockedSaved << true << generator + inFile;
    }

    void cardRefresh()
    {
        QFETCH(Card, card);
        QFETCH(bool, startedUp);
        QFETCH(QStringList, enabled);
        QStringList untouched;
        QCOMPARE(sorted(enabledAfter(Refresh::Card, stateOf(card, startedUp), kCardControls, &untouched)),
                 sorted(enabled));
        QCOMPARE(untouched, QStringList());
    }

    // A change of the card turns the record list's commands off where the card is not shown or, for the
    // one-record commands, where no record is selected; otherwise it leaves them as the list set them.
    void cardRefreshOfTheListCommands_data()
    {
        QTest::addColumn<Card>("card");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("untouched");
        QTest::newRow("no card") << Card::None << false << QStringList();
        QTest::newRow("new card, no record selected") << Card::NewUnsaved << false << kRowsControls;
        QTest::newRow("card in its file, a record selected") << Card::InFileSaved << true << kListControls;
        QTest::newRow("locked card, a record selected") << Card::LockedSaved << true << QStringList();
    }

    void cardRefreshOfTheListCommands()
    {
        QFETCH(Card, card);
        QFETCH(bool, selected);
        QFETCH(QStringList, untouched);
        CommandState state = stateOf(card);
        state.rowSelected = selected;
        QStringList left;
        QCOMPARE(enabledAfter(Refresh::Card, state, kListControls, &left), QStringList());
        QCOMPARE(left, untouched);
    }

    // A change of the visible list gives the record list's commands the card data's own states, by
    // their names (a command without one stays off), while the card is shown and, for a command on one
    // record, a record is selected; it leaves the card commands as they are.
    void listRefresh_data()
    {
        QTest::addColumn<Card>("card");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("enabled");
        const QStringList rows = {"Tb15", "Tb23"};
        QTest::newRow("a record selected")
            << Card::InFileSaved << true << rows + QStringList{"Clipbo", "Tb24", "Paswsel"};
        QTest::newRow("no record selected") << Card::InFileSaved << false << rows;
        QTest::newRow("locked") << Card::LockedSaved << true << QStringList();
        QTest::newRow("no card") << Card::None << true << QStringList();
    }

    void listRefresh()
    {
        QFETCH(Card, card);
        QFETCH(bool, selected);
        QFETCH(QStringList, enabled);
        RecordActions actions;
        actions.Clipbo = actions.Tb24 = actions.Tb15 = actions.Tb23 = actions.Paswsel = true;
        actions.Pulclipbo = false;
        CommandState state = stateOf(card);
        state.rowSelected = selected;
        state.list = &actions;
        QStringList untouched;
        QCOMPARE(sorted(enabledAfter(Refresh::List, state, kListControls + QStringList{"Nascondi"}, &untouched)),
                 sorted(enabled));
        QCOMPARE(untouched, QStringList{"Nascondi"});
        QStringList cardUntouched;
        (void)enabledAfter(Refresh::List, state, {"Nuovascheda", "Salvscheda", "Tb4", "Blocco", "Vandrel"},
                           &cardUntouched);
        QCOMPARE(cardUntouched.size(), 5);
    }

    // The record tools follow both refreshes: they need a shown, uncovered card, and records, a selected
    // record or a whole personal alphabet as each command does.
    void recordTools_data()
    {
        QTest::addColumn<bool>("covered");
        QTest::addColumn<bool>("records");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("alphabet");
        QTest::addColumn<QStringList>("enabled");
        const QStringList open = {"Crealfa", "Tb22", "Riepilog", "Tb12"};
        const QStringList records = {"Trovapas", "Tb16", "Inchiaro", "Sicarc", "Tb19"};
        QTest::newRow("empty card") << false << false << false << false << open;
        QTest::newRow("records") << false << true << false << false << open + records;
        QTest::newRow("a record selected")
            << false << true << true << false << open + records + QStringList{"Analipas", "Tb20"};
        QTest::newRow("a whole alphabet") << false << true << false << true << open + records + QStringList{"Protetto"};
        QTest::newRow("covered") << true << true << true << true << QStringList{};
    }

    void recordTools()
    {
        QFETCH(bool, covered);
        QFETCH(bool, records);
        QFETCH(bool, selected);
        QFETCH(bool, alphabet);
        QFETCH(QStringList, enabled);
        CommandState state = stateOf(Card::InFileSaved);
        state.covered = covered;
        state.hasRecords = records;
        state.rowSelected = selected;
        state.completeAlphabet = alphabet;
        const QStringList tools = {"Trovapas", "Tb16", "Crealfa", "Tb22", "Inchiaro", "Protetto",
                                   "Riepilog", "Tb12", "Sicarc",  "Tb19", "Analipas", "Tb20"};
        for (Refresh refresh : {Refresh::Card, Refresh::List}) {
            QStringList untouched;
            QCOMPARE(sorted(enabledAfter(refresh, state, tools, &untouched)), sorted(enabled));
            QCOMPARE(untouched, QStringList());
        }
    }
};

QTEST_MAIN(TestCommands)
#include "TestCommands.moc"
