#pragma once

#include "ui/DialogBase.h"

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tarvonel {

class LanguageTable;

// The icon picker: the 98 group and record icons in five columns. It serves the group editor and
// the record editor, which show the number it hands back; it is made for one use and takes no part
// in the modal-dialog protocol (its caller already does).
class TFrmIcone : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 8;
    static constexpr int kColumns = 5;

    TFrmIcone(const LanguageTable& language, std::function<void(int context)> showHelp, QWidget* parent = nullptr);

    // Shows a picker modally: the chosen icon on "&Ok", nothing when it was closed.
    static std::optional<int> Pick(const LanguageTable& language, const std::function<void(int context)>& showHelp,
                                   QWidget* parent);

    // The icon "&Ok" hands back: 97 until an item is chosen.
    int ChosenIcon() const { return m_icon; }
    QListWidget* IconList() const { return ListBox1; }

private:
    void FormShow() override;
    void ListBox1Click(QListWidgetItem* item);
    void ListBox1DblClick(QListWidgetItem* item);
    void SbOkClick();
    bool eventFilter(QObject* watched, QEvent* event) override;

    int m_icon;

    QLabel* Label20;
    QLabel* Label21;
    QListWidget* ListBox1;
    QPushButton* SbOk;
    QPushButton* SbClose;
    QPushButton* SbHelp;
};

} // namespace tarvonel
