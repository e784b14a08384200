#pragma once

#include "AnalysisHost.h"
#include "CardAnalysis.h"
#include "ui/DialogBase.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvonel {

class BarChart;

// The card summary "Riepilogo scheda": the card's file, cipher, Master Key placeholder and counts in a
// grid and a chart. It lives from start-up to exit and is filled anew at every showing.
class TFrmScheda : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 39;

    explicit TFrmScheda(AnalysisHost host, QWidget* parent = nullptr);

    QTableWidget* grid() const { return Sg2; }
    BarChart* chart() const { return Chart1; }
    // Row 1 to 9, column 0 (label) or 1 (value); row 0 holds the headings.
    QString cell(int row, int column) const;
    const QString& masterKeyPlaceholder() const { return Lab_mas; }
    const CardCounts& counts() const { return m_counts; }

private:
    void FormShow() override;
    void FormHide() override;
    void applyTexts();
    void fillGrid();
    void fillChart();
    // A blank and the text.
    QString spaced(int index, const QString& italian) const;

    AnalysisHost m_host;
    CardCounts m_counts;
    QString Lab_mas;

    QLabel* Label20;
    QLabel* Label21;
    QLabel* Image1;
    QTableWidget* Sg2;
    BarChart* Chart1;
    QPushButton* SbClose;
    QPushButton* SbHelp;
};

} // namespace tarvonel
