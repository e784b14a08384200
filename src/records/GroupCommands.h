#pragma once

#include "GroupOperations.h"
#include "Gruppi.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace tarvonel {

class LanguageTable;

// What the group commands take from the main window.
struct GroupCommandHost
{
    // The group editor (TFrmGruppi::AskGroup).
    std::function<std::optional<TFrmGruppi::Choice>(TFrmGruppi::Mode, const CardData&, int group)> askGroup;
    // The delete question, Yes/No: the host plays the message sound and holds Lab_del while it is open.
    std::function<bool(const QString& question)> confirmDelete;
    // "Impossibile eseguire l'operazione!" (ShowMsgOperationFailed).
    std::function<void()> operationFailed;
};

// The four group commands of the main window, after its own prologue (cover panel, clipboard
// countdown). Each takes the selected node first: when that is the search result node the command
// does nothing at all; otherwise the search result node goes before anything else happens. A result
// that is ok means the card changed: the window flags it, shows the tree and the records again
// (RestoreGroupExpansion) and refreshes the card summary. A failure other than a cancel or a
// refusal has been reported through operationFailed.
GroupResult GruppoExecute(CardData& card, const GroupCommandHost& host);
GroupResult SottogruppoExecute(CardData& card, const GroupCommandHost& host);
GroupResult ModificaExecute(CardData& card, const GroupCommandHost& host);
GroupResult CancellaExecute(CardData& card, const LanguageTable& language, const GroupCommandHost& host);

// "Attenzione: la cancellazione è applicata ai sottogruppi se presenti!" and, on a second line,
// "Si intende realmente continuare con questa operazione?".
QString DeleteGroupQuestion(const LanguageTable& language);

// The group index of a tree item: its position in a pre-order walk of the whole tree; -1 for none.
// The search result node, shown last, has the index CardData::SearchResultNodeIndex().
int GroupIndexOfTreeItem(const QTreeWidgetItem* item);
// The expanded nodes of the tree, by group index (the search result node left out).
std::vector<int> ExpandedGroups(const QTreeWidget* tree, const CardData& card);
// After the tree has been filled again from the card: opens again what was open before the change,
// renumbered by it, opens what the change shows (a new subgroup's parent with all its subgroups, a
// drop target one level), and brings the selected node into view.
void RestoreGroupExpansion(QTreeWidget* tree, const CardData& card, const std::vector<int>& expandedBefore,
                           const GroupResult& change);

} // namespace tarvonel
