/*
 * Two one-second counters with carry: one turns idle time into an action once its minute limit is
 * reached, the other keeps the running time and borrows the first one's two-digit formatting for
 * its text.
 */
#include "Inactivity.h"

namespace tarvonel {

QString InactivityCounter::twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

InactivityCounter::Action InactivityCounter::tick(const Conditions& c)
{
    // Seconds roll over before the limit is tested: after a reset with a limit of 1, ticks 1 to 59
    // give None and tick 60 can act.
    if (++m_seconds == 60) {
        m_seconds = 0;
        ++m_minutes;
    }
    if (!reachedLimit())
        return Action::None;
    switch (m_action) {
    case 0:
        return c.cardShown && c.cardInFile && c.cardHasRecords && !c.deleteConfirming ? Action::LockCard : Action::None;
    case 1:
        return c.cardShown ? Action::CloseCard : Action::None;
    case 2:
        return Action::LockAndMinimize;
    case 3:
        return Action::CloseProgram;
    default:
        return Action::None;
    }
}

void Chronometer::tick()
{
    if (++m_seconds == 60) {
        m_seconds = 0;
        if (++m_minutes == 60) {
            m_minutes = 0;
            ++m_hours;
        }
    }
}

QString Chronometer::text() const
{
    return InactivityCounter::twoDigits(m_hours) + QLatin1Char(' ') + InactivityCounter::twoDigits(m_minutes) +
           QLatin1Char(' ') + InactivityCounter::twoDigits(m_seconds);
}

} // namespace tarvonel
