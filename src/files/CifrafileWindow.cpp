// The controls of the file-encryption window, their layout and their texts.
#include "Cifrafile.h"

#include "files/CifrafileParts.h"
#include "ui/BarChart.h"
#include "ui/DialogBase.h"
#include "ui/CheckedFileListView.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "ui/NivloEdit.h"
#include "ui/PasswordPair.h"
#include "ui/StrengthBar.h"
#include "ui/VirtualKeyboard.h"
#include "ui/WindowParts.h"
#include "files/ShellHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvonel {

namespace {

using cifrafile::kChunksPerSweep;
using Column = CheckedFileListView::Column;

QProgressBar* makeProgress(QWidget* parent, const char* name)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedHeight(12);
    return bar;
}

// Each column as wide as its caption and the texts it shows need (the name and the path cut with an
// ellipsis), and the list as wide as its columns, its frame and its scroll bar.
void fitListColumns(QTreeWidget* list)
{
    const QFontMetrics header(list->header()->font());
    const QFontMetrics rows(list->font());
    // The header's margin at each side of a caption, and a little room besides.
    const int padding = 2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list) + 6;
    const auto caption = [&](int column) {
        return header.horizontalAdvance(list->headerItem()->text(column)) + padding;
    };
    const auto shown = [&](const char* sample) {
        return rows.horizontalAdvance(QString::fromLatin1(sample)) + padding;
    };
    list->setColumnWidth(Column::ColId, std::max(caption(Column::ColId), 44));
    list->setColumnWidth(Column::ColName, std::max(caption(Column::ColName), 130));
    list->setColumnWidth(Column::ColPath, std::max(caption(Column::ColPath), 160));
    list->setColumnWidth(Column::ColSize, std::max(caption(Column::ColSize), shown("999999.999Kb")));
    list->setColumnWidth(Column::ColDate, std::max(caption(Column::ColDate), shown("28/12/00 23.58.58")));
    list->setColumnWidth(Column::ColCompression, caption(Column::ColCompression));
    int width = 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    for (int column = 0; column < Column::ColumnCount; ++column)
        width += list->columnWidth(column);
    list->setMinimumWidth(width);
}

using P = TextProperty;
using F = LanguageTextForm;

constexpr WindowText kTexts[] = {
    {nullptr, 326, "Cifratura e compressione dei file...", P::WindowTitle},
    {"Label20", 328, "Cifratura e compressione degli archivi"},
    {"Label21", 329, "Cifra file, immagini, film"},
    {"Tbcfile", 330, "Cifra file|Seleziona i file da sottoporre al processo di compressione e cifratura", P::Hint},
    {"Tbdefile", 331, "Decifra file|Seleziona i file da sottoporre al processo di decompressione e decifrazione",
     P::Hint},
    {"Tbcdir", 332, "Cifra cartella|Seleziona la cartella da sottoporre al processo di compressione e cifratura",
     P::Hint},
    {"Tbdedir", 333,
     "Decifra cartella|Seleziona la cartella da sottoporre al processo di decompressione e decifrazione", P::Hint},
    {"TbRub", 334,
     "Rubrica e invio file|Consente di gestire la rubrica personale e l'invio dei file cifrati ad altri utenti "
     "Tarvonel",
     P::Hint},
    {"Label3", 341, "Algoritmo di cifratura:"},
    {"Label4", 297, "Dizionario attivo:"},
    {"Label5", 342, "Valuta password con:"},
    {"Rb1", 297, "Il dizionario attivo"},
    {"Rb2", 301, "Tutti i dizionari"},
    {"Label7", 344, "Opzioni di compressione:"},
    {"Label1", 258, "Livello compressione:"},
    {"Label8", 346, "Password dei file:"},
    {"Label23", 347, "Verifica:"},
    {"Label6", 180, "Valutazione:"},
    {"SbSalva", 309, "Salva password|Salva questa password in un file protetto", P::Hint},
    {"SbVirt", 230, "Caratteri virtuali|Visualizza / nasconde i caratteri virtuali", P::Hint},
    {"Svand", 310, "Vandrel...|Crea la password con Tarvonel Vandrel Algorithm", P::Hint},
    {"SbApri", 229, "Master Key da file|Inserisce la Master Key da un file protetto", P::Hint},
    {"Label11", 98, "Cifratura:", P::Caption, F::Colon},
    {"Label17", 348, "Salva password:"},
    {"Label29", 349,
     "Utilizzare l'algoritmo di cifratura che meglio si ritiene idoneo alle proprie esigenze\r"
     "e ricorrere a Vandrel per tutelare file molto sensibili. Nel caso specifico salvare in\r"
     "un file la password e riporre il file medesimo in una memoria di massa esterna!"},
    {"TbStop", 367, "Interrompe scansione|Interrompe la scansione sul percorso specificato alla ricerca dei file",
     P::Hint},
    {"TbAnnulla", 368, "Annulla procedura|Annulla la procedura in corso e pulisce la tabella contenente i file",
     P::Hint},
    {"Tbdir", 369, "Visualizza cartella|Visualizza il contenuto della cartella che ospita il file in esame", P::Hint},
    {"TbFile", 370, "Caratteristiche file|Visualizza le caratteristiche del file in esame", P::Hint},
    {"TbNotutti", 371, "Annulla selezione|Annulla la selezione di tutti i record presenti nella tabella dei file",
     P::Hint},
    {"TbTutti", 372, "Seleziona tutti|Pone in glifo tutti i record presenti nella tabella dei file", P::Hint},
    {"Tbcif", 373, "Avvia cifratura|Avvia il processo di cifratura per i file selezionati", P::Hint},
    {"TbDecif", 374, "Avvia decifrazione|Avvia il processo di decifrazione per i file selezionati", P::Hint},
};

} // namespace

