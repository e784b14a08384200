#include "Opzioni.h"

#include "AntiBruteForce.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "ui/WindowParts.h"
#include "platform/Cp1252.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <type_traits>

namespace tarvonel {

namespace {

// The object name given here is what findChild uses later for loading, saving, captions, hints and
// pictures, so renaming a control means changing those places too. Plain text keeps a translated
// caption from being read as markup. Without auto-default, Enter in a field does not press one of
// these buttons, as a dialog would otherwise arrange.
template <typename Widget> Widget* make(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    if constexpr (std::is_same_v<Widget, QLabel>)
        widget->setTextFormat(Qt::PlainText);
    if constexpr (std::is_same_v<Widget, QPushButton>)
        widget->setAutoDefault(false);
    return widget;
}

// Edits that hold a word of a dictionary file: lower case, no control character, only what Windows-1252
// holds, and a letter first. The rule runs on typed, pasted and dropped text alike.
class WordValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // The input is changed in place, so the field itself receives the lower-case form: "Casa"
        // becomes "casa" and is accepted. Invalid makes the line edit refuse the change, while an
        // empty text stays acceptable so that the field can be cleared. "1casa" fails on its first
        // character, "casa1" passes.
        input = input.toLower();
        for (const QChar ch : input) {
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || !cp1252::canEncode(ch))
                return Invalid;
        }
        if (!input.isEmpty() && !input.at(0).isLetter())
            return Invalid;
        return Acceptable;
    }
};

// The least size of the window; it grows where a font or a language needs more room.
constexpr QSize kLeastSize(660, 600);

// The caption of a check box or radio button whose text is too long for one line: the button shows no
// text itself; this word-wrapped label beside it does, is enabled with it and clicks it when clicked.
class ButtonCaption final : public QLabel
{
public:
    // The name is the button's own with "Caption" added, Cb20Caption for Cb20 for example.
    // applyTexts looks for exactly that name to decide that the text goes to the label and not to
    // the button, so the button must have its object name before the caption is made.
    ButtonCaption(QAbstractButton* button, QWidget* parent) : QLabel(parent), m_button(button)
    {
        setObjectName(button->objectName() + QStringLiteral("Caption"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setBuddy(button);
        // The first line stands level with the indicator; a one-line caption is as tall as a check box.
        const int offset = std::max(0, (button->sizeHint().height() - fontMetrics().height()) / 2);
        setContentsMargins(0, offset, 0, offset);
        button->installEventFilter(this);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        // The release counts only inside the label, so a press can be taken back by moving the
        // pointer away, as on a real button. click() emits clicked like a direct press, so
        // handlers such as Rb5Click and Cb20Click run for the caption too.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            m_button->isEnabled()) {
            m_button->setFocus(Qt::MouseFocusReason);
            m_button->click();
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Whoever enables or disables the button does not know about the caption. The filter
        // passes the change on, so Rb4Click, for instance, greys the text of Cb1 by disabling the
        // check box alone.
        if (watched == m_button && event->type() == QEvent::EnabledChange)
            setEnabled(m_button->isEnabled());
        return QLabel::eventFilter(watched, event);
    }

private:
    QAbstractButton* m_button;
};

// A row of `button` with its wrapping caption, then `after` (a field that belongs to the text) if any.
QHBoxLayout* wrappedButton(QAbstractButton* button, QWidget* after = nullptr)
{
    // The caption becomes a sibling of the button, so the button needs its parent before this
    // call; make has given it one. The parent also owns and deletes the caption.
    auto* caption = new ButtonCaption(button, button->parentWidget());
    auto* row = new QHBoxLayout;
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    // The gap comes from the style's own metric for this button type, so a wrapped caption stands
    // as far from its indicator as the text of an ordinary button.
    row->setSpacing(button->style()->pixelMetric(
        radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, button));
    row->addWidget(button, 0, Qt::AlignTop);
    row->addWidget(caption, 1);
    if (after)
        row->addWidget(after, 0, Qt::AlignTop);
    return row;
}

} // namespace

std::optional<desktop::ShortcutPlace> TFrmOpzioni::ShortcutPlace(int index)
{
    switch (index) {
    case 0:
        return desktop::ShortcutPlace::Desktop;
    case 1:
        return desktop::ShortcutPlace::Documents;
    case 2:
    case 3:
        return desktop::ShortcutPlace::Applications;
    case 4:
        return desktop::ShortcutPlace::Autostart;
    default:
        return std::nullopt;
    }
}

TFrmOpzioni::TFrmOpzioni(OpzioniHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host)), m_lookup(m_host.programDir)
{
    setObjectName(QStringLiteral("FrmOpzioni"));
    icons::ensureIconTheme();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    Image1 = findChild<QLabel*>(QStringLiteral("Image1"));

    PageControl1 = make<QTabWidget>(this, "PageControl1");
    const char* pageNames[] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4",
                               "TabSheet5", "TabSheet6", "TabSheet7"};
    QWidget* pages[7];
    for (int i = 0; i < 7; ++i) {
        pages[i] = make<QWidget>(PageControl1, pageNames[i]);
        PageControl1->addTab(pages[i], QString());
    }
    BuildSicurezza(pages[Sicurezza]);
    BuildMemoria(pages[Memoria]);
    BuildEstensioni(pages[Estensioni]);
    BuildInterfaccia(pages[Interfaccia]);
    BuildCompressione(pages[Compressione]);
    BuildCifratura(pages[Cifratura]);
    BuildDizionari(pages[Dizionari]);

    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addWidget(PageControl1, 1);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}));

    connect(SbOk, &QPushButton::clicked, this, &TFrmOpzioni::SbCloseClick);
    connect(SbClose, &QPushButton::clicked, this, &TFrmOpzioni::SbCloseClick);
    connect(SbHelp, &QPushButton::clicked, this, &TFrmOpzioni::SbHelpClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFrmOpzioni::PageChanged);

    // `FormCreate`: the options file exists before anything is read. When it cannot be written the window
    // still opens with the readers' defaults, and the store reports the failure.
    (void)m_host.options.ensureExists();
    ApplyTexts();
    FitToTexts();
}

