#pragma once

#include "ShellServices.h"
#include "appdata/Tips.h"

#include <QObject>

#include <functional>

class QLabel;
class QTabWidget;
class QWidget;

namespace tarvonel {

class TNivloTest;

// The lower half of the main window: the tip panel and the six tabs, with the card summary on the
// first tab and the tab panel's picture over the corner of the tab shown.
class MainTabs : public QObject
{
public:
    struct Actions
    {
        std::function<void()> openDictionaries; // the options window on its dictionaries tab
        std::function<void()> cancelClipboardCountdown;
    };

    MainTabs(ShellServices& services, Actions actions);

    QWidget* buildTipPanel();
    QTabWidget* buildTabs();
    QWidget* tipPanel() const { return m_panel1; }
    QTabWidget* tabs() const { return m_pageControl; }

    // The tips file is written when missing and the first tip shown.
    void startTips();
    // The card summary; returns the tray hint that goes with it.
    QString showCardSummary();
    // The tab panel's picture: the program's, or the locked card's.
    void showLocked(bool locked);
    // The cipher viewer over the card file the summary names.
    void showCipherView();
    void applyLanguage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTip(bool next);
    void placeTabPicture();

    ShellServices& m_services;
    Actions m_actions;
    Sugnext m_tips;
    QWidget* m_panel1 = nullptr;
    QTabWidget* m_pageControl = nullptr;
    QLabel* m_tabPicture = nullptr; // Image5, laid over the top-right corner of whichever tab is shown
    QLabel* m_label2 = nullptr;     // the card summary's path line
    TNivloTest* m_nivloTest = nullptr;
};

} // namespace tarvonel
