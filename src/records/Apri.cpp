/*
 * Asks for a Master Key in a modal dialog and passes it to a handler that decides whether the
 * dialog may close. The constructor builds the rows and ties the widgets together; AskMasterKey
 * stores the handler and runs the dialog. FormShow and FormHide frame a showing: the first loads
 * texts and options and resets the keyboard, the second wipes the field and stores the masking
 * choice. Typed keys, key files and the virtual keyboard all feed Edit1, which SbOkClick reads.
 */
#include "Apri.h"

#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/OptionLines.h"
#include "ui/FieldBalloon.h"
#include "ui/Icons.h"
#include "ui/KeyFileDialogs.h"
#include "ui/LanguageMap.h"
#include "ui/NivloEdit.h"
#include "ui/StrengthBar.h"
#include "ui/VirtualKeyboard.h"
#include "ui/WindowParts.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvonel {

namespace {

using P = TextProperty;

// The first row has no widget name because it sets the title of the window itself. The other names
// must match the object names used in the constructor.
constexpr WindowText kTexts[] = {
    {nullptr, 224, "Apri scheda...", P::WindowTitle},
    {"Label20", 225, "Apertura scheda"},
    {"Label21", 226, "Apertura delle schede in archivio"},
    {"Label3", 227, "Inserire la Master Key da file:"},
    {"Label1", 228, "Digitare la password:"},
    {"SbApri", 229, "Master Key da file|Inserisce la Master Key da un file protetto", P::Hint},
    {"SbVirt", 230, "Caratteri virtuali|Visualizza / nasconde i caratteri virtuali", P::Hint},
};

} // namespace

// The base class is initialised first, so it reads host before the move empties it; the body must
// use m_host.
TFrmApri::TFrmApri(CardDialogHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("FrmApri"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The options file exists before the dialog first reads it.
    (void)m_host.options.ensureExists();

    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    findChild<QLabel*>(QStringLiteral("Image1"))->setPixmap(icons::large(2).pixmap(32, 32));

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
    Image2 = makeLabel(this, "Image2");
    Image2->setPixmap(icons::small(kMeterPicture).pixmap(16, 16));
    Image2->setFixedSize(16, 16);
    // The bar only counts the key's bits: it keeps one colour, it rates nothing.
    Pb1 = new StrengthBar(this);
    Pb1->setObjectName(QStringLiteral("Pb1"));
    // One step stands for one character, so the bar is full at 40 characters, which the caption
    // shows as 320 Bit Key.
    Pb1->setRange(0, 40);
    Pb1->setValue(0);
    Pb1->setEndColour(palette().color(QPalette::Highlight));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kDialogSpacing);
    grid->setVerticalSpacing(4);
    grid->addWidget(Label3, 0, 0, 1, 2);
    grid->addWidget(SbApri, 0, 2, Qt::AlignRight);
    // Rows 1 and 4 hold no widget; their minimum height sets the three groups apart.
    grid->setRowMinimumHeight(1, kDialogSpacing - 4);
    grid->addWidget(Label1, 2, 0, 1, 3);
    grid->addWidget(Edit1, 3, 0, 1, 3);
    grid->setRowMinimumHeight(4, kDialogSpacing - 4);
    grid->addWidget(Cb1, 5, 0);
    grid->addWidget(Image2, 5, 1);
    grid->addWidget(Pb1, 5, 2);
    grid->setColumnStretch(2, 1);

    SbVirt = makeButton(this, "SbVirt", 73);
    SbVirt->setCheckable(true);
    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    // The keyboard lies below the buttons; the dialog grows to show it.
    Keyboard = new TVirtualKeyboard(virtualkeys::kOpenCardCell, *m_host.random, this);
    Keyboard->setObjectName(QStringLiteral("Pnl_Virt"));
    Keyboard->SetTarget(Edit1);
    Keyboard->hide();

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addLayout(grid);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}, {SbVirt}));
    content->addWidget(Keyboard, 0, Qt::AlignHCenter);

    connect(SbOk, &QPushButton::clicked, this, &TFrmApri::SbOkClick);
    connect(SbApri, &QPushButton::clicked, this, [this] {
        const KeyFileReading reading = ReadKeyFile(KeyFileOpenDialog(this, m_host.language), m_host.messages);
        // Any other result leaves the field as it was, and the focus returns to it whatever the
        // file gave.
        if (reading.change == KeyFileFieldChange::Replace)
            Edit1->SetPlainText(reading.secret.view());
        else if (reading.change == KeyFileFieldChange::Clear)
            Edit1->Clear();
        Edit1->setFocus();
    });
    connect(Edit1, &TNivloEdit::EnterPressed, this, &TFrmApri::SbOkClick);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });
    // clicked comes from the user alone, not from setChecked, so LoadOpenCardOptions has to call
    // SetMasked itself.
    connect(Cb1, &QCheckBox::clicked, this, [this](bool on) { Edit1->SetMasked(on); });
    // toggled also follows setChecked, but only when the state changes, which is why FormShow
    // calls ShowKeyboard(false) as well.
    connect(SbVirt, &QPushButton::toggled, this, [this](bool down) { ShowKeyboard(down); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] {
        Pb1->setValue(Edit1->Length());
        Pb1->setCaption(Edit1->Length() == 0 ? QString() : QStringLiteral("%1 Bit Key").arg(8 * Edit1->Length()));
    });
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    fitDialogSize(this, QSize(kWidth, 0));
}

