/*
 * Edits one password record, new or existing, and stores it in the card held by the host.
 * InseriscipasExecute and ModipaswExecute set the mode in Lab_Edit and m_editRecord and then open
 * the window; FormShow reads both. SbOkClick gathers the fields and calls InsertRecord or
 * ModifyRecord, then leaves the window open and ready for a new record. Lab_nivlo holds back the
 * rating of the password on key release while the program, not the user, is setting the field.
 * Lab_index remembers which temporary-list row the password came from.
 */
#include "Pasw.h"

#include "Icone.h"
#include "Lista.h"
#include "RecordFieldValidator.h"
#include "records/StrengthDisplay.h"
#include "card/CardData.h"
#include "card/KeyStore.h"
#include "ui/NivloEdit.h"
#include "ui/VirtualKeyboard.h"
#include "platform/Cp1252.h"
#include "ui/FieldBalloon.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/OptionLines.h"
#include "ui/WindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace tarvonel {

namespace {

// Each item of the group tree carries its index in the card's flat group list under this role.
constexpr int kGroupRole = Qt::UserRole;

QToolButton* toolButton(QWidget* parent, const char* name, const QIcon& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(28, 24);
    return b;
}

QLineEdit* textField(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(kRecordFieldLimit);
    edit->setValidator(new RecordFieldValidator(edit));
    return edit;
}

// Shows a text that may be longer than the field's usual limit in full: the limit grows for it.
void loadField(QLineEdit* field, const QString& text)
{
    // The limit is raised before the text is set, because setText cuts whatever exceeds it.
    field->setMaxLength(std::max(kRecordFieldLimit, static_cast<int>(text.size())));
    field->setText(text);
}

void emptyField(QLineEdit* field)
{
    field->clear();
    // Undoes what loadField may have raised, so the next record starts with the usual limit.
    field->setMaxLength(kRecordFieldLimit);
}

bool isGroupIcon(int icon)
{
    return icon >= 0 && icon < CardData::kGroupIconCount;
}

using P = TextProperty;
using F = LanguageTextForm;

constexpr WindowText kNewRecordTexts[] = {
    {nullptr, 284, "Inserisci nuova password...", P::WindowTitle},
    {"Label3", 285, "Inserimento delle password"},
};

constexpr WindowText kEditTexts[] = {
    {nullptr, 322, "Modifica password...", P::WindowTitle},
    {"Label3", 323, "Modifica password esistente"},
};

constexpr WindowText kTexts[] = {
    {"Label33", 286, "Inserimento e valutazione delle password"},
    {"Label23", 287, "Gruppo selezionato:"},
    {"Label2", 288, "Icona password:"},
    {"Label24", 289, "Parola sostitutiva:"},
    {"Label25", 290, "Identificativo:"},
    {"Label26", 291, "Sito web:"},
    {"Label27", -1, "Username:"},
    {"Label1", 292, "Un doppio clic su una password dell'elenco apre il suo sito web."},
    {"Label29", 293, "Scegliere il dizionario con il quale analizzare la password da archiviare."},
    {"Label6", 99, "Dizionari:", P::Caption, F::Colon},
    {"Cbx3", 294, "Dizionario italiano", P::ItemText, F::AsIs, 0},
    {"Cbx3", 295, "Dizionario inglese", P::ItemText, F::AsIs, 1},
    {"Cbx3", 296, "Dizionario latino", P::ItemText, F::AsIs, 2},
    {"Label5", 297, "Dizionario attivo:"},
    {"Label9", 299, "Valutazione con:"},
    {"Rb1", 300, "Il dizionario attivo"},
    {"Rb2", 301, "Tutti i dizionari"},
    {"Label30", 302, "Digitare password (Min 5 Max 40 Chr)"},
    {"Label10", 180, "Valutazione:"},
    {"Label11", 303, "Acquisizione mnemonica:"},
    {"SbGrp", 343,
     "Seleziona  altro gruppo|Consente la selezione di un altro gruppo o sottogruppo dove memorizzare una password",
     P::Hint},
    {"SbIco", 307, "Associa icona...|Consente di associare una icona alla password in esame", P::Hint},
    {"SbParo", 308, "Parola sostitutiva|Genera una parola sostitutiva della password", P::Hint},
    {"SbSalva", 309, "Salva password|Salva questa password in un file protetto", P::Hint},
    {"SbVirt", 230, "Caratteri virtuali|Visualizza / nasconde i caratteri virtuali", P::Hint},
    {"Svand", 310, "Vandrel...|Crea la password con Tarvonel Vandrel Algorithm", P::Hint},
    {"SbTempore", 311, "Lista temporanea|Consente l'inserimento della password dalla lista temporanea", P::Hint},
};

} // namespace

