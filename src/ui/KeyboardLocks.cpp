#include "ui/KeyboardLocks.h"

#include <QGuiApplication>

#ifdef TARVONEL_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace tarvonel {

std::optional<KeyboardLockStates> readKeyboardLocks()
{
#ifdef TARVONEL_HAVE_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    // The indicators are looked up by name: their bit positions differ between keymaps.
    auto indicator = [display](const char* name, bool& on) {
        const Atom atom = XInternAtom(display, name, True);
        if (atom == None)
            return false;
        Bool state = False;
        if (!XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr))
            return false;
        on = state != False;
        return true;
    };
    KeyboardLockStates states;
    if (!indicator("Num Lock", states.num) || !indicator("Caps Lock", states.caps))
        return std::nullopt;
    // Many keymaps have no Scroll Lock indicator; it then reads as off.
    indicator("Scroll Lock", states.scroll);
    return states;
#else
    return std::nullopt;
#endif
}

} // namespace tarvonel
