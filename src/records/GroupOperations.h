#pragma once

#include "card/CardData.h"

#include <QString>

#include <vector>

namespace tarvonel {

// Why a group operation changed nothing.
enum class GroupFailure {
    None,
    Cancelled,        // the user closed the editor or said No
    NoGroup,          // no node is selected, or an index names no node
    SearchResultNode, // the subject is the search result node, which is no group
    EmptyName,        // nothing storable is left of the name
    BadIcon,          // not one of the group icons 0 to 97
    Refused,          // a drop the rules refuse: a group onto itself or onto one of its subgroups
    Inconsistent,     // the card's tree, icon list or records do not fit together; nothing changed
};

// The outcome of an operation on the group tree. On success the card has changed in one step: the
// tree, the icon list, the records' ABX and ListIndex, and the selection. On failure nothing changed.
struct GroupResult
{
    GroupFailure failure = GroupFailure::None;
    int node = -1;              // the node made, renamed, moved or dropped on, as numbered now
    int expand = -1;            // a node the tree opens to show the change
    bool expandSubtree = false; // open all of its subgroups too, not just one level
    // The new group index of every node the tree had before (-1: deleted).
    std::vector<int> nodeMap;

    bool ok() const { return failure == GroupFailure::None; }
    explicit operator bool() const { return ok(); }

    static GroupResult failed(GroupFailure why)
    {
        GroupResult result;
        result.failure = why;
        return result;
    }
};

// The group tree operations. Every one checks its arguments and the card first, computes the new
// tree, icon list and records aside, and only then replaces them, so that a failure leaves the card
// exactly as it was. Group indexes are pre-order positions; after each operation every record still
// names the node it belonged to (or the node it was moved to), ListIndex holds the records' ABX and
// ListBox11 holds one icon per node. A record whose ABX names no node stays beyond the tree.

// A new top-level group, last of all.
GroupResult addGroup(CardData& card, const QString& name, int icon = CardData::kDefaultGroupIcon);
// A new subgroup, the last child of `parent`.
GroupResult addSubgroup(CardData& card, int parent, const QString& name, int icon = CardData::kDefaultGroupIcon);
// A new name and icon for a group. The records of that group only whose caption or group name was
// the old name get the new one.
GroupResult renameGroup(CardData& card, int group, const QString& name, int icon);
// Deletes a group with its subgroups and their records; the parent is selected (with no parent the
// node that takes the deleted one's place, or the last node).
GroupResult deleteGroup(CardData& card, int group);
// Files records (indexes into Lv_pas1) under a group: their ABX and GRUPPI name it.
GroupResult moveRecordsToGroup(CardData& card, const std::vector<int>& records, int group);
// Moves a group with its subgroups to become the first child of `target`, which is selected.
GroupResult moveGroup(CardData& card, int group, int target);

// The shape the operations rely on: the first node top-level, no node more than one level below the
// one before it, and one icon line per node.
bool hasGroupShape(const CardData& card);

// A group name as stored: no CR, LF, TAB or other control character (DEL included), only characters
// Windows-1252 can hold.
QString groupName(const QString& typed);

} // namespace tarvonel