void TFrmCifrafile::BuildWindow()
{
    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    if (auto* picture = findChild<QLabel*>(QStringLiteral("Image1")))
        picture->setPixmap(icons::named("document-encrypt").pixmap(32, 32));

    // The two tool bars: adding rows, and working on them.
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    Tbcfile = makeBarButton(ToolBar1, "Tbcfile", "document-encrypt");
    Tbdefile = makeBarButton(ToolBar1, "Tbdefile", "document-decrypt");
    Tbcdir = makeBarButton(ToolBar1, "Tbcdir", "folder-locked");
    Tbdedir = makeBarButton(ToolBar1, "Tbdedir", "folder-open");
    TbRub = makeBarButton(ToolBar1, "TbRub", "x-office-address-book");
    auto* bar1 = new QHBoxLayout(ToolBar1);
    bar1->setContentsMargins(0, 0, 0, 0);
    bar1->setSpacing(2);
    for (QToolButton* button : {Tbcfile, Tbdefile, Tbcdir, Tbdedir, TbRub})
        bar1->addWidget(button);
    ToolBar2 = new QWidget(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    TbStop = makeBarButton(ToolBar2, "TbStop", "process-stop");
    TbAnnulla = makeBarButton(ToolBar2, "TbAnnulla", "edit-clear");
    Tbdir = makeBarButton(ToolBar2, "Tbdir", "folder-open");
    TbFile = makeBarButton(ToolBar2, "TbFile", "document-properties");
    TbNotutti = makeBarButton(ToolBar2, "TbNotutti", "edit-select-none");
    TbTutti = makeBarButton(ToolBar2, "TbTutti", "edit-select-all");
    Tbcif = makeBarButton(ToolBar2, "Tbcif", "document-encrypt");
    TbDecif = makeBarButton(ToolBar2, "TbDecif", "document-decrypt");
    auto* bar2 = new QHBoxLayout(ToolBar2);
    bar2->setContentsMargins(0, 0, 0, 0);
    bar2->setSpacing(2);
    for (QToolButton* button : {TbStop, TbAnnulla, Tbdir, TbFile, TbNotutti, TbTutti})
        bar2->addWidget(button);
    bar2->addSpacing(kDialogSpacing);
    bar2->addWidget(Tbcif);
    bar2->addWidget(TbDecif);
    auto* bars = new QHBoxLayout;
    bars->setSpacing(kDialogSpacing);
    bars->addWidget(ToolBar1);
    bars->addStretch(1);
    bars->addWidget(ToolBar2);

    // The list, and the virtual keyboard in its place while it is shown.
    auto* stack = new QStackedWidget(this);
    stack->setObjectName(QStringLiteral("Pnl_list"));
    m_listArea = stack;
    Lw2 = new QTreeWidget(stack);
    Lw2->setObjectName(QStringLiteral("Lw2"));
    m_list = std::make_unique<CheckedFileListView>(Lw2, m_rows, CheckedFileListView::Look{&SmallFileIcon, {}});
    Lw2->header()->setStretchLastSection(false);
    Lw2->setMinimumHeight(180);
    Panel1 = new TVirtualKeyboard(virtualkeys::kRecordEditorCell, *m_host.random, stack);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    stack->addWidget(Lw2);
    stack->addWidget(Panel1);
    stack->setCurrentWidget(Lw2);
    Scroll = new QCheckBox(this);
    Scroll->setObjectName(QStringLiteral("Scroll"));
    Scroll->setText(QStringLiteral("Autoscroll"));

    // The options of the run, beside the list.
    m_options = new QGroupBox(this);
    m_options->setObjectName(QStringLiteral("Gb_options"));
    Label3 = makeLabel(m_options, "Label3");
    CbAlg = new QComboBox(m_options);
    CbAlg->setObjectName(QStringLiteral("CbAlg"));
    CbAlg->addItems({QStringLiteral("AES Rijndael 128 Bit Block Cipher using 256 Bit Key"),
                     QStringLiteral("Twofish 128 Bit Block Cipher using 256 Bit Key"),
                     QStringLiteral("Blowfsh 64 Bit Block Cipher using 256 Bit Key")});
    // The list beside the options takes the room its columns need: the cipher's long names are cut in
    // the box and shown whole in its pop-up.
    CbAlg->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CbAlg->setMinimumContentsLength(16);
    Pb3 = makeProgress(m_options, "Pb3");
    Pb3->setValue(100);
    Label4 = makeLabel(m_options, "Label4");
    Cbx3 = new QComboBox(m_options);
    Cbx3->setObjectName(QStringLiteral("Cbx3"));
    Label5 = makeLabel(m_options, "Label5");
    Rb1 = new QRadioButton(m_options);
    Rb1->setObjectName(QStringLiteral("Rb1"));
    Rb2 = new QRadioButton(m_options);
    Rb2->setObjectName(QStringLiteral("Rb2"));
    Rb1->setChecked(true);
    Label7 = makeLabel(m_options, "Label7");
    Label1 = makeLabel(m_options, "Label1");
    Lab_level = makeLabel(m_options, "Lab_level");
    Label12 = makeLabel(m_options, "Label12");
    Lab_size = makeLabel(m_options, "Lab_size");
    Lab_b = makeLabel(m_options, "Lab_b");
    Lab_kb = makeLabel(m_options, "Lab_kb");
    Lab_mb = makeLabel(m_options, "Lab_mb");
    Lab_dif = makeLabel(m_options, "Lab_dif");
    Chart1 = new BarChart(m_options);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setMinimumHeight(90);
    Chart1->hide();
    QFont bold = Label3->font();
    bold.setBold(true);
    for (QLabel* title : {Label3, Label7})
        title->setFont(bold);

    auto* options = new QGridLayout(m_options);
    options->setVerticalSpacing(4);
    options->setHorizontalSpacing(kDialogSpacing);
    int r = 0;
    options->addWidget(Label3, r++, 0, 1, 2);
    options->addWidget(CbAlg, r++, 0, 1, 2);
    options->addWidget(Pb3, r++, 0, 1, 2);
    options->addWidget(Label4, r++, 0, 1, 2);
    options->addWidget(Cbx3, r++, 0, 1, 2);
    options->addWidget(Label5, r++, 0, 1, 2);
    auto* radios = new QHBoxLayout;
    radios->addWidget(Rb1);
    radios->addWidget(Rb2);
    radios->addStretch(1);
    options->addLayout(radios, r++, 0, 1, 2);
    options->addWidget(Label7, r++, 0, 1, 2);
    options->addWidget(Label1, r, 0);
    options->addWidget(Lab_level, r++, 1);
    options->addWidget(Label12, r, 0);
    options->addWidget(Lab_size, r++, 1);
    auto* sizes = new QGridLayout;
    sizes->setHorizontalSpacing(4);
    sizes->setVerticalSpacing(2);
    // Each size is followed by its unit while the chart of the selected file shows; two to a row.
    const char* const units[] = {"byte", "Kb", "Mb", "Kb \u00b1"};
    const QList<QLabel*> values = {Lab_b, Lab_kb, Lab_mb, Lab_dif};
    for (int i = 0; i < values.size(); ++i) {
        auto* unit = makeLabel(m_options, QStringLiteral("Lab_unit%1").arg(i).toLatin1().constData(),
                               QString::fromUtf8(units[i]));
        unit->hide();
        m_sizeUnits.append(unit);
        values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sizes->addWidget(values[i], i / 2, (i % 2) * 3);
        sizes->addWidget(unit, i / 2, (i % 2) * 3 + 1);
    }
    sizes->setColumnMinimumWidth(2, kDialogSpacing);
    sizes->setColumnStretch(5, 1);
    options->addLayout(sizes, r++, 0, 1, 2);
    options->addWidget(Chart1, r++, 0, 1, 2);
    options->setRowStretch(r, 1);
    options->setColumnStretch(1, 1);

    // The progress of a run.
    auto* progress = new QWidget(this);
    progress->setObjectName(QStringLiteral("Pnl_progress"));
    Label11 = makeLabel(progress, "Label11");
    Pb1 = makeProgress(progress, "Pb1");
    Label9 = makeLabel(progress, "Label9");
    Pb2 = makeProgress(progress, "Pb2");
    Label10 = makeLabel(progress, "Label10");
    Pb5 = makeProgress(progress, "Pb5");
    Pb5->setRange(0, kChunksPerSweep);
    Lab_Num = makeLabel(progress, "Lab_Num");
    Lab_File = makeLabel(progress, "Lab_File");
    Label11->setFont(bold);
    auto* progressRows = new QGridLayout(progress);
    progressRows->setContentsMargins(0, 0, 0, 0);
    progressRows->setHorizontalSpacing(kDialogSpacing);
    progressRows->setVerticalSpacing(2);
    progressRows->addWidget(Label11, 0, 0);
    progressRows->addWidget(Pb1, 0, 1);
    progressRows->addWidget(Lab_Num, 0, 2);
    progressRows->addWidget(Label9, 1, 0);
    progressRows->addWidget(Pb2, 1, 1);
    progressRows->addWidget(Lab_File, 1, 2);
    progressRows->addWidget(Label10, 2, 0);
    progressRows->addWidget(Pb5, 2, 1);
    progressRows->setColumnStretch(1, 1);

    // The password panel.
    Panel2 = new QGroupBox(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Label8 = makeLabel(Panel2, "Label8");
    Label8->setFont(bold);
    Label22 = makeLabel(Panel2, "Label22", QStringLiteral("Password:"));
    Edit1 = new TNivloEdit(*m_host.random, Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label23 = makeLabel(Panel2, "Label23");
    Edit3 = new TNivloEdit(*m_host.random, Panel2);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->SetClipboardClearing(TNivloEdit::ClearOnFocus | TNivloEdit::ClearOnClick);
    // Both fields encrypt under the program key, so that the generator's hand-back and the key file
    // write them the same way.
    Edit1->SetFixedKey();
    Edit3->SetFixedKey();
    Cb1 = new QCheckBox(QStringLiteral("Tarvonel Nivlo Algorithm"), Panel2);
    Cb1->setObjectName(QStringLiteral("Cb1"));
    Cb1->setFont(bold);
    Cb1->setChecked(true);
    Label6 = makeLabel(Panel2, "Label6");
    Pb4 = new StrengthBar(Panel2);
    Pb4->setObjectName(QStringLiteral("Pb4"));
    Pb4->setRange(0, 100);
    Pb4->setValue(0);
    Label17 = makeLabel(Panel2, "Label17");
    SbSalva = makeButton(Panel2, "SbSalva", 116);
    SbVirt = makeButton(Panel2, "SbVirt", 73);
    SbVirt->setCheckable(true);
    SbVirt->installEventFilter(this);
    Svand = makeButton(Panel2, "Svand", 100);
    Svand->setEnabled(static_cast<bool>(m_host.openGenerator));
    SbApri = makeButton(Panel2, "SbApri", 104);
    Image1 = makeLabel(Panel2, "Image1_brut");
    Image1->setFixedSize(16, 16);
    Lab_brut = makeLabel(Panel2, "Lab_brut");
    auto* passwordRows = new QGridLayout(Panel2);
    passwordRows->setHorizontalSpacing(kDialogSpacing);
    passwordRows->setVerticalSpacing(4);
    passwordRows->addWidget(Label8, 0, 0, 1, 2);
    passwordRows->addWidget(Cb1, 0, 2, 1, 2, Qt::AlignRight);
    passwordRows->addWidget(Label22, 1, 0);
    passwordRows->addWidget(Edit1, 1, 1, 1, 3);
    passwordRows->addWidget(Label23, 2, 0);
    passwordRows->addWidget(Edit3, 2, 1, 1, 3);
    passwordRows->addWidget(Label6, 3, 0);
    passwordRows->addWidget(Pb4, 3, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kDialogSpacing);
    buttons->addWidget(Label17);
    for (QPushButton* button : {SbSalva, SbApri, SbVirt, Svand})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(Image1);
    buttons->addWidget(Lab_brut);
    passwordRows->addLayout(buttons, 4, 0, 1, 4);
    passwordRows->setColumnStretch(1, 1);

    Label29 = makeLabel(this, "Label29");
    Label29->setWordWrap(false);

    SbOk = makeDialogButton(this, "SbOk", DialogButton::Ok);
    SbOk->setText(QStringLiteral("&Ok"));
    SbClose = makeDialogButton(this, "SbClose", DialogButton::Close);
    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);

    StatusBar1 = makeLabel(this, "StatusBar1");
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    StatusBar1->setFrameShadow(QFrame::Sunken);
    StatusBar1->setMinimumHeight(StatusBar1->fontMetrics().height() + 6);

    auto* listColumn = new QVBoxLayout;
    listColumn->setSpacing(4);
    listColumn->addWidget(m_listArea, 1);
    auto* underList = new QHBoxLayout;
    underList->addWidget(Scroll);
    underList->addStretch(1);
    listColumn->addLayout(underList);
    listColumn->addWidget(progress);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(kDialogSpacing);
    middle->addLayout(listColumn, 1);
    middle->addWidget(m_options);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(kDialogSpacing);
    lower->addWidget(Panel2, 1);
    lower->addWidget(Label29, 0, Qt::AlignTop);

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addLayout(bars);
    content->addLayout(middle, 1);
    content->addLayout(lower);
    content->addLayout(makeButtonRow({SbOk, SbClose, SbHelp}));
    content->addWidget(StatusBar1);

    Panel1->SetTargetChooser(
        [this] { return RowCount() > 0 ? ChooseMasterKeyTarget(Edit1, Edit3, m_verifyActive) : nullptr; });
    Panel1->SetFocusAfterClick([this] {
        TNivloEdit* field = m_verifyActive ? Edit3 : Edit1;
        field->setFocus();
        field->end(false);
    });
    Panel1->SetAfterClick([this] {
        Edit1Changed();
        EvaluatePasswordStrength();
        RefreshRunButtons();
    });

    connect(Tbcfile, &QToolButton::clicked, this, &TFrmCifrafile::TbcfileClick);
    connect(Tbdefile, &QToolButton::clicked, this, &TFrmCifrafile::TbdefileClick);
    connect(Tbcdir, &QToolButton::clicked, this, &TFrmCifrafile::TbcdirClick);
    connect(Tbdedir, &QToolButton::clicked, this, &TFrmCifrafile::TbdedirClick);
    connect(TbRub, &QToolButton::clicked, this, &TFrmCifrafile::TbRubClick);
    connect(TbStop, &QToolButton::clicked, this, &TFrmCifrafile::TbStopClick);
    connect(TbAnnulla, &QToolButton::clicked, this, &TFrmCifrafile::TbAnnullaClick);
    connect(Tbdir, &QToolButton::clicked, this, &TFrmCifrafile::TbdirClick);
    connect(TbFile, &QToolButton::clicked, this, &TFrmCifrafile::TbFileClick);
    connect(TbNotutti, &QToolButton::clicked, this, &TFrmCifrafile::TbNotuttiClick);
    connect(TbTutti, &QToolButton::clicked, this, &TFrmCifrafile::TbTuttiClick);
    connect(Tbcif, &QToolButton::clicked, this, &TFrmCifrafile::TbCifClick);
    connect(TbDecif, &QToolButton::clicked, this, &TFrmCifrafile::TbDecifClick);
    connect(m_list.get(), &CheckedFileListView::checkChanged, this, [this] {
        if (!Lab_close)
            UpdateCheckedCount();
    });
    connect(CbAlg, qOverload<int>(&QComboBox::activated), this, &TFrmCifrafile::CbAlgChange);
    connect(Rb1, &QRadioButton::toggled, Cbx3, &QComboBox::setEnabled);
    connect(Cb1, &QCheckBox::clicked, this, &TFrmCifrafile::Cb1Click);
    connect(SbVirt, &QPushButton::toggled, this, &TFrmCifrafile::SbVirtClick);
    connect(SbSalva, &QPushButton::clicked, this, &TFrmCifrafile::SbSalvaClick);
    connect(SbApri, &QPushButton::clicked, this, &TFrmCifrafile::SbApriClick);
    connect(Svand, &QPushButton::clicked, this, &TFrmCifrafile::SvandClick);
    connect(SbOk, &QPushButton::clicked, this, &QDialog::close);
    connect(SbClose, &QPushButton::clicked, this, &QDialog::close);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });
    // The filters go on once every control they look at exists.
    // Esc in a password field empties it (the password's also empties the verification).
    ClaimEscape(Edit1, [this] { Edit1Escape(); });
    ClaimEscape(Edit3, [this] { Edit3Escape(); });
    Lw2->viewport()->installEventFilter(this);
    Lw2->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, &TFrmCifrafile::Edit1Changed);
    connect(Edit1, &TNivloEdit::KeyReleased, this, &TFrmCifrafile::Edit1KeyUp);
    connect(Edit1, &TNivloEdit::EnterPressed, this, &TFrmCifrafile::Edit1Enter);
    connect(Edit3, &TNivloEdit::EnterPressed, this, &TFrmCifrafile::Edit3Enter);
    // Every change of either field decides the run buttons again.
    for (TNivloEdit* field : {Edit1, Edit3}) {
        connect(field, &QLineEdit::textChanged, this, &TFrmCifrafile::RefreshRunButtons);
        connect(field, &TNivloEdit::HiddenTextChanged, this, &TFrmCifrafile::RefreshRunButtons);
    }

    ClearListTools();
    TbAnnulla->setEnabled(false);
    Edit1->setReadOnly(true);
}

