/*
 * Puts texts into live Qt objects, which are found by object name, either from the loaded language
 * table or from the Italian built in here. ApplyLanguage() loads the table and, when it asks for
 * new labels, runs ApplyLanguageMap() over kMap; ApplyWindowTexts() does the same work for a list
 * supplied by its caller. Both index the object tree by name, shape a table line with formLine()
 * and hand it to setters that pick the right property for the object's class. Names without an
 * object and objects of an unsuitable class are passed over silently.
 */
#include "LanguageMap.h"

#include "appdata/Messages.h"
#include "platform/Cp1252.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include <array>
#include <optional>

namespace tarvonel {
namespace {

using K = LanguageTargetKind;
using F = LanguageTextForm;

// Menu items are QActions named as the actions they run; menus and submenus have no name of their
// own in the action list, so they are named after their captions.
constexpr LanguageMapEntry kMap[] = {
    {0, "MenuFile", K::MenuTitle, "&File"},
    {1, "MenuImpostazioni", K::MenuTitle, "&Impostazioni"},
    {2, "MenuScheda", K::MenuTitle, "&Scheda"},
    {3, "MenuStrumenti", K::MenuTitle, "S&trumenti"},
    {4, "MenuAiuto", K::MenuTitle, "&Aiuto"},

    {5, "Nuovascheda", K::ActionText, "&Nuova scheda..."},
    {6, "Aprischeda", K::ActionText, "&Apri scheda..."},
    {7, "MenuFileRecenti", K::MenuTitle, "File &recenti"},
    {8, "Chiudischeda", K::ActionText, "&Chiudi scheda"},
    {9, "Salvscheda", K::ActionText, "Sal&va scheda..."},
    {10, "Salvaconnome", K::ActionText, "Salva scheda c&on nome..."},
    {11, "FilePrintSetup1", K::ActionText, "S&tampanti di sistema..."},
    {12, "FilePageSetup1", K::ActionText, "Set&up pagina di stampa..."},
    {13, "MenuStampaScheda", K::MenuTitle, "Stampa sche&da"},
    {14, "Inchiaro", K::ActionText, "In c&hiaro..."},
    {15, "Protetto", K::ActionText, "In &modo protetto..."},
    {16, "FileExit1", K::ActionText, "Chiudi s&essione"},

    {17, "Gruppo", K::ActionText, "Crea nuovo &gruppo..."},
    {18, "Sottogruppo", K::ActionText, "Crea nuovo so&ttogruppo..."},
    {19, "Modifica", K::ActionText, "Mod&ifica gruppo..."},
    {20, "Cancella", K::ActionText, "Canc&ella gruppo..."},
    {21, "Inseriscipas", K::ActionText, "In&serisci nuova password..."},
    {22, "Modipasw", K::ActionText, "Mo&difica password..."},
    {23, "Cancellapas", K::ActionText, "Cance&lla password"},
    {24, "MenuVisualizzaPassword", K::MenuTitle, "Visualizza password"},
    {25, "Paswsel", K::ActionText, "&Password selezionata"},
    {26, "Tuttepas", K::ActionText, "Tutte l&e password..."},
    {27, "Nascondi", K::ActionText, "S&ostiusci password"},
    {28, "Trovapas", K::ActionText, "Tro&va password..."},
    {29, "Clipbo", K::ActionText, "Inse&risci password nella clipboard..."},
    {30, "Userclipbo", K::ActionText, "Inserisci &username nella clipboard..."},
    {31, "Apriweb", K::ActionText, "Apri pagina &Web..."},
    {32, "Vediclipbo", K::ActionText, "Vedi &clipboard"},
    {33, "Pulclipbo", K::ActionText, "Pulisci clip&board..."},

    {34, "Riepilog", K::ActionText, "&Riepilogo scheda"},
    {35, "Parametri", K::ActionText, "&Parametri di sicurezza..."},
    {36, "Cambiamaster", K::ActionText, "Ca&mbia Master Key..."},
    {37, "Crealfa", K::ActionText, "Crea al&fabeto personale..."},
    {38, "Sicarc", K::ActionText, "&Sicurezza archivio"},
    {39, "Analipas", K::ActionText, "&Analisi password"},
    {40, "Visualizzatutte", K::ActionText, "Visualizza tutte le password"},
    {41, "Analisischeda", K::ActionText, "A&nalisi scheda"},
    {42, "Blocco", K::ActionText, "&Blocco scheda"},
    {43, "Vedicifratura", K::ActionText, "&Vedi cifratura"},

    {44, "Linguaggio", K::ActionText, "Seleziona lin&gua..."},
    {45, "Vandrel", K::ActionText, "Tarvonel Van&drel Algorithm..."},
    {46, "Cifrafile", K::ActionText, "Ci&fratura e compressione dei file..."},
    {47, "Backup", K::ActionText, "Bac&kup delle schede in archivio..."},
    {48, "Opzioni", K::ActionText, "&Opzioni del programma..."},

    {49, "Contenuti", K::ActionText, "Con&tenuti"},
    {50, "Cercaperargomento", K::ActionText, "Cerca per ar&gomento..."},
    {51, "Iniziarecontarvonel", K::ActionText, "Iniziare con &Tarvonel"},
    {52, "Aiutosulsito", K::ActionText, "Aiuto su&l nostro sito..."},
    {53, "Paginaweb", K::ActionText, "Visita il nostro sito &web..."},
    {54, "Donazioni", K::ActionText, "&Donazioni..."},
    {55, "Aggiornamenti", K::ActionText, "C&erca aggiornamenti..."},
    {56, "Cifratura", K::ActionText, "Info&rmazioni sulla cifratura"},
    {57, "Condizioniutilizzo", K::ActionText, "Lice&nza di utilizzo"},
    {58, "About", K::ActionText, "Profilo Abo&ut Tarvonel"},

    {59, "Tb1", K::Hint, "Nuova scheda |Crea una nuova scheda con i parametri di default"},
    {60, "Tb2", K::Hint, "Apri scheda|Apre le schede memorizzate in archivio"},
    {61, "Tb3", K::Hint, "Chiudi scheda|Chiude la scheda attiva"},
    {62, "Tb4", K::Hint, "Salva scheda|Memorizza la scheda o le modifiche in archivio"},
    {63, "Tb5", K::Hint, "Crea nuovo gruppo|Crea un nuovo gruppo password"},
    {64, "Tb6", K::Hint, "Crea nuovo sottogruppo|Crea un nuovo sottogruppo password"},
    {65, "Tb7", K::Hint, "Modifica gruppo|Modifica gruppo o sottogruppo"},
    {66, "Tb8", K::Hint, "Cancella gruppo|Cancella il gruppo o sottogruppo selezionato"},
    {67, "Tb9", K::Hint, "Nuova password|Crea una nuova password da inserire in archivio"},
    {68, "Tb10", K::Hint, "Modifica password|Consente la modifica della password selezionata"},
    {69, "Tb11", K::Hint, "Cancella password|Cancella dall'archivio la password selezionata"},
    {70, "Tb13", K::Hint, "Decodifica password|Decodifica la password selezionata"},
    {71, "tb14", K::Hint, "Decodifica tutte|Decodifica tutte le password in archivio"},
    {72, "Tb15", K::Hint,
     "Sostituisce password|Sostituisce le password decodificate con la parola sostitutiva associata"},
    {73, "Tb16", K::Hint, "Trova password|Consente la ricerca di una password in base ai parametri di selezione"},
    {74, "Tb24", K::Hint,
     "Password nella clipboard|Inserisce la password selezionata all'interno della clipboard di Windows"},
    {75, "Tb25", K::Hint,
     "Username nella clipboard|Inserisce la username selezionata all'interno della clipboard di Windows"},
    {76, "Tb27", K::Hint, "Vedi clipboard|Visualizza il contenuto della clipboard di Windows"},
    {77, "Tb12", K::Hint, "Riepilogo scheda|Visualizza il repilogo della scheda in esame"},
    {78, "Tb17", K::Hint,
     "Protezione scheda|Impostazione dell'algoritmo di cifratura preposto alla protezione della scheda"},
    {79, "Tb18", K::Hint, "Cambia Master Key|Consente di cambiare o modificare la Master Key esistente"},
    {80, "Tb22", K::Hint,
     "Crea alfabeto personale|Consente la creazione manuale o automatica di un alfabeto personalizzato preposto "
     "alla stampa degli archivi"},
    {81, "Tb19", K::Hint, "Sicurezza globale|Percentuali di sicurezza della scheda in esame"},
    {82, "Tb20", K::Hint, "Analisi password|Analisi dettagliata della password selezionata"},
    {83, "Tb23", K::Hint,
     "Visualizza / Ripristina record|Visualizza / Ripristina tutti i record memorizzati all'interno della scheda"},
    {84, "Tb26", K::Hint, "Licenza di utilizzo|Condizioni di utilizzo per Tarvonel"},
    {85, "Tb21", K::Hint, "Blocca / Sblocca scheda|Blocca / Sblocca la scheda attiva: richiede Master Key"},
    {86, "Tb30", K::Hint, "Seleziona lingua|Consente di selezionare le varie lingue in dotazione al programma"},
    {87, "Tb31", K::Hint,
     "Tarvonel Vandrel Algorithm|Consente la generazione di password forti in base ai parametri definiti "
     "dall'utente"},
    {88, "Tb32", K::Hint,
     "Cifratura e compressione file|Consente la compressione e cifratura di file, immagini e film"},
    {89, "Tb33", K::Hint, "Backup Wizard|Backup delle schede memorizzate su file compresso compatibile Zip o Rar"},
    {90, "Tb34", K::Hint, "Opzioni del programma|Configurazione ed opzioni del programma"},
    {91, "Tb35", K::Hint, "Guida in linea|Visualizza la guida in linea del programma "},
    {92, "Tb36", K::Hint,
     "Informazioni sulla cifratura|Visualizza le informazioni relative agli algoritmi di cifratura"},
    // The last two lines are swapped: Tb37 reads 94, Tb38 reads 93.
    {94, "Tb37", K::Hint, "Iniziare con tarvonel|Primi passi con il programma: tutorial"},
    {93, "Tb38", K::Hint, "Sito web|Visita il nostro sito web"},

    // Column 0 keeps its title; columns 2 to 4 take their lines in upper case.
    {95, "Lv_pas", K::ColumnTitle, "IDENTIFICATIVO", F::AsIs, 1},
    {585, "Lv_pas", K::ColumnTitle, "SITO WEB", F::UpperCase, 2},
    {586, "Lv_pas", K::ColumnTitle, "USERNAME", F::UpperCase, 3},
    {587, "Lv_pas", K::ColumnTitle, "PASSWORD", F::UpperCase, 4},
    {97, "Lv_pas", K::ColumnTitle, "DATA E ORA", F::AsIs, 5},

    {98, "TabSheet2", K::TabCaption, "Cifratura"},
    {99, "TabSheet3", K::TabCaption, "Dizionari"},

    // While a card is open the welcome labels show the card summary.
    {100, "Label2", K::Caption, "Valutazione e archiviazione delle password", F::AsIs, -1, true},
    {101, "Label3", K::Caption, "Cifratura e compressione dei file, immagini e film", F::AsIs, -1, true},
    {102, "Label4", K::Caption, "Generazione automatica delle password forti", F::AsIs, -1, true},
    {103, "Label10", K::Caption, "Procedura di Backup compatibile ZIP e RAR"},
    {104, "Label9", K::Caption, "Generazione automatica alfabeto personalizzato"},
    {105, "Label8", K::Caption, "Stampa degli archivi password in modalità protetta"},
    {106, "Label11", K::Caption, "Password allocate in memoria"},
    {107, "Label12", K::Caption, "Archivi password nel disco rigido"},
    {108, "Label13", K::Caption, "File cifrati e compressi"},

    {109, "Lab_tip", K::Caption, "  Suggerimento del giorno: sapevi che..."},
    {130, "Tbprev", K::Hint, "Precedente tip|Visualizza il precedente tip"},
    {131, "Tbsuc", K::Hint, "Successivo tip|Visualizza il successivo tip"},

    {110, "Lab_diz", K::Caption, nullptr},
    {111, "SbAg", K::Caption, "&Aggiorna", F::Ampersand},
    {112, "Label24", K::Caption, "Italiano"},
    {113, "Label25", K::Caption, "Inglese"},
    {114, "Label26", K::Caption, "Latino"},
    {115, "Label22", K::Caption, "Dizionari:"},
    {116, "SbAg", K::Hint, "Aggiorna dizionari|Apre la finestra Opzioni del programma alla voce Dizionari"},
    {117, "Shape1", K::Hint, "|Premere F1 per ottenere la guida"},
    {117, "Shape3", K::Hint, "|Premere F1 per ottenere la guida"},

    {118, "Lab_vand", K::Caption, nullptr},
    {115, "Label17", K::Caption, "Dizionari:"},
    {112, "Label18", K::Caption, "Italiano"},
    {113, "Label19", K::Caption, "Inglese"},
    {114, "Label20", K::Caption, "Latino"},
    {119, "Svandrel", K::Hint, "Tarvonel Vandrel Algorithm|Tarvonel Vandrel Algorithm password forte"},

    {120, "Lab_nivlo", K::Caption, nullptr},
    {121, "Radiog", K::Hint, "|Algoritmo di Rijndael: selezionare la chiave di cifratura per il nivlo test"},

    {124, "Label31", K::Caption, "Compatibile:"},
    {125, "Label27", K::Caption, "Pannello di controllo"},
    {126, "Label28", K::Caption, "Esegui..."},
    {127, "Label29", K::Caption, "Cerca..."},
    {128, "Label30", K::Caption, "Sistema"},
    {129, "Label32", K::Caption, "Organizza\npreferiti"},

    {655, "Nuovascheda", K::Shortcut, "Ctrl+N"},
    {656, "Aprischeda", K::Shortcut, "Ctrl+A"},
    {657, "Chiudischeda", K::Shortcut, "Ctrl+Alt+C"},
    {658, "Salvscheda", K::Shortcut, "Ctrl+Alt+V"},
    {659, "Salvaconnome", K::Shortcut, "Ctrl+O"},
    {660, "FileExit1", K::Shortcut, "Ctrl+Alt+E"},
    {661, "Gruppo", K::Shortcut, "Ctrl+G"},
    {662, "Sottogruppo", K::Shortcut, "Ctrl+T"},
    {663, "Inseriscipas", K::Shortcut, "Ctrl+S"},
    {664, "Modipasw", K::Shortcut, "Ctrl+D"},
    {665, "Cancellapas", K::Shortcut, "Ctrl+L"},
    {666, "Apriweb", K::Shortcut, "Ctrl+W"},
    {667, "Userclipbo", K::Shortcut, "Ctrl+U"},
    {668, "Pulclipbo", K::Shortcut, "Ctrl+B"},

    // The first item of the group tree's pop-up menu is set back to Italian in every language.
    {-1, "Creanuovogruppo1", K::ActionText, "Crea nuovo &gruppo..."},
};

// Remembers the text a target was built with, for the targets whose Italian text is not fixed.
constexpr char kBuiltTextProperty[] = "tarvonelBuiltText";

using TargetIndex = QMultiHash<QString, QObject*>;

// Collects the root and all its descendants by name, so that each table row costs a hash lookup
// and not a walk through the tree. Several objects may share a name, and all of them are kept. The
// index holds bare pointers: it is built for one call and must not outlive a change to the tree. A
// null root gives an empty index.
TargetIndex indexTargets(QObject* root)
{
    TargetIndex index;
    if (!root)
        return index;
    if (!root->objectName().isEmpty())
        index.insert(root->objectName(), root);
    const QList<QObject*> children = root->findChildren<QObject*>();
    for (QObject* child : children) {
        if (!child->objectName().isEmpty())
            index.insert(child->objectName(), child);
    }
    return index;
}

// Tree and table widgets are tested before QAbstractItemView because both derive from it and would
// otherwise be caught by the general branch. A column the view does not have is ignored, so a
// title never adds one.
void setColumnTitle(QObject* target, int column, const QString& text)
{
    if (column < 0)
        return;
    if (auto* tree = qobject_cast<QTreeWidget*>(target)) {
        if (column < tree->columnCount())
            tree->headerItem()->setText(column, text);
    } else if (auto* table = qobject_cast<QTableWidget*>(target)) {
        if (column >= table->columnCount())
            return;
        // A table has no header item for a column until one is set; the new item then belongs to
        // the table.
        if (QTableWidgetItem* item = table->horizontalHeaderItem(column))
            item->setText(text);
        else
            table->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
    } else if (auto* view = qobject_cast<QAbstractItemView*>(target)) {
        if (view->model() && column < view->model()->columnCount())
            view->model()->setHeaderData(column, Qt::Horizontal, text);
    }
}

// The named object is the page, but the caption belongs to the tab widget around it. The page's
// direct parent is the tab widget's inner stack, hence the climb through the ancestors.
void setTabCaption(QObject* page, const QString& text)
{
    auto* widget = qobject_cast<QWidget*>(page);
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
            const int at = tabs->indexOf(widget);
            // With nested tab widgets, one that does not hold this page itself answers -1 and the
            // climb goes on to the next.
            if (at >= 0) {
                tabs->setTabText(at, text);
                return;
            }
        }
    }
}

