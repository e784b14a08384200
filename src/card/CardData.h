#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarvonel {

// A language table lookup: the text to show for language line `index`, whose Italian text is
// `italian`. An empty function stands for the Italian language.
using LanguageText = std::function<QString(int index, const QString& italian)>;

// One node of the group tree, held in pre-order: its position in Tw2 is its group index, and its
// depth (0 for a top-level node) says where it hangs. This is the order and shape of the card
// body's tree lines.
struct GroupNode
{
    int depth = 0;
    QString text;
};

// The fifteen columns of a record, in the order the card body stores them.
enum class Column {
    GRUPPO,
    IDENTIFICATIVO,
    URL,
    USER_NAME,
    PASSWORD,
    PAROLA,
    ABX,
    GRUPPI,
    DATA,
    VALUT,
    IMG,
    MEMOR,
    DIZIO,
    CHR,
    N_DIZIO,
};
inline constexpr int kColumnCount = 15;

// One password record. Texts are Unicode (Windows-1252 is the card codec's business); PASSWORD is
// the string-cipher text under the record key, kept as the bytes the key store reads and writes.
struct TPasswordRecord
{
    QString GRUPPO = QStringLiteral(" ");
    QString IDENTIFICATIVO;
    QString URL;
    QString USER_NAME;
    std::string PASSWORD;
    QString PAROLA;
    // The two numbers sit side by side, so that they share one word of the record between its texts.
    int ABX = 0;
    int IMG = 0;
    QString GRUPPI;
    QString DATA;
    QString VALUT;
    QString MEMOR;
    QString DIZIO;
    QString CHR;
    QString N_DIZIO;

    // A column as the text the card body stores.
    QString Value(Column column) const;
    // Sets a column from its stored text, made storable; false (and the record unchanged) when a
    // number column gets something other than a non-negative decimal number.
    bool SetValue(Column column, const QString& text);

    // Makes every column storable (see CardData::StorableText and StorableCaption).
    void MakeStorable();
    bool IsStorable() const;
};

// A row of the temporary password list: an encrypted file of this run and its password as
// string-cipher text under the record key.
struct TemporaryPassword
{
    QString path;
    std::string password;
};

// What the selection of the visible record list allows: the enabled state of the record commands
// (actions, menu items and tool buttons by their object names), whether the record popup menu is
// attached to the visible list, and whether the cover panel Pan3 is shown. The window maps every
// field onto its control after each routine of CardData.
struct RecordActions
{
    bool Inchiaro = false;
    bool Protetto = false;
    bool Modipasw = false;
    bool Cancellapas = false;
    bool Inseriscipas = false;
    bool Clipbo = false;
    bool Userclipbo = false;
    bool Apriweb = false;
    bool Vediclipbo = false;
    bool Pulclipbo = false;
    bool Paswsel = false;
    bool Tuttepas = false;
    bool Trovapas = false;
    bool Analipas = false;
    bool tuttelepassword2 = false;
    bool Stampagruppo1 = false;
    bool Tb9 = false;
    bool Tb10 = false;
    bool Tb11 = false;
    bool Tb13 = false;
    bool tb14 = false;
    bool Tb15 = false;
    bool Tb20 = false;
    bool Tb23 = false;
    bool Tb24 = false;
    bool Tb25 = false;
    bool Tb27 = false;
    bool PopupMenu1 = false; // attached to the visible list
    bool Pan3 = true;        // visible

    struct Field
    {
        const char* name;
        bool RecordActions::*member;
    };
    // Every field with its control's object name, for mapping onto the window's controls.
    static std::span<const Field> Fields();

    // The names of the fields that are true, in the order of Fields().
    QStringList EnabledNames() const;
};

// Which visible row the next FillRecordList selects.
enum class SelectAfterFill {
    FirstRow,      // "0"
    InsertedRow,   // "1": the last row when a record was added since Lab_record was taken
    RememberedRow, // "2": the row Lab_rig
    NoRow,         // any other value
};

struct SearchResultNode
{
    QString text;
};

// The status line of a record: group, strength, score per character, dictionary and memorability.
QString RecordStatusLine(const TPasswordRecord& record, const LanguageText& text = {});

// The open card's data as the main window holds it, with the routines that keep the visible record
// list, its selection, the record commands and the record status line in step with it.
//
// A visible row addresses its record by position (Lv_pas[row] is an index into Lv_pas1), so records
// with equal DATA each keep their own row. The search result node lives beside the tree, not in it:
// it is shown as the last top-level node with group index Tw2.size(), and removing it changes no
// group index, icon line or record.
struct CardData
{
    static constexpr int kGroupIconCount = 98;
    static constexpr int kDefaultGroupIcon = 97;
    static constexpr int kSearchResultIcon = 112;

