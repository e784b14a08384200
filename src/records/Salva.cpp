/*
 * Asks for a new master key, typed twice, and hands it back from AskMasterKey, which runs the
 * dialog modally and returns nothing when it closes without a valid key. Typing and clicks on the
 * virtual keyboard take the same path through Edit1Changed and Edit1KeyUp to the strength meter.
 * SbOkClick checks both fields and stores the result in m_result before closing. m_mode selects
 * the title texts, and m_verifyActive remembers which key field the virtual keyboard types into.
 * Options are loaded at each showing and the masking choice is saved on hiding, when both fields
 * are wiped.
 */
#include "Salva.h"

#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/OptionLines.h"
#include "card/KeyStore.h"
#include "ui/FieldBalloon.h"
#include "ui/Icons.h"
#include "ui/KeyFileDialogs.h"
#include "ui/LanguageMap.h"
#include "ui/NivloEdit.h"
#include "ui/PasswordPair.h"
#include "ui/StrengthBar.h"
#include "ui/VirtualKeyboard.h"
#include "ui/WindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace tarvonel {

namespace {

using P = TextProperty;
using F = LanguageTextForm;

// The meter shows nothing: no position and no caption, whichever bar the host made (a strength bar
// draws a caption of its own, which the bar's format does not reach).
void clearMeter(QProgressBar* bar)
{
    bar->setValue(0);
    bar->setFormat(QString());
    // The cast gives null for a plain QProgressBar, which has no caption beyond its format.
    if (auto* meter = qobject_cast<StrengthBar*>(bar))
        meter->setCaption(QString());
}

// ApplyTexts() applies either this table or kChangeTexts, according to m_mode, and then the rows
// of kTexts common to both modes.
constexpr WindowText kNewCardTexts[] = {
    {nullptr, 619, "Salva scheda con nome...", P::WindowTitle, F::Ellipsis},
    {"Label21", 620, "Parola d'ordine della nuova scheda"},
};

constexpr WindowText kChangeTexts[] = {
    {nullptr, 621, "Cambia Master Key...", P::WindowTitle, F::Ellipsis},
    {"Label21", 622, "Nuova parola d'ordine"},
};

// The last number in the Cbx3 rows is the item's index in the combo box. The constructor has to
// add those three items before the table is applied.
constexpr WindowText kTexts[] = {
    {"Label20", 623, "Memorizzazione in archivio"},
    {"Label4", 180, "Valutazione:"},
    {"Label3", 297, "Dizionario attivo:"},
    {"Cbx3", 294, "Dizionario italiano", P::ItemText, F::AsIs, 0},
    {"Cbx3", 295, "Dizionario inglese", P::ItemText, F::AsIs, 1},
    {"Cbx3", 296, "Dizionario latino", P::ItemText, F::AsIs, 2},
    {"Label6", 624,
     "Selezionare il dizionario con il quale esaminare la Master Key che\r"
     "dovrà tutelare la nuova scheda. In base alla composizione della\r"
     "parola d'ordine effettuare un'analisi con tutti i dizionari."},
    {"Label9", 299, "Valutazione con:"},
    {"Rb1", 300, "Il dizionario attivo"},
    {"Rb2", 301, "Tutti i dizionari"},
    {"Label10", 625, "Master Key:", P::Caption, F::Colon},
    {"label7", 626,
     "Per una Master Key sicura usare Tarvonel Vandrel Algorithm con più\r"
     "insiemi di caratteri: cifre, minuscole, maiuscole e simboli.\r"
     "In alternativa comporla con il solo mouse, cliccando i\r"
     "caratteri virtuali, senza usare la tastiera."},
    {"Label5", 302, "Digitare password (Min 5 Max 40 Chr)"},
    {"Label2", 347, "Verifica"},
    {"SbSalva", 309, "Salva password|Salva questa password in un file protetto", P::Hint},
    {"SbVirt", 230, "Caratteri virtuali|Visualizza / nasconde i caratteri virtuali", P::Hint},
    {"Svand", 310, "Vandrel...|Crea la password con Tarvonel Vandrel Algorithm", P::Hint},
};

} // namespace

