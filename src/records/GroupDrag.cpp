/*
 * Turns mouse gestures on the record list and the group tree into drags, and drops on the tree
 * into moves within the card. An event filter on both viewports remembers a press, and starts a
 * drag once the pointer has travelled far enough. For records and groups, what is dragged stays in
 * m_payload, and the mime object only identifies the drag. A drop changes the card while the drag
 * is still running and leaves its outcome in m_dropResult; runDrag hands it to the host after the
 * drag has ended. Single fields go out as text instead and have no payload.
 */
#include "GroupDrag.h"

#include "GroupCommands.h"
#include "platform/Cp1252.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>

#include <exception>
#include <utility>

namespace tarvonel {

namespace {

bool isGroup(const CardData& card, int group)
{
    return group >= 0 && group < card.GroupCount();
}

// Call this only for an index that isGroup has turned down: any index other than the search result
// node is reported as NoGroup.
GroupFailure notAGroup(const CardData& card, int index)
{
    return card.HasSearchResultNode() && index == card.SearchResultNodeIndex() ? GroupFailure::SearchResultNode
                                                                               : GroupFailure::NoGroup;
}

// Turns the window's text drop target back on however the drag ends.
class TextDropTargetOff
{
public:
    // An unset function is allowed and simply skipped.
    explicit TextDropTargetOff(const std::function<void(bool)>& set) : m_set(set)
    {
        if (m_set)
            m_set(false);
    }
    // This also runs while an exception unwinds the stack, so the function must not throw: leaving
    // a destructor that way ends the program.
    ~TextDropTargetOff()
    {
        if (m_set)
            m_set(true);
    }
    // A copy would switch the target back on when it died, possibly in the middle of the drag.
    TextDropTargetOff(const TextDropTargetOff&) = delete;
    TextDropTargetOff& operator=(const TextDropTargetOff&) = delete;

private:
    // A reference, not a copy: the function has to outlive this object, as the one held in m_host
    // does.
    const std::function<void(bool)>& m_set;
};

Qt::DropAction execDrag(QWidget* source, std::unique_ptr<QMimeData> data, Qt::DropActions allowed)
{
    // Qt deletes the drag, with its data, once the drag is over.
    auto* drag = new QDrag(source);
    // release() passes ownership to the QDrag; from here on the caller's pointer to the data is
    // valid only as long as the drag.
    drag->setMimeData(data.release());
    drag->setDragCursor(dragCursor(107), Qt::CopyAction);
    drag->setDragCursor(dragCursor(108), Qt::MoveAction);
    drag->setDragCursor(dragCursor(109), Qt::IgnoreAction);
    // Move is the action proposed by default when a drag allows both copy and move.
    return drag->exec(allowed, Qt::MoveAction);
}

} // namespace

RecordDragKind recordDragKindAt(int column)
{
    // Column 3 gives the user name and column 4 the password. Any other value drags whole records,
    // including the -1 that the header returns for a position beyond its last column.
    switch (column - 1) {
    case 2:
        return RecordDragKind::UserName;
    case 3:
        return RecordDragKind::Password;
    default:
        return RecordDragKind::Records;
    }
}

bool canDragGroup(const CardData& card, int group)
{
    return isGroup(card, group);
}

bool canDropRecords(const CardData& card, int target)
{
    return isGroup(card, target);
}

bool canDropGroup(const CardData& card, int dragged, int target)
{
    if (!isGroup(card, dragged) || !isGroup(card, target))
        return false;
    // Subtree indexes are contiguous, so a group cannot land on itself or on its own descendants.
    // With dragged 2 and SubtreeEnd 5, targets 2, 3 and 4 are refused, while 1 and 5 are allowed
    // if those groups exist.
    return target < dragged || target >= card.SubtreeEnd(dragged);
}

GroupResult dropRecords(CardData& card, const std::vector<int>& records, int target)
{
    // A refused target is reported with its reason before the card is touched.
    if (!canDropRecords(card, target))
        return GroupResult::failed(notAGroup(card, target));
    return moveRecordsToGroup(card, records, target);
}

// A target inside the dragged group's own subtree is not tested here; for mouse drops dragOverTree
// has already turned it away through acceptsAt.
GroupResult dropGroup(CardData& card, int dragged, int target)
{
    if (!isGroup(card, dragged))
        return GroupResult::failed(notAGroup(card, dragged));
    if (!isGroup(card, target))
        return GroupResult::failed(notAGroup(card, target));
    return moveGroup(card, dragged, target);
}

QPixmap dragCursor(int number)
{
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 17);
    arrow.lineTo(5, 13);
    arrow.lineTo(8, 20);
    arrow.lineTo(11, 19);
    arrow.lineTo(8, 12);
    arrow.lineTo(13, 12);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);

    // The badge spans x 14 to 28 and y 16 to 30, with its centre at (21, 23), where the two
    // strokes of the plus cross.
    const QRectF badge(14, 16, 14, 14);
    // The numbers come from execDrag. 109 has no case of its own and gets the no-drop sign, like
    // any unknown number.
    switch (number) {
    case 107: // copy: a sheet with a plus
        painter.setBrush(Qt::white);
        painter.drawRect(badge);
        painter.setPen(QPen(QColor(0, 110, 0), 2));
        painter.drawLine(QPointF(21, 19), QPointF(21, 27));
        painter.drawLine(QPointF(17, 23), QPointF(25, 23));
        break;
    case 108: // move: a sheet
        painter.setBrush(QColor(255, 255, 210));
        painter.drawRect(badge);
        painter.drawLine(QPointF(17, 20), QPointF(25, 20));
        painter.drawLine(QPointF(17, 23), QPointF(25, 23));
        painter.drawLine(QPointF(17, 26), QPointF(23, 26));
        break;
    default: // no drop
        painter.setPen(QPen(QColor(200, 0, 0), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(badge.adjusted(1, 1, -1, -1));
        // The stroke runs from (25, 19) to (17, 27), which keeps both its ends inside the circle
        // of radius 6.
        painter.drawLine(badge.topRight() + QPointF(-3, 3), badge.bottomLeft() + QPointF(3, -3));
        break;
    }
    return pixmap;
}

GroupDragController::GroupDragController(QTreeWidget* tree, QTreeWidget* recordList, CardData& card, Host host,
                                         QObject* parent)
    : QObject(parent), m_tree(tree), m_list(recordList), m_card(card), m_host(std::move(host))
{
    // The lists' own drag and drop would move items behind the card's back.
    m_tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_list->setDragDropMode(QAbstractItemView::NoDragDrop);
    // Qt delivers drag events only to widgets that accept drops, so the viewport must accept them
    // even though the tree's own mode is NoDragDrop.
    m_tree->viewport()->setAcceptDrops(true);
    // Mouse and drag events over items arrive at the viewport, not at the tree or list itself, so
    // the filter has to sit there.
    m_tree->viewport()->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
}

bool GroupDragController::enabled() const
{
    // Without a callback dragging is always on. The answer is asked for again at each stage,
    // because it may change between press and drop.
    return !m_host.enabled || m_host.enabled();
}

bool GroupDragController::eventFilter(QObject* watched, QEvent* event)
{
    // Drags run inside this call, so exceptions from the host's callbacks end up here too. With
    // the payload cleared, later events of the same drag are no longer recognised in dragOverTree.
    try {
        if (watched == m_list->viewport())
            return recordListEvent(event);
        if (watched == m_tree->viewport())
            return treeEvent(event);
    } catch (const std::exception&) {
        // An exception must never leave the event loop; the drag, if any, is over.
        m_payload = Payload();
        m_dropResult.reset();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool GroupDragController::recordListEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Each press starts from a blank state, so a press that is turned down below cannot leave
        // an older one to start a drag.
        m_pressedOn = nullptr;
        m_pressedRow = -1;
        m_deferredClick = false;
        if (mouse->button() != Qt::LeftButton || !enabled())
            return false;
        const QPoint position = mouse->position().toPoint();
        QTreeWidgetItem* item = m_list->itemAt(position);
        if (!item)
            return false;
        m_pressedOn = m_list;
        m_pressPosition = position;
        m_pressedRow = m_list->indexOfTopLevelItem(item);
        // The logical index names the same column even after the user has reordered the columns.
        m_pressedColumn = m_list->header()->logicalIndexAt(position.x());
        // A plain press on one of several selected rows may start dragging them all: the selection
        // stays until the button is released without a drag.
        if (mouse->modifiers() == Qt::NoModifier && item->isSelected() && m_list->selectedItems().size() > 1) {
            // Returning true hides the press from the list, which would otherwise reduce the
            // selection to this one row before a drag could begin.
            m_deferredClick = true;
            return true;
        }
        // The list handles this press itself, so its selection is up to date before a later move
        // collects the selected rows.
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_pressedOn != m_list || m_pressedRow < 0 || !(mouse->buttons() & Qt::LeftButton))
            return false;
        // Small movements are swallowed: passed on, they could make the list extend its selection
        // while the drag is still undecided.
        if ((mouse->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            return true;
        // Position and state are copied out and cleared first, because the drag runs its own event
        // loop and the release that ends it may never arrive here.
        const int row = m_pressedRow;
        const int column = m_pressedColumn;
        m_pressedOn = nullptr;
        m_pressedRow = -1;
        m_deferredClick = false;
        if (enabled())
            startRecordDrag(row, column);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // Both values are read before the reset below wipes them.
        const bool deferred = m_deferredClick && m_pressedOn == m_list;
        const int row = m_pressedRow;
        m_pressedOn = nullptr;
        m_pressedRow = -1;
        m_deferredClick = false;
        if (!deferred)
            return false;
        // The press that was held back for a drag was a click after all.
        if (QTreeWidgetItem* item = m_list->topLevelItem(row))
            m_list->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The list never saw the press, so it is not given the release either.
        return true;
    }
    default:
        return false;
    }
}

bool GroupDragController::treeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_pressedOn = nullptr;
        m_pressedGroup = -1;
        if (mouse->button() != Qt::LeftButton || !enabled())
            return false;
        const QPoint position = mouse->position().toPoint();
        // An empty spot gives -1 and the search result node an index past the groups; canDragGroup
        // turns down both.
        const int group = GroupIndexOfTreeItem(m_tree->itemAt(position));
        if (!canDragGroup(m_card, group))
            return false;
        m_pressedOn = m_tree;
        m_pressPosition = position;
        m_pressedGroup = group;
        return false; // the tree selects the group as for a click
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_pressedOn != m_tree || m_pressedGroup < 0 || !(mouse->buttons() & Qt::LeftButton))
            return false;
        if ((mouse->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            return true;
        const int group = m_pressedGroup;
        m_pressedOn = nullptr;
        m_pressedGroup = -1;
        // The card may have changed between press and move, and startGroupDrag indexes Tw2 without
        // a check of its own.
        if (enabled() && canDragGroup(m_card, group))
            startGroupDrag(group);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressedOn = nullptr;
        m_pressedGroup = -1;
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return dragOverTree(event);
    default:
        return false;
    }
}