    std::vector<GroupNode> Tw2;
    std::vector<int> ListBox11; // icon of each group, by group index
    std::vector<TPasswordRecord> Lv_pas1;
    std::vector<int> ListIndex; // ABX of each record of Lv_pas1
    std::vector<int> Lv_pas;    // the visible rows: index into Lv_pas1 per row
    std::vector<TemporaryPassword> Lv_list;
    QStringList Listalfa;
    QStringList Lista_alfa; // the alphabet as last read from or written to the card file
    std::optional<SearchResultNode> searchResultNode;

    int selectedGroup = -1; // the selected node's group index; SearchResultNodeIndex() for the search node
    int selectedRow = -1;   // the selected visible row
    int Lab_abx = -1;       // record of the selected visible row, -1 when none
    int Lab_rig = 0;        // the visible row last selected
    SelectAfterFill Lab_Inser = SelectAfterFill::FirstRow;
    int Lab_record = 0;     // number of records before an insert
    bool Lab_tutti = false; // the show-all view: the visible list shows every record of the card
    int Lab_start = 0;      // group index of the node last clicked

    RecordActions actions;
    QString recordStatus; // status panel 1 as the record routines leave it

    // Texts of tree nodes and record values: no control characters (CR, LF, TAB ...) and only
    // characters Windows-1252 can hold. Captions besides never begin with "@", which the card body
    // reads as an icon line.
    static QString StorableText(const QString& text);
    static QString StorableCaption(const QString& text);
    // The card body's own rules: no CR, LF, TAB or other control character, only Windows-1252
    // characters; a caption does not begin with "@".
    static bool IsStorableText(const QString& text);
    static bool IsStorableCaption(const QString& text);

    // Tree shape: the first node is top-level and no node is more than one level deeper than the
    // one before it; each group has one icon line in range; ListIndex follows the records; every
    // text is storable.
    bool IsWellFormed() const;

    int GroupCount() const { return static_cast<int>(Tw2.size()); }
    int ParentOf(int group) const;   // -1 for a top-level node or an index out of range
    int SubtreeEnd(int group) const; // one past the last descendant of the group

    // Sets a group's name, made storable; false when there is no such group.
    bool SetGroupName(int group, const QString& name);
    // Adds or replaces a record, made storable, and keeps ListIndex; the new index, or -1 / false
    // when there is no such record.
    int AppendRecord(TPasswordRecord record);
    bool SetRecord(int index, TPasswordRecord record);
    void RebuildListIndex();

    // The groups of a new card: "Root" with its thirteen standard groups and their icons.
    void SetDefaultGroups();
    // Empties the card's data and the selection bookkeeping, releasing their memory, and hands the
    // heap's free memory back to the system; the temporary password list stays.
    void Clear();

    // The texts the key store re-encrypts when the record key changes.
    std::vector<std::string*> RecordPasswords();
    std::vector<std::string*> TemporaryPasswords();

    int RecordOfRow(int row) const; // -1 when the row does not address a record
    const TPasswordRecord* SelectedRecord() const;

    bool HasSearchResultNode() const { return searchResultNode.has_value(); }
    int SearchResultNodeIndex() const { return HasSearchResultNode() ? GroupCount() : -1; }

    // Rebuilds the visible list with the records of the selected group and re-synchronises the
    // selection, the commands and the status line. While a clipboard countdown runs the status line
    // is left empty (the countdown shows there).
    void FillRecordList(const LanguageText& text = {}, bool clipboardCountdownRunning = false);
    void UpdateRecordActions();
    void DisableRecordActions();
    void SelectFirstRecord(const LanguageText& text = {});
    // Takes the visible list's selected row (-1 none), finds its record and writes its status line.
    void SyncSelectedRecord(int row, const LanguageText& text = {});
    // The record list's part of stopping a clipboard countdown: the popup menu comes back and the
    // selected row's record and status line are taken up again.
    void RestoreAfterClipboardCountdown(const LanguageText& text = {});

    // A click on a group node: the search result node goes, the group is shown.
    void ShowGroup(int group, const LanguageText& text = {});

    // Shows search hits (indexes into Lv_pas1) under a new search result node, which is selected;
    // a previous one is replaced. False, and nothing changed, when a hit addresses no record.
    bool AddSearchResultNode(const std::vector<int>& hits, const LanguageText& text = {});
    // Drops the search result node; the visible rows stay as they are.
    void RemoveSearchResultNode();

private:
    void SelectRow(int row, const LanguageText& text);
};

} // namespace tarvonel
