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
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvonel {

namespace {

// What the password column shows for every row: the same mask whatever the password's length.
const QString kMaskedPassword(8, QChar(0x25CF));

} // namespace

TFrmLista::TFrmLista(const std::vector<TemporaryPassword>& rows, const LanguageTable& language,
                     const StandardMessages& messages, std::function<void(int context)> showHelp, QWidget* parent)
    : QDialog(parent), m_rows(rows), m_language(language), m_messages(messages), m_showHelp(std::move(showHelp))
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

    applyTexts();

    connect(SbOk, &QPushButton::clicked, this, &TFrmLista::SbOkClick);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] {
        if (m_showHelp)
            m_showHelp(kHelpContext);
    });
}

std::optional<int> TFrmLista::pick(const std::vector<TemporaryPassword>& rows, const LanguageTable& language,
                                   const StandardMessages& messages, const std::function<void(int context)>& showHelp,
                                   QWidget* parent)
{
    TFrmLista picker(rows, language, messages, showHelp, parent);
    if (picker.exec() != QDialog::Accepted || picker.chosenRow() < 0)
        return std::nullopt;
    return picker.chosenRow();
}

QString TFrmLista::text(int index, const QString& italian) const
{
    return m_language.text(index, italian);
}

void TFrmLista::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrmLista::FormShow()
{
    applyTexts();
    LoadTemporaryList();
}

void TFrmLista::applyTexts()
{
    setWindowTitle(m_language.isItalian() ? QStringLiteral("Lista temporanea...")
                                          : text(454, QString()) + QStringLiteral("..."));
    Label20->setText(text(455, QStringLiteral("Lista temporanea password")));
    Label21->setText(text(456, QStringLiteral("Inserimento e memorizzazione")));
    Lv_list->setHeaderLabels({text(457, QStringLiteral("PERCORSO FILE")), QStringLiteral("PASSWORD")});
    // The hint has no short part: its text begins with two bars.
    setHint(Lv_list, text(458, QStringLiteral("||Selezionare un valore per avviare la procedura")).mid(1));
    SbClose->setText(text(231, QStringLiteral("&Chiudi")));
    SbHelp->setText(text(232, QStringLiteral("&Aiuto")));
    setHint(SbClose, text(233, QStringLiteral("Chiudi|Chiude la finestra attiva")));
    setHint(SbOk, text(234, QStringLiteral("Accetta impostazioni|Accetta le nuove impostazioni e chiude la finestra")));
    setHint(SbHelp,
            text(235, QStringLiteral("Aiuto contestuale|Visualizza Tarvonel Guida in linea aiuto contestuale")));
}

void TFrmLista::LoadTemporaryList()
{
    Lv_list->clear();
    const QIcon icon = icons::small(kPasswordIcon);
    for (const TemporaryPassword& row : m_rows) {
        auto* item = new QTreeWidgetItem(Lv_list);
        item->setText(0, row.path);
        item->setText(1, kMaskedPassword);
        item->setIcon(1, icon);
    }
}

void TFrmLista::SbOkClick()
{
    QTreeWidgetItem* item = Lv_list->currentItem();
    const int row = item && item->isSelected() ? Lv_list->indexOfTopLevelItem(item) : -1;
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        m_messages.ShowMsgSelectionRequired();
        return;
    }
    Lab_index = row;
    accept();
}

} // namespace tarvonel
