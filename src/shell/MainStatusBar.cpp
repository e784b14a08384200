/*
 * Fills a given status bar with a hint field, a clock and three lock key fields, and keeps the
 * last four current from one timer. Each tick runs updateClock, which writes the time and passes a
 * fresh reading to showKeyboardLocks. Since every tick reads again, the lock fields can disappear
 * and come back while the program runs.
 */
#include "MainStatusBar.h"

#include "ui/WindowParts.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace tarvonel {

MainStatusBar::MainStatusBar(QStatusBar* status, std::function<QDateTime()> now) : m_now(std::move(now))
{
    status->setObjectName(QStringLiteral("Status1"));
    m_pnlGuid = makeLabel(status, "PnlGuid", QString());
    status->addWidget(m_pnlGuid, 1);
    m_clock = makeLabel(status, "Lab_clock", QString());
    status->addPermanentWidget(m_clock);
    const bool locksReadable = readKeyboardLocks().has_value();
    // The order must match the array in showKeyboardLocks, since both are paired with m_lockFields
    // by index.
    const char* const lockNames[] = {"Lab_num", "Lab_scroll", "Lab_caps"};
    for (std::size_t i = 0; i < m_lockFields.size(); ++i) {
        m_lockFields[i] = makeLabel(status, lockNames[i], QString());
        status->addPermanentWidget(m_lockFields[i]);
        m_lockFields[i]->setVisible(locksReadable);
    }
    auto* clockTimer = new QTimer(this);
    connect(clockTimer, &QTimer::timeout, this, &MainStatusBar::updateClock);
    clockTimer->start(1000);
    // The timer first fires after a full second, so this call fills the fields at once.
    updateClock();
}

void MainStatusBar::showHint(const QString& hint)
{
    m_pnlGuid->setText(hint);
}

void MainStatusBar::updateClock()
{
    m_clock->setText(m_now().toString(QStringLiteral("dd/MM/yy hh:mm:ss")));
    showKeyboardLocks(readKeyboardLocks());
}

void MainStatusBar::showKeyboardLocks(const std::optional<KeyboardLockStates>& states)
{
    if (!states) {
        for (QLabel* field : m_lockFields)
            field->hide();
        return;
    }
    const std::array<std::pair<const char*, bool>, 3> shown = {
        {{"Num:", states->num}, {"Scroll:", states->scroll}, {"Caps:", states->caps}}};
    for (std::size_t i = 0; i < m_lockFields.size(); ++i) {
        m_lockFields[i]->setText(QStringLiteral("%1 %2").arg(
            QString::fromLatin1(shown[i].first), shown[i].second ? QStringLiteral("ON") : QStringLiteral("OFF")));
        m_lockFields[i]->show();
    }
}

} // namespace tarvonel