TFrmPasw::TFrmPasw(RecordEditorHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("FrmPasw"));
    // A host without a key gets one made here and owned by m_ownKey, so the pointer in m_host
    // stays valid as long as the window. This has to come before Edit1 is built, since its set-up
    // dereferences the pointer.
    if (!m_host.nivloKey) {
        m_ownKey = std::make_unique<NivloKeyMaterial>(m_host.random);
        m_host.nivloKey = m_ownKey.get();
    }

    QHBoxLayout* header = makeHeader(this, "Label3", "Label33", Label3, Label33);

    // The record: its group, icon, substitute word, identifier, web site and user name.
    auto* recordBox = new QGroupBox(this);
    recordBox->setObjectName(QStringLiteral("GroupBox1"));
    Label23 = makeLabel(recordBox, "Label23");
    Listgrup = new QListWidget(recordBox);
    Listgrup->setObjectName(QStringLiteral("Listgrup"));
    Listgrup->setSelectionMode(QAbstractItemView::NoSelection);
    Listgrup->setFocusPolicy(Qt::NoFocus);
    Listgrup->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Listgrup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One text line and a margin: the list is used as a display for a single group, with its icon,
    // and not to choose from.
    Listgrup->setFixedHeight(Listgrup->fontMetrics().height() + 12);
    SbGrp = toolButton(recordBox, "SbGrp", icons::named("go-down"));
    Label2 = makeLabel(recordBox, "Label2");
    SbIco = toolButton(recordBox, "SbIco", icons::small(Lab_Ico));
    Label24 = makeLabel(recordBox, "Label24");
    Edparola = textField(recordBox, "Edparola");
    SbParo = toolButton(recordBox, "SbParo", icons::named("view-refresh"));
    Label25 = makeLabel(recordBox, "Label25");
    EdIdent = textField(recordBox, "EdIdent");
    Label26 = makeLabel(recordBox, "Label26");
    EdSito = textField(recordBox, "EdSito");
    Label27 = makeLabel(recordBox, "Label27");
    EdUser = textField(recordBox, "EdUser");
    Label1 = makeLabel(recordBox, "Label1");
    Label1->setWordWrap(true);
    auto* recordLayout = new QGridLayout(recordBox);
    recordLayout->addWidget(Label23, 0, 0);
    recordLayout->addWidget(Listgrup, 0, 1);
    recordLayout->addWidget(SbGrp, 0, 2);
    recordLayout->addWidget(Label2, 1, 0);
    auto* iconRow = new QHBoxLayout;
    iconRow->addWidget(SbIco);
    iconRow->addStretch();
    recordLayout->addLayout(iconRow, 1, 1);
    recordLayout->addWidget(Label24, 2, 0);
    recordLayout->addWidget(Edparola, 2, 1);
    recordLayout->addWidget(SbParo, 2, 2);
    recordLayout->addWidget(Label25, 3, 0);
    recordLayout->addWidget(EdIdent, 3, 1, 1, 2);
    recordLayout->addWidget(Label26, 4, 0);
    recordLayout->addWidget(EdSito, 4, 1, 1, 2);
    recordLayout->addWidget(Label27, 5, 0);
    recordLayout->addWidget(EdUser, 5, 1, 1, 2);
    recordLayout->addWidget(Label1, 6, 0, 1, 3);
    recordLayout->setColumnStretch(1, 1);
    recordLayout->setRowStretch(7, 1);

    // The dictionary the password is rated against.
    auto* dictionaryBox = new QGroupBox(this);
    dictionaryBox->setObjectName(QStringLiteral("GroupBox2"));
    Label6 = makeLabel(dictionaryBox, "Label6");
    QFont bold = Label6->font();
    bold.setBold(true);
    Label6->setFont(bold);
    Label5 = makeLabel(dictionaryBox, "Label5");
    Cbx3 = new QComboBox(dictionaryBox);
    Cbx3->setObjectName(QStringLiteral("Cbx3"));
    // The three dictionaries, their captions the window's texts; none is chosen until the options say.
    Cbx3->addItems({QString(), QString(), QString()});
    // Adding items to an empty combo box selects the first one, which is undone here.
    Cbx3->setCurrentIndex(-1);
    Label9 = makeLabel(dictionaryBox, "Label9");
    Rb1 = new QRadioButton(dictionaryBox);
    Rb1->setObjectName(QStringLiteral("Rb1"));
    Rb2 = new QRadioButton(dictionaryBox);
    Rb2->setObjectName(QStringLiteral("Rb2"));
    // Checked before the toggled signal is connected below; the combo box is enabled by default,
    // which already fits this state.
    Rb1->setChecked(true);
    Label29 = makeLabel(dictionaryBox, "Label29");
    Label29->setWordWrap(true);
    auto* dictionaryLayout = new QGridLayout(dictionaryBox);
    dictionaryLayout->addWidget(Label6, 0, 0, 1, 2);
    dictionaryLayout->addWidget(Label5, 1, 0);
    dictionaryLayout->addWidget(Cbx3, 1, 1);
    dictionaryLayout->addWidget(Label9, 2, 0, 1, 2);
    auto* radios = new QHBoxLayout;
    radios->addWidget(Rb1);
    radios->addWidget(Rb2);
    radios->addStretch();
    dictionaryLayout->addLayout(radios, 3, 0, 1, 2);
    dictionaryLayout->addWidget(Label29, 4, 0, 1, 2);
    dictionaryLayout->setColumnStretch(1, 1);

    // The password with its strength.
    auto* passwordBox = new QGroupBox(this);
    passwordBox->setObjectName(QStringLiteral("GroupBox3"));
    Label30 = makeLabel(passwordBox, "Label30");
    Edit1 = new TNivloEdit(m_host.random, passwordBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->SetRollingKey(*m_host.nivloKey);
    Edit1->SetLimit(kPasswordLimit);
    Cb1 = new QCheckBox(QStringLiteral("Tarvonel Nivlo Algorithm"), passwordBox);
    Cb1->setObjectName(QStringLiteral("Cb1"));
    Cb1->setFont(bold);
    Label10 = makeLabel(passwordBox, "Label10");
    Pb1 = new StrengthBar(passwordBox);
    Pb1->setObjectName(QStringLiteral("Pb1"));
    Label11 = makeLabel(passwordBox, "Label11");
    Lab_mem = makeLabel(passwordBox, "Lab_mem");
    Lab_mem->setFont(bold);
    auto* passwordLayout = new QGridLayout(passwordBox);
    passwordLayout->addWidget(Label30, 0, 0, 1, 2);
    passwordLayout->addWidget(Edit1, 1, 0, 1, 2);
    passwordLayout->addWidget(Cb1, 2, 0, 1, 2);
    passwordLayout->addWidget(Label10, 3, 0);
    passwordLayout->addWidget(Pb1, 3, 1);
    passwordLayout->addWidget(Label11, 4, 0);
    passwordLayout->addWidget(Lab_mem, 4, 1);
    passwordLayout->setColumnStretch(1, 1);

    Pnl_Virt = new TVirtualKeyboard(virtualkeys::kRecordEditorCell, m_host.random, this);
    Pnl_Virt->setObjectName(QStringLiteral("Pnl_Virt"));
    Pnl_Virt->SetTarget(Edit1);
    // A character from the on-screen keyboard counts as typed, so the hold on rating is lifted and
    // the password rated at once instead of waiting for a key release in the field.
    Pnl_Virt->SetAfterClick([this] {
        Lab_nivlo = false;
        EvaluatePasswordStrength();
    });
    Pnl_Virt->hide();

    Svand = makeButton(this, "Svand", 100);
    // Without a generator in the host the button stays visible but cannot be pressed.
    Svand->setEnabled(static_cast<bool>(m_host.openGenerator));
    // The pictures say what the buttons do: a disk saves the password, a list opens the temporary one.
    SbSalva = makeButton(this, "SbSalva", 106);
    SbVirt = makeButton(this, "SbVirt", 73);
    SbVirt->setCheckable(true);
    SbTempore = makeButton(this, "SbTempore", icons::named("view-list-text"));
    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    // Two columns of one height: the record's fields at the left, the password and its dictionary at
    // the right. The keyboard lies over the record's fields, so the password stays in sight.
    recordBox->setMinimumSize(Pnl_Virt->sizeHint());
    m_recordBox = recordBox;
    auto* right = new QVBoxLayout;
    right->setSpacing(kDialogSpacing);
    right->addWidget(passwordBox);
    right->addWidget(dictionaryBox, 1);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(kDialogSpacing);
    columns->addWidget(recordBox, 1);
    columns->addLayout(right, 1);

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addLayout(columns, 1);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}, {Svand, SbSalva, SbVirt, SbTempore}));

    // The group chooser opens over the window, under the group display.
    Tw1 = new QTreeWidget(this);
    Tw1->setObjectName(QStringLiteral("Tw1"));
    Tw1->setHeaderHidden(true);
    Tw1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tw1->setSelectionMode(QAbstractItemView::SingleSelection);
    Tw1->setFixedSize(260, 220);
    Tw1->hide();

    // No exception may leave the event loop: a command that fails is reported and changes nothing more.
    const auto guarded = [this](void (TFrmPasw::*handler)()) {
        // The returned lambda keeps its own copy of the handler pointer, so it stays valid after
        // this constructor ends. It takes no parameter, which makes Qt drop the checked flag that
        // clicked sends.
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception&) {
                m_host.messages.ShowMsgOperationFailed();
            }
        };
    };
    connect(SbOk, &QPushButton::clicked, this, guarded(&TFrmPasw::SbOkClick));
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });
    connect(SbGrp, &QToolButton::clicked, this, guarded(&TFrmPasw::SbGrpClick));
    connect(SbIco, &QToolButton::clicked, this, guarded(&TFrmPasw::SbIcoClick));
    connect(SbParo, &QToolButton::clicked, this, guarded(&TFrmPasw::SbParoClick));
    connect(SbSalva, &QPushButton::clicked, this, guarded(&TFrmPasw::SbSalvaClick));
    connect(SbVirt, &QPushButton::toggled, this, &TFrmPasw::SbVirtClick);
    connect(SbTempore, &QPushButton::clicked, this, guarded(&TFrmPasw::SbTemporeClick));
    connect(Svand, &QPushButton::clicked, this, &TFrmPasw::SvandClick);
    connect(Cb1, &QCheckBox::clicked, this, &TFrmPasw::Cb1Click);
    // The combo box matters while one dictionary is used; choosing "Tutti i dizionari" unchecks
    // Rb1 and greys it out.
    connect(Rb1, &QRadioButton::toggled, Cbx3, &QComboBox::setEnabled);
    connect(Cbx3, &QComboBox::activated, this, [this] {
        HideChooser();
        Edit1->setFocus();
    });
    // What is typed or drawn gets its capital; a record's stored text is shown as it is.
    connect(Edparola, &QLineEdit::textEdited, this, [this] { Capitalise(Edparola); });
    connect(EdIdent, &QLineEdit::textEdited, this, [this] { Capitalise(EdIdent); });
    connect(EdSito, &QLineEdit::textChanged, this, [this](const QString& site) {
        if (site == QLatin1String("w") || site == QLatin1String("W")) {
            EdSito->setText(QStringLiteral("www."));
            EdSito->end(false);
        }
    });
    connect(Edit1, &QLineEdit::textChanged, this, &TFrmPasw::Edit1Change);
    connect(Edit1, &TNivloEdit::KeyReleased, this, &TFrmPasw::Edit1KeyUp);
    connect(Edit1, &TNivloEdit::EnterPressed, this, guarded(&TFrmPasw::Edit1Enter));
    connect(Tw1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        try {
            Tw1Choose(item);
        } catch (const std::exception&) {
            m_host.messages.ShowMsgOperationFailed();
        }
    });

    for (QWidget* watched :
         std::initializer_list<QWidget*>{Edparola, EdIdent, EdSito, EdUser, Edit1, Tw1, Cbx3, Rb1, Rb2})
        watched->installEventFilter(this);
    // Has to run after the labels exist: findChildren sees what has been built so far, and a label
    // added later would not close the chooser when clicked.
    for (QLabel* l : findChildren<QLabel*>())
        l->installEventFilter(this);
    for (QLineEdit* field : {Edparola, EdIdent, EdSito, EdUser})
        EmptyOnEscape(field);
    // While the tree has the focus, Escape closes the chooser and leaves the window open.
    ClaimEscape(Tw1, [this] { HideChooser(); });
    // The group and the icon are fields of the record that only these buttons set.
    KeepInTabChain(SbGrp);
    KeepInTabChain(SbIco);
    ApplyTexts();
    fitDialogSize(this, QSize());
}

