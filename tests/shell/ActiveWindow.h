#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace tarvonel::testing {

// Makes `window` the active one, as keys and the focus need: a window shown without a window manager
// (Xvfb) is not activated by itself, and offscreen the main window may take the activation back once
// after it was shown.
inline bool makeActive(QWidget* window)
{
    for (int i = 0; i < 10 && QApplication::activeWindow() != window; ++i) {
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
        QTest::qWait(10);
    }
    return QApplication::activeWindow() == window;
}

} // namespace tarvonel::testing
