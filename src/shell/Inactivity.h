#pragma once

#include <QString>

namespace tarvonel {

// The idle counters of the open card (seconds and minutes since the last reset) and the action
// the time-out takes. The action is tried at every tick from the time-out on until it could act,
// so a lock that could not happen at one tick (a new card, a group deletion being confirmed) is
// taken as soon as it can.
class InactivityCounter
{
public:
    enum class Action { None, LockCard, CloseCard, LockAndMinimize, CloseProgram };

    // What the time-out's action needs to be able to act.
    struct Conditions
    {
        bool cardShown = false;        // a card is shown and not locked
        bool cardInFile = false;       // the card has a file
        bool cardHasRecords = false;   // the lock covers only a card with records
        bool deleteConfirming = false; // a group deletion is being confirmed
    };

    void setLimit(int minutes) { m_limit = minutes < 1 ? 1 : minutes; }
    void setAction(int code) { m_action = code; } // 0 lock, 1 close the card, 2 lock and minimise, 3 end
    int limit() const { return m_limit; }
    int seconds() const { return m_seconds; }
    int minutes() const { return m_minutes; }
    bool reachedLimit() const { return m_minutes >= m_limit; }

    void reset()
    {
        m_seconds = 0;
        m_minutes = 0;
    }
    void resetMinutes() { m_minutes = 0; }

    // One second; the action to take now, or None.
    Action tick(const Conditions& conditions);

    // "00".."59" and the minutes with at least two digits.
    static QString twoDigits(int value);

private:
    int m_seconds = 0;
    int m_minutes = 0;
    int m_limit = 1;
    int m_action = 0;
};

// The run chronometer: hours, minutes and seconds since start as "hh mm ss" (hours unbounded).
class Chronometer
{
public:
    void tick();
    QString text() const;
    int hours() const { return m_hours; }

private:
    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
};

} // namespace tarvonel