// Edit1 is a child and is deleted later, by the base class destructor. Without this its last
// events could still be sent to a filter whose own part is already gone.
TFrmApri::~TFrmApri()
{
    Edit1->removeEventFilter(this);
}

// The handler is kept only while exec runs, so nothing it captured is held afterwards. The result
// is Accepted when SbOkClick calls accept, which it does after the handler returns Close.
bool TFrmApri::AskMasterKey(const OkHandler& onOk)
{
    m_onOk = onOk;
    const bool closedByHandler = exec() == QDialog::Accepted;
    m_onOk = {};
    return closedByHandler;
}

// The event is only observed: it goes on to the base class, so the field still handles its focus
// normally.
bool TFrmApri::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::FocusIn)
        Edit1Enter();
    return TDialogBase::eventFilter(watched, event);
}

void TFrmApri::Edit1Enter()
{
    showFieldBalloon(Edit1, Text(122, QStringLiteral("Premere Esc per annullare la digitazione")),
                     Text(240, QStringLiteral("Digitare la password seguita dal tasto Invio")));
}

// The keys are shuffled on hiding as well as on showing. The size is fitted last, because the
// height depends on whether the keyboard is visible.
void TFrmApri::ShowKeyboard(bool shown)
{
    Keyboard->ShuffleVirtualKeyboard();
    Keyboard->setVisible(shown);
    fitDialogSize(this, QSize(kWidth, 0));
}

void TFrmApri::FormShow()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    Keyboard->ApplyTexts(m_host.language);
    SbVirt->setChecked(false);
    ShowKeyboard(false);
    // Set by hand, since textChanged does not come when the text stays the same.
    Pb1->setCaption(QString());
    LoadOpenCardOptions();
    BeginModal();
    Edit1->setFocus();
}

// The typed key must not outlive the showing, so the field is wiped here whether the dialog was
// accepted or rejected.
void TFrmApri::FormHide()
{
    EndModal();
    hideFieldBalloon();
    Edit1->Wipe();
    SaveOpenCardOptions();
}

void TFrmApri::LoadOpenCardOptions()
{
    (void)m_host.options.load();
    const bool masked = readOptionFlag(m_host.options, Option::OpenNivlo);
    const bool control = readOptionFlag(m_host.options, Option::NivloControl);
    // NivloControl outranks OpenNivlo: with OpenNivlo set and NivloControl clear, the box is
    // disabled and unticked and the field is not masked.
    Cb1->setEnabled(control);
    Cb1->setChecked(control && masked);
    Edit1->SetMasked(control && masked);
}

void TFrmApri::SaveOpenCardOptions()
{
    if (writeOptionFlag(m_host.options, Option::OpenNivlo, Cb1->isChecked()))
        (void)m_host.options.save();
}

void TFrmApri::SbOkClick()
{
    if (Edit1->Length() == 0) {
        m_host.messages.ShowMsgPasswordRequired();
        Edit1->setFocus();
        return;
    }
    // A copy is taken because accept hides the dialog, and FormHide then wipes the field.
    const SecureString key = Edit1->PlainText();
    // A missing handler counts as Retry: the field is emptied and the dialog stays open.
    if (m_onOk && m_onOk(key) == OkOutcome::Close) {
        accept();
        return;
    }
    Edit1->Clear();
    Edit1->setFocus();
}

} // namespace tarvonel
