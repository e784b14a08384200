#include "Cifrafile.h"

#include "files/EncryptionRun.h"
#include "files/FileCryptMessages.h"
#include "files/FolderMarker.h"
#include "files/ListTexts.h"
#include "files/ShellHelpers.h"
#include "files/Staging.h"
#include "files/Tarvoshell.h"
#include "platform/Cp1252.h"
#include "ui/BarChart.h"
#include "ui/CheckedFileListView.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "ui/NivloEdit.h"
#include "appdata/OptionsFile.h"
#include "ui/PasswordPair.h"
#include "ui/StrengthBar.h"
#include "ui/VirtualKeyboard.h"
#include "ui/WindowParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <dirent.h>
#include <sys/stat.h>

namespace tarvonel {

namespace {

using filelist::AddWay;
using Column = CheckedFileListView::Column;

constexpr int kPlainScanPicture = 113;
constexpr int kEncryptedScanPicture = 109;
// One sweep of the chunk bar is 64 MiB: 8192 chunks of 8192 bytes.
constexpr int kChunksPerSweep = 8192;

// The colour bar under the cipher choice: lime, yellow, red.
QColor cipherColour(int index)
{
    switch (index) {
    case 0:
        return QColor(0, 255, 0);
    case 1:
        return QColor(255, 255, 0);
    case 2:
        return QColor(255, 0, 0);
    default:
        return {};
    }
}

void paintBar(QProgressBar* bar, const QColor& colour)
{
    if (!colour.isValid())
        return;
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, colour);
    bar->setPalette(palette);
    bar->setProperty("endColour", colour);
}

QToolButton* makeTool(QWidget* parent, const char* name, const char* theme)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icons::named(theme));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
}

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

// The size labels: a blank and the value with the given decimals and the locale's decimal point
// (" 0.000", " #0.00"), never a group separator.
QString sizeLabel(double value, int decimals)
{
    return QLatin1Char(' ') + QLocale().toString(value, 'f', decimals).remove(QLocale().groupSeparator());
}

// The one rule without case, character by character; a character Windows-1252 cannot hold stands
// for itself.
bool sameNameWithoutCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto x = cp1252::fromUnicode(a.at(i));
        const auto y = cp1252::fromUnicode(b.at(i));
        if (x && y ? !cp1252::equalWithoutCase(*x, *y) : a.at(i) != b.at(i))
            return false;
    }
    return true;
}

