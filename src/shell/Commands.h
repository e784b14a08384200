#pragma once

#include "AppState.h"

#include <QAction>
#include <QHash>
#include <QString>
#include <QToolButton>

#include <functional>
#include <optional>
#include <span>

class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace tarvonel {

struct RecordActions;

// What a command needs to be enabled: a rule is a set of these conditions and holds when all of them do.
using Rule = unsigned;
namespace need {
inline constexpr Rule Always = 0;
inline constexpr Rule StartUp = 1u << 0;          // start-up has ended
inline constexpr Rule Card = 1u << 1;             // a card is open, new or in a file, locked or not
inline constexpr Rule Unlocked = 1u << 2;         // no card is locked
inline constexpr Rule Shown = Card | Unlocked;    // a card is open and not locked
inline constexpr Rule InFile = 1u << 3;           // the open card has a file
inline constexpr Rule Unsaved = 1u << 4;          // the open card has unsaved changes
inline constexpr Rule Uncovered = 1u << 5;        // the card area is not covered; see Refresh
inline constexpr Rule Records = 1u << 6;          // the card holds records
inline constexpr Rule RowSelected = 1u << 7;      // the selected row shows a record
inline constexpr Rule CompleteAlphabet = 1u << 8; // the personal alphabet replaces every letter and digit
inline constexpr Rule List = 1u << 9;             // the record list's own state; see Refresh
inline constexpr Rule GroupRows = 1u << 10;       // the group pop-up, when it last opened, found rows to print
inline constexpr Rule GroupSearch = 1u << 11;     // ... allowed the search
inline constexpr Rule GroupAlphabet = 1u << 12;   // ... allowed the personal alphabet
inline constexpr Rule Off = 1u << 13;             // never
} // namespace need

// What a refresh of the commands follows, and so which rows it sets:
// - Card: the card was opened, made, closed, locked, unlocked, saved or changed. Every row; a row whose
//   rule holds List goes off when its other conditions fail and else stays as the list left it.
// - List: the visible list changed (its group, rows or selection). The rows whose rule holds List take
//   the record list's own state (CardData's record action of their object name; a name without one
//   stays off) while their other conditions hold; the rows whose rule holds Uncovered follow their
//   conditions.
// - GroupPopup: the group pop-up's findings changed; only the pop-up items.
// - Tray: a modal dialog began or ended, or start-up ended; only the tray menu.
// The pop-up items follow their commands, and those without one their rules, on every refresh but the
// tray's. A submenu can be opened while one of its shown items is enabled.
enum class Refresh { Card, List, GroupPopup, Tray };

// The state the rules read.
struct CommandState
{
    bool startedUp = false;
    // The tray menu can be used: start-up has ended (or a dialog shown during it has closed) and no
    // modal dialog is open.
    bool trayOpen = false;
    CardMode mode = CardMode::None;
    bool locked = false;
    bool unsaved = false;
    bool covered = true;
    bool hasRecords = false;
    bool rowSelected = false;
    bool completeAlphabet = false;
    const RecordActions* list = nullptr;
    // What the group pop-up found when it last opened; until then its items follow their commands.
    bool groupRows = false;
    bool groupSearch = true;
    bool groupAlphabet = true;
};

// One command: its action in the menu bar, its tool button, its pop-up item and its tray item, each
// with what it needs. A row without a name is an item of a pop-up or of the tray that has no command.
struct CommandRow
{
    const char* name = nullptr; // the action's object name
    const char* caption = "";   // UTF-8, with its mnemonic
    const char* shortcut = "";
    const char* picture = "";     // theme icon of the action, its button and its items
    const char* menu = nullptr;   // the menu of the menu bar holding the action
    bool separator = false;       // a separator goes before the action (or before its submenu)
    Rule rule = need::Always;     // the action's
    const char* button = nullptr; // the tool button's object name
    const char* hint = "";        // its tooltip, then after "|" its hint in the status bar
    Rule buttonRule = need::Always;
    bool buttonTriggers = true;      // a click triggers the action, off or not; false: a handler of its own
    const char* popupItem = nullptr; // the item of a pop-up menu that carries the command
    bool popupPicture = true;        // the item shows the picture while its menu shows pictures
    Rule popupRule = need::Always;   // what the item needs beyond its command
    bool ownPopupCaption = false;    // the item keeps its own caption instead of following the command's
    const char* trayItem = nullptr;
    int trayLine = -1; // the tray item's line of the language table
    const char* trayCaption = "";
    bool traySeparator = false; // a separator follows the tray item
    bool hidden = false;        // the action never shows
};

std::span<const CommandRow> commandTable();

// The state a rule gives its control on this refresh; none when the refresh leaves it as it is.
// `name` is the control's object name (the record list's state is looked up by it).
std::optional<bool> evaluateRule(Rule rule, const char* name, Refresh refresh, const CommandState& state);

// Pop-up items that carry a picture show it, or not, as their menu's option says; submenus too.
void showMenuPictures(QMenu* menu, bool show);

// The controls the command table makes: the actions (children of the window), the menu bar, the two
// tool bars, the two pop-up menus and the tray menu; refresh() enables them all from the rules.
class CommandSet
{
public:
    // `beforeEach` runs first whenever any command of the table is triggered.
    CommandSet(QWidget& window, std::function<void()> beforeEach);

    void buildMenuBar(QMenuBar* bar);
    void buildToolBars(QToolBar* first, QToolBar* second);
    // The group tree's pop-up PopupActionBarEx1 and the record list's PopupMenu1, children of the window.
    void buildPopupMenus();
    void buildTrayMenu(QMenu* tray);

    void refresh(Refresh refresh, const CommandState& state);

    QAction* action(const QString& name) const { return m_actions.value(name); }
    QToolButton* button(const QString& name) const { return m_buttons.value(name); }
    QAction* popupItem(const QString& name) const { return m_popupItems.value(name); }
    QAction* trayItem(const QString& name) const { return m_trayItems.value(name); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }

    // Connects a handler to the triggering of an action, of an item without a command or of a tray item,
    // or to a click of a button that has a handler of its own.
    template <typename Handler> void onAction(const char* name, QObject* context, Handler handler)
    {
        onTriggered(action(QString::fromLatin1(name)), context, std::move(handler));
    }
    template <typename Handler> void onPopupItem(const char* name, QObject* context, Handler handler)
    {
        onTriggered(popupItem(QString::fromLatin1(name)), context, std::move(handler));
    }
    template <typename Handler> void onTrayItem(const char* name, QObject* context, Handler handler)
    {
        onTriggered(trayItem(QString::fromLatin1(name)), context, std::move(handler));
    }
    template <typename Handler> void onButton(const char* name, QObject* context, Handler handler)
    {
        QObject::connect(button(QString::fromLatin1(name)), &QToolButton::clicked, context, std::move(handler));
    }

private:
    template <typename Handler> static void onTriggered(QAction* item, QObject* context, Handler handler)
    {
        QObject::connect(item, &QAction::triggered, context, std::move(handler));
    }
    void addPopupItems(QMenu* menu, std::initializer_list<const char*> items);
    // The submenu's own item follows its items from now on.
    void followItems(QMenu* submenu);

    QWidget& m_window;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, QAction*> m_popupItems;
    QHash<QString, QAction*> m_trayItems;
    QHash<QString, QMenu*> m_menus;
    QMenu* m_tray = nullptr;
};

} // namespace tarvonel