// Chooses the setter for a row of the language map. The same object may have several rows of
// different kinds, for instance one for its text and one for its shortcut, and each touches its
// own property.
void applyText(QObject* target, const LanguageMapEntry& entry, const QString& text)
{
    switch (entry.kind) {
    case K::MenuTitle:
    case K::ActionText:
    case K::Caption:
        SetCaption(target, text);
        break;
    case K::Hint:
        SetHint(target, text);
        break;
    case K::Shortcut:
        // A text that ParseShortcutText() cannot read gives an empty sequence, which leaves the
        // action without a shortcut.
        if (auto* action = qobject_cast<QAction*>(target))
            action->setShortcut(ParseShortcutText(text));
        break;
    case K::ColumnTitle:
        setColumnTitle(target, entry.column, text);
        break;
    case K::TabCaption:
        setTabCaption(target, text);
        break;
    }
}

// Sets a row's Italian text. Rows without one stand for captions composed when the window was
// built: the first call stores the caption found on the object in a dynamic property, and later
// calls restore it. The first call must therefore come before any translation, or the foreign text
// would be remembered as the Italian one; ApplyLanguageMap() keeps that order.
void applyItalian(QObject* target, const LanguageMapEntry& entry)
{
    if (entry.italian) {
        applyText(target, entry, QString::fromUtf8(entry.italian));
        return;
    }
    const QVariant built = target->property(kBuiltTextProperty);
    if (built.isValid())
        SetCaption(target, built.toString());
    else
        target->setProperty(kBuiltTextProperty, CaptionOf(target));
}

