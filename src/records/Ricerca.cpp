/*
 * Builds the search window and turns its controls into a SearchQuery that RecordSearch runs
 * against the card. FormShow fills the controls from the options file and FormHide writes them
 * back; both walk kSearchOptions by index, so the order of that array ties the two together. The
 * Ok button and the Enter key in Edit1 end in SbOkClick, which searches, lets the host show the
 * result and closes the window when something was found. Scope and group box depend on each other:
 * choosing Rb1 takes Cb7 away, choosing Rb2 gives it back.
 */
#include "Ricerca.h"

#include "SearchFieldBalloon.h"
#include "appdata/LanguageTable.h"
#include "appdata/OptionLines.h"
#include "card/CardData.h"
#include "ui/FieldBalloon.h"
#include "ui/LanguageMap.h"
#include "ui/WindowParts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace tarvonel {

namespace {

// The least size of the window; a larger font or a longer translation makes it larger.
constexpr int kWidth = 440;
// Zero asks for no least height, so the contents alone decide how tall the window becomes.
constexpr int kHeight = 0;

// Options lines 12 to 20, one control each, in the order of SearchControls().
constexpr std::array<Option, 9> kSearchOptions = {
    Option::FindGroup,    Option::FindCard,     Option::FindCaseSensitive,
    Option::FindIdentity, Option::FindWebSite,  Option::FindUsername,
    Option::FindPassword, Option::FindDateTime, Option::FindPasswordGroup,
};

using P = TextProperty;
using F = LanguageTextForm;

// The table gives these texts without their trailing "..." or ":".
constexpr WindowText kTexts[] = {
    {nullptr, 574, "Trova password...", P::WindowTitle, F::Ellipsis},
    {"Label20", 575, "Ricerca password"},
    {"Label21", 576, "Trova password in archivio"},
    {"Label1", 577, "Digitare il valore  da ricercare:", P::Caption, F::Colon},
    {"Cb5", 578, "Ignora maiuscole"},
    {"GroupBox1", 579, "Opzioni di ricerca:", P::Caption, F::Colon},
    {"Rb1", 580, "Questo gruppo"},
    {"Rb2", 581, "Nella scheda"},
    {"Cb7", 582, "Gruppo password"},
    {"GroupBox2", 583, "Campi di ricerca:", P::Caption, F::Colon},
    {"Cb1", 584, "Identificativo"},
    {"Cb2", 585, "Sito web"},
    {"Cb3", 586, "Username"},
    {"Cb4", 587, "Password"},
    {"Cb6", 588, "Data e ora"},
    {"Label2", 589,
     "Per avviare la ricerca è sufficiente\n"
     "un solo carttere. Selezionare tutti i\n"
     "campi disponibili per effettuare una\n"
     "ricerca molto precisa. Quanto più\n"
     "è elevato il numero di caratteri tanto\n"
     "più la ricerca diviene precisa!"},
};

// The object name given here is the one by which the control's row in kTexts refers to it, so the
// two must be changed together.
QCheckBox* checkBox(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QRadioButton* radioButton(QWidget* parent, const char* name)
{
    auto* button = new QRadioButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// The base reads `host` before it is moved into m_host. From then on `host` is spent, so m_search
// is built from m_host, which must stay declared before it in the class.
TFrmRicerca::TFrmRicerca(SearchWindowHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host)),
      m_search(m_host.card, {m_host.keys, m_host.language, m_host.messages, m_host.clipboardCountdownRunning})
{
    setObjectName(QStringLiteral("FrmRicerca"));
    (void)m_host.options.ensureExists();

    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);

    Label1 = makeLabel(this, "Label1");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The filter sees focus and Enter before the field does; eventFilter() relies on it for the
    // balloon and for starting the search.
    Edit1->installEventFilter(this);
    EmptyOnEscape(Edit1);
    Cb5 = checkBox(this, "Cb5");

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // Both radio buttons share GroupBox1 as parent, which is what makes Qt treat them as one
    // exclusive pair.
    Rb1 = radioButton(GroupBox1, "Rb1");
    Rb2 = radioButton(GroupBox1, "Rb2");
    Cb7 = checkBox(GroupBox1, "Cb7");
    auto* scope = new QVBoxLayout(GroupBox1);
    scope->addWidget(Rb1);
    scope->addWidget(Rb2);
    scope->addWidget(Cb7);
    scope->addStretch(1);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Cb1 = checkBox(GroupBox2, "Cb1");
    Cb2 = checkBox(GroupBox2, "Cb2");
    Cb3 = checkBox(GroupBox2, "Cb3");
    Cb4 = checkBox(GroupBox2, "Cb4");
    Cb6 = checkBox(GroupBox2, "Cb6");
    auto* fields = new QVBoxLayout(GroupBox2);
    for (QCheckBox* box : {Cb1, Cb2, Cb3, Cb4, Cb6})
        fields->addWidget(box);
    fields->addStretch(1);

    Label2 = makeLabel(this, "Label2");
    Label2->setWordWrap(true);
    Label2->setFrameShape(QFrame::StyledPanel);
    Label2->setMargin(6);

    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    QBoxLayout* content = makeDialogLayout(this, header);
    auto* prompt = new QVBoxLayout;
    prompt->setSpacing(4);
    prompt->addWidget(Label1);
    prompt->addWidget(Edit1);
    prompt->addWidget(Cb5);
    content->addLayout(prompt);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(kDialogSpacing);
    boxes->addWidget(GroupBox1, 1);
    boxes->addWidget(GroupBox2, 1);
    content->addLayout(boxes);
    content->addWidget(Label2);
    content->addStretch(1);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}));

    connect(SbOk, &QPushButton::clicked, this, &TFrmRicerca::SbOkClick);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });
    // The handlers hang on clicked, which setChecked() does not emit. LoadSearchOptions can
    // therefore set the controls without Rb1Click clearing Cb7 or the focus jumping about.
    connect(Rb1, &QRadioButton::clicked, this, &TFrmRicerca::Rb1Click);
    connect(Rb2, &QRadioButton::clicked, this, &TFrmRicerca::Rb2Click);
    connect(Cb5, &QCheckBox::clicked, this, &TFrmRicerca::Cb5Click);
    for (QCheckBox* box : {Cb1, Cb2, Cb3, Cb4, Cb6, Cb7})
        connect(box, &QCheckBox::clicked, this, &TFrmRicerca::Cb1Click);
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    fitDialogSize(this, QSize(kWidth, kHeight));
}

