#pragma once

namespace tarvonel::update {

// The update program's start: the process made undumpable, one instance per executable (a second
// start ends at once, without a window), an install left unfinished rolled back, the window, the loop.
int runUpdater(int argc, char** argv);

} // namespace tarvonel::update