// Adapts one line of the table to the place it is shown in, since the same line can serve a menu,
// a button and a label. "Nome" becomes "Nome:" with Colon and " Nome:" with BlankColon; "&File"
// becomes "File" with DropFirst.
QString formLine(LanguageTextForm form, const QString& line)
{
    switch (form) {
    case F::AsIs:
        break;
    case F::UpperCase:
        return line.toUpper();
    case F::Ampersand:
        return QLatin1Char('&') + line;
    case F::Colon:
        return line + QLatin1Char(':');
    case F::Ellipsis:
        return line + QStringLiteral("...");
    case F::LeadingBlank:
        return QLatin1Char(' ') + line;
    case F::BlankColon:
        return QLatin1Char(' ') + line + QLatin1Char(':');
    case F::DropFirst:
        return line.mid(1);
    // For "Apri scheda|Apre le schede" ShortPart gives "Apri scheda" and LongPart "Apre le
    // schede". A line without a bar is all short part, and its long part is empty.
    case F::ShortPart:
        return line.section(QLatin1Char('|'), 0, 0);
    case F::LongPart:
        return line.section(QLatin1Char('|'), 1);
    }
    return line;
}

// The counterpart of applyText() for lists supplied by a window. The column field has several
// uses: a view's column, a combo box item or, together with the row, a grid cell.
void setWindowText(QObject* target, const WindowText& entry, const QString& text)
{
    switch (entry.property) {
    case TextProperty::Caption:
        SetCaption(target, text);
        break;
    case TextProperty::Hint:
        SetHint(target, text);
        break;
    case TextProperty::ToolCaption:
        // One line feeds both properties: the part before the bar becomes the visible caption, and
        // SetHint() splits the whole line again for the tips.
        SetCaption(target, text.section(QLatin1Char('|'), 0, 0));
        SetHint(target, text);
        break;
    case TextProperty::WindowTitle:
        if (auto* window = qobject_cast<QWidget*>(target))
            window->setWindowTitle(text);
        break;
    case TextProperty::ColumnTitle:
        setColumnTitle(target, entry.column, text);
        break;
    case TextProperty::TabCaption:
        setTabCaption(target, text);
        break;
    case TextProperty::ItemText:
        // The item must already exist, so texts for a combo box take effect only after it has been
        // filled.
        if (auto* box = qobject_cast<QComboBox*>(target); box && entry.column >= 0 && entry.column < box->count())
            box->setItemText(entry.column, text);
        break;
    case TextProperty::Placeholder:
        if (auto* box = qobject_cast<QComboBox*>(target))
            box->setPlaceholderText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(target))
            edit->setPlaceholderText(text);
        break;
    case TextProperty::Cell:
        if (auto* grid = qobject_cast<QTableWidget*>(target)) {
            // Only a cell that already has an item is changed. Its tool tip is cleared because one
            // set for the earlier text would otherwise stay behind.
            if (QTableWidgetItem* item = grid->item(entry.row, entry.column)) {
                item->setText(text);
                item->setToolTip(QString());
            }
        }
        break;
    }
}