TFrmPasw::~TFrmPasw() = default;

// An empty function stands for Italian, whose texts are the literals in the code. Otherwise the
// function holds a reference to the language table and must not be kept beyond the table's life.
LanguageText TFrmPasw::CurrentLanguageText() const
{
    if (m_host.language.isItalian())
        return {};
    const LanguageTable& language = m_host.language;
    return [&language](int index, const QString& italian) { return language.text(index, italian); };
}

RecordTexts TFrmPasw::CurrentRecordTexts() const
{
    RecordTexts texts;
    texts.text = CurrentLanguageText();
    return texts;
}

// True means that the window was shown, not that a record was stored. The mode is set before exec
// because FormShow chooses its work by it.
bool TFrmPasw::InseriscipasExecute()
{
    if (!BeginInsert(m_host.card))
        return false;
    Lab_Edit = false;
    m_editRecord = -1;
    exec();
    return true;
}

// Returns false without opening the window when BeginModify gives no record index. The four plain
// fields are filled before exec, while the password is decrypted later, in FormShow.
bool TFrmPasw::ModipaswExecute()
{
    const int record = BeginModify(m_host.card);
    if (record < 0)
        return false;
    Lab_Edit = true;
    // Holds the rating back for key releases until a key is pressed in the password field;
    // FormShow rates the stored password itself.
    Lab_nivlo = true;
    m_editRecord = record;
    // The reference is used just to fill the fields before exec. Storing a record while the window
    // is open may move the vector's contents.
    const TPasswordRecord& r = m_host.card.Lv_pas1[static_cast<std::size_t>(record)];
    loadField(Edparola, r.PAROLA);
    loadField(EdIdent, r.IDENTIFICATIVO);
    loadField(EdSito, r.URL);
    loadField(EdUser, r.USER_NAME);
    exec();
    return true;
}