// Whether the file's folder holds its encrypted twin: an entry, no folder, named as the file with
// ".Criptato" after it, compared without case. A name that does not decode to text is compared byte
// for byte.
bool hasEncryptedTwin(const QString& path)
{
    const QFileInfo info(path);
    const QByteArray wanted = QFile::encodeName(info.fileName() + QStringLiteral(".Criptato"));
    const QString wantedText = QFile::decodeName(wanted);
    const bool wantedIsText = QFile::encodeName(wantedText) == wanted;
    DIR* folder = ::opendir(QFile::encodeName(info.absolutePath()).constData());
    if (!folder)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        bool same = name == wanted;
        if (!same && wantedIsText) {
            const QString text = QFile::decodeName(name);
            same = QFile::encodeName(text) == name && sameNameWithoutCase(text, wantedText);
        }
        struct stat target
        {
        };
        if (same && ::fstatat(::dirfd(folder), entry->d_name, &target, 0) == 0 && !S_ISDIR(target.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(folder);
    return found;
}

void emptyStaging(const QString& programDir)
{
    if (const std::string root = StagingRootOf(programDir); !root.empty())
        EmptyStagingRoot(root);
}

} // namespace

TFrmCifrafile::TFrmCifrafile(FileEncryptionHost host, QWidget* parent)
    : QDialog(parent), m_host(std::move(host)), m_scan(m_host.programDir)
{
    setObjectName(QStringLiteral("FrmCifrafile"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAcceptDrops(true);
    buildWindow();
    applyTexts();

    connect(&m_scan, &FolderScan::folderEntered, this, &TFrmCifrafile::scanFolderEntered);
    connect(&m_scan, &FolderScan::fileFound, this, &TFrmCifrafile::addScanRow);
    connect(&m_scan, &FolderScan::finished, this, &TFrmCifrafile::scanFinishedHandler);
}

TFrmCifrafile::~TFrmCifrafile()
{
    Edit1->removeEventFilter(this);
    Edit3->removeEventFilter(this);
    SbVirt->removeEventFilter(this);
    Lw2->viewport()->removeEventFilter(this);
    Lw2->removeEventFilter(this);
    Edit1->Wipe();
    Edit3->Wipe();
    // Nothing staged outlives the program.
    emptyStaging(m_host.programDir);
}

QString TFrmCifrafile::text(int index, const QString& italian) const
{
    return m_host.language.text(index, italian);
}

void TFrmCifrafile::buildWindow()
{
    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    if (auto* picture = findChild<QLabel*>(QStringLiteral("Image1")))
        picture->setPixmap(icons::named("document-encrypt").pixmap(32, 32));

    // The two tool bars: adding rows, and working on them.
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    Tbcfile = makeTool(ToolBar1, "Tbcfile", "document-encrypt");
    Tbdefile = makeTool(ToolBar1, "Tbdefile", "document-decrypt");
    Tbcdir = makeTool(ToolBar1, "Tbcdir", "folder-locked");
    Tbdedir = makeTool(ToolBar1, "Tbdedir", "folder-open");
    TbRub = makeTool(ToolBar1, "TbRub", "x-office-address-book");
    auto* bar1 = new QHBoxLayout(ToolBar1);
    bar1->setContentsMargins(0, 0, 0, 0);
    bar1->setSpacing(2);
    for (QToolButton* button : {Tbcfile, Tbdefile, Tbcdir, Tbdedir, TbRub})
        bar1->addWidget(button);
    ToolBar2 = new QWidget(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    TbStop = makeTool(ToolBar2, "TbStop", "process-stop");
    TbAnnulla = makeTool(ToolBar2, "TbAnnulla", "edit-clear");
    Tbdir = makeTool(ToolBar2, "Tbdir", "folder-open");
    TbFile = makeTool(ToolBar2, "TbFile", "document-properties");
    TbNotutti = makeTool(ToolBar2, "TbNotutti", "edit-select-none");
    TbTutti = makeTool(ToolBar2, "TbTutti", "edit-select-all");
    Tbcif = makeTool(ToolBar2, "Tbcif", "document-encrypt");
    TbDecif = makeTool(ToolBar2, "TbDecif", "document-decrypt");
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
    Lw2->setColumnWidth(Column::ColId, 44);
    Lw2->setColumnWidth(Column::ColName, 150);
    Lw2->setColumnWidth(Column::ColPath, 220);
    Lw2->setColumnWidth(Column::ColSize, 90);
    Lw2->setColumnWidth(Column::ColDate, 130);
    Lw2->setColumnWidth(Column::ColCompression, 100);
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
    options->addWidget(Label4, r, 0);
    options->addWidget(Cbx3, r++, 1);
    options->addWidget(Label5, r, 0);
    auto* radios = new QHBoxLayout;
    radios->addWidget(Rb1);
    radios->addWidget(Rb2);
    radios->addStretch(1);
    options->addLayout(radios, r++, 1);
    options->addWidget(Label7, r++, 0, 1, 2);
    options->addWidget(Label1, r, 0);
    options->addWidget(Lab_level, r++, 1);
    options->addWidget(Label12, r, 0);
    options->addWidget(Lab_size, r++, 1);
    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(kDialogSpacing);
    // Each size is followed by its unit while the chart of the selected file shows.
    const char* const units[] = {"byte", "Kb", "Mb", "Kb \u00b1"};
    const QList<QLabel*> values = {Lab_b, Lab_kb, Lab_mb, Lab_dif};
    for (int i = 0; i < values.size(); ++i) {
        auto* unit = makeLabel(m_options, QStringLiteral("Lab_unit%1").arg(i).toLatin1().constData(),
                               QString::fromUtf8(units[i]));
        unit->hide();
        m_sizeUnits.append(unit);
        sizes->addWidget(values[i]);
        sizes->addWidget(unit);
        sizes->addSpacing(kDialogSpacing);
    }
    sizes->addStretch(1);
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
    m_options->setMinimumWidth(300);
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

    Panel1->SetTargetChooser([this] {
        return rowCount() > 0 ? ChooseMasterKeyTarget(Edit1, Edit3, m_verifyActive) : nullptr;
    });
    Panel1->SetFocusAfterClick([this] {
        TNivloEdit* field = m_verifyActive ? Edit3 : Edit1;
        field->setFocus();
        field->end(false);
    });
    Panel1->SetAfterClick([this] {
        Edit1Changed();
        EvaluatePasswordStrength();
        refreshRunButtons();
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
    connect(SbHelp, &QPushButton::clicked, this, [this] { m_host.showHelp(kHelpContext); });
    // The filters go on once every control they look at exists.
    Edit1->installEventFilter(this);
    Edit3->installEventFilter(this);
    Lw2->viewport()->installEventFilter(this);
    Lw2->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, &TFrmCifrafile::Edit1Changed);
    connect(Edit1, &TNivloEdit::keyReleased, this, &TFrmCifrafile::Edit1KeyUp);
    connect(Edit1, &TNivloEdit::enterPressed, this, &TFrmCifrafile::Edit1Enter);
    connect(Edit3, &TNivloEdit::enterPressed, this, &TFrmCifrafile::Edit3Enter);
    // Every change of either field decides the run buttons again.
    for (TNivloEdit* field : {Edit1, Edit3}) {
        connect(field, &QLineEdit::textChanged, this, &TFrmCifrafile::refreshRunButtons);
        connect(field, &TNivloEdit::hiddenTextChanged, this, &TFrmCifrafile::refreshRunButtons);
    }

    ClearListTools();
    TbAnnulla->setEnabled(false);
    Edit1->setReadOnly(true);
}

void TFrmCifrafile::applyTexts()
{
    setWindowTitle(text(326, QStringLiteral("Cifratura e compressione dei file...")));
    const int dictionary = std::max(0, Cbx3->currentIndex());
    Cbx3->clear();
    Cbx3->addItem(icons::small(101), text(294, QStringLiteral("Dizionario italiano")));
    Cbx3->addItem(icons::small(102), text(295, QStringLiteral("Dizionario inglese")));
    Cbx3->addItem(icons::small(103), text(296, QStringLiteral("Dizionario latino")));
    Cbx3->setCurrentIndex(dictionary);
    SbClose->setText(text(231, QStringLiteral("&Chiudi")));
    SbHelp->setText(text(232, QStringLiteral("&Aiuto")));
    setHint(SbClose, text(233, QStringLiteral("Chiudi|Chiude la finestra attiva")));
    setHint(SbHelp, text(235, QStringLiteral("Aiuto contestuale|Visualizza Tarvonel Guida in linea aiuto contestuale")));
    setHint(SbOk, text(234, QStringLiteral("Accetta impostazioni|Accetta le nuove impostazioni e chiude la finestra")));
    Label20->setText(text(328, QStringLiteral("Cifratura e compressione degli archivi")));
    Label21->setText(text(329, QStringLiteral("Cifra file, immagini, film")));
    setHint(Tbcfile, text(330, QStringLiteral("Cifra file|Seleziona i file da sottoporre al processo di compressione e cifratura")));
    setHint(Tbdefile,
            text(331, QStringLiteral("Decifra file|Seleziona i file da sottoporre al processo di decompressione e decifrazione")));
    setHint(Tbcdir,
            text(332, QStringLiteral("Cifra cartella|Seleziona la cartella da sottoporre al processo di compressione e cifratura")));
    setHint(Tbdedir, text(333, QStringLiteral("Decifra cartella|Seleziona la cartella da sottoporre al processo di "
                                              "decompressione e decifrazione")));
    setHint(TbRub, text(334, QStringLiteral("Rubrica e invio file|Consente di gestire la rubrica personale e l'invio dei "
                                            "file cifrati ad altri utenti Tarvonel")));
    Panel1->ApplyTexts(m_host.language);
    m_list->setHeaderTexts(m_host.language);
    Label3->setText(text(341, QStringLiteral("Algoritmo di cifratura:")));
    Label4->setText(text(297, QStringLiteral("Dizionario attivo:")));
    Label5->setText(text(342, QStringLiteral("Valuta password con:")));
    QFont font = Label5->font();
    font.setBold(m_host.language.isItalian());
    Label5->setFont(font);
    Rb1->setText(text(297, QStringLiteral("Il dizionario attivo")));
    Rb2->setText(text(301, QStringLiteral("Tutti i dizionari")));
    Label7->setText(text(344, QStringLiteral("Opzioni di compressione:")));
    Label1->setText(text(258, QStringLiteral("Livello compressione:")));
    Label12->setText(text(345, QStringLiteral("Comprimi con dimensione < = a Kb:")));
    Label8->setText(text(346, QStringLiteral("Password dei file:")));
    Label23->setText(text(347, QStringLiteral("Verifica:")));
    Label6->setText(text(180, QStringLiteral("Valutazione:")));
    setHint(SbSalva, text(309, QStringLiteral("Salva password|Salva questa password in un file protetto")));
    setHint(SbVirt, text(230, QStringLiteral("Caratteri virtuali|Visualizza / nasconde i caratteri virtuali")));
    setHint(Svand, text(310, QStringLiteral("Vandrel...|Crea la password con Tarvonel Vandrel Algorithm")));
    setHint(SbApri, text(229, QStringLiteral("Master Key da file|Inserisce la Master Key da un file protetto")));
    Label11->setText(text(98, QStringLiteral("Cifratura")) + QLatin1Char(':'));
    Label9->setText(text(340, QStringLiteral("COMPRESSIONE")).toLower());
    Label10->setText(text(98, QStringLiteral("Cifratura")).toLower());
    Label17->setText(text(348, QStringLiteral("Salva password:")));
    setCaption(Label29,
               text(349, QStringLiteral("Utilizzare l'algoritmo di cifratura che meglio si ritiene idoneo alle proprie esigenze\r"
                                        "e ricorrere a Vandrel per tutelare file molto sensibili. Nel caso specifico salvare in\r"
                                        "un file la password e riporre il file medesimo in una memoria di massa esterna!")));
    setHint(TbStop, text(367, QStringLiteral("Interrompe scansione|Interrompe la scansione sul percorso specificato alla "
                                             "ricerca dei file")));
    setHint(TbAnnulla,
            text(368, QStringLiteral("Annulla procedura|Annulla la procedura in corso e pulisce la tabella contenente i file")));
    setHint(Tbdir,
            text(369, QStringLiteral("Visualizza cartella|Visualizza il contenuto della cartella che ospita il file in esame")));
    setHint(TbFile, text(370, QStringLiteral("Caratteristiche file|Visualizza le caratteristiche del file in esame")));
    setHint(TbNotutti, text(371, QStringLiteral("Annulla selezione|Annulla la selezione di tutti i record presenti nella "
                                                "tabella dei file")));
    setHint(TbTutti,
            text(372, QStringLiteral("Seleziona tutti|Pone in glifo tutti i record presenti nella tabella dei file")));
    setHint(Tbcif, text(373, QStringLiteral("Avvia cifratura|Avvia il processo di cifratura per i file selezionati")));
    setHint(TbDecif, text(374, QStringLiteral("Avvia decifrazione|Avvia il processo di decifrazione per i file selezionati")));
    Lab_brut->setText(m_host.language.isItalian() ? QStringLiteral("Anti Brute Force Attack") : QString());
    TbRub->setEnabled(static_cast<bool>(m_host.openAddressBook));
}

// ---------------------------------------------------------------------------------------------
// Showing and hiding

void TFrmCifrafile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmCifrafile::hideEvent(QHideEvent* event)
{
    FormHide();
    QDialog::hideEvent(event);
}

void TFrmCifrafile::FormShow()
{
    SbVirt->setChecked(false);
    Scroll->setEnabled(false);
    m_host.applyLanguage();
    applyTexts();
    (void)m_host.options.ensureExists();
    if (!m_modal) {
        m_modal = true;
        m_host.beginModalDialog();
    }
    LoadCipherOptions();
    ClearPasswordFields();
    Pb1->setValue(0);
    Lab_Num->clear();
    Lab_File->clear();
    for (QLabel* label : {Lab_b, Lab_kb, Lab_mb, Lab_dif})
        label->clear();
    showSizeChart(false);
    TbAnnulla->setEnabled(false);
    m_verifyActive = false;
    Pb4->setCaption(QString());
    Pb4->setValue(0);
    ReadHandOffList();
    m_host.fileHandOff.clear();
}

void TFrmCifrafile::FormHide()
{
    QToolTip::hideText();
    if (m_modal) {
        m_modal = false;
        m_host.endModalDialog();
    }
    SaveCipherOptions();
    Edit1->Wipe();
    Edit3->Wipe();
    SbVirt->setChecked(false);
    Pb4->setValue(0);
    Pb4->setCaption(QString());
    emptyList();
    List_dir.clear();
    setStatus(QString());
    emptyStaging(m_host.programDir);
}

void TFrmCifrafile::closeEvent(QCloseEvent* event)
{
    // A run or a scan holds the window.
    if (Lab_close) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmCifrafile::reject()
{
    if (Lab_close)
        return;
    QDialog::reject();
}

// ---------------------------------------------------------------------------------------------
// Options

void TFrmCifrafile::LoadCipherOptions()
{
    OptionsFile& options = m_host.options;
    (void)options.load();
    Cbx3->setCurrentIndex(std::clamp(options.readInt(QStringLiteral("TarvoPasswordictionaryActive"), 0), 0, 2));
    Lab_index = options.readInt(QStringLiteral("TarvoCifraEncryptDecryptAlgorithm"), 0);
    if (Lab_index >= 0 && Lab_index < CbAlg->count())
        CbAlg->setCurrentIndex(Lab_index);
    paintBar(Pb3, cipherColour(Lab_index));
    bool masked = options.readString(QStringLiteral("TarvoCifraNivloAlgorithmActive"), QStringLiteral("True")) ==
                  QLatin1String("True");
    const int level = options.readInt(QStringLiteral("TarvoCompressionLevelAlgorithm"), 0);
    const QString levelText = listtexts::CompressionLevelText(m_host.language, level);
    if (!levelText.isNull()) {
        m_level = level;
        Lab_level->setText(levelText);
    }
    const QString threshold = options.readString(QStringLiteral("TarvoFileSizeCompression"), QStringLiteral("7000"));
    m_threshold = filelist::ThresholdOf(threshold);
    Lab_size->setText(QLatin1Char(' ') + threshold);
    Lab_reg = options.readString(QStringLiteral("TarvoExstensionShellpopupmenu1"), QStringLiteral("False")) ==
              QLatin1String("True");
    const bool control =
        options.readString(QStringLiteral("TarvoNivloAlgorithmControl"), QStringLiteral("True")) == QLatin1String("True");
    Cb1->setEnabled(control);
    if (!control)
        masked = false;
    Cb1->setChecked(masked);
    Edit1->SetMasked(masked);
    Edit3->SetMasked(masked);
    const bool antiBrute = options.readString(QStringLiteral("TarvoMasterKeyFileAntiBruteForceAttack"),
                                              QStringLiteral("True")) == QLatin1String("True");
    Image1->setPixmap(icons::small(antiBrute ? 48 : 60).pixmap(16, 16));
    Lab_tempore = options.readString(QStringLiteral("TarvoFilePasswordListTemporary"), QStringLiteral("True")) ==
                  QLatin1String("True");
}

void TFrmCifrafile::SaveCipherOptions()
{
    OptionsFile& options = m_host.options;
    if (options.lineCount() == 0)
        (void)options.load();
    if (options.lineCount() == 0)
        return;
    bool ok = true;
    if (CbAlg->currentIndex() >= 0)
        ok = options.replaceLine(21, QStringLiteral("TarvoCifraEncryptDecryptAlgorithm = %1").arg(CbAlg->currentIndex()));
    ok = options.replaceLine(22, QStringLiteral("TarvoCifraNivloAlgorithmActive = ") +
                                     (Cb1->isChecked() ? QStringLiteral("True") : QStringLiteral("False"))) &&
         ok;
    if (Lab_reg)
        ok = options.replaceLine(41, QStringLiteral("TarvoExstensionShellpopupmenu1 = True")) && ok;
    if (ok)
        (void)options.save();
}

void TFrmCifrafile::RegisterEncryptedFileType()
{
    m_host.registerEncryptedFileType();
    OptionsFile& options = m_host.options;
    if (options.lineCount() > 0 && options.replaceLine(39, QStringLiteral("TarvoopziExstensionShellDouble1 = True")))
        (void)options.save();
    Lab_reg = true;
}

bool TFrmCifrafile::PrepareTempFolder()
{
    std::string error;
    const std::string root = StagingRootOf(m_host.programDir);
    if (!EnsureStagingRoot(root, error)) {
        showError(QString::fromStdString(error));
        return false;
    }
    EmptyStagingRoot(root);
    return true;
}

void TFrmCifrafile::CbAlgChange(int index)
{
    Edit1->setFocus();
    paintBar(Pb3, cipherColour(index));
    Lab_index = index;
}

// ---------------------------------------------------------------------------------------------
// The list

int TFrmCifrafile::rowCount() const
{
    return m_rows.size();
}

bool TFrmCifrafile::rowChecked(int row) const
{
    return m_rows.valid(row) && m_rows.at(row).checked;
}

QString TFrmCifrafile::rowText(int row, int column) const
{
    return m_list->text(row, column);
}

QString TFrmCifrafile::statusText() const
{
    return StatusBar1->text();
}

bool TFrmCifrafile::scanRunning() const
{
    return m_scan.running();
}

void TFrmCifrafile::setStatus(const QString& status)
{
    StatusBar1->setText(status);
}

void TFrmCifrafile::showError(const QString& message)
{
    if (m_host.showError)
        m_host.showError(message);
}

void TFrmCifrafile::emptyList()
{
    m_list->clear();
    Lw2Change();
}

bool TFrmCifrafile::addFileRow(const QString& path, AddWay way, bool decrypt, bool byDialog)
{
    if (!isListableFile(path))
        return false;
    const QFileInfo info(path);
    const QString full = info.absoluteFilePath();
    if (m_rows.holds(full))
        return false;
    filerows::Row row = filerows::FileRow(full, info.size());
    row.compress = decrypt ? filelist::EncryptedCompressionFlag(full)
                           : filelist::PlainCompressionFlag(way, full, row.size, m_threshold);
    row.idText = byDialog ? QStringLiteral(" ") : QString();
    m_list->append(std::move(row));
    const QString folder = info.absolutePath();
    if (!List_dir.contains(folder))
        List_dir.append(folder);
    return true;
}

void TFrmCifrafile::ReadHandOffList()
{
    const QStringList names = m_host.fileHandOff;
    for (const QString& name : names) {
        if (filelist::IsCardName(name))
            continue;
        if (rowCount() == 0) {
            Lab_select = filelist::IsEncryptedName(name);
            Lab_shell = Lab_select;
            Label_cifra = Lab_select;
        }
        const QFileInfo info(name);
        if (info.isDir() && !info.isSymLink()) {
            // A folder ends the reading and is scanned.
            emptyList();
            Lab_cartella = info.absoluteFilePath();
            Lab_desktop = false;
            if (!isRefusedFolder(Lab_cartella, m_host.programDir))
                startScan(Lab_cartella,
                          holdsOnlyEncryptedFiles(Lab_cartella) ? FolderScan::Kind::Encrypted : FolderScan::Kind::Plain);
            return;
        }
        if (filelist::IsEncryptedName(name) != Lab_select)
            continue;
        if (!addFileRow(name, AddWay::HandOff, Lab_select, false))
            continue;
        Lab_desktop = true;
        setStatus(QString());
        EnableRowTools();
        Lw2Change();
        m_list->paint();
        m_list->setCurrentRow(0);
        if (!Lab_select)
            ShowFileSizeChart();
        Edit1->setFocus();
    }
    if (rowCount() > 0) {
        // Every row starts checked; the status line stays empty after a hand-off.
        TbAnnulla->setEnabled(true);
        Lab_start = false;
        TbTutti->setEnabled(false);
        TbNotutti->setEnabled(true);
    }
}

QStringList TFrmCifrafile::chooseFiles(const QString& title, const QString& filter)
{
    if (m_host.chooseFiles)
        return m_host.chooseFiles(this, title, filter);
    return QFileDialog::getOpenFileNames(this, title, QString(), filter);
}

void TFrmCifrafile::TbcfileClick()
{
    if (Lab_close)
        return;
    Lab_desktop = true;
    Lab_cartella.clear();
    const QString filter = text(265, QStringLiteral("Tutti i file")) + QStringLiteral(" (*)");
    const QStringList chosen = chooseFiles(text(356, QStringLiteral("Aggiungi i file da cifrare")), filter);
    if (chosen.isEmpty())
        return;
    if (Lab_select || Lab_icon == 1) {
        ClearPasswordFields();
        emptyList();
    }
    Lab_select = false;
    Label_cifra = false;
    for (const QString& name : chosen) {
        if (filelist::IsCardName(name) || filelist::IsEncryptedName(name) || filelist::IsDesktopIni(name))
            continue;
        const FileKind kind = classifyListedFile(name);
        if (kind == FileKind::Missing) {
            // The file went away between the dialog and the add, or cannot be read.
            m_host.messages.ShowMsgFilesInUse();
            emptyList();
            ClearListTools();
            return;
        }
        addFileRow(name, AddWay::Dialog, false, true);
    }
    m_list->paint();
    Lw2Change();
    if (rowCount() > 0) {
        SelectFirstRow();
        TbAnnulla->setEnabled(true);
        setStatus(listtexts::DialogAdded(m_host.language, false, rowCount()));
        Lab_shell = false;
        EnableRowTools();
        Lab_start = false;
        TbTutti->setEnabled(false);
    }
}

void TFrmCifrafile::TbdefileClick()
{
    if (Lab_close)
        return;
    Lab_desktop = true;
    Lab_cartella.clear();
    const QStringList chosen = chooseFiles(text(359, QStringLiteral("Aggiungi i file da decifrare")),
                                           QStringLiteral("Tarvonel File Criptato (*.Criptato)"));
    if (chosen.isEmpty())
        return;
    if (!Lab_select || Lab_icon == 2) {
        ClearPasswordFields();
        emptyList();
    }
    Lab_select = true;
    Label_cifra = true;
    for (const QString& name : chosen) {
        if (!filelist::IsEncryptedName(name) || filelist::IsCardName(name))
            continue;
        if (classifyListedFile(name) == FileKind::Missing) {
            m_host.messages.ShowMsgFilesInUse();
            emptyList();
            ClearListTools();
            return;
        }
        addFileRow(name, AddWay::Dialog, true, true);
    }
    m_list->paint();
    Lw2Change();
    if (rowCount() > 0) {
        TbAnnulla->setEnabled(true);
        m_list->setCurrentRow(0);
        Lab_shell = true;
        setStatus(listtexts::DialogAdded(m_host.language, true, rowCount()));
        EnableRowTools();
        Lab_start = false;
        TbTutti->setEnabled(false);
        Edit1->setFocus();
    }
}

void TFrmCifrafile::AddDroppedNames(const QStringList& names)
{
    if (Lab_close || names.isEmpty())
        return;
    Lab_desktop = true;
    const QFileInfo first(names.first());
    if (first.isDir() && isRefusedFolder(first.absoluteFilePath(), m_host.programDir))
        return;
    // Rows of a folder scan make way for dropped files.
    if (rowCount() > 0 && m_rows.at(0).picture == kPlainScanPicture)
        emptyList();
    ClearListTools();
    for (const QString& name : names) {
        const QFileInfo info(name);
        if (info.isDir() && !info.isSymLink()) {
            Lab_desktop = false;
            Lab_cartella = info.absoluteFilePath();
            if (!isRefusedFolder(Lab_cartella, m_host.programDir)) {
                emptyList();
                startScan(Lab_cartella,
                          holdsOnlyEncryptedFiles(Lab_cartella) ? FolderScan::Kind::Encrypted : FolderScan::Kind::Plain);
            }
            return;
        }
        if (rowCount() == 0 && !filelist::IsCardName(name)) {
            Lab_select = filelist::IsEncryptedName(name);
            Lab_shell = Lab_select;
            Label_cifra = Lab_select;
        }
        if (Lab_select ? !filelist::IsEncryptedName(name)
                       : (filelist::IsCardName(name) || filelist::IsEncryptedName(name)))
            continue;
        if (filelist::IsDesktopIni(name))
            continue;
        addFileRow(name, AddWay::Drop, Lab_select, true);
    }
    m_list->paint();
    Lw2Change();
    if (rowCount() == 0)
        return;
    EnableRowTools();
    if (Lab_select) {
        setStatus(listtexts::DroppedOrAllChecked(m_host.language, true, rowCount()));
    } else {
        SelectFirstRow();
        setStatus(listtexts::DroppedOrAllChecked(m_host.language, false, rowCount()));
    }
    Lab_start = false;
    TbAnnulla->setEnabled(true);
    m_list->setCurrentRow(0);
    Edit1->setFocus();
}

void TFrmCifrafile::dragEnterEvent(QDragEnterEvent* event)
{
    if (!Lab_close && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFrmCifrafile::dropEvent(QDropEvent* event)
{
    if (Lab_close) {
        event->ignore();
        return;
    }
    const QStringList names = TDropFiles(event->mimeData()).GetFileNames();
    event->acceptProposedAction();
    AddDroppedNames(names);
}

void TFrmCifrafile::TbcdirClick()
{
    if (Lab_close)
        return;
    Lab_icon = 1;
    Lab_cartella.clear();
    pickFolderToScan(text(366, QStringLiteral("Selezionare la cartella da cifrare:")), FolderScan::Kind::Plain);
}

void TFrmCifrafile::TbdedirClick()
{
    if (Lab_close)
        return;
    Lab_icon = 2;
    pickFolderToScan(text(360, QStringLiteral("Selezionare la cartella da decifrare:")), FolderScan::Kind::Encrypted);
}

void TFrmCifrafile::pickFolderToScan(const QString& prompt, FolderScan::Kind kind)
{
    Lab_desktop = false;
    TFrmShell picker(m_host.programDir, m_host.language, this);
    picker.setPrompt(prompt);
    picker.Lab_form = QStringLiteral("a");
    picker.Lab_flag = kind == FolderScan::Kind::Plain ? QStringLiteral("0") : QStringLiteral("1");
    picker.setListToolsClearer([this] { ClearListTools(); });
    picker.setFolderHandler([this, kind](const QString& folder) {
        Lab_cartella = folder;
        startScan(folder, kind);
    });
    if (m_host.showFolderPicker)
        m_host.showFolderPicker(picker);
    else
        picker.exec();
}

void TFrmCifrafile::startScan(const QString& folder, FolderScan::Kind kind)
{
    if (folder.isEmpty() || m_scan.running())
        return;
    const bool encrypted = kind == FolderScan::Kind::Encrypted;
    // The folder counter sums consecutive scans of one kind.
    if (Lab_select != encrypted)
        Lab_numdir = 0;
    if (encrypted) {
        emptyList();
    } else {
        emptyList();
        List_dir.clear();
    }
    if (!List_dir.contains(folder))
        List_dir.append(folder);
    m_scanFolders = 0;
    m_scanClock.start();
    Lab_close = true;
    Lw2->setEnabled(false);
    for (QToolButton* button : {Tbcfile, Tbdefile, Tbcdir, Tbdedir, TbAnnulla, Tbcif, TbDecif, TbRub})
        button->setEnabled(false);
    TbStop->setEnabled(true);
    if (!m_scan.start(folder, kind)) {
        // Nothing runs: the window is free again at once.
        Lab_close = false;
        Lw2->setEnabled(true);
        for (QToolButton* button : {Tbcfile, Tbdefile, Tbcdir, Tbdedir})
            button->setEnabled(true);
        TbRub->setEnabled(static_cast<bool>(m_host.openAddressBook));
        TbStop->setEnabled(false);
        emit scanFinished();
    }
}

void TFrmCifrafile::scanFolderEntered(const QString& folder)
{
    ++m_scanFolders;
    if (m_scan.kind() == FolderScan::Kind::Encrypted || rowCount() > 0)
        setStatus(folder);
}

void TFrmCifrafile::addScanRow(const QString& path, qint64 size)
{
    const bool encrypted = m_scan.kind() == FolderScan::Kind::Encrypted;
    if (!encrypted && (filelist::IsCardName(path) || filelist::IsEncryptedName(path) || m_rows.holds(path)))
        return;
    filerows::Row row = filerows::FileRow(path, size);
    row.compress = encrypted ? filelist::EncryptedCompressionFlag(path)
                             : filelist::PlainCompressionFlag(AddWay::PlainScan, path, size, m_threshold);
    row.picture = encrypted ? kEncryptedScanPicture : kPlainScanPicture;
    // The rows of a scan for encrypted files take no part in the duplicate check.
    row.listed = !encrypted;
    m_list->append(std::move(row));
}

void TFrmCifrafile::scanFinishedHandler(int folders, bool aborted)
{
    const bool encrypted = m_scan.kind() == FolderScan::Kind::Encrypted;
    m_scanFolders = std::max(m_scanFolders, folders);
    ClearPasswordFields();
    setStatus(QString());
    Lab_select = encrypted;
    Lab_close = false;
    Lw2->setEnabled(true);
    for (QToolButton* button : {Tbcfile, Tbdefile, Tbcdir, Tbdedir})
        button->setEnabled(true);
    TbRub->setEnabled(static_cast<bool>(m_host.openAddressBook));
    if (aborted)
        setStatus(listtexts::ScanAborted(m_host.language));
    TbStop->setEnabled(false);
    m_list->paint();
    Lw2Change();
    if (rowCount() > 0) {
        Lab_numdir += m_scanFolders;
        m_list->setCurrentRow(0);
        Label_cifra = true;
        TbAnnulla->setEnabled(true);
        EnableRowTools();
        Lab_start = false;
        TbTutti->setEnabled(false);
        if (!encrypted)
            SelectFirstRow();
        const double seconds = static_cast<double>(m_scanClock.elapsed()) / 1000.0;
        const QString finished = listtexts::ScanFinished(m_host.language, encrypted, Lab_numdir, rowCount(), seconds,
                                                          QLocale().decimalPoint().at(0));
        setStatus(finished);
        Lab_shell = encrypted;
    }
    emit scanFinished();
}

void TFrmCifrafile::TbStopClick()
{
    m_scan.cancel();
    TbStop->setEnabled(false);
}

void TFrmCifrafile::ClearListTools()
{
    for (QLabel* label : {Lab_b, Lab_kb, Lab_mb, Lab_dif})
        label->clear();
    showSizeChart(false);
    for (QToolButton* button : {TbStop, TbAnnulla, Tbdir, TbFile, TbNotutti, TbTutti, Tbcif, TbDecif})
        button->setEnabled(false);
}

void TFrmCifrafile::EnableRowTools()
{
    for (QToolButton* button : {TbNotutti, Tbdir, TbFile})
        button->setEnabled(true);
}

void TFrmCifrafile::ClearPasswordFields()
{
    Edit1->Clear();
    Edit3->Clear();
    Pb4->setCaption(QString());
    Pb4->setValue(0);
}

void TFrmCifrafile::SelectFirstRow()
{
    if (rowCount() == 0)
        return;
    m_list->selectRow(0);
    ShowFileSizeChart();
    Edit1->setFocus();
}

void TFrmCifrafile::Lw2Change()
{
    Edit1->setReadOnly(rowCount() == 0);
    const bool many = rowCount() > 13;
    Scroll->setEnabled(many);
    Scroll->setChecked(many);
}

void TFrmCifrafile::Lw2Click()
{
    if (m_list->currentRow() < 0) {
        Tbdir->setEnabled(false);
        TbFile->setEnabled(false);
        return;
    }
    if (Chart1->isVisible())
        Label_cifra = false;
    setStatus(QString());
    if (!Label_cifra)
        ShowFileSizeChart();
    Tbdir->setEnabled(true);
    TbFile->setEnabled(true);
    UpdateCheckedCount();
}

void TFrmCifrafile::UpdateCheckedCount()
{
    int checked = 0;
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i)
        checked += rowChecked(i) ? 1 : 0;
    TbTutti->setEnabled(checked < rows);
    TbNotutti->setEnabled(checked > 0);
    setStatus(listtexts::CheckedCount(m_host.language, Lab_shell, checked));
    Lab_start = checked == 0;
    Edit1->end(false);
    Edit3->end(false);
}

void TFrmCifrafile::TbTuttiClick()
{
    if (rowCount() == 0 || Lab_close)
        return;
    m_list->setAllChecked(true);
    setStatus(listtexts::DroppedOrAllChecked(m_host.language, Lab_shell, rowCount()));
    Lab_start = false;
    TbNotutti->setEnabled(true);
    TbTutti->setEnabled(false);
}

void TFrmCifrafile::TbNotuttiClick()
{
    if (Lab_close)
        return;
    m_list->setAllChecked(false);
    setStatus(listtexts::NoneChecked(m_host.language, Lab_shell));
    Lab_start = true;
    TbTutti->setEnabled(true);
    TbNotutti->setEnabled(false);
}

void TFrmCifrafile::TbdirClick()
{
    const filerows::Row* row = m_list->current();
    if (!row)
        return;
    const QString folder = QFileInfo(row->path).absolutePath();
    if (m_host.openFolder)
        m_host.openFolder(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void TFrmCifrafile::TbFileClick()
{
    const filerows::Row* row = m_list->current();
    if (!row)
        return;
    if (m_host.showProperties)
        m_host.showProperties(row->path);
    else
        ShowFileProperties(row->path, m_host.language, this);
}

void TFrmCifrafile::TbRubClick()
{
    if (m_host.openAddressBook && !Lab_close)
        m_host.openAddressBook();
}

void TFrmCifrafile::ShowFileSizeChart()
{
    const filerows::Row* row = m_list->current();
    if (!row)
        return;
    const QString path = row->path;
    if (hasEncryptedTwin(path))
        return;
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    const qint64 n = info.size();
    const double kb = static_cast<double>(n) / 1024.0;
    Lab_b->setText(QStringLiteral(" %1").arg(n));
    Lab_kb->setText(sizeLabel(kb, 3));
    Lab_mb->setText(sizeLabel(static_cast<double>(n) / 1048576.0, 3));
    const double t = m_threshold;
    if (t > kb)
        Lab_dif->setText(sizeLabel(t - kb, 2));
    else if (t < kb)
        Lab_dif->setText(sizeLabel(kb - t, 2));
    const double difference = std::fabs(t - kb);
    Chart1->setBars({{Lab_level->text().trimmed(), t, QColor(166, 202, 240)},
                     {Lab_kb->text().trimmed(), kb, QColor(Qt::yellow)},
                     {Lab_dif->text().trimmed(), difference, QColor(Qt::red)}});
    showSizeChart(true);
}

void TFrmCifrafile::showSizeChart(bool shown)
{
    Chart1->setVisible(shown);
    for (QLabel* unit : m_sizeUnits)
        unit->setVisible(shown);
}

// ---------------------------------------------------------------------------------------------
// Password entry

bool TFrmCifrafile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 || watched == Edit3) {
        if (event->type() == QEvent::FocusIn) {
            if (watched == Edit1)
                Edit1Focused();
            else if (!Edit3Focused())
                return true;
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            // Nothing is typed while no file is listed.
            if (rowCount() == 0 && !tab)
                return true;
            if (key->key() == Qt::Key_Escape) {
                if (watched == Edit1)
                    Edit1Escape();
                else
                    Edit3Escape();
                return true;
            }
        }
    } else if (watched == Lw2->viewport() || watched == Lw2) {
        if (event->type() == QEvent::MouseButtonRelease) {
            QMetaObject::invokeMethod(this, &TFrmCifrafile::Lw2Click, Qt::QueuedConnection);
        } else if (event->type() == QEvent::KeyRelease) {
            if (Chart1->isVisible())
                Label_cifra = false;
            if (!Label_cifra)
                ShowFileSizeChart();
        }
    } else if (watched == SbVirt && event->type() == QEvent::Enter) {
        SbVirt->setCheckable(rowCount() > 0);
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmCifrafile::Edit1Focused()
{
    m_verifyActive = false;
    EnterSecretField(Edit1, m_host.language);
}

bool TFrmCifrafile::Edit3Focused()
{
    // The password comes first: the verification takes no focus while it is too short.
    if (!EnterVerificationField(Edit1, Edit3, kMinimumLength, m_host.language))
        return false;
    m_verifyActive = true;
    return true;
}

void TFrmCifrafile::Edit1Changed()
{
    if (Edit1->Length() == 0) {
        Pb4->setCaption(QString());
        Pb4->setValue(0);
        return;
    }
    Pb4->setValue(std::min(100, Edit1->Length()));
}

void TFrmCifrafile::Edit1KeyUp()
{
    if (Edit1->Length() == 0) {
        Edit3->Clear();
        return;
    }
    EvaluatePasswordStrength();
}

void TFrmCifrafile::EvaluatePasswordStrength()
{
    const SecureString password = Edit1->PlainText();
    if (password.empty()) {
        Pb4->setValue(0);
        return;
    }
    if (m_host.showPasswordStrength)
        m_host.showPasswordStrength(*Pb4, password.view(), Edit1->Length());
    Pb4->setValue(std::min(100, Edit1->Length()));
}

void TFrmCifrafile::Edit1Enter()
{
    if (Edit1->Length() >= kMinimumLength)
        Edit3->setFocus();
}

void TFrmCifrafile::Edit1Escape()
{
    Edit1->Clear();
    Edit3->Clear();
    Pb4->setCaption(QString());
    Pb4->setValue(0);
}

void TFrmCifrafile::Edit3Escape()
{
    Edit3->Clear();
}

bool TFrmCifrafile::entriesAgree()
{
    if (Edit1->Length() == 0 || Edit3->Length() == 0)
        return false;
    const SecureString first = Edit1->PlainText();
    const SecureString second = Edit3->PlainText();
    return !first.empty() && first == second;
}

void TFrmCifrafile::refreshRunButtons()
{
    Tbcif->setEnabled(false);
    TbDecif->setEnabled(false);
    if (Lab_close || rowCount() == 0 || !entriesAgree())
        return;
    (Lab_select ? TbDecif : Tbcif)->setEnabled(true);
}

void TFrmCifrafile::Edit3Enter()
{
    if (Lab_start) {
        m_host.messages.ShowMsgNothingSelected();
        return;
    }
    // A masked verification field with nothing in it ends here; a plain one is compared.
    if (Edit3->Length() == 0 && Edit3->IsMasked())
        return;
    if (!entriesAgree()) {
        m_host.messages.ShowMsgConfirmationMismatch();
        return;
    }
    if (Tbcif->isEnabled())
        TbCifClick();
    else if (TbDecif->isEnabled())
        TbDecifClick();
}

void TFrmCifrafile::Cb1Click()
{
    const QString caption = Pb4->caption();
    const bool masked = Cb1->isChecked();
    Edit1->SetMasked(masked);
    Edit3->SetMasked(masked);
    TNivloEdit* focus = Edit1;
    if (Edit1->Length() > 0 && Edit3->Length() > 0)
        focus = Edit3;
    focus->setFocus();
    Edit1->end(false);
    Edit3->end(false);
    Pb4->setCaption(caption);
    refreshRunButtons();
}

void TFrmCifrafile::SbVirtClick(bool down)
{
    if (down && rowCount() == 0) {
        // With no file listed the button springs back.
        const QSignalBlocker block(SbVirt);
        SbVirt->setChecked(false);
        return;
    }
    auto* stack = static_cast<QStackedWidget*>(m_listArea);
    if (down) {
        Panel1->ShuffleVirtualKeyboard();
        stack->setCurrentWidget(Panel1);
    } else {
        stack->setCurrentWidget(Lw2);
        Panel1->ClearPointer();
    }
}

void TFrmCifrafile::SbSalvaClick()
{
    const SecureString password = Edit1->PlainText();
    if (password.empty())
        return;
    const KeyFilePathDialog dialog =
        m_host.keyFileSaveDialog ? m_host.keyFileSaveDialog(this) : keyFileSaveDialog(this, m_host.language);
    WriteKeyFile(password.view(), dialog, *m_host.random, m_host.words, m_host.messages);
}

void TFrmCifrafile::SbApriClick()
{
    if (rowCount() == 0 || Lab_close)
        return;
    const KeyFilePathDialog dialog =
        m_host.keyFileOpenDialog ? m_host.keyFileOpenDialog(this) : keyFileOpenDialog(this, m_host.language);
    KeyFileReading reading = ReadKeyFile(dialog, m_host.messages);
    if (reading.change != KeyFileFieldChange::Replace)
        return;
    Edit1->SetPlainText(reading.secret.view());
    Edit3->SetPlainText(reading.secret.view());
    reading.secret.wipe();
    Edit1Changed();
    EvaluatePasswordStrength();
    Edit3->setFocus();
    Edit3->end(false);
    refreshRunButtons();
}

void TFrmCifrafile::SvandClick()
{
    if (rowCount() == 0 || Lab_close || !m_host.openGenerator)
        return;
    m_host.openGenerator();
}

void TFrmCifrafile::PasswordHandedBack()
{
    Edit1Changed();
    EvaluatePasswordStrength();
    refreshRunButtons();
}

// ---------------------------------------------------------------------------------------------
// Runs

void TFrmCifrafile::LockForRun()
{
    for (QWidget* widget : {static_cast<QWidget*>(Panel2), static_cast<QWidget*>(CbAlg), static_cast<QWidget*>(Cbx3),
                            static_cast<QWidget*>(Rb1), static_cast<QWidget*>(Rb2), ToolBar1, ToolBar2,
                            static_cast<QWidget*>(Lw2)})
        widget->setEnabled(false);
    Lab_close = true;
}

void TFrmCifrafile::ResetAfterRun()
{
    setStatus(QString());
    Edit1->Clear();
    Edit3->Clear();
    Pb4->setCaption(QString());
    Pb4->setValue(0);
    Lab_Num->clear();
    Lab_File->clear();
    for (QLabel* label : {Lab_b, Lab_kb, Lab_mb})
        label->clear();
    for (QProgressBar* bar : {Pb1, Pb2, Pb5})
        bar->setValue(0);
    Scroll->setChecked(false);
    showSizeChart(false);
    for (QWidget* widget : {static_cast<QWidget*>(Panel2), static_cast<QWidget*>(CbAlg), static_cast<QWidget*>(Rb1),
                            static_cast<QWidget*>(Rb2), ToolBar1, ToolBar2, static_cast<QWidget*>(Lw2)})
        widget->setEnabled(true);
    Cbx3->setEnabled(Rb1->isChecked());
    Lab_close = false;
    Tbcif->setEnabled(false);
    TbDecif->setEnabled(false);
    TbStop->setEnabled(false);
    TbRub->setEnabled(static_cast<bool>(m_host.openAddressBook));
    Edit1->setFocus();
}

void TFrmCifrafile::ClearAfterRun()
{
    ResetAfterRun();
    for (QToolButton* button : {TbNotutti, Tbdir, TbFile, TbAnnulla, TbTutti})
        button->setEnabled(false);
    emptyList();
    List_dir.clear();
    SbVirt->setChecked(false);
    Lab_cartella.clear();
    Edit1->setReadOnly(true);
}

void TFrmCifrafile::TbAnnullaClick()
{
    if (Lab_close)
        return;
    ResetAfterRun();
    emptyList();
    List_dir.clear();
    for (QToolButton* button : {TbNotutti, Tbdir, TbFile, TbAnnulla, TbTutti})
        button->setEnabled(false);
    SbVirt->setChecked(false);
    Edit1->setReadOnly(true);
}

bool TFrmCifrafile::takePassword(SecureString& password)
{
    // The entries are compared once more: what is typed is what runs.
    const SecureString first = Edit1->PlainText();
    if (first.empty()) {
        m_host.messages.ShowMsgPasswordRequired();
        return false;
    }
    if (first != Edit3->PlainText()) {
        m_host.messages.ShowMsgConfirmationMismatch();
        return false;
    }
    password = first;
    return true;
}

void TFrmCifrafile::TbCifClick()
{
    Run(false);
}

void TFrmCifrafile::TbDecifClick()
{
    Run(true);
}

void TFrmCifrafile::Run(bool decrypt)
{
    if (Lab_close || rowCount() == 0)
        return;
    if (!m_rows.anyChecked()) {
        m_host.messages.ShowMsgNothingSelected();
        return;
    }
    if (!decrypt && !Lab_reg)
        RegisterEncryptedFileType();
    SecureString password;
    if (!takePassword(password))
        return;
    LockForRun();
    if (!PrepareTempFolder()) {
        password.wipe();
        ResetAfterRun();
        return;
    }
    const int rows = rowCount();
    Pb1->setRange(0, std::max(1, rows));
    Pb1->setValue(0);
    Pb2->setRange(0, 100);

    FileCipherEngine engine(StagingRootOf(m_host.programDir));
    if (!m_host.archivePassword.empty())
        engine.SetArchivePassword(m_host.archivePassword);
    static constexpr TZFCompressionLevel kLevels[] = {clMax, clFastest, clNormal, clNone};
    engine.SetCompressionLevel(kLevels[std::clamp(m_level, 0, 3)]);
    engine.SetOnChunk([this] {
        Pb5->setValue((Pb5->value() + 1) % kChunksPerSweep);
        QCoreApplication::processEvents();
    });
    engine.SetOnArchiveProgress([this] {
        Pb2->setValue((Pb2->value() + 1) % (Pb2->maximum() + 1));
        QCoreApplication::processEvents();
    });

    EncryptionRunRequest request;
    request.decrypt = decrypt;
    request.cipher = CbAlg->currentIndex();
    request.keepFirstEncrypted = Lab_tempore;
    EncryptionRunProgress progress;
    progress.rowStarted = [this](int row) { Lab_File->setText(m_rows.at(row).name); };
    progress.rowDone = [this, decrypt, rows](int row, int done) {
        m_list->setChecked(row, false);
        Pb1->setValue(done);
        Lab_Num->setText(QStringLiteral("%1/%2").arg(done).arg(rows));
        setStatus(listtexts::RunProgress(decrypt, m_rows.at(row).name));
        if (Scroll->isChecked())
            m_list->scrollTo(row);
        QCoreApplication::processEvents();
    };
    const EncryptionRunResult result = RunFileList(m_rows, password.view(), request, engine, progress);

    if (result.failure) {
        password.wipe();
        ShowFileCryptFailure(m_host.messages, *result.failure, result.done() > 0,
                             [this](const QString& text) { showError(text); });
        // A wrong password on the first row puts back the cipher choice of the options.
        if (*result.failure->error == FileCryptError::NoCipherMatches && result.done() == 0) {
            if (Lab_index >= 0 && Lab_index < CbAlg->count())
                CbAlg->setCurrentIndex(Lab_index);
            paintBar(Pb3, cipherColour(CbAlg->currentIndex()));
        }
        ResetAfterRun();
        emptyStaging(m_host.programDir);
        return;
    }

    if (!result.firstEncrypted.isEmpty() && m_host.addTemporaryPassword)
        m_host.addTemporaryPassword(result.firstEncrypted, password);
    password.wipe();
    MarkFoldersAfterRun(decrypt);
    if (!result.notDeleted.isEmpty()) {
        // The encrypted (or plain) copies are complete, but the originals are still there.
        showError(QString::fromUtf8("Attenzione: i file seguenti non sono stati eliminati:\n") +
                  result.notDeleted.join(QLatin1Char('\n')));
    }
    if (decrypt) {
        paintBar(Pb3, cipherColour(CbAlg->currentIndex()));
        m_host.messages.ShowMsgSelectionDecrypted();
    } else {
        m_host.messages.ShowMsgSelectionEncrypted();
        Lab_icon = 0;
    }
    ClearAfterRun();
    emptyStaging(m_host.programDir);
}

void TFrmCifrafile::MarkFoldersAfterRun(bool decrypt)
{
    const QString icon = m_host.folderIconFile();
    if (icon.isEmpty())
        return;
    FolderMarker marker(icon, m_host.run, m_host.readOutput);
    if (Lab_desktop) {
        for (const QString& folder : List_dir) {
            QCoreApplication::processEvents();
            if (!decrypt && filelist::FolderFullyEncrypted(folder))
                marker.Set(folder);
            else if (decrypt && filelist::FolderMarkerToRemove(folder))
                marker.Remove(folder);
        }
        return;
    }
    if (Lab_cartella.isEmpty())
        return;
    if (decrypt)
        marker.Remove(Lab_cartella);
    else
        marker.Set(Lab_cartella);
}

} // namespace tarvonel
