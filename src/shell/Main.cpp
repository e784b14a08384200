#include "Main.h"

#include "About.h"
#include "CipherViewer.h"
#include "appdata/Dictionary.h"
#include "Intro.h"
#include "NivloTest.h"
#include "Opzioni.h"
#include "Setting.h"
#include "ShellIntegration.h"
#include "TipButtons.h"
#include "UpdateCheck.h"
#include "generator/Genera.h"
#include "ui/WindowParts.h"
#include "records/Clipbo.h"
#include "records/Pasw.h"
#include "records/StrengthDisplay.h"
#include "records/StrengthEvaluator.h"
#include "records/GroupDrag.h"
#include "records/Gruppi.h"
#include "records/WebSite.h"
#include "records/Search.h"
#include "records/SearchFieldBalloon.h"
#include "records/Stpasw.h"
#include "DiskCardStorage.h"
#include "CloseDecision.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DataModule.h"
#include "ui/Icons.h"
#include "ui/MessageBoxes.h"
#include "ui/KeyboardLocks.h"
#include "ui/LanguageMap.h"
#include "appdata/MainOptions.h"
#include "RecordViews.h"
#include "records/PersonalAlphabet.h"
#include "platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QWindowStateChangeEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <tuple>

namespace tarvonel {

namespace {

QLabel* makeImage(QWidget* parent, const char* name, const QIcon& icon, int size)
{
    auto* image = new QLabel(parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setPixmap(icon.pixmap(size, size));
    image->setFixedSize(size + 4, size + 4);
    image->setAlignment(Qt::AlignCenter);
    return image;
}

// A cover over part of the card area: shown while no card is open or while it is locked.
QWidget* makeCover(const char* name, int iconSize)
{
    auto* cover = new QFrame;
    cover->setObjectName(QString::fromLatin1(name));
    cover->setFrameShape(QFrame::StyledPanel);
    cover->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(cover);
    if (iconSize > 0)
        layout->addWidget(makeImage(cover, "", icons::large(30), iconSize), 0, Qt::AlignCenter);
    return cover;
}

QString descriptionText(const char* const* lines)
{
    QStringList text;
    for (; *lines; ++lines)
        text << QString::fromUtf8(*lines);
    return text.join(QLatin1Char('\n'));
}

const char* const kDictionaryDescription[] = {
    "Ogni password viene valutata confrontandola con tre dizionari:",
    "italiano, inglese e latino. Una password che contiene parole",
    "dei dizionari è più facile da indovinare e riceve un punteggio",
    "più basso. I dizionari si aggiornano dalle Opzioni del programma,",
    "alla voce Dizionari, aggiungendo nuove parole.",
    nullptr,
};

const char* const kGeneratorDescription[] = {
    "Tarvonel Vandrel Algorithm genera password forti da 5 a 40",
    "caratteri, scegliendo fra cifre, minuscole, maiuscole, caratteri",
    "speciali ed estesi. Scarta caratteri ripetuti, lettere vicine",
    "nell'alfabeto o sulla tastiera, e valuta ogni password generata",
    "anche rispetto ai dizionari.",
    nullptr,
};

const char* const kNivloDescription[] = {
    "Tarvonel Nivlo Algorithm protegge anche il testo che si digita:",
    "il campo mostra solo segnaposto, mentre i caratteri restano",
    "cifrati in memoria con Rijndael e una chiave che cambia ad ogni",
    "tasto. Neppure chi legge il contenuto della finestra vede la",
    "password. Provarlo qui, scegliendo la lunghezza della chiave.",
    nullptr,
};

} // namespace

TFrmMain::TFrmMain(TModulo1& modulo, QString programDir, MainWindowSeams seams, QWidget* parent)
    : QMainWindow(parent), m_modulo(modulo), m_programDir(std::move(programDir)), m_seams(std::move(seams)),
      m_options(m_programDir)
{
    if (!m_seams.openUrl)
        m_seams.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!m_seams.now)
        m_seams.now = [] { return QDateTime::currentDateTime(); };
    if (!m_seams.player) {
        m_ownPlayer = std::make_unique<QtSoundPlayer>();
        m_seams.player = m_ownPlayer.get();
    }
    if (!m_seams.boxes) {
        m_ownBoxes = std::make_unique<QtMessageBoxPresenter>(this);
        m_seams.boxes = m_ownBoxes.get();
    }
    // Sounds read their option from the file at the moment of the event.
    m_sounds = std::make_unique<EventSounds>(
        [this](const QString& key, const QString& def) { return readOption(key, def); }, *m_seams.player);
    m_messages = std::make_unique<StandardMessages>(m_language, *m_seams.boxes, *m_sounds);
    if (!m_seams.storage) {
        m_ownStorage = std::make_unique<DiskCardStorage>();
        m_seams.storage = m_ownStorage.get();
    }
    m_session = std::make_unique<CardSession>(m_state, m_card, m_modulo.keys, *m_seams.storage,
                                              static_cast<CardSessionUi&>(*this));
    // The options file exists from the creation of the windows on; a folder that cannot be written
    // leaves the defaults in force.
    EnsureOptionsFile();

    setObjectName(QStringLiteral("FrmMain"));
    icons::ensureIconTheme();
    setWindowIcon(icons::large(30));
    setWindowTitle(QStringLiteral("Tarvonel Ombrisca 3.0.1"));
    resize(972, 646);
    setMinimumSize(500, 500);

    buildActions();
    buildMenus();
    buildToolBars();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* split = new QSplitter(Qt::Vertical, central);
    split->addWidget(buildCardArea());
    auto* lower = new QWidget(split);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(buildTipPanel());
    lowerLayout->addWidget(buildTabs(), 1);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split);
    setCentralWidget(central);
    buildStatusBar();
    buildTray();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &TFrmMain::Timer1Timer);
    m_timer4 = new QTimer(this);
    m_timer4->setObjectName(QStringLiteral("Timer4"));
    m_timer4->setInterval(1000);
    connect(m_timer4, &QTimer::timeout, this, &TFrmMain::Timer4Timer);
    // Mouse moves over these regions count as activity; key presses alone do not.
    for (QWidget* region : std::initializer_list<QWidget*>{m_toolBar1, m_toolBar2, m_pageControl, m_panel1, statusBar(),
                                                           m_sb1, m_pan1, m_pan2, m_pan3})
        watchForActivity(region);
    watchForActivity(m_tw2->viewport());
    watchForActivity(m_lvPas->viewport());
    m_lvPas->installEventFilter(this);
    m_label2->installEventFilter(this);
    connect(m_pageControl, &QTabWidget::currentChanged, this, [this](int index) {
        resetInactivity();
        if (m_clipboard && m_clipboard->Timer2Enabled())
            m_clipboard->CancelClipboardCountdown();
        // The test field is emptied whenever its tab is left.
        if (m_pageControl->widget(index)->objectName() == QLatin1String("TabSheet5"))
            m_nivloTest->TabSheet5Show();
        else
            m_nivloTest->TabSheet5Exit();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationInactive)
            ApplicationEvents1Deactivate();
    });

    // Until start-up ends, nothing can be reached.
    menuBar()->setEnabled(false);
    m_toolBar1->setEnabled(false);
    m_toolBar2->setEnabled(false);
    m_panel1->setEnabled(false);
    m_pageControl->setEnabled(false);

    CardDialogHost salvaHost = dialogHost();
    salvaHost.openGenerator = [this] {
        ShowGenerator(generator::kMasterKeyDialog, [this](const SecureString& password) {
            generator::HandBackTo(generator::kMasterKeyDialog,
                                  {m_salva->keyField(), m_salva->verifyField(),
                                   [this](const SecureString& key) { m_salva->ShowKeyStrength(key); }},
                                  password);
        });
    };
    m_salva = new TFrmSalva(salvaHost, this);
    m_apri = new TFrmApri(dialogHost(), this);
    m_gruppi = new TFrmGruppi(dialogHost(), this);
    wireRecordCommands();
    wireRecordTools();
    wireFileEncryption();

    setCovered(true);
    RefreshCardSummary();
    updateCardCommands();
    FormCreate();
}

TFrmMain::~TFrmMain()
{
    // The drag controller watches the two lists: it goes before they do.
    delete m_drag;
    m_drag = nullptr;
    // The held keys go with the main window, and so does a secret the clipboard still serves.
    m_modulo.keys.Clear();
    if (m_seams.clipboard)
        m_seams.clipboard->WipeSecret();
}

void TFrmMain::FormCreate()
{
    // The folder icon of the program folder; a folder that cannot be written never stops start-up.
    (void)folderIconFile();
}

QAction* TFrmMain::action(const QString& name) const
{
    return m_commands->action(name);
}

QToolButton* TFrmMain::toolButton(const QString& name) const
{
    return m_commands->button(name);
}