// Finds the Qt key for the last part of a shortcut text. Single letters and digits come first,
// then function keys, then a list of names; anything else, an empty name included, gives nothing.
// A lone "F" is the letter, because the function key test needs at least two characters.
std::optional<int> keyByName(const QString& name)
{
    if (name.size() == 1) {
        const QChar ch = name.at(0).toUpper();
        // Qt numbers the letter keys in sequence, so "c" becomes Key_A + 2, which is Key_C. The
        // digits below work the same way.
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            return Qt::Key_A + (ch.unicode() - 'A');
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            return Qt::Key_0 + (ch.unicode() - '0');
        return std::nullopt;
    }
    if (name.size() >= 2 && name.at(0).toUpper() == QLatin1Char('F')) {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        // The conversion alone would also take "F05" and "F+5"; the tests on the second character
        // reject both. "F5" gives Key_F1 + 4, and "F25" is out of range.
        if (ok && n >= 1 && n <= 24 && name.at(1) != QLatin1Char('0') && name.at(1).isDigit())
            return Qt::Key_F1 + (n - 1);
        return std::nullopt;
    }
    static const std::array<std::pair<const char*, int>, 15> named{{
        {"BkSp", Qt::Key_Backspace},
        {"Tab", Qt::Key_Tab},
        {"Esc", Qt::Key_Escape},
        {"Enter", Qt::Key_Return},
        {"Space", Qt::Key_Space},
        {"PgUp", Qt::Key_PageUp},
        {"PgDn", Qt::Key_PageDown},
        {"End", Qt::Key_End},
        {"Home", Qt::Key_Home},
        {"Left", Qt::Key_Left},
        {"Up", Qt::Key_Up},
        {"Right", Qt::Key_Right},
        {"Down", Qt::Key_Down},
        {"Ins", Qt::Key_Insert},
        {"Del", Qt::Key_Delete},
    }};
    for (const auto& [text, key] : named) {
        // Names match in any case. "Enter" maps to Key_Return, the main key, which Qt keeps apart
        // from Key_Enter on the keypad.
        if (cp1252::equalWithoutCase(name, QString::fromLatin1(text)))
            return key;
    }
    return std::nullopt;
}

} // namespace

