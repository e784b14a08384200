/*
 * Shows the icons in a grid and returns the number of the one chosen. An item's row in the list is
 * its icon number, so nothing else has to be stored with it. Clicks and keyboard moves both end in
 * ListBox1Click, which records the row in m_icon; Pick reads that value after the dialog was
 * accepted. FormShow sets m_icon back to the default icon, although the first item appears as
 * current.
 */
#include "Icone.h"

#include "ui/WindowParts.h"
#include "card/CardData.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvonel {

namespace {

constexpr QSize kCell(56, 28);

using P = TextProperty;
using F = LanguageTextForm;

constexpr WindowText kTexts[] = {
    {nullptr, 429, "Editor delle icone...", P::WindowTitle, F::Ellipsis},
    {"Label20", 430, "Selezionare immagine"},
    {"Label21", 423, "Associa icona"},
};

} // namespace

TFrmIcone::TFrmIcone(const LanguageTable& language, std::function<void(int context)> showHelp, QWidget* parent)
    : TDialogBase(language, ModalHost{.showHelp = std::move(showHelp)}, parent), m_icon(CardData::kDefaultGroupIcon)
{
    setObjectName(QStringLiteral("FrmIcone"));

    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setViewMode(QListView::ListMode);
    ListBox1->setFlow(QListView::LeftToRight);
    ListBox1->setWrapping(true);
    ListBox1->setResizeMode(QListView::Adjust);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setGridSize(kCell);
    ListBox1->setIconSize(QSize(16, 16));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is permanently shown, so the width reserved for it below is in use whatever the
    // number of icons.
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int frame = 2 * ListBox1->frameWidth();
    // Five cells of 56 make 280 pixels, plus scroll bar, frame and 4 to spare, so that the row
    // wraps after the fifth icon. Eight rows of 28 make 224 pixels, which shows 40 icons at a
    // time.
    ListBox1->setFixedSize(kColumns * kCell.width() + ListBox1->verticalScrollBar()->sizeHint().width() + frame + 4,
                           8 * kCell.height() + frame);
    // Icons are added in number order, so row i holds icon i. Sorting the list or inserting an
    // item would make ListBox1Click report wrong numbers.
    for (int i = 0; i < CardData::kGroupIconCount; ++i)
        ListBox1->addItem(new QListWidgetItem(icons::small(i), QString::number(i)));
    ListBox1->installEventFilter(this);

    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addWidget(ListBox1, 0, Qt::AlignHCenter);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}));
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Run before the signals are connected, so filling in the starting state cannot count as a
    // choice. Inside a constructor the call reaches this class's own FormShow.
    FormShow();
    // Needed beside the connection below: a click on the item that is already current changes no
    // current item. Without this, clicking the first icon right after opening would leave the
    // default in m_icon.
    connect(ListBox1, &QListWidget::itemClicked, this, &TFrmIcone::ListBox1Click);
    // A keyboard move chooses as a click does.
    connect(ListBox1, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current) { ListBox1Click(current); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFrmIcone::ListBox1DblClick);
    connect(SbOk, &QPushButton::clicked, this, &TFrmIcone::SbOkClick);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { this->ShowHelp(kHelpContext); });
}

// The picker lives on the stack for one question, so the number is copied out before it is
// destroyed.
std::optional<int> TFrmIcone::Pick(const LanguageTable& language, const std::function<void(int context)>& showHelp,
                                   QWidget* parent)
{
    TFrmIcone picker(language, showHelp, parent);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.ChosenIcon();
}

void TFrmIcone::FormShow()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    // The first item shows as chosen, but until one is chosen the default icon is what "&Ok" gives.
    const QSignalBlocker blocker(ListBox1);
    // With the list's signals blocked, this does not reach ListBox1Click, which would set m_icon
    // to 0.
    ListBox1->setCurrentRow(0);
    m_icon = CardData::kDefaultGroupIcon;
    ListBox1->setFocus();
}

void TFrmIcone::ListBox1Click(QListWidgetItem* item)
{
    // The current item is null when the list has none; the last choice is then kept.
    if (item)
        m_icon = ListBox1->row(item);
}

void TFrmIcone::ListBox1DblClick(QListWidgetItem* item)
{
    ListBox1Click(item);
    SbOkClick();
}

void TFrmIcone::SbOkClick()
{
    accept();
}

// Return in the list confirms like "&Ok". The key is consumed, so the list and the dialog's
// default button do not act on it as well.
bool TFrmIcone::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SbOkClick();
            return true;
        }
    }
    return TDialogBase::eventFilter(watched, event);
}

} // namespace tarvonel
