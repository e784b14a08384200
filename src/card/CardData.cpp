/*
 * Turns texts into a form the card can store, checks the card's lists against each other, and
 * works out which records are visible and which commands they allow. Rows in Lv_pas lead to
 * records in Lv_pas1, whose ABX leads to a node of Tw2. FillRecordList rebuilds the rows for
 * selectedGroup, then UpdateRecordActions sets the command flags and SelectRow writes the status
 * line. Changing a record or a group name does not refresh the visible list, so a fill must follow
 * to show the change. The flags in actions carry over from one routine to the next, so the order
 * of calls affects the result.
 */
#include "CardData.h"

#include "platform/Cp1252.h"

#include <array>

#include <malloc.h>

namespace tarvonel {

namespace {

// With an empty function the Italian text is the result; otherwise the lookup gets it too, along
// with the line number.
QString languageText(const LanguageText& text, int index, const char* italian)
{
    const QString it = QString::fromUtf8(italian);
    return text ? text(index, it) : it;
}

bool isControl(QChar ch)
{
    return ch.unicode() < 0x20;
}

// Works on bytes, not characters, because a PASSWORD is cipher text. The unsigned cast matters:
// where char is signed, bytes from 0x80 up would compare as negative and be dropped.
std::string storableBytes(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x20)
            out.push_back(c);
    }
    return out;
}

bool isStorableBytes(const std::string& bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

// Writes value only after both checks, so a failed parse leaves the caller's number alone. "12"
// gives 12; "", "-1", "1x" and a number too large for int are refused.
bool parseIndex(const QString& text, int& value)
{
    bool ok = false;
    const int parsed = text.toInt(&ok);
    if (!ok || parsed < 0)
        return false;
    value = parsed;
    return true;
}

} // namespace

// The counterpart of SetValue: numbers become decimal text and the PASSWORD bytes are mapped
// through Windows-1252. The switch has no default, so the return after it serves only a value
// outside the enumeration.
QString TPasswordRecord::Value(Column column) const
{
    switch (column) {
    case Column::GRUPPO:
        return GRUPPO;
    case Column::IDENTIFICATIVO:
        return IDENTIFICATIVO;
    case Column::URL:
        return URL;
    case Column::USER_NAME:
        return USER_NAME;
    case Column::PASSWORD:
        return cp1252::toUnicode(PASSWORD);
    case Column::PAROLA:
        return PAROLA;
    case Column::ABX:
        return QString::number(ABX);
    case Column::GRUPPI:
        return GRUPPI;
    case Column::DATA:
        return DATA;
    case Column::VALUT:
        return VALUT;
    case Column::IMG:
        return QString::number(IMG);
    case Column::MEMOR:
        return MEMOR;
    case Column::DIZIO:
        return DIZIO;
    case Column::CHR:
        return CHR;
    case Column::N_DIZIO:
        return N_DIZIO;
    }
    return {};
}

// Works on the record alone. Setting ABX on a record that is already in Lv_pas1 leaves ListIndex
// behind until RebuildListIndex runs, and IsWellFormed fails meanwhile.
bool TPasswordRecord::SetValue(Column column, const QString& text)
{
    const QString value = CardData::StorableText(text);
    switch (column) {
    case Column::GRUPPO:
        GRUPPO = CardData::StorableCaption(text);
        return true;
    case Column::IDENTIFICATIVO:
        IDENTIFICATIVO = value;
        return true;
    case Column::URL:
        URL = value;
        return true;
    case Column::USER_NAME:
        USER_NAME = value;
        return true;
    case Column::PASSWORD:
        // StorableText keeps only characters Windows-1252 can hold.
        PASSWORD = cp1252::fromUnicode(value).value_or(std::string());
        return true;
    case Column::PAROLA:
        PAROLA = value;
        return true;
    case Column::ABX:
        // Parses the raw text, not the filtered value: filtering would turn "1", TAB, "2" into the
        // acceptable number 12, whereas the raw text is refused.
        return parseIndex(text, ABX);
    case Column::GRUPPI:
        GRUPPI = value;
        return true;
    case Column::DATA:
        DATA = value;
        return true;
    case Column::VALUT:
        VALUT = value;
        return true;
    case Column::IMG:
        return parseIndex(text, IMG);
    case Column::MEMOR:
        MEMOR = value;
        return true;
    case Column::DIZIO:
        DIZIO = value;
        return true;
    case Column::CHR:
        CHR = value;
        return true;
    case Column::N_DIZIO:
        N_DIZIO = value;
        return true;
    }
    return false;
}