// The base class destructor may hide the window, but by then hideEvent no longer reaches this
// class, so the call has to be made here while the controls still exist. After an ordinary close
// m_shown is already false and FormHide returns at once.
TFrmOpzioni::~TFrmOpzioni()
{
    // A window destroyed while shown stores and ends the modal state like any other close.
    FormHide();
}

void TFrmOpzioni::BuildSicurezza(QWidget* page)
{
    auto* gb1 = make<QGroupBox>(page, "Gb1");
    auto* label29 = make<QLabel>(gb1, "Label29");
    Rb1 = make<QRadioButton>(gb1, "Rb1");
    Rb2 = make<QRadioButton>(gb1, "Rb2");
    Rb6 = make<QRadioButton>(gb1, "Rb6");
    Rb3 = make<QRadioButton>(gb1, "Rb3");
    m_gb1Group = new QButtonGroup(this);
    for (QRadioButton* radio : {Rb1, Rb2, Rb6, Rb3})
        m_gb1Group->addButton(radio);
    auto* label1 = make<QLabel>(gb1, "Label1");
    Edit1 = make<QLineEdit>(gb1, "Edit1");
    Edit1->setMaxLength(2);
    Edit1->setFixedWidth(48);

    auto* choices = new QVBoxLayout;
    for (QRadioButton* radio : {Rb1, Rb2, Rb6, Rb3})
        choices->addWidget(radio);
    auto* minutes = new QHBoxLayout;
    minutes->addWidget(label1);
    minutes->addWidget(Edit1);
    minutes->addStretch(1);
    choices->addLayout(minutes);
    choices->addStretch(1);
    auto* gb1Layout = new QHBoxLayout(gb1);
    gb1Layout->addWidget(label29, 1, Qt::AlignTop);
    gb1Layout->addLayout(choices, 1);

    auto* cb3 = make<QCheckBox>(page, "Cb3");
    auto* cb8 = make<QCheckBox>(page, "Cb8");
    auto* cb9 = make<QCheckBox>(page, "Cb9");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(gb1);
    layout->addWidget(cb3);
    layout->addWidget(cb8);
    layout->addWidget(cb9);
    layout->addStretch(1);

    // Design-time state: the first action checked, every check box checked, five minutes.
    Rb1->setChecked(true);
    for (QCheckBox* box : {cb3, cb8, cb9})
        box->setChecked(true);
    Edit1->setText(QStringLiteral("5"));
}

