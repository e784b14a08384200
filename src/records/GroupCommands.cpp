/*
 * Runs the add, rename and delete commands on a card's groups, and carries the tree's open nodes
 * across the refill that follows a change. A command takes the selection, asks the host for a
 * choice or a confirmation, calls the matching group operation and passes its result through one
 * reporting step. Groups are numbered by their pre-order position in the tree, which lets the tree
 * helpers translate between items and card indexes. ExpandedGroups has to run before the change,
 * RestoreGroupExpansion after the tree is filled again.
 */
#include "GroupCommands.h"

#include "appdata/LanguageTable.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace tarvonel {

namespace {

// Takes the selected node before the search result node goes; false when the selection is the search
// result node, which the command then leaves alone like everything else.
bool takeSelection(CardData& card, int& group)
{
    // The index is stored even when the function returns false, but the callers then stop without
    // using it.
    group = card.selectedGroup;
    if (card.HasSearchResultNode() && group == card.SearchResultNodeIndex())
        return false;
    card.RemoveSearchResultNode();
    return true;
}

// With 5 groups, 0 to 4 pass; -1 (nothing selected) and 5 do not.
bool isGroup(const CardData& card, int group)
{
    return group >= 0 && group < card.GroupCount();
}

// Only an empty name, a bad icon and an inconsistent card raise the message; the other failures
// are silent. The result is handed back unchanged, so a caller can wrap its return value in this
// call.
GroupResult reported(GroupResult result, const GroupCommandHost& host)
{
    switch (result.failure) {
    case GroupFailure::None:
    case GroupFailure::Cancelled:
    case GroupFailure::NoGroup:
    case GroupFailure::SearchResultNode:
    case GroupFailure::Refused:
        break;
    case GroupFailure::EmptyName:
    case GroupFailure::BadIcon:
    case GroupFailure::Inconsistent:
        if (host.operationFailed)
            host.operationFailed();
        break;
    }
    return result;
}

std::optional<TFrmGruppi::Choice> ask(const GroupCommandHost& host, TFrmGruppi::Mode mode, const CardData& card,
                                      int group)
{
    // A host without an editor counts as a cancel, so the command ends before any group operation.
    if (!host.askGroup)
        return std::nullopt;
    return host.askGroup(mode, card, group);
}

std::vector<QTreeWidgetItem*> itemsInOrder(const QTreeWidget* tree)
{
    std::vector<QTreeWidgetItem*> items;
    // The iterator also visits children of collapsed nodes, so a position in the vector equals the
    // group index whatever is open. It takes a non-const tree, hence the cast; the walk itself
    // changes nothing.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        items.push_back(*it);
    return items;
}

void expandSubtree(QTreeWidgetItem* item)
{
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        expandSubtree(item->child(i));
}

} // namespace

GroupResult GruppoExecute(CardData& card, const GroupCommandHost& host)
{
    int group = -1;
    if (!takeSelection(card, group))
        return GroupResult::failed(GroupFailure::SearchResultNode);
    // No group check here, unlike the other commands: a top-level group needs no selected one, so
    // group may be -1 and goes to the editor only.
    const auto choice = ask(host, TFrmGruppi::Mode::NewGroup, card, group);
    if (!choice)
        return GroupResult::failed(GroupFailure::Cancelled);
    return reported(addGroup(card, choice->name, choice->icon), host);
}

GroupResult SottogruppoExecute(CardData& card, const GroupCommandHost& host)
{
    int group = -1;
    if (!takeSelection(card, group))
        return GroupResult::failed(GroupFailure::SearchResultNode);
    if (!isGroup(card, group))
        return GroupResult::failed(GroupFailure::NoGroup);
    // The search result node has already been removed at this point, so a cancel leaves the groups
    // as they were but that node gone.
    const auto choice = ask(host, TFrmGruppi::Mode::NewSubgroup, card, group);
    if (!choice)
        return GroupResult::failed(GroupFailure::Cancelled);
    return reported(addSubgroup(card, group, choice->name, choice->icon), host);
}

