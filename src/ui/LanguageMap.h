#pragma once

#include "appdata/LanguageTable.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <span>

class QObject;
class QWidget;

namespace tarvonel {

class MessageBoxPresenter;

// What a line of the language table sets on its target, found by objectName below a root.
enum class LanguageTargetKind {
    MenuTitle,  // a QMenu of the menu bar, or a submenu
    ActionText, // a QAction (a menu item), "&" marking its accelerator
    Caption,    // a QLabel (always plain text), a button or a group box
    Hint,       // "short|long": tool tip and status tip of a widget
    Shortcut,   // the shortcut of a QAction, from a shortcut text such as "Ctrl+Alt+C"
    ColumnTitle,
    TabCaption, // the caption of the tab whose page is the target
};

// How a line of the table is shown; an Italian text is always shown as it stands.
enum class LanguageTextForm {
    AsIs,
    UpperCase,    // the line converted to upper case
    Ampersand,    // "&" followed by the line
    Colon,        // the line followed by ":"
    Ellipsis,     // the line followed by "..."
    LeadingBlank, // a blank followed by the line
    BlankColon,   // a blank, the line and ":"
    DropFirst,    // the line without its first character ("||text": a hint without a short part)
    ShortPart,    // the text before the first "|"
    LongPart,     // the text after the first "|"
};

struct LanguageMapEntry
{
    int line; // -1: the target always takes its Italian text
    const char* target;
    LanguageTargetKind kind;
    // The Italian text (UTF-8) set back when the language is applied; nullptr keeps the text the
    // window was built with.
    const char* italian;
    LanguageTextForm form = LanguageTextForm::AsIs;
    int column = -1;          // ColumnTitle only
    bool welcomeOnly = false; // set only while no card is open
};

// What a text of a window's own table sets on its target.
enum class TextProperty {
    Caption,     // as SetCaption(): a label (plain text), a button, a group box
    Hint,        // as SetHint()
    ToolCaption, // "short|long": a tool button's caption is the short part, its hint the whole text
    WindowTitle,
    ColumnTitle, // the title of `column` of a list, tree or table
    TabCaption,  // the caption of the tab whose page is the target
    ItemText,    // item `column` of a combo box
    Placeholder, // what a combo box or an edit shows while empty
    Cell,        // the text of cell (`row`, `column`) of a table widget, its tool tip emptied
};

// One text of a window: set on the objects of that name below the window (the window itself when
// target is null), in Italian as `italian` stands, in another language as line `line` of the table
// in the given form. A line of -1, or one the table does not hold, shows the Italian text.
struct WindowText
{
    const char* target;
    int line;
    const char* italian; // UTF-8
    TextProperty property = TextProperty::Caption;
    LanguageTextForm form = LanguageTextForm::AsIs;
    int column = -1; // ColumnTitle, ItemText and Cell
    int row = -1;    // Cell
};

void ApplyWindowTexts(const LanguageTable& table, QObject* root, std::span<const WindowText> texts);

// The main window's map, in the order in which it is applied.
std::span<const LanguageMapEntry> LanguageMap();
// Every objectName the map sets, each once, in map order; the main window names its menus,
// actions and controls so.
QStringList LanguageMapTargets();
// The names of LanguageMapTargets() that have no object below root.
QStringList MissingLanguageTargets(const QObject* root);

// A shortcut text: any of the modifiers "Shift+", "Ctrl+", "Alt+" (in any case) followed by a key
// name ("A" to "Z", "0" to "9", "F1" to "F24", "BkSp", "Tab", "Esc", "Enter", "Space", "PgUp",
// "PgDn", "End", "Home", "Left", "Up", "Right", "Down", "Ins", "Del"). Anything else gives the
// empty sequence: no shortcut.
QKeySequence ParseShortcutText(const QString& text);

// Caption and hint setters that every window can share: a QLabel always gets plain text; a hint
// is split at its first "|" into the tool tip and the status tip (without a bar both get the
// whole text).
void SetCaption(QObject* target, const QString& text);
QString CaptionOf(const QObject* target);
void SetHint(QObject* target, const QString& hint);

// A tool tip that shows its text as it stands: Qt renders a tool tip that looks like markup as
// rich text, so such a text is escaped (line breaks and blanks kept).
QString PlainToolTip(const QString& text);
// The tool tip of a field with a balloon (FieldBalloon.h): a bold title over a text, both shown as
// they stand.
QString TitledToolTip(const QString& title, const QString& text);

// Steps 5 and 6 of ApplyLanguage: the fixed Italian texts and shortcuts of every target, then,
// when the language is not Italian, the lines of the table. cardOpen is true while a card path is
// set (Lab_path not empty): the welcome labels then keep the card summary.
void ApplyLanguageMap(const LanguageTable& table, QObject* root, bool cardOpen);

// TFrmMain.ApplyLanguage: loads the pack of table.name() from programDir and relabels the tree of
// root. A pack that cannot be read sets the first menu back to "&File", shows the pack error in a
// plain box, and leaves Italian with an empty table.
void ApplyLanguage(LanguageTable& table, const QString& programDir, QObject* root, bool cardOpen,
                   MessageBoxPresenter& boxes);

// The two status texts of the main window: the selected record's line (panel 1 of Sb1) and the
// card count line (panel 0).
struct RecordStatusFields
{
    QString group;        // GRUPPI
    QString rating;       // VALUT
    QString perChar;      // CHR
    QString dictionary;   // DIZIO
    QString memorability; // MEMOR
};
QString RecordStatusText(const LanguageTable& table, const RecordStatusFields& fields);
QString CardCountText(const LanguageTable& table, int nodeCount, int recordCount);

} // namespace tarvonel
