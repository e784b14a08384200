#pragma once

#include "AnalysisHost.h"
#include "CardAnalysis.h"
#include "platform/SecureString.h"
#include "ui/DialogBase.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace tarvonel {

class BarChart;
class StrengthBar;

// The analysis "Analisi password" of the selected record's password: its characters counted by class,
// repeated, in alphabet and keyboard runs, beside the record's stored score, score per character,
// memorability and dictionary. Made for one showing over the selected visible row.
class TFrmAnalizza : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 44;

    explicit TFrmAnalizza(AnalysisHost host, QWidget* parent = nullptr);
    ~TFrmAnalizza() override;

    QTableWidget* Grid() const { return Sg2; }
    BarChart* Chart() const { return Chart1; }
    StrengthBar* ScoreBar() const { return Pb4; }
    QLabel* PasswordLabel() const { return Lab_pas; }
    QListWidget* DictionaryBox() const { return Listgrup; }
    // Rows 1 to 10, columns 0 to 3; row 0 holds the headings.
    QString Cell(int row, int column) const;
    const PasswordAnalysis& Analysis() const { return m_analysis; }

private:
    void FormShow() override;
    void FormHide() override;
    void ShowRecord(const TPasswordRecord& record);
    void AnalysePassword(const SecureString& password, const QString& shown);
    void ApplyTexts();

    AnalysisHost m_host;
    PasswordAnalysis m_analysis;
    QString Lab_val;
    QString Lab_val1;
    QString Lab_ac;
    int Lab_len = 0;
    int Lab_per = 0;

    QLabel* Label20;
    QLabel* Label21;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Lab_pas;
    StrengthBar* Pb4;
    QTableWidget* Sg2;
    QListWidget* Listgrup;
    BarChart* Chart1;
    QPushButton* SbClose;
    QPushButton* SbHelp;
};

} // namespace tarvonel
