#include "MainWindowFixture.h"
#include "card/CardData.h"
#include "shell/Commands.h"
#include "shell/Main.h"
#include "shell/RecentCards.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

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
const QStringList kCardControls = {"Nuovascheda",  "Tb1",           "Aprischeda",
                                   "Tb2",          "Chiudischeda",  "Tb3",
                                   "Salvscheda",   "Tb4",           "Salvaconnome",
                                   "Gruppo",       "Tb5",           "Sottogruppo",
                                   "Tb6",          "Inseriscipas",  "Tb9",
                                   "Pulclipbo",    "Parametri",     "Tb17",
                                   "Cambiamaster", "Tb18",          "Blocco",
                                   "Tb21",         "Vedicifratura", "Vandrel",
                                   "Tb31",         "Nascondi",      "Visualizzatutte",
                                   "Analisischeda"};

// The record list's own commands: the card routine leaves them as they are.
const QStringList kListControls = {"Modipasw", "Tb10",    "Cancellapas", "Tb11",   "Paswsel", "Tb13",
                                   "Tuttepas", "tb14",    "Tb15",        "Clipbo", "Tb24",    "Userclipbo",
                                   "Tb25",     "Apriweb", "Vediclipbo",  "Tb27",   "Tb23"};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

Q_DECLARE_METATYPE(Card)

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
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
                QAction* act = window.action(QLatin1String(row.name));
                QVERIFY2(act && act->parent() == &window, row.name);
            }
            if (row.button) {
                once(row.button);
                buttons.insert(QLatin1String(row.button));
                QToolButton* button = window.toolButton(QLatin1String(row.button));
                QVERIFY2(button && qobject_cast<QToolBar*>(button->parent()), row.button);
            }
            if (row.popupItem) {
                once(row.popupItem);
                popupItems.insert(QLatin1String(row.popupItem));
            }
            if (row.trayItem) {
                once(row.trayItem);
                trayItems.insert(QLatin1String(row.trayItem));
                QVERIFY2(window.trayMenu()->findChild<QAction*>(QLatin1String(row.trayItem)), row.trayItem);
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
        for (const QAction* item : window.trayMenu()->actions()) {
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
        for (const char* name : RecentCards::actionNames())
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
        const QStringList shown = {"Chiudischeda", "Tb3", "Salvaconnome", "Gruppo",    "Tb5",  "Sottogruppo",  "Tb6",
                                   "Inseriscipas", "Tb9", "Pulclipbo",    "Parametri", "Tb17", "Cambiamaster", "Tb18"};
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
            << Card::LockedUnsaved << true << generator + inFile + QStringList{"Pulclipbo", "Salvscheda"};
        QTest::newRow("locked card, saved")
            << Card::LockedSaved << true << generator + inFile + QStringList{"Pulclipbo"};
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
        QStringList listUntouched;
        QCOMPARE(enabledAfter(Refresh::Card, stateOf(card, startedUp), kListControls, &listUntouched), QStringList());
        QCOMPARE(listUntouched, kListControls);
    }

    // A change of the visible list gives the record list's commands the card data's own states, by
    // their names (a command without one stays off), and leaves the card commands as they are.
    void listRefresh()
    {
        RecordActions actions;
        actions.Clipbo = actions.Tb24 = actions.Tb15 = actions.Tb23 = actions.Paswsel = true;
        actions.Pulclipbo = false;
        CommandState state = stateOf(Card::InFileSaved);
        state.list = &actions;
        QStringList untouched;
        const QStringList enabled =
            enabledAfter(Refresh::List, state, kListControls + QStringList{"Pulclipbo", "Nascondi"}, &untouched);
        QCOMPARE(sorted(enabled), sorted(QStringList{"Clipbo", "Tb24", "Tb15", "Tb23", "Paswsel"}));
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