// The rows have static storage, so the span stays valid for the whole run.
std::span<const LanguageMapEntry> LanguageMap()
{
    return kMap;
}

// Gives each object name once, in the order of its first row. "Lv_pas", with five column rows,
// appears a single time.
QStringList LanguageMapTargets()
{
    QStringList names;
    for (const LanguageMapEntry& entry : kMap) {
        const QString name = QLatin1String(entry.target);
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

// Reports the names in the map that no object under the root bears, a check for controls that were
// renamed or never built. A null root reports every name.
QStringList MissingLanguageTargets(const QObject* root)
{
    // The index stores non-const pointers for the callers that set texts. Here they are used for
    // lookups alone, so the objects stay unchanged.
    const TargetIndex index = indexTargets(const_cast<QObject*>(root));
    QStringList missing;
    for (const QString& name : LanguageMapTargets()) {
        if (!index.contains(name))
            missing.append(name);
    }
    return missing;
}

// Reads texts such as "Ctrl+Alt+C" by stripping modifier prefixes from the front until none is
// left, then looks up the remainder as a key. The names are matched without regard to case.
// Without a known key the whole result is empty, even when modifiers were read, so "Ctrl+" gives
// no shortcut.
QKeySequence ParseShortcutText(const QString& text)
{
    static const std::array<std::pair<const char*, Qt::KeyboardModifier>, 3> modifiers{{
        {"Shift+", Qt::ShiftModifier},
        {"Ctrl+", Qt::ControlModifier},
        {"Alt+", Qt::AltModifier},
    }};
    QStringView rest(text);
    Qt::KeyboardModifiers held;
    // One pass tries Shift, Ctrl and Alt in that order, so "Ctrl+Alt+C" loses both prefixes at
    // once. "Alt+Ctrl+C" loses Alt in the first pass and Ctrl in the second, which is why passes
    // repeat until one finds nothing. Each further pass follows a shortened text, so the loop
    // ends.
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, modifier] : modifiers) {
            if (cp1252::startsWithWithoutCase(rest, QString::fromLatin1(prefix))) {
                held |= modifier;
                rest = rest.mid(qsizetype(qstrlen(prefix)));
                found = true;
            }
        }
    }
    const std::optional<int> key = keyByName(rest.toString());
    if (!key)
        return {};
    return QKeySequence(QKeyCombination(held, static_cast<Qt::Key>(*key)));
}