void TFrmOpzioni::BuildMemoria(QWidget* page)
{
    auto* gb2 = make<QGroupBox>(page, "Gb2");
    auto* label14 = make<QLabel>(gb2, "Label14");
    Rb4 = make<QRadioButton>(gb2, "Rb4");
    Rb5 = make<QRadioButton>(gb2, "Rb5");
    m_gb2Group = new QButtonGroup(this);
    m_gb2Group->addButton(Rb4);
    m_gb2Group->addButton(Rb5);
    Edit2 = make<QLineEdit>(gb2, "Edit2");
    Edit2->setMaxLength(2);
    Edit2->setFixedWidth(48);
    Cb1 = make<QCheckBox>(gb2, "Cb1");
    auto* choices = new QVBoxLayout;
    choices->addWidget(Rb4);
    choices->addLayout(wrappedButton(Rb5, Edit2));
    choices->addLayout(wrappedButton(Cb1));
    choices->addStretch(1);
    auto* gb2Layout = new QHBoxLayout(gb2);
    gb2Layout->addWidget(label14, 1, Qt::AlignTop);
    gb2Layout->addLayout(choices, 1);

    auto* gb3 = make<QGroupBox>(page, "Gb3");
    auto* label3 = make<QLabel>(gb3, "Label3");
    auto* cb7 = make<QCheckBox>(gb3, "Cb7");
    auto* cb2 = make<QCheckBox>(gb3, "Cb2");
    auto* gb3Layout = new QVBoxLayout(gb3);
    gb3Layout->addWidget(label3);
    gb3Layout->addWidget(cb7);
    gb3Layout->addWidget(cb2);

    auto* cb4 = make<QCheckBox>(page, "Cb4");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(gb2);
    layout->addWidget(gb3);
    layout->addWidget(cb4);
    layout->addStretch(1);

    Rb5->setChecked(true);
    for (QCheckBox* box : {Cb1, cb7, cb2, cb4})
        box->setChecked(true);
    Edit2->setText(QStringLiteral("15"));

    connect(Rb4, &QRadioButton::clicked, this, &TFrmOpzioni::Rb4Click);
    connect(Rb5, &QRadioButton::clicked, this, &TFrmOpzioni::Rb5Click);
}

void TFrmOpzioni::BuildEstensioni(QWidget* page)
{
    auto* image2 = make<QLabel>(page, "Image2");
    image2->setFixedSize(32, 32);
    auto* cb5 = make<QCheckBox>(page, "Cb5");
    auto* cb6 = make<QCheckBox>(page, "Cb6");
    auto* label2 = make<QLabel>(page, "Label2");
    label2->setWordWrap(true);
    auto* sbas = make<QPushButton>(page, "Sbas");
    auto* sbRim = make<QPushButton>(page, "SbRim");
    auto* label4 = make<QLabel>(page, "Label4");
    Cbox1 = make<QComboBox>(page, "Cbox1");
    // The places' captions are the window's texts.
    const char* places[] = {"user-desktop", "folder-documents", "applications-other", "start-here", "system-run"};
    for (const char* icon : places)
        Cbox1->addItem(icons::named(icon), QString());
    Cbox1->setCurrentIndex(-1);
    auto* sbPul = make<QPushButton>(page, "SbPul");
    auto* label18 = make<QLabel>(page, "Label18");

    auto* checks = new QVBoxLayout;
    checks->addWidget(cb5);
    checks->addWidget(cb6);
    auto* head = new QHBoxLayout;
    head->addWidget(image2, 0, Qt::AlignTop);
    head->addLayout(checks, 1);
    auto* associate = new QHBoxLayout;
    associate->addWidget(sbas);
    associate->addWidget(sbRim);
    associate->addStretch(1);
    auto* place = new QHBoxLayout;
    place->addWidget(Cbox1, 1);
    place->addWidget(sbPul);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(head);
    layout->addWidget(label2);
    layout->addLayout(associate);
    layout->addSpacing(16);
    layout->addWidget(label4);
    layout->addLayout(place);
    layout->addWidget(label18);
    layout->addStretch(1);

    cb5->setChecked(true);
    cb6->setChecked(true);

    connect(sbas, &QPushButton::clicked, this, &TFrmOpzioni::SbasClick);
    connect(sbRim, &QPushButton::clicked, this, &TFrmOpzioni::SbRimClick);
    connect(sbPul, &QPushButton::clicked, this, &TFrmOpzioni::SbPulClick);
}

