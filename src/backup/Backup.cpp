/*
 * Runs a three-page wizard that packs chosen cards into an archive or extracts them from one. Rb1
 * on the first page decides the direction, and the other methods read it afresh through
 * CreateMode. The archive path is typed, browsed or dropped into ComboBox1, and entering page 3
 * resolves it into Label7, from which ArchiveFile takes the path for the run. SbFineClick then
 * starts BackupCards or RestoreCards, which hand the work to the backup functions with the one
 * Compressor and turn their results into messages. m_history holds the way back through the pages,
 * and m_busy keeps a second run, a step back or a drop out while one is going on.
 */
#include "Backup.h"

#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/OptionLines.h"
#include "platform/SecureString.h"
#include "ui/FieldBalloon.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "ui/NivloEdit.h"
#include "ui/WindowParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvonel {

namespace {

constexpr char kBandTitle[] = "Tarvonel Backup Wizard";

using P = TextProperty;

// SbHelp has two rows, one for its caption and one for its hint. Texts that depend on the page or
// the direction are not here: ShowPage and Page3Show set them.
constexpr WindowText kTexts[] = {
    {nullptr, 241, "Backup delle schede in archivio...", P::WindowTitle},
    {"Label20", -1, kBandTitle},
    {"Label21", 242, "Backup e ripristino delle schede memorizzate in archivio"},
    {"Rb1", 244, "Crea un archivio di backup"},
    {"Rb2", 245, "Estrai da un archivio di backup"},
    {"Sbdir", 251, "&Sfoglia..."},
    {"SbSfo", 251, "&Sfoglia..."},
    {"ComboBox1", 252, "|Inserire il valore desiderato tramite drag and drop dalla shell di Windows", P::Hint},
    {"Gb_ext", 262, "Estensione"},
    {"Label3", 260, "Password archivio:"},
    {"Lab_weak", -1,
     "La password dell'archivio usa la cifratura tradizionale di ZIP: una protezione debole, che non regge a un "
     "attacco deciso. Le schede restano cifrate con la loro Master Key."},
    {"SbInd", 246, "&Indietro"},
    {"SbAvan", 247, "&Avanti"},
    {"SbAn", 248, "A&nnulla"},
    {"SbHelp", 232, "&Aiuto"},
    {"SbFine", 263, "&Fine"},
    {"SbHelp", -1, "Aiuto contestuale|Visualizza Tarvonel Guida in linea aiuto contestuale", P::Hint},
};

// The welcome text with a line break after each of its first three sentences.
QString brokenAfterSentences(QString text)
{
    // The space after the sentence mark is overwritten, so the length stays the same while
    // looping. A mark at the very end has no space behind it and gives no break: the built-in
    // welcome text has three sentences and gets two breaks.
    int breaks = 0;
    for (qsizetype i = 0; i + 1 < text.size() && breaks < 3; ++i) {
        if ((text[i] == u'.' || text[i] == u'!' || text[i] == u'?') && text[i + 1] == u' ') {
            text[i + 1] = u'\n';
            ++breaks;
        }
    }
    return text;
}

QLabel* makeInfo(QWidget* parent, const char* name)
{
    QLabel* label = makeLabel(parent, name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// The base class is initialised first, so it can still read host before the member initialiser
// moves it away. Compressor takes its random source from m_host, which therefore has to be
// declared before it in the class.
TFrmBackup::TFrmBackup(BackupHost host, QWidget* parent)
    : TDialogBase(host.language, modalHostOf(host), parent), m_host(std::move(host)), Compressor(*m_host.random)
{
    setObjectName(QStringLiteral("FrmBackup"));
    Compressor.SetName("Compressor");
    BuildWindow();
    ApplyTexts();
    // `FormCreate`: page 1, and the window takes dropped files.
    setAcceptDrops(static_cast<bool>(m_host.droppedFiles));
    // Needs the widgets of BuildWindow, since it sets texts, buttons and the size of the window.
    ShowPage(1);
    // The bar shows that work goes on, not how much is done: each call moves it one step and it
    // wraps from 100 to 0. The run blocks the event loop, so events are processed here to repaint
    // the window; user input is held back until the run is over. The handler leaves cancel alone,
    // so it does not stop a run.
    Compressor.SetOnFileProgress([this](const std::string&, double, TZFProcessOperation, TZFProgressPhase, bool&) {
        Pb1->setValue((Pb1->value() + 1) % (Pb1->maximum() + 1));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

TFrmBackup::~TFrmBackup()
{
    // The fields are child widgets and are deleted later, by the QWidget base destructor. Taking
    // the filter off first keeps focus events from reaching eventFilter while the dialog is being
    // taken down.
    Edit1->removeEventFilter(this);
    Edit3->removeEventFilter(this);
    ComboBox1->removeEventFilter(this);
    // The typed password is wiped here, however the dialog ended.
    Edit1->Wipe();
}

// Creates the widgets once and without most of their texts, which ApplyTexts and the page methods
// fill in. The object names have to match the names in kTexts, through which the texts find their
// widgets.
void TFrmBackup::BuildWindow()
{
    QHBoxLayout* header = makeHeader(this, "Label20", "Label21", Label20, Label21);
    if (auto* picture = findChild<QLabel*>(QStringLiteral("Image1")))
        picture->setPixmap(icons::large(21).pixmap(32, 32));

    Image2 = makeLabel(this, "Image2");
    Image2->setFixedSize(56, 56);
    Image2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));

    // Page 1: the action.
    auto* page1 = new QWidget(m_pages);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    Lab_info = makeInfo(page1, "Lab_info");
    // The two buttons share a parent, which makes them exclude each other; Rbzip and Rbarj do the
    // same inside Gb_ext. That is why testing one button of a pair is enough.
    Rb1 = new QRadioButton(page1);
    Rb1->setObjectName(QStringLiteral("Rb1"));
    Rb1->setChecked(true);
    Rb2 = new QRadioButton(page1);
    Rb2->setObjectName(QStringLiteral("Rb2"));
    auto* rows1 = new QVBoxLayout(page1);
    rows1->setContentsMargins(0, 0, 0, 0);
    rows1->setSpacing(kDialogSpacing);
    rows1->addWidget(Lab_info);
    rows1->addSpacing(kDialogSpacing);
    rows1->addWidget(Rb1);
    rows1->addWidget(Rb2);
    rows1->addStretch(1);

    // Page 2: the archive.
    auto* page2 = new QWidget(m_pages);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    Lab_info2 = makeInfo(page2, "Lab_info2");
    ComboBox1 = new QComboBox(page2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(280);
    Sbdir = makeButton(page2, "Sbdir", 104);
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(kDialogSpacing);
    pathRow->addWidget(ComboBox1, 1);
    pathRow->addWidget(Sbdir);
    auto* rows2 = new QVBoxLayout(page2);
    rows2->setContentsMargins(0, 0, 0, 0);
    rows2->setSpacing(kDialogSpacing);
    rows2->addWidget(Lab_info2);
    rows2->addSpacing(kDialogSpacing);
    rows2->addLayout(pathRow);
    rows2->addStretch(1);

    // Page 3: level or folder, extension, password, progress.
    auto* page3 = new QWidget(m_pages);
    page3->setObjectName(QStringLiteral("TabSheet3"));
    Lab_info3 = makeInfo(page3, "Lab_info3");
    Gb_comp = new QGroupBox(page3);
    Gb_comp->setObjectName(QStringLiteral("Gb_comp"));
    // This row serves both directions: the label with the compression level when creating, the
    // folder field with its browse button when extracting. Page3Show hides what does not apply.
    Label1 = makeLabel(Gb_comp, "Label1");
    Lab_level = makeLabel(Gb_comp, "Lab_level");
    Edit3 = new QLineEdit(Gb_comp);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    SbSfo = makeButton(Gb_comp, "SbSfo", 104);
    auto* choice = new QHBoxLayout(Gb_comp);
    choice->setSpacing(kDialogSpacing);
    choice->addWidget(Label1);
    choice->addWidget(Lab_level, 1);
    choice->addWidget(Edit3, 1);
    choice->addWidget(SbSfo);

    Gb_ext = new QGroupBox(page3);
    Gb_ext->setObjectName(QStringLiteral("Gb_ext"));
    Rbzip = new QRadioButton(QStringLiteral("ZIP"), Gb_ext);
    Rbzip->setObjectName(QStringLiteral("Rbzip"));
    Rbzip->setChecked(true);
    Rbarj = new QRadioButton(QStringLiteral("RAR"), Gb_ext);
    Rbarj->setObjectName(QStringLiteral("Rbarj"));
    auto* extRow = new QHBoxLayout(Gb_ext);
    extRow->setSpacing(kDialogSpacing);
    extRow->addWidget(Rbzip);
    extRow->addWidget(Rbarj);
    Label2 = makeLabel(Gb_ext, "Label2", QStringLiteral("Archivio:"));
    // A read-only line edit rather than a label, so that a long path can be scrolled to its end;
    // without focus it stays out of the Tab order.
    Lab_archive = new QLineEdit(Gb_ext);
    Lab_archive->setObjectName(QStringLiteral("Lab_archive"));
    Lab_archive->setReadOnly(true);
    Lab_archive->setFocusPolicy(Qt::NoFocus);
    extRow->addSpacing(kDialogSpacing);
    extRow->addWidget(Label2);
    extRow->addWidget(Lab_archive, 1);

    Gb_pass = new QGroupBox(page3);
    Gb_pass->setObjectName(QStringLiteral("Gb_pass"));
    Label3 = makeLabel(Gb_pass, "Label3");
    Edit1 = new TNivloEdit(*m_host.random, Gb_pass);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->SetFixedKey();
    Edit1->SetLimit(kLimit);
    // Entering the field keeps the clipboard; a click and every key release empty it.
    Edit1->SetClipboardClearing(TNivloEdit::ClearOnClick | TNivloEdit::ClearOnKeyRelease);
    Label4 = makeLabel(Gb_pass, "Label4", QStringLiteral("Max 40 chr"));
    Cb1 = new QCheckBox(QStringLiteral("Tarvonel Nivlo Algorithm"), Gb_pass);
    Cb1->setObjectName(QStringLiteral("Cb1"));
    QFont bold = Cb1->font();
    bold.setBold(true);
    Cb1->setFont(bold);
    Cb1->setChecked(true);
    Lab_weak = makeLabel(Gb_pass, "Lab_weak");
    Lab_weak->setWordWrap(true);
    auto* passRows = new QGridLayout(Gb_pass);
    passRows->setHorizontalSpacing(kDialogSpacing);
    passRows->setVerticalSpacing(4);
    passRows->addWidget(Label3, 0, 0);
    passRows->addWidget(Edit1, 0, 1);
    passRows->addWidget(Label4, 0, 2);
    passRows->addWidget(Cb1, 1, 1, 1, 2);
    passRows->addWidget(Lab_weak, 2, 0, 1, 3);
    passRows->setColumnStretch(1, 1);

    Pb1 = new QProgressBar(page3);
    Pb1->setObjectName(QStringLiteral("Pb1"));
    Pb1->setRange(0, 100);
    Pb1->setValue(0);
    Pb1->setTextVisible(false);
    Pb1->setFixedHeight(12);

    auto* rows3 = new QVBoxLayout(page3);
    rows3->setContentsMargins(0, 0, 0, 0);
    rows3->setSpacing(kDialogSpacing);
    rows3->addWidget(Lab_info3);
    rows3->addWidget(Gb_comp);
    rows3->addWidget(Gb_ext);
    rows3->addWidget(Gb_pass);
    rows3->addWidget(Pb1);
    rows3->addStretch(1);
    // The boxes do not grow beyond their contents, so spare height goes to the stretch at the
    // bottom of the page.
    for (QGroupBox* box : {Gb_comp, Gb_ext, Gb_pass})
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // The order counts: CurrentPage and ShowPage take page n to be index n - 1.
    m_pages->addWidget(page1);
    m_pages->addWidget(page2);
    m_pages->addWidget(page3);

    SbHelp = makeDialogButton(this, "SbHelp", DialogButton::Help);
    SbInd = makeButton(this, "SbInd", 0);
    SbInd->setIcon(icons::named("go-previous"));
    SbAvan = makeButton(this, "SbAvan", 0);
    SbAvan->setIcon(icons::named("go-next"));
    SbFine = makeDialogButton(this, "SbFine", DialogButton::Ok);
    SbAn = makeDialogButton(this, "SbAn", DialogButton::Close);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(2 * kDialogSpacing);
    middle->addWidget(Image2, 0, Qt::AlignTop);
    middle->addWidget(m_pages, 1);

    QBoxLayout* content = makeDialogLayout(this, header);
    content->addLayout(middle, 1);
    content->addLayout(makeButtonRow({SbInd, SbAvan, SbFine, SbAn}, {SbHelp}));

    connect(SbAvan, &QPushButton::clicked, this, &TFrmBackup::SbAvanClick);
    connect(SbInd, &QPushButton::clicked, this, &TFrmBackup::SbIndClick);
    connect(SbFine, &QPushButton::clicked, this, &TFrmBackup::SbFineClick);
    connect(SbAn, &QPushButton::clicked, this, &TFrmBackup::SbAnClick);
    connect(Sbdir, &QPushButton::clicked, this, &TFrmBackup::SbdirClick);
    connect(SbSfo, &QPushButton::clicked, this, &TFrmBackup::SbSfoClick);
    connect(SbHelp, &QPushButton::clicked, this, [this] { ShowHelp(kHelpContext); });
    // Connected to clicked, not toggled, so that LoadBackupOptions can set the box without
    // Cb1Click moving the focus.
    connect(Cb1, &QCheckBox::clicked, this, &TFrmBackup::Cb1Click);
    connect(Edit1, &TNivloEdit::EnterPressed, this, &TFrmBackup::Edit1Enter);
    // One button of the pair will do, as choosing either of them toggles Rbzip.
    connect(Rbzip, &QRadioButton::toggled, this, &TFrmBackup::UpdateArchiveLabel);
    Edit1->installEventFilter(this);
    Edit3->installEventFilter(this);
    ComboBox1->installEventFilter(this);
}

// Runs in the constructor and again at each FormShow, so the window follows the language in force
// when it is shown.
void TFrmBackup::ApplyTexts()
{
    ApplyTextTable(kTexts);
    // A button with a picture keeps room on both sides of its text.
    for (QPushButton* button : {Sbdir, SbSfo, SbHelp, SbInd, SbAvan, SbFine, SbAn}) {
        button->setMinimumWidth(0);
        button->setMinimumWidth(button->sizeHint().width() + kDialogSpacing);
    }
    // Set apart from kTexts because the text has to pass through brokenAfterSentences first.
    Lab_info->setText(brokenAfterSentences(Text(
        243, QString::fromUtf8("Benvenuti nella procedura guidata di Tarvonel Backup Wizard. Selezionare l'azione da "
                               "intraprendere: creare un archivio nuovo oppure estrarre tutti i file da un archivio "
                               "di backup già esistente. Una volta selezionata l'azione confermare col pulsante "
                               "Avanti!"))));
    // Comes last, because the button widths and the wrapped text set above decide how much room is
    // needed.
    fitDialogSize(this, QSize(600, 470));
}

// Showing and hiding

void TFrmBackup::FormShow()
{
    // The order matters: LoadRecentArchives does not load the options itself but relies on
    // LoadBackupOptions having done so, and the window is filled before BeginModal.
    ApplyTexts();
    LoadBackupOptions();
    LoadRecentArchives();
    BeginModal();
}

void TFrmBackup::FormHide()
{
    // The balloon goes first, as it belongs to a field of this window. The options are saved
    // without asking how the dialog ended, so a cancelled one keeps its choices too.
    hideFieldBalloon();
    SaveBackupOptions();
    EndModal();
}

void TFrmBackup::SbAnClick()
{
    reject();
}

// Options

void TFrmBackup::LoadBackupOptions()
{
    OptionsFile& options = m_host.options;
    (void)options.ensureExists();
    (void)options.load();
    (readOptionFlag(options, Option::BackupFileExtensionZip) ? Rbzip : Rbarj)->setChecked(true);
    // The one number gives both the level used by the run and the text shown for it, which keeps
    // the two in step.
    const int level = readOptionNumber(options, Option::BackupCompressionLevel);
    m_level = backup::CompressionLevelOf(level);
    Lab_level->setText(backup::CompressionLevelText(m_host.language, level));
    // The stored choice counts only while NivloControl is on. With it off the box is disabled and
    // cleared and the password field is left unmasked, whatever was stored.
    bool masked = readOptionFlag(options, Option::BackupNivlo);
    const bool control = readOptionFlag(options, Option::NivloControl);
    Cb1->setEnabled(control);
    if (!control)
        masked = false;
    Cb1->setChecked(masked);
    // Has to be called here, since setting the box from code does not trigger Cb1Click.
    Edit1->SetMasked(masked);
}

void TFrmBackup::LoadRecentArchives()
{
    ComboBox1->clear();
    // No lines means that no options were loaded, so there is no list to show and nothing to save.
    if (m_host.options.lineCount() == 0)
        return;
    const QString typed = ComboBox1->currentText();
    ComboBox1->addItems(backup::LoadRecentArchives(m_host.options));
    // Filling an empty combo box makes Qt select the first item and show its text. Putting the
    // earlier text back keeps an old archive from appearing as if it had been chosen.
    ComboBox1->setEditText(typed);
    (void)m_host.options.save();
}

void TFrmBackup::SaveBackupOptions()
{
    OptionsFile& options = m_host.options;
    // Options that are empty are loaded once more; if they stay empty, nothing is written, so a
    // set that could not be read is not saved over with just these two values.
    if (options.lineCount() == 0)
        (void)options.load();
    if (options.lineCount() == 0)
        return;
    bool ok = writeOptionFlag(options, Option::BackupFileExtensionZip, Rbzip->isChecked());
    // The write stands before "&& ok" so that it runs even when the first one failed. Only when
    // both succeeded is the file saved.
    ok = writeOptionFlag(options, Option::BackupNivlo, Cb1->isChecked()) && ok;
    if (ok)
        (void)options.save();
}

// Pages

int TFrmBackup::CurrentPage() const
{
    return m_pages->currentIndex() + 1;
}

bool TFrmBackup::CreateMode() const
{
    return Rb1->isChecked();
}

QString TFrmBackup::LevelText() const
{
    return Lab_level->text();
}

// Reads Label7, not the combo box, so the result follows the path fixed when page 3 was last
// shown. When creating, the name also depends on the chosen extension; when extracting, the path
// is used as it stands. An empty result means there is no archive to work on.
QString TFrmBackup::ArchiveFile() const
{
    const QString path = backup::ResolvePath(Label7, m_host.homeFolder);
    if (path.isEmpty())
        return {};
    return CreateMode() ? backup::ArchiveFileName(path, Rbzip->isChecked()) : path;
}

// Takes pages 1 to 3 only, as page - 1 also indexes the pictures. It does not touch m_history:
// going forward, the caller pushes the page being left, and going back, SbIndClick pops it.
void TFrmBackup::ShowPage(int page)
{
    m_pages->setCurrentIndex(page - 1);
    static const char* const pictures[] = {"system-run", "drive-harddisk", "document-save"};
    Image2->setPixmap(icons::named(pictures[page - 1]).pixmap(48, 48));
    const bool last = page == 3;
    // Next and Finish take turns, so that just one of them is visible on a page.
    SbAvan->setVisible(!last);
    SbFine->setVisible(last);
    // Enter goes on: to the next page, on the last one to the run.
    SetOkButton(last ? SbFine : SbAvan);
    SbInd->setEnabled(page > 1);
    // Pages 1 and 3 have methods of their own because they also change fields; page 2 only needs
    // the text for the chosen direction.
    if (page == 1)
        Page1Show();
    else if (page == 2)
        Lab_info2->setText(CreateMode()
                               ? Text(249, QString::fromUtf8("Inserire adesso il nome dell'archivio e della "
                                                             "cartella che ospiterà l'archivio medesimo. "
                                                             "E'possibile selezionare la cartella ospitante "
                                                             "tramite il pulsante Sfoglia oppure, se "
                                                             "conosciuto, digitare l'intero percorso seguito "
                                                             "dal nome dell'archivio che si intende creare!"))
                               : Text(250, QString::fromUtf8("Indicare l'archivio di backup dal quale estrarre "
                                                             "i file. Utilizzare il pulsante Sfoglia per "
                                                             "individuare il percorso esatto all'interno del "
                                                             "proprio sistema oppure cliccare sull'apposita "
                                                             "casella di riepilogo all'interno della quale "
                                                             "vengono memorizzati i percorsi dei file!")));
    else
        Page3Show();
    // The wrapped texts of the page need their own height.
    fitDialogSize(this, QSize(600, 470));
}

// Drops the path on each return to the first page, as the direction may change there. SbIndClick
// puts a path that was already resolved back afterwards.
void TFrmBackup::Page1Show()
{
    ComboBox1->setEditText(QString());
}

// Sets up page 3 for the chosen direction. Label7 has to be set before UpdateArchiveLabel, which
// builds the shown file name from it.
void TFrmBackup::Page3Show()
{
    const bool create = CreateMode();
    // The full path is shown, and kept, before anything is written.
    Label7 = backup::ResolvePath(ComboBox1->currentText().trimmed(), m_host.homeFolder);
    ComboBox1->setEditText(Label7);
    Lab_info3->setText(
        create ? Text(257, QString::fromUtf8("Selezionare adesso l'estensione da associare al nuovo archivio ed "
                                             "immettere, se lo si ritiene necessario, una password a tutela dei dati "
                                             "che verranno successivamente compressi. Il nuovo file sarà compatibile "
                                             "con i più diffusi programmi di compressione!"))
               : Text(256, QString::fromUtf8("Indicare la cartella dove debbono essere estratti i file contenuti "
                                             "nell'archivio selezionato. Se il percorso non è conosciuto si può "
                                             "utilizzare il pulsante Sfoglia e completare la procedura cliccando sul "
                                             "pulsante Fine!")));
    Label1->setText(create ? Text(258, QStringLiteral("Livello compressione:"))
                           : Text(259, QStringLiteral("Selezionare cartella:")));
    Gb_comp->setTitle(create ? Text(261, QStringLiteral("Compressione")) : QString());
    Lab_level->setVisible(create);
    Edit3->setVisible(!create);
    SbSfo->setVisible(!create);
    // The extension plays no part in extracting, where ArchiveFile returns the path unchanged.
    Gb_ext->setEnabled(create);
    Lab_weak->setVisible(create);
    if (!create && Edit3->text().isEmpty())
        Edit3->setText(QDir(m_host.programDir).filePath(QStringLiteral("Schede")));
    // Clears what a failed run may have left on the bar.
    Pb1->setValue(0);
    UpdateArchiveLabel();
    Edit1->setFocus();
}

void TFrmBackup::UpdateArchiveLabel()
{
    const QString file = ArchiveFile();
    Lab_archive->setText(file);
    // With the cursor at the end, a path too long for the field shows its file name rather than
    // its first folders.
    Lab_archive->setCursorPosition(static_cast<int>(file.size()));
}

// Moves on only when the page has what the next one needs: at least one card on page 1 when
// creating, a path that is not blank on page 2. Otherwise the page stays as it is.
void TFrmBackup::SbAvanClick()
{
    const int page = CurrentPage();
    if (page == 1 && CreateMode()) {
        const QString title = Text(264, QStringLiteral("Selezionare i file per il backup delle schede"));
        const QString filter = QStringLiteral("Orvane Ship File *.ovn) (*.ovn)");
        const QString folder = QDir(m_host.programDir).filePath(QStringLiteral("Schede"));
        // The host's own chooser is used if there is one. Either way the result is added to
        // m_cards, which keeps its cards when the user goes back and forward again.
        const QStringList chosen = m_host.chooseCards ? m_host.chooseCards(this, title, filter, folder)
                                                      : chooseExistingFiles(this, title, folder, filter);
        QStringList refused;
        for (const QString& file : chosen) {
            const QString path = QFileInfo(file).absoluteFilePath();
            const auto listed = [&](const QString& card) { return backup::EqualWithoutCase(card, path); };
            // The full path is compared first and a card already listed is passed over silently.
            // With the name test in front it would be refused for matching itself. If /a/x.ovn is
            // listed, choosing it again does nothing, while /b/x.ovn goes to the refused list.
            if (std::any_of(m_cards.begin(), m_cards.end(), listed))
                continue;
            // Two cards of one name would be one entry of the archive: the second is refused.
            const auto sameName = [&](const QString& card) { return backup::SameCardName(card, path); };
            if (std::any_of(m_cards.begin(), m_cards.end(), sameName)) {
                refused.append(path);
                continue;
            }
            m_cards.append(path);
        }
        if (!refused.isEmpty())
            Warn(QString::fromUtf8("Attenzione: una scheda con lo stesso nome è già stata scelta; queste schede non "
                                   "entrano nel backup:\n") +
                 refused.join(QLatin1Char('\n')));
        // Tests the whole list, not the latest choice: cancelling the chooser still leads on when
        // cards were chosen earlier.
        if (m_cards.isEmpty())
            return;
        m_history.push_back(page);
        ShowPage(2);
        // Follows ShowPage and replaces whatever the field held with a name made from the first
        // card.
        ComboBox1->setEditText(backup::DefaultArchiveName(m_cards.first()));
        return;
    }
    if (page == 1) {
        m_history.push_back(page);
        ShowPage(2);
        return;
    }
    // A path of nothing but spaces counts as empty and keeps the wizard on page 2.
    if (page == 2 && !ComboBox1->currentText().trimmed().isEmpty()) {
        m_history.push_back(page);
        ShowPage(3);
    }
}

// Going through pages 1, 2 and 3 leaves 1 and 2 in m_history; one step back shows page 2 and
// leaves 1.
void TFrmBackup::SbIndClick()
{
    if (m_busy || m_history.empty() || CurrentPage() == 1)
        return;
    const int page = m_history.back();
    m_history.pop_back();
    ShowPage(page);
    // Comes after ShowPage, because showing page 1 empties the field. Label7 is empty until page 3
    // has been shown.
    if (!Label7.isEmpty())
        ComboBox1->setEditText(Label7);
}

// Choosing the archive and the folder

void TFrmBackup::SbdirClick()
{
    const bool create = CreateMode();
    // A name typed without a folder is remembered in Label8, since the path put into the field
    // below hides that it was typed alone.
    const QString current = ComboBox1->currentText().trimmed();
    if (!current.isEmpty() && !current.contains(QLatin1Char('/')))
        Label8 = current;
    const QString title = create ? Text(266, QStringLiteral("Selezionare la cartella ed il nome per il nuovo archivio"))
                                 : Text(268, QStringLiteral("Selezionare l'archivio da cui estrarre i file"));
    const QString filter = create ? Text(265, QStringLiteral("Tutti i file")) + QStringLiteral(" (*)")
                                  : Text(267, QStringLiteral("Archivi compressi")) + QStringLiteral(" (*.zip *.arj)");
    QString chosen;
    if (m_host.chooseArchive) {
        chosen = m_host.chooseArchive(this, title, filter, !create);
    } else {
        QFileDialog dialog(this, title, QString(), filter);
        prepareFileDialog(dialog);
        // A new archive may have a name that does not exist yet, whereas extracting needs a file
        // that does.
        dialog.setFileMode(create ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return;
    // When extracting, the chosen file is the archive itself, so its full path is taken.
    if (!create) {
        ComboBox1->setEditText(chosen);
        return;
    }
    // The folder of the file chosen, with the remembered name; without one, the name the path held.
    QString name = Label8;
    if (name.isEmpty())
        name = QFileInfo(current).fileName();
    if (name.isEmpty())
        name = QFileInfo(chosen).fileName();
    // With "cards" typed and /mnt/disk/old.zip chosen, the result is /mnt/disk/cards: the dialog
    // supplies the folder, and its file name is used only if no other name is known.
    ComboBox1->setEditText(QDir(QFileInfo(chosen).absolutePath()).filePath(name));
}

void TFrmBackup::SbSfoClick()
{
    // Tells two answers apart: no value means cancelled and does nothing, an empty string means a
    // choice without a usable folder and beeps. The built-in chooser returns an empty string on
    // cancel, which is turned into no value, so the beep comes only with the host's chooser.
    std::optional<QString> folder;
    if (m_host.chooseFolder) {
        folder = m_host.chooseFolder(this);
    } else {
        const QString chosen = chooseExistingFolder(this, QString::fromLatin1(kBandTitle), Edit3->text());
        if (!chosen.isEmpty())
            folder = chosen;
    }
    if (!folder)
        return;
    if (folder->isEmpty()) {
        if (m_host.beep)
            m_host.beep();
        else
            QApplication::beep();
        return;
    }
    Edit3->setText(*folder);
}

// The field holds one path, so the last of several dropped names wins; an empty list changes
// nothing.
void TFrmBackup::DropFiles(const QStringList& names)
{
    if (!names.isEmpty())
        ComboBox1->setEditText(names.last());
}

void TFrmBackup::dragEnterEvent(QDragEnterEvent* event)
{
    // The drag is accepted only if the host finds file names in it. Qt sends no drop for a drag
    // that was not accepted.
    if (m_host.droppedFiles && !m_busy && !m_host.droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFrmBackup::dropEvent(QDropEvent* event)
{
    if (!m_host.droppedFiles || m_busy)
        return;
    DropFiles(m_host.droppedFiles(event->mimeData()));
    event->acceptProposedAction();
}

// The password field and the balloons

bool TFrmBackup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == Edit1)
            showFieldBalloon(Edit1, Text(122, QStringLiteral("Premere Esc per annullare la digitazione")),
                             Text(240, QStringLiteral("Digitare la password seguita dal tasto Tab o Invio")));
        else if (watched == Edit3)
            showFieldBalloon(Edit3, QString::fromLatin1(kBandTitle),
                             Text(255, QStringLiteral("Indicare la cartella dove decomprimenre i file")));
        else if (watched == ComboBox1)
            showFieldBalloon(ComboBox1, QString::fromLatin1(kBandTitle),
                             CreateMode()
                                 ? Text(253, QStringLiteral("Indicare cartella e nome dell'archivio"))
                                 : Text(254, QStringLiteral("Selezionare l'archivio dalla casella di riepilogo")));
    }
    // The event is passed on in each case: the balloon is an addition, and the field still has to
    // handle its focus as usual.
    return TDialogBase::eventFilter(watched, event);
}

void TFrmBackup::Cb1Click()
{
    // Masking follows the box at once. Focus then returns to the password with the cursor at its
    // end and nothing selected, so typing can go on without replacing the text.
    Edit1->SetMasked(Cb1->isChecked());
    Edit1->setFocus();
    Edit1->end(false);
}

void TFrmBackup::Edit1Enter()
{
    // Enter in the password field counts as a click on Finish and passes the same checks there.
    SbFineClick();
}

// Finishing

void TFrmBackup::SbFineClick()
{
    // The progress handler processes events during a run, so m_busy has to be set to keep a second
    // run from starting inside the first.
    if (m_busy || CurrentPage() != 3)
        return;
    const QString archive = ArchiveFile();
    if (archive.isEmpty())
        return;
    m_busy = true;
    Pb1->setValue(0);
    const bool done = CreateMode() ? BackupCards(archive) : RestoreCards(archive);
    // Released before accept, and also after a failure, when the dialog stays on page 3 for
    // another try.
    m_busy = false;
    if (done)
        accept();
}

// Returns true only when the archive was made; in the other cases the user has already been told
// why.
bool TFrmBackup::BackupCards(const QString& archive)
{
    SecureString password = Edit1->PlainText();
    // The request holds only a view of the password, so the SecureString has to outlive the call
    // to CreateBackup.
    backup::BackupRequest request{m_cards, archive, password.view(), m_level};
    const backup::BackupResult result = backup::CreateBackup(request, m_host.makeStagingFolder, Compressor);
    // Wiped before any message appears, so the plain text does not stay in this copy while a box
    // waits for an answer.
    password.wipe();
    switch (result.error) {
    case backup::BackupError::None:
        break;
    case backup::BackupError::MissingEntries:
        Warn(QString::fromUtf8("Attenzione: l'archivio non è stato scritto, perché queste schede non vi sarebbero "
                               "entrate:\n") +
             result.missing.join(QLatin1Char('\n')));
        return false;
    case backup::BackupError::Staging:
    case backup::BackupError::CannotArchive:
        m_host.messages.ShowMsgCannotOpenSelectedFile();
        return false;
    }
    Pb1->setValue(Pb1->maximum());
    // Without loaded options there is no list to extend and nothing to save.
    if (m_host.options.lineCount() > 0) {
        // A name that cannot be a line of the options file is archived all the same, only not listed.
        (void)backup::AddRecentArchive(m_host.options, archive);
        (void)m_host.options.save();
    }
    return true;
}

// Counterpart of BackupCards, with the same handling of the password. The target folder is
// resolved against the home folder, and the path of the open card goes along, as that card is
// reported separately in the result.
bool TFrmBackup::RestoreCards(const QString& archive)
{
    SecureString password = Edit1->PlainText();
    const QString folder = Edit3->text().trimmed();
    const backup::RestoreRequest request{archive, backup::ResolvePath(folder, m_host.homeFolder), password.view(),
                                         m_host.openCardPath()};
    // Called back from within RestoreBackup for an existing card, so the question appears in the
    // middle of the run. It captures this and is used only during that call.
    const backup::ReplaceQuestion ask = [this](const QString& existing) {
        if (m_host.askReplace)
            return m_host.askReplace(this, existing);
        // The buttons in the order of the answers; "No" the default and the answer of Esc.
        constexpr backup::ReplaceAnswer answers[] = {backup::ReplaceAnswer::Yes, backup::ReplaceAnswer::No,
                                                     backup::ReplaceAnswer::YesToAll, backup::ReplaceAnswer::NoToAll};
        // The answer is the index of the button, so the captions and the answers array have to
        // keep the same order: index 2 is "Sì a tutti" and gives YesToAll.
        const int chosen =
            m_host.messages.Boxes().choose(MessageType::Question, windowTitle(),
                                           QString::fromUtf8("La scheda \"%1\" esiste già. Sostituirla?").arg(existing),
                                           {QString::fromUtf8("Sì"), QStringLiteral("No"),
                                            QString::fromUtf8("Sì a tutti"), QStringLiteral("No a tutti")},
                                           1, 1);
        // Anything that is not one of the four buttons counts as No, which keeps the existing
        // card.
        return chosen >= 0 && chosen < 4 ? answers[chosen] : backup::ReplaceAnswer::No;
    };
    const backup::RestoreResult result = backup::RestoreBackup(request, m_host.makeStagingFolder, Compressor, ask);
    password.wipe();
    switch (result.error) {
    case backup::RestoreError::None:
        break;
    case backup::RestoreError::NoFolder:
        // The one failure that can be mended on this page, so the cursor goes to the folder field.
        // The others share a single message.
        m_host.messages.ShowMsgValueRequired();
        Edit3->setFocus();
        return false;
    case backup::RestoreError::MissingFolder:
    case backup::RestoreError::Staging:
    case backup::RestoreError::CannotDecompress:
    case backup::RestoreError::TooManyEntries:
    case backup::RestoreError::CardTooLarge:
    case backup::RestoreError::DuplicateCard:
    case backup::RestoreError::ControlCharacter:
        m_host.messages.ShowMsgCannotDecompress();
        return false;
    }
    Pb1->setValue(Pb1->maximum());
    // A card left alone because it is open does not make the run fail: the user is warned and the
    // dialog still closes as done.
    if (!result.openCard.isEmpty())
        Warn(QString::fromUtf8("Attenzione: la scheda aperta in Tarvonel non è stata sostituita:\n") +
             result.openCard.join(QLatin1Char('\n')));
    return true;
}

// The host's own way of showing warnings comes first, and the message box is used when it has
// none.
void TFrmBackup::Warn(const QString& message)
{
    if (m_host.showWarning)
        m_host.showWarning(message);
    else
        m_host.messages.Boxes().show(MessageType::Warning, messageCaption(MessageType::Warning), message);
}

} // namespace tarvonel
