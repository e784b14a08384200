#pragma once

#include <QList>
#include <QObject>

#include <array>

class QLineEdit;
class QStackedLayout;
class QStatusBar;
class QTreeWidget;
class QWidget;

namespace tarvonel {

class StatusPanel;

// The card area of the main window: the group tree Tw2 and the record list Lv_pas, each under its
// cover while no card is shown or the card is locked, the status bar Sb1 under them (the card count,
// the record status, the mouse position over the lists), and the quick search box EdRic under its
// own cover in the first tool bar.
class CardArea : public QObject
{
public:
    // Panel4, with the lists and the status bar.
    QWidget* build();
    QWidget* buildSearchBox(QWidget* parent);

    QTreeWidget* tree() const { return m_tw2; }
    QTreeWidget* list() const { return m_lvPas; }
    QLineEdit* searchBox() const { return m_edRic; }
    StatusPanel* panel(int index) const { return m_panels[static_cast<std::size_t>(index)]; }
    // The regions where the mouse counts as activity.
    QList<QWidget*> activityRegions() const;

    bool isCovered() const;
    void setCovered(bool covered);
    // The search box shows, or its cover.
    void showSearchBox(bool shown);
    // The lists and the status panels empty.
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* m_tw2 = nullptr;
    QTreeWidget* m_lvPas = nullptr;
    QStackedLayout* m_treeStack = nullptr;
    QStackedLayout* m_listStack = nullptr;
    QStackedLayout* m_searchStack = nullptr;
    QWidget* m_pan1 = nullptr;
    QWidget* m_pan2 = nullptr;
    QWidget* m_pan3 = nullptr;
    QLineEdit* m_edRic = nullptr;
    QStatusBar* m_sb1 = nullptr;
    std::array<StatusPanel*, 3> m_panels{};
};

} // namespace tarvonel