void TFrmOpzioni::BuildInterfaccia(QWidget* page)
{
    auto* gb4 = make<QGroupBox>(page, "Gb4");
    Cbcol = make<QComboBox>(gb4, "Cbcol");
    for (int i = 0; i < 3; ++i)
        Cbcol->addItem(QString());
    Cbcol->setCurrentIndex(-1);
    auto* sbCol = make<QPushButton>(gb4, "SbCol");
    auto* sbFont = make<QPushButton>(gb4, "SbFont");
    auto* sbRip = make<QPushButton>(gb4, "SbRip");
    auto* cb10 = make<QCheckBox>(gb4, "Cb10");
    auto* cb11 = make<QCheckBox>(gb4, "Cb11");
    auto* gb4Layout = new QGridLayout(gb4);
    gb4Layout->addWidget(Cbcol, 0, 0, 1, 3);
    gb4Layout->addWidget(sbCol, 1, 0);
    gb4Layout->addWidget(sbFont, 1, 1);
    gb4Layout->addWidget(sbRip, 1, 2);
    gb4Layout->addWidget(cb10, 2, 0);
    gb4Layout->addWidget(cb11, 2, 1);

    auto* gb5 = make<QGroupBox>(page, "Gb5");
    auto* cb12 = make<QCheckBox>(gb5, "Cb12");
    auto* cb13 = make<QCheckBox>(gb5, "Cb13");
    auto* cb14 = make<QCheckBox>(gb5, "Cb14");
    auto* gb5Layout = new QVBoxLayout(gb5);
    gb5Layout->addWidget(cb12);
    gb5Layout->addWidget(cb13);
    gb5Layout->addWidget(cb14);
    gb5Layout->addStretch(1);

    auto* label5 = make<QLabel>(page, "Label5");
    Tw1 = make<QTreeWidget>(page, "Tw1");
    BuildEventTree();
    auto* label6 = make<QLabel>(page, "Label6");
    Cbsong = make<QComboBox>(page, "Cbsong");
    SbApri = make<QPushButton>(page, "SbApri");
    SbTest = make<QPushButton>(page, "SbTest");
    SbTest->setFixedWidth(32);
    auto* sound = new QHBoxLayout;
    sound->addWidget(Cbsong, 1);
    sound->addWidget(SbTest);
    sound->addWidget(SbApri);

    auto* left = new QVBoxLayout;
    left->addWidget(gb4);
    left->addWidget(gb5, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(label5);
    right->addWidget(Tw1, 1);
    right->addWidget(label6);
    right->addLayout(sound);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 4);
    layout->addLayout(right, 5);

    for (QCheckBox* box : {cb10, cb11, cb12, cb13, cb14})
        box->setChecked(true);

    connect(sbCol, &QPushButton::clicked, this, &TFrmOpzioni::SbColClick);
    connect(sbFont, &QPushButton::clicked, this, &TFrmOpzioni::SbFontClick);
    connect(sbRip, &QPushButton::clicked, this, &TFrmOpzioni::SbRipClick);
    connect(Tw1, &QTreeWidget::itemSelectionChanged, this, &TFrmOpzioni::Tw1Click);
    connect(Cbsong, &QComboBox::activated, this, &TFrmOpzioni::CbsongClick);
    connect(SbApri, &QPushButton::clicked, this, &TFrmOpzioni::SbApriClick);
    connect(SbTest, &QPushButton::clicked, this, &TFrmOpzioni::SbTestClick);
}

