#pragma once

namespace tarvonel {

// The program block: the process made undumpable, one instance per executable, the shared components, the main window,
// the loop.
int runProgram(int argc, char** argv);

} // namespace tarvonel
