#pragma once

#include "card/CardData.h"
#include "ui/DialogBase.h"

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tarvonel {

class LanguageTable;
class StandardMessages;

// The temporary-password picker: the files encrypted in this run and their passwords, from which the
// record editor takes one. The passwords stay masked in the list; only the one picked is decrypted,
// by the editor. Made for one use over the editor, which already keeps the modal-dialog protocol.
class TFrmLista : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 9;
    static constexpr int kPasswordIcon = 109;

    TFrmLista(const std::vector<TemporaryPassword>& rows, const LanguageTable& language,
              const StandardMessages& messages, std::function<void(int context)> showHelp, QWidget* parent = nullptr);

    // Shows a picker modally: the index of the row chosen with "&Ok", nothing when it was closed.
    static std::optional<int> Pick(const std::vector<TemporaryPassword>& rows, const LanguageTable& language,
                                   const StandardMessages& messages, const std::function<void(int context)>& showHelp,
                                   QWidget* parent);

    // Lab_index: the row "&Ok" handed over, -1 until then.
    int ChosenRow() const { return Lab_index; }
    QTreeWidget* RowList() const { return Lv_list; }

private:
    void FormShow() override;
    void LoadTemporaryList();
    void SbOkClick();
    void ApplyTexts();

    const std::vector<TemporaryPassword>& m_rows;
    const StandardMessages& m_messages;
    int Lab_index = -1;

    QLabel* Label20;
    QLabel* Label21;
    QTreeWidget* Lv_list;
    QPushButton* SbOk;
    QPushButton* SbClose;
    QPushButton* SbHelp;
};

} // namespace tarvonel
