#pragma once

namespace tarvonel {

// Keeps the secrets of this process out of core files and away from the user's other processes: no
// core file is written, and the process can no longer be traced or have its memory read through /proc
// by them. Called first thing at start-up by both programs. False when the system refused a step.
bool makeProcessUndumpable() noexcept;

} // namespace tarvonel
