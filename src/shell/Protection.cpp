#include "Protection.h"

#include "CardArea.h"
#include "appdata/LanguageTable.h"
#include "appdata/Sounds.h"
#include "ui/Icons.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>

namespace tarvonel {

Protection::Protection(ShellServices& services, QMainWindow& window, CardArea& area, Links links)
    : m_services(services), m_window(window), m_area(area), m_links(std::move(links))
{
    m_timer1 = new QTimer(&window);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &Protection::Timer1Timer);
    m_timer4 = new QTimer(&window);
    m_timer4->setObjectName(QStringLiteral("Timer4"));
    m_timer4->setInterval(1000);
    connect(m_timer4, &QTimer::timeout, this, &Protection::Timer4Timer);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationInactive)
            ApplicationEvents1Deactivate();
    });
}

void Protection::Build()
{
    m_tray = new QSystemTrayIcon(&m_window);
    m_tray->setObjectName(QStringLiteral("TrayIcon1"));
    m_trayMenu = new QMenu(&m_window);
    m_trayMenu->setObjectName(QStringLiteral("PopupActionBarEx2"));
    CommandSet& commands = m_services.commands;
    commands.buildTrayMenu(m_trayMenu);
    commands.onTrayItem("Ripristina1", this, [this] {
        if (m_services.state.Lab_status)
            RestoreProgram();
        else
            MinimizeProgram();
    });
    connect(m_trayMenu, &QMenu::aboutToShow, this, [this] {
        const LanguageTable& language = m_services.language;
        for (QAction* item : m_trayMenu->actions()) {
            if (!item->isSeparator())
                item->setText(language.text(item->property("line").toInt(), item->property("italian").toString()));
        }
        QAction* first = m_trayMenu->actions().first();
        first->setText(m_services.state.Lab_status ? language.text(223, QStringLiteral("Ripristina"))
                                                   : language.text(222, QStringLiteral("Riduci a icona")));
    });
    m_tray->setContextMenu(m_trayMenu);
    SetTrayIcon(17);
    m_tray->setToolTip(QStringLiteral("Tarvonel Ombrisca"));
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();

    commands.onButton("Tb21", this, [this] {
        ResetInactivity();
        BloccoExecute();
    });
    commands.onAction("Blocco", this, [this] { BloccoExecute(); });
}

void Protection::SetTrayIcon(int index)
{
    m_trayIconIndex = index;
    m_tray->setIcon(icons::large(index));
}

void Protection::SetTrayHint(const QString& hint)
{
    if (m_tray)
        m_tray->setToolTip(hint);
}

void Protection::WatchForActivity(QWidget* widget)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
}

bool Protection::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove)
        ResetInactivity();
    return QObject::eventFilter(watched, event);
}

void Protection::StartTimers()
{
    ResetInactivity();
    if (m_modalDepth == 0)
        m_timer1->start();
    m_timer4->start();
}

void Protection::BeginModalDialog()
{
    if (m_modalDepth++ > 0)
        return;
    m_timer1->stop();
    m_services.host.RefreshCommands(Refresh::Tray);
}

void Protection::EndModalDialog()
{
    if (m_modalDepth == 0 || --m_modalDepth > 0)
        return;
    if (!m_services.state.Lab_status)
        m_timer1->start();
    // A dialog closed during start-up opens the tray menu as the end of start-up does.
    m_trayReady = true;
    m_services.host.RefreshCommands(Refresh::Tray);
}

void Protection::ResetInactivity()
{
    m_inactivity.reset();
    m_services.state.Lbsc = 0;
    m_services.state.LblMin = 0;
}

void Protection::CardShown()
{
    ResetInactivity();
    if (m_modalDepth == 0 && !m_services.state.Lab_status && m_window.menuBar()->isEnabled())
        m_timer1->start();
}

