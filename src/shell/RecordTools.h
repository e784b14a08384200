#pragma once

#include "ShellServices.h"

#include <QObject>

#include <memory>

namespace tarvonel {

class CardArea;
class RecordCommands;
class RecordSearch;
class TFrmScheda;
class TFrmStpasw;
struct AnalysisHost;

// The record tools of the main window: the quick search box and the search window, the personal
// alphabet, the four print commands and the three analysis windows, and the group tree's pop-up
// menu with what it found when it last opened.
class RecordTools : public QObject
{
public:
    // What the group pop-up found: rows to print, the search and the alphabet allowed.
    struct GroupPopupFindings
    {
        bool rows = false;
        bool search = true;
        bool alphabet = true;
    };

    RecordTools(ShellServices& services, CardArea& area, RecordCommands& records);
    ~RecordTools() override;

    // The group tree's pop-up menu is made ready to open: the list of the selected group is filled
    // again (the search hits stay while the search result node is shown) and its items enabled.
    void PopupActionBarEx1Popup();
    const GroupPopupFindings& GroupPopupFound() const { return m_groupPopup; }
    // After a search: the tree with or without the search result node, the hits or the group's rows.
    void ShowSearchView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WireSearch();
    void WirePrints();
    void WireAnalyses();
    void CrealfaExecute();
    // A key typed into the quick search box; true when it goes no further.
    bool EdRicKeyPress(int key);
    AnalysisHost MakeAnalysisHost();

    ShellServices& m_services;
    CardArea& m_area;
    RecordCommands& m_records;
    std::unique_ptr<RecordSearch> m_search;
    std::unique_ptr<TFrmStpasw> m_stpasw;
    TFrmScheda* m_scheda = nullptr;
    GroupPopupFindings m_groupPopup;
};

} // namespace tarvonel