// The base takes what it needs from `host` before it is moved; the body uses m_host throughout.
TFrmSalva::TFrmSalva(CardDialogHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("FrmSalva"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    Label1 = makeLabel(this, "Label1");
    Label1->hide();
    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    // makeHeader() must already have made the label Image1, since the pointer found here is used
    // at once.
    findChild<QLabel*>(QStringLiteral("Image1"))->setPixmap(icons::large(1).pixmap(32, 32));

    // What the keyboard may cover: the dictionary selector and the advice on a good Master Key.
    m_upper = new QWidget(this);
    m_upper->setObjectName(QStringLiteral("Pnl_upper"));
    auto* dictionaries = new QGroupBox(m_upper);
    dictionaries->setObjectName(QStringLiteral("Gb_diz"));
    Label3 = makeLabel(dictionaries, "Label3");
    Cbx3 = new QComboBox(dictionaries);
    Cbx3->setObjectName(QStringLiteral("Cbx3"));
    // The three dictionaries; their captions are the window's texts.
    Cbx3->addItems({QString(), QString(), QString()});
    Label6 = makeLabel(dictionaries, "Label6");
    Label6->setWordWrap(true);
    Label9 = makeLabel(dictionaries, "Label9");
    Rb1 = new QRadioButton(dictionaries);
    Rb1->setObjectName(QStringLiteral("Rb1"));
    Rb2 = new QRadioButton(dictionaries);
    Rb2->setObjectName(QStringLiteral("Rb2"));
    // Checked before the toggled connection below exists; that matches the combo box, which starts
    // enabled.
    Rb1->setChecked(true);
    // Kept as a member because FitLayout() later sets its label column's width and reads its
    // margins.
    m_dictionaryRows = new QGridLayout(dictionaries);
    m_dictionaryRows->setVerticalSpacing(kDialogSpacing);
    m_dictionaryRows->addWidget(Label3, 0, 0);
    m_dictionaryRows->addWidget(Cbx3, 0, 1);
    m_dictionaryRows->addWidget(Label6, 1, 0, 1, 2);
    m_dictionaryRows->addWidget(Label9, 2, 0);
    auto* radios = new QHBoxLayout;
    radios->addWidget(Rb1);
    radios->addWidget(Rb2);
    radios->addStretch(1);
    m_dictionaryRows->addLayout(radios, 2, 1);
    m_dictionaryRows->setColumnStretch(1, 1);

    Label10 = makeLabel(m_upper, "Label10");
    QFont bold = Label10->font();
    bold.setBold(true);
    Label10->setFont(bold);
    label7 = makeLabel(m_upper, "label7");
    label7->setWordWrap(true);
    Image3 = makeLabel(m_upper, "Image3");
    Image3->setFixedSize(16, 16);
    Lab_brut = makeLabel(m_upper, "Lab_brut");
    auto* brute = new QHBoxLayout;
    brute->setSpacing(6);
    brute->addWidget(Image3);
    brute->addWidget(Lab_brut, 1);
    auto* upper = new QVBoxLayout(m_upper);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(kDialogSpacing);
    auto* advice = new QVBoxLayout;
    advice->setSpacing(2);
    advice->addWidget(Label10);
    advice->addWidget(label7);
    upper->addWidget(dictionaries);
    upper->addLayout(advice);
    upper->addLayout(brute);
    upper->addStretch(1);

    // The fields the keyboard types into stay in sight below it.
    Label5 = makeLabel(this, "Label5");
    Edit1 = new TNivloEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2 = makeLabel(this, "Label2");
    Edit3 = new TNivloEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->SetClipboardClearing(TNivloEdit::ClearOnFocus | TNivloEdit::ClearOnClick);
    Cb1 = new QCheckBox(QStringLiteral("Tarvonel Nivlo Algorithm"), this);
    Cb1->setObjectName(QStringLiteral("Cb1"));
    Cb1->setFont(bold);
    Label4 = makeLabel(this, "Label4");
    // The host may supply its own bar; without a factory a plain progress bar serves. Code that
    // needs more than QProgressBar offers has to test the type, as clearMeter() does.
    Pb1 = m_host.makeStrengthBar ? m_host.makeStrengthBar(this) : new QProgressBar(this);
    Pb1->setObjectName(QStringLiteral("Pb1"));
    // The position counts characters of the key and is capped at 100 wherever it is set from a
    // length.
    Pb1->setRange(0, 100);
    Pb1->setValue(0);
    Pb1->setTextVisible(true);
    // An empty format suppresses the percentage that QProgressBar would write by default.
    Pb1->setFormat(QString());

    // Each field under its label, the mode switch beside the first label, the meter after a label as
    // wide as the dictionary group's (FitLayout).
    auto* keyRows = new QGridLayout;
    keyRows->setContentsMargins(0, 0, 0, 0);
    keyRows->setVerticalSpacing(2);
    keyRows->setHorizontalSpacing(2 * kDialogSpacing);
    keyRows->addWidget(Label5, 0, 0);
    keyRows->addWidget(Cb1, 0, 1, Qt::AlignRight);
    keyRows->addWidget(Edit1, 1, 0, 1, 2);
    auto* verifyRows = new QVBoxLayout;
    verifyRows->setSpacing(2);
    verifyRows->addWidget(Label2);
    verifyRows->addWidget(Edit3);
    auto* meterRow = new QHBoxLayout;
    meterRow->setSpacing(kDialogSpacing);
    meterRow->addWidget(Label4);
    meterRow->addWidget(Pb1, 1);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(kDialogSpacing);
    fields->addLayout(keyRows);
    fields->addLayout(verifyRows);
    fields->addLayout(meterRow);

    Svand = makeButton(this, "Svand", 100);
    SbSalva = makeButton(this, "SbSalva", 116);
    SbVirt = makeButton(this, "SbVirt", 73);
    // The button's down state is the one switch for the keyboard: other methods hide it by
    // unchecking the button, which runs the toggled handler below.
    SbVirt->setCheckable(true);
    // Without a generator from the host the button stays disabled; its handler tests the function
    // again before the call.
    Svand->setEnabled(static_cast<bool>(m_host.openGenerator));
    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    QBoxLayout* content = makeDialogLayout(this, header);
    // The stretch gives spare height to the upper part, the area that the keyboard covers when
    // shown.
    content->addWidget(m_upper, 1);
    content->addLayout(fields);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}, {Svand, SbSalva, SbVirt}));

    // The keyboard lies over the upper part of the dialog while it is shown.
    Keyboard = new TVirtualKeyboard(virtualkeys::kMasterKeyCell, *m_host.random, this);
    Keyboard->setObjectName(QStringLiteral("Pnl_Virt"));
    // The keyboard is in no layout, so PlaceKeyboard() positions it. Its callbacks read
    // m_verifyActive at the time of each click and thus follow the field the user last entered.
    Keyboard->SetTargetChooser([this] { return ChooseMasterKeyTarget(Edit1, Edit3, m_verifyActive); });
    Keyboard->SetFocusAfterClick([this] { FocusAfterMasterKeyClick(Edit1, Edit3, m_verifyActive); });
    // A click on a virtual key brings no key release from Edit1, so the handler that rates the key
    // is called here directly.
    Keyboard->SetAfterClick([this] {
        Edit1Changed();
        Edit1KeyUp();
    });
    Keyboard->hide();

    connect(SbOk, &QPushButton::clicked, this, &TFrmSalva::SbOkClick);
    connect(SbSalva, &QPushButton::clicked, this, [this] {
        // An empty key field writes nothing and asks nothing.
        const SecureString key = Edit1->PlainText();
        if (key.empty())
            return;
        WriteKeyFile(key.view(), KeyFileSaveDialog(this, m_host.language), *m_host.random, m_host.words,
                     m_host.messages);
    });
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });
    connect(Svand, &QPushButton::clicked, this, [this] {
        if (m_host.openGenerator)
            m_host.openGenerator();
    });
    connect(Cb1, &QCheckBox::clicked, this, &TFrmSalva::Cb1Click);
    // The toggled signal carries Rb1's new state, so the dictionary can be chosen only while Rb1
    // is checked; Rb2 disables the combo box.
    connect(Rb1, &QRadioButton::toggled, Cbx3, &QComboBox::setEnabled);
    connect(SbVirt, &QPushButton::toggled, this, [this](bool down) {
        // The keys are shuffled and the keyboard is placed and raised before setVisible() below,
        // so it appears already in its final order and position.
        if (down) {
            Keyboard->ShuffleVirtualKeyboard();
            PlaceKeyboard();
            Keyboard->raise();
        } else {
            Keyboard->ClearPointer();
        }
        Keyboard->setVisible(down);
    });
    Edit1->installEventFilter(this);
    Edit3->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, &TFrmSalva::Edit1Changed);
    connect(Edit1, &TNivloEdit::KeyReleased, this, &TFrmSalva::Edit1KeyUp);
    connect(Edit1, &TNivloEdit::EnterPressed, this, &TFrmSalva::Edit1Enter);
    connect(Edit3, &TNivloEdit::EnterPressed, this, &TFrmSalva::Edit3Enter);
    // FitLayout() measures label texts, so the texts have to be in place first.
    ApplyTexts();
    FitLayout();
}

