#pragma once

#include "Search.h"
#include "ui/DialogBase.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvonel {

class KeyStore;
class LanguageTable;
class OptionsFile;
class StandardMessages;
struct CardData;

// What the search window takes from the main window.
struct SearchWindowHost
{
    CardData& card;
    const KeyStore& keys;
    const LanguageTable& language;
    const StandardMessages& messages;
    OptionsFile& options;
    std::function<void()> beginModalDialog = [] {};
    std::function<void()> endModalDialog = [] {};
    std::function<void(int context)> showHelp = [](int) {};
    // After every "&Ok": the search result node may have gone or come and the visible list, its
    // selection and the record commands changed. The host shows the group tree (the node selected
    // when the card has one), the visible list, status panel 1 and the record commands again.
    std::function<void()> showSearchResult = [] {};
    // `TFrmMain.ApplyLanguage`, after every search that ran.
    std::function<void()> applyLanguage = [] {};
    std::function<bool()> clipboardCountdownRunning = [] { return false; };
};

// The search window "Trova password...": the search text, its scope and fields and the treatment of
// case, which options lines 12 to 20 keep from one use to the next. Made for one use.
class TFrmRicerca : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 33;

    explicit TFrmRicerca(SearchWindowHost host, QWidget* parent = nullptr);
    ~TFrmRicerca() override;

    // The search the controls describe now.
    SearchQuery Query() const;
    QLineEdit* SearchText() const { return Edit1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow() override;
    void FormHide() override;
    void SbOkClick();
    void Edit1Enter();
    void Rb1Click();
    void Rb2Click();
    void Cb5Click();
    void Cb1Click();
    void LoadSearchOptions();
    void SaveSearchOptions();
    void DisableGroupField();

    SearchWindowHost m_host;
    RecordSearch m_search;

    QLabel* Label20;
    QLabel* Label21;
    QLabel* Label1;
    QLineEdit* Edit1;
    QCheckBox* Cb5;
    QGroupBox* GroupBox1;
    QRadioButton* Rb1;
    QRadioButton* Rb2;
    QCheckBox* Cb7;
    QGroupBox* GroupBox2;
    QCheckBox* Cb1;
    QCheckBox* Cb2;
    QCheckBox* Cb3;
    QCheckBox* Cb4;
    QCheckBox* Cb6;
    QLabel* Label2;
    QPushButton* SbOk;
    QPushButton* SbClose;
    QPushButton* SbHelp;
};

} // namespace tarvonel