// The eleven plain text columns listed here must match the list in IsStorable, or a record could
// be made storable and still fail the check. ABX and IMG are left as they are.
void TPasswordRecord::MakeStorable()
{
    GRUPPO = CardData::StorableCaption(GRUPPO);
    for (QString* text :
         {&IDENTIFICATIVO, &URL, &USER_NAME, &PAROLA, &GRUPPI, &DATA, &VALUT, &MEMOR, &DIZIO, &CHR, &N_DIZIO})
        *text = CardData::StorableText(*text);
    PASSWORD = storableBytes(PASSWORD);
}

bool TPasswordRecord::IsStorable() const
{
    if (!CardData::IsStorableCaption(GRUPPO) || !isStorableBytes(PASSWORD))
        return false;
    for (const QString* text :
         {&IDENTIFICATIVO, &URL, &USER_NAME, &PAROLA, &GRUPPI, &DATA, &VALUT, &MEMOR, &DIZIO, &CHR, &N_DIZIO}) {
        if (!CardData::IsStorableText(*text))
            return false;
    }
    return true;
}

// The span refers to a static array and so stays valid for the whole run. A new flag needs a row
// here and a larger array size: a size above the number of rows would leave entries with a null
// name and a null member pointer, which EnabledNames would then follow.
std::span<const RecordActions::Field> RecordActions::Fields()
{
    static constexpr std::array<Field, 29> fields = {{
        {"Inchiaro", &RecordActions::Inchiaro},
        {"Protetto", &RecordActions::Protetto},
        {"Modipasw", &RecordActions::Modipasw},
        {"Cancellapas", &RecordActions::Cancellapas},
        {"Inseriscipas", &RecordActions::Inseriscipas},
        {"Clipbo", &RecordActions::Clipbo},
        {"Userclipbo", &RecordActions::Userclipbo},
        {"Apriweb", &RecordActions::Apriweb},
        {"Vediclipbo", &RecordActions::Vediclipbo},
        {"Pulclipbo", &RecordActions::Pulclipbo},
        {"Paswsel", &RecordActions::Paswsel},
        {"Tuttepas", &RecordActions::Tuttepas},
        {"Trovapas", &RecordActions::Trovapas},
        {"Analipas", &RecordActions::Analipas},
        {"tuttelepassword2", &RecordActions::tuttelepassword2},
        {"Stampagruppo1", &RecordActions::Stampagruppo1},
        {"Tb9", &RecordActions::Tb9},
        {"Tb10", &RecordActions::Tb10},
        {"Tb11", &RecordActions::Tb11},
        {"Tb13", &RecordActions::Tb13},
        {"tb14", &RecordActions::tb14},
        {"Tb15", &RecordActions::Tb15},
        {"Tb20", &RecordActions::Tb20},
        {"Tb23", &RecordActions::Tb23},
        {"Tb24", &RecordActions::Tb24},
        {"Tb25", &RecordActions::Tb25},
        {"Tb27", &RecordActions::Tb27},
        {"PopupMenu1", &RecordActions::PopupMenu1},
        {"Pan3", &RecordActions::Pan3},
    }};
    return fields;
}

QStringList RecordActions::EnabledNames() const
{
    QStringList names;
    for (const Field& field : Fields()) {
        if (this->*field.member)
            names.append(QString::fromLatin1(field.name));
    }
    return names;
}

// With GRUPPI "Banca", VALUT "80" and CHR "5" the Italian line starts "Gruppo: Banca  Valutazione:
// 80 %  carattere: 5 %". The group shown is the record's own GRUPPI text, not the name of the node
// ABX points to, so SetGroupName does not alter it.
QString RecordStatusLine(const TPasswordRecord& record, const LanguageText& text)
{
    return languageText(text, 179, "Gruppo: ") + record.GRUPPI + languageText(text, 180, "  Valutazione: ") +
           record.VALUT + QStringLiteral(" % ") + languageText(text, 181, " carattere: ") + record.CHR +
           QStringLiteral(" %") + languageText(text, 182, " Analisi: ") + record.DIZIO +
           languageText(text, 183, "  Acquisizione: ") + record.MEMOR;
}

// Unstorable characters are dropped, not replaced: "a", TAB, "b" becomes "ab". The result may be
// empty.
QString CardData::StorableText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        if (!isControl(ch) && cp1252::canEncode(ch))
            out.append(ch);
    }
    return out;
}