void TFrmOpzioni::BuildCompressione(QWidget* page)
{
    auto* image3 = make<QLabel>(page, "Image3");
    image3->setFixedSize(32, 32);
    auto* gb6 = make<QGroupBox>(page, "Gb6");
    Cblevel = make<QComboBox>(gb6, "Cblevel");
    auto* gb6Layout = new QHBoxLayout(gb6);
    gb6Layout->addWidget(image3);
    gb6Layout->addWidget(Cblevel, 1);
    auto* label9 = make<QLabel>(page, "Label9");
    Edit3 = make<QLineEdit>(page, "Edit3");
    // Nine digits always fit the options file's integers.
    Edit3->setMaxLength(9);
    Edit3->setFixedWidth(90);
    auto* label15 = make<QLabel>(page, "Label15");
    auto* cb15 = make<QCheckBox>(page, "Cb15");
    auto* cb16 = make<QCheckBox>(page, "Cb16");
    auto* gb7 = make<QGroupBox>(page, "Gb7");
    Cbackup = make<QComboBox>(gb7, "Cbackup");
    auto* gb7Layout = new QHBoxLayout(gb7);
    gb7Layout->addWidget(Cbackup, 1);
    // The four levels; their captions are the window's texts.
    for (QComboBox* box : {Cblevel, Cbackup})
        box->addItems({QString(), QString(), QString(), QString()});

    auto* size = new QHBoxLayout;
    size->addWidget(label9);
    size->addWidget(Edit3);
    size->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(gb6);
    layout->addLayout(size);
    layout->addWidget(label15);
    layout->addWidget(cb15);
    layout->addWidget(cb16);
    layout->addWidget(gb7);
    layout->addStretch(1);

    cb15->setChecked(true);
    cb16->setChecked(true);
}

void TFrmOpzioni::BuildCifratura(QWidget* page)
{
    auto* gb8 = make<QGroupBox>(page, "Gb8");
    auto* label16 = make<QLabel>(gb8, "Label16");
    auto* sbanti = make<QPushButton>(gb8, "Sbanti");
    Lab_string = make<QLabel>(gb8, "Lab_string");
    Lab_string->setAutoFillBackground(true);
    QPalette stringPalette = Lab_string->palette();
    stringPalette.setColor(QPalette::Window, Qt::white);
    stringPalette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Lab_string->setPalette(stringPalette);
    Lab_string->setMinimumHeight(24);
    Lab_string->setTextInteractionFlags(Qt::NoTextInteraction);
    Pb2 = make<QProgressBar>(gb8, "Pb2");
    Pb2->setRange(0, 50000);
    Pb2->setValue(0);
    Pb2->setTextVisible(false);
    // The generation's bar shows once a string has been made; until then its room stays empty.
    QSizePolicy keepRoom = Pb2->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    Pb2->setSizePolicy(keepRoom);
    Pb2->hide();
    auto* cb17 = make<QCheckBox>(gb8, "Cb17");
    auto* cb18 = make<QCheckBox>(gb8, "Cb18");
    auto* row = new QHBoxLayout;
    row->addWidget(sbanti);
    row->addWidget(Lab_string, 1);
    auto* gb8Layout = new QVBoxLayout(gb8);
    gb8Layout->addWidget(label16);
    gb8Layout->addLayout(row);
    gb8Layout->addWidget(Pb2);
    gb8Layout->addWidget(cb17);
    gb8Layout->addWidget(cb18);

    auto* gb9 = make<QGroupBox>(page, "Gb9");
    auto* cb19 = make<QCheckBox>(gb9, "Cb19");
    Cb20 = make<QCheckBox>(gb9, "Cb20");
    Cb21 = make<QCheckBox>(gb9, "Cb21");
    auto* gb9Layout = new QVBoxLayout(gb9);
    gb9Layout->addWidget(cb19);
    gb9Layout->addLayout(wrappedButton(Cb20));
    gb9Layout->addLayout(wrappedButton(Cb21));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(gb8);
    layout->addWidget(gb9);
    layout->addStretch(1);

    for (QCheckBox* box : {cb17, cb18, cb19, Cb20, Cb21})
        box->setChecked(true);

    connect(sbanti, &QPushButton::clicked, this, &TFrmOpzioni::SbantiClick);
    connect(Cb20, &QCheckBox::clicked, this, &TFrmOpzioni::Cb20Click);
}