void TFrmPasw::ApplyTexts()
{
    // The title follows Lab_Edit, so whoever turns an edit into a new record has to clear Lab_Edit
    // first and then call this again.
    ApplyTextTable(Lab_Edit ? std::span<const WindowText>(kEditTexts) : kNewRecordTexts);
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    Pnl_Virt->ApplyTexts(m_host.language);
}

void TFrmPasw::FormShow()
{
    (void)m_host.options.ensureExists();
    BeginModal();
    HideChooser();
    SbVirt->setChecked(false);
    ApplyTexts();
    fitDialogSize(this, QSize());
    // Comes before the edit branch below, because it applies the masked mode from the options and
    // an edit has to override it.
    LoadEditorOptions();
    SetupRecordGroup();
    Pb1->setCaption(QString());
    Pb1->setValue(0);
    if (!Lab_Edit)
        return;

    // The stored password is shown as it is for the edit; the chosen masked mode comes back after it.
    SetNivloMode(false);
    // The index is checked again here and gives null when it lies outside the list; the password
    // field then stays empty and no decryption is tried.
    const TPasswordRecord* record = m_editRecord >= 0 && m_editRecord < static_cast<int>(m_host.card.Lv_pas1.size())
                                        ? &m_host.card.Lv_pas1[static_cast<std::size_t>(m_editRecord)]
                                        : nullptr;
    if (record) {
        // A password that cannot be decrypted is reported, and the window stays open with the
        // other fields loaded. The plain text exists just for this block.
        try {
            const SecureString plain = m_host.keys.DecryptWithRecordKey(record->PASSWORD);
            SetPassword(plain.view());
        } catch (const std::exception&) {
            m_host.messages.ShowMsgOperationFailed();
        }
    }
    EvaluatePasswordStrength();
}

// Saves the options and then empties what belonged to the record, so no password or field text
// waits in the hidden window. Clearing Lab_Edit and m_editRecord puts the next opening in
// new-record mode unless ModipaswExecute sets them again.
void TFrmPasw::FormHide()
{
    SaveEditorOptions();
    EndModal();
    hideFieldBalloon();
    HideChooser();
    SbVirt->setChecked(false);
    Pnl_Virt->hide();
    Pnl_Virt->ClearPointer();
    EmptyFields();
    Lab_mem->clear();
    Lab_Edit = false;
    m_editRecord = -1;
}

