/*
 * Produces the texts of the password column, either decrypted passwords or substitute words, and
 * keeps the card's actions in step with what is shown. The commands return cells of row and text
 * and leave drawing them to the caller. Decode serves the two showing commands and SubstituteWords
 * the two hiding ones; SetNascondi records which state holds. The show-all view is a toggle kept
 * in Lab_tutti, which the popups read or reset.
 */
#include "RecordViewing.h"

#include "ClipboardCopy.h"
#include "card/KeyStore.h"
#include "platform/Cp1252.h"
#include "appdata/Messages.h"
#include "appdata/Sounds.h"

#include <exception>

namespace tarvonel {

RecordViewing::RecordViewing(CardData& card, Services services) : m_card(card), m_services(std::move(services)) {}

// The flag and Tb15 are set together, so that the hide button follows the state.
void RecordViewing::SetNascondi(bool enabled)
{
    m_Nascondi = enabled;
    m_card.actions.Tb15 = enabled;
}

// All or nothing: one password that fails to decrypt discards the whole result. Rows without a
// record are skipped, so there may be fewer cells than rows; each cell therefore carries its row
// number.
std::optional<std::vector<PasswordCell>> RecordViewing::Decode(const std::vector<int>& rows)
{
    std::vector<PasswordCell> cells;
    cells.reserve(rows.size());
    try {
        for (int row : rows) {
            const int record = m_card.RecordOfRow(row);
            if (record < 0)
                continue;
            const SecureString plain =
                m_services.keys.DecryptWithRecordKey(m_card.Lv_pas1[static_cast<std::size_t>(record)].PASSWORD);
            cells.push_back({row, cp1252::toUnicode(plain.view())});
        }
    } catch (const std::exception&) {
        // The cells decrypted before the failure hold plain passwords and are wiped before they
        // are dropped. The loop goes by reference, since a copied QString would share its data
        // with the cell.
        for (PasswordCell& cell : cells)
            wipeUnsharedText(cell.text);
        m_services.messages.ShowMsgOperationFailed();
        return std::nullopt;
    }
    return cells;
}

std::vector<PasswordCell> RecordViewing::PaswselExecute(bool covered)
{
    // The node is removed even when `covered` then ends the command.
    m_card.RemoveSearchResultNode();
    if (covered || m_card.RecordOfRow(m_card.selectedRow) < 0)
        return {};
    std::optional<std::vector<PasswordCell>> cells = Decode({m_card.selectedRow});
    if (!cells)
        return {};
    // Set only after a successful decode; a failure leaves the state as it was.
    SetNascondi(true);
    return std::move(*cells);
}

std::vector<PasswordCell> RecordViewing::TuttepasExecute(bool covered)
{
    m_card.RemoveSearchResultNode();
    if (covered)
        return {};
    std::vector<int> rows;
    for (int row = 0; row < static_cast<int>(m_card.Lv_pas.size()); ++row)
        rows.push_back(row);
    std::optional<std::vector<PasswordCell>> cells = Decode(rows);
    if (!cells)
        return {};
    // Also with no rows, as the command always offers to hide again afterwards.
    SetNascondi(true);
    return std::move(*cells);
}

// Needs no key and cannot fail as Decode can, so the hidden state is always reached, even with no
// visible rows.
std::vector<PasswordCell> RecordViewing::SubstituteWords()
{
    std::vector<PasswordCell> cells;
    for (int row = 0; row < static_cast<int>(m_card.Lv_pas.size()); ++row) {
        const int record = m_card.RecordOfRow(row);
        if (record >= 0)
            cells.push_back({row, m_card.Lv_pas1[static_cast<std::size_t>(record)].PAROLA});
    }
    SetNascondi(false);
    return cells;
}

std::vector<PasswordCell> RecordViewing::NascondiExecute(bool covered)
{
    m_card.RemoveSearchResultNode();
    if (covered)
        return {};
    return SubstituteWords();
}

// Hides without the `covered` test and without touching the search result node, unlike
// NascondiExecute.
std::vector<PasswordCell> RecordViewing::HidePasswords()
{
    return SubstituteWords();
}

void RecordViewing::WriteSelectedStatus()
{
    const int record = m_card.RecordOfRow(m_card.selectedRow);
    // Without a selected record the earlier status line and Lab_abx stay.
    if (record < 0)
        return;
    m_card.Lab_abx = record;
    m_card.recordStatus = RecordStatusLine(m_card.Lv_pas1[static_cast<std::size_t>(record)], m_services.text);
}

// Switches between all records and one group's. The result is true only when the view was
// switched; a covered or empty card gives false, yet the clipboard is still cleared and the status
// line written.
bool RecordViewing::VisualizzatutteExecute(bool covered)
{
    bool changed = false;
    if (!covered && !m_card.Lv_pas1.empty()) {
        m_card.RemoveSearchResultNode();
        if (!m_card.Lab_tutti) {
            // Makes row and record numbers equal: row 5 shows record 5.
            m_card.Lv_pas.clear();
            for (int record = 0; record < static_cast<int>(m_card.Lv_pas1.size()); ++record)
                m_card.Lv_pas.push_back(record);
            m_card.selectedGroup = m_card.Tw2.empty() ? -1 : 0;
            // Row 0 exists here because the card was found not to be empty.
            m_card.selectedRow = 0;
            WriteSelectedStatus();

            RecordActions& a = m_card.actions;
            a.PopupMenu1 = true;
            a.Tuttepas = a.Paswsel = a.Tb13 = true;
            if (m_card.Lv_pas1.size() > 1)
                a.tb14 = true;
            m_card.UpdateRecordActions();
            m_card.Lab_tutti = true;
            // The view mixes every group's records: new, modify and delete wait for a group.
            a.Inseriscipas = a.Modipasw = a.Cancellapas = false;
            a.Tb9 = a.Tb10 = a.Tb11 = false;
        } else {
            // Returning uses the group in Lab_start; if that is no longer a valid index, the
            // current selection stands.
            m_card.Lab_tutti = false;
            if (m_card.Lab_start >= 0 && m_card.Lab_start < m_card.GroupCount())
                m_card.selectedGroup = m_card.Lab_start;
            m_card.FillRecordList(m_services.text, m_services.clipboard.Timer2Enabled());
        }
        changed = true;
    }
    m_services.clipboard.StopAndClear();
    WriteSelectedStatus();
    return changed;
}

void RecordViewing::PopupMenu1Popup(int selectedRow)
{
    m_services.sounds.PlayPopupMenuSound();
    m_card.RemoveSearchResultNode();
    m_card.SyncSelectedRecord(selectedRow, m_services.text);

    // Read after the sync, so it reflects the row the menu was opened on.
    const bool selected = m_card.RecordOfRow(m_card.selectedRow) >= 0;
    const bool editable = selected && !m_card.Lab_tutti;
    RecordActions& a = m_card.actions;
    a.Analipas = a.Paswsel = a.Clipbo = a.Userclipbo = a.Apriweb = a.Vediclipbo = a.Pulclipbo = selected;
    a.Trovapas = selected;
    // Showing all passwords is offered only when there is more than one visible row.
    a.tuttelepassword2 = selected && m_card.Lv_pas.size() > 1;
    a.Tb13 = a.Tb20 = a.Tb24 = a.Tb25 = selected;
    // Modify and delete act on one group's record: not in the show-all view.
    a.Modipasw = a.Cancellapas = a.Tb10 = a.Tb11 = editable;
}

GroupPopup RecordViewing::PopupActionBarEx1Popup(bool cardHasPath, bool withoutIcons)
{
    m_services.sounds.PlayPopupMenuSound();
    // The show-all view ends and the list is filled again before the menu is worked out, because
    // the entries below depend on the refilled Lv_pas.
    m_card.Lab_tutti = false;
    m_card.FillRecordList(m_services.text, m_services.clipboard.Timer2Enabled());

    GroupPopup popup;
    const bool rows = !m_card.Lv_pas.empty();
    popup.In1 = rows;
    // Protected printing needs visible rows and a personal alphabet.
    popup.Inmodalitprotetta1 = rows && !m_card.Listalfa.isEmpty();
    // Search looks at the whole card: in an empty group of a card with 5 records, In1 is off and
    // Trovapas is on.
    popup.Trovapas = !m_card.Lv_pas1.empty();
    popup.Parametri = popup.Crealfa = cardHasPath;
    popup.icons = !withoutIcons;
    return popup;
}

} // namespace tarvonel