void TFrmOpzioni::BuildDizionari(QWidget* page)
{
    auto* gb10 = make<QGroupBox>(page, "Gb10");
    auto* image4 = make<QLabel>(gb10, "Image4");
    image4->setFixedSize(32, 32);
    Cbdiz = make<QComboBox>(gb10, "Cbdiz");
    for (int picture : {101, 102, 103})
        Cbdiz->addItem(icons::small(picture), QString());
    auto* gb10Layout = new QHBoxLayout(gb10);
    gb10Layout->addWidget(image4);
    gb10Layout->addWidget(Cbdiz, 1);

    auto* label13 = make<QLabel>(page, "Label13");
    EdRic = make<QLineEdit>(page, "EdRic");
    EdRic->setValidator(new WordValidator(EdRic));
    EmptyOnEscape(EdRic);
    SbRic = make<QPushButton>(page, "SbRic");
    SbAg = make<QPushButton>(page, "SbAg");
    Label11 = make<QLabel>(page, "Label11");
    Lab_vol = make<QLabel>(page, "Lab_vol");
    Label12 = make<QLabel>(page, "Label12");
    Lab_pre = make<QLabel>(page, "Lab_pre");
    // A report row shows only while it has a report; its room stays, so nothing below moves.
    for (QLabel* label : {Label11, Lab_vol, Label12, Lab_pre}) {
        QSizePolicy policy = label->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        label->setSizePolicy(policy);
    }
    auto* label17 = make<QLabel>(page, "Label17");

    auto* word = new QHBoxLayout;
    word->addWidget(EdRic, 1);
    word->addWidget(SbRic);
    word->addWidget(SbAg);
    auto* reports = new QGridLayout;
    reports->addWidget(Label11, 0, 0);
    reports->addWidget(Lab_vol, 0, 1);
    reports->addWidget(Label12, 1, 0);
    reports->addWidget(Lab_pre, 1, 1);
    reports->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(gb10);
    layout->addWidget(label13);
    layout->addLayout(word);
    layout->addLayout(reports);
    layout->addSpacing(12);
    layout->addWidget(label17);
    layout->addStretch(1);

    ShowReportRows();

    EdRic->installEventFilter(this);
    connect(Cbdiz, &QComboBox::activated, this, &TFrmOpzioni::CbdizClick);
    connect(EdRic, &QLineEdit::textChanged, this, &TFrmOpzioni::EdRicChange);
    connect(SbRic, &QPushButton::clicked, this, &TFrmOpzioni::SbRicClick);
    connect(SbAg, &QPushButton::clicked, this, &TFrmOpzioni::SbAgClick);

    // The number fields of the other tabs take digits only, whatever way the text comes in.
    for (QLineEdit* edit : {Edit1, Edit2, Edit3}) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        edit->installEventFilter(this);
    }
}

bool TFrmOpzioni::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TDialogBase::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == EdRic) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SbRicClick();
            return true;
        }
        return TDialogBase::eventFilter(watched, event);
    }
    if (watched == Edit1 || watched == Edit2 || watched == Edit3) {
        // `Edit1KeyPress`: a typed character other than a digit is dropped with a beep.
        const QString typed = key->text();
        if (!typed.isEmpty() && typed.at(0).unicode() >= 0x20 && !typed.at(0).isDigit()) {
            QApplication::beep();
            return true;
        }
    }
    return TDialogBase::eventFilter(watched, event);
}

