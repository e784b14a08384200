#include "Ricerca.h"

#include "SearchFieldBalloon.h"
#include "card/CardData.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "appdata/OptionsFile.h"
#include "ui/WindowParts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolTip>
#include <QVBoxLayout>

#include <array>

namespace tarvonel {

namespace {

// The least size of the window; a larger font or a longer translation makes it larger.
constexpr int kWidth = 440;
constexpr int kHeight = 0;

// Options lines 12 to 20, one control each, in the order of SearchControls(). Lines 19 and 20 are
// written with two blanks before "=", as the options file has always held them.
struct SearchOption
{
    int line;
    const char* key;
    bool byDefault;
    const char* written; // the line up to its value
};

constexpr std::array<SearchOption, 9> kSearchOptions = {{
    {12, "TarvoFindGroupActive", true, "TarvoFindGroupActive = "},
    {13, "TarvoFindCardActive", false, "TarvoFindCardActive = "},
    {14, "TarvoFindCaseSensitive", false, "TarvoFindCaseSensitive = "},
    {15, "TarvoFindIdentityPassword", false, "TarvoFindIdentityPassword = "},
    {16, "TarvoFindWebSiteOpen", false, "TarvoFindWebSiteOpen = "},
    {17, "TarvoFindUsernamePassword", false, "TarvoFindUsernamePassword = "},
    {18, "TarvoFindPassword", false, "TarvoFindPassword = "},
    {19, "TarvoFindDateTime", false, "TarvoFindDateTime  = "},
    {20, "TarvoFindPasswordGroup", false, "TarvoFindPasswordGroup  = "},
}};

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

TFrmRicerca::TFrmRicerca(SearchWindowHost host, QWidget* parent)
    : QDialog(parent), m_host(std::move(host)),
      m_search(m_host.card, {m_host.keys, m_host.language, m_host.messages, m_host.clipboardCountdownRunning})
{
    setObjectName(QStringLiteral("FrmRicerca"));
    (void)m_host.options.ensureExists();

    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);

    Label1 = makeLabel(this, "Label1");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);
    Cb5 = checkBox(this, "Cb5");

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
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
    connect(SbHelp, &QPushButton::clicked, this, [this] { m_host.showHelp(kHelpContext); });
    connect(Rb1, &QRadioButton::clicked, this, &TFrmRicerca::Rb1Click);
    connect(Rb2, &QRadioButton::clicked, this, &TFrmRicerca::Rb2Click);
    connect(Cb5, &QCheckBox::clicked, this, &TFrmRicerca::Cb5Click);
    for (QCheckBox* box : {Cb1, Cb2, Cb3, Cb4, Cb6, Cb7})
        connect(box, &QCheckBox::clicked, this, &TFrmRicerca::Cb1Click);
    applyTexts();
    fitDialogSize(this, QSize(kWidth, kHeight));
}

TFrmRicerca::~TFrmRicerca() = default;

QString TFrmRicerca::text(int index, const QString& italian) const
{
    return m_host.language.text(index, italian);
}

void TFrmRicerca::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrmRicerca::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        FormHide();
    QDialog::hideEvent(event);
}

