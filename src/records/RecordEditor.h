#pragma once

#include "card/CardData.h"
#include "card/KeyFile.h"
#include "platform/RandomSource.h"

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

namespace tarvonel {

class KeyStore;
class LanguageTable;

// The record editor's rules on the card's data, apart from its window: what a new or edited record
// holds, when a store is refused, the unique creation time, the temporary-row rule and the deletion
// of the selected records.

inline constexpr int kMinimumPasswordLength = 5;
inline constexpr int kPasswordLimit = 40;
inline constexpr int kRecordFieldLimit = 70;

// What an empty identifier, web site or user name is stored as.
QString EmptyFieldText();
// A typed field as the card can hold it: no CR, LF, TAB or other control character (DEL included)
// and only characters Windows-1252 can hold.
QString RecordFieldText(const QString& typed);
// The same, "------" when nothing is left.
QString StoredFieldText(const QString& typed);

// The values of the editor's controls that a record takes.
struct EditorValues
{
    QString Edparola;
    QString EdIdent;
    QString EdSito;
    QString EdUser;
    int Lab_Ico = CardData::kDefaultGroupIcon;
    bool allDictionaries = false; // Rb2 "Tutti i dizionari" rather than Rb1 "Il dizionario attivo"
    int dictionaryIndex = 0;      // Cbx3's item index, -1 when none is chosen
    QString dictionaryText;       // Cbx3's text
};

// The system's date separator: the first separator of the locale's short date format, "/" when it
// has none that a card can hold.
QChar DateSeparator(const QLocale& locale = QLocale());

// The language and locale a store writes its texts in.
struct RecordTexts
{
    LanguageText text;                               // empty: Italian
    QString decimalPoint = QLocale().decimalPoint(); // of the score per character
    QChar dateSeparator = DateSeparator();           // of DATA
};

// "dd/mm/yy hh.mm.ss" with the separator in place of the slashes.
QString FormatRecordDate(const QDateTime& time, QChar separator);
// The DATA of a record made at `now`: the time itself, or the first later second that no record of
// the card carries yet.
QString UniqueRecordDate(const CardData& card, const QDateTime& now, QChar separator);

// DIZIO and N° DIZIO: the chosen dictionary's name and item index, or all dictionaries ("Tutti i
// dizionari", language text 301, "tutti i dizionari" in Italian on the modify path) and "4".
QString DictionaryName(const EditorValues& values, bool modifying, const LanguageText& text);
QString DictionaryNumber(const EditorValues& values);

enum class StoreFailure {
    None,
    PasswordRequired, // no password: "Attenzione: è necessario digitare la password!"
    TooShort,         // 1 to 4 characters: nothing is stored and nothing is said
    NoGroup,          // no group of the tree is selected for a new record
    NoRecord,         // the edited record is no longer in the card
    CipherFailed,     // the password could not be encrypted under the record key
};

struct StoreResult
{
    StoreFailure failure = StoreFailure::None;
    int record = -1;                  // the record stored, in Lv_pas1
    bool changed = false;             // the card's content changed (Tb4, Lab_salvico)
    bool temporaryRowRemoved = false; // the picked row of the temporary password list went

    bool ok() const { return failure == StoreFailure::None; }
};

StoreFailure CheckPassword(std::size_t length);

// Stores a new record in the selected group: caption " ", "------" for each empty identifier, web
// site and user name, the password under the record key, the group's index and name, a DATA no
// other record has, the strength of the password, the icon and the dictionary choice. The visible
// list is then to be filled again; it will select the new record. When pickedTemporaryRow names a
// row of the temporary password list whose password is the stored one, that row is removed; any
// other row, or a password that differs, removes nothing.
StoreResult InsertRecord(CardData& card, const KeyStore& keys, const EditorValues& values, std::string_view password,
                         const QDateTime& now, int pickedTemporaryRow, const RecordTexts& texts = {});
// Rewrites a record from the editor: every column but the caption, ABX, GRUPPI and DATA. The result
// says whether anything the card holds changed (an unchanged edit keeps even the password's cipher
// text); the record's status line is written and the remembered row stays selected.
StoreResult ModifyRecord(CardData& card, const KeyStore& keys, int record, const EditorValues& values,
                         std::string_view password, const RecordTexts& texts = {});

// The temporary-row rule alone: removes row `row` only when its password decrypts to `password`.
bool RemovePickedTemporaryRow(CardData& card, const KeyStore& keys, int row, std::string_view password);

// A substitute word: a dictionary and a letter drawn uniformly, a line of that word file drawn
// uniformly. A drawn file without words passes the draw on to the next file that has some; with no
// word anywhere (or no randomness) the result is empty.
QString PickSubstituteWord(RandomSource& random, const WordFileReader& words);

// `TFrmMain.InseriscipasExecute` on the card: refuses (false) while no group is selected, the search
// result node included; otherwise drops the search result node and notes the record count, so that
// the next fill selects the new record.
bool BeginInsert(CardData& card);
// `TFrmMain.ModipaswExecute` on the card: drops the search result node; the record of the selected
// visible row, or -1 when none is selected. The next fill keeps that row selected.
int BeginModify(CardData& card);

// "Attenzione: si vuole cancellare veramente <word> ?" (language text 178 in place of the first part).
QString DeleteRecordQuestion(const LanguageTable& language, const QString& word);
// Deletes exactly the records of the given visible rows, with their ListIndex entries; the other
// visible rows keep their records. The number of records deleted.
int DeleteRecords(CardData& card, const std::vector<int>& rows);
// `TFrmMain.CancellapasExecute` after the main window's prologue: drops the search result node; with
// a selected row, asks once, naming the substitute word of the selected row (the first selected one
// when the current row is not among them), and deletes the records of all selected rows. `confirm`
// is the host's Yes/No question with the confirmation icon, after the message sound. The host then
// flags the card changed, shows the card data again and refreshes the card summary. The number of
// records deleted.
int CancellapasExecute(CardData& card, const std::vector<int>& selectedRows, const LanguageTable& language,
                       const std::function<bool(const QString& question)>& confirm);

} // namespace tarvonel
