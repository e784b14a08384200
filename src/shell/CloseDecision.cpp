/*
 * Inactivity suppresses only the save question; clearing the clipboard depends on its two options
 * alone.
 */
#include "CloseDecision.h"

namespace tarvonel {

CloseDecision decideClose(bool unsavedChanges, bool inactivityClose, bool clearWithCountdown, bool clearAtClose)
{
    return {unsavedChanges && !inactivityClose, clearWithCountdown || clearAtClose};
}

} // namespace tarvonel