void TFrmCifrafile::ApplyTexts()
{
    ApplyTextTable(kTexts);
    ApplyStandardButtonTexts();
    const int dictionary = std::max(0, Cbx3->currentIndex());
    Cbx3->clear();
    Cbx3->addItem(icons::small(101), Text(294, QStringLiteral("Dizionario italiano")));
    Cbx3->addItem(icons::small(102), Text(295, QStringLiteral("Dizionario inglese")));
    Cbx3->addItem(icons::small(103), Text(296, QStringLiteral("Dizionario latino")));
    Cbx3->setCurrentIndex(dictionary);
    Panel1->ApplyTexts(Language());
    m_list->setHeaderTexts(Language());
    fitListColumns(Lw2);
    // The virtual keyboard has a Label12 of its own, which the table would reach too.
    Label12->setText(Text(345, QStringLiteral("Comprimi con dimensione < = a Kb:")));
    QFont font = Label5->font();
    font.setBold(Language().isItalian());
    Label5->setFont(font);
    Label9->setText(Text(340, QStringLiteral("COMPRESSIONE")).toLower());
    Label10->setText(Text(98, QStringLiteral("Cifratura")).toLower());
    Lab_brut->setText(Language().isItalian() ? QStringLiteral("Anti Brute Force Attack") : QString());
    TbRub->setEnabled(static_cast<bool>(m_host.openAddressBook));
}

} // namespace tarvonel
