#pragma once

#include "card/CardData.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarvonel {

class ClipboardCopy;
class EventSounds;
class KeyStore;
class StandardMessages;

// A text for the "PASSWORD" column of one row of the visible record list.
struct PasswordCell
{
    int row = -1;
    QString text;
};

// What the group tree's popup menu offers, worked out before it opens.
struct GroupPopup
{
    bool In1 = false;                // "In c&hiaro...": the group has records to print
    bool Inmodalitprotetta1 = false; // "In modo p&rotetto...": and the card has a personal alphabet
    bool Trovapas = false;           // "Tro&va password..." carries the search action
    bool Parametri = false;          // "&Parametri di sicurezza..." carries the security parameters action
    bool Crealfa = false;            // "Crea al&fabeto personale..." carries the personal alphabet action
    bool icons = true;               // the last three items show their icons
};

// The record-list commands that show records without changing them: decoding the selected or every
// visible password into the "PASSWORD" column and hiding them again behind their substitute words,
// the show-all view, and the enabling of the record and group popup menus.
//
// The window applies the returned cells to its visible list and shows CardData (tree selection,
// rows, actions, recordStatus) after each call. Decoded passwords live only in the returned cells and
// the list's items: the window overwrites them with HidePasswords() when the card locks.
class RecordViewing
{
public:
    struct Services
    {
        const KeyStore& keys;
        const StandardMessages& messages;
        const EventSounds& sounds;
        ClipboardCopy& clipboard;
        LanguageText text = {};
    };

    RecordViewing(CardData& card, Services services);

    // The enabled state of the action Nascondi and its tool button Tb15 (also kept in the card's actions).
    bool Nascondi() const { return m_Nascondi; }

    // "Password selezionata" and "Tutte le password": the plain passwords of the selected row or of
    // every visible row. All or nothing: a password that cannot be decrypted shows "Impossibile eseguire
    // l'operazione!" and changes no row. Nothing while the card area is covered (or, for the selected
    // one, while no row is selected).
    std::vector<PasswordCell> PaswselExecute(bool covered);
    std::vector<PasswordCell> TuttepasExecute(bool covered);
    // "So&stituisci password": every visible row shows its substitute word again.
    std::vector<PasswordCell> NascondiExecute(bool covered);
    // The lock of the card: the same, whatever covers the card area.
    std::vector<PasswordCell> HidePasswords();

    // "Visuali&zza tutte": switches between every record of the card and the group last chosen.
    // Whatever the switch did, the clipboard is cleared, a countdown stops and the copy gate opens.
    // True when the visible list and the tree selection changed.
    bool VisualizzatutteExecute(bool covered);

    // Before the record list's popup opens, with the list's selected row (-1 none).
    void PopupMenu1Popup(int selectedRow);
    // Before the group tree's popup opens: the visible list is filled for the selected group again.
    // cardHasPath: Lab_path is set; withoutIcons: Lab_popup.
    GroupPopup PopupActionBarEx1Popup(bool cardHasPath, bool withoutIcons);

private:
    // Nothing, after the message, when a password cannot be decrypted.
    std::optional<std::vector<PasswordCell>> Decode(const std::vector<int>& rows);
    std::vector<PasswordCell> SubstituteWords();
    void SetNascondi(bool enabled);
    void WriteSelectedStatus();

    CardData& m_card;
    Services m_services;
    bool m_Nascondi = false;
};

} // namespace tarvonel