TFrmSalva::~TFrmSalva()
{
    // Focus moves while the dialog's children go; the filter must not see them.
    Edit1->removeEventFilter(this);
    Edit3->removeEventFilter(this);
}

// Works in two passes: a first fit gives the upper part its real geometry, then that part grows by
// whatever the keyboard still lacks. For example, with a keyboard 300 high, a bottom edge at 250
// and a spacing of 8, missing is 300 - 250 - 4 = 46. The upper part becomes 46 higher and a second
// fit applies it.
void TFrmSalva::FitLayout()
{
    // The label column is as wide inside the dictionary group as outside it, so that the meter, the
    // combo box and the radio buttons start at one edge.
    int labels = 0;
    for (const QLabel* label : {Label3, Label9, Label4})
        labels = std::max(labels, label->fontMetrics().horizontalAdvance(label->text()));
    const QWidget* box = Cbx3->parentWidget();
    m_dictionaryRows->setHorizontalSpacing(kDialogSpacing);
    m_dictionaryRows->setColumnMinimumWidth(0, labels);
    // Label4 stands outside the group box, so it must also make up for the box's own left margin
    // and that of the layout inside it.
    Label4->setMinimumWidth(labels + box->contentsMargins().left() + m_dictionaryRows->contentsMargins().left());

    // The keyboard covers the dialog from its top edge to the key fields: that part holds it whole.
    const QSize keyboard = Keyboard->sizeHint();
    const QSize least(std::max(kWidth, keyboard.width()), kHeight);
    // Removes the minimum left by an earlier call; otherwise the dialog could not become smaller
    // again after a change of texts.
    m_upper->setMinimumHeight(0);
    fitDialogSize(this, least);
    const int missing = keyboard.height() - m_upper->geometry().bottom() - kDialogSpacing / 2;
    if (missing > 0) {
        m_upper->setMinimumHeight(m_upper->height() + missing);
        fitDialogSize(this, least);
    }
    // No layout resizes a visible keyboard, so it has to be placed again after the dialog's size
    // has changed.
    if (Keyboard->isVisible())
        PlaceKeyboard();
}