// Returns true on every path, so the tree never handles these events itself; the verdict goes to
// Qt through accept or ignore.
bool GroupDragController::dragOverTree(QEvent* event)
{
    if (event->type() == QEvent::DragLeave)
        return true;
    // A leave event is not a QDropEvent, so it had to be dealt with before this cast. Enter, move
    // and drop events all derive from QDropEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    // The object itself is compared, not its format, so a drag from another program or window is
    // refused even if it offers the same mime type. Field drags never set m_payload and are
    // refused here as well.
    const bool ours = isDragging() && drop->mimeData() && drop->mimeData() == m_payload.data.data();
    if (!ours || !enabled()) {
        drop->ignore();
        return true;
    }
    const QPoint position = drop->position().toPoint();
    if (event->type() == QEvent::DragEnter) {
        // Entering is accepted for our own drags; every move then says whether its node takes the drop.
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        return true;
    }
    // Target and payload are checked on a drop as well as on every move, since the card can change
    // after the last move.
    if (!acceptsAt(position) || !payloadStillValid()) {
        drop->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        const int target = targetAt(position);
        GroupResult result = m_payload.kind == Payload::Kind::Records ? dropRecords(m_card, m_payload.records, target)
                                                                      : dropGroup(m_card, m_payload.group, target);
        if (!result) {
            drop->ignore();
            return true;
        }
        // The host is not told yet: refilling the tree now would happen inside the running drag.
        // runDrag collects the result later.
        m_dropResult = std::move(result);
    }
    drop->setDropAction(Qt::MoveAction);
    drop->accept();
    return true;
}

