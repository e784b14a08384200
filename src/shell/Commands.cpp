/*
 * Builds the menus, tool bars, pop-ups and tray from one static table, kCommands, whose rows hold
 * a command's captions, its places and the state it needs. The CommandSet constructor makes an
 * action for each named row; the build functions then put those actions, or buttons and items tied
 * to them, on the widgets. refresh() checks the rows against a CommandState and enables or
 * disables what was built, and followItems() greys a submenu that has nothing usable in it. The
 * build functions must run before refresh(), which looks up buttons and pop-up items by name.
 */
#include "Commands.h"

#include "RecentCards.h"
#include "card/CardData.h"
#include "ui/Icons.h"

#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <array>
#include <span>

namespace tarvonel {

namespace {

using namespace need;

// Pop-up and tray items that carry a picture while their menu shows pictures.
constexpr const char* kPictureProperty = "picture";

// In the order of the menu bar; the tray takes its items in this order too.
// clang-format off
constexpr CommandRow kCommands[] = {
    {.picture = "view-restore", .trayItem = "Ripristina1", .trayLine = 222, .trayCaption = "Riduci a icona",
     .traySeparator = true},

    {.name = "Nuovascheda", .caption = "&Nuova scheda...", .shortcut = "Ctrl+N", .picture = "document-new",
     .menu = "MenuFile", .rule = Unlocked, .button = "Tb1", .hint = "Nuova scheda", .buttonRule = Unlocked},
    {.name = "Aprischeda", .caption = "&Apri scheda...", .shortcut = "Ctrl+A", .picture = "document-open",
     .menu = "MenuFile", .rule = Unlocked, .button = "Tb2", .hint = "Apri scheda", .buttonRule = Unlocked},
    {.name = "Chiudischeda", .caption = "&Chiudi scheda", .shortcut = "Ctrl+Alt+C", .picture = "window-close",
     .menu = "MenuFile", .separator = true, .rule = Shown, .button = "Tb3", .hint = "Chiudi scheda",
     .buttonRule = Shown, .popupItem = "Chiudischeda1"},
    // The save command keeps flagging unsaved changes while the card is locked; its button does not.
    {.name = "Salvscheda", .caption = "Sal&va scheda...", .shortcut = "Ctrl+Alt+V", .picture = "document-save",
     .menu = "MenuFile", .separator = true, .rule = Card | Unsaved, .button = "Tb4", .hint = "Salva scheda",
     .buttonRule = Shown | Unsaved},
    {.name = "Salvaconnome", .caption = "Salva scheda c&on nome...", .shortcut = "Ctrl+O",
     .picture = "document-save-as", .menu = "MenuFile", .rule = Shown},
    {.name = "FilePrintSetup1", .caption = "S&tampanti di sistema...", .picture = "printer", .menu = "MenuFile",
     .separator = true},
    {.name = "FilePageSetup1", .caption = "Set&up pagina di stampa...", .picture = "document-print-frame",
     .menu = "MenuFile"},
    {.name = "Inchiaro", .caption = "In c&hiaro...", .picture = "document-print", .menu = "MenuStampaScheda",
     .separator = true, .rule = Shown | Uncovered | Records},
    {.name = "Protetto", .caption = "In &modo protetto...", .picture = "document-print-preview",
     .menu = "MenuStampaScheda", .rule = Shown | Uncovered | Records | CompleteAlphabet},
    {.name = "FileExit1", .caption = "C&hiudi sessione", .shortcut = "Ctrl+Alt+E", .picture = "application-exit",
     .menu = "MenuFile", .separator = true},

    // A record can be added to any group of a shown card, an empty one too.
    {.name = "Gruppo", .caption = "Crea nuovo &gruppo...", .shortcut = "Ctrl+G", .picture = "folder-new",
     .menu = "MenuImpostazioni", .rule = Shown, .button = "Tb5", .hint = "Crea nuovo gruppo", .buttonRule = Shown,
     .popupItem = "Creanuovogruppo1", .ownPopupCaption = true},
    {.name = "Sottogruppo", .caption = "Crea nuovo so&ttogruppo...", .picture = "list-add", .menu = "MenuImpostazioni",
     .rule = Shown, .button = "Tb6", .hint = "Crea nuovo sottogruppo", .buttonRule = Shown,
     .popupItem = "Creanuovosottogruppo1"},
    {.name = "Modifica", .caption = "Mod&ifica gruppo...", .picture = "document-properties", .menu = "MenuImpostazioni",
     .separator = true, .rule = Shown, .button = "Tb7", .hint = "Modifica gruppo", .buttonRule = Shown,
     .popupItem = "Modificagruppo1"},
    {.name = "Cancella", .caption = "Canc&ella gruppo...", .picture = "edit-delete", .menu = "MenuImpostazioni",
     .rule = Shown, .button = "Tb8", .hint = "Cancella gruppo", .buttonRule = Shown, .popupItem = "Cancellagruppo1"},
    {.name = "Inseriscipas", .caption = "In&serisci nuova password...", .shortcut = "Ctrl+S",
     .picture = "dialog-password", .menu = "MenuImpostazioni", .separator = true, .rule = Shown, .button = "Tb9",
     .hint = "Nuova password", .buttonRule = Shown, .popupItem = "Inseriscinuovapassword1"},
    // The record commands need a shown card and, but for decoding every row and the show-all view, a selected
    // record; the record list decides the rest.
    {.name = "Modipasw", .caption = "Mo&difica password...", .shortcut = "Ctrl+D", .picture = "accessories-text-editor",
     .menu = "MenuImpostazioni", .rule = Shown | RowSelected | List, .button = "Tb10", .hint = "Modifica password",
     .buttonRule = Shown | RowSelected | List,
     .popupItem = "Modificapassword"},
    {.name = "Cancellapas", .caption = "Cance&lla password", .shortcut = "Ctrl+L", .picture = "list-remove",
     .menu = "MenuImpostazioni", .separator = true, .rule = Shown | RowSelected | List, .button = "Tb11",
     .hint = "Cancella password", .buttonRule = Shown | RowSelected | List, .popupItem = "Cancellapassword"},
    {.name = "Paswsel", .caption = "&Password selezionata", .picture = "document-decrypt",
     .menu = "MenuVisualizzaPassword", .separator = true, .rule = Shown | RowSelected | List, .button = "Tb13",
     .hint = "Decodifica password", .buttonRule = Shown | RowSelected | List, .popupItem = "Passwordselezionata2"},
    {.name = "Tuttepas", .caption = "&Tutte le password", .picture = "document-edit-decrypt",
     .menu = "MenuVisualizzaPassword", .rule = Shown | List, .button = "tb14", .hint = "Decodifica tutte",
     .buttonRule = Shown | List,
     .popupItem = "tuttelepassword2"},
    // The record list enables the buttons of these two commands, never their menu items.
    {.name = "Nascondi", .caption = "S&ostituisci password", .picture = "document-encrypt", .menu = "MenuImpostazioni",
     .rule = Off, .button = "Tb15", .hint = "Sostituisce password", .buttonRule = Shown | List},
    {.name = "Trovapas", .caption = "Tro&va password...", .picture = "edit-find", .menu = "MenuImpostazioni",
     .separator = true, .rule = Shown | Uncovered | Records, .button = "Tb16", .hint = "Trova password",
     .buttonRule = Shown | Uncovered | Records, .popupItem = "trovapassword1", .popupRule = GroupSearch},
    {.name = "Clipbo", .caption = "I&nserisci password nella clipboard...", .picture = "edit-copy",
     .menu = "MenuImpostazioni", .separator = true, .rule = Shown | RowSelected | List, .button = "Tb24",
     .hint = "Password nella clipboard", .buttonRule = Shown | RowSelected | List, .popupItem = "Inserpaswclip"},
    {.name = "Userclipbo", .caption = "Inserisci &Username nella clipboard...", .shortcut = "Ctrl+U",
     .picture = "contact-new", .menu = "MenuImpostazioni", .rule = Shown | RowSelected | List, .button = "Tb25",
     .hint = "Username nella clipboard", .buttonRule = Shown | RowSelected | List,
     .popupItem = "InserisciUserNamenellaclipboard3"},
    {.name = "Apriweb", .caption = "Apri pagina &Web...", .shortcut = "Ctrl+W", .picture = "internet-web-browser",
     .menu = "MenuImpostazioni", .separator = true, .rule = Shown | RowSelected | List, .popupItem = "ApripaginaWeb2"},
    {.name = "Vediclipbo", .caption = "Vedi &clipboard", .picture = "edit-paste", .menu = "MenuImpostazioni",
     .separator = true, .rule = Shown | RowSelected | List, .button = "Tb27", .hint = "Vedi clipboard",
     .buttonRule = Shown | RowSelected | List, .popupItem = "Vediclipboard2"},
    {.name = "Pulclipbo", .caption = "Pulisci clip&board...", .shortcut = "Ctrl+B", .picture = "edit-clear",
     .menu = "MenuImpostazioni", .rule = Shown | RowSelected | List, .popupItem = "Pulisciclipboard2"},

    {.name = "Riepilog", .caption = "&Riepilogo scheda", .picture = "x-office-document", .menu = "MenuScheda",
     .rule = Shown | Uncovered, .button = "Tb12", .hint = "Riepilogo scheda", .buttonRule = Shown | Uncovered},
    {.name = "Parametri", .caption = "&Parametri di sicurezza...", .shortcut = "Shift+F2", .picture = "security-high",
     .menu = "MenuScheda", .separator = true, .rule = Shown, .button = "Tb17", .hint = "Protezione scheda",
     .buttonRule = Shown, .popupItem = "Parametri1"},
    {.name = "Cambiamaster", .caption = "Ca&mbia Master Key...", .shortcut = "Shift+F3",
     .picture = "preferences-desktop-user-password", .menu = "MenuScheda", .separator = true, .rule = Shown,
     .button = "Tb18", .hint = "Cambia Master Key", .buttonRule = Shown},
    {.name = "Crealfa", .caption = "Crea al&fabeto personale...", .shortcut = "Shift+F4",
     .picture = "accessories-character-map", .menu = "MenuScheda", .separator = true, .rule = Shown | Uncovered,
     .button = "Tb22", .hint = "Crea alfabeto personale", .buttonRule = Shown | Uncovered, .popupItem = "Crealfa1",
     .popupRule = GroupAlphabet},
    {.name = "Sicarc", .caption = "Sicurezza arc&hivio", .shortcut = "Shift+F5", .picture = "security-medium",
     .menu = "MenuScheda", .separator = true, .rule = Shown | Uncovered | Records, .button = "Tb19",
     .hint = "Sicurezza globale", .buttonRule = Shown | Uncovered | Records},
    {.name = "Analipas", .caption = "&Analisi password", .shortcut = "Shift+F6", .picture = "system-search",
     .menu = "MenuScheda", .separator = true, .rule = Shown | Uncovered | RowSelected, .button = "Tb20",
     .hint = "Analisi password", .buttonRule = Shown | Uncovered | RowSelected, .popupItem = "Analisipassword1"},
    {.name = "Visualizzatutte", .caption = "Visuali&zza tutte", .shortcut = "Shift+F7", .picture = "view-fullscreen",
     .menu = "MenuScheda", .separator = true, .rule = Off, .button = "Tb23", .hint = "Visualizza / Ripristina record",
     .buttonRule = Shown | List},
    {.name = "Analisischeda", .caption = "A&nalisi scheda", .picture = "x-office-spreadsheet", .menu = "MenuScheda",
     .separator = true, .rule = Off, .hidden = true},
    {.name = "Blocco", .caption = "&Blocco scheda", .picture = "system-lock-screen", .menu = "MenuScheda",
     .separator = true, .rule = InFile, .button = "Tb21", .hint = "Blocca / Sblocca scheda", .buttonRule = InFile,
     .buttonTriggers = false},
    {.name = "Vedicifratura", .caption = "&Vedi cifratura", .picture = "text-x-generic", .menu = "MenuScheda",
     .separator = true, .rule = Shown | InFile},

    {.name = "Linguaggio", .caption = "Seleziona lin&gua...", .shortcut = "Ctrl+F5",
     .picture = "preferences-desktop-locale", .menu = "MenuStrumenti", .button = "Tb30", .hint = "Seleziona lingua",
     .trayItem = "Selezionalingua1", .trayLine = 44, .trayCaption = "Seleziona lin&gua...", .traySeparator = true},
    // The generator, file encryption and the backup wizard need no card, only the end of start-up.
    {.name = "Vandrel", .caption = "Tarvonel Van&drel Algorithm...", .shortcut = "Ctrl+F6", .picture = "system-run",
     .menu = "MenuStrumenti", .separator = true, .rule = StartUp, .button = "Tb31",
     .hint = "Tarvonel Vandrel Algorithm", .buttonRule = StartUp, .trayItem = "Vandrel1", .trayLine = 45,
     .trayCaption = "Tarvonel Van&drel Algorithm...", .traySeparator = true},
    {.name = "Cifrafile", .caption = "Ci&fratura e compressione dei file...", .shortcut = "Ctrl+F7",
     .picture = "package-x-generic", .menu = "MenuStrumenti", .separator = true, .rule = StartUp, .button = "Tb32",
     .hint = "Cifratura e compressione file", .buttonRule = StartUp, .trayItem = "Cifrafile1", .trayLine = 46,
     .trayCaption = "Ci&fratura e compressione dei file...", .traySeparator = true},
    {.name = "Backup", .caption = "Bac&kup delle schede in archivio...", .shortcut = "Ctrl+F8",
     .picture = "drive-harddisk", .menu = "MenuStrumenti", .separator = true, .rule = StartUp, .button = "Tb33",
     .hint = "Backup Wizard", .buttonRule = StartUp, .trayItem = "Backupdelleschedeinarchivio1", .trayLine = 47,
     .trayCaption = "Bac&kup delle schede in archivio...", .traySeparator = true},
    {.name = "Opzioni", .caption = "&Opzioni del programma...", .shortcut = "Ctrl+F9", .picture = "preferences-system",
     .menu = "MenuStrumenti", .separator = true, .button = "Tb34", .hint = "Opzioni del programma",
     .trayItem = "Opzioni1", .trayLine = 48, .trayCaption = "Opzioni del programma...", .traySeparator = true},

    {.name = "Contenuti", .caption = "Con&tenuti", .shortcut = "F1", .picture = "help-contents", .menu = "MenuAiuto",
     .button = "Tb35", .hint = "Guida in linea"},
    {.name = "Cercaperargomento", .caption = "Cerca per ar&gomento...", .shortcut = "F2", .picture = "help-contextual",
     .menu = "MenuAiuto", .separator = true},
    {.name = "Iniziarecontarvonel", .caption = "Iniziare con &Tarvonel", .shortcut = "F3", .picture = "help-browser",
     .menu = "MenuAiuto", .separator = true, .button = "Tb37", .hint = "Iniziare con Tarvonel"},
    {.name = "Aiutosulsito", .caption = "Aiuto su&l nostro sito...", .picture = "globe", .menu = "MenuAiuto",
     .separator = true},
    // The site's button and tray item open their own pages, without the command's sound.
    {.name = "Paginaweb", .caption = "Visita il nostro sito &web...", .picture = "applications-internet",
     .menu = "MenuAiuto", .separator = true, .button = "Tb38", .hint = "Sito web", .buttonTriggers = false,
     .trayItem = "Tarvonelsulweb1", .trayLine = 53, .trayCaption = "Visita il nostro sito web..."},
    {.name = "Donazioni", .caption = "&Donazioni...", .picture = "emblem-favorite", .menu = "MenuAiuto",
     .separator = true},
    {.name = "Aggiornamenti", .caption = "C&erca aggiornamenti...", .picture = "system-software-update",
     .menu = "MenuAiuto", .separator = true, .trayItem = "Cercaaggiornamenti1", .trayLine = 55,
     .trayCaption = "Cerca aggiornamenti...", .traySeparator = true},
    {.name = "Cifratura", .caption = "Info&rmazioni sulla cifratura", .shortcut = "F4", .picture = "dialog-information",
     .menu = "MenuAiuto", .separator = true, .button = "Tb36", .hint = "Informazioni sulla cifratura"},
    {.name = "Condizioniutilizzo", .caption = "Lice&nza di utilizzo", .picture = "view-certificate",
     .menu = "MenuAiuto", .separator = true, .button = "Tb26", .hint = "Licenza di utilizzo"},
    {.name = "About", .caption = "Profilo Abo&ut Tarvonel", .picture = "help-about", .menu = "MenuAiuto",
     .separator = true, .trayItem = "ProfiloAboutTarvonel1", .trayLine = 58, .trayCaption = "Profilo Abo&ut Tarvonel"},

    // The group pop-up's own print items print what the record list shows.
    {.caption = "In c&hiaro...", .picture = "document-print", .rule = Shown | Uncovered | GroupRows,
     .popupItem = "In1"},
    {.caption = "In modo p&rotetto...", .picture = "document-print-preview",
     .rule = Shown | Uncovered | GroupRows | CompleteAlphabet, .popupItem = "Inmodalitprotetta1",
     .popupPicture = false},
};
// clang-format on

struct MenuRow
{
    // Serves as the menu's object name and as its key in m_menus, and is what a command row's menu
    // column refers to.
    const char* name;
    const char* parent; // none: the menu bar
    const char* title;
    const char* after; // a submenu without commands of the table goes after this one
};

// A parent must stand before its submenus, because buildMenuBar() looks the parent up among the
// menus already made. MenuFileRecenti needs its last column since no command row names it as its
// menu; the other submenus are placed by their first command.
constexpr std::array<MenuRow, 8> kMenus = {{
    {"MenuFile", nullptr, "&File", nullptr},
    {"MenuFileRecenti", "MenuFile", "A&pri file recenti", "Aprischeda"},
    {"MenuStampaScheda", "MenuFile", "Stampa sch&eda", nullptr},
    {"MenuImpostazioni", nullptr, "I&mpostazioni", nullptr},
    {"MenuVisualizzaPassword", "MenuImpostazioni", "Decodi&fica password", nullptr},
    {"MenuScheda", nullptr, "&Scheda", nullptr},
    {"MenuStrumenti", nullptr, "S&trumenti", nullptr},
    {"MenuAiuto", nullptr, "&Aiuto", nullptr},
}};

// The tool bars' buttons in order; "-" is a separator.
constexpr const char* kToolBar1[] = {"Tb1",  "Tb2",  "Tb3", "Tb4",  "-",    "Tb5", "Tb6",  "Tb7",
                                     "Tb8",  "-",    "Tb9", "Tb10", "Tb11", "-",   "Tb13", "tb14",
                                     "Tb15", "Tb16", "-",   "Tb24", "Tb25", "Tb27"};
// The names must match a button column in kCommands exactly, case included ("tb14" in the first
// bar is spelled so in both places): buildToolBars() uses the row it finds without testing for
// null.
constexpr const char* kToolBar2[] = {"Tb12", "Tb17", "Tb18", "Tb22", "Tb19", "Tb20", "Tb23", "Tb21", "-",    "Tb30",
                                     "Tb31", "Tb32", "Tb33", "Tb34", "-",    "Tb35", "Tb36", "Tb37", "Tb26", "Tb38"};

// Finds a table row by one of its name columns, chosen through the member pointer, such as the
// button or the pop-up item. The first match wins and the comparison is case-sensitive.
const CommandRow* rowOf(const char* CommandRow::*field, const QString& name)
{
    for (const CommandRow& row : kCommands) {
        // The null test comes first because many rows leave a column unset, and a null Latin-1
        // string would compare equal to an empty name.
        if (row.*field && name == QLatin1String(row.*field))
            return &row;
    }
    return nullptr;
}

// A rule is a set of needs, and one unmet need makes it fail; a rule with none of the tested bits
// holds in any state. Off fails whatever the state. List is not tested here, so evaluateRule()
// takes it out and handles it separately. Example: the save command's Card | Unsaved holds for a
// changed card that is locked, because no bit asks about the lock.
bool holds(Rule rule, const CommandState& s)
{
    const bool fails = (rule & Off) || ((rule & StartUp) && !s.startedUp) ||
                       ((rule & Card) && s.mode == CardMode::None) || ((rule & Unlocked) && s.locked) ||
                       ((rule & InFile) && s.mode != CardMode::InFile) || ((rule & Unsaved) && !s.unsaved) ||
                       ((rule & Uncovered) && s.covered) || ((rule & Records) && !s.hasRecords) ||
                       ((rule & RowSelected) && !s.rowSelected) || ((rule & CompleteAlphabet) && !s.completeAlphabet) ||
                       ((rule & GroupRows) && !s.groupRows) || ((rule & GroupSearch) && !s.groupSearch) ||
                       ((rule & GroupAlphabet) && !s.groupAlphabet);
    return !fails;
}

// Looks up what the record list says about one command or button, matching the name against the
// RecordActions fields and reading the bool member found there. Without a list, or for a name that
// is not among the fields, the answer is false, so a List row with an unknown name stays disabled.
bool listState(const char* name, const CommandState& s)
{
    if (!s.list)
        return false;
    for (const RecordActions::Field& field : RecordActions::Fields()) {
        if (qstrcmp(field.name, name) == 0)
            return s.list->*field.member;
    }
    return false;
}

} // namespace

// The span points into a constant with static storage, so it remains valid for the whole run of
// the program.
std::span<const CommandRow> commandTable()
{
    return kCommands;
}

// Returns the new enabled state, or nothing when this kind of refresh has no say and the present
// state must stay. Callers have to test the optional itself before its value, since "disable" is
// an optional that holds false.
std::optional<bool> evaluateRule(Rule rule, const char* name, Refresh refresh, const CommandState& state)
{
    switch (refresh) {
    case Refresh::Card:
        // A card refresh can switch a List command off but not on. Take "Modipasw", which needs
        // Shown, RowSelected and List: with no row selected the result is false; with a row
        // selected it is empty, and the command keeps its state until the next list refresh
        // decides.
        if (rule & List)
            return holds(rule & ~List, state) ? std::nullopt : std::optional<bool>(false);
        return holds(rule, state);
    case Refresh::List:
        // Here both sides must agree: the remaining needs of the rule and the record list's own
        // flag for this name.
        if (rule & List)
            return holds(rule & ~List, state) && listState(name, state);
        // Rows that depend on the card being uncovered are checked again with the list, "Riepilog"
        // for one. Others, such as "Nuovascheda", keep what the last card refresh gave them.
        if (rule & Uncovered)
            return holds(rule, state);
        return std::nullopt;
    // Neither kind changes commands or buttons: a pop-up refresh goes on to the pop-up items
    // alone, and refresh() deals with the tray before it gets here.
    case Refresh::GroupPopup:
    case Refresh::Tray:
        break;
    }
    return std::nullopt;
}

// Switches the pictures of a pop-up or tray menu on or off, going down into its submenus. The
// icons stay on the items, so the pictures can be brought back by a later call. A null menu is
// accepted and ignored.
void showMenuPictures(QMenu* menu, bool show)
{
    if (!menu)
        return;
    for (QAction* item : menu->actions()) {
        // An item with a submenu is not changed itself; its contents are. Plain items show a
        // picture just when they carry the picture property as true, so "Inmodalitprotetta1",
        // whose row sets it to false, has none even when show is true.
        if (item->menu())
            showMenuPictures(item->menu(), show);
        else if (!item->isSeparator())
            item->setIconVisibleInMenu(show && item->property(kPictureProperty).toBool());
    }
}

// The window becomes the parent of the actions and so owns them. Each named row gets one action,
// stored under its name for action(); rows without a name exist just in the tray or a pop-up and
// are skipped.
CommandSet::CommandSet(QWidget& window, std::function<void()> beforeEach) : m_window(window)
{
    for (const CommandRow& row : kCommands) {
        if (!row.name)
            continue;
        auto* act = new QAction(icons::named(row.picture), QString::fromUtf8(row.caption), &window);
        act->setObjectName(QString::fromLatin1(row.name));
        // The shortcut column is dereferenced without a null test, so a row without a shortcut
        // must hold an empty string there, not a null pointer.
        if (*row.shortcut)
            act->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        act->setVisible(!row.hidden);
        // Commands start disabled, and the first refresh() whose rule applies to them turns them
        // on.
        act->setEnabled(false);
        // Qt calls directly connected slots in the order of connection. Connecting beforeEach
        // here, before handlers are added to the finished set, makes it run ahead of them.
        QObject::connect(act, &QAction::triggered, &window, beforeEach);
        m_actions.insert(act->objectName(), act);
    }
    // The recent cards' actions stay hidden until the recent list fills them; their handler is all they do.
    for (const char* name : RecentCards::ActionNames()) {
        // These actions are not rows of kCommands, so refresh() does not reach them. They keep
        // Qt's default of enabled, and being hidden is what takes an empty entry out of the menu.
        auto* act = new QAction(&window);
        act->setObjectName(QString::fromLatin1(name));
        act->setVisible(false);
        m_actions.insert(act->objectName(), act);
    }
}

// Works in passes: make the menus, fill the recent-cards menu, walk the command table to place
// actions and submenus in order, then let the submenus follow the state of their items. The last
// pass must come at the end because followItems() watches just the items present when it is
// called.
void CommandSet::buildMenuBar(QMenuBar* bar)
{
    bar->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    QHash<QString, const MenuRow*> rows;
    for (const MenuRow& row : kMenus) {
        // The lookup gives null for a parent not made yet, which is why the order of kMenus
        // matters.
        QWidget* parent = row.parent ? static_cast<QWidget*>(m_menus.value(QString::fromLatin1(row.parent))) : bar;
        auto* menu = new QMenu(QString::fromUtf8(row.title), parent);
        menu->setObjectName(QString::fromLatin1(row.name));
        m_menus.insert(menu->objectName(), menu);
        rows.insert(menu->objectName(), &row);
        // Top-level menus join the bar now. Submenus wait for place(), so that they land between
        // the right commands and not at the top of their parent.
        if (!row.parent)
            bar->addMenu(menu);
    }
    for (const char* name : RecentCards::ActionNames())
        menu(QStringLiteral("MenuFileRecenti"))->addAction(action(QString::fromLatin1(name)));

    // Remembers which submenus already sit in their parent, so that a second command of the same
    // submenu does not add it again.
    QSet<QMenu*> placed;
    // A submenu goes into its parent where its first item comes, after the separator that item asks for.
    const auto place = [&](QMenu* submenu, bool separator) {
        const MenuRow* row = rows.value(submenu->objectName());
        // Top-level menus are already in the bar, so they return false here just as a placed
        // submenu does. True means the submenu was added now and any separator asked for was used
        // up in the parent.
        if (!row->parent || placed.contains(submenu))
            return false;
        QMenu* parent = menu(QString::fromLatin1(row->parent));
        if (separator)
            parent->addSeparator();
        parent->addMenu(submenu);
        placed.insert(submenu);
        return true;
    };
    for (const CommandRow& row : kCommands) {
        if (!row.menu)
            continue;
        QMenu* target = menu(QString::fromLatin1(row.menu));
        // The separator goes to one place or the other. "Inchiaro" is the first command of
        // MenuStampaScheda and asks for a separator: place() puts it in MenuFile ahead of the
        // submenu, and the submenu itself starts without one. "FileExit1" sits directly in
        // MenuFile, so place() returns false and the separator is added there.
        if (!place(target, row.separator) && row.separator)
            target->addSeparator();
        target->addAction(action(QString::fromLatin1(row.name)));
        // Places a submenu that is tied to this command by its last column: MenuFileRecenti
        // follows "Aprischeda" with no separator between them.
        for (const MenuRow& submenu : kMenus) {
            if (submenu.after && qstrcmp(submenu.after, row.name) == 0)
                place(menu(QString::fromLatin1(submenu.name)), false);
        }
    }
    for (const MenuRow& row : kMenus) {
        if (row.parent)
            followItems(menu(QString::fromLatin1(row.name)));
    }
}

// Makes the buttons of both bars in the order of the two name lists and registers them for
// refresh(). Buttons whose row has buttonTriggers false, Tb21 and Tb38, are made the same way but
// get no connection here, so their clicks must be handled elsewhere.
void CommandSet::buildToolBars(QToolBar* first, QToolBar* second)
{
    const auto fill = [this](QToolBar* bar, std::span<const char* const> buttons) {
        for (const char* name : buttons) {
            if (name[0] == '-') {
                bar->addSeparator();
                continue;
            }
            // A name that is missing from the table gives null and would crash on the next use of
            // row, so a new list entry needs a matching command row.
            const CommandRow* row = rowOf(&CommandRow::button, QString::fromLatin1(name));
            auto* button = new QToolButton(bar);
            button->setObjectName(QString::fromLatin1(name));
            button->setIcon(icons::named(row->picture));
            button->setIconSize(QSize(24, 24));
            button->setFixedSize(31, 30);
            button->setAutoRaise(true);
            const QString hint = QString::fromUtf8(row->hint);
            // A hint may have two parts: "a|b" would give the tool tip "a" and the status text
            // "b". Without a bar, as in "Nuova scheda", the whole text serves for both.
            const qsizetype split = hint.indexOf(QLatin1Char('|'));
            button->setToolTip(split < 0 ? hint : hint.left(split));
            button->setStatusTip(split < 0 ? hint : hint.mid(split + 1));
            button->setEnabled(false);
            // The button follows its own rule: its click is the command's trigger also while the command's
            // menu item is off, as the replace-password and show-all items always are.
            if (row->buttonTriggers)
                QObject::connect(button, &QToolButton::clicked, action(QString::fromLatin1(row->name)),
                                 &QAction::triggered);
            bar->addWidget(button);
            // The keyboard reaches every command through the menus; Tab goes to the card area.
            button->setFocusPolicy(Qt::NoFocus);
            // refresh() finds the button under this name and sets its state by buttonRule, apart
            // from the command's own rule.
            m_buttons.insert(button->objectName(), button);
        }
    };
    fill(first, kToolBar1);
    fill(second, kToolBar2);
}

// Adds items in the given order, with "-" for a separator. An item that belongs to a command is a
// separate action that mirrors and triggers it; the items of the unnamed print rows stand alone
// and get no trigger connection here. The names must exist in the popupItem column, as the row is
// used unchecked.
void CommandSet::addPopupItems(QMenu* menu, std::initializer_list<const char*> items)
{
    for (const char* name : items) {
        if (name[0] == '-') {
            menu->addSeparator();
            continue;
        }
        const CommandRow* row = rowOf(&CommandRow::popupItem, QString::fromLatin1(name));
        // Null for the two print items "In1" and "Inmodalitprotetta1", whose rows have no name;
        // icon and caption then come from the row itself.
        QAction* command = row->name ? action(QString::fromLatin1(row->name)) : nullptr;
        auto* item = command ? new QAction(command->icon(), command->text(), menu)
                             : new QAction(icons::named(row->picture), QString::fromUtf8(row->caption), menu);
        item->setObjectName(QString::fromLatin1(name));
        item->setProperty(kPictureProperty, row->popupPicture);
        // Visibility and text follow the command through the connection below, but the enabled
        // state does not: refresh() sets it, since a pop-up item can have an extra rule.
        item->setEnabled(false);
        if (command) {
            item->setVisible(command->isVisible());
            item->setStatusTip(command->statusTip());
            // QAction::trigger() does nothing on a disabled command, so an item cannot run a
            // command that is off. The tool buttons differ: they emit the command's triggered
            // signal directly.
            QObject::connect(item, &QAction::triggered, command, &QAction::trigger);
            // The item shows and relabels with its command; the new-group item's caption is its own
            // language text.
            const bool ownCaption = row->ownPopupCaption;
            // With the item as context, the connection ends when the item is destroyed, and the
            // captured pointer is not used after that.
            QObject::connect(command, &QAction::changed, item, [item, command, ownCaption] {
                item->setVisible(command->isVisible());
                if (!ownCaption)
                    item->setText(command->text());
            });
        }
        menu->addAction(item);
        m_popupItems.insert(item->objectName(), item);
    }
}

// Builds the group pop-up and the record pop-up, both parented to the window and kept in m_menus
// by name. The calls run in menu order: a submenu is added to its parent at the moment submenu()
// is called, so moving a line moves the entry.
void CommandSet::buildPopupMenus()
{
    // The pop-up menus hold items of their own that carry the commands, so that an option can take
    // their pictures away without touching the menu bar's.
    const auto submenu = [this](QMenu* parent, const char* name, const char* title) {
        QMenu* m = parent->addMenu(QString::fromUtf8(title));
        m->setObjectName(QString::fromLatin1(name));
        m_menus.insert(m->objectName(), m);
        return m;
    };
    auto* group = new QMenu(&m_window);
    group->setObjectName(QStringLiteral("PopupActionBarEx1"));
    m_menus.insert(group->objectName(), group);
    addPopupItems(group, {"Creanuovogruppo1", "Creanuovosottogruppo1", "Inseriscinuovapassword1", "Modificagruppo1",
                          "Cancellagruppo1", "trovapassword1"});
    // submenu() adds the entry before its items are filled in, which puts it after
    // "trovapassword1" and ahead of "Parametri1".
    addPopupItems(submenu(group, "Stampagruppo1", "Stampa gruppo"), {"In1", "Inmodalitprotetta1"});
    addPopupItems(group, {"Parametri1", "Crealfa1", "-", "Chiudischeda1"});

    auto* record = new QMenu(&m_window);
    record->setObjectName(QStringLiteral("PopupMenu1"));
    m_menus.insert(record->objectName(), record);
    addPopupItems(record, {"Analisipassword1", "-"});
    addPopupItems(submenu(record, "Visualizzapassword1", "Visuali&zza password"),
                  {"Passwordselezionata2", "tuttelepassword2"});
    addPopupItems(record, {"-", "Modificapassword", "Cancellapassword", "-", "Inserpaswclip",
                           "InserisciUserNamenellaclipboard3", "-", "ApripaginaWeb2", "-", "Vediclipboard2",
                           "Pulisciclipboard2"});
    // These two submenus are not in kMenus, so buildMenuBar() does not cover them. Their items
    // start disabled, and so both submenus are greyed at once until a refresh enables an item.
    for (const char* name : {"Stampagruppo1", "Visualizzapassword1"})
        followItems(menu(QString::fromLatin1(name)));
}

// Walks the table in its own order and takes the rows with a tray item, including the first one,
// which has no command. The menu is kept in m_tray, so a tray refresh must not come before this
// call. No trigger is connected here.
void CommandSet::buildTrayMenu(QMenu* tray)
{
    m_tray = tray;
    for (const CommandRow& row : kCommands) {
        if (!row.trayItem)
            continue;
        QAction* item = tray->addAction(icons::named(row.picture), QString::fromUtf8(row.trayCaption));
        item->setObjectName(QString::fromLatin1(row.trayItem));
        // The language line and the Italian caption travel with the item as properties, so they
        // can be read from the action without searching the table.
        item->setProperty("line", row.trayLine);
        item->setProperty("italian", QString::fromUtf8(row.trayCaption));
        item->setProperty(kPictureProperty, true);
        item->setEnabled(false); // until start-up ends
        // In the tray the separator follows its item, while in the menu bar it goes ahead of the
        // command.
        if (row.traySeparator)
            tray->addSeparator();
        m_trayItems.insert(item->objectName(), item);
    }
}

// Applies one state to what was built. Commands and buttons are evaluated separately because their
// rules can differ: "Nascondi" is Off as a command, while its button Tb15 follows the record list.
// An empty result from evaluateRule() leaves the present state alone.
void CommandSet::refresh(Refresh refresh, const CommandState& state)
{
    if (refresh == Refresh::Tray) {
        // The separators too: every item of the tray menu goes off while a dialog is open.
        for (QAction* item : m_tray->actions())
            item->setEnabled(state.trayOpen);
        // A tray refresh ends here and leaves commands, buttons and pop-up items untouched.
        return;
    }
    for (const CommandRow& row : kCommands) {
        if (row.name) {
            // The condition tests whether there is an answer at all; the answer itself, which may
            // be false, is applied on the next line.
            if (const std::optional<bool> enabled = evaluateRule(row.rule, row.name, refresh, state))
                action(QString::fromLatin1(row.name))->setEnabled(*enabled);
        }
        if (row.button) {
            if (const std::optional<bool> enabled = evaluateRule(row.buttonRule, row.button, refresh, state))
                button(QString::fromLatin1(row.button))->setEnabled(*enabled);
        }
    }
    // A second pass, because the pop-up items copy the enabled state that the first one has just
    // set. It runs for a GroupPopup refresh too, where the first pass changes nothing.
    for (const CommandRow& row : kCommands) {
        if (!row.popupItem)
            continue;
        QAction* item = popupItem(QString::fromLatin1(row.popupItem));
        // The pop-up rule can only narrow the command's state. "trovapassword1" is on when
        // "Trovapas" is enabled and groupSearch is true; if either is missing it is off, though
        // the menu bar's item may still be on.
        if (row.name)
            item->setEnabled(action(QString::fromLatin1(row.name))->isEnabled() && holds(row.popupRule, state));
        else
            item->setEnabled(holds(row.rule, state));
    }
}

// Enables a submenu just while at least one of its items can be used, and keeps that up to date by
// listening to the items' changed signals. Enabling a command in refresh() therefore updates its
// submenu without a further call. Items added to the submenu afterwards are not listened to.
void CommandSet::followItems(QMenu* submenu)
{
    // The menu itself, not its action: the menu passes its state on to its action whenever the menu bar's
    // changes, and a menu disabled on its own stays so.
    const auto update = [submenu] {
        const QList<QAction*> items = submenu->actions();
        // Separators are left out because they count as visible and enabled by default. Visibility
        // matters for MenuFileRecenti: its actions are enabled but hidden until filled, so the
        // menu is greyed while no recent card is shown. An empty submenu is disabled as well.
        submenu->setEnabled(std::any_of(items.begin(), items.end(), [](const QAction* item) {
            return !item->isSeparator() && item->isVisible() && item->isEnabled();
        }));
    };
    for (QAction* item : submenu->actions())
        QObject::connect(item, &QAction::changed, submenu, update);
    // Sets the starting state, as no item may change for some time after the menus are built.
    update();
}

} // namespace tarvonel