// QRect::bottom() is the last row inside the rectangle, hence the + 1 to turn it into a height.
// The half spacing is the same one FitLayout() counts in.
void TFrmSalva::PlaceKeyboard()
{
    Keyboard->setGeometry(0, 0, width(), m_upper->geometry().bottom() + 1 + kDialogSpacing / 2);
}

// Counts 8 bits for each different byte, however often it occurs: "aab" has two, which gives "16
// Bit Key ". An empty key gives an empty caption.
QString TFrmSalva::BitKeyCaption(std::string_view key)
{
    if (key.empty())
        return {};
    // Counted in a table on the stack, wiped after: the nodes of a set would leave the key's
    // characters in freed memory.
    std::array<bool, 256> seen{};
    int distinct = 0;
    for (char c : key) {
        // A plain char may be negative, so without the cast a byte above 127 could index before
        // the start of the table.
        bool& known = seen[static_cast<unsigned char>(c)];
        distinct += known ? 0 : 1;
        known = true;
    }
    secureWipe(seen.data(), seen.size());
    return QStringLiteral("%1 Bit Key ").arg(8 * distinct);
}

// The mode is set before exec() because FormShow() picks the texts by it. Clearing m_result first
// means that a dialog closed without Ok returns nothing rather than an earlier key.
std::optional<SecureString> TFrmSalva::AskMasterKey(Mode mode)
{
    m_mode = mode;
    m_result.reset();
    exec();
    m_mode = Mode::NewCard;
    auto result = std::move(m_result);
    // A moved-from optional still counts as holding a value, so it is emptied explicitly.
    m_result.reset();
    return result;
}

