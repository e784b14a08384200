#include "Setting.h"

#include "AntiBruteForce.h"
#include "appdata/OptionLines.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "ui/WindowParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace tarvonel {

namespace {

const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

// The parent owns the widget, so nothing here deletes it. The object name makes it reachable
// through findChild.
template <typename T> T* make(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

using P = TextProperty;
using F = LanguageTextForm;

constexpr WindowText kTexts[] = {
    {nullptr, 641, "Parametri di sicurezza...", P::WindowTitle, F::Ellipsis},
    {"Label20", 641, "Sicurezza della scheda"},
    {"Label21", 642, "Imposta algoritmo di protezione scheda"},
    {"Label4", 643, "Selezionare algoritmo:", P::Caption, F::Colon},
    {"Label1", 327, "Stringa Anti Brute Force Attack:", P::Caption, F::Colon},
    {"Label2", 645, "Rielabora stringa:"},
    {"Sbanti", 646, "Genera stringa|Genera la stringa anti Brute Force Attack", P::Hint},
};

} // namespace

QColor TFrmSetting::CipherColor(int cipher)
{
    switch (cipher) {
    case 1:
        return Qt::yellow;
    case 2:
        return Qt::red;
    default:
        return QColor(0, 0xFF, 0);
    }
}

TFrmSetting::TFrmSetting(OptionsFile& options, const LanguageTable& language, AppState& state,
                         SettingCallbacks callbacks, RandomSource& random, QWidget* parent)
    : TDialogBase(language, modalHostOf(callbacks), parent,
                  Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_options(options), m_state(state), m_callbacks(std::move(callbacks)), m_random(random)
{
    icons::ensureIconTheme();
    setObjectName(QStringLiteral("FrmSetting"));
    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    Image1 = findChild<QLabel*>(QStringLiteral("Image1"));
    Label4 = makeLabel(this, "Label4");
    Image2 = makeLabel(this, "Image2");
    CbAlg = make<QComboBox>(this, "CbAlg");
    Pb1 = make<QProgressBar>(this, "Pb1");
    Label1 = makeLabel(this, "Label1");
    Label2 = makeLabel(this, "Label2");
    Sbanti = makeButton(this, "Sbanti", 51);
    Lab_string = makeLabel(this, "Lab_string");
    Pb2 = make<QProgressBar>(this, "Pb2");
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);
    Image2->setFixedSize(32, 32);

    CbAlg->setEditable(false);
    CbAlg->addItems({QStringLiteral("AES Rijndael 128 Bit Block Cipher using 256 Bit Key"),
                     QStringLiteral("Twofish 128 Bit Block Cipher using 256 Bit Key"),
                     QStringLiteral("Blowfish 64 Bit Block Cipher using 256 Bit Key")});

    Pb1->setRange(0, 100);
    Pb1->setValue(100);
    Pb1->setTextVisible(false);
    Pb1->setFixedHeight(12);
    Pb2->setRange(0, kRegenerationSteps);
    Pb2->setValue(0);
    Pb2->setTextVisible(false);
    Pb2->setFixedHeight(12);
    // The regeneration's bar shows once a string has been made; until then its room stays empty.
    QSizePolicy keepRoom = Pb2->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    Pb2->setSizePolicy(keepRoom);
    Pb2->hide();

    Lab_string->setAutoFillBackground(true);
    QPalette stringPalette = Lab_string->palette();
    stringPalette.setColor(QPalette::Window, Qt::white);
    stringPalette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Lab_string->setPalette(stringPalette);
    Lab_string->setMargin(2);
    Lab_string->setTextInteractionFlags(Qt::NoTextInteraction);

    Sbanti->setFixedSize(28, 24);
    SbOk->setText(QStringLiteral("&Ok"));
    SetOkButton(SbOk);

    auto* cipher = new QVBoxLayout;
    cipher->setSpacing(4);
    cipher->addWidget(Label4);
    cipher->addWidget(CbAlg);
    cipher->addWidget(Pb1);
    auto* cipherRow = new QHBoxLayout;
    cipherRow->setSpacing(kDialogSpacing);
    cipherRow->addWidget(Image2, 0, Qt::AlignTop);
    cipherRow->addLayout(cipher, 1);

    auto* regenerate = new QHBoxLayout;
    regenerate->addWidget(Label2);
    regenerate->addWidget(Sbanti);
    regenerate->addStretch(1);
    auto* string = new QVBoxLayout;
    string->setSpacing(4);
    string->addWidget(Label1);
    string->addLayout(regenerate);
    string->addWidget(Lab_string);
    string->addWidget(Pb2);

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addLayout(cipherRow);
    content->addLayout(string);
    content->addStretch(1);
    content->addLayout(makeButtonRow({SbClose, SbOk, SbHelp}));

    connect(CbAlg, &QComboBox::activated, this, &TFrmSetting::CbAlgChange);
    connect(Sbanti, &QPushButton::clicked, this, &TFrmSetting::SbantiClick);
    connect(SbOk, &QPushButton::clicked, this, &TFrmSetting::SbOkClick);
    connect(SbClose, &QPushButton::clicked, this, &TFrmSetting::SbCloseClick);
    connect(SbHelp, &QPushButton::clicked, this, &TFrmSetting::SbHelpClick);

    ApplyTexts();
    ShowCipherBar(0);
    FitToTexts();
}

// The window keeps its design size unless a font or a language needs more; the string label is as
// wide as the string it shows, so a longer string widens the window rather than being cut.
void TFrmSetting::FitToTexts()
{
    const QRect text = Lab_string->fontMetrics().boundingRect(QRect(0, 0, 100000, 100), Qt::AlignLeft | Qt::AlignTop,
                                                              Lab_string->text());
    Lab_string->setMinimumWidth(text.width() + 2 * Lab_string->margin());
    // The nested layouts keep their old measures until the top layout is activated again.
    layout()->invalidate();
    layout()->activate();
    setFixedSize(sizeHint().expandedTo(QSize(464, 241)));
}

// The base class destructor can no longer reach this class's hideEvent, so the write-back is
// called here while the labels still exist. After an ordinary hide m_modal is already false and
// the call returns at once.
TFrmSetting::~TFrmSetting()
{
    // A window freed while shown still stores its string and ends the modal state.
    FormHide();
}

QString TFrmSetting::AntiBruteForceString() const
{
    return Lab_string->text();
}

void TFrmSetting::FormShow()
{
    if (ModalBegun())
        return;
    try {
        ApplyTexts();
        BeginModal();
        LoadAntiBruteForceString();
        Lab_Alg = m_state.Lab_Alg;
        // Selecting the item here is not a choice: no sound, nothing changed.
        const int shown = Lab_Alg >= 0 && Lab_Alg < CbAlg->count() ? Lab_Alg : 0;
        CbAlg->setCurrentIndex(shown);
        ShowCipherBar(shown);
        SbClose->setIcon(icons::small(98));
        SbOk->setIcon(icons::small(99));
        Sbanti->setIcon(icons::small(51));
        SbHelp->setIcon(icons::small(117));
        Image1->setPixmap(icons::large(8).pixmap(32, 32));
        Image2->setPixmap(icons::large(30).pixmap(32, 32));
        FitToTexts();
    } catch (const std::exception&) {
        // The window stays usable with what it could fill; nothing may leave the event loop.
    }
}

void TFrmSetting::FormHide()
{
    if (!ModalBegun())
        return;
    try {
        // A cipher chosen here is the one the next save writes, so the card must count as changed
        // however the window is left; otherwise closing the program would drop the choice unasked.
        if (m_state.Lab_Alg != Lab_Alg)
            m_callbacks.markChanged();
        EndModal();
        Image1->clear();
        SaveAntiBruteForceString();
        SbClose->setIcon(QIcon());
    } catch (const std::exception&) {
    }
}

void TFrmSetting::LoadAntiBruteForceString()
{
    // A missing file keeps the lines held; the built-in string then stands.
    (void)m_options.load();
    QString builtIn = OptionsFile::builtInAntiBruteForceString();
    if (builtIn.startsWith(QLatin1Char(' ')))
        builtIn.remove(0, 1);
    // The lookup drops the blank after "= " that belongs to the string; it is put back.
    Lab_string->setText(QLatin1Char(' ') + readOptionText(m_options, Option::AntiBruteForceString, builtIn));
}

void TFrmSetting::SaveAntiBruteForceString()
{
    // The shown string's leading blank makes two blanks after the "=".
    if (!writeOption(m_options, Option::AntiBruteForceString, Lab_string->text())) {
        m_callbacks.optionsNotSaved(QStringLiteral("Options line 89 could not be replaced"));
        return;
    }
    if (!m_options.save())
        m_callbacks.optionsNotSaved(m_options.errorString());
}

void TFrmSetting::ApplyTexts()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
}