void TFrmPasw::LoadEditorOptions()
{
    OptionsFile& options = m_host.options;
    (void)options.load();
    const int dictionary = readOptionNumber(options, Option::PasswordDictionary);
    // A stored number outside the list selects nothing: with three dictionaries 0 to 2 are
    // accepted, while 3 gives -1.
    Cbx3->setCurrentIndex(dictionary >= 0 && dictionary < Cbx3->count() ? dictionary : -1);
    // This option decides whether masking can be chosen at all. When it is off, the box is
    // disabled and the field is shown unmasked, but the preference is still read, so
    // SaveEditorOptions writes back the value it found instead of losing it.
    const bool control = readOptionFlag(options, Option::NivloControl);
    Cb1->setEnabled(control);
    m_nivloPreference = readOptionFlag(options, Option::PasswordNivlo);
    if (control)
        SetNivloMode(m_nivloPreference);
    // Decides in SbOkClick whether InsertRecord is told the temporary-list row the password came
    // from.
    Lab_lista = readOptionFlag(options, Option::PasswordListTemporaryDelete);
    (void)options.load();
    if (!control)
        SetNivloMode(false);
}

void TFrmPasw::SaveEditorOptions()
{
    OptionsFile& options = m_host.options;
    bool replaced = false;
    const int dictionary = Cbx3->currentIndex();
    // With no dictionary selected nothing is written, so the number stored earlier stays as it
    // was.
    if (dictionary >= 0 && dictionary <= 2)
        replaced |= writeOption(options, Option::PasswordDictionary, QString::number(dictionary));
    // The preference is saved and not the box's present state, since an edit unmasks the field
    // without the user asking for it. The |= operator does not short-circuit, so this write runs
    // whatever the one before returned.
    replaced |= writeOptionFlag(options, Option::PasswordNivlo, m_nivloPreference);
    if (replaced)
        (void)options.save();
}

// Changes the box and the field together and leaves m_nivloPreference alone. That is what lets an
// edit unmask the password and the user's own choice come back afterwards.
void TFrmPasw::SetNivloMode(bool masked)
{
    const QSignalBlocker quiet(Cb1);
    Cb1->setChecked(masked);
    Edit1->SetMasked(masked);
}

void TFrmPasw::SetPassword(std::string_view plain)
{
    // A stored password longer than the field's usual limit is shown whole, never cut.
    Edit1->SetLimit(std::max(kPasswordLimit, static_cast<int>(plain.size())));
    Edit1->SetPlainText(plain);
    Edit1->end(false);
}

void TFrmPasw::ShowGroup(const QString& name, int icon)
{
    Listgrup->clear();
    auto* item = new QListWidgetItem(icons::small(icon), name, Listgrup);
    // Enabled and nothing else: the item is drawn normally but can be neither selected nor edited.
    item->setFlags(Qt::ItemIsEnabled);
}

void TFrmPasw::ShowIcon()
{
    SbIco->setIcon(icons::small(Lab_Ico));
}

// An edit shows the record's own group and icon; a new record takes both from the card's selected
// group. If no group is selected, the display stays empty and the default icon is used. The
// new-record branch also draws a substitute word, which moves the focus to EdIdent.
void TFrmPasw::SetupRecordGroup()
{
    const CardData& card = m_host.card;
    Listgrup->clear();
    if (Lab_Edit && m_editRecord >= 0 && m_editRecord < static_cast<int>(card.Lv_pas1.size())) {
        const TPasswordRecord& record = card.Lv_pas1[static_cast<std::size_t>(m_editRecord)];
        Lab_Ico = record.IMG;
        ShowGroup(record.GRUPPI, record.IMG);
    } else {
        const int group = card.selectedGroup;
        if (group >= 0 && group < card.GroupCount()) {
            // The icon list may be shorter than the group list, and its number may be out of
            // range; both cases end in the default icon.
            const int icon = static_cast<std::size_t>(group) < card.ListBox11.size()
                                 ? card.ListBox11[static_cast<std::size_t>(group)]
                                 : CardData::kDefaultGroupIcon;
            Lab_Ico = isGroupIcon(icon) ? icon : CardData::kDefaultGroupIcon;
            ShowGroup(card.Tw2[static_cast<std::size_t>(group)].text, Lab_Ico);
        } else {
            Lab_Ico = CardData::kDefaultGroupIcon;
        }
        PickSubstituteWord();
    }
    ShowIcon();
}

void TFrmPasw::PickSubstituteWord()
{
    // The qualified name is needed: inside the class the plain name would find this method and not
    // the free function.
    const QString word = tarvonel::PickSubstituteWord(m_host.random, m_host.words);
    // If no word comes back, the field keeps its text, but the focus still moves on to the
    // identifier.
    if (!word.isEmpty()) {
        loadField(Edparola, word);
        Capitalise(Edparola);
    }
    EdIdent->setFocus();
}

void TFrmPasw::Capitalise(QLineEdit* field)
{
    const QString text = field->text();
    if (text.isEmpty())
        return;
    // Returns early when the first character has no different capital or Windows-1252 cannot hold
    // it. This also spares a needless setText, which would clear the field's undo history.
    const QChar capital = text.at(0).toUpper();
    if (capital == text.at(0) || !cp1252::canEncode(capital))
        return;
    // setText puts the caret at the end, so its place is saved first. With "casa" and the caret
    // after the "c", the field becomes "Casa" with the caret still at 1; without this, typing at
    // the start would jump to the end.
    const int caret = field->cursorPosition();
    field->setText(capital + text.mid(1));
    field->setCursorPosition(caret);
}

void TFrmPasw::HideChooser()
{
    Tw1->hide();
}

void TFrmPasw::EmptyFields()
{
    for (QLineEdit* field : {Edparola, EdIdent, EdSito, EdUser})
        emptyField(field);
    Edit1->Wipe();
    Edit1->SetLimit(kPasswordLimit);
    // The next password no longer belongs to a row of the temporary list, so the link is dropped
    // along with the text.
    Lab_index = -1;
}