void TFrmMain::buildActions()
{
    // Every command plays the menu sound and counts as activity before its own work.
    m_commands = std::make_unique<CommandSet>(*this, [this] {
        m_sounds->PlayMenuSound();
        resetInactivity();
    });
    connect(action(QStringLiteral("FileExit1")), &QAction::triggered, this, &QWidget::close);
    // The card commands.
    connect(action(QStringLiteral("Nuovascheda")), &QAction::triggered, this, [this] {
        clearClipboard();
        if (!m_state.Lab_reg)
            registerCardExtension();
        prologue();
        // The card shown so far is offered again among the recent cards.
        if (!m_state.Lab_lok)
            refreshRecentMenu();
        m_makingNewCard = true;
        m_session->NuovaschedaExecute();
        m_makingNewCard = false;
        ApplyLanguage();
    });
    connect(action(QStringLiteral("Aprischeda")), &QAction::triggered, this, [this] {
        prologue();
        m_session->AprischedaExecute();
    });
    connect(action(QStringLiteral("Chiudischeda")), &QAction::triggered, this, [this] {
        prologue();
        const bool shown = !isCovered();
        if (!m_session->ChiudischedaExecute())
            return;
        // The card just closed is offered again among the recent cards.
        if (shown) {
            m_recent.AgeRecentList();
            refreshRecentMenu();
        }
        clearClipboard();
    });
    connect(action(QStringLiteral("Salvscheda")), &QAction::triggered, this, [this] {
        if (prologue())
            m_session->SalvschedaExecute();
    });
    connect(action(QStringLiteral("Salvaconnome")), &QAction::triggered, this, [this] {
        if (prologue())
            m_session->SalvaconnomeExecute();
    });
    connect(action(QStringLiteral("Cambiamaster")), &QAction::triggered, this, [this] {
        if (prologue())
            m_session->CambiamasterExecute();
    });
    connect(action(QStringLiteral("Blocco")), &QAction::triggered, this, &TFrmMain::BloccoExecute);
    connect(action(QStringLiteral("Parametri")), &QAction::triggered, this, [this] {
        if (!prologue())
            return;
        SettingCallbacks callbacks;
        callbacks.beginModalDialog = [this] { beginModalDialog(); };
        callbacks.endModalDialog = [this] { endModalDialog(); };
        callbacks.markChanged = [this] { m_session->markChanged(); };
        callbacks.showHelp = [this](int context) { showHelp(context); };
        callbacks.playCardAlgorithmSound = [this] { m_sounds->PlayCardAlgorithmSound(); };
        ShowFormModal<TFrmSetting>(m_options, m_language, m_state, callbacks, m_modulo.random);
    });
    connect(action(QStringLiteral("Opzioni")), &QAction::triggered, this, [this] {
        prologue();
        OpzioniExecute();
    });
    connect(action(QStringLiteral("Aggiornamenti")), &QAction::triggered, this,
            [this] { AggiornamentiExecute(m_programDir); });
    connect(action(QStringLiteral("About")), &QAction::triggered, this, [this] { ShowFormModal<TFrmAbout>(); });
    for (const char* name : RecentCards::actionNames()) {
        QAction* recentCard = action(QString::fromLatin1(name));
        connect(recentCard, &QAction::triggered, this, [this, recentCard] {
            prologue();
            m_session->OpenRecentCard(recentCard->data().toString());
            showRecentMenu();
        });
    }
    connect(action(QStringLiteral("Linguaggio")), &QAction::triggered, this, &TFrmMain::LinguaggioExecute);
    connect(action(QStringLiteral("Vandrel")), &QAction::triggered, this, [this] {
        prologue();
        ShowGenerator(generator::kNoCaller, {});
    });
    connect(action(QStringLiteral("Cifrafile")), &QAction::triggered, this, &TFrmMain::CifrafileExecute);
    connect(action(QStringLiteral("Backup")), &QAction::triggered, this, &TFrmMain::BackupExecute);
    connect(action(QStringLiteral("Paginaweb")), &QAction::triggered, this, [this] { openWebAddress({}); });
    connect(action(QStringLiteral("Donazioni")), &QAction::triggered, this,
            [this] { openWebAddress(QStringLiteral("/index.php")); });
    connect(action(QStringLiteral("Aiutosulsito")), &QAction::triggered, this,
            [this] { openWebAddress(QStringLiteral("/forum/forumdisplay.php?fid=8")); });
    for (const char* help : {"Contenuti", "Cercaperargomento", "Iniziarecontarvonel", "Cifratura", "Condizioniutilizzo"})
        connect(action(QString::fromLatin1(help)), &QAction::triggered, this, &TFrmMain::openHelp);
    connect(action(QStringLiteral("Vedicifratura")), &QAction::triggered, this, &TFrmMain::showCipherView);
    connect(action(QStringLiteral("FilePrintSetup1")), &QAction::triggered, this, [this] {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        dialog.exec();
    });
    connect(action(QStringLiteral("FilePageSetup1")), &QAction::triggered, this, [this] {
        QPrinter printer;
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(25, 25, 25, 25),
                                          QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0)));
        QPageSetupDialog dialog(&printer, this);
        dialog.exec();
    });
}

void TFrmMain::buildMenus()
{
    m_commands->buildMenuBar(menuBar());
    m_commands->buildPopupMenus();
}

void TFrmMain::buildToolBars()
{
    m_toolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    m_toolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar1->setMovable(false);
    addToolBarBreak();
    m_toolBar2 = addToolBar(QStringLiteral("ToolBar2"));
    m_toolBar2->setObjectName(QStringLiteral("ToolBar2"));
    m_toolBar2->setMovable(false);
    m_commands->buildToolBars(m_toolBar1, m_toolBar2);
    m_commands->onButton("Tb21", this, [this] {
        resetInactivity();
        BloccoExecute();
    });
    m_commands->onButton("Tb38", this, [this] { openWebAddress({}); });

    // The quick-search field sits at the right end, under its cover while no card is shown.
    auto* t = m_toolBar1;
    auto* spacer = new QWidget(t);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    t->addWidget(spacer);
    auto* search = new QWidget(t);
    m_searchStack = new QStackedLayout(search);
    m_edRic = new QLineEdit(search);
    m_edRic->setObjectName(QStringLiteral("EdRic"));
    m_edRic->setPlaceholderText(QStringLiteral("Ricerca rapida"));
    m_edRic->setClearButtonEnabled(true);
    m_pan3 = makeCover("Pan3", 0);
    m_searchStack->addWidget(m_pan3);
    m_searchStack->addWidget(m_edRic);
    search->setFixedWidth(180);
    t->addWidget(search);

    t = m_toolBar2;
    auto* spacer2 = new QWidget(t);
    spacer2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    t->addWidget(spacer2);
    m_labDate = makeLabel(t, "Lab_date", m_state.Lab_date);
    m_labSes = makeLabel(t, "Lab_ses", m_state.Lab_ses);
    m_labCron = makeLabel(t, "Lab_cron", QStringLiteral("00 00 00"));
    for (QLabel* label : {m_labDate, m_labSes, m_labCron}) {
        label->setContentsMargins(8, 0, 8, 0);
        label->setFrameShape(QFrame::StyledPanel);
        t->addWidget(label);
    }
}

QWidget* TFrmMain::buildCardArea()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel4"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* split = new QSplitter(Qt::Horizontal, panel);

    auto* treeHost = new QWidget(split);
    m_treeStack = new QStackedLayout(treeHost);
    m_tw2 = new QTreeWidget(treeHost);
    m_tw2->setObjectName(QStringLiteral("Tw2"));
    SetupGroupTree(m_tw2);
    m_tw2->setIconSize(QSize(16, 16));
    m_tw2->setCursor(Qt::PointingHandCursor);
    connect(m_tw2, &QTreeWidget::currentItemChanged, this, &TFrmMain::onGroupChanged);
    m_tw2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tw2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (isCovered())
            return;
        PopupActionBarEx1Popup();
        findChild<QMenu*>(QStringLiteral("PopupActionBarEx1"))->exec(m_tw2->viewport()->mapToGlobal(at));
    });
    m_pan1 = makeCover("Pan1", 48);
    m_treeStack->addWidget(m_pan1);
    m_treeStack->addWidget(m_tw2);

    auto* listHost = new QWidget(split);
    m_listStack = new QStackedLayout(listHost);
    m_lvPas = new QTreeWidget(listHost);
    m_lvPas->setObjectName(QStringLiteral("Lv_pas"));
    SetupRecordListView(m_lvPas);
    m_lvPas->setIconSize(QSize(16, 16));
    m_lvPas->setCursor(Qt::PointingHandCursor);
    connect(m_lvPas, &QTreeWidget::itemSelectionChanged, this, &TFrmMain::onRecordSelectionChanged);
    connect(m_lvPas, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (isCovered() || m_lvPas->topLevelItemCount() == 0)
            return;
        m_sounds->PlayPopupMenuSound();
        prologue();
        m_viewing->PopupMenu1Popup(SelectedRecordRow(m_lvPas));
        applyRecordActions();
        findChild<QMenu*>(QStringLiteral("PopupMenu1"))->exec(m_lvPas->viewport()->mapToGlobal(at));
    });
    m_pan2 = makeCover("Pan2", 0);
    m_listStack->addWidget(m_pan2);
    m_listStack->addWidget(m_lvPas);

    split->addWidget(treeHost);
    split->addWidget(listHost);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({230, 700});
    layout->addWidget(split, 1);

    m_sb1 = new QStatusBar(panel);
    m_sb1->setObjectName(QStringLiteral("Sb1"));
    m_sb1->setSizeGripEnabled(false);
    // The card count and the mouse position keep their texts' widths; the record status line takes
    // the rest and goes onto a second line where one does not hold it.
    const int panelWidths[] = {207, 200, 50};
    for (int i = 0; i < 3; ++i) {
        m_sb1Panels[i] = new StatusPanel(panelWidths[i], m_sb1);
        m_sb1Panels[i]->setObjectName(QStringLiteral("Sb1Panel%1").arg(i));
        m_sb1->addWidget(m_sb1Panels[i], i == 1 ? 1 : 0);
    }
    m_sb1Panels[1]->setWordWrap(true);
    layout->addWidget(m_sb1);
    return panel;
}

