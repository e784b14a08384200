#pragma once

#include "Inactivity.h"
#include "ShellServices.h"

#include <QObject>

#include <functional>

class QLabel;
class QMainWindow;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace tarvonel {

class CardArea;

// The card's protection and the program's place on the desktop: the inactivity timer and the action
// its time-out takes, the lock command, the chronometer, minimising to the tray and restoring, the
// tray icon and its menu, and the modal state that stops the timer and the tray menu while a dialog
// is open.
class Protection : public QObject
{
public:
    // What the lock and the time-out take from the card's commands.
    struct Links
    {
        std::function<void()> hideSecrets; // the clipboard emptied, decoded passwords hidden again
        std::function<void()> askUnlock;   // the open-card dialog asks for the locked card's key
        std::function<bool()> closeCard;   // the card's close command; false when the card stayed open
    };

    Protection(ShellServices& services, QMainWindow& window, CardArea& area, Links links);

    // Makes the tray icon with its menu from the command table and connects the lock command, its
    // button and the tray's first item.
    void Build();
    // Mouse moves over the widget and its children count as activity; key presses alone do not.
    void WatchForActivity(QWidget* widget);
    // The end of start-up: the inactivity timer (unless a dialog is open) and the chronometer run.
    void StartTimers();
    void SetChronometerLabel(QLabel* label) { m_labCron = label; }

    // Dialogs nest (a generator opened from a dialog): only the outermost one stops and starts the
    // inactivity timer and the tray menu.
    void BeginModalDialog();
    void EndModalDialog();
    int ModalDepth() const { return m_modalDepth; }
    // The tray menu can be used: start-up has ended, or a dialog shown during it has closed, and no
    // dialog is open.
    bool TrayOpen() const { return m_trayReady && m_modalDepth == 0; }
    void OpenTray() { m_trayReady = true; }

    // The lock command: locks the shown card, or asks for its key when it is locked.
    void BloccoExecute();
    void LockCard();
    // One second of the inactivity timer and of the chronometer.
    void Timer1Timer();
    void Timer4Timer();
    // The program is minimised or restored (the tray's first item, the window's own button).
    void MinimizeProgram();
    void RestoreProgram();
    // The window's state changed (it may have been minimised by its own button).
    void WindowStateChanged();
    // Any sign of the user: the idle counters start again.
    void ResetInactivity();
    // A card is shown again: the idle counters start again and the timer runs unless it must not.
    void CardShown();
    // The tray's picture and hint follow the card.
    void ShowLocked(bool locked) { SetTrayIcon(locked ? 18 : 17); }
    void SetTrayHint(const QString& hint);

    InactivityCounter& Inactivity() { return m_inactivity; }
    QTimer* InactivityTimer() const { return m_timer1; }
    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    QMenu* TrayMenu() const { return m_trayMenu; }
    int TrayIconIndex() const { return m_trayIconIndex; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();
    void ApplicationEvents1Deactivate();
    void SetTrayIcon(int index);

    ShellServices& m_services;
    QMainWindow& m_window;
    CardArea& m_area;
    Links m_links;
    InactivityCounter m_inactivity;
    Chronometer m_chronometer;
    QTimer* m_timer1 = nullptr;
    QTimer* m_timer4 = nullptr;
    QLabel* m_labCron = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    int m_trayIconIndex = 17;
    int m_modalDepth = 0;
    bool m_trayReady = false;
};

} // namespace tarvonel
