#pragma once

#include "AnalysisHost.h"
#include "CardAnalysis.h"
#include "ui/DialogBase.h"

#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvonel {

class BarChart;
class StrengthBar;

// The card-wide security "Sicurezza archivio": the most and the least secure record of the card, the
// difference of their scores and the card's average score, with a toggle that shows the two records'
// passwords in place of their substitute words. Made for one showing; the card needs a record.
class TFrmGlobal : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 43;
    static constexpr int kShowPicture = 70;     // SbVis up: "Visualizza"
    static constexpr int kReplacePicture = 111; // SbVis down: "Sostituisci"

    explicit TFrmGlobal(AnalysisHost host, QWidget* parent = nullptr);
    ~TFrmGlobal() override;

    QTableWidget* Grid() const { return Sg2; }
    BarChart* Chart() const { return Chart1; }
    StrengthBar* ScoreBar() const { return Pb4; }
    QLabel* SummaryLabel() const { return Label4; }
    QPushButton* RevealButton() const { return SbVis; }
    // Row 1 (most secure), 2 (least secure), 3 (difference); row 0 holds the headings.
    QString Cell(int row, int column) const;
    const std::optional<GlobalSecurity>& Security() const { return m_security; }

private:
    void FormShow() override;
    void FormHide() override;
    void ComputeGlobalSecurity();
    void SbVisClick(bool down);
    void ShowSubstitutes();
    void ApplyTexts();
    void ApplyRevealCaption(bool down);
    QString Label4Caption() const;

    AnalysisHost m_host;
    std::optional<GlobalSecurity> m_security;
    // The substitute words of rows 1 and 2, taken when the window is shown.
    QString Label3;
    QString Label5;

    QLabel* Label20;
    QLabel* Label21;
    QLabel* Image1;
    QTableWidget* Sg2;
    QLabel* Label4;
    StrengthBar* Pb4;
    BarChart* Chart1;
    QPushButton* SbVis;
    QPushButton* SbClose;
    QPushButton* SbHelp;
};

} // namespace tarvonel