int GroupDragController::targetAt(const QPoint& position) const
{
    return GroupIndexOfTreeItem(m_tree->itemAt(position));
}

bool GroupDragController::acceptsAt(const QPoint& position) const
{
    const int target = targetAt(position);
    switch (m_payload.kind) {
    case Payload::Kind::Records:
        return canDropRecords(m_card, target);
    case Payload::Kind::Group:
        return canDropGroup(m_card, m_payload.group, target);
    case Payload::Kind::None:
        break;
    }
    return false;
}

bool GroupDragController::payloadStillValid() const
{
    // The card may have changed under a long drag (a lock, a close): then nothing is dropped.
    switch (m_payload.kind) {
    // dates runs parallel to records, so each index must still exist and still hold the record
    // with the DATA noted at the start. One mismatch refuses the whole drop.
    case Payload::Kind::Records:
        for (std::size_t i = 0; i < m_payload.records.size(); ++i) {
            const int record = m_payload.records[i];
            if (record < 0 || record >= static_cast<int>(m_card.Lv_pas1.size()) ||
                m_card.Lv_pas1[static_cast<std::size_t>(record)].DATA != m_payload.dates.at(static_cast<qsizetype>(i)))
                return false;
        }
        return !m_payload.records.empty();
    // An index alone could point to another group after a change, so the group count and the
    // group's text must match too. A rename during the drag is enough to refuse it.
    case Payload::Kind::Group:
        return m_card.GroupCount() == m_payload.groupCount && isGroup(m_card, m_payload.group) &&
               m_card.Tw2[static_cast<std::size_t>(m_payload.group)].text == m_payload.groupText;
    case Payload::Kind::None:
        break;
    }
    return false;
}