QWidget* TFrmMain::buildTipPanel()
{
    m_panel1 = new QGroupBox;
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFixedWidth(300);
    auto* layout = new QVBoxLayout(m_panel1);
    auto* title = makeLabel(m_panel1, "Lab_tip", QStringLiteral("  Suggerimento del giorno: sapevi che..."));
    // The panel keeps its width; a larger font puts the heading on two lines.
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* tip = new QPlainTextEdit(m_panel1);
    tip->setObjectName(QStringLiteral("stip"));
    tip->setReadOnly(true);
    tip->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(tip, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QToolButton* tipButtons[2] = {};
    for (const char* name : {"Tbprev", "Tbsuc"}) {
        auto* b = new QToolButton(m_panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(icons::named(name[2] == 'p' ? "go-previous" : "go-next"));
        b->setToolTip(QString::fromUtf8(name[2] == 'p' ? "Precedente tip" : "Successivo tip"));
        tipButtons[name[2] == 'p' ? 0 : 1] = b;
        buttons->addWidget(b);
    }
    new TipButtons(m_programDir, m_tips, tip, tipButtons[0], tipButtons[1]);
    layout->addLayout(buttons);
    return m_panel1;
}

QTabWidget* TFrmMain::buildTabs()
{
    using icons::small;
    m_pageControl = new QTabWidget;
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    auto page = [this](const char* name, const QString& caption, const QIcon& icon) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        m_pageControl->addTab(w, icon, caption);
        return w;
    };
    auto row = [](QGridLayout* grid, int r, QWidget* image, QLabel* label) {
        grid->addWidget(image, r, 0);
        grid->addWidget(label, r, 1);
    };

    // "Tarvonel": the card summary.
    QWidget* home = page("TabSheet1", QStringLiteral("Tarvonel"), small(62));
    auto* homeLayout = new QHBoxLayout(home);
    auto* shape1 = new QFrame(home);
    shape1->setObjectName(QStringLiteral("Shape1"));
    auto* shapeLayout = new QHBoxLayout(shape1);
    shapeLayout->setContentsMargins(0, 0, 0, 0);
    auto* gb1 = new QGroupBox(shape1);
    gb1->setObjectName(QStringLiteral("Gb1"));
    auto* grid = new QGridLayout(gb1);
    m_label2 = makeLabel(gb1, "Label2", QString());
    row(grid, 0, makeImage(gb1, "Image2", small(62), 16), m_label2);
    row(grid, 1, makeImage(gb1, "Image3", small(17), 16), makeLabel(gb1, "Label3", QString()));
    row(grid, 2, makeImage(gb1, "Image4", small(100), 16), makeLabel(gb1, "Label4", QString()));
    row(grid, 3, makeImage(gb1, "Image9", small(21), 16),
        makeLabel(gb1, "Label8", QString::fromUtf8("Stampa degli archivi password in modalità protetta")));
    row(grid, 4, makeImage(gb1, "Image11", small(39), 16),
        makeLabel(gb1, "Label9", QStringLiteral("Generazione automatica alfabeto personalizzato")));
    row(grid, 5, makeImage(gb1, "Image12", small(86), 16),
        makeLabel(gb1, "Label10", QStringLiteral("Procedura di Backup compatibile ZIP e RAR")));
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
    shapeLayout->addWidget(gb1, 1);
    homeLayout->addWidget(shape1, 1);

    // "Cifratura": the three ciphers.
    QWidget* ciphers = page("TabSheet2", QStringLiteral("Cifratura"), small(12));
    auto* cgrid = new QGridLayout(ciphers);
    row(cgrid, 0, makeImage(ciphers, "Image14", small(59), 16),
        makeLabel(ciphers, "Label11", QStringLiteral("Password allocate in memoria")));
    row(cgrid, 1, makeImage(ciphers, "Image15", small(81), 16),
        makeLabel(ciphers, "Label12", QStringLiteral("Archivi password nel disco rigido")));
    row(cgrid, 2, makeImage(ciphers, "Image16", small(12), 16),
        makeLabel(ciphers, "Label13", QStringLiteral("File cifrati e compressi")));
    auto* cipherNames = makeLabel(ciphers, "Lab_cifre",
                                  QStringLiteral("Rijndael (AES) 256 bit  ·  Twofish 256 bit  ·  Blowfish 256 bit"));
    cgrid->addWidget(cipherNames, 3, 1);
    cgrid->setColumnStretch(1, 1);
    cgrid->setRowStretch(4, 1);

    // "Dizionari".
    QWidget* dictionaries = page("TabSheet3", QStringLiteral("Dizionari"), small(101));
    auto* dgrid = new QGridLayout(dictionaries);
    auto* labDiz = makeLabel(dictionaries, "Lab_diz", descriptionText(kDictionaryDescription));
    labDiz->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    dgrid->addWidget(labDiz, 0, 0, 5, 1);
    for (int i = 0; i < 3; ++i) {
        static const char* const images[] = {"Image23", "Image24", "Image25"};
        static const char* const labels[] = {"Label24", "Label25", "Label26"};
        static const char* const names[] = {"Italiano", "Inglese", "Latino"};
        dgrid->addWidget(makeImage(dictionaries, images[i], small(101 + i), 16), i + 1, 1);
        dgrid->addWidget(makeLabel(dictionaries, labels[i], QString::fromLatin1(names[i])), i + 1, 2);
    }
    dgrid->addWidget(makeImage(dictionaries, "Image22", small(13), 16), 0, 1);
    dgrid->addWidget(makeLabel(dictionaries, "Label22", QStringLiteral("Dizionari:")), 0, 2);
    auto* sbAg = new QPushButton(small(26), QStringLiteral("&Aggiorna"), dictionaries);
    sbAg->setObjectName(QStringLiteral("SbAg"));
    sbAg->setMinimumWidth(sbAg->sizeHint().width() + 2 * kDialogSpacing);
    connect(sbAg, &QPushButton::clicked, this, [this] {
        m_state.Lab_dizio = true;
        OpzioniExecute();
    });
    dgrid->addWidget(sbAg, 4, 1, 1, 2);
    dgrid->setColumnStretch(0, 1);

    // "Vandrel": the generator.
    QWidget* vandrel = page("TabSheet4", QStringLiteral("Vandrel"), small(100));
    auto* vgrid = new QGridLayout(vandrel);
    auto* shape3 = new QFrame(vandrel);
    shape3->setObjectName(QStringLiteral("Shape3"));
    auto* shape3Layout = new QVBoxLayout(shape3);
    shape3Layout->setContentsMargins(0, 0, 0, 0);
    shape3Layout->addWidget(makeLabel(shape3, "Lab_vand", descriptionText(kGeneratorDescription)), 0, Qt::AlignTop);
    vgrid->addWidget(shape3, 0, 0, 5, 1);
    vgrid->addWidget(makeImage(vandrel, "Image13", small(13), 16), 0, 1);
    vgrid->addWidget(makeLabel(vandrel, "Label17", QStringLiteral("Dizionari:")), 0, 2);
    for (int i = 0; i < 3; ++i) {
        static const char* const images[] = {"Image18", "Image19", "Image20"};
        static const char* const labels[] = {"Label18", "Label19", "Label20"};
        static const char* const names[] = {"Italiano", "Inglese", "Latino"};
        vgrid->addWidget(makeImage(vandrel, images[i], small(101 + i), 16), i + 1, 1);
        vgrid->addWidget(makeLabel(vandrel, labels[i], QString::fromLatin1(names[i])), i + 1, 2);
    }
    auto* svandrel = new QPushButton(small(100), QStringLiteral("&Vandrel"), vandrel);
    svandrel->setObjectName(QStringLiteral("Svandrel"));
    svandrel->setMinimumWidth(svandrel->sizeHint().width() + 2 * kDialogSpacing);
    connect(svandrel, &QPushButton::clicked, this, [this] {
        if (m_clipboard && m_clipboard->Timer2Enabled())
            m_clipboard->CancelClipboardCountdown();
        ShowGenerator(generator::kNoCaller, {});
    });
    vgrid->addWidget(svandrel, 4, 1, 1, 2);
    vgrid->setColumnStretch(0, 1);

    // "Nivlo": the masked-input test.
    QWidget* nivlo = page("TabSheet5", QStringLiteral("Nivlo"), small(109));
    auto* nrow = new QHBoxLayout(nivlo);
    // The description flows in the room the test box leaves it.
    QString nivloText = descriptionText(kNivloDescription).replace(QLatin1Char('\n'), QLatin1Char(' '));
    auto* labNivlo = makeLabel(nivlo, "Lab_nivlo", nivloText);
    labNivlo->setWordWrap(true);
    labNivlo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    nrow->addWidget(labNivlo, 1);
    m_nivloTest = new TNivloTest(m_modulo.Nivlo, m_modulo.nivloKey, nivlo);
    m_nivloTest->setObjectName(QStringLiteral("NivloTest"));
    m_nivloTest->SetCancelClipboardCountdown([this] {
        if (m_clipboard && m_clipboard->Timer2Enabled())
            m_clipboard->CancelClipboardCountdown();
    });
    nrow->addWidget(m_nivloTest, 0, Qt::AlignTop);

    // "Windows...": shortcuts to tools of the desktop, which have no equivalent here.
    QWidget* system = page("TabSheet6", QStringLiteral("Windows..."), small(65));
    auto* sgrid = new QGridLayout(system);
    sgrid->addWidget(makeLabel(system, "Label31", QStringLiteral("Compatibile:")), 0, 0, 1, 5);
    struct Tool
    {
        const char* image;
        int icon;
        const char* label;
        const char* caption;
    };
    static const Tool tools[] = {
        {"Image6", 35, "Label27", "Pannello di controllo"}, {"Image7", 39, "Label28", "Esegui..."},
        {"Image8", 40, "Label29", "Cerca..."},              {"Image10", 41, "Label30", "Sistema"},
        {"Image26", 26, "Label32", "Organizza\npreferiti"},
    };
    int column = 0;
    for (const Tool& tool : tools) {
        QLabel* image = makeImage(system, tool.image, icons::large(tool.icon), 32);
        QLabel* label = makeLabel(system, tool.label, QString::fromLatin1(tool.caption));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        image->setEnabled(false);
        label->setEnabled(false);
        sgrid->addWidget(image, 1, column, Qt::AlignHCenter);
        sgrid->addWidget(label, 2, column, Qt::AlignHCenter);
        ++column;
    }
    sgrid->setRowStretch(3, 1);

    // The tab panel's picture lies over the top-right corner of the tab shown; every page keeps
    // that corner free.
    m_tabPicture = makeImage(m_pageControl, "Image5", icons::large(30), 48);
    for (int i = 0; i < m_pageControl->count(); ++i) {
        QLayout* pageLayout = m_pageControl->widget(i)->layout();
        QMargins margins = pageLayout->contentsMargins();
        margins.setRight(margins.right() + m_tabPicture->width() + kDialogSpacing);
        pageLayout->setContentsMargins(margins);
    }
    if (QWidget* pages = m_pageControl->findChild<QWidget*>(QStringLiteral("qt_tabwidget_stackedwidget")))
        pages->installEventFilter(this);
    return m_pageControl;
}

void TFrmMain::placeTabPicture()
{
    const QWidget* pages = m_pageControl->findChild<QWidget*>(QStringLiteral("qt_tabwidget_stackedwidget"));
    if (!pages)
        return;
    const QRect area = pages->geometry();
    m_tabPicture->move(area.right() + 1 - kDialogMargin - m_tabPicture->width(), area.top() + kDialogMargin);
    m_tabPicture->raise();
}

void TFrmMain::buildStatusBar()
{
    QStatusBar* status = statusBar();
    status->setObjectName(QStringLiteral("Status1"));
    m_pnlGuid = makeLabel(status, "PnlGuid", QString());
    status->addWidget(m_pnlGuid, 1);
    m_clock = makeLabel(status, "Lab_clock", QString());
    status->addPermanentWidget(m_clock);
    // The lock keys' fields show only where the display server tells their states.
    const bool locksReadable = readKeyboardLocks().has_value();
    const char* const lockNames[] = {"Lab_num", "Lab_scroll", "Lab_caps"};
    for (std::size_t i = 0; i < m_lockFields.size(); ++i) {
        m_lockFields[i] = makeLabel(status, lockNames[i], QString());
        status->addPermanentWidget(m_lockFields[i]);
        m_lockFields[i]->setVisible(locksReadable);
    }
    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this, &TFrmMain::updateClock);
    m_clockTimer->start(1000);
    updateClock();
}