// Filters first and strips afterwards, since a dropped control character could otherwise shield an
// "@": TAB followed by "@@Banca" becomes "@@Banca" and then "Banca". An "@" further in stays, and
// a text of nothing but "@" becomes empty.
QString CardData::StorableCaption(const QString& text)
{
    QString out = StorableText(text);
    qsizetype at = 0;
    while (at < out.size() && out.at(at) == QLatin1Char('@'))
        ++at;
    return out.mid(at);
}

bool CardData::IsStorableText(const QString& text)
{
    for (QChar ch : text) {
        if (isControl(ch) || !cp1252::canEncode(ch))
            return false;
    }
    return true;
}

bool CardData::IsStorableCaption(const QString& text)
{
    return IsStorableText(text) && !text.startsWith(QLatin1Char('@'));
}

// The size comparisons come before the loops that depend on them, because ListIndex is read with
// the positions of Lv_pas1.
bool CardData::IsWellFormed() const
{
    for (std::size_t i = 0; i < Tw2.size(); ++i) {
        // Depths 0, 1, 2, 1 pass, since a node may climb back any number of levels. Depths 0, 2
        // fail: the limit for the second node is 0 + 1 = 1.
        const int limit = i == 0 ? 0 : Tw2[i - 1].depth + 1;
        if (Tw2[i].depth < 0 || Tw2[i].depth > limit || !IsStorableText(Tw2[i].text))
            return false;
    }
    if (ListBox11.size() != Tw2.size())
        return false;
    for (int icon : ListBox11) {
        if (icon < 0 || icon >= kGroupIconCount)
            return false;
    }
    if (ListIndex.size() != Lv_pas1.size())
        return false;
    for (std::size_t i = 0; i < Lv_pas1.size(); ++i) {
        if (ListIndex[i] != Lv_pas1[i].ABX || !Lv_pas1[i].IsStorable())
            return false;
    }
    return true;
}

// In pre-order the parent is the nearest earlier node with a smaller depth. With depths 0, 1, 2,
// 2, 1, group 3 skips group 2 (equal depth) and finds group 1.
int CardData::ParentOf(int group) const
{
    if (group < 0 || group >= GroupCount())
        return -1;
    const int depth = Tw2[static_cast<std::size_t>(group)].depth;
    for (int i = group - 1; i >= 0; --i) {
        if (Tw2[static_cast<std::size_t>(i)].depth < depth)
            return i;
    }
    return -1;
}

// Descendants follow their group without a gap, so the subtree is the range from group up to the
// result. With depths 0, 1, 2, 2, 1, group 1 gives 4; a leaf gives its own index plus one. An
// index out of range gives -1.
int CardData::SubtreeEnd(int group) const
{
    if (group < 0 || group >= GroupCount())
        return -1;
    const int depth = Tw2[static_cast<std::size_t>(group)].depth;
    int end = group + 1;
    while (end < GroupCount() && Tw2[static_cast<std::size_t>(end)].depth > depth)
        ++end;
    return end;
}

bool CardData::SetGroupName(int group, const QString& name)
{
    if (group < 0 || group >= GroupCount())
        return false;
    Tw2[static_cast<std::size_t>(group)].text = StorableText(name);
    return true;
}

// Adding at the end keeps the existing record positions, so the indexes in Lv_pas stay right.
// Pointers from SelectedRecord or RecordPasswords may dangle afterwards, as the vector can move
// its elements.
int CardData::AppendRecord(TPasswordRecord record)
{
    record.MakeStorable();
    Lv_pas1.push_back(std::move(record));
    RebuildListIndex();
    return static_cast<int>(Lv_pas1.size()) - 1;
}

// A new ABX can move the record to another group, yet its row stays in Lv_pas until the next fill.
bool CardData::SetRecord(int index, TPasswordRecord record)
{
    if (index < 0 || index >= static_cast<int>(Lv_pas1.size()))
        return false;
    record.MakeStorable();
    Lv_pas1[static_cast<std::size_t>(index)] = std::move(record);
    RebuildListIndex();
    return true;
}

void CardData::RebuildListIndex()
{
    ListIndex.clear();
    ListIndex.reserve(Lv_pas1.size());
    for (const TPasswordRecord& record : Lv_pas1)
        ListIndex.push_back(record.ABX);
}

