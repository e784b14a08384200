/*
 * Lists the files of the temporary password list and returns the index of the row picked. The rows
 * stay in the caller's vector: LoadTemporaryList copies just the paths and writes one fixed mask
 * in the password column, so no password text enters the widget. Item order equals vector order,
 * which is what lets SbOkClick turn the tree's position into an index. The result travels through
 * Lab_index, which Pick reads after exec.
 */
#include "Lista.h"

#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "ui/WindowParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvonel {

namespace {

// What the password column shows for every row: the same mask whatever the password's length.
const QString kMaskedPassword(8, QChar(0x25CF));

using P = TextProperty;
using F = LanguageTextForm;

// The hint has no short part: its line begins with two bars.
constexpr WindowText kTexts[] = {
    {nullptr, 454, "Lista temporanea...", P::WindowTitle, F::Ellipsis},
    {"Label20", 455, "Lista temporanea password"},
    {"Label21", 456, "Inserimento e memorizzazione"},
    {"Lv_list", 457, "PERCORSO FILE", P::ColumnTitle, F::AsIs, 0},
    {"Lv_list", -1, "PASSWORD", P::ColumnTitle, F::AsIs, 1},
    {"Lv_list", 458, "|Selezionare un valore per avviare la procedura", P::Hint, F::DropFirst},
};

} // namespace

// Keeps references to rows and messages, not copies. Both must outlive the dialog, and the rows
// must not change while it is open, or the index returned would point at another entry.
TFrmLista::TFrmLista(const std::vector<TemporaryPassword>& rows, const LanguageTable& language,
                     const StandardMessages& messages, std::function<void(int context)> showHelp, QWidget* parent)
    : TDialogBase(language, ModalHost{.showHelp = std::move(showHelp)}, parent), m_rows(rows), m_messages(messages)
{
    setObjectName(QStringLiteral("FrmLista"));

    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);

    Lv_list = new QTreeWidget(this);
    Lv_list->setObjectName(QStringLiteral("Lv_list"));
    Lv_list->setColumnCount(2);
    Lv_list->setRootIsDecorated(false);
    Lv_list->setSelectionMode(QAbstractItemView::SingleSelection);
    Lv_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lv_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header takes no clicks, so the user cannot sort the list and part its order from that of
    // the rows.
    Lv_list->header()->setSectionsClickable(false);
    Lv_list->setColumnWidth(0, 300);
    Lv_list->setColumnWidth(1, 140);
    Lv_list->setMinimumWidth(460);

    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addWidget(Lv_list, 1);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}));
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
    resize(560, 320);

    ApplyTexts();

    connect(SbOk, &QPushButton::clicked, this, &TFrmLista::SbOkClick);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { this->ShowHelp(kHelpContext); });
}

// Closing the window and accepting it without a valid row both give nothing, so a value returned
// is an index of zero or more.
std::optional<int> TFrmLista::Pick(const std::vector<TemporaryPassword>& rows, const LanguageTable& language,
                                   const StandardMessages& messages, const std::function<void(int context)>& showHelp,
                                   QWidget* parent)
{
    TFrmLista picker(rows, language, messages, showHelp, parent);
    if (picker.exec() != QDialog::Accepted || picker.ChosenRow() < 0)
        return std::nullopt;
    return picker.ChosenRow();
}

// The rows are loaded here and not in the constructor, which sets the texts alone.
void TFrmLista::FormShow()
{
    ApplyTexts();
    LoadTemporaryList();
}

void TFrmLista::ApplyTexts()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
}

void TFrmLista::LoadTemporaryList()
{
    // Emptied first, so that showing the window a second time does not list the rows twice.
    Lv_list->clear();
    const QIcon icon = icons::small(kPasswordIcon);
    for (const TemporaryPassword& row : m_rows) {
        // Building the item with the tree as parent appends it at top level and gives the tree
        // ownership.
        auto* item = new QTreeWidgetItem(Lv_list);
        item->setText(0, row.path);
        item->setText(1, kMaskedPassword);
        item->setIcon(1, icon);
    }
}

void TFrmLista::SbOkClick()
{
    QTreeWidgetItem* item = Lv_list->currentItem();
    // The current item need not be selected: Ctrl+click can take the selection away and leave the
    // item current. Such a row counts as no choice, like an empty list.
    const int row = item && item->isSelected() ? Lv_list->indexOfTopLevelItem(item) : -1;
    // Without a valid row the user gets a message and the window stays open for another try.
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        m_messages.ShowMsgSelectionRequired();
        return;
    }
    // Stored before accept, since Pick reads it once exec has returned.
    Lab_index = row;
    accept();
}

} // namespace tarvonel
