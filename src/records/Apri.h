#pragma once

#include "CardDialogHost.h"
#include "platform/SecureString.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tarvonel {

class TNivloEdit;
class TVirtualKeyboard;

// The open-card dialog: asks for the Master Key of the card to open, or of the locked card.
class TFrmApri : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 16;
    static constexpr int kCompactHeight = 222;
    static constexpr int kKeyboardHeight = 460;

    // What Ok did with the typed key: the dialog closes, or stays open with its field emptied.
    enum class OkOutcome { Close, Retry };
    using OkHandler = std::function<OkOutcome(const SecureString& masterKey)>;

    explicit TFrmApri(CardDialogHost host, QWidget* parent = nullptr);
    ~TFrmApri() override;

    // Shows the dialog modally; Ok hands the typed key to the handler until it says Close.
    // True when the handler closed it, false when the user did.
    bool askMasterKey(const OkHandler& onOk);

    TNivloEdit* keyField() const { return Edit1; }
    TVirtualKeyboard* keyboard() const { return Keyboard; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void showKeyboard(bool shown);
    void FormHide();
    void SbOkClick();
    void Edit1Enter();
    void LoadOpenCardOptions();
    void SaveOpenCardOptions();
    void applyTexts();
    QString text(int index, const QString& italian) const;

    CardDialogHost m_host;
    OkHandler m_onOk;
    bool m_modal = false;

    TNivloEdit* Edit1;
    TVirtualKeyboard* Keyboard;
    QCheckBox* Cb1;
    QProgressBar* Pb1;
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
