#pragma once

#include <QString>

namespace tarvonel::update {

// The start's roll-back of an install left unfinished in appFolder (rollBackPendingInstall). Its
// status when the folder stays in a state nothing may be installed over (the window shows it and
// offers nothing); empty when the folder is clean, or holds no main program to update.
QString rollBackAtStart(const QString& appFolder);

// The update program's start: the process made undumpable, one instance per executable (a second
// start ends at once, without a window), an install left unfinished rolled back, the window, the loop.
int runUpdater(int argc, char** argv);

} // namespace tarvonel::update
