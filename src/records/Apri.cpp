#include "Apri.h"

#include "ui/WindowParts.h"
#include "ui/KeyFileDialogs.h"
#include "ui/NivloEdit.h"
#include "ui/VirtualKeyboard.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "ui/LanguageTable.h"
#include "ui/Messages.h"
#include "ui/OptionsFile.h"

#include <QCheckBox>
#include <QEvent>

#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace tarvonel {

TFrmApri::TFrmApri(CardDialogHost host, QWidget* parent) : QDialog(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("FrmApri"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(460, kCompactHeight);
    // The options file exists before the dialog first reads it.
    (void)m_host.options.ensureExists();

    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);

    Label3 = makeLabel(this, "Label3");
    SbApri = makeButton(this, "SbApri", 104);
    Label1 = makeLabel(this, "Label1");
    Edit1 = new TNivloEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    if (m_host.nivloKey)
        Edit1->SetRollingKey(*m_host.nivloKey);
    Edit1->SetClipboardClearing(TNivloEdit::kDefaultClipboardClearing | TNivloEdit::ClearOnMouseRelease);
    Edit1->installEventFilter(this);
    Cb1 = new QCheckBox(QStringLiteral("Tarvonel Nivlo Algorithm"), this);
    Cb1->setObjectName(QStringLiteral("Cb1"));
    QFont bold = Cb1->font();
    bold.setBold(true);
    Cb1->setFont(bold);
    Pb1 = new QProgressBar(this);
    Pb1->setObjectName(QStringLiteral("Pb1"));
    Pb1->setRange(0, 40);
    Pb1->setValue(0);
    Pb1->setFormat(QString());

    auto* grid = new QGridLayout;
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(SbApri, 0, 1, Qt::AlignRight);
    grid->addWidget(Label1, 1, 0, 1, 2);
    grid->addWidget(Edit1, 2, 0, 1, 2);
    grid->addWidget(Cb1, 3, 0);
    grid->addWidget(Pb1, 3, 1);

    SbVirt = makeButton(this, "SbVirt", 73);
    SbVirt->setCheckable(true);
    SbOk = makeButton(this, "SbOk", icons::kOkPicture);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeButton(this, "SbClose", icons::kClosePicture);
    SbHelp = makeButton(this, "SbHelp", icons::kHelpPicture);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SbVirt);
    buttons->addStretch();
    buttons->addWidget(SbOk);
    buttons->addWidget(SbClose);
    buttons->addWidget(SbHelp);

    Keyboard = new TVirtualKeyboard(virtualkeys::kOpenCardCell, *m_host.random, this);
    Keyboard->setObjectName(QStringLiteral("Pnl_Virt"));
    Keyboard->SetTarget(Edit1);
    Keyboard->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(Keyboard);

    connect(SbOk, &QPushButton::clicked, this, &TFrmApri::SbOkClick);
    connect(SbApri, &QPushButton::clicked, this, [this] {
        const KeyFileReading reading = ReadKeyFile(keyFileOpenDialog(this, m_host.language), m_host.messages);
        if (reading.change == KeyFileFieldChange::Replace)
            Edit1->SetPlainText(reading.secret.view());
        else if (reading.change == KeyFileFieldChange::Clear)
            Edit1->Clear();
        Edit1->setFocus();
    });
    connect(Edit1, &TNivloEdit::enterPressed, this, &TFrmApri::SbOkClick);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { m_host.showHelp(kHelpContext); });
    connect(Cb1, &QCheckBox::clicked, this, [this](bool on) { Edit1->SetMasked(on); });
    connect(SbVirt, &QPushButton::toggled, this, [this](bool down) { showKeyboard(down); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] {
        Pb1->setValue(Edit1->Length());
        Pb1->setFormat(Edit1->Length() == 0 ? QString() : QStringLiteral("%1 Bit Key").arg(8 * Edit1->Length()));
    });
    applyTexts();
}

TFrmApri::~TFrmApri()
{
    Edit1->removeEventFilter(this);
}

QString TFrmApri::text(int index, const QString& italian) const
{
    return m_host.language.text(index, italian);
}