std::vector<int> GroupDragController::selectedRows() const
{
    // Rows come out from top to bottom, whatever the order in which they were selected.
    std::vector<int> rows;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        if (m_list->topLevelItem(row)->isSelected())
            rows.push_back(row);
    }
    return rows;
}

void GroupDragController::startRecordDrag(int row, int column)
{
    const RecordDragKind kind = recordDragKindAt(column);
    if (kind == RecordDragKind::Records) {
        startRecordsDrag();
        return;
    }
    // A field goes out only from a selected row.
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (item && item->isSelected())
        startFieldDrag(row, kind);
}

void GroupDragController::startRecordsDrag()
{
    Payload payload;
    payload.kind = Payload::Kind::Records;
    for (int row : selectedRows()) {
        // Rows and records are numbered separately; a row without a record is left out, and a drag
        // with none left does not start.
        const int record = m_card.RecordOfRow(row);
        if (record < 0)
            continue;
        payload.records.push_back(record);
        payload.dates.append(m_card.Lv_pas1[static_cast<std::size_t>(record)].DATA);
    }
    if (payload.records.empty())
        return;
    auto data = std::make_unique<QMimeData>();
    // The format carries no bytes: the records are named only by the indexes in the payload, so
    // nothing of them leaves with the drag.
    data->setData(recordsMimeType(), QByteArray());
    // The raw pointer is taken before the data is moved away, and m_payload is set before runDrag,
    // because dragOverTree compares the two while the drag runs.
    payload.data = data.get();
    m_payload = std::move(payload);
    runDrag(m_list, std::move(data), Qt::MoveAction);
}