void CardData::SetDefaultGroups()
{
    static const char* const groups[] = {"Computer", "Internet",     "Intranet",    "Rete",   "Programmi",
                                         "eMail",    "Chat",         "Ufficio",     "Scuola", "Banca",
                                         "Posta",    "Servizi vari", "File cifrati"};
    // Must come before the tree is emptied: the search node's index is the group count, so after
    // the clear a selectedGroup on that node would no longer be recognised and reset.
    RemoveSearchResultNode();
    Tw2.clear();
    ListBox11.clear();
    Tw2.push_back({0, QStringLiteral("Root")});
    ListBox11.push_back(kDefaultGroupIcon);
    // Root takes the default icon and the thirteen groups take icons 0 to 12 in order. Each node
    // is pushed together with its icon, which keeps Tw2 and ListBox11 the same length.
    int icon = 0;
    for (const char* name : groups) {
        Tw2.push_back({1, QString::fromLatin1(name)});
        ListBox11.push_back(icon++);
    }
}

void CardData::Clear()
{
    // Replaced by empty ones rather than cleared, which would keep their storage.
    Tw2 = std::vector<GroupNode>();
    ListBox11 = std::vector<int>();
    Lv_pas1 = std::vector<TPasswordRecord>();
    ListIndex = std::vector<int>();
    Lv_pas = std::vector<int>();
    Listalfa = QStringList();
    Lista_alfa = QStringList();
    searchResultNode.reset();
    selectedGroup = -1;
    selectedRow = -1;
    Lab_abx = -1;
    Lab_rig = 0;
    Lab_Inser = SelectAfterFill::FirstRow;
    Lab_record = 0;
    Lab_tutti = false;
    Lab_start = 0;
    // Fresh defaults turn the commands off and Pan3 on.
    actions = RecordActions();
    recordStatus.clear();
    // A card's texts are many small blocks that the allocator would keep for later; they go back to
    // the system, so that a closed card leaves the program as large as it was before.
    ::malloc_trim(0);
}

// The pointers lead into the records themselves, in record order and including empty passwords, so
// writing through them changes the card. They must be used before Lv_pas1 gains records or is
// cleared.
std::vector<std::string*> CardData::RecordPasswords()
{
    std::vector<std::string*> texts;
    texts.reserve(Lv_pas1.size());
    for (TPasswordRecord& record : Lv_pas1)
        texts.push_back(&record.PASSWORD);
    return texts;
}

// The same arrangement for Lv_list: the pointers hold only as long as that list is not resized.
std::vector<std::string*> CardData::TemporaryPasswords()
{
    std::vector<std::string*> texts;
    texts.reserve(Lv_list.size());
    for (TemporaryPassword& row : Lv_list)
        texts.push_back(&row.password);
    return texts;
}

// Checks both steps, the row and the record index it holds, because Lv_pas1 can change without
// Lv_pas. With Lv_pas holding 4 and 7, row 1 gives 7 if there are at least eight records, and row
// 2 gives -1.
int CardData::RecordOfRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(Lv_pas.size()))
        return -1;
    const int record = Lv_pas[static_cast<std::size_t>(row)];
    return record >= 0 && record < static_cast<int>(Lv_pas1.size()) ? record : -1;
}

const TPasswordRecord* CardData::SelectedRecord() const
{
    if (Lab_abx < 0 || Lab_abx >= static_cast<int>(Lv_pas1.size()))
        return nullptr;
    return &Lv_pas1[static_cast<std::size_t>(Lab_abx)];
}

// Lab_abx has to be set before SelectedRecord reads it. When the row has no record, recordStatus
// keeps its earlier text, so a caller that wants it empty clears it first.
void CardData::SelectRow(int row, const LanguageText& text)
{
    selectedRow = row;
    Lab_abx = RecordOfRow(row);
    if (const TPasswordRecord* record = SelectedRecord())
        recordStatus = RecordStatusLine(*record, text);
}

