#pragma once

#include "PersonalAlphabet.h"
#include "ui/DialogBase.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace tarvonel {

class EventSounds;
class LanguageTable;
class RandomSource;
struct CardData;

// What the personal alphabet window takes from the main window.
struct AlphabetHost
{
    CardData& card; // Listalfa, the current alphabet, and Lista_alfa, the one last loaded or saved
    const LanguageTable& language;
    const EventSounds& sounds;
    RandomSource& random;
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    std::function<void(int context)> showHelp = [](int) {};
    // The question before clearing the grids (question icon, OK and Cancel): true for OK. Empty: a
    // message box over the window.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirmClear = {};
    // A write-back whose alphabet differs from Lista_alfa: the card is flagged changed.
    std::function<void()> markChanged = [] {};
    // After every write-back into Listalfa: the host updates the commands that depend on it.
    std::function<void()> alphabetWritten = [] {};
    // The matrix report's modal preview over the window, from which the user prints it. Empty: the
    // print button stays disabled.
    std::function<void(const AlphabetReport& report, QWidget* parent)> showReport = {};
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

// The personal alphabet window "Crea alfabeto personale...": the alphabet made at random or by hand
// from the substitute pool, a live test of it, the alphabet stored in the card restored, its matrix
// report, and the alphabet written into the card's current alphabet when the window closes (unless
// A's substitute is empty). Made for one use and freed when closed.
class TFrmAlfa : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 42;

    explicit TFrmAlfa(AlphabetHost host, QWidget* parent = nullptr);
    ~TFrmAlfa() override;

    const AlphabetCells& Cells() const { return m_cells; }
    const QStringList& PreviewList() const { return m_previewList; }
    int FilledCount() const { return Label8; }
    // The grid of a substitute cell (Sg2 or Sg3) and its row and column there.
    struct GridCell
    {
        QTableWidget* grid;
        int row;
        int column;
    };
    GridCell GridCellOf(int cell) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow() override;
    void FormHide() override;
    void LoadCurrentAlphabet();
    void FillGridHeadings();
    void CountSubstitutes();
    void BuildPreviewList();
    void RestoreStoredAlphabet();
    void SaveAlphabetToMain();
    void Tb1Click();
    void Tb3Click();
    void Tb4Click();
    void Sg1SelectCell(int row, int column);
    void Sg1DblClick(int row, int column);
    void SubstituteGridClick(int grid, int row);
    void SubstituteGridDblClick(int grid, int row, int column);
    void Edit1Change();
    void Edit1Enter();

    void ShowCells();
    void ShowCell(int cell);
    void SetPrintEnabled(bool enabled);
    void EmptyTest();
    int CellAt(int grid, int row, int column) const;

    AlphabetHost m_host;
    AlphabetCells m_cells;
    QStringList m_stored; // the text of Lista_alfa when the window was shown
    QStringList m_previewList;
    int Lsel = 0;       // the substitute grid last released: 0 none, 1 letters, 2 digits
    int Label2 = -1;    // the row of the substitute grid last clicked
    bool Lspia = false; // the pool value just selected already stands in a substitute cell
    int Label8 = 0;     // filled substitute cells

    QLabel* Label20;
    QLabel* Label21;
    QToolButton* Tb1;
    QToolButton* Tb2;
    QToolButton* Tb3;
    QToolButton* Tb4;
    QLabel* Label1;
    QTableWidget* Sg2;
    QLabel* Label3;
    QTableWidget* Sg3;
    QLabel* Image2;
    QLabel* Label5;
    QLabel* Label4;
    QLineEdit* Edit1;
    QLabel* Label6;
    QLabel* Lant;
    QLabel* LabPool;
    QTableWidget* Sg1;
    QPushButton* SbOk;
    QPushButton* SbClose;
    QPushButton* SbHelp;
};

} // namespace tarvonel