// Sets the visible text through whichever property the object's class has for it; other classes
// are left alone, and so is a null target. A class added here needs its twin in CaptionOf(), or
// applyItalian() would remember an empty caption for it.
void SetCaption(QObject* target, const QString& text)
{
    if (auto* menu = qobject_cast<QMenu*>(target)) {
        menu->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(target)) {
        // Texts of several lines separate them with CR, which a label does not break on.
        QString lines = text;
        // The pair CR LF is replaced before the lone CR. In the other order "a\r\nb" would turn
        // into two line breaks and show an empty line.
        lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // Keeps Qt from guessing the format: a caption with angle brackets is shown as typed and
        // not read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(lines);
    } else if (auto* group = qobject_cast<QGroupBox*>(target)) {
        group->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(target)) {
        action->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setText(text);
    }
}

// Reads back what SetCaption() writes, with the same classes. A label returns its text after the
// line breaks were converted, and setting that text again changes nothing. Other classes give an
// empty text.
QString CaptionOf(const QObject* target)
{
    if (auto* menu = qobject_cast<const QMenu*>(target))
        return menu->title();
    if (auto* label = qobject_cast<const QLabel*>(target))
        return label->text();
    if (auto* group = qobject_cast<const QGroupBox*>(target))
        return group->title();
    if (auto* action = qobject_cast<const QAction*>(target))
        return action->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(target))
        return button->text();
    return {};
}