void GroupDragController::startGroupDrag(int group)
{
    Payload payload;
    payload.kind = Payload::Kind::Group;
    payload.group = group;
    // Text and count are noted for payloadStillValid. The caller must have checked the index.
    payload.groupText = m_card.Tw2[static_cast<std::size_t>(group)].text;
    payload.groupCount = m_card.GroupCount();
    auto data = std::make_unique<QMimeData>();
    data->setData(groupMimeType(), QByteArray());
    payload.data = data.get();
    m_payload = std::move(payload);
    runDrag(m_tree, std::move(data), Qt::MoveAction);
}

void GroupDragController::startFieldDrag(int row, RecordDragKind kind)
{
    const int index = m_card.RecordOfRow(row);
    if (index < 0)
        return;
    const TPasswordRecord& record = m_card.Lv_pas1[static_cast<std::size_t>(index)];
    SecureString text;
    if (kind == RecordDragKind::UserName) {
        // When the conversion gives no value, the drag still goes out, with an empty text.
        text = SecureString(cp1252::fromUnicode(record.USER_NAME).value_or(std::string()));
    } else {
        // A missing decryptPassword is treated like a failed decryption: the host reports it and
        // no drag starts.
        std::optional<SecureString> plain = m_host.decryptPassword ? m_host.decryptPassword(record) : std::nullopt;
        if (!plain) {
            if (m_host.operationFailed)
                m_host.operationFailed();
            return;
        }
        text = std::move(*plain);
    }
    // The text lives in wiping memory and is wiped as soon as the drag is over.
    auto data = std::make_unique<SecretMimeData>(std::move(text));
    // The drag owns the data and may already have deleted it when runDrag returns; the QPointer is
    // null in that case and the wipe is skipped.
    const QPointer<SecretMimeData> held = data.get();
    {
        // The inner block ends the switch-off right after the drag, so the window's text target is
        // back before textDragFinished is called.
        const TextDropTargetOff off(m_host.setTextDropTarget);
        runDrag(m_list, std::move(data), Qt::CopyAction | Qt::MoveAction);
    }
    // Whatever the drop did, the text is gone from the drag's data now, not when Qt frees it.
    if (held)
        held->Wipe();
    if (m_host.textDragFinished)
        m_host.textDragFinished();
}

Qt::DropAction GroupDragController::runDrag(QWidget* source, std::unique_ptr<QMimeData> data, Qt::DropActions allowed)
{
    // Clears a result that an earlier drag may have left, which would otherwise be reported as
    // this one's.
    m_dropResult.reset();
    Qt::DropAction action = Qt::IgnoreAction;
    try {
        // The host can supply its own way to run a drag; it then takes ownership of the data, as
        // execDrag does.
        action = m_host.runDrag ? m_host.runDrag(source, std::move(data), allowed)
                                : execDrag(source, std::move(data), allowed);
    } catch (...) {
        m_payload = Payload();
        m_dropResult.reset();
        throw;
    }
    // Payload and result are both cleared before the callback, so whatever dropped does, such as
    // refilling the tree, finds no drag in progress.
    m_payload = Payload();
    std::optional<GroupResult> result = std::exchange(m_dropResult, std::nullopt);
    if (result && result->ok() && m_host.dropped)
        m_host.dropped(*result);
    // The action tells how Qt ended the drag; whether the card changed is decided by the drop
    // result above.
    return action;
}

} // namespace tarvonel