void CardData::FillRecordList(const LanguageText& text, bool clipboardCountdownRunning)
{
    RecordActions& a = actions;
    a.tuttelepassword2 = false;
    a.Stampagruppo1 = false;
    a.PopupMenu1 = false;
    Lab_abx = -1;
    Lv_pas.clear();
    selectedRow = -1;
    recordStatus.clear();

    // A refill after a change to the remembered row keeps the commands until they are worked out again.
    if (Lab_Inser != SelectAfterFill::RememberedRow) {
        a.Inchiaro = a.Protetto = a.Modipasw = a.Clipbo = a.Paswsel = a.Tuttepas = a.Vediclipbo = a.Pulclipbo = false;
        a.Tb10 = a.Tb11 = a.Tb13 = a.tb14 = false;
    }
    a.Tb20 = false;

    if (!Lv_pas1.empty()) {
        a.Pan3 = false;
        a.Tb23 = true;
        a.Inchiaro = true;
        a.Protetto = !Listalfa.isEmpty();
        // Only the group's own records: its subgroups' records stay under their nodes.
        if (selectedGroup >= 0 && selectedGroup < GroupCount()) {
            // Rows follow record order: with selectedGroup 2 and ABX values 2, 1, 2, Lv_pas
            // becomes 0, 2. A selected search node has an index past the last group and therefore
            // gets no rows here.
            for (std::size_t i = 0; i < Lv_pas1.size(); ++i) {
                if (Lv_pas1[i].ABX == selectedGroup)
                    Lv_pas.push_back(static_cast<int>(i));
            }
        }
    }

    const int rows = static_cast<int>(Lv_pas.size());
    int row = -1;
    if (rows > 0) {
        switch (Lab_Inser) {
        case SelectAfterFill::FirstRow:
            row = 0;
            break;
        case SelectAfterFill::InsertedRow:
            // AppendRecord puts a new record last, so it is also the last row of its group. With
            // Lab_record 5 and six records now, the last row is chosen; if nothing was added, 5 <
            // 5 fails and the first row is taken.
            row = Lab_record < static_cast<int>(Lv_pas1.size()) ? rows - 1 : 0;
            break;
        case SelectAfterFill::RememberedRow:
            // If the list has shrunk, the remembered row may be gone: Lab_rig 3 with three rows
            // left selects nothing.
            row = Lab_rig >= 0 && Lab_rig < rows ? Lab_rig : -1;
            break;
        case SelectAfterFill::NoRow:
            break;
        }
    }
    a.Tb15 = false;

    // Both selection fields are set before UpdateRecordActions, which reads selectedRow to choose
    // its branch.
    selectedRow = row;
    Lab_abx = RecordOfRow(row);
    UpdateRecordActions();

    if (rows > 0) {
        a.PopupMenu1 = true;
        a.Stampagruppo1 = true;
        // While the countdown runs, only the status text is held back; row and record are already
        // selected above, and RestoreAfterClipboardCountdown writes the text later.
        if (!clipboardCountdownRunning)
            SelectRow(row, text);
        a.Inseriscipas = true;
        // The one-record commands only when a row is selected: with none they would act on no record.
        if (row >= 0)
            a.Cancellapas = a.Modipasw = a.Paswsel = true;
    }
    if (rows > 1)
        a.tuttelepassword2 = true;
    // The mode counts for one fill only; the next one starts at the first row unless the caller
    // sets it again.
    Lab_Inser = SelectAfterFill::FirstRow;
}

// Sets flags from selectedRow, Lv_pas and Lab_tutti, and leaves some untouched. Without a record,
// Trovapas goes off only if the card is empty, and Tb9 and Tb20 keep their state.
void CardData::UpdateRecordActions()
{
    RecordActions& a = actions;
    a.Modipasw = a.Cancellapas = false;
    if (RecordOfRow(selectedRow) < 0) {
        if (Lv_pas1.empty())
            a.Trovapas = false;
        a.Clipbo = a.Userclipbo = a.Apriweb = a.Vediclipbo = a.Pulclipbo = a.Paswsel = a.Analipas = false;
        a.Tb10 = a.Tb11 = a.Tb13 = a.Tb24 = a.Tb25 = a.Tb27 = false;
        return;
    }
    // Written only for a row that has a record, so losing the selection does not erase the row a
    // RememberedRow fill returns to.
    Lab_rig = selectedRow;
    a.Trovapas = a.Clipbo = a.Userclipbo = a.Apriweb = a.Vediclipbo = a.Pulclipbo = a.Paswsel = a.Analipas = true;
    // Only ever switches these two on; with a single row they keep what earlier routines left.
    if (Lv_pas.size() > 1)
        a.Tuttepas = a.tb14 = true;
    // Modipasw and Cancellapas were cleared at the top, so in the show-all view they stay off.
    if (!Lab_tutti)
        a.Tb9 = a.Tb10 = a.Tb11 = a.Modipasw = a.Cancellapas = true;
    a.Tb13 = a.Tb20 = a.Tb24 = a.Tb25 = a.Tb27 = true;
}