// Qt renders a tool tip as rich text whenever it looks like markup. Such a text is escaped and
// wrapped, so that "a <b> c" appears literally, and the pre style keeps its blanks and line
// breaks. Other texts pass unchanged, as Qt already shows them plainly.
QString PlainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// Always rich text, because of the bold title. Both parts are escaped, so "A & B" or a "<" in them
// shows as typed, and line breaks inside the text survive through the pre style.
QString TitledToolTip(const QString& title, const QString& text)
{
    return QStringLiteral("<p style='white-space:pre'><b>") + title.toHtmlEscaped() + QStringLiteral("</b><br>") +
           text.toHtmlEscaped() + QStringLiteral("</p>");
}

// Splits a hint at its first bar into a tool tip and a status tip. "Apri scheda|Apre le schede"
// gives one part to each; "|Premere F1" has an empty short part, which removes the tool tip and
// keeps the status tip. A hint without a bar serves as both. Later bars stay in the long part.
void SetHint(QObject* target, const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    // Only the tool tip needs this guard against rich text; the status tip is passed on as it
    // stands.
    const QString shortPart = PlainToolTip(bar < 0 ? hint : hint.left(bar));
    const QString longPart = bar < 0 ? hint : hint.mid(bar + 1);
    auto apply = [&](QObject* object) {
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            widget->setToolTip(shortPart);
            widget->setStatusTip(longPart);
        } else if (auto* action = qobject_cast<QAction*>(object)) {
            action->setToolTip(shortPart);
            action->setStatusTip(longPart);
        }
    };
    apply(target);
    // A tool button bound to an action copies the action's tips whenever the action changes.
    if (auto* button = qobject_cast<QToolButton*>(target); button && button->defaultAction())
        apply(button->defaultAction());
}

