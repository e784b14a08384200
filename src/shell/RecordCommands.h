#pragma once

#include "ShellServices.h"
#include "records/GroupCommands.h"
#include "records/RecordViewing.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace tarvonel {

class CardArea;
class GroupDragController;
class TFrmGruppi;
class TFrmPasw;

// The group and record commands of the main window: the four group commands and the drag of groups
// and records, the record editor and the record deletion, the clipboard commands with their
// countdown, the decoding and hiding of passwords, the web page of a record, and the record list's
// pop-up menu.
class RecordCommands : public QObject
{
public:
    // The clipboard writer is the seams' own; `clearHint` empties the window's hint line when a field
    // drag is over.
    RecordCommands(ShellServices& services, CardArea& area, std::function<void()> clearHint);
    ~RecordCommands() override;

    ClipboardCopy& clipboardCopy() { return *m_clipboard; }
    RecordViewing& viewing() { return *m_viewing; }
    QTimer* clipboardTimer() const { return m_timer2; }
    TFrmPasw* recordEditor() const { return m_pasw; }

    bool countdownRunning() const { return m_clipboard->Timer2Enabled(); }
    // Stops a running clipboard countdown, as every command's start does.
    void cancelClipboardCountdown();
    // Before a lock: the clipboard countdown stops and empties the clipboard, decoded passwords go.
    void hideSecrets();
    // The record list's pop-up menu is made ready and opened at the point.
    void openRecordPopup(const QPoint& at);

private:
    void wireGroupCommands();
    void wireRecordCommands();
    void wireRecordEditor();
    void runGroupCommand(const std::function<GroupResult(const GroupCommandHost&)>& command);
    void afterGroupChange(const GroupResult& result, const std::vector<int>& expandedBefore);
    void showPasswordCells(const std::vector<PasswordCell>& cells);
    void showRecordStatus();
    GroupCommandHost groupHost();

    ShellServices& m_services;
    CardArea& m_area;
    std::unique_ptr<ClipboardCopy> m_clipboard;
    std::unique_ptr<RecordViewing> m_viewing;
    QTimer* m_timer2 = nullptr;
    TFrmGruppi* m_gruppi = nullptr;
    TFrmPasw* m_pasw = nullptr;
    GroupDragController* m_drag = nullptr;
};

} // namespace tarvonel