// Returning true withholds the focus event from Edit3 when the key does not yet allow
// verification. All other events go on to the base class, as does the focus event of Edit1.
bool TFrmSalva::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == Edit1)
            Edit1Focused();
        else if (watched == Edit3 && !Edit3Focused())
            return true;
    }
    return TDialogBase::eventFilter(watched, event);
}

void TFrmSalva::Edit1Focused()
{
    // The keyboard types into the field the user was last in.
    m_verifyActive = false;
    enterSecretField(Edit1, m_host.language);
}

bool TFrmSalva::Edit3Focused()
{
    // The key comes first: the verification field takes no focus while the key is too short.
    if (!enterVerificationField(Edit1, Edit3, kMinimumLength, m_host.language))
        return false;
    m_verifyActive = true;
    return true;
}

void TFrmSalva::ApplyTexts()
{
    ApplyTextTable(m_mode == Mode::Change ? std::span<const WindowText>(kChangeTexts) : kNewCardTexts);
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    // This caption has no row in the text tables; it is shown in Italian and left empty in any
    // other language.
    Lab_brut->setText(Language().isItalian() ? QStringLiteral("Anti Brute Force Attack") : QString());
}

// Unchecking SbVirt hides a keyboard still open. The dialog's and the keyboard's texts are set
// before FitLayout(), which measures both. The options come last and set the dictionary, the
// masking and the icon for this showing.
void TFrmSalva::FormShow()
{
    BeginModal();
    ClearKeyFields();
    SbVirt->setChecked(false);
    m_verifyActive = false;
    ApplyTexts();
    Keyboard->ApplyTexts(m_host.language);
    FitLayout();
    LoadMasterKeyOptions();
}

// The masking choice is saved, but the radio buttons go back to the active dictionary and a
// dictionary picked in Cbx3 is not stored: the next showing reads it from the options again.
void TFrmSalva::FormHide()
{
    SaveMasterKeyOptions();
    hideFieldBalloon();
    EndModal();
    SbVirt->setChecked(false);
    Rb1->setChecked(true);
    Cbx3->setEnabled(true);
    // Nothing typed survives a showing.
    Edit1->Wipe();
    Edit3->Wipe();
    clearMeter(Pb1);
}

// The focus ends in Edit1 because Edit3 refuses it while the key is too short.
void TFrmSalva::ClearKeyFields()
{
    Edit1->Clear();
    Edit3->Clear();
    clearMeter(Pb1);
    Edit1->setFocus();
}

void TFrmSalva::LoadMasterKeyOptions()
{
    (void)m_host.options.load();
    // Sets the ordinary icon first, so that a showing with the option off does not keep the icon
    // of an earlier one with it on.
    Image3->setPixmap(icons::small(60).pixmap(16, 16));
    // The combo box has the indexes 0 to 2; a stored 7 becomes 2 and a stored -1 becomes 0.
    Cbx3->setCurrentIndex(std::clamp(readOptionNumber(m_host.options, Option::PasswordDictionary), 0, 2));
    const bool control = readOptionFlag(m_host.options, Option::NivloControl);
    Cb1->setEnabled(control);
    if (readOptionFlag(m_host.options, Option::AntiBruteForceCard))
        Image3->setPixmap(icons::small(48).pixmap(16, 16));
    // The saved choice counts only while the control option is on; with it off, both fields show
    // plain text. Cb1Click() does not run on setChecked(), so the fields are switched here as
    // well.
    const bool masked = control && readOptionFlag(m_host.options, Option::SaveNivlo);
    Cb1->setChecked(masked);
    Edit1->SetMasked(masked);
    Edit3->SetMasked(masked);
}