// Collects the fields and the dictionary choice but not the password, which SbOkClick passes
// separately as a view of a short-lived SecureString.
EditorValues TFrmPasw::CurrentEditorValues() const
{
    EditorValues values;
    values.Edparola = Edparola->text();
    values.EdIdent = EdIdent->text();
    values.EdSito = EdSito->text();
    values.EdUser = EdUser->text();
    values.Lab_Ico = Lab_Ico;
    values.allDictionaries = Rb2->isChecked();
    values.dictionaryIndex = Cbx3->currentIndex();
    values.dictionaryText = Cbx3->currentText();
    return values;
}

void TFrmPasw::EvaluatePasswordStrength()
{
    ShowPasswordStrength(Edit1->PlainText());
}

void TFrmPasw::ShowPasswordStrength(const SecureString& password)
{
    // Both the text and the field's own character count are passed on. When there is no result,
    // the mnemonic label is left as it is.
    const std::optional<PasswordStrength> strength =
        tarvonel::EvaluatePasswordStrength(password.view(), Edit1->Length(), CurrentLanguageText());
    showStrength(*Pb1, strength);
    if (strength)
        Lab_mem->setText(strength->Lab_mem);
}

// Stores the record and keeps the window open for the next one. An empty field brings a message, a
// too short password is dropped without one, and a failed store keeps all that was typed so that
// it can be tried again.
void TFrmPasw::SbOkClick()
{
    HideChooser();
    if (Edit1->Length() == 0) {
        m_host.messages.ShowMsgPasswordRequired();
        return;
    }
    // From here on the program changes the field, so key releases must not rate it; the flag is
    // cleared once the window is ready for typing.
    Lab_nivlo = true;
    if (Edit1->Length() < kMinimumPasswordLength) {
        // The label says "Min 5": nothing is stored and nothing is said. A new record gets a fresh
        // group display and substitute word; an edit keeps the record's own.
        if (!Lab_Edit) {
            SetupRecordGroup();
            PickSubstituteWord();
        }
        Lab_nivlo = false;
        return;
    }

    StoreResult result;
    {
        const SecureString plain = Edit1->PlainText();
        // The length has already passed the minimum, so empty text here means that the field could
        // not give its content back. Storing it would replace a password with nothing.
        if (plain.empty()) {
            m_host.messages.ShowMsgOperationFailed();
            return;
        }
        const EditorValues values = CurrentEditorValues();
        // An edit goes to the record by its index. An insert passes the temporary-list row only
        // while Lab_lista is on, and -1 otherwise; Lab_index is itself -1 when the password did
        // not come from that list.
        if (Lab_Edit)
            result = ModifyRecord(m_host.card, m_host.keys, m_editRecord, values, plain.view(), CurrentRecordTexts());
        else
            result = InsertRecord(m_host.card, m_host.keys, values, plain.view(), m_host.now(),
                                  Lab_lista ? Lab_index : -1, CurrentRecordTexts());
    }
    if (!result.ok()) {
        m_host.messages.ShowMsgOperationFailed();
        return;
    }
    // Reached only after a successful store: first the change is reported to the host, then the
    // card is shown again with the new data.
    m_host.markChanged(result.changed);
    m_host.showCardData();

    // Remembered because Lab_Edit is cleared a few lines below, while the title and masking have
    // to change just when an edit has ended.
    const bool wasEditing = Lab_Edit;
    EmptyFields();
    Lab_Edit = false;
    m_editRecord = -1;
    // Set here explicitly: with Lab_nivlo true, Edit1Change removes the caption of an empty field
    // but leaves the bar's value alone.
    Pb1->setValue(0);
    Pb1->setCaption(QString());
    Lab_mem->clear();
    if (wasEditing) {
        ApplyTexts();
        // The box is enabled only when the options allow masking, so this brings the user's choice
        // back after the unmasked edit and otherwise leaves the field unmasked.
        if (Cb1->isEnabled())
            SetNivloMode(m_nivloPreference);
    }
    SetupRecordGroup();
    PickSubstituteWord();
    Lab_nivlo = false;
}

void TFrmPasw::SvandClick()
{
    // The field is about to be set by the program: a key released after the generator has closed
    // does not rate it again.
    Lab_nivlo = true;
    if (m_host.openGenerator)
        m_host.openGenerator();
    HideChooser();
}

void TFrmPasw::SbIcoClick()
{
    HideChooser();
    // The host's own picker takes precedence; without one the standard icon window opens. Either
    // may return nothing, and the range check below covers a number from the host's picker as
    // well.
    const std::optional<int> icon =
        m_host.pickIcon ? m_host.pickIcon(this) : TFrmIcone::Pick(m_host.language, m_host.showHelp, this);
    if (!icon || !isGroupIcon(*icon))
        return;
    Lab_Ico = *icon;
    ShowIcon();
}