GroupResult ModificaExecute(CardData& card, const GroupCommandHost& host)
{
    int group = -1;
    if (!takeSelection(card, group))
        return GroupResult::failed(GroupFailure::SearchResultNode);
    if (!isGroup(card, group))
        return GroupResult::failed(GroupFailure::NoGroup);
    const auto choice = ask(host, TFrmGruppi::Mode::Rename, card, group);
    if (!choice)
        return GroupResult::failed(GroupFailure::Cancelled);
    return reported(renameGroup(card, group, choice->name, choice->icon), host);
}

GroupResult CancellaExecute(CardData& card, const LanguageTable& language, const GroupCommandHost& host)
{
    int group = -1;
    if (!takeSelection(card, group))
        return GroupResult::failed(GroupFailure::SearchResultNode);
    if (!isGroup(card, group))
        return GroupResult::failed(GroupFailure::NoGroup);
    // A host without confirmDelete counts as a No: nothing is deleted unasked.
    if (!host.confirmDelete || !host.confirmDelete(DeleteGroupQuestion(language)))
        return GroupResult::failed(GroupFailure::Cancelled);
    return reported(deleteGroup(card, group), host);
}

QString DeleteGroupQuestion(const LanguageTable& language)
{
    return language.text(176,
                         QString::fromUtf8("Attenzione: la cancellazione è applicata ai sottogruppi se presenti!")) +
           QLatin1Char('\n') +
           language.text(177, QStringLiteral("Si intende realmente continuare con questa operazione?"));
}

int GroupIndexOfTreeItem(const QTreeWidgetItem* item)
{
    if (!item || !item->treeWidget())
        return -1;
    int index = 0;
    // Item and index advance together. For A with children B and C, followed by D, the numbers are
    // A 0, B 1, C 2, D 3.
    for (QTreeWidgetItemIterator it(item->treeWidget()); *it; ++it, ++index) {
        if (*it == item)
            return index;
    }
    return -1;
}

std::vector<int> ExpandedGroups(const QTreeWidget* tree, const CardData& card)
{
    std::vector<int> expanded;
    const std::vector<QTreeWidgetItem*> items = itemsInOrder(tree);
    // Stopping at GroupCount leaves out the search result node, which comes after the groups.
    for (std::size_t i = 0; i < items.size() && static_cast<int>(i) < card.GroupCount(); ++i) {
        if (items[i]->isExpanded())
            expanded.push_back(static_cast<int>(i));
    }
    return expanded;
}

void RestoreGroupExpansion(QTreeWidget* tree, const CardData& card, const std::vector<int>& expandedBefore,
                           const GroupResult& change)
{
    // Opening nodes from code would otherwise emit itemExpanded to whatever listens to the tree.
    const QSignalBlocker blocker(tree);
    const std::vector<QTreeWidgetItem*> items = itemsInOrder(tree);
    // The tree can hold one item more than the card has groups, so the smaller number bounds every
    // lookup; an index outside it gives a null item and is skipped.
    const int count = std::min(card.GroupCount(), static_cast<int>(items.size()));
    auto item = [&](int group) -> QTreeWidgetItem* {
        return group >= 0 && group < count ? items[static_cast<std::size_t>(group)] : nullptr;
    };
    // An empty nodeMap, or a failed change, means that the old numbers still hold.
    const bool renumbered = change.ok() && !change.nodeMap.empty();
    for (int old : expandedBefore) {
        int now = old;
        // With nodeMap {0, -1, -1, 1}, old group 3 is reopened as group 1, while old groups 1 and
        // 2 open nothing.
        if (renumbered)
            now = old >= 0 && old < static_cast<int>(change.nodeMap.size())
                      ? change.nodeMap[static_cast<std::size_t>(old)]
                      : -1;
        if (QTreeWidgetItem* open = item(now))
            open->setExpanded(true);
    }
    if (change.ok()) {
        if (QTreeWidgetItem* open = item(change.expand)) {
            if (change.expandSubtree)
                expandSubtree(open);
            else
                open->setExpanded(true);
        }
    }
    // The ancestors of the selected group are opened even if they were collapsed before, while its
    // own open state is left alone.
    if (QTreeWidgetItem* selected = item(card.selectedGroup)) {
        for (QTreeWidgetItem* parent = selected->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        tree->scrollToItem(selected);
    }
}

} // namespace tarvonel
