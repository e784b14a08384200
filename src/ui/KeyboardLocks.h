#pragma once

#include <optional>

namespace tarvonel {

// The states of the three lock keys.
struct KeyboardLockStates
{
    bool num = false;
    bool scroll = false;
    bool caps = false;
};

// The lock keys' states as the display server reports them (XKB indicators on X11); nothing where
// the display server offers no way to read them (Wayland, offscreen).
std::optional<KeyboardLockStates> readKeyboardLocks();

} // namespace tarvonel
