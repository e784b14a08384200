#pragma once

namespace tarvonel {

// What closing the main window does about the open card and the clipboard.
struct CloseDecision
{
    bool askToSave = false;
    bool clearClipboard = false;
};

// Unsaved changes are offered for saving on every close (the lock does not hide them), except when
// the close is the inactivity action itself; either clipboard option clears the clipboard.
CloseDecision decideClose(bool unsavedChanges, bool inactivityClose, bool clearWithCountdown, bool clearAtClose);

} // namespace tarvonel