TFrmRicerca::~TFrmRicerca() = default;

// The texts go in before the size is fitted, since their widths decide it. Focus comes last: it
// reaches Edit1 through the event filter, which opens the field's balloon.
void TFrmRicerca::FormShow()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    BeginModal();
    LoadSearchOptions();
    fitDialogSize(this, QSize(kWidth, kHeight));
    Edit1->setFocus();
}

// Saves the choices here rather than in SbOkClick, so storing them does not depend on a search
// having run. The search text is not among the options and is dropped.
void TFrmRicerca::FormHide()
{
    EndModal();
    SaveSearchOptions();
    hideFieldBalloon();
    Edit1->clear();
}

void TFrmRicerca::LoadSearchOptions()
{
    OptionsFile& options = m_host.options;
    (void)options.load();
    // Slot i holds the flag of kSearchOptions[i]; the fixed indexes below count on that order, for
    // example on[2] for the case box and on[8] for the group box.
    std::array<bool, kSearchOptions.size()> on{};
    for (std::size_t i = 0; i < kSearchOptions.size(); ++i)
        on[i] = readOptionFlag(options, kSearchOptions[i]);

    // Both scopes may be off (nothing then matches); with both on, "Nella scheda", read last, wins.
    Rb1->setAutoExclusive(false);
    Rb2->setAutoExclusive(false);
    // A checked auto-exclusive button ignores setChecked(false), hence the switch-off around these
    // two calls. Stored flags 1 and 1 give Rb1 off and Rb2 on; 0 and 0 leave both off.
    Rb1->setChecked(on[0] && !on[1]);
    Rb2->setChecked(on[1]);
    Rb1->setAutoExclusive(true);
    Rb2->setAutoExclusive(true);
    Cb5->setChecked(on[2]);
    Cb1->setChecked(on[3]);
    Cb2->setChecked(on[4]);
    Cb3->setChecked(on[5]);
    Cb4->setChecked(on[6]);
    Cb6->setChecked(on[7]);
    // Line 12 ("Questo gruppo") keeps "Gruppo password" disabled, though its own line may check it; so it
    // does when line 13 chooses "Nella scheda" too.
    Cb7->setEnabled(!on[0]);
    Cb7->setChecked(on[8]);
}