// Takes a password from the temporary list into the field. The row is bound to the record only
// after the password has been decrypted and shown, so a failure or a cancelled choice leaves
// Lab_index as it was.
void TFrmPasw::SbTemporeClick()
{
    Lab_nivlo = true;
    HideChooser();
    const std::vector<TemporaryPassword>& rows = m_host.card.Lv_list;
    if (rows.empty())
        return;
    const std::optional<int> row = m_host.pickTemporaryPassword
                                       ? m_host.pickTemporaryPassword(this)
                                       : TFrmLista::Pick(rows, m_host.language, m_host.messages, m_host.showHelp, this);
    // The row may come from a picker supplied by the host, so it is checked against the list
    // before it is used as an index.
    if (!row || *row < 0 || *row >= static_cast<int>(rows.size()))
        return;
    try {
        const SecureString plain = m_host.keys.DecryptWithRecordKey(rows[static_cast<std::size_t>(*row)].password);
        SetPassword(plain.view());
    } catch (const std::exception&) {
        m_host.messages.ShowMsgOperationFailed();
        return;
    }
    Edit1->setFocus();
    Lab_index = *row;
    // Rated directly, since Lab_nivlo is true and no key press has lifted the hold.
    EvaluatePasswordStrength();
}

void TFrmPasw::SbParoClick()
{
    HideChooser();
    PickSubstituteWord();
}

// Writes the password now in the field to a key file, independently of the record: nothing is
// stored in the card and the field is not emptied. An empty field ends the command silently.
void TFrmPasw::SbSalvaClick()
{
    HideChooser();
    const SecureString secret = Edit1->PlainText();
    if (secret.empty())
        return;
    const KeyFilePathDialog askPath =
        m_host.keyFileDialog ? m_host.keyFileDialog(this) : KeyFileSaveDialog(this, m_host.language);
    WriteKeyFile(secret.view(), askPath, m_host.random, m_host.words, m_host.messages);
}

// Connected to toggled, not clicked, so the setChecked(false) calls in FormShow and FormHide also
// hide the keyboard when it was open.
void TFrmPasw::SbVirtClick(bool down)
{
    HideChooser();
    if (down) {
        // The keys are shuffled and the place is taken anew at each opening, because the window
        // may have been resized since. Keyboard and record box are both children of the window, so
        // the geometry needs no conversion.
        Pnl_Virt->ShuffleVirtualKeyboard();
        Pnl_Virt->setGeometry(m_recordBox->geometry());
        Pnl_Virt->raise();
        Pnl_Virt->show();
    } else {
        Pnl_Virt->hide();
        Pnl_Virt->ClearPointer();
    }
}

// Works as a switch: a second press closes the chooser. The tree is rebuilt at each opening, so it
// shows the groups as the card holds them now.
void TFrmPasw::SbGrpClick()
{
    if (Tw1->isVisible()) {
        HideChooser();
        return;
    }
    const CardData& card = m_host.card;
    Tw1->clear();
    // The path from a top-level group down to the last item added; its last entry is the parent of
    // the next item.
    std::vector<QTreeWidgetItem*> parents;
    QTreeWidgetItem* selected = nullptr;
    for (int group = 0; group < card.GroupCount(); ++group) {
        const GroupNode& node = card.Tw2[static_cast<std::size_t>(group)];
        const auto depth = static_cast<std::size_t>(std::max(0, node.depth));
        // Cutting the path to the node's depth finds its parent. With depths 0, 1, 1, 2, 0 the
        // path is cut to 0, 1, 1, 2 and 0 entries: the second and third nodes hang under the
        // first, the fourth under the third, and the fifth starts a new branch. A node that skips
        // a level, such as 2 straight after 0, becomes a child of the node before it.
        parents.resize(std::min(parents.size(), depth));
        auto* item = parents.empty() ? new QTreeWidgetItem(Tw1) : new QTreeWidgetItem(parents.back());
        item->setText(0, node.text);
        const int icon = static_cast<std::size_t>(group) < card.ListBox11.size()
                             ? card.ListBox11[static_cast<std::size_t>(group)]
                             : CardData::kDefaultGroupIcon;
        item->setIcon(0, icons::small(icon));
        // The flat index is kept in the item, because its position within a branch no longer tells
        // which group it is.
        item->setData(0, kGroupRole, group);
        parents.push_back(item);
        if (group == card.Lab_start)
            selected = item;
    }
    // Opens the first top-level branch in full; further branches are left collapsed.
    if (QTreeWidgetItem* first = Tw1->topLevelItem(0))
        Tw1->expandRecursively(Tw1->indexFromItem(first));
    if (selected)
        Tw1->setCurrentItem(selected);
    // The group display lies inside the record box, so its lower left corner is converted to
    // window coordinates before the tree is moved there.
    const QPoint below = Listgrup->mapTo(this, QPoint(0, Listgrup->height()));
    Tw1->move(below);
    Tw1->raise();
    Tw1->show();
    // With the focus in the tree, Return chooses the current group through eventFilter and Escape
    // closes the chooser.
    Tw1->setFocus();
}

void TFrmPasw::Tw1Choose(QTreeWidgetItem* item)
{
    // Return can arrive when the tree has no current item.
    if (!item)
        return;
    bool ok = false;
    const int group = item->data(0, kGroupRole).toInt(&ok);
    if (ok)
        ChooseRecordGroup(group);
}

