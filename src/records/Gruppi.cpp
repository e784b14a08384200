/*
 * Asks for a group's name and icon in a modal window and hands the answer back without changing
 * the card. AskGroup copies what the window needs from the card into members, runs exec, and
 * returns what SbOkClick left in m_result. FormShow turns those members into the field's text and
 * the icon button's picture, so they have to be set before the window opens. Lab_Ico holds the
 * icon number handed back, while m_iconChosen decides whether the button shows that icon or the
 * neutral picture.
 */
#include "Gruppi.h"

#include "ui/WindowParts.h"
#include "GroupOperations.h"
#include "Icone.h"
#include "RecordFieldValidator.h"
#include "card/CardData.h"
#include "platform/Cp1252.h"
#include "ui/FieldBalloon.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvonel {

namespace {

// The picture SbIco shows until an icon is chosen for a new group.
constexpr int kNoIconPicture = 104;

// The least size of the window; a larger font or a longer translation makes it larger.
constexpr int kWidth = 420;
constexpr int kHeight = 300;

QToolButton* toolButton(QWidget* parent, const char* name, const QIcon& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(28, 26);
    return b;
}

using P = TextProperty;
using F = LanguageTextForm;

// The texts of each mode, in the order of TFrmGruppi::Mode.
constexpr WindowText kModeTexts[3][4] = {
    {
        {nullptr, 187, "Crea nuovo gruppo...", P::WindowTitle, F::Ellipsis},
        {"Label20", 186, "Crea gruppo"},
        {"Label21", 187, "Crea un nuovo gruppo"},
        {"Label1", 188, "Digitare nominativo per questo gruppo"},
    },
    {
        {nullptr, 190, "Crea nuovo sottogruppo...", P::WindowTitle, F::Ellipsis},
        {"Label20", 189, "Crea sottogruppo"},
        {"Label21", 190, "Crea un nuovo sottogruppo"},
        {"Label1", 191, "Digitare nominativo per questo sottogruppo"},
    },
    {
        {nullptr, 422, "Modifica gruppo...", P::WindowTitle, F::Ellipsis},
        {"Label20", 192, "Modifica nominativo"},
        {"Label21", 193, "Modifica nominativo al gruppo"},
        {"Label1", 194, "Digitare nominativo per questo gruppo"},
    },
};

constexpr WindowText kTexts[] = {
    {"Label2", 421, "Opzioni d'inserimento:"},
    {"Label3", 423, "Associa icona:", P::Caption, F::Colon},
    {"Label4", 424, "Nominativo in archivio"},
    {"Label5", 425,
     "Il pulsante di ricerca controlla se il nominativo digitato è già presente tra i gruppi della scheda attiva."},
    {"SbIco", 426, "Associa icona|Consente di associare una icona al nuovo gruppo o sottogruppo", P::Hint},
    {"SbVedi", 427, "Cerca nominativo|Consente la ricerca del nominativo nella scheda attiva", P::Hint},
};

} // namespace

// The shared rule may rewrite input in place, so the capital is applied to what that rule leaves.
// The state returned is the shared rule's own: a capital that cannot be encoded never refuses the
// edit. For example "rossi" becomes "Rossi", while a leading "µ" stays, because its capital is a
// Greek letter outside Windows-1252. One character replaces one character, so pos stays valid.
QValidator::State GroupNameValidator::validate(QString& input, int& pos) const
{
    // The record fields' rule, then the capital.
    const State state = RecordFieldValidator().validate(input, pos);
    if (state == Acceptable && !input.isEmpty()) {
        const QChar capital = input.at(0).toUpper();
        if (cp1252::canEncode(capital))
            input[0] = capital;
    }
    return state;
}

