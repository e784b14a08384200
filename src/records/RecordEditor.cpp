/*
 * Turns the editor's values into stored records, and inserts, rewrites or deletes records in a
 * CardData. InsertRecord and ModifyRecord share CheckPassword and applyEditorValues, and both
 * finish every step that can be refused before they write to the card, so a StoreFailure leaves it
 * as it was. BeginInsert and BeginModify prepare the selection for the store that follows, while
 * deletion runs from CancellapasExecute through DeleteRecords. Lv_pas1 holds the records and
 * Lv_pas the visible rows as indexes into it, so removing records means renumbering the rows too.
 */
#include "RecordEditor.h"

#include "StrengthEvaluator.h"
#include "card/KeyStore.h"
#include "platform/Cp1252.h"
#include "appdata/LanguageTable.h"

#include <algorithm>
#include <exception>
#include <set>

namespace tarvonel {

namespace {

// Covers 0x00..0x1F and 0x7F only; the range 0x80..0x9F passes here and is left to
// cp1252::canEncode.
bool isControl(QChar ch)
{
    return ch.unicode() < 0x20 || ch.unicode() == 0x7F;
}

// An empty text source yields the Italian wording passed in, so callers need no check of their
// own.
QString languageText(const LanguageText& text, int index, const QString& italian)
{
    return text ? text(index, italian) : italian;
}

bool sameDictionaryName(const QString& a, const QString& b)
{
    // The modify path writes "tutti i dizionari" where a new record has "Tutti i dizionari".
    return cp1252::equalWithoutCase(a, b);
}

// Fills the columns that both stores take from the editor. PASSWORD, GRUPPO, ABX, GRUPPI and DATA
// are left alone: a new record gets them in InsertRecord, an edited one keeps all but the
// password.
void applyEditorValues(TPasswordRecord& record, const EditorValues& values, std::string_view password, bool modifying,
                       const RecordTexts& texts)
{
    record.IDENTIFICATIVO = StoredFieldText(values.EdIdent);
    record.URL = StoredFieldText(values.EdSito);
    record.USER_NAME = StoredFieldText(values.EdUser);
    // An empty substitute word stays empty, unlike the three fields above, which become "------".
    record.PAROLA = RecordFieldText(values.Edparola);
    record.IMG = values.Lab_Ico;
    const std::optional<PasswordStrength> strength =
        EvaluatePasswordStrength(password, static_cast<int>(password.size()), texts.text, texts.decimalPoint);
    // Without a strength result the three columns keep what the record already held: the old
    // values on a modify, the defaults on an insert.
    if (strength) {
        record.VALUT = QString::number(strength->Lab_tot);
        record.CHR = strength->Lab_sing;
        record.MEMOR = strength->Lab_mem;
    }
    record.DIZIO = DictionaryName(values, modifying, texts.text);
    record.N_DIZIO = DictionaryNumber(values);
}

} // namespace

QString EmptyFieldText()
{
    return QStringLiteral("------");
}

// Filters character by character and keeps the order, so "ab", a TAB and "c" give "abc". Nothing
// is put in place of a dropped character.
QString RecordFieldText(const QString& typed)
{
    QString out;
    out.reserve(typed.size());
    for (QChar ch : typed) {
        if (!isControl(ch) && cp1252::canEncode(ch))
            out.append(ch);
    }
    return out;
}

QString StoredFieldText(const QString& typed)
{
    // Emptiness is tested after the filter, so a field holding nothing but control characters is
    // stored as dashes as well.
    const QString text = RecordFieldText(typed);
    return text.isEmpty() ? EmptyFieldText() : text;
}

// Scans the format for its first separator: "dd.MM.yy" gives "." and "yyyy-MM-dd" gives "-".
// Letters, digits and spaces are passed over.
QChar DateSeparator(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    for (QChar ch : format) {
        // Text between apostrophes is literal wording in a Qt date format, so punctuation inside
        // it must not be taken for the separator.
        if (ch == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || ch.isLetterOrNumber() || ch.isSpace())
            continue;
        if ((ch.isPunct() || ch.isSymbol()) && cp1252::canEncode(ch))
            return ch;
    }
    return QLatin1Char('/');
}

QString FormatRecordDate(const QDateTime& time, QChar separator)
{
    // The slashes serve as placeholders; the time part uses dots and a blank, so the replacement
    // touches the date alone.
    QString text = time.toString(QStringLiteral("dd/MM/yy hh.mm.ss"));
    text.replace(QLatin1Char('/'), separator);
    return text;
}

// Compares formatted texts, not times. If 10.00.00 and 10.00.01 are taken on that day, a record
// made at 10.00.00 gets 10.00.02. A DATA written with another separator is a different text and
// does not collide.
QString UniqueRecordDate(const CardData& card, const QDateTime& now, QChar separator)
{
    std::set<QString> taken;
    for (const TPasswordRecord& record : card.Lv_pas1)
        taken.insert(record.DATA);
    // At most one step per record: the loop always ends.
    QDateTime at = now;
    QString data = FormatRecordDate(at, separator);
    while (taken.count(data) != 0) {
        at = at.addSecs(1);
        data = FormatRecordDate(at, separator);
    }
    return data;
}

QString DictionaryName(const EditorValues& values, bool modifying, const LanguageText& text)
{
    // With a single dictionary, an index below 0 means none is chosen, and the name is empty
    // whatever text the box shows.
    if (!values.allDictionaries)
        return values.dictionaryIndex >= 0 ? RecordFieldText(values.dictionaryText) : QString();
    return languageText(text, 301,
                        modifying ? QStringLiteral("tutti i dizionari") : QStringLiteral("Tutti i dizionari"));
}

QString DictionaryNumber(const EditorValues& values)
{
    if (values.allDictionaries)
        return QStringLiteral("4");
    // Any negative index is stored as "-1", so the column has one value for no choice.
    return QString::number(std::max(-1, values.dictionaryIndex));
}

// An empty password has its own failure because the user is told about it, while 1 to 4 characters
// are refused silently.
StoreFailure CheckPassword(std::size_t length)
{
    if (length == 0)
        return StoreFailure::PasswordRequired;
    if (length < static_cast<std::size_t>(kMinimumPasswordLength))
        return StoreFailure::TooShort;
    return StoreFailure::None;
}

StoreResult InsertRecord(CardData& card, const KeyStore& keys, const EditorValues& values, std::string_view password,
                         const QDateTime& now, int pickedTemporaryRow, const RecordTexts& texts)
{
    StoreResult result;
    result.failure = CheckPassword(password.size());
    if (!result.ok())
        return result;
    // The group is checked before its use as an index into Tw2 below; a selection of -1 or one
    // past the groups ends here.
    const int group = card.selectedGroup;
    if (group < 0 || group >= card.GroupCount()) {
        result.failure = StoreFailure::NoGroup;
        return result;
    }

    TPasswordRecord record;
    record.GRUPPO = QStringLiteral(" ");
    // The record is still a local, so a cipher failure simply discards it.
    try {
        record.PASSWORD = keys.EncryptWithRecordKey(password);
    } catch (const std::exception&) {
        result.failure = StoreFailure::CipherFailed;
        return result;
    }
    applyEditorValues(record, values, password, false, texts);
    record.ABX = group;
    record.GRUPPI = card.Tw2[static_cast<std::size_t>(group)].text;
    // Must run before the append, while the card's list holds only the other records.
    record.DATA = UniqueRecordDate(card, now, texts.dateSeparator);

    // The count before the append is the index the new record will have: with 3 records stored, it
    // becomes number 3. Taken after the append, it would point one past the end.
    card.Lab_record = static_cast<int>(card.Lv_pas1.size());
    card.Lab_Inser = SelectAfterFill::InsertedRow;
    result.record = card.AppendRecord(std::move(record));
    result.changed = true;
    // Done last, so a refused store never costs the user the picked row.
    if (pickedTemporaryRow >= 0)
        result.temporaryRowRemoved = RemovePickedTemporaryRow(card, keys, pickedTemporaryRow, password);
    return result;
}

// Works on a copy of the stored record and puts it back in one step. The index is checked first,
// as the record may have gone since the editor was opened.
StoreResult ModifyRecord(CardData& card, const KeyStore& keys, int record, const EditorValues& values,
                         std::string_view password, const RecordTexts& texts)
{
    StoreResult result;
    result.failure = CheckPassword(password.size());
    if (!result.ok())
        return result;
    if (record < 0 || record >= static_cast<int>(card.Lv_pas1.size())) {
        result.failure = StoreFailure::NoRecord;
        return result;
    }
    const TPasswordRecord& old = card.Lv_pas1[static_cast<std::size_t>(record)];

    // Starts as true so that a failed decryption counts as a change and leads to a fresh
    // encryption.
    bool passwordChanged = true;
    try {
        passwordChanged = keys.DecryptWithRecordKey(old.PASSWORD).view() != password;
    } catch (const std::exception&) {
        // A stored text that does not decrypt is replaced by the password the user sees.
    }
    TPasswordRecord edited = old;
    // Encrypting an unchanged password is skipped, which keeps its stored text as it is.
    if (passwordChanged) {
        try {
            edited.PASSWORD = keys.EncryptWithRecordKey(password);
        } catch (const std::exception&) {
            result.failure = StoreFailure::CipherFailed;
            return result;
        }
    }
    applyEditorValues(edited, values, password, true, texts);
    // Precedes the comparison, so that the values compared are the ones SetRecord receives.
    edited.MakeStorable();

    // Must come before SetRecord, since `old` refers to the record inside the card. The dictionary
    // name is compared without case, otherwise the first edit of a record with all dictionaries
    // would always count as a change.
    result.changed = passwordChanged || edited.IMG != old.IMG || edited.IDENTIFICATIVO != old.IDENTIFICATIVO ||
                     edited.URL != old.URL || edited.USER_NAME != old.USER_NAME || edited.PAROLA != old.PAROLA ||
                     edited.VALUT != old.VALUT || edited.CHR != old.CHR || edited.MEMOR != old.MEMOR ||
                     edited.N_DIZIO != old.N_DIZIO || !sameDictionaryName(edited.DIZIO, old.DIZIO);
    card.SetRecord(record, std::move(edited));
    result.record = record;
    card.actions.Tb15 = false;
    card.recordStatus = RecordStatusLine(card.Lv_pas1[static_cast<std::size_t>(record)], texts.text);
    card.Lab_Inser = SelectAfterFill::RememberedRow;
    return result;
}

// The row number alone is not enough: the password must match too. A row outside the list or a
// password that does not decrypt removes nothing.
bool RemovePickedTemporaryRow(CardData& card, const KeyStore& keys, int row, std::string_view password)
{
    if (row < 0 || row >= static_cast<int>(card.Lv_list.size()))
        return false;
    auto it = card.Lv_list.begin() + row;
    try {
        if (keys.DecryptWithRecordKey(it->password).view() != password)
            return false;
    } catch (const std::exception&) {
        return false;
    }
    card.Lv_list.erase(it);
    return true;
}

QString PickSubstituteWord(RandomSource& random, const WordFileReader& words)
{
    constexpr int kDictionaries = 3;
    constexpr int kLetters = 26;
    constexpr int kFiles = kDictionaries * kLetters;
    if (!words)
        return {};
    try {
        const int dictionary = static_cast<int>(random.uniform(kDictionaries));
        const int letter = static_cast<int>(random.uniform(kLetters));
        // Numbers the 78 files in one sequence, so the search can run across dictionaries:
        // dictionary 2 with letter 25 is file 77, and the next step wraps round to file 0. Each
        // file is tried at most once.
        const int start = dictionary * kLetters + letter;
        for (int step = 0; step < kFiles; ++step) {
            const int file = (start + step) % kFiles;
            const std::vector<std::string> list = words(file / kLetters, file % kLetters);
            if (list.empty())
                continue;
            const std::string& word = list[random.uniform(static_cast<std::uint32_t>(list.size()))];
            return RecordFieldText(cp1252::toUnicode(word));
        }
    } catch (const std::exception&) {
    }
    return {};
}

bool BeginInsert(CardData& card)
{
    // The selection is taken before the search result node goes: that node is no group.
    const int group = card.selectedGroup;
    if (group < 0 || group >= card.GroupCount())
        return false;
    // Reached only with a valid group, so a refused insert leaves the search result node in place.
    card.RemoveSearchResultNode();
    card.Lab_Inser = SelectAfterFill::InsertedRow;
    card.Lab_record = static_cast<int>(card.Lv_pas1.size());
    return true;
}

// The row is looked up after the node is removed; Lab_rig keeps the visible row and Lab_abx the
// record behind it.
int BeginModify(CardData& card)
{
    card.RemoveSearchResultNode();
    const int record = card.RecordOfRow(card.selectedRow);
    if (record < 0)
        return -1;
    card.Lab_Inser = SelectAfterFill::RememberedRow;
    card.Lab_rig = card.selectedRow;
    card.Lab_abx = record;
    return record;
}

QString DeleteRecordQuestion(const LanguageTable& language, const QString& word)
{
    if (language.isItalian())
        return QStringLiteral("Attenzione: si vuole cancellare veramente ") + word + QStringLiteral(" ?");
    return language.text(178, QString()) + QLatin1Char(' ') + word + QStringLiteral(" ?");
}

// Translates rows to records first, then compacts Lv_pas1 and renumbers Lv_pas. With four records,
// visible rows {0, 2, 3} and row 1 deleted, record 2 goes, `renumbered` is {0, 1, -1, 2} and the
// visible rows become {0, 2}.
int DeleteRecords(CardData& card, const std::vector<int>& rows)
{
    // A set, so a row listed twice deletes and counts its record once.
    std::set<int> doomed;
    for (int row : rows) {
        const int record = card.RecordOfRow(row);
        if (record >= 0)
            doomed.insert(record);
    }
    if (doomed.empty())
        return 0;

    const std::size_t oldCount = card.Lv_pas1.size();
    std::vector<int> renumbered(oldCount, -1);
    std::vector<TPasswordRecord> kept;
    kept.reserve(oldCount - doomed.size());
    for (std::size_t i = 0; i < oldCount; ++i) {
        if (doomed.count(static_cast<int>(i)) != 0)
            continue;
        renumbered[i] = static_cast<int>(kept.size());
        kept.push_back(std::move(card.Lv_pas1[i]));
    }
    card.Lv_pas1 = std::move(kept);
    // Follows the replacement of Lv_pas1, as the old index describes the old numbering.
    card.RebuildListIndex();

    std::vector<int> visible;
    for (int record : card.Lv_pas) {
        if (record >= 0 && record < static_cast<int>(oldCount) && renumbered[static_cast<std::size_t>(record)] >= 0)
            visible.push_back(renumbered[static_cast<std::size_t>(record)]);
    }
    card.Lv_pas = std::move(visible);
    // The old row and record numbers may now name other records, so both are cleared.
    card.selectedRow = -1;
    card.Lab_abx = -1;
    return static_cast<int>(doomed.size());
}

int CancellapasExecute(CardData& card, const std::vector<int>& selectedRows, const LanguageTable& language,
                       const std::function<bool(const QString& question)>& confirm)
{
    card.RemoveSearchResultNode();
    // Rows without a record are left out first, so `rows.front()` and the lookup of the word below
    // are valid.
    std::vector<int> rows;
    for (int row : selectedRows) {
        if (card.RecordOfRow(row) >= 0)
            rows.push_back(row);
    }
    if (rows.empty())
        return 0;
    const int named =
        std::find(rows.begin(), rows.end(), card.selectedRow) != rows.end() ? card.selectedRow : rows.front();
    const QString& word = card.Lv_pas1[static_cast<std::size_t>(card.RecordOfRow(named))].PAROLA;
    // A missing `confirm` counts as No: nothing is deleted unasked.
    if (!confirm || !confirm(DeleteRecordQuestion(language, word)))
        return 0;
    const int removed = DeleteRecords(card, rows);
    const LanguageText text = [&language](int index, const QString& italian) { return language.text(index, italian); };
    // Brings the card's selection state in line with the cleared row once the records are gone.
    card.SyncSelectedRecord(-1, text);
    return removed;
}

} // namespace tarvonel