void TFrmRicerca::applyTexts()
{
    // The texts that the table gives without their trailing "..." or ":".
    setWindowTitle(text(574, QStringLiteral("Trova password")) + QStringLiteral("..."));
    Label20->setText(text(575, QStringLiteral("Ricerca password")));
    Label21->setText(text(576, QStringLiteral("Trova password in archivio")));
    Label1->setText(text(577, QStringLiteral("Digitare il valore  da ricercare")) + QLatin1Char(':'));
    Cb5->setText(text(578, QStringLiteral("Ignora maiuscole")));
    GroupBox1->setTitle(text(579, QStringLiteral("Opzioni di ricerca")) + QLatin1Char(':'));
    Rb1->setText(text(580, QStringLiteral("Questo gruppo")));
    Rb2->setText(text(581, QStringLiteral("Nella scheda")));
    Cb7->setText(text(582, QStringLiteral("Gruppo password")));
    GroupBox2->setTitle(text(583, QStringLiteral("Campi di ricerca")) + QLatin1Char(':'));
    Cb1->setText(text(584, QStringLiteral("Identificativo")));
    Cb2->setText(text(585, QStringLiteral("Sito web")));
    Cb3->setText(text(586, QStringLiteral("Username")));
    Cb4->setText(text(587, QStringLiteral("Password")));
    Cb6->setText(text(588, QStringLiteral("Data e ora")));
    Label2->setText(text(589, QString::fromUtf8("Per avviare la ricerca è sufficiente\n"
                                                "un solo carttere. Selezionare tutti i\n"
                                                "campi disponibili per effettuare una\n"
                                                "ricerca molto precisa. Quanto più\n"
                                                "è elevato il numero di caratteri tanto\n"
                                                "più la ricerca diviene precisa!")));
    SbClose->setText(text(231, QStringLiteral("&Chiudi")));
    SbHelp->setText(text(232, QStringLiteral("&Aiuto")));
    setHint(SbClose, text(233, QStringLiteral("Chiudi|Chiude la finestra attiva")));
    setHint(SbOk, text(234, QStringLiteral("Accetta impostazioni|Accetta le nuove impostazioni e chiude la finestra")));
    setHint(SbHelp,
            text(235, QStringLiteral("Aiuto contestuale|Visualizza Tarvonel Guida in linea aiuto contestuale")));
}

void TFrmRicerca::FormShow()
{
    applyTexts();
    if (!m_modal) {
        m_modal = true;
        m_host.beginModalDialog();
    }
    LoadSearchOptions();
    fitDialogSize(this, QSize(kWidth, kHeight));
    Edit1->setFocus();
}

void TFrmRicerca::FormHide()
{
    if (m_modal) {
        m_modal = false;
        m_host.endModalDialog();
    }
    SaveSearchOptions();
    QToolTip::hideText();
    Edit1->clear();
}

void TFrmRicerca::LoadSearchOptions()
{
    OptionsFile& options = m_host.options;
    (void)options.load();
    std::array<bool, kSearchOptions.size()> on{};
    for (std::size_t i = 0; i < kSearchOptions.size(); ++i)
        on[i] = options.readBool(QString::fromLatin1(kSearchOptions[i].key), kSearchOptions[i].byDefault);

    // Both scopes may be off (nothing then matches); with both on, "Nella scheda", read last, wins.
    Rb1->setAutoExclusive(false);
    Rb2->setAutoExclusive(false);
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
    // "Questo gruppo" keeps "Gruppo password" disabled, though its own line may check it.
    Cb7->setEnabled(!Rb1->isChecked());
    Cb7->setChecked(on[8]);
}

void TFrmRicerca::SaveSearchOptions()
{
    const std::array<const QAbstractButton*, kSearchOptions.size()> controls = {Rb1, Rb2, Cb5, Cb1, Cb2,
                                                                                Cb3, Cb4, Cb6, Cb7};
    OptionsFile& options = m_host.options;
    bool replaced = false;
    for (std::size_t i = 0; i < kSearchOptions.size(); ++i) {
        const QString line = QString::fromLatin1(kSearchOptions[i].written) +
                             (controls[i]->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
        replaced |= options.replaceLine(kSearchOptions[i].line, line);
    }
    if (replaced)
        (void)options.save();
}

SearchQuery TFrmRicerca::query() const
{
    SearchQuery query;
    query.text = Edit1->text();
    query.mode = Cb5->isChecked() ? FindCase::Ignore : FindCase::Observe;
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

void TFrmRicerca::SbOkClick()
{
    const RecordSearch::Outcome outcome = m_search.WindowSearch(query());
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
    ShowSearchFieldBalloon(Edit1, m_host.language);
}

void TFrmRicerca::disableGroupField()
{
    Cb7->setChecked(false);
    Cb7->setEnabled(false);
}

void TFrmRicerca::Rb1Click()
{
    disableGroupField();
    Edit1->setFocus();
}

void TFrmRicerca::Rb2Click()
{
    Cb7->setEnabled(true);
    Edit1->setFocus();
}

void TFrmRicerca::Cb5Click()
{
    if (Rb1->isChecked())
        disableGroupField();
    Edit1->setFocus();
}

void TFrmRicerca::Cb1Click()
{
    Edit1->setFocus();
}

bool TFrmRicerca::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1) {
        if (event->type() == QEvent::FocusIn) {
            Edit1Enter();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                Edit1->clear();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                SbOkClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tarvonel