bool TFrmApri::askMasterKey(const OkHandler& onOk)
{
    m_onOk = onOk;
    const bool closedByHandler = exec() == QDialog::Accepted;
    m_onOk = {};
    return closedByHandler;
}

void TFrmApri::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmApri::hideEvent(QHideEvent* event)
{
    FormHide();
    QDialog::hideEvent(event);
}

bool TFrmApri::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::FocusIn)
        Edit1Enter();
    return QDialog::eventFilter(watched, event);
}

void TFrmApri::Edit1Enter()
{
    showFieldToolTip(Edit1, text(122, QStringLiteral("Premere Esc per annullare la digitazione")),
                     text(240, QStringLiteral("Digitare la password seguita dal tasto Invio")));
}

void TFrmApri::applyTexts()
{
    setWindowTitle(text(224, QStringLiteral("Apri scheda...")));
    Label20->setText(text(225, QStringLiteral("Apertura scheda")));
    Label21->setText(text(226, QStringLiteral("Apertura delle schede in archivio")));
    Label3->setText(text(227, QStringLiteral("Inserire la Master Key da file:")));
    Label1->setText(text(228, QStringLiteral("Digitare la password:")));
    setHint(SbApri, text(229, QStringLiteral("Master Key da file|Inserisce la Master Key da un file protetto")));
    setHint(SbVirt, text(230, QStringLiteral("Caratteri virtuali|Visualizza / nasconde i caratteri virtuali")));
    SbClose->setText(text(231, QStringLiteral("&Chiudi")));
    SbHelp->setText(text(232, QStringLiteral("&Aiuto")));
    setHint(SbClose, text(233, QStringLiteral("Chiudi|Chiude la finestra attiva")));
    setHint(SbOk, text(234, QStringLiteral("Accetta impostazioni|Accetta le nuove impostazioni e chiude la finestra")));
    setHint(SbHelp, text(235, QStringLiteral("Aiuto contestuale|Visualizza Tarvonel Guida in linea aiuto contestuale")));
}

void TFrmApri::showKeyboard(bool shown)
{
    Keyboard->ShuffleVirtualKeyboard();
    Keyboard->setVisible(shown);
    setFixedSize(shown ? std::max(460, Keyboard->sizeHint().width() + 24) : 460,
                 shown ? kCompactHeight + Keyboard->sizeHint().height() + 12 : kCompactHeight);
}

void TFrmApri::FormShow()
{
    applyTexts();
    Keyboard->ApplyTexts(m_host.language);
    SbVirt->setChecked(false);
    showKeyboard(false);
    Pb1->setFormat(QString());
    LoadOpenCardOptions();
    if (!m_modal) {
        m_modal = true;
        m_host.beginModalDialog();
    }
    Edit1->setFocus();
}

void TFrmApri::FormHide()
{
    if (m_modal) {
        m_modal = false;
        m_host.endModalDialog();
    }
    QToolTip::hideText();
    Edit1->Wipe();
    SaveOpenCardOptions();
}

void TFrmApri::LoadOpenCardOptions()
{
    (void)m_host.options.load();
    const bool masked = m_host.options.readString(QStringLiteral("TarvoOpenNivloAlgorithmActive"),
                                                  QStringLiteral("True")) == QLatin1String("True");
    const bool control = m_host.options.readString(QStringLiteral("TarvoNivloAlgorithmControl"),
                                                   QStringLiteral("True")) == QLatin1String("True");
    Cb1->setEnabled(control);
    Cb1->setChecked(control && masked);
    Edit1->SetMasked(control && masked);
}

void TFrmApri::SaveOpenCardOptions()
{
    const QString line = QStringLiteral("TarvoOpenNivloAlgorithmActive = ") +
                         (Cb1->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    if (m_host.options.replaceLine(11, line))
        (void)m_host.options.save();
}

void TFrmApri::SbOkClick()
{
    if (Edit1->Length() == 0) {
        m_host.messages.ShowMsgPasswordRequired();
        Edit1->setFocus();
        return;
    }
    const SecureString key = Edit1->PlainText();
    if (m_onOk && m_onOk(key) == OkOutcome::Close) {
        accept();
        return;
    }
    Edit1->Clear();
    Edit1->setFocus();
}

} // namespace tarvonel