void TFrmOpzioni::FormShow()
{
    if (ModalBegun())
        return;
    BeginModal();
    try {
        PageControl1->setCurrentIndex(Sicurezza);
        ApplyTexts();
        LoadOptions();
        ApplyPictures();
        FitToTexts();
        PrepareSoundTab();
        if (m_host.Lab_dizio)
            PageControl1->setCurrentIndex(Dizionari);
    } catch (const std::exception&) {
        // The window stays usable with what it could fill; nothing may leave the event loop.
    }
}

void TFrmOpzioni::FormHide()
{
    if (!ModalBegun())
        return;
    bool stored = false;
    try {
        stored = SaveOptions();
    } catch (const std::exception&) {
    }
    m_host.Lab_dizio = false;
    // The modal state ends whatever the store did, so the inactivity timer always runs again.
    EndModal();
    try {
        m_host.loadMainOptions();
        if (!stored)
            m_host.messages.ShowMsgOperationFailed();
    } catch (const std::exception&) {
    }
}

void TFrmOpzioni::PageChanged(int index)
{
    if (index != Cifratura) {
        Pb2->setValue(0);
        Pb2->hide();
    }
    switch (index) {
    case Sicurezza:
        Edit1->setFocus();
        break;
    case Memoria:
        if (Edit2->isEnabled())
            Edit2->setFocus();
        break;
    case Compressione:
        Edit3->setFocus();
        break;
    case Dizionari:
        EdRic->setFocus();
        break;
    default:
        break;
    }
}

void TFrmOpzioni::SbCloseClick()
{
    try {
        if (const std::optional<desktop::ShortcutPlace> place = ShortcutPlace(Cbox1->currentIndex())) {
            if (!desktop::writeProgramShortcut(m_host.folders, *place, m_host.executablePath, ShortcutName()))
                m_host.messages.ShowMsgOperationFailed();
        }
    } catch (const std::exception&) {
    }
    accept();
}

void TFrmOpzioni::SbHelpClick()
{
    ShowHelp(kHelpContext);
}

// Clearing at program end makes both the delay and the conditional clearing pointless, so their
// controls are switched off, and Cb1 is unticked so that it is stored as "False". Rb5Click
// reverses this, ticking Cb1 again whatever it was before.
void TFrmOpzioni::Rb4Click()
{
    Cb1->setEnabled(false);
    Cb1->setChecked(false);
    Edit2->setEnabled(false);
}

void TFrmOpzioni::Rb5Click()
{
    Cb1->setEnabled(true);
    Cb1->setChecked(true);
    Edit2->setEnabled(true);
    Edit2->setFocus();
}

void TFrmOpzioni::Cb20Click()
{
    Cb21->setEnabled(Cb20->isChecked());
    if (!Cb21->isEnabled())
        Cb21->setChecked(false);
}
desktop::Associations TFrmOpzioni::Associations() const
{
    return desktop::Associations(m_host.folders, m_host.executablePath, m_host.runProcess);
}

void TFrmOpzioni::SbasClick()
{
    try {
        Lab_din = QStringLiteral("0");
        bool failed = false;
        desktop::Associations shell = Associations();
        auto* cb5 = findChild<QCheckBox*>(QStringLiteral("Cb5"));
        auto* cb6 = findChild<QCheckBox*>(QStringLiteral("Cb6"));
        if (cb5->isChecked() && Lab_cifra == QLatin1String("0")) {
            if (shell.registerType(desktop::encryptedFileType())) {
                Lab_din = Lab_cifra = QStringLiteral("1");
            } else {
                failed = true;
            }
        }
        if (cb6->isChecked() && Lab_scheda == QLatin1String("0")) {
            if (shell.registerType(desktop::cardFileType())) {
                Lab_din = Lab_scheda = QStringLiteral("1");
            } else {
                failed = true;
            }
        }
        // A type another program owns, or a file that could not be written, is never reported as done.
        if (failed)
            m_host.messages.ShowMsgOperationFailed();
        else if (Lab_din == QLatin1String("1"))
            m_host.messages.ShowMsgAssociationDone();
    } catch (const std::exception&) {
    }
}