void TFrmRicerca::SaveSearchOptions()
{
    // Must follow the order of kSearchOptions. The array type fixes the number of controls but not
    // their order, so a swapped pair would compile and store each flag under the other's option.
    const std::array<const QAbstractButton*, kSearchOptions.size()> controls = {Rb1, Rb2, Cb5, Cb1, Cb2,
                                                                                Cb3, Cb4, Cb6, Cb7};
    OptionsFile& options = m_host.options;
    bool replaced = false;
    // The |= evaluates the write for every option; a short-circuiting || would skip the remaining
    // writes after the first change. The file is saved once, and not at all when no flag was
    // replaced.
    for (std::size_t i = 0; i < kSearchOptions.size(); ++i)
        replaced |= writeOptionFlag(options, kSearchOptions[i], controls[i]->isChecked());
    if (replaced)
        (void)options.save();
}

// Reads the controls as they stand, without trimming the text or looking at whether a box is
// enabled.
SearchQuery TFrmRicerca::Query() const
{
    SearchQuery query;
    query.text = Edit1->text();
    query.mode = Cb5->isChecked() ? FindCase::Ignore : FindCase::Observe;
    // With neither radio button checked, a state LoadSearchOptions can produce, the scope is None.
    query.scope = Rb2->isChecked()   ? SearchScope::WholeCard
                  : Rb1->isChecked() ? SearchScope::ThisGroup
                                     : SearchScope::None;
    query.fields.IDENTIFICATIVO = Cb1->isChecked();
    query.fields.URL = Cb2->isChecked();
    query.fields.USER_NAME = Cb3->isChecked();
    query.fields.PASSWORD = Cb4->isChecked();
    query.fields.DATA = Cb6->isChecked();
    query.fields.GRUPPI = Cb7->isChecked();
    return query;
}

// Without a search text the method ends after the host's refresh and the window stays open. A
// search that ran also reapplies the language; a hit then closes the window, while any other
// outcome returns the focus to the text for another try.
void TFrmRicerca::SbOkClick()
{
    const RecordSearch::Outcome outcome = m_search.WindowSearch(Query());
    m_host.showSearchResult();
    if (outcome == RecordSearch::Outcome::NoText)
        return;
    m_host.applyLanguage();
    if (outcome == RecordSearch::Outcome::Found)
        accept();
    else
        Edit1->setFocus();
}

void TFrmRicerca::Edit1Enter()
{
    showSearchFieldBalloon(Edit1, m_host.language);
}

// Clears the mark as well as disabling the box, because Query() and SaveSearchOptions() look at
// the mark alone.
void TFrmRicerca::DisableGroupField()
{
    Cb7->setChecked(false);
    Cb7->setEnabled(false);
}

void TFrmRicerca::Rb1Click()
{
    DisableGroupField();
    Edit1->setFocus();
}

// Only enables the box; a mark that Rb1Click removed does not come back.
void TFrmRicerca::Rb2Click()
{
    Cb7->setEnabled(true);
    Edit1->setFocus();
}

// With Rb1 chosen this also clears a Cb7 that was loaded from the options as checked but disabled.
void TFrmRicerca::Cb5Click()
{
    if (Rb1->isChecked())
        DisableGroupField();
    Edit1->setFocus();
}

// Shared by the five field boxes and Cb7: the focus returns to the text so that typing can go on
// after each choice.
void TFrmRicerca::Cb1Click()
{
    Edit1->setFocus();
}

// A focus event is passed on after the balloon is shown, so the field still takes the focus.
// Return and the keypad's Enter are consumed, which keeps the dialog from acting on the same key
// press again.
bool TFrmRicerca::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1) {
        if (event->type() == QEvent::FocusIn) {
            Edit1Enter();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                SbOkClick();
                return true;
            }
        }
    }
    return TDialogBase::eventFilter(watched, event);
}

} // namespace tarvonel
