#pragma once

namespace tarvonel {

// The program block: one instance per executable, the shared components, the main window, the loop.
int runProgram(int argc, char** argv);

} // namespace tarvonel
