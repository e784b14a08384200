#pragma once

#include "card/CardData.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tarvonel {

class KeyStore;
class LanguageTable;
class StandardMessages;

enum class FindCase {
    Ignore,  // only the letters A to Z fold to a to z; accented letters compare as they are
    Observe, // every character compares as it is
};

// `FindInField`: true when `text` occurs in `field` as one contiguous run. An empty text matches
// nothing and an empty field never matches. The second form reads the field as Windows-1252 bytes
// (a decrypted password) without copying it.
bool FindInField(QStringView field, QStringView text, FindCase mode);
bool FindInField(std::string_view field, QStringView text, FindCase mode);

enum class SearchScope {
    None,      // neither "Questo gruppo" nor "Nella scheda": nothing matches
    ThisGroup, // records whose GRUPPI equals the caption of the searched group
    WholeCard,
};

// The fields a search tests, in the order they are tested.
struct SearchFields
{
    bool IDENTIFICATIVO = false;
    bool URL = false;
    bool USER_NAME = false;
    bool PASSWORD = false; // decrypted under the record key for the test only
    bool DATA = false;
    bool GRUPPI = false; // tested in the scope WholeCard only
};

struct SearchQuery
{
    QString text;
    FindCase mode = FindCase::Ignore;
    SearchScope scope = SearchScope::WholeCard;
    SearchFields fields;

    // The quick search box: the whole card, every field but the group name, case of A to Z ignored.
    static SearchQuery quick(const QString& text);
};

// The group a search in the scope ThisGroup looks at: the selected group node, or the group last
// chosen (Lab_start) while no group node is selected, as when the search result node was.
int SearchedGroup(const CardData& card);

// The records of the card that match the query, in card order, each once however many of its fields
// match. A password is decrypted only while its record has not matched on an earlier field, and wiped
// after its test. Nothing when a password does not decrypt.
std::optional<std::vector<int>> FindRecords(const CardData& card, const KeyStore& keys, const SearchQuery& query,
                                            int group);

// The caption of the search result node: "Risultato ricerca: " N " record". With a language pack,
// text 196 is followed directly by N after the quick search and by a blank and N after the window's.
enum class SearchKind { Quick, Window };
QString SearchResultCaption(int hits, const LanguageTable& language, SearchKind kind);

// The balloon of a field the search text is typed into (the quick search box, the window's Edit1).
struct SearchBalloon
{
    QString title;
    QString text;
};
SearchBalloon SearchFieldBalloon(const LanguageTable& language);

// Both searches over the open card. Every routine leaves the card's tree selection, visible rows,
// selection, record commands and status line as the main window must show them next; none throws.
class RecordSearch
{
public:
    struct Services
    {
        const KeyStore& keys;
        const LanguageTable& language;
        const StandardMessages& messages;
        // While a clipboard countdown runs a refilled list leaves the status line to it.
        std::function<bool()> clipboardCountdownRunning = [] { return false; };
    };

    RecordSearch(CardData& card, Services services);

    // What the main window does with the quick search box after a key.
    struct KeyReply
    {
        bool consumed = false; // the key goes no further
        bool clearBox = false; // the box is emptied (its change handler brings the group back)
        bool focusBox = false; // the box keeps the focus
        bool showCard = false; // the tree selection, the visible list and the status line changed
    };

    // `TFrmMain.EdRicKeyPress`, for every key typed into the box: Enter searches the whole card for
    // the box's text, Escape empties the box. Both end the show-all view and disable the tool button
    // of "So&stituisci password", as an edit does; every other key (and Escape in an empty box) leaves
    // them, and the box edits its text itself.
    KeyReply EdRicKeyPress(int key, const QString& boxText);
    // The user changed the box's text (typed, deleted, pasted): the show-all view ends and the tool
    // button of "So&stituisci password" goes off. Keys that move, select or change the focus do not.
    void EdRicEdited();
    // `TFrmMain.EdRicChange`: an emptied box drops the search result node and shows the group last
    // chosen again; true then (the main window gives the group tree the focus).
    bool EdRicChange(const QString& boxText);

    enum class Outcome {
        NoText, // "Attenzione: è necessario digitare un valore!"
        NoHit,  // "Attenzione: non trovo corrispondenze per questo valore!"; the visible list is empty
        Failed, // "Impossibile eseguire l'operazione!"; the group's list is back
        Found,  // the hits are shown under the search result node, the first one selected
    };
    // "&Ok" of the search window.
    Outcome WindowSearch(const SearchQuery& query);

private:
    void RestoreGroup();
    void EmptyVisibleList();
    void ShowHits(const std::vector<int>& hits, SearchKind kind);
    LanguageText LanguageText() const;

    CardData& m_card;
    Services m_services;
};

} // namespace tarvonel