// Leaves the selection and the rows alone, so UpdateRecordActions can later work the commands out
// again from selectedRow.
void CardData::DisableRecordActions()
{
    RecordActions& a = actions;
    a.Modipasw = a.Cancellapas = a.Clipbo = a.Userclipbo = a.Apriweb = a.Paswsel = a.Tuttepas = false;
    a.tb14 = a.Tb10 = a.Tb11 = a.Tb13 = false;
}

void CardData::SelectFirstRecord(const LanguageText& text)
{
    // With no rows there is no record to act on: the commands stay as they are.
    if (RecordOfRow(0) < 0)
        return;
    // Sets the flags directly, without UpdateRecordActions, so Lab_rig keeps its previous row.
    RecordActions& a = actions;
    a.Modipasw = a.Cancellapas = a.Clipbo = a.Userclipbo = a.Apriweb = a.Paswsel = true;
    if (Lv_pas.size() > 1)
        a.Tuttepas = a.tb14 = true;
    a.Tb10 = a.Tb11 = a.Tb13 = a.Tb23 = a.Tb24 = a.Tb25 = true;
    a.PopupMenu1 = true;
    SelectRow(0, text);
}

void CardData::SyncSelectedRecord(int row, const LanguageText& text)
{
    Lab_abx = -1;
    // A row outside the list counts as no selection. In that case the commands below go off, but
    // recordStatus keeps its text.
    selectedRow = row >= 0 && row < static_cast<int>(Lv_pas.size()) ? row : -1;
    if (selectedRow >= 0) {
        UpdateRecordActions();
        SelectRow(selectedRow, text);
        return;
    }
    RecordActions& a = actions;
    a.Tb13 = a.Tb10 = a.Tb11 = a.Tb20 = a.Tb24 = a.Tb25 = false;
    a.Analipas = a.Modipasw = a.Cancellapas = a.Clipbo = a.Pulclipbo = a.Userclipbo = a.Apriweb = false;
}

// Rows that came without a status line during the countdown get it here. An empty list changes
// nothing, and a lost selection brings back only the menu and Stampagruppo1.
void CardData::RestoreAfterClipboardCountdown(const LanguageText& text)
{
    if (Lv_pas.empty())
        return;
    actions.PopupMenu1 = true;
    actions.Stampagruppo1 = true;
    if (RecordOfRow(selectedRow) >= 0)
        SelectRow(selectedRow, text);
}

void CardData::ShowGroup(int group, const LanguageText& text)
{
    // Done before the range test, so a click on the search node, whose index equals the group
    // count, passes both branches when the tree has groups.
    RemoveSearchResultNode();
    if (group >= 0 && group < GroupCount()) {
        Lab_start = group;
        // Must be reset before the fill, because UpdateRecordActions reads it to decide on the
        // editing commands.
        Lab_tutti = false;
        selectedGroup = group;
        FillRecordList(text);
    } else if (Tw2.empty()) {
        // With no groups at all, the fill still runs, to empty the rows and bring the commands in
        // line.
        selectedGroup = -1;
        FillRecordList(text);
    }
    // A click on the search result node only removes it: its hits stay in the visible list.
}

// All hits are checked before anything is changed. An empty hit list is accepted and gives a node
// reading "Risultato ricerca: 0 record" with no rows. The commands and the status line are not
// updated here; the selection routines do that.
bool CardData::AddSearchResultNode(const std::vector<int>& hits, const LanguageText& text)
{
    for (int hit : hits) {
        if (hit < 0 || hit >= static_cast<int>(Lv_pas1.size()))
            return false;
    }
    searchResultNode = SearchResultNode{languageText(text, 196, "Risultato ricerca: ") + QString::number(hits.size()) +
                                        QStringLiteral(" record")};
    // Only valid after the node has been set, since SearchResultNodeIndex gives -1 without one.
    selectedGroup = SearchResultNodeIndex();
    Lv_pas = hits;
    selectedRow = -1;
    Lab_abx = -1;
    // A search ends the show-all view; its hits are edited like a group's records.
    Lab_tutti = false;
    return true;
}

void CardData::RemoveSearchResultNode()
{
    if (!searchResultNode)
        return;
    // Compared before the reset, after which SearchResultNodeIndex would return -1 and the stale
    // index would stay in selectedGroup.
    if (selectedGroup == SearchResultNodeIndex())
        selectedGroup = -1;
    searchResultNode.reset();
}

} // namespace tarvonel
