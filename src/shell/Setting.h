#pragma once

#include "AppState.h"
#include "appdata/LanguageTable.h"
#include "appdata/OptionsFile.h"
#include "platform/RandomSource.h"
#include "ui/DialogBase.h"

#include <QColor>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tarvonel {

// What the security parameters window asks of the main window.
struct SettingCallbacks
{
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    // Flags the open card as changed, which enables its save commands.
    std::function<void()> markChanged = [] {};
    std::function<void(int context)> showHelp = [](int) {};
    std::function<void()> playCardAlgorithmSound = [] {};
    // The options file could not be saved as the window hid; the text says why.
    std::function<void(const QString& error)> optionsNotSaved = [](const QString&) {};
};

// `TFrmSetting`, "Parametri di sicurezza...": the block cipher the open card is written with at its
// next save, and the anti-brute-force string of options line 89. A cipher picked in the list takes
// effect at once; however the window is then left, a cipher that differs from the one it was shown
// with flags the card as changed, so that the change is saved or asked about. Hiding the window
// stores the string shown on line 89 and saves the options file. Created for one showing.
class TFrmSetting : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 40;
    static constexpr int kRegenerationSteps = 50000;

    // The end colour of the cipher bar: lime, yellow, red.
    static QColor CipherColor(int cipher);

    TFrmSetting(OptionsFile& options, const LanguageTable& language, AppState& state, SettingCallbacks callbacks,
                RandomSource& random, QWidget* parent = nullptr);
    ~TFrmSetting() override;

    // The card cipher when the window was shown (its own `Lab_Alg`).
    int ShownCipher() const { return Lab_Alg; }
    QString AntiBruteForceString() const;
    QColor BarEndColor() const { return m_barEnd; }

private slots:
    void CbAlgChange(int index);
    void SbantiClick();
    void SbOkClick();
    void SbCloseClick();
    void SbHelpClick();

private:
    void FormShow() override;
    void FormHide() override;
    void LoadAntiBruteForceString();
    void SaveAntiBruteForceString();
    void ApplyTexts();
    void FitToTexts();
    void ShowCipherBar(int cipher);

    OptionsFile& m_options;
    AppState& m_state;
    SettingCallbacks m_callbacks;
    RandomSource& m_random;
    int Lab_Alg = 0;
    QColor m_barEnd;

    QLabel* Image1 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image2 = nullptr;
    QComboBox* CbAlg = nullptr;
    QProgressBar* Pb1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Sbanti = nullptr;
    QLabel* Lab_string = nullptr;
    QProgressBar* Pb2 = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbOk = nullptr;
    QPushButton* SbHelp = nullptr;
};

} // namespace tarvonel