void TFrmSetting::ShowCipherBar(int cipher)
{
    m_barEnd = CipherColor(cipher);
    Pb1->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid gray; background: white; }"
                                      "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                      "stop:0 %1, stop:1 %2); }")
                           .arg(kMoneyGreen.name(), m_barEnd.name()));
}

void TFrmSetting::CbAlgChange(int index)
{
    try {
        m_callbacks.playCardAlgorithmSound();
    } catch (const std::exception&) {
    }
    m_state.Lab_Alg = index;
    ShowCipherBar(index);
}

void TFrmSetting::SbantiClick()
{
    const QString previous = Lab_string->text();
    Pb2->setValue(0);
    Lab_string->setText(QStringLiteral(" "));
    Pb2->setMaximum(kRegenerationSteps);
    try {
        const QString generated = antibruteforce::Generate(m_random);
        Pb2->setValue(kRegenerationSteps);
        Pb2->show();
        Lab_string->setText(generated);
        FitToTexts();
    } catch (const std::exception&) {
        // Without randomness no string is made; the one shown stays, rather than a blank being stored.
        Lab_string->setText(previous);
        Pb2->setValue(0);
        Pb2->hide();
    }
}

// Ok and Close both hide the dialog and so both go through FormHide, which stores the string and
// keeps the cipher either way. They differ in the result code the dialog returns.
void TFrmSetting::SbOkClick()
{
    accept();
}

void TFrmSetting::SbCloseClick()
{
    reject();
}

void TFrmSetting::SbHelpClick()
{
    try {
        ShowHelp(kHelpContext);
    } catch (const std::exception&) {
    }
}

} // namespace tarvonel