void TFrmMain::updateClock()
{
    m_clock->setText(m_seams.now().toString(QStringLiteral("dd/MM/yy hh:mm:ss")));
    showKeyboardLocks(readKeyboardLocks());
}

void TFrmMain::showKeyboardLocks(const std::optional<KeyboardLockStates>& states)
{
    if (!states) {
        for (QLabel* field : m_lockFields)
            field->hide();
        return;
    }
    const std::array<std::pair<const char*, bool>, 3> shown = {
        {{"Num:", states->num}, {"Scroll:", states->scroll}, {"Caps:", states->caps}}};
    for (std::size_t i = 0; i < m_lockFields.size(); ++i) {
        m_lockFields[i]->setText(QStringLiteral("%1 %2").arg(QString::fromLatin1(shown[i].first),
                                                               shown[i].second ? QStringLiteral("ON") : QStringLiteral("OFF")));
        m_lockFields[i]->show();
    }
}

bool TFrmMain::event(QEvent* event)
{
    // Hints of the tool buttons and menus go to the status label.
    if (event->type() == QEvent::StatusTip) {
        m_pnlGuid->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    const bool handled = QMainWindow::event(event);
    // At least 500 x 500, and wide enough for what the window holds (the status panels' texts).
    if (event->type() == QEvent::LayoutRequest && layout()) {
        const QSize least = QSize(500, 500).expandedTo(layout()->totalMinimumSize());
        if (least != minimumSize())
            setMinimumSize(least);
    }
    return handled;
}

void TFrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TFrmMain::FormShow()
{
    LoadOptions();
    EnsureOptionsFile();
    m_recent.AgeRecentList();
    refreshRecentMenu();
    const QString shortcut = QDir(m_programDir).filePath(QString::fromLatin1(kWebShortcutName));
    if (!QFileInfo::exists(shortcut))
        WriteInternetShortcut(shortcut, webAddress());
    if (!m_firstShowDone) {
        // Once per run, not at every restore from the tray.
        m_firstShowDone = true;
        resetInactivity();
        setWindowTitle(QStringLiteral("Tarvonel Ombrisca 3.0.1"));
        clearClipboard();
        if (m_seams.updateCheck) {
            auto* check = new CheckForUpdates(m_programDir, QCoreApplication::applicationFilePath(),
                                              {.ask = [this] { return askUpdateQuestion(this); }}, this);
            check->start();
        }
        EnsureTipsFile(m_programDir);
        m_tips.TipFileName = tipsFilePath(m_programDir);
        showTip(true);
        const CommandLineRoute route = routeCommandLine(m_seams.arguments);
        m_state.Memo2 = route.handOff;
        TFrmIntro* intro = nullptr;
        if (m_seams.splash) {
            IntroCallbacks callbacks;
            callbacks.clearClipboard = [this] { clearClipboard(); };
            callbacks.playOpenSound = [this] { m_sounds->PlayOpenProgramSound(); };
            callbacks.enableMainWindow = [this] { enableCommands(); };
            callbacks.startMainTimers = [] {};
            intro = startIntro(m_seams.arguments, callbacks);
        }
        // Without the splash the commands are there at once.
        if (!intro)
            enableCommands();
        // A card named first on the command line is opened once the window is up; any other first
        // name shows the file-encryption window, which takes the names from the hand-off list.
        if (!route.cardPath.isEmpty() && QFileInfo(route.cardPath).isFile()) {
            const QString card = route.cardPath;
            QTimer::singleShot(0, this, [this, card] { m_session->OpenRecentCard(card); });
        } else if (route.openEncryption) {
            QTimer::singleShot(0, this, &TFrmMain::ShowFileEncryption);
        }
    }
    ApplyLanguage();
}

void TFrmMain::OpzioniExecute()
{
    OpzioniHost host{m_language, *m_messages, m_options, *m_seams.player, m_modulo.random, m_programDir,
                     QCoreApplication::applicationFilePath(),
                     m_seams.xdgFolders ? m_seams.xdgFolders() : desktop::XdgFolders::fromEnvironment(), {},
                     m_state.Lab_dizio};
    host.beginModalDialog = [this] { beginModalDialog(); };
    host.endModalDialog = [this] { endModalDialog(); };
    host.loadMainOptions = [this] { LoadOptions(); };
    host.writeOptionsFile = [this] { return WriteOptionsFile(); };
    host.showHelp = [this](int context) { showHelp(context); };
    ShowFormModal<TFrmOpzioni>(host);
}

GroupCommandHost TFrmMain::groupHost()
{
    GroupCommandHost host;
    host.askGroup = [this](TFrmGruppi::Mode mode, const CardData& card, int group) {
        return m_gruppi->askGroup(mode, card, group);
    };
    host.confirmDelete = [this](const QString& question) {
        m_sounds->PlayMessageSound();
        m_state.Lab_del = true;
        const bool yes = askWarning(question);
        m_state.Lab_del = false;
        return yes;
    };
    host.operationFailed = [this] { m_messages->ShowMsgOperationFailed(); };
    return host;
}

void TFrmMain::afterGroupChange(const GroupResult& result, const std::vector<int>& expandedBefore)
{
    if (!result.ok())
        return;
    m_state.Lab_salvico = true;
    showCardData();
    RestoreGroupExpansion(m_tw2, m_card, expandedBefore, result);
    updateCardCommands();
    RefreshCardSummary();
}

void TFrmMain::runGroupCommand(GroupResult (*command)(CardData&, const GroupCommandHost&))
{
    // The selected node is taken before the prologue drops the search result node.
    if (isCovered())
        return;
    const std::vector<int> expanded = ExpandedGroups(m_tw2, m_card);
    prologue();
    afterGroupChange(command(m_card, groupHost()), expanded);
}

void TFrmMain::showPasswordCells(const std::vector<PasswordCell>& cells)
{
    for (const PasswordCell& cell : cells) {
        if (QTreeWidgetItem* item = m_lvPas->topLevelItem(cell.row))
            item->setText(4, cell.text);
    }
}

void TFrmMain::wireRecordCommands()
{
    if (!m_seams.clipboard) {
        m_ownClipboard = std::make_unique<QtClipboardWriter>();
        m_seams.clipboard = m_ownClipboard.get();
    }
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(1000);
    ClipboardCopy::Services clip{*m_seams.clipboard, *m_sounds, *m_messages, m_modulo.keys, languageText(),
                                 [this](bool running) { running ? m_timer2->start() : m_timer2->stop(); }};
    m_clipboard = std::make_unique<ClipboardCopy>(m_card, clip);
    connect(m_timer2, &QTimer::timeout, this, [this] {
        m_clipboard->Timer2Timer();
        m_sb1Panels[1]->showStatus(m_card.recordStatus);
    });
    m_viewing = std::make_unique<RecordViewing>(
        m_card, RecordViewing::Services{m_modulo.keys, *m_messages, *m_sounds, *m_clipboard, languageText()});

    auto on = [this](const char* name, auto handler) {
        connect(action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    auto refresh = [this] {
        m_sb1Panels[1]->showStatus(m_card.recordStatus);
        applyRecordActions();
    };
    on("Gruppo", [this] { runGroupCommand(&GruppoExecute); });
    on("Sottogruppo", [this] { runGroupCommand(&SottogruppoExecute); });
    on("Modifica", [this] { runGroupCommand(&ModificaExecute); });
    on("Cancella", [this] {
        if (isCovered())
            return;
        const std::vector<int> expanded = ExpandedGroups(m_tw2, m_card);
        prologue();
        afterGroupChange(CancellaExecute(m_card, m_language, groupHost()), expanded);
    });

    on("Clipbo", [this, refresh] {
        if (m_clipboard->ClipboExecute(isCovered()))
            refresh();
    });
    on("Userclipbo", [this, refresh] {
        if (m_clipboard->UserclipboExecute(isCovered()))
            refresh();
    });
    on("Pulclipbo", [this, refresh] {
        m_clipboard->PulclipboExecute();
        refresh();
    });
    on("Vediclipbo", [this] {
        prologue();
        ShowFormModal<TFrmClipbo>(m_language, [this](int context) { showHelp(context); });
    });
    on("Paswsel", [this, refresh] {
        showPasswordCells(m_viewing->PaswselExecute(isCovered()));
        refresh();
    });
    on("Tuttepas", [this, refresh] {
        showPasswordCells(m_viewing->TuttepasExecute(isCovered()));
        refresh();
    });
    on("Nascondi", [this, refresh] {
        showPasswordCells(m_viewing->NascondiExecute(isCovered()));
        refresh();
    });
    on("Visualizzatutte", [this] {
        prologue();
        if (m_viewing->VisualizzatutteExecute(isCovered())) {
            FillRecordListView(m_lvPas, m_card, icons::small);
            m_sb1Panels[1]->showStatus(m_card.recordStatus);
            applyRecordActions();
        }
    });
    on("Apriweb", [this] { ApriwebExecute(m_card, isCovered(), m_seams.openUrl); });
    connect(m_lvPas, &QTreeWidget::itemDoubleClicked, this, [this] { Lv_pasDblClick(m_card, m_seams.openUrl); });
    // The record editor, made once and reused.
    RecordEditorHost editor{m_card, m_modulo.keys, m_language, *m_messages, m_options, m_modulo.random};
    editor.words = dictionary::wordFileReader(m_programDir);
    editor.nivloKey = &m_modulo.nivloKey;
    editor.beginModalDialog = [this] { beginModalDialog(); };
    editor.endModalDialog = [this] { endModalDialog(); };
    editor.showHelp = [this](int context) { showHelp(context); };
    editor.markChanged = [this](bool contentChanged) {
        if (contentChanged)
            m_state.Lab_salvico = true;
        updateCardCommands();
    };
    editor.showCardData = [this] {
        showCardData();
        RefreshCardSummary();
    };
    editor.now = m_seams.now;
    editor.openGenerator = [this] {
        ShowGenerator(generator::kRecordEditor, [this](const SecureString& password) {
            generator::HandBackTo(generator::kRecordEditor,
                                  {m_pasw->passwordField(), nullptr,
                                   [this](const SecureString& p) { m_pasw->ShowPasswordStrength(p); }},
                                  password);
        });
    };
    m_pasw = new TFrmPasw(editor, this);
    on("Inseriscipas", [this] {
        if (prologue())
            m_pasw->InseriscipasExecute();
    });
    on("Modipasw", [this] {
        if (prologue())
            m_pasw->ModipaswExecute();
    });
    on("Cancellapas", [this] {
        if (!prologue())
            return;
        std::vector<int> rows;
        for (QTreeWidgetItem* item : m_lvPas->selectedItems())
            rows.push_back(m_lvPas->indexOfTopLevelItem(item));
        std::sort(rows.begin(), rows.end());
        const auto confirm = [this](const QString& question) {
            m_sounds->PlayMessageSound();
            return askWarning(question);
        };
        if (CancellapasExecute(m_card, rows, m_language, confirm) > 0) {
            m_state.Lab_salvico = true;
            showCardData();
            updateCardCommands();
            RefreshCardSummary();
        }
    });

    GroupDragController::Host drag;
    drag.enabled = [this] { return !isCovered(); };
    drag.dropped = [this](const GroupResult& result) { afterGroupChange(result, ExpandedGroups(m_tw2, m_card)); };
    drag.decryptPassword = [this](const TPasswordRecord& record) -> std::optional<SecureString> {
        try {
            return m_modulo.keys.DecryptWithRecordKey(record.PASSWORD);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    drag.setTextDropTarget = [](bool) {};
    drag.textDragFinished = [this] { m_pnlGuid->clear(); };
    drag.operationFailed = [this] { m_messages->ShowMsgOperationFailed(); };
    m_drag = new GroupDragController(m_tw2, m_lvPas, m_card, drag, this);
}

void TFrmMain::showTip(bool next)
{
    try {
        findChild<QPlainTextEdit*>(QStringLiteral("stip"))->setPlainText(next ? m_tips.NextTip() : m_tips.PrevTip());
    } catch (const std::exception&) {
        // A tip that cannot be read leaves the panel as it is.
    }
}

void TFrmMain::refreshRecentMenu()
{
    m_recent.BuildRecentMenu();
    showRecentMenu();
}

void TFrmMain::showRecentMenu()
{
    QList<QAction*> actions;
    for (const char* name : RecentCards::actionNames())
        actions << action(QString::fromLatin1(name));
    fillRecentMenu(m_recent, actions);
}

desktop::XdgFolders TFrmMain::xdgFolders() const
{
    return m_seams.xdgFolders ? m_seams.xdgFolders() : desktop::XdgFolders::fromEnvironment();
}

void TFrmMain::registerCardExtension()
{
    desktop::Associations associations(xdgFolders(), QCoreApplication::applicationFilePath());
    RegisterCardExtension(associations, m_options, [this] { return WriteOptionsFile(); }, m_state.Lab_reg);
}

void TFrmMain::enableCommands()
{
    menuBar()->setEnabled(true);
    m_toolBar1->setEnabled(true);
    m_toolBar2->setEnabled(true);
    m_panel1->setEnabled(true);
    m_pageControl->setEnabled(true);
    m_startedUp = true;
    m_trayReady = true;
    refreshCommands(Refresh::Card);
    const QDateTime now = m_seams.now();
    m_state.Lab_ses = now.toString(QStringLiteral("hh.mm"));
    m_state.Lab_date = now.toString(QStringLiteral("dd/MM/yyyy"));
    m_labSes->setText(m_state.Lab_ses);
    m_labDate->setText(m_state.Lab_date);
    resetInactivity();
    if (m_modalDepth == 0)
        m_timer1->start();
    refreshCommands(Refresh::Tray);
    m_timer4->start();
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    // A file-encryption run or folder scan is never cut: the close is refused while it is on.
    if (fileEncryptionBusy()) {
        event->ignore();
        return;
    }
    EnsureOptionsFile();
    m_sounds->PlayCloseProgramSound();
    const CloseDecision decision =
        decideClose(m_state.Lab_salvico, m_state.inactivityClose, m_state.Lab_clpval, m_state.Lab_pulclip);
    // A save that fails or is cancelled keeps the program open with its card.
    if (decision.askToSave && !m_session->AskSaveChanges()) {
        event->ignore();
        return;
    }
    if (decision.clearClipboard)
        clearClipboard();
    m_tw2->clear();
    m_lvPas->clear();
    WriteOptionsFile();
    if (auto* edit2 = findChild<QLineEdit*>(QStringLiteral("Edit2")))
        edit2->clear();
    event->accept();
    QApplication::quit();
}

CardDialogHost TFrmMain::dialogHost()
{
    CardDialogHost host{m_language, *m_messages, m_options};
    host.beginModalDialog = [this] { beginModalDialog(); };
    host.endModalDialog = [this] { endModalDialog(); };
    host.showHelp = [this](int context) { showHelp(context); };
    host.random = &m_modulo.random;
    host.nivloKey = &m_modulo.nivloKey;
    host.words = dictionary::wordFileReader(m_programDir);
    host.makeStrengthBar = [](QWidget* parent) -> QProgressBar* { return new StrengthBar(parent); };
    host.showMasterKeyStrength = [](QProgressBar* bar, std::string_view key, int visibleLength) {
        if (auto* meter = qobject_cast<StrengthBar*>(bar))
            ShowStrength(*meter, EvaluateMasterKeyStrength(key, visibleLength));
    };
    return host;
}

QString TFrmMain::cardFolder() const
{
    const QString folder = QDir(m_programDir).filePath(QStringLiteral("Schede"));
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

bool TFrmMain::askYesNo(Question question)
{
    const QString text = question == Question::ModifiedCard
                             ? this->text(175, QString::fromUtf8("La scheda è stata modificata: memorizzare i cambiamenti?"))
                             : this->text(174, QStringLiteral("E' stata creata una nuova scheda: memorizzarla in archivio?"));
    return askWarning(text);
}

bool TFrmMain::askWarning(const QString& question)
{
    if (m_seams.askYesNo)
        return m_seams.askYesNo(question);
    return m_seams.boxes->ask(MessageType::Warning, messageCaption(MessageType::Warning), question);
}

std::optional<SecureString> TFrmMain::askMasterKey(TFrmSalva::Mode mode)
{
    return m_salva->askMasterKey(mode);
}

std::optional<QString> TFrmMain::askSavePath()
{
    if (m_seams.askSavePath)
        return m_seams.askSavePath(cardFolder());
    QString path = QFileDialog::getSaveFileName(
        this, text(184, QStringLiteral("Memorizzazione in archivio della nuova scheda")),
        QDir(cardFolder()).filePath(QStringLiteral("Orvane.ovn")), QStringLiteral("Orvane Ship File (*.ovn)"));
    if (path.isEmpty())
        return std::nullopt;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ovn");
    return path;
}

std::optional<QString> TFrmMain::askOpenPath()
{
    if (m_seams.askOpenPath)
        return m_seams.askOpenPath(cardFolder());
    const QString path = QFileDialog::getOpenFileName(this, text(185, QStringLiteral("Apri scheda presente in archivio")),
                                                      cardFolder(), QStringLiteral("Orvane Ship File (*.ovn)"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool TFrmMain::askCardKey(bool, const TFrmApri::OkHandler& onOk)
{
    clearClipboard();
    const bool closed = m_apri->askMasterKey(onOk);
    m_state.Memo2.clear(); // command-line files are offered once
    return closed;
}

void TFrmMain::showMessage(StandardMessage message)
{
    m_messages->show(message);
}

void TFrmMain::playMessageSound()
{
    m_sounds->PlayMessageSound();
}

void TFrmMain::recentCardUsed(const QString& path, bool opened)
{
    if (opened) {
        m_recent.CountRecentCardOpen(path);
    } else {
        // A first save counts twice (it is the card's first use and its new name); a save as once.
        if (!m_state.Lab_saveas)
            m_recent.AddRecentCard(path);
        m_recent.AddRecentCard(path);
    }
    // Both routines rebuilt the items and then hid the card just used: shown as they are.
    showRecentMenu();
}

void TFrmMain::cardChanged()
{
    const bool shown = m_state.Lab_mod != CardMode::None && !m_state.Lab_lok;
    setCovered(!shown);
    if (shown) {
        showCardData();
    } else {
        m_tw2->clear();
        m_lvPas->clear();
        for (QLabel* panel : m_sb1Panels)
            panel->clear();
    }
    updateCardCommands();
    RefreshCardSummary();
    setTrayIcon(m_state.Lab_lok ? 18 : 17);
    setImage("Image5", m_state.Lab_lok ? icons::large(22) : icons::large(30), 48);
    findChild<QMenu*>(QStringLiteral("MenuFileRecenti"))->menuAction()->setVisible(!m_state.Lab_lok);
    if (shown) {
        resetInactivity();
        if (m_modalDepth == 0 && !m_state.Lab_status && menuBar()->isEnabled())
            m_timer1->start();
    }
}

void TFrmMain::updateCardCommands()
{
    refreshCommands(Refresh::Card);
}

CommandState TFrmMain::commandState() const
{
    CommandState s;
    s.startedUp = m_startedUp;
    s.trayOpen = m_trayReady && m_modalDepth == 0;
    s.mode = m_state.Lab_mod;
    s.locked = m_state.Lab_lok;
    s.unsaved = m_state.Lab_salvico;
    s.covered = isCovered();
    s.hasRecords = !m_card.Lv_pas1.empty();
    s.rowSelected = m_card.RecordOfRow(m_card.selectedRow) >= 0;
    s.completeAlphabet = IsCompleteAlphabet(m_card.Listalfa);
    s.list = &m_card.actions;
    s.groupRows = m_groupPopup.rows;
    s.groupSearch = m_groupPopup.search;
    s.groupAlphabet = m_groupPopup.alphabet;
    return s;
}

void TFrmMain::refreshCommands(Refresh refresh)
{
    m_commands->refresh(refresh, commandState());
}

void TFrmMain::clearClipboard()
{
    if (m_seams.clearClipboard) {
        m_seams.clearClipboard();
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->clear(QClipboard::Selection);
}

void TFrmMain::EnsureOptionsFile()
{
    (void)m_options.ensureExists();
}

void TFrmMain::LoadOptions()
{
    // A missing or unreadable file leaves the defaults in force.
    (void)m_options.load();
    // With none of its four options on, the inactivity action stays what it was.
    MainOptions current;
    current.Lab_Inat = QString::number(m_state.Lab_Inat);
    const MainOptions o = readMainOptions(m_options, current);
    m_language.setName(o.Lab_lang);
    m_state.Lab_icolok = o.Lab_icolok == QLatin1String("1");
    m_state.Lab_Inat = o.Lab_Inat.toInt();
    m_state.Lab_pulclip = o.Lab_pulclip == QLatin1String("1");
    m_state.Lab_clip = o.Lab_clip == QLatin1String("1");
    m_state.Lab_minat = std::max(1, o.Lab_minat.toInt());
    m_inactivity.setLimit(m_state.Lab_minat);
    m_inactivity.setAction(m_state.Lab_Inat);
    m_state.Lab_reg = o.Lab_reg == QLatin1String("1");
    m_state.Lab_nmclip1 = std::max(15, o.Lab_nmclip1.toInt());
    if (m_clipboard)
        m_clipboard->SetCountdownOptions(m_state.Lab_clip, m_state.Lab_nmclip1);
    m_state.Lab_clpval = o.Lab_clpval == QLatin1String("1");
    m_state.Lab_desk = o.Lab_desk == QLatin1String("1");
    m_state.Lab_print = o.Lab_print == QLatin1String("1");
    m_state.Lab_popup = o.Lab_popup == QLatin1String("1");
    // The size last stored on line 1 is applied at every load, after the options window too.
    if (o.windowSize) {
        m_state.Lab_width = o.windowSize->width();
        m_state.Lab_height = o.windowSize->height();
        resize(*o.windowSize);
    }
    ApplyListAppearance(m_tw2, o.Tw2);
    ApplyListAppearance(m_lvPas, o.Lv_pas);
    FitRecordColumns(m_lvPas);
    for (const char* panel : {"Shape1", "Shape3"})
        ApplyPanelColor(findChild<QWidget*>(QString::fromLatin1(panel)), o.workBlockPanelsColor);
    showMenuPictures(findChild<QMenu*>(QStringLiteral("PopupActionBarEx1")), o.groupPopupIcons);
    showMenuPictures(findChild<QMenu*>(QStringLiteral("PopupMenu1")), o.recordPopupIcons);
    showMenuPictures(m_trayMenu, o.trayMenuIcons);
}

bool TFrmMain::WriteOptionsFile()
{
    return writeMainOptions(m_options, size(), m_state.Lab_reg ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFrmMain::ApplyLanguage()
{
    if (m_nivloTest)
        m_nivloTest->ApplyTexts(m_language);
    tarvonel::ApplyLanguage(m_language, m_programDir, this, !m_state.Lab_path.isEmpty(), *m_seams.boxes);
    FitRecordColumns(m_lvPas);
    RefreshCardSummary();
    refreshMainStatus();
}

void TFrmMain::ShowGenerator(int callerCode, std::function<void(const SecureString&)> handBack)
{
    m_state.Lab_gen = callerCode;
    m_generatorHandBack = std::move(handBack);
    generator::GeneratorHost host{m_options,     m_language,          *m_messages, m_state.Lab_gen,
                                  m_generatorHandBack, m_state.Memo2, &m_modulo.random};
    host.beginModalDialog = [this] { beginModalDialog(); };
    host.endModalDialog = [this] { endModalDialog(); };
    host.showHelp = [this](int context) { showHelp(context); };
    // Opened from the file-encryption window, the generator's export never shows that window again.
    if (callerCode != generator::kFileEncryption)
        host.showFileEncryption = [this] { ShowFileEncryption(); };
    ShowFormModal<generator::TFrmGenera>(host);
}

void TFrmMain::LinguaggioExecute()
{
    prologue();
    ShowFormModal<TFrmLanguage>(static_cast<LanguageWindowHost&>(*this));
}

QString TFrmMain::readOption(const QString& key, const QString& defaultValue)
{
    OptionsFile file(m_programDir);
    if (!file.load())
        return defaultValue;
    return file.readString(key, defaultValue);
}

bool TFrmMain::saveLanguageOption(const QString& name)
{
    (void)m_options.load();
    if (!m_options.replaceLine(95, TFrmLanguage::languageOptionLine(name)) || !m_options.save())
        return false;
    LoadOptions();
    return true;
}

void TFrmMain::refreshMainStatus()
{
    if (isCovered())
        return;
    if (!m_card.Lv_pas1.empty())
        m_sb1Panels[0]->showStatus(cardCountText(m_language, m_card.GroupCount(), int(m_card.Lv_pas1.size())));
}

void TFrmMain::beginModalDialog()
{
    // Dialogs nest (a generator opened from a dialog): only the outermost one starts and stops.
    if (m_modalDepth++ > 0)
        return;
    m_timer1->stop();
    refreshCommands(Refresh::Tray);
}

void TFrmMain::endModalDialog()
{
    if (m_modalDepth == 0 || --m_modalDepth > 0)
        return;
    if (!m_state.Lab_status)
        m_timer1->start();
    // A dialog closed during start-up opens the tray menu as the end of start-up does.
    m_trayReady = true;
    refreshCommands(Refresh::Tray);
}

void TFrmMain::showHelp(int)
{
    openHelp();
}

QIcon TFrmMain::sharedImage(int list, int index) const
{
    return list == 3 ? icons::large(index) : icons::small(index);
}

bool TFrmMain::isCovered() const
{
    return !m_pan1->isHidden();
}

void TFrmMain::setCovered(bool covered)
{
    m_treeStack->setCurrentWidget(covered ? m_pan1 : static_cast<QWidget*>(m_tw2));
    m_listStack->setCurrentWidget(covered ? m_pan2 : static_cast<QWidget*>(m_lvPas));
    m_searchStack->setCurrentWidget(covered ? m_pan3 : static_cast<QWidget*>(m_edRic));
}

bool TFrmMain::prologue()
{
    if (m_clipboard && m_clipboard->Timer2Enabled()) {
        m_clipboard->CancelClipboardCountdown();
        m_sb1Panels[1]->showStatus(m_card.recordStatus);
    }
    if (m_card.HasSearchResultNode()) {
        m_card.RemoveSearchResultNode();
        SyncSearchResultItem(m_tw2, m_card, icons::small);
    }
    return !isCovered();
}

LanguageText TFrmMain::languageText() const
{
    return [this](int index, const QString& italian) { return m_language.text(index, italian); };
}

void TFrmMain::showCardData()
{
    // A card opened, unlocked or made shows its first group open; a refill of the same card keeps
    // what the user opened.
    const bool newTree = m_tw2->topLevelItemCount() == 0 || m_makingNewCard;
    if (m_makingNewCard)
        m_tw2->clear();
    FillGroupTree(m_tw2, m_card, icons::small);
    if (newTree)
        ExpandFirstGroup(m_tw2);
    m_card.FillRecordList(languageText(), m_clipboard && m_clipboard->Timer2Enabled());
    FillRecordListView(m_lvPas, m_card, icons::small);
    m_sb1Panels[1]->showStatus(m_card.recordStatus);
    applyRecordActions();
    m_sb1Panels[0]->showStatus(cardCountText(m_language, m_card.GroupCount(), int(m_card.Lv_pas1.size())));
}

void TFrmMain::applyRecordActions()
{
    const RecordActions& actions = m_card.actions;
    refreshCommands(Refresh::List);
    m_lvPas->setContextMenuPolicy(actions.PopupMenu1 ? Qt::CustomContextMenu : Qt::NoContextMenu);
    m_searchStack->setCurrentWidget(actions.Pan3 ? m_pan3 : static_cast<QWidget*>(m_edRic));
}

void TFrmMain::onGroupChanged()
{
    const QTreeWidgetItem* item = m_tw2->currentItem();
    if (!item || isCovered())
        return;
    if (IsSearchResultItem(item))
        return; // the hits stay as they are
    m_clipboard->StopAndClear();
    m_card.ShowGroup(GroupIndexOfItem(item), languageText());
    FillRecordListView(m_lvPas, m_card, icons::small);
    m_sb1Panels[1]->showStatus(m_card.recordStatus);
    applyRecordActions();
}

void TFrmMain::onRecordSelectionChanged()
{
    if (isCovered())
        return;
    m_card.SyncSelectedRecord(SelectedRecordRow(m_lvPas), languageText());
    m_sb1Panels[1]->showStatus(m_card.recordStatus);
    applyRecordActions();
}

QString TFrmMain::text(int index, const QString& italian) const
{
    return m_language.text(index, italian);
}

void TFrmMain::setImage(const char* name, const QIcon& icon, int size)
{
    if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
        label->setPixmap(icon.pixmap(size, size));
}

void TFrmMain::RefreshCardSummary()
{
    std::optional<qint64> size;
    if (!m_state.Lab_path.isEmpty()) {
        const QFileInfo info(m_state.Lab_path);
        if (info.exists())
            size = info.size();
    }
    // The tray says "bloccata alle" only while the card really is locked.
    const CardSummary s = summarizeCard(m_state.Lab_path, size, m_state.Lab_Alg, m_state.Lab_lok,
                                        m_seams.now().time(),
                                        [this](int index, const QString& italian) { return text(index, italian); });
    findChild<QGroupBox*>(QStringLiteral("Gb1"))->setTitle(s.caption);
    m_label2->setText(s.label2);
    // A card file's path offers its enciphered text: a click opens the cipher viewer.
    if (s.label2.endsWith(QLatin1String("ovn"))) {
        const QString hint =
            text(216, QStringLiteral("Vedi cifratura|Visualizza il contenuto cifrato della scheda in esecuzione"));
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        m_label2->setToolTip(bar < 0 ? hint : hint.left(bar));
        m_label2->setStatusTip(bar < 0 ? QString() : hint.mid(bar + 1));
        m_label2->setCursor(Qt::PointingHandCursor);
    } else {
        m_label2->setToolTip(QString());
        m_label2->setStatusTip(QString());
        m_label2->unsetCursor();
    }
    findChild<QLabel*>(QStringLiteral("Label3"))->setText(s.label3);
    findChild<QLabel*>(QStringLiteral("Label4"))->setText(s.label4);
    setImage("Image2", icons::small(s.image2));
    setImage("Image3", icons::small(s.image3));
    setImage("Image4", icons::small(s.image4));
    for (const char* name : {"Image9", "Image11", "Image12", "Label8", "Label9", "Label10"})
        findChild<QWidget*>(QString::fromLatin1(name))->setVisible(s.featureLinesVisible);
    m_trayHint = s.trayHint;
    if (m_tray)
        m_tray->setToolTip(m_trayHint);
}

QString TFrmMain::webAddress(const QString& path)
{
    return QString::fromLatin1(settings::kWebSite) + path;
}

void TFrmMain::openWebAddress(const QString& path)
{
    const QUrl url(webAddress(path));
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        m_seams.openUrl(url);
}

void TFrmMain::openHelp()
{
    const QString help = QDir(m_programDir).filePath(QStringLiteral("Tarvonel.chm"));
    if (QFileInfo::exists(help))
        m_seams.openUrl(QUrl::fromLocalFile(help));
    else
        QApplication::beep();
}

void TFrmMain::showCipherView()
{
    // Only a card file is shown, and only in a viewer that cannot write it back.
    const QString path = findChild<QLabel*>(QStringLiteral("Label2"))->text();
    if (!path.endsWith(QLatin1String(".ovn"), Qt::CaseSensitive))
        return;
    CipherViewer viewer(path, this);
    viewer.exec();
}

} // namespace tarvonel

namespace tarvonel {

void TFrmMain::buildTray()
{
    m_tray = new QSystemTrayIcon(this);
    m_tray->setObjectName(QStringLiteral("TrayIcon1"));
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("PopupActionBarEx2"));
    m_commands->buildTrayMenu(m_trayMenu);
    auto tray = [this](const char* name) { return m_trayMenu->findChild<QAction*>(QString::fromLatin1(name)); };
    connect(tray("Ripristina1"), &QAction::triggered, this, [this] {
        if (m_state.Lab_status)
            restoreProgram();
        else
            minimizeProgram();
    });
    connect(tray("Selezionalingua1"), &QAction::triggered, this, [this] {
        m_sounds->PlayTrayMenuSound();
        LinguaggioExecute();
    });
    connect(tray("Tarvonelsulweb1"), &QAction::triggered, this, [this] {
        m_sounds->PlayTrayMenuSound();
        openWebAddress(QStringLiteral("/index.php"));
    });
    connect(tray("Cercaaggiornamenti1"), &QAction::triggered, this, [this] {
        m_sounds->PlayTrayMenuSound();
        openWebAddress(QStringLiteral("/index.php?option=com_content&view=article&id=57&Itemid=69"));
    });
    connect(tray("Vandrel1"), &QAction::triggered, this, [this] {
        m_sounds->PlayTrayMenuSound();
        ShowGenerator(generator::kNoCaller, {});
    });
    connect(tray("Cifrafile1"), &QAction::triggered, this, &TFrmMain::Cifrafile1Click);
    connect(tray("Backupdelleschedeinarchivio1"), &QAction::triggered, this, &TFrmMain::Backupdelleschedeinarchivio1Click);
    connect(tray("Opzioni1"), &QAction::triggered, this, [this] {
        m_sounds->PlayTrayMenuSound();
        OpzioniExecute();
    });
    connect(tray("ProfiloAboutTarvonel1"), &QAction::triggered, this, [this] {
        m_sounds->PlayTrayMenuSound();
        ShowFormModal<TFrmAbout>();
    });
    connect(m_trayMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : m_trayMenu->actions()) {
            if (!item->isSeparator())
                item->setText(text(item->property("line").toInt(), item->property("italian").toString()));
        }
        QAction* first = m_trayMenu->actions().first();
        first->setText(m_state.Lab_status ? text(223, QStringLiteral("Ripristina"))
                                          : text(222, QStringLiteral("Riduci a icona")));
    });
    m_tray->setContextMenu(m_trayMenu);
    setTrayIcon(17);
    m_tray->setToolTip(QStringLiteral("Tarvonel Ombrisca"));
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

void TFrmMain::setTrayIcon(int index)
{
    m_trayIconIndex = index;
    m_tray->setIcon(icons::large(index));
}

void TFrmMain::watchForActivity(QWidget* widget)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edRic && m_search) {
        if (event->type() == QEvent::KeyPress && !isCovered())
            return EdRicKeyPress(static_cast<QKeyEvent*>(event)->key());
        if (event->type() == QEvent::FocusIn)
            ShowSearchFieldBalloon(m_edRic, m_language);
    }
    if (event->type() == QEvent::MouseMove) {
        resetInactivity();
        // Over the group tree and the record list, status panel 2 shows where the mouse is.
        if (watched == m_tw2->viewport() || watched == m_lvPas->viewport()) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            m_sb1Panels[2]->showStatus(QString::asprintf("%d, %d", at.x(), at.y()));
        }
    } else if (event->type() == QEvent::Resize && (watched == m_lvPas || watched == m_lvPas->viewport())) {
        FitRecordColumns(m_lvPas);
    } else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move)
               && watched->objectName() == QLatin1String("qt_tabwidget_stackedwidget")) {
        placeTabPicture();
    } else if (event->type() == QEvent::MouseButtonRelease && watched == m_label2
               && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        showCipherView();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFrmMain::resetInactivity()
{
    m_inactivity.reset();
    m_state.Lbsc = 0;
    m_state.LblMin = 0;
}

void TFrmMain::Timer1Timer()
{
    InactivityCounter::Conditions c;
    c.cardShown = !isCovered();
    c.cardInFile = m_state.Lab_mod == CardMode::InFile;
    c.cardHasRecords = !m_card.Lv_pas1.empty();
    c.deleteConfirming = m_state.Lab_del;
    const InactivityCounter::Action act = m_inactivity.tick(c);
    m_state.Lbsc = m_inactivity.seconds();
    m_state.LblMin = m_inactivity.minutes();
    switch (act) {
    case InactivityCounter::Action::None:
        break;
    case InactivityCounter::Action::LockCard:
        m_sounds->PlayLockCardSound();
        lockCard();
        m_timer1->stop();
        break;
    case InactivityCounter::Action::CloseCard:
        // The card is covered before the close asks anything; a close that does not happen
        // leaves the card locked.
        m_timer1->stop();
        setCovered(true);
        if (!m_session->ChiudischedaExecute()) {
            m_state.Lab_lok = true;
            cardChanged();
        }
        break;
    case InactivityCounter::Action::LockAndMinimize:
        if (m_state.Lab_icolok)
            lockCard();
        minimizeProgram();
        break;
    case InactivityCounter::Action::CloseProgram:
        m_timer1->stop();
        m_state.inactivityClose = true;
        close();
        m_state.inactivityClose = false;
        break;
    }
}

void TFrmMain::Timer4Timer()
{
    m_chronometer.tick();
    m_labCron->setText(m_chronometer.text());
}

void TFrmMain::BloccoExecute()
{
    clearClipboard();
    prologue();
    if (!action(QStringLiteral("Blocco"))->isEnabled() || m_card.Lv_pas1.empty())
        return;
    if (m_state.Lab_lok) {
        // A locked card: the open-card dialog asks for its key.
        m_apri->askMasterKey([this](const SecureString& key) { return m_session->unlockCard(key); });
        return;
    }
    lockCard();
}

void TFrmMain::lockCard()
{
    if (m_state.Lab_lok || m_state.Lab_mod != CardMode::InFile || m_card.Lv_pas1.empty())
        return;
    m_clipboard->StopAndClear();
    // Decoded passwords do not survive the lock.
    showPasswordCells(m_viewing->HidePasswords());
    m_state.Lab_lok = true;
    m_lvPas->clearSelection();
    cardChanged();
}

void TFrmMain::minimizeProgram()
{
    if (isMinimized() || m_state.Lab_status) {
        ApplicationEvents1Minimize();
        return;
    }
    showMinimized();
    if (!m_state.Lab_status)
        ApplicationEvents1Minimize(); // platforms that do not report the change
}

void TFrmMain::restoreProgram()
{
    showNormal();
    raise();
    activateWindow();
    ApplicationEvents1Restore();
}

void TFrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !m_state.Lab_status)
        ApplicationEvents1Minimize();
}

void TFrmMain::ApplicationEvents1Minimize()
{
    if (m_state.Lab_status)
        return;
    m_sounds->PlayMinimizeSound();
    m_state.Lab_status = true;
    m_timer1->stop();
    m_inactivity.resetMinutes();
    if (m_state.Lab_mod == CardMode::InFile && m_state.Lab_icolok && !isCovered())
        lockCard();
    RefreshCardSummary();
    // The program lives in the tray; without one the window stays reachable from the task bar.
    if (QSystemTrayIcon::isSystemTrayAvailable() && m_tray->isVisible())
        hide();
}

void TFrmMain::ApplicationEvents1Restore()
{
    if (!m_state.Lab_status)
        return;
    m_sounds->PlayRestoreSound();
    m_state.Lab_rip = true;
    m_state.Lab_status = false;
    if (m_modalDepth == 0)
        m_timer1->start();
    RefreshCardSummary();
    if (m_state.Lab_mod == CardMode::InFile && m_state.Lab_lok)
        m_apri->askMasterKey([this](const SecureString& key) { return m_session->unlockCard(key); });
}

void TFrmMain::ApplicationEvents1Deactivate()
{
    if (m_state.Lab_desk && !isCovered())
        lockCard();
}

} // namespace tarvonel