// Relabels everything under the root in two passes: Italian first, then the loaded language over
// it. The first pass makes a row whose line the table lacks fall back to Italian instead of
// keeping the previous language, and it lets applyItalian() save the built captions while they are
// still untranslated.
void ApplyLanguageMap(const LanguageTable& table, QObject* root, bool cardOpen)
{
    const TargetIndex index = indexTargets(root);
    for (const LanguageMapEntry& entry : kMap) {
        // With a card open these labels show its summary, so both passes leave them alone; the
        // texts return when the map is applied again without a card.
        if (entry.welcomeOnly && cardOpen)
            continue;
        for (QObject* target : index.values(QLatin1String(entry.target)))
            applyItalian(target, entry);
    }
    if (table.isItalian())
        return;
    for (const LanguageMapEntry& entry : kMap) {
        // Rows numbered -1 stop here and so keep their Italian text in every language. The upper
        // bound covers a table with fewer lines than the map expects.
        if ((entry.welcomeOnly && cardOpen) || entry.line < 0 || entry.line >= table.size())
            continue;
        const QString text = formLine(entry.form, table.lines().at(entry.line));
        for (QObject* target : index.values(QLatin1String(entry.target)))
            applyText(target, entry, text);
    }
}

// Applies a window's own list in a single pass: each entry takes its table line, or the Italian
// text when the program runs in Italian or the line does not exist. Unlike ApplyLanguageMap() it
// remembers no built captions, so an entry with neither source leaves the object as it is.
void ApplyWindowTexts(const LanguageTable& table, QObject* root, std::span<const WindowText> texts)
{
    const TargetIndex index = indexTargets(root);
    for (const WindowText& entry : texts) {
        const bool fromTable = !table.isItalian() && entry.line >= 0 && entry.line < table.size();
        if (!fromTable && !entry.italian)
            continue;
        // The form shapes table lines only. An Italian text must therefore be written out in its
        // final shape, with its own colon, dots or ampersand.
        const QString text =
            fromTable ? formLine(entry.form, table.lines().at(entry.line)) : QString::fromUtf8(entry.italian);
        // An entry without a name means the root itself, for example for its window title, so the
        // root needs no object name.
        if (!entry.target) {
            setWindowText(root, entry, text);
            continue;
        }
        for (QObject* target : index.values(QLatin1String(entry.target)))
            setWindowText(target, entry, text);
    }
}

// Reloads the table and acts on the outcome. An unchanged language costs no relabelling, and a
// failed load does not run the map: it sets the File menu's caption and then shows the error the
// loader returned. Only kMap is applied here; lists for ApplyWindowTexts() are up to their
// callers.
void ApplyLanguage(LanguageTable& table, const QString& programDir, QObject* root, bool cardOpen,
                   MessageBoxPresenter& boxes)
{
    const LanguageTable::LoadResult result = table.load(programDir);
    switch (result.outcome) {
    case LanguageTable::Outcome::Unchanged:
        return;
    case LanguageTable::Outcome::Relabel:
        ApplyLanguageMap(table, root, cardOpen);
        return;
    case LanguageTable::Outcome::Failed:
        for (QObject* menu : indexTargets(root).values(QStringLiteral("MenuFile")))
            SetCaption(menu, QStringLiteral("&File"));
        boxes.show(MessageType::Plain, messageCaption(MessageType::Plain), result.error);
        return;
    }
}

// Joins five labels with their values. The Italian texts bring their own blanks: group "Web",
// rating 80 and 5 per character begin "Gruppo: Web  Valutazione: 80 %  carattere: 5 % Analisi: ".
// Apart from the percent signs nothing is added between the parts, so a translated line has to
// carry its own spacing.
QString RecordStatusText(const LanguageTable& table, const RecordStatusFields& fields)
{
    return table.text(179, QStringLiteral("Gruppo: ")) + fields.group +
           table.text(180, QStringLiteral("  Valutazione: ")) + fields.rating + QStringLiteral(" % ") +
           table.text(181, QStringLiteral(" carattere: ")) + fields.perChar + QStringLiteral(" %") +
           table.text(182, QStringLiteral(" Analisi: ")) + fields.dictionary +
           table.text(183, QStringLiteral("  Acquisizione: ")) + fields.memorability;
}

QString CardCountText(const LanguageTable& table, int nodeCount, int recordCount)
{
    if (table.isItalian())
        return QStringLiteral("Voci nella scheda: ") + QString::number(nodeCount) + QStringLiteral("   Password: ") +
               QString::number(recordCount);
    return table.text(146, QStringLiteral("Voci nella scheda: ")) + QString::number(nodeCount) + QLatin1Char(' ') +
           table.text(204, QStringLiteral("Password")) + QStringLiteral(": ") + QString::number(recordCount);
}

} // namespace tarvonel
