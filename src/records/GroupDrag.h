#pragma once

#include "GroupOperations.h"
#include "platform/SecureString.h"
#include "records/SecretMimeData.h"

#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace tarvonel {

// What a drag started in the record list carries, by the column under the pointer: the user name
// and password columns drag that field out as text, every other column drags the selected records.
enum class RecordDragKind { Records, UserName, Password };
// `column` is the record list's column (Label21 is column - 1: 2 the user name, 3 the password).
RecordDragKind recordDragKindAt(int column);

// The drop rules of the group tree. The search result node is never a source or a target.
bool canDragGroup(const CardData& card, int group);
bool canDropRecords(const CardData& card, int target);
// Refused onto the dragged group itself and onto any of its subgroups.
bool canDropGroup(const CardData& card, int dragged, int target);
// A drop of records (indexes into Lv_pas1) or of a group onto a node; refused drops change nothing.
GroupResult dropRecords(CardData& card, const std::vector<int>& records, int target);
GroupResult dropGroup(CardData& card, int dragged, int target);

// The program's drag cursors: 107 while a drop would copy, 108 while it would move, 109 otherwise.
QPixmap dragCursor(int number);

// The drag and drop of the main window: records from the visible list onto a group, a group onto a
// group, and a record's user name or password out of the list as text. It watches the two lists'
// viewports and starts every drag itself, so the lists' own drag and drop stay off.
class GroupDragController : public QObject
{
    Q_OBJECT

public:
    // Runs a drag to its end and gives the action the drop took; takes the data as QDrag does.
    using DragRunner =
        std::function<Qt::DropAction(QWidget* source, std::unique_ptr<QMimeData> data, Qt::DropActions allowed)>;

    struct Host
    {
        // False while the card area is covered: nothing is dragged or dropped.
        std::function<bool()> enabled;
        // A drop changed the card: the window flags it (Tb4, Lab_salvico), fills the tree and the
        // visible list again and restores the tree's expansion (RestoreGroupExpansion).
        std::function<void(const GroupResult&)> dropped;
        // The record's password in clear (Windows-1252), or nothing when it does not decrypt.
        std::function<std::optional<SecureString>(const TPasswordRecord&)> decryptPassword;
        // The window's own text drop target: off while a field is dragged out, on again after.
        std::function<void(bool on)> setTextDropTarget;
        // A field drag is over: the window empties its guide panel PnlGuid.
        std::function<void()> textDragFinished;
        // "Impossibile eseguire l'operazione!": a password that does not decrypt is not dragged.
        std::function<void()> operationFailed;
        // Default: QDrag::exec with the program's cursors.
        DragRunner runDrag;
    };

    static QString recordsMimeType() { return QStringLiteral("application/x-tarvonel-records"); }
    static QString groupMimeType() { return QStringLiteral("application/x-tarvonel-group"); }

    GroupDragController(QTreeWidget* tree, QTreeWidget* recordList, CardData& card, Host host,
                        QObject* parent = nullptr);

    // The drag that runs now; none between drags.
    bool isDragging() const { return m_payload.kind != Payload::Kind::None; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Payload
    {
        enum class Kind { None, Records, Group } kind = Kind::None;
        std::vector<int> records;
        QStringList dates; // the records' DATA when the drag began
        int group = -1;
        QString groupText;
        int groupCount = 0;
        QPointer<QMimeData> data;
    };

    bool enabled() const;
    bool recordListEvent(QEvent* event);
    bool treeEvent(QEvent* event);
    bool dragOverTree(QEvent* event);
    int targetAt(const QPoint& position) const;
    bool payloadStillValid() const;
    bool acceptsAt(const QPoint& position) const;
    void startRecordDrag(int row, int column);
    void startRecordsDrag();
    void startFieldDrag(int row, RecordDragKind kind);
    void startGroupDrag(int group);
    Qt::DropAction runDrag(QWidget* source, std::unique_ptr<QMimeData> data, Qt::DropActions allowed);
    std::vector<int> selectedRows() const;

    QTreeWidget* m_tree;
    QTreeWidget* m_list;
    CardData& m_card;
    Host m_host;

    // The press that may become a drag.
    QPoint m_pressPosition;
    QPointer<QObject> m_pressedOn;
    int m_pressedRow = -1;
    int m_pressedColumn = -1;
    int m_pressedGroup = -1;
    bool m_deferredClick = false;

    Payload m_payload;
    std::optional<GroupResult> m_dropResult;
};

} // namespace tarvonel
