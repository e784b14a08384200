#pragma once

#include "CardDialogHost.h"
#include "platform/SecureString.h"
#include "ui/DialogBase.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tarvonel {

class StrengthBar;
class TNivloEdit;
class TVirtualKeyboard;

// The open-card dialog: asks for the Master Key of the card to open, or of the locked card.
class TFrmApri : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 16;
    // The dialog is as high as its rows, and grows by the keyboard's height while the keyboard shows:
    // the heights 222 and 460 of the window's description are those of its frame, title bar included.
    static constexpr int kWidth = 460;
    // The picture beside the meter, of the small image list.
    static constexpr int kMeterPicture = 17;

    // What Ok did with the typed key: the dialog closes, or stays open with its field emptied.
    enum class OkOutcome { Close, Retry };
    using OkHandler = std::function<OkOutcome(const SecureString& masterKey)>;

    explicit TFrmApri(CardDialogHost host, QWidget* parent = nullptr);
    ~TFrmApri() override;

    // Shows the dialog modally; Ok hands the typed key to the handler until it says Close.
    // True when the handler closed it, false when the user did.
    bool AskMasterKey(const OkHandler& onOk);

    TNivloEdit* KeyField() const { return Edit1; }
    TVirtualKeyboard* VirtualKeyboard() const { return Keyboard; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow() override;
    void ShowKeyboard(bool shown);
    void FormHide() override;
    void SbOkClick();
    void Edit1Enter();
    void LoadOpenCardOptions();
    void SaveOpenCardOptions();

    CardDialogHost m_host;
    OkHandler m_onOk;

    TNivloEdit* Edit1;
    TVirtualKeyboard* Keyboard;
    QCheckBox* Cb1;
    QLabel* Image2;
    StrengthBar* Pb1;
    QLabel* Label20;
    QLabel* Label21;
    QLabel* Label3;
    QLabel* Label1;
    QPushButton* SbApri;
    QPushButton* SbVirt;
    QPushButton* SbOk;
    QPushButton* SbClose;
    QPushButton* SbHelp;
};

} // namespace tarvonel
