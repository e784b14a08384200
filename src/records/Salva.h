#pragma once

#include "CardDialogHost.h"
#include "platform/SecureString.h"
#include "ui/DialogBase.h"

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tarvonel {

class TNivloEdit;
class TVirtualKeyboard;

// The Master Key dialog: the key typed twice, at least five characters. It gives the caller the
// master string of the accepted key; holding it and writing the card are the caller's, so that a
// key is held only once its card has been written with it.
class TFrmSalva : public TDialogBase
{
    Q_OBJECT

public:
    enum class Mode { NewCard = 0, Change = 1 };
    static constexpr int kMinimumLength = 5;
    static constexpr int kHelpContext = 20;
    // The least size of the dialog; a larger font or a longer translation makes it larger.
    static constexpr int kWidth = 502;
    static constexpr int kHeight = 465;

    explicit TFrmSalva(CardDialogHost host, QWidget* parent = nullptr);
    ~TFrmSalva() override;

    // Shows the dialog modally in the given mode; the master string of the key on Ok, nothing when
    // the dialog was closed. The mode returns to NewCard whenever the dialog closes.
    std::optional<SecureString> AskMasterKey(Mode mode);

    Mode CurrentMode() const { return m_mode; }
    TNivloEdit* KeyField() const { return Edit1; }
    TNivloEdit* VerifyField() const { return Edit3; }
    TVirtualKeyboard* VirtualKeyboard() const { return Keyboard; }
    QPushButton* KeyboardButton() const { return SbVirt; }
    // Rates a key that the key field holds on the strength bar.
    void ShowKeyStrength(const SecureString& key);

    // "8 x distinct characters Bit Key": the caption of the strength bar for a key.
    static QString BitKeyCaption(std::string_view key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow() override;
    void FormHide() override;
    void SbOkClick();
    void Cb1Click();
    void Edit1Changed();
    void Edit1KeyUp();
    void Edit1Enter();
    void Edit3Enter();
    // The fields taking the focus; false when the verification field sent it back.
    void Edit1Focused();
    bool Edit3Focused();
    void ClearKeyFields();
    void LoadMasterKeyOptions();
    void SaveMasterKeyOptions();
    void ApplyTexts();
    void FitLayout();
    void PlaceKeyboard();

    CardDialogHost m_host;
    Mode m_mode = Mode::NewCard;
    std::optional<SecureString> m_result;

    TVirtualKeyboard* Keyboard;
    QWidget* m_upper;
    QGridLayout* m_dictionaryRows;
    bool m_verifyActive = false;
    TNivloEdit* Edit1;
    TNivloEdit* Edit3;
    QCheckBox* Cb1;
    QProgressBar* Pb1;
    QLabel* Label1; // shows nothing: the mode flag is m_mode
    QLabel* Label20;
    QLabel* Label21;
    QLabel* Label5;
    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label3;
    QLabel* Label6;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* label7;
    QLabel* Lab_brut;
    QLabel* Image3;
    QComboBox* Cbx3;
    QRadioButton* Rb1;
    QRadioButton* Rb2;
    QPushButton* Svand;
    QPushButton* SbSalva;
    QPushButton* SbVirt;
    QPushButton* SbOk;
    QPushButton* SbClose;
    QPushButton* SbHelp;
};

} // namespace tarvonel
