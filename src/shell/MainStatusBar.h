#pragma once

#include "ui/KeyboardLocks.h"

#include <QDateTime>
#include <QObject>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QStatusBar;

namespace tarvonel {

// The main window's status bar Status1: the hint of the control under the mouse (PnlGuid), the clock
// and the lock keys' states, which show only where the display server tells them.
class MainStatusBar : public QObject
{
public:
    MainStatusBar(QStatusBar* status, std::function<QDateTime()> now);

    void showHint(const QString& hint);
    // Shows the lock keys' states, or hides their fields when they are unknown.
    void showKeyboardLocks(const std::optional<KeyboardLockStates>& states);
    const std::array<QLabel*, 3>& keyboardLockFields() const { return m_lockFields; }

private:
    void updateClock();

    std::function<QDateTime()> m_now;
    QLabel* m_pnlGuid = nullptr;
    QLabel* m_clock = nullptr;
    std::array<QLabel*, 3> m_lockFields{};
};

} // namespace tarvonel