// Makes the chosen group the place of a new record. Nothing is stored here: an edit in progress is
// given up, its record stays as it was in the card, and what was typed is emptied. An index
// outside the tree changes nothing.
void TFrmPasw::ChooseRecordGroup(int group)
{
    CardData& card = m_host.card;
    if (group < 0 || group >= card.GroupCount())
        return;
    const bool wasEditing = Lab_Edit;
    // Whatever was being edited becomes a new record in the chosen group.
    Lab_Edit = false;
    m_editRecord = -1;
    card.ShowGroup(group, CurrentLanguageText());
    card.Lab_Inser = SelectAfterFill::InsertedRow;
    // One past the last record: with 12 records this is 12, the index a record appended next would
    // get.
    card.Lab_record = static_cast<int>(card.Lv_pas1.size());
    m_host.showCardData();
    if (wasEditing) {
        ApplyTexts();
        if (Cb1->isEnabled())
            SetNivloMode(m_nivloPreference);
    }
    const int icon = static_cast<std::size_t>(group) < card.ListBox11.size()
                         ? card.ListBox11[static_cast<std::size_t>(group)]
                         : CardData::kDefaultGroupIcon;
    Lab_Ico = isGroupIcon(icon) ? icon : CardData::kDefaultGroupIcon;
    ShowGroup(card.Tw2[static_cast<std::size_t>(group)].text, Lab_Ico);
    ShowIcon();
    EmptyFields();
    Pb1->setValue(0);
    Pb1->setCaption(QString());
    Lab_mem->clear();
    HideChooser();
    // Has to follow EmptyFields, which would otherwise erase the word just drawn.
    PickSubstituteWord();
    EdIdent->setFocus();
}

// Runs on a click by the user and not on setChecked, which makes it the one place where the window
// changes the stored preference. The text is kept and stays unrated until the next key press and
// release.
void TFrmPasw::Cb1Click(bool checked)
{
    m_nivloPreference = checked;
    Lab_nivlo = true;
    HideChooser();
    Edit1->SetMasked(checked);
    Edit1->setFocus();
}

// Gives the bar a quick value while the text changes, before any rating: 7 characters give 7, up
// to the bar's maximum. The rating on key release then replaces it.
void TFrmPasw::Edit1Change()
{
    if (Edit1->Length() == 0) {
        Pb1->setCaption(QString());
        if (!Lab_nivlo)
            Pb1->setValue(0);
        return;
    }
    Pb1->setValue(std::min(Pb1->maximum(), Edit1->Length()));
}

// The rating waits for the key release, and is skipped while Lab_nivlo says that the program
// filled the field.
void TFrmPasw::Edit1KeyUp()
{
    if (Edit1->Length() == 0)
        return;
    if (!Lab_nivlo)
        EvaluatePasswordStrength();
}

// Enter with a too short password does nothing, so it never reaches the branch of SbOkClick that
// draws a new substitute word.
void TFrmPasw::Edit1Enter()
{
    if (Edit1->Length() >= kMinimumPasswordLength)
        SbOkClick();
}

void TFrmPasw::ShowFieldHint(QWidget* field)
{
    // The password field's text is the starting value; the four record fields replace it below.
    int index = 240;
    QString hint = QStringLiteral("Digitare la password seguita dal tasto Invio");
    if (field == Edparola) {
        index = 312;
        hint = QStringLiteral("Digitare una parola sostitutiva alla password da archiviare");
    } else if (field == EdIdent) {
        index = 313;
        hint = QStringLiteral("Digitare un identificativo per la password da archiviare");
    } else if (field == EdSito) {
        index = 314;
        hint = QStringLiteral("Digitare il link del sito web alla password da archiviare");
    } else if (field == EdUser) {
        index = 315;
        hint = QStringLiteral("Digitare la username per la password da archiviare");
    }
    const QString title = Text(122, QStringLiteral("Premere Esc per annullare la digitazione"));
    showFieldBalloon(field, title, Text(index, hint));
}

// A press on an empty part of the window arrives here and closes the chooser, as a press on a
// label does through eventFilter.
void TFrmPasw::mousePressEvent(QMouseEvent* event)
{
    HideChooser();
    QDialog::mousePressEvent(event);
}

bool TFrmPasw::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (qobject_cast<QLabel*>(watched) && type == QEvent::MouseButtonPress) {
        HideChooser();
        // False lets the event go on to the widget: closing the chooser is just a side effect of
        // the press.
        return false;
    }
    if (watched == Cbx3 || watched == Rb1 || watched == Rb2) {
        if (type == QEvent::FocusIn || type == QEvent::MouseButtonPress)
            HideChooser();
        return false;
    }
    if (watched == Tw1) {
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Key events do not pass through the guarded handlers of the constructor, so an
                // exception has to be caught here before it reaches the event loop.
                try {
                    Tw1Choose(Tw1->currentItem());
                } catch (const std::exception&) {
                    m_host.messages.ShowMsgOperationFailed();
                }
                return true;
            }
        }
        return TDialogBase::eventFilter(watched, event);
    }
    // The filter sees a key before the field does, so Lab_nivlo is already false when the text
    // changes. The event goes on to the field, which reports Enter itself through EnterPressed.
    if (watched == Edit1) {
        if (type == QEvent::KeyPress)
            Lab_nivlo = false;
        else if (type == QEvent::MouseButtonPress)
            HideChooser();
        else if (type == QEvent::FocusIn)
            ShowFieldHint(Edit1);
        return false;
    }
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && (field == Edparola || field == EdIdent || field == EdSito || field == EdUser)) {
        if (type == QEvent::FocusIn) {
            ShowFieldHint(field);
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Return walks through the fields in the order substitute word, identifier, web
                // site, user name, password.
                QWidget* next = field == Edparola  ? static_cast<QWidget*>(EdIdent)
                                : field == EdIdent ? static_cast<QWidget*>(EdSito)
                                : field == EdSito  ? static_cast<QWidget*>(EdUser)
                                                   : static_cast<QWidget*>(Edit1);
                next->setFocus();
                // Consumed, so that Return in a record field moves on and does not also press the
                // dialog's default button, which could store the record half filled.
                return true;
            }
        }
    }
    return TDialogBase::eventFilter(watched, event);
}

} // namespace tarvonel