// Stores the box as it stands, enabled or not, and writes the file only when the flag was
// replaced.
void TFrmSalva::SaveMasterKeyOptions()
{
    if (writeOptionFlag(m_host.options, Option::SaveNivlo, Cb1->isChecked()))
        (void)m_host.options.save();
}

// Both fields change together. The focus goes to Edit3 when both hold text and otherwise to Edit1,
// with the cursor at the end and nothing selected, so that the next character is appended.
void TFrmSalva::Cb1Click()
{
    Edit1->SetMasked(Cb1->isChecked());
    Edit3->SetMasked(Cb1->isChecked());
    TNivloEdit* focus = (Edit1->Length() > 0 && Edit3->Length() > 0) ? Edit3 : Edit1;
    focus->setFocus();
    focus->end(false);
}

// Runs at each change of the text and moves the position alone: 12 characters give 12, and 100 or
// more give 100. The caption is left to Edit1KeyUp().
void TFrmSalva::Edit1Changed()
{
    if (Edit1->Length() == 0) {
        clearMeter(Pb1);
        return;
    }
    Pb1->setValue(std::min(100, Edit1->Length()));
}

// An emptied key also empties its confirmation, which would have nothing left to confirm.
void TFrmSalva::Edit1KeyUp()
{
    if (Edit1->Length() == 0) {
        Edit3->Clear();
        return;
    }
    ShowKeyStrength(Edit1->PlainText());
}

// The host's function rates the key if there is one; otherwise the caption comes from
// BitKeyCaption(). The position is set afterwards, so it shows the length whatever the host's
// function did to it.
void TFrmSalva::ShowKeyStrength(const SecureString& key)
{
    if (m_host.showMasterKeyStrength)
        m_host.showMasterKeyStrength(Pb1, key.view(), Edit1->Length());
    else
        Pb1->setFormat(BitKeyCaption(key.view()));
    Pb1->setValue(std::min(100, Edit1->Length()));
}

// Enter moves on to the confirmation once the key is long enough; before that the focus stays
// where it is.
void TFrmSalva::Edit1Enter()
{
    if (Edit1->Length() >= kMinimumLength)
        Edit3->setFocus();
}

// Enter in an empty confirmation is ignored, and a mismatch is reported here. A match goes to
// SbOkClick(), which repeats these checks and adds the one for length.
void TFrmSalva::Edit3Enter()
{
    if (Edit3->Length() == 0)
        return;
    if (Edit1->PlainText() != Edit3->PlainText()) {
        m_host.messages.ShowMsgConfirmationMismatch();
        return;
    }
    SbOkClick();
}

// The checks run from the key to the confirmation, then compare the two, and test the length last.
// "abc" typed twice passes the comparison but stops at the length, leaving the dialog open.
void TFrmSalva::SbOkClick()
{
    if (Edit1->Length() == 0) {
        m_host.messages.ShowMsgPasswordRequired();
        Edit1->setFocus();
        return;
    }
    if (Edit3->Length() == 0) {
        m_host.messages.ShowMsgPasswordRequired();
        Edit3->setFocus();
        return;
    }
    const SecureString key = Edit1->PlainText();
    if (key != Edit3->PlainText()) {
        m_host.messages.ShowMsgConfirmationMismatch();
        Edit3->setFocus();
        return;
    }
    if (Edit1->Length() < kMinimumLength)
        return; // the label says "Min 5"
    // The result has to be made before accept(), since hiding the dialog wipes both fields and
    // AskMasterKey() collects m_result as soon as exec() returns.
    m_result = MakeMasterString(key.view());
    accept();
}

} // namespace tarvonel