void Protection::Timer1Timer()
{
    AppState& state = m_services.state;
    InactivityCounter::Conditions c;
    c.cardShown = !m_area.isCovered();
    c.cardInFile = state.Lab_mod == CardMode::InFile;
    c.cardHasRecords = !m_services.card.Lv_pas1.empty();
    c.deleteConfirming = state.Lab_del;
    const InactivityCounter::Action act = m_inactivity.tick(c);
    state.Lbsc = m_inactivity.seconds();
    state.LblMin = m_inactivity.minutes();
    switch (act) {
    case InactivityCounter::Action::None:
        break;
    case InactivityCounter::Action::LockCard:
        m_services.sounds.PlayLockCardSound();
        LockCard();
        m_timer1->stop();
        break;
    case InactivityCounter::Action::CloseCard:
        // The card is covered before the close asks anything; a close that does not happen
        // leaves the card locked.
        m_timer1->stop();
        m_services.host.SetCovered(true);
        if (!m_links.closeCard()) {
            state.Lab_lok = true;
            m_services.host.CardChanged();
        }
        break;
    case InactivityCounter::Action::LockAndMinimize:
        if (state.Lab_icolok)
            LockCard();
        MinimizeProgram();
        break;
    case InactivityCounter::Action::CloseProgram:
        m_timer1->stop();
        state.inactivityClose = true;
        m_window.close();
        state.inactivityClose = false;
        break;
    }
}

void Protection::Timer4Timer()
{
    m_chronometer.tick();
    if (m_labCron)
        m_labCron->setText(m_chronometer.text());
}

void Protection::BloccoExecute()
{
    m_services.host.ClearClipboard();
    m_services.host.Prologue();
    if (!m_services.commands.action(QStringLiteral("Blocco"))->isEnabled() || m_services.card.Lv_pas1.empty())
        return;
    if (m_services.state.Lab_lok) {
        // A locked card: the open-card dialog asks for its key.
        m_links.askUnlock();
        return;
    }
    LockCard();
}

void Protection::LockCard()
{
    AppState& state = m_services.state;
    if (state.Lab_lok || state.Lab_mod != CardMode::InFile || m_services.card.Lv_pas1.empty())
        return;
    // Decoded passwords do not survive the lock.
    m_links.hideSecrets();
    state.Lab_lok = true;
    m_area.list()->clearSelection();
    m_services.host.CardChanged();
}

void Protection::MinimizeProgram()
{
    if (m_window.isMinimized() || m_services.state.Lab_status) {
        ApplicationEvents1Minimize();
        return;
    }
    m_window.showMinimized();
    if (!m_services.state.Lab_status)
        ApplicationEvents1Minimize(); // platforms that do not report the change
}

void Protection::RestoreProgram()
{
    m_window.showNormal();
    m_window.raise();
    m_window.activateWindow();
    ApplicationEvents1Restore();
}

void Protection::WindowStateChanged()
{
    if (m_window.isMinimized() && !m_services.state.Lab_status)
        ApplicationEvents1Minimize();
}

void Protection::ApplicationEvents1Minimize()
{
    AppState& state = m_services.state;
    if (state.Lab_status)
        return;
    m_services.sounds.PlayMinimizeSound();
    state.Lab_status = true;
    m_timer1->stop();
    m_inactivity.resetMinutes();
    if (state.Lab_mod == CardMode::InFile && state.Lab_icolok && !m_area.isCovered())
        LockCard();
    m_services.host.RefreshCardSummary();
    // The program lives in the tray; without one the window stays reachable from the task bar.
    if (QSystemTrayIcon::isSystemTrayAvailable() && m_tray->isVisible())
        m_window.hide();
}

void Protection::ApplicationEvents1Restore()
{
    AppState& state = m_services.state;
    if (!state.Lab_status)
        return;
    m_services.sounds.PlayRestoreSound();
    state.Lab_rip = true;
    state.Lab_status = false;
    if (m_modalDepth == 0)
        m_timer1->start();
    m_services.host.RefreshCardSummary();
    if (state.Lab_mod == CardMode::InFile && state.Lab_lok)
        m_links.askUnlock();
}

void Protection::ApplicationEvents1Deactivate()
{
    if (m_services.state.Lab_desk && !m_area.isCovered())
        LockCard();
}

} // namespace tarvonel
