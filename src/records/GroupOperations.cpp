/*
 * Edits a group tree stored as a flat pre-order list of nodes with depths, so that a subtree is
 * one contiguous range of indexes. Adding, deleting or moving a group renumbers the nodes behind
 * it, and the tree, icon list, records' ABX and ListIndex must change together because they share
 * those numbers. Both add operations end in insertNode, while the others build their own result;
 * nodeMap hands the renumbering to the caller. The changes run inside guarded, whose failure
 * result is true only if each operation finishes what can throw before it first writes to the
 * card.
 */
#include "GroupOperations.h"

#include <exception>
#include <utility>

namespace tarvonel {

namespace {

// Callers pass indexes and counts already known to be non-negative; a negative one would wrap to a
// huge size.
std::size_t at(int index)
{
    return static_cast<std::size_t>(index);
}

bool isGroup(const CardData& card, int group)
{
    return group >= 0 && group < card.GroupCount();
}

bool isGroupIcon(int icon)
{
    return icon >= 0 && icon < CardData::kGroupIconCount;
}

// The starting nodeMap, in which every node keeps its number; operations that renumber then
// overwrite the entries that differ.
std::vector<int> identityMap(int count)
{
    std::vector<int> map(at(count));
    for (int i = 0; i < count; ++i)
        map[at(i)] = i;
    return map;
}

// The ABX of every record, for ListIndex.
std::vector<int> listIndexOf(const std::vector<TPasswordRecord>& records)
{
    std::vector<int> list;
    list.reserve(records.size());
    for (const TPasswordRecord& record : records)
        list.push_back(record.ABX);
    return list;
}

// A new selection invalidates the visible rows' record of the old one; the caller refills the list.
void selectGroup(CardData& card, int group) noexcept
{
    // With -1, when no group is left, Lab_start keeps its former value.
    card.selectedGroup = group;
    if (group >= 0)
        card.Lab_start = group;
}

// Inserts a node at position n of the pre-order; every group index from n on moves up by one.
GroupResult insertNode(CardData& card, int n, int depth, const QString& name, int icon)
{
    const QString text = groupName(name);
    if (text.isEmpty())
        return GroupResult::failed(GroupFailure::EmptyName);
    if (!isGroupIcon(icon))
        return GroupResult::failed(GroupFailure::BadIcon);
    // The icon list takes an insertion at the same position as the tree, so a list of another
    // length could put n outside it.
    if (!hasGroupShape(card))
        return GroupResult::failed(GroupFailure::Inconsistent);

    const int count = card.GroupCount();
    std::vector<GroupNode> tree = card.Tw2;
    tree.insert(tree.begin() + n, GroupNode{depth, text});
    std::vector<int> iconList = card.ListBox11;
    iconList.insert(iconList.begin() + n, icon);
    std::vector<int> abx;
    abx.reserve(card.Lv_pas1.size());
    // Records beyond the tree shift as well. With 3 groups and a new one appended at n = 3, a
    // record with ABX 3 becomes 4 and so does not fall into the new group.
    for (const TPasswordRecord& record : card.Lv_pas1)
        abx.push_back(record.ABX >= n ? record.ABX + 1 : record.ABX);
    GroupResult result;
    result.nodeMap = identityMap(count);
    // The map covers the old nodes only: with 3 nodes and n = 1 it reads 0, 2, 3. The new node is
    // reported through result.node instead.
    for (int i = n; i < count; ++i)
        result.nodeMap[at(i)] = i + 1;
    // Copied before the commit because the copy can throw and abx is still read in the loop that
    // writes the records.
    std::vector<int> listIndex = abx;

    // From here on there are only moves and integer assignments.
    card.Tw2 = std::move(tree);
    card.ListBox11 = std::move(iconList);
    for (std::size_t i = 0; i < abx.size(); ++i)
        card.Lv_pas1[i].ABX = abx[i];
    card.ListIndex = std::move(listIndex);
    selectGroup(card, n);
    result.node = n;
    return result;
}

template <typename Operation> GroupResult guarded(Operation&& operation)
{
    try {
        return operation();
    } catch (const std::exception&) {
        // Every operation commits only after its last allocation, so nothing has changed yet.
        return GroupResult::failed(GroupFailure::Inconsistent);
    }
}

} // namespace

bool hasGroupShape(const CardData& card)
{
    if (card.ListBox11.size() != card.Tw2.size())
        return false;
    for (std::size_t i = 0; i < card.Tw2.size(); ++i) {
        // The first node must have depth 0. Depths 0, 1, 2, 0 pass, since a step up may be of any
        // size; 0, 2 fails because 2 exceeds the limit of 1.
        const int limit = i == 0 ? 0 : card.Tw2[i - 1].depth + 1;
        if (card.Tw2[i].depth < 0 || card.Tw2[i].depth > limit)
            return false;
    }
    return true;
}

// The result can be empty even when something was typed, so callers test the cleaned text and not
// the input.
QString groupName(const QString& typed)
{
    QString name = CardData::StorableText(typed);
    name.remove(QChar(0x7F));
    return name;
}

GroupResult addGroup(CardData& card, const QString& name, int icon)
{
    return guarded([&] { return insertNode(card, card.GroupCount(), 0, name, icon); });
}

GroupResult addSubgroup(CardData& card, int parent, const QString& name, int icon)
{
    if (!isGroup(card, parent))
        return GroupResult::failed(GroupFailure::NoGroup);
    return guarded([&] {
        // Inserting at the end of the parent's range makes the node its last child. With depths 0,
        // 1, 0 and parent 0, the node goes to position 2 with depth 1, giving 0, 1, 1, 0.
        GroupResult result = insertNode(card, card.SubtreeEnd(parent), card.Tw2[at(parent)].depth + 1, name, icon);
        if (result) {
            result.expand = parent;
            result.expandSubtree = true;
        }
        return result;
    });
}

GroupResult renameGroup(CardData& card, int group, const QString& name, int icon)
{
    if (!isGroup(card, group))
        return GroupResult::failed(GroupFailure::NoGroup);
    const QString text = groupName(name);
    if (text.isEmpty())
        return GroupResult::failed(GroupFailure::EmptyName);
    if (!isGroupIcon(icon))
        return GroupResult::failed(GroupFailure::BadIcon);
    if (!hasGroupShape(card))
        return GroupResult::failed(GroupFailure::Inconsistent);
    return guarded([&] {
        GroupResult result;
        result.nodeMap = identityMap(card.GroupCount());
        result.node = group;
        // Kept before the node's text is overwritten, because the loop below compares the records
        // with the old name.
        const QString oldName = card.Tw2[at(group)].text;
        // A caption never begins with "@", which the card body reads as an icon line.
        const QString caption = CardData::StorableCaption(text);

        // Only this group's records: another group of the same name keeps its records as they are.
        card.Tw2[at(group)].text = text;
        card.ListBox11[at(group)] = icon;
        for (TPasswordRecord& record : card.Lv_pas1) {
            if (record.ABX != group)
                continue;
            // The two fields are tested separately, so a record with a caption of its own keeps it
            // and still gets the new group name.
            if (record.GRUPPO == oldName)
                record.GRUPPO = caption;
            if (record.GRUPPI == oldName)
                record.GRUPPI = text;
        }
        return result;
    });
}

GroupResult deleteGroup(CardData& card, int group)
{
    if (!isGroup(card, group))
        return GroupResult::failed(GroupFailure::NoGroup);
    if (!hasGroupShape(card))
        return GroupResult::failed(GroupFailure::Inconsistent);
    return guarded([&] {
        const int count = card.GroupCount();
        const int first = group;
        const int end = card.SubtreeEnd(group); // one past the last node l
        const int k = end - first;
        const int parent = card.ParentOf(group);

        std::vector<GroupNode> tree;
        std::vector<int> iconList;
        tree.reserve(at(count - k));
        iconList.reserve(at(count - k));
        for (int i = 0; i < count; ++i) {
            if (i >= first && i < end)
                continue;
            tree.push_back(card.Tw2[at(i)]);
            iconList.push_back(card.ListBox11[at(i)]);
        }
        std::vector<TPasswordRecord> records;
        records.reserve(card.Lv_pas1.size());
        for (const TPasswordRecord& record : card.Lv_pas1) {
            if (record.ABX >= first && record.ABX < end)
                continue;
            records.push_back(record);
            // Closes the gap left by the k deleted nodes. Deleting nodes 1 and 2 (end 3, k 2)
            // turns ABX 4 into 2 and leaves 0 alone; the nodeMap of 5 nodes becomes 0, -1, -1, 1,
            // 2.
            if (records.back().ABX >= end)
                records.back().ABX -= k;
        }
        std::vector<int> listIndex = listIndexOf(records);
        GroupResult result;
        result.nodeMap = identityMap(count);
        for (int i = first; i < count; ++i)
            result.nodeMap[at(i)] = i < end ? -1 : i - k;
        const int remaining = count - k;
        // Deleting the last of three top-level groups without subgroups gives first 2 and
        // remaining 2, so node 1 is selected. When nothing remains this yields -1, no selection.
        const int select = parent >= 0 ? parent : (first < remaining ? first : remaining - 1);

        card.Tw2 = std::move(tree);
        card.ListBox11 = std::move(iconList);
        card.Lv_pas1 = std::move(records);
        card.ListIndex = std::move(listIndex);
        // The visible rows named records by position; those positions are gone.
        card.Lv_pas.clear();
        card.selectedRow = -1;
        card.Lab_abx = -1;
        selectGroup(card, select);
        result.node = select;
        return result;
    });
}

GroupResult moveRecordsToGroup(CardData& card, const std::vector<int>& records, int group)
{
    if (!isGroup(card, group))
        return GroupResult::failed(GroupFailure::NoGroup);
    // All indexes are checked before any record is touched, so one bad index rejects the whole
    // list.
    for (int record : records) {
        if (record < 0 || record >= static_cast<int>(card.Lv_pas1.size()))
            return GroupResult::failed(GroupFailure::Inconsistent);
    }
    return guarded([&] {
        GroupResult result;
        result.nodeMap = identityMap(card.GroupCount());
        result.node = group;
        std::vector<int> listIndex = listIndexOf(card.Lv_pas1);
        for (int record : records)
            listIndex[at(record)] = group;

        const QString name = card.Tw2[at(group)].text;
        // A record listed twice is simply written twice with the same values. GRUPPI is replaced
        // whatever it held, GRUPPO is left alone, and the selected group does not change.
        for (int record : records) {
            card.Lv_pas1[at(record)].ABX = group;
            card.Lv_pas1[at(record)].GRUPPI = name;
        }
        card.ListIndex = std::move(listIndex);
        return result;
    });
}

GroupResult moveGroup(CardData& card, int group, int target)
{
    if (!isGroup(card, group) || !isGroup(card, target))
        return GroupResult::failed(GroupFailure::NoGroup);
    if (!hasGroupShape(card))
        return GroupResult::failed(GroupFailure::Inconsistent);
    const int end = card.SubtreeEnd(group);
    // A target inside the moved range would be skipped by the loop that builds the order, so the
    // subtree would never be placed and the order would come up short.
    if (target >= group && target < end)
        return GroupResult::failed(GroupFailure::Refused);
    return guarded([&] {
        const int count = card.GroupCount();
        // The new pre-order: the moved subtree right after its target, as the target's first child.
        std::vector<int> order;
        order.reserve(at(count));
        for (int i = 0; i < count; ++i) {
            if (i >= group && i < end)
                continue;
            order.push_back(i);
            if (i == target) {
                for (int j = group; j < end; ++j)
                    order.push_back(j);
            }
        }
        // The whole subtree shifts by one amount, which keeps its inner structure. Moving a depth
        // 0 group under a depth 0 target adds 1 to each of its nodes; moving a group onto its
        // present parent adds 0 and only makes it the first child.
        const int shift = card.Tw2[at(target)].depth + 1 - card.Tw2[at(group)].depth;

        GroupResult result;
        result.nodeMap.assign(at(count), -1);
        std::vector<GroupNode> tree;
        std::vector<int> iconList;
        tree.reserve(at(count));
        iconList.reserve(at(count));
        for (int position = 0; position < count; ++position) {
            // With depths 0, 1, 0, 1, moving group 0 onto node 2 gives the order 2, 0, 1, 3 and
            // depths 0, 1, 2, 1. The nodeMap is then 1, 2, 0, 3.
            const int old = order[at(position)];
            GroupNode node = card.Tw2[at(old)];
            if (old >= group && old < end)
                node.depth += shift;
            tree.push_back(std::move(node));
            iconList.push_back(card.ListBox11[at(old)]);
            result.nodeMap[at(old)] = position;
        }
        std::vector<int> abx;
        abx.reserve(card.Lv_pas1.size());
        // The node count stays the same, so an ABX outside the tree can keep its value and remain
        // outside.
        for (const TPasswordRecord& record : card.Lv_pas1)
            abx.push_back(record.ABX >= 0 && record.ABX < count ? result.nodeMap[at(record.ABX)] : record.ABX);
        std::vector<int> listIndex = abx;

        card.Tw2 = std::move(tree);
        card.ListBox11 = std::move(iconList);
        for (std::size_t i = 0; i < abx.size(); ++i)
            card.Lv_pas1[i].ABX = abx[i];
        card.ListIndex = std::move(listIndex);
        // The target itself is renumbered when the moved group stood before it, so its old index
        // can't be used after the commit.
        result.node = result.nodeMap[at(target)];
        result.expand = result.node;
        selectGroup(card, result.node);
        return result;
    });
}

} // namespace tarvonel