void TFrmOpzioni::SbRimClick()
{
    try {
        Lab_din = QStringLiteral("0");
        bool failed = false;
        desktop::Associations shell = Associations();
        auto* cb5 = findChild<QCheckBox*>(QStringLiteral("Cb5"));
        auto* cb6 = findChild<QCheckBox*>(QStringLiteral("Cb6"));
        if (cb5->isChecked() && Lab_cifra == QLatin1String("1")) {
            if (shell.unregisterType(desktop::encryptedFileType())) {
                Lab_cifra = QStringLiteral("0");
                Lab_din = QStringLiteral("1");
            } else {
                failed = true;
            }
        }
        if (cb6->isChecked() && Lab_scheda == QLatin1String("1")) {
            if (shell.unregisterType(desktop::cardFileType())) {
                Lab_scheda = QStringLiteral("0");
                Lab_din = QStringLiteral("1");
            } else {
                failed = true;
            }
        }
        if (failed)
            m_host.messages.ShowMsgOperationFailed();
        else if (Lab_din == QLatin1String("1"))
            m_host.messages.ShowMsgAssociationRemoved();
    } catch (const std::exception&) {
    }
}

void TFrmOpzioni::SbPulClick()
{
    Cbox1->setCurrentIndex(-1);
}
void TFrmOpzioni::SbantiClick()
{
    try {
        Pb2->setValue(0);
        Pb2->hide();
        Lab_string->setText(QStringLiteral(" "));
        Lab_string->setText(antibruteforce::Generate(m_host.random));
        Pb2->setValue(Pb2->maximum());
        Pb2->show();
    } catch (const std::exception&) {
        // A failed draw leaves the label as it was built.
    }
}

// Every push button gets a little more than its size hint, so its text never touches the frame; the
// window then takes the size its pages need, at least its design size.
void TFrmOpzioni::FitToTexts()
{
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setMinimumWidth(0);
        button->setMinimumWidth(button->sizeHint().width() + 4);
    }
    // The event tree shows its captions whole, without a horizontal scroll bar.
    Tw1->resizeColumnToContents(0);
    Tw1->setMinimumWidth(Tw1->columnWidth(0) + Tw1->verticalScrollBar()->sizeHint().width() + 2 * Tw1->frameWidth() +
                         4);
    // Every tab caption shows, with no scroll buttons on the tab bar.
    PageControl1->setMinimumWidth(PageControl1->tabBar()->sizeHint().width() + 2 * kDialogSpacing);
    layout()->invalidate();
    layout()->activate();
    setFixedSize(sizeHint().expandedTo(kLeastSize));
}

void TFrmOpzioni::ApplyPictures()
{
    auto glyph = [this](const char* name, int index) {
        if (auto* button = findChild<QPushButton*>(QLatin1String(name)))
            button->setIcon(icons::small(index));
    };
    glyph("Sbanti", 51);
    glyph("Sbas", 82);
    glyph("SbRim", 83);
    glyph("SbCol", 33);
    glyph("SbFont", 72);
    glyph("SbRip", 111);
    glyph("SbClose", 98);
    glyph("SbHelp", 117);
    glyph("SbOk", 99);
    glyph("SbPul", 88);
    glyph("SbTest", 92);
    glyph("SbRic", 112);
    glyph("SbAg", 87);
    auto picture = [this](const char* name, int index) {
        if (auto* label = findChild<QLabel*>(QLatin1String(name)))
            label->setPixmap(icons::large(index).pixmap(32, 32));
    };
    picture("Image1", 16);
    picture("Image3", 22);
    picture("Image2", 19);
    picture("Image4", 23);
}

} // namespace tarvonel