// The base is built before the members, so it reads host before host is moved into m_host. The
// default picker captures this and looks into m_host when the icon button is pressed, not here.
TFrmGruppi::TFrmGruppi(CardDialogHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host)),
      m_pickIcon([this](QWidget* over) { return TFrmIcone::Pick(m_host.language, m_host.showHelp, over); })
{
    setObjectName(QStringLiteral("FrmGruppi"));

    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);

    Label1 = makeLabel(this, "Label1");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The field is the validator's parent and so its owner: setValidator itself takes no
    // ownership, which lets FormShow detach the validator for a moment without losing it.
    Edit1->setValidator(new GroupNameValidator(Edit1));
    Edit1->installEventFilter(this);
    EmptyOnEscape(Edit1);

    auto* options = new QGroupBox(this);
    options->setObjectName(QStringLiteral("GroupBox1"));
    Label2 = makeLabel(options, "Label2");
    Label3 = makeLabel(options, "Label3");
    SbIco = toolButton(options, "SbIco", icons::small(kNoIconPicture));
    Label4 = makeLabel(options, "Label4");
    SbVedi = toolButton(options, "SbVedi", icons::named("edit-find"));
    Label5 = makeLabel(options, "Label5");
    Label5->setWordWrap(true);
    auto* optionsLayout = new QGridLayout(options);
    optionsLayout->addWidget(Label2, 0, 0, 1, 3);
    optionsLayout->addWidget(Label3, 1, 0);
    optionsLayout->addWidget(SbIco, 1, 1);
    optionsLayout->addWidget(Label4, 2, 0);
    optionsLayout->addWidget(SbVedi, 2, 1);
    optionsLayout->addWidget(Label5, 3, 0, 1, 3);
    // The third column takes the spare width, which keeps the two buttons next to their labels.
    optionsLayout->setColumnStretch(2, 1);

    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    QBoxLayout* content = makeDialogLayout(this, header);
    auto* name = new QVBoxLayout;
    name->setSpacing(4);
    name->addWidget(Label1);
    name->addWidget(Edit1);
    content->addLayout(name);
    content->addWidget(options);
    content->addStretch(1);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}));

    connect(SbOk, &QPushButton::clicked, this, &TFrmGruppi::SbOkClick);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(HelpContext(m_mode)); });
    connect(SbVedi, &QToolButton::clicked, this, &TFrmGruppi::SbVediClick);
    connect(SbIco, &QToolButton::clicked, this, &TFrmGruppi::SbIcoClick);
    // Texts go in before the size is fitted, because their length decides how much room the window
    // needs.
    ApplyTexts();
    fitDialogSize(this, QSize(kWidth, kHeight));
}

TFrmGruppi::~TFrmGruppi() = default;

// A group index outside the tree is not an error: a rename then starts with an empty name and the
// default icon. For the two modes that create a group the index has no effect.
std::optional<TFrmGruppi::Choice> TFrmGruppi::AskGroup(Mode mode, const CardData& card, int group)
{
    m_mode = mode;
    // Cleared before the window opens, so that closing it without "&Ok" yields nothing even when
    // the same object has answered before.
    m_result.reset();
    m_groupNames.clear();
    for (const GroupNode& node : card.Tw2)
        m_groupNames.append(node.text);
    const bool known = group >= 0 && group < card.GroupCount();
    m_oldName.clear();
    m_startIcon = CardData::kDefaultGroupIcon;
    if (mode == Mode::Rename && known) {
        m_oldName = card.Tw2[static_cast<std::size_t>(group)].text;
        // ListBox11 runs parallel to Tw2 by index but may be shorter; a group without an entry
        // keeps the default icon set above.
        if (static_cast<std::size_t>(group) < card.ListBox11.size())
            m_startIcon = card.ListBox11[static_cast<std::size_t>(group)];
    }
    exec();
    std::optional<Choice> result = std::move(m_result);
    // Moving from an optional leaves it engaged with an emptied value, so it has to be reset as
    // well.
    m_result.reset();
    return result;
}

void TFrmGruppi::ApplyTexts()
{
    // The mode's number is the row index: Rename is 2 and takes the third row, "Modifica
    // gruppo...". Reordering either the enum or the table breaks this.
    ApplyTextTable(kModeTexts[static_cast<int>(m_mode)]);
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
}

