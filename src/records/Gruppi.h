#pragma once

#include "records/CardDialogHost.h"
#include "ui/DialogBase.h"

#include <QStringList>
#include <QValidator>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tarvonel {

struct CardData;

// What the group name field accepts, typed, pasted or dropped alike: CR, LF, TAB and the other
// control characters are dropped, a character Windows-1252 cannot hold refuses the whole edit (with
// a beep), and the first character is turned to upper case when Windows-1252 holds its capital.
class GroupNameValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The group editor: the name and the icon of a new group, a new subgroup or a renamed group. It only
// asks; the caller applies the answer to the card (see GroupCommands.h).
class TFrmGruppi : public TDialogBase
{
    Q_OBJECT

public:
    enum class Mode { NewGroup = 0, NewSubgroup = 1, Rename = 2 };

    struct Choice
    {
        QString name; // as stored: see groupName()
        int icon = 97;
    };

    // Opens the icon picker over the editor: the chosen icon, or nothing when it was closed.
    using IconPicker = std::function<std::optional<int>(QWidget* parent)>;

    explicit TFrmGruppi(CardDialogHost host, QWidget* parent = nullptr);
    ~TFrmGruppi() override;

    // Shows the editor modally for one command. `group` is the selected group: its name and icon are
    // the starting values of a rename. The name and icon on "&Ok"; nothing when the editor was closed.
    std::optional<Choice> AskGroup(Mode mode, const CardData& card, int group);

    // Default: the icon picker TFrmIcone.
    void SetIconPicker(IconPicker picker) { m_pickIcon = std::move(picker); }

    static int HelpContext(Mode mode) { return 24 + static_cast<int>(mode); }

    Mode CurrentMode() const { return m_mode; }
    int ChosenIcon() const { return Lab_Ico; }
    QLineEdit* NameField() const { return Edit1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow() override;
    void FormHide() override;
    void SbOkClick();
    void SbVediClick();
    void SbIcoClick();
    void Edit1Enter();
    void ApplyTexts();
    void ShowIcon();

    CardDialogHost m_host;
    IconPicker m_pickIcon;
    Mode m_mode = Mode::NewGroup;
    QStringList m_groupNames; // the names of the tree's nodes, for "Cerca nominativo"
    QString m_oldName;
    int m_startIcon = 97;
    int Lab_Ico = 97;
    bool m_iconChosen = false;
    std::optional<Choice> m_result;

    QLabel* Label20;
    QLabel* Label21;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* Edit1;
    QToolButton* SbIco;
    QToolButton* SbVedi;
    QPushButton* SbOk;
    QPushButton* SbClose;
    QPushButton* SbHelp;
};

} // namespace tarvonel