// Lab_Ico gets the starting icon in each mode, but a new group shows the neutral picture until one
// is picked. Pressing "&Ok" without picking therefore returns the default icon, not the picture on
// the button.
void TFrmGruppi::FormShow()
{
    BeginModal();
    ApplyTexts();
    fitDialogSize(this, QSize(kWidth, kHeight));
    Lab_Ico = m_startIcon;
    m_iconChosen = m_mode == Mode::Rename;
    // A rename starts from the group's name as it is: the capital-letter rule is for what is typed.
    const QValidator* validator = Edit1->validator();
    // setText runs the validator too, so with it attached a group called "rossi" would open as
    // "Rossi" and be renamed by a plain "&Ok". Once it is back, the first edit anywhere in the
    // text checks the whole text and applies the capital.
    Edit1->setValidator(nullptr);
    Edit1->setText(m_mode == Mode::Rename ? m_oldName : QString());
    Edit1->setValidator(validator);
    ShowIcon();
    SbOk->setEnabled(true);
    Edit1->setFocus();
    // Called directly because setFocus sends no FocusIn event when the field already has the
    // focus.
    Edit1Enter();
}

// Clearing the field here loses nothing, since SbOkClick has already copied the name into
// m_result.
void TFrmGruppi::FormHide()
{
    EndModal();
    hideFieldBalloon();
    Edit1->clear();
}

void TFrmGruppi::ShowIcon()
{
    SbIco->setIcon(icons::small(m_iconChosen ? Lab_Ico : kNoIconPicture));
}

void TFrmGruppi::Edit1Enter()
{
    const QString title = Text(122, QStringLiteral("Premere Esc per annullare la digitazione"));
    const QString hint = Text(428, QStringLiteral("Digitare il nominativo seguito dal tasto Invio"));
    showFieldBalloon(Edit1, title, hint);
}

// Emptiness is tested on what groupName returns, not on the raw text, so the name handed back is
// never empty. A refused name leaves the window open with the focus in the field.
void TFrmGruppi::SbOkClick()
{
    const QString name = groupName(Edit1->text());
    if (name.isEmpty()) {
        m_host.messages.ShowMsgValueRequired();
        Edit1->setFocus();
        return;
    }
    // Set before accept, because AskGroup reads it as soon as exec returns.
    m_result = Choice{name, Lab_Ico};
    accept();
}

// Says nothing when the name is free or the field is empty. The comparison is exact, so "Casa" and
// "casa" are different names. The list was copied when the window opened and, in a rename,
// includes the group's own name.
void TFrmGruppi::SbVediClick()
{
    const QString name = groupName(Edit1->text());
    if (name.isEmpty())
        return;
    // Equal names are allowed: the search only tells, once, that the name is in use.
    if (m_groupNames.contains(name, Qt::CaseSensitive))
        m_host.messages.ShowMsgGroupExists();
}

void TFrmGruppi::SbIcoClick()
{
    // SetIconPicker may have stored an empty function, and calling one would throw.
    if (!m_pickIcon)
        return;
    const std::optional<int> icon = m_pickIcon(this);
    // A replaced picker can return any number, so the range is checked here. A refused or
    // cancelled choice keeps the previous icon.
    if (!icon || *icon < 0 || *icon >= CardData::kGroupIconCount)
        return;
    Lab_Ico = *icon;
    m_iconChosen = true;
    ShowIcon();
}

// Return in an empty field opens the icon picker; with text in the field it confirms. A FocusIn
// goes on to the base after the balloon is shown, so the field still handles it.
bool TFrmGruppi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1) {
        if (event->type() == QEvent::FocusIn) {
            Edit1Enter();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (Edit1->text().isEmpty())
                    SbIcoClick();
                else
                    SbOkClick();
                // The key stops here; passed on, it could also press the dialog's default button
                // and act twice.
                return true;
            }
        }
    }
    return TDialogBase::eventFilter(watched, event);
}

} // namespace tarvonel
