/*
 * Builds the main window, wires its parts together and moves state between them. The constructor
 * makes the parts in order of dependency and leaves the window covered and disabled; the first
 * show event then loads the options, routes the command line and lets EnableCommands open the
 * window for use. From there the parts call back through the two host interfaces, and the shared
 * state in m_state, m_card and m_options decides what is shown. A change of card goes through
 * CardChanged, which covers or fills the card area and then refreshes the commands. Closing passes
 * through closeEvent, which can still refuse.
 */
#include "Main.h"

#include "CloseDecision.h"
#include "CommandLine.h"
#include "DataModule.h"
#include "Intro.h"
#include "Opzioni.h"
#include "RecordViews.h"
#include "ShellIntegration.h"
#include "UpdateCheck.h"
#include "appdata/MainOptions.h"
#include "generator/Genera.h"
#include "records/PersonalAlphabet.h"
#include "ui/Icons.h"
#include "ui/LanguageMap.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowParts.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvonel {

namespace {

// How often a close asked from outside looks again whether the run it waits for has ended.
constexpr int kCloseRetryMilliseconds = 250;

} // namespace

// The parameter programDir is moved into m_programDir, so m_options has to be built from the
// member. This works because m_programDir is declared before m_options in the class, and members
// are initialised in the order of declaration.
TFrmMain::TFrmMain(TModulo1& modulo, QString programDir, MainWindowSeams seams, QWidget* parent)
    : QMainWindow(parent), m_modulo(modulo), m_programDir(std::move(programDir)), m_seams(std::move(seams)),
      m_options(m_programDir)
{
    // Seams the caller left empty get their real counterpart here, so later code can call openUrl,
    // now, player, boxes and clipboard without testing them first.
    if (!m_seams.openUrl)
        m_seams.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!m_seams.now)
        m_seams.now = [] { return QDateTime::currentDateTime(); };
    // Ownership stays in m_ownPlayer while the seam holds a plain pointer; a player given by the
    // caller is not owned here. The same pattern serves the message boxes and the clipboard
    // writer. It has to come before EventSounds and StandardMessages, which dereference these
    // pointers.
    if (!m_seams.player) {
        m_ownPlayer = std::make_unique<QtSoundPlayer>();
        m_seams.player = m_ownPlayer.get();
    }
    if (!m_seams.boxes) {
        m_ownBoxes = std::make_unique<QtMessageBoxPresenter>(this);
        m_seams.boxes = m_ownBoxes.get();
    }
    if (!m_seams.clipboard) {
        m_ownClipboard = std::make_unique<QtClipboardWriter>();
        m_seams.clipboard = m_ownClipboard.get();
    }
    // Sounds read their option from the file at the moment of the event.
    m_sounds = std::make_unique<EventSounds>(
        [this](const QString& key, const QString& def) { return readOption(key, def); }, *m_seams.player);
    m_messages = std::make_unique<StandardMessages>(m_language, *m_seams.boxes, *m_sounds);
    // The options file exists from the creation of the windows on; a folder that cannot be written
    // leaves the defaults in force.
    EnsureOptionsFile();

    setObjectName(QStringLiteral("FrmMain"));
    icons::ensureIconTheme();
    setWindowIcon(icons::large(30));
    setWindowTitle(QStringLiteral("Tarvonel Ombrisca 3.0.1"));
    resize(972, 646);
    setMinimumSize(500, 500);

    // Every command plays the menu sound and counts as activity before its own work.
    m_commands = std::make_unique<CommandSet>(*this, [this] {
        m_sounds->PlayMenuSound();
        ResetInactivity();
    });
    // Made after the messages, sounds and command set, because each of those is dereferenced here.
    // The parts below receive this one bundle instead of the window itself.
    m_services = std::make_unique<ShellServices>(
        ShellServices{*this, *this, m_modulo, m_programDir, m_state, m_card, m_options, m_language, *m_messages,
                      *m_sounds, m_seams, *m_commands, [this] { beginModalDialog(); }, [this] { endModalDialog(); },
                      [this](int context) { showHelp(context); }});
    m_area = std::make_unique<CardArea>();
    // m_records and m_cards are still empty at this point. The links capture the window and look
    // the pointers up when called, so none of them may be called before the constructor has made
    // both parts.
    m_protection = std::make_unique<Protection>(*m_services, *this, *m_area,
                                                Protection::Links{[this] { m_records->hideSecrets(); },
                                                                  [this] { m_cards->askUnlock(); },
                                                                  [this] { return m_cards->closeCard(); }});
    const auto cancelCountdown = [this] { m_records->cancelClipboardCountdown(); };
    // Lab_dizio is set before OpzioniExecute because that method puts its value into the options
    // window's host.
    m_tabs = std::make_unique<MainTabs>(*m_services, MainTabs::Actions{[this] {
                                                                           m_state.Lab_dizio = true;
                                                                           OpzioniExecute();
                                                                       },
                                                                       cancelCountdown});

    m_commands->buildMenuBar(menuBar());
    m_commands->buildPopupMenus();
    // Needs m_area for the search box and m_protection for the chronometer label, so it cannot
    // move above their creation.
    BuildToolBars();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* split = new QSplitter(Qt::Vertical, central);
    split->addWidget(m_area->build());
    auto* lower = new QWidget(split);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(m_tabs->buildTipPanel());
    lowerLayout->addWidget(m_tabs->buildTabs(), 1);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split);
    setCentralWidget(central);
    m_status = std::make_unique<MainStatusBar>(statusBar(), m_seams.now);
    m_protection->Build();
    // Mouse moves over these regions count as activity; key presses alone do not.
    for (QWidget* region :
         {static_cast<QWidget*>(m_toolBar1), static_cast<QWidget*>(m_toolBar2), static_cast<QWidget*>(m_tabs->tabs()),
          m_tabs->tipPanel(), static_cast<QWidget*>(statusBar())})
        m_protection->WatchForActivity(region);
    for (QWidget* region : m_area->activityRegions())
        m_protection->WatchForActivity(region);

    // Until start-up ends, nothing can be reached.
    menuBar()->setEnabled(false);
    // EnableCommands switches the same five regions on again; a region added here has to be added
    // there too.
    m_toolBar1->setEnabled(false);
    m_toolBar2->setEnabled(false);
    m_tabs->tipPanel()->setEnabled(false);
    m_tabs->tabs()->setEnabled(false);

    // The order matters: RecordTools takes *m_records, and the two list handlers connected below
    // use m_records and m_card. The file, backup and program parts need just the services bundle
    // and callbacks.
    m_cards = std::make_unique<CardCommands>(*m_services);
    m_records = std::make_unique<RecordCommands>(*m_services, *m_area, [this] { m_status->showHint({}); });
    m_tools = std::make_unique<RecordTools>(*m_services, *m_area, *m_records);
    m_files = std::make_unique<FileEncryptionFeature>(*m_services);
    m_backup = std::make_unique<BackupFeature>(*m_services);
    m_program = std::make_unique<ProgramCommands>(
        *m_services, ProgramCommands::Windows{[this] { LinguaggioExecute(); }, [this] { OpzioniExecute(); },
                                              [this] { m_tabs->showCipherView(); }});
    connect(m_area->tree(), &QTreeWidget::currentItemChanged, this, &TFrmMain::OnGroupChanged);
    connect(m_area->list(), &QTreeWidget::itemSelectionChanged, this, &TFrmMain::OnRecordSelectionChanged);

    // The window starts without a card, so it starts covered. RefreshCommands comes after the
    // parts are made because CurrentCommandState reads m_protection, m_area and m_tools.
    SetCovered(true);
    RefreshCardSummary();
    RefreshCommands(Refresh::Card);
    FormCreate();
}

TFrmMain::~TFrmMain()
{
    // The record parts go first: the drag controller watches the two lists and goes before they do.
    m_tools.reset();
    // Goes after m_tools, which was built with a reference to this object.
    m_records.reset();
    // The held keys go with the main window, and so does a secret the clipboard still serves.
    m_modulo.keys.Clear();
    // Done in the destructor body, while m_ownClipboard, which this pointer may lead to, still
    // exists; members are destroyed after the body has ended.
    if (m_seams.clipboard)
        m_seams.clipboard->wipeSecret();
}

void TFrmMain::FormCreate()
{
    // The folder icon of the program folder; a folder that cannot be written never stops start-up.
    (void)folderIconFile(m_programDir);
}

// Lays out the two bars one under the other. m_commands fills them with its buttons first, so that
// the widgets added afterwards land at the right end.
void TFrmMain::BuildToolBars()
{
    m_toolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    m_toolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar1->setMovable(false);
    addToolBarBreak();
    m_toolBar2 = addToolBar(QStringLiteral("ToolBar2"));
    m_toolBar2->setObjectName(QStringLiteral("ToolBar2"));
    m_toolBar2->setMovable(false);
    m_commands->buildToolBars(m_toolBar1, m_toolBar2);

    // The quick-search box sits at the right end of the first bar, the session's times at the end of
    // the second.
    for (QToolBar* bar : {m_toolBar1, m_toolBar2}) {
        // An expanding empty widget takes the free width of the bar and so pushes whatever is
        // added after it to the right edge.
        auto* spacer = new QWidget(bar);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addWidget(spacer);
    }
    m_toolBar1->addWidget(m_area->buildSearchBox(m_toolBar1));
    m_labDate = makeLabel(m_toolBar2, "Lab_date", m_state.Lab_date);
    m_labSes = makeLabel(m_toolBar2, "Lab_ses", m_state.Lab_ses);
    // No member keeps this label: m_protection gets the pointer, and the tool bar owns the widget.
    // Date and session time are kept in members because EnableCommands writes them later.
    auto* labCron = makeLabel(m_toolBar2, "Lab_cron", QStringLiteral("00 00 00"));
    m_protection->SetChronometerLabel(labCron);
    for (QLabel* label : {m_labDate, m_labSes, labCron}) {
        label->setContentsMargins(8, 0, 8, 0);
        label->setFrameShape(QFrame::StyledPanel);
        m_toolBar2->addWidget(label);
    }
}

bool TFrmMain::event(QEvent* event)
{
    // Hints of the tool buttons and menus go to the status label.
    if (event->type() == QEvent::StatusTip) {
        // Returning true here ends the handling; passed on, the event would make QMainWindow show
        // the tip in its status bar as well.
        m_status->showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    const bool handled = QMainWindow::event(event);
    // At least 500 x 500, and wide enough for what the window holds (the status panels' texts).
    if (event->type() == QEvent::LayoutRequest && layout()) {
        // expandedTo takes the larger value for width and height separately: a layout minimum of
        // 620 x 400 gives 620 x 500. The minimum is set again just when it differs, so a layout
        // request that changes nothing leaves the window alone.
        const QSize least = QSize(500, 500).expandedTo(layout()->totalMinimumSize());
        if (least != minimumSize())
            setMinimumSize(least);
    }
    return handled;
}

// Show events also come when the window returns from the tray, so FormShow runs more than once and
// has to keep its one-time work apart.
void TFrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TFrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        m_protection->WindowStateChanged();
}

// Options come first, because the language, window size and state read there are used by the rest.
// Work outside the m_firstShowDone block is repeated at each show and must bear that;
// ApplyLanguage closes the method so that the labels match the language just loaded.
void TFrmMain::FormShow()
{
    LoadOptions();
    EnsureOptionsFile();
    m_cards->ageRecentCards();
    const QString shortcut = QDir(m_programDir).filePath(QString::fromLatin1(kWebShortcutName));
    // Written just when it is missing, so a shortcut already in the folder is left as it is.
    if (!QFileInfo::exists(shortcut))
        WriteInternetShortcut(shortcut, WebAddress());
    if (!m_firstShowDone) {
        // Once per run, not at every restore from the tray.
        m_firstShowDone = true;
        ResetInactivity();
        setWindowTitle(QStringLiteral("Tarvonel Ombrisca 3.0.1"));
        ClearClipboard();
        if (m_seams.updateCheck) {
            auto* check = new CheckForUpdates(m_programDir, QCoreApplication::applicationFilePath(),
                                              {.ask = [this] { return AskUpdateQuestion(this); }}, this);
            check->Start();
        }
        m_tabs->startTips();
        const CommandLineRoute route = routeCommandLine(m_seams.arguments);
        // The names are stored before any window that takes them can open: ShowGenerator hands
        // Memo2 on as well.
        m_state.Memo2 = route.handOff;
        TFrmIntro* intro = nullptr;
        // EnableCommands is reached by one of two ways: through the splash's callback, or directly
        // below when the splash is off or startIntro returns null. startMainTimers stays empty
        // because EnableCommands already starts the timers.
        if (m_seams.splash) {
            IntroCallbacks callbacks;
            callbacks.clearClipboard = [this] { ClearClipboard(); };
            callbacks.playOpenSound = [this] { m_sounds->PlayOpenProgramSound(); };
            callbacks.enableMainWindow = [this] { EnableCommands(); };
            callbacks.startMainTimers = [] {};
            intro = startIntro(m_seams.arguments, callbacks);
        }
        // Without the splash the commands are there at once.
        if (!intro)
            EnableCommands();
        // A card named first on the command line is opened once the window is up; any other first
        // name shows the file-encryption window, which takes the names from the hand-off list.
        if (!route.cardPath.isEmpty() && QFileInfo(route.cardPath).isFile()) {
            // The path is copied into the lambda, since route is a local that is gone when the
            // timer fires. The zero delay lets this show event finish before a card can ask for
            // anything. A card path that names no existing file falls through to the
            // openEncryption test.
            const QString card = route.cardPath;
            QTimer::singleShot(0, this, [this, card] { m_cards->session().OpenRecentCard(card); });
        } else if (route.openEncryption) {
            QTimer::singleShot(0, this, [this] { m_files->show(); });
        }
    }
    ApplyLanguage();
}

// Ends start-up. The tray is opened and m_startedUp set before the first RefreshCommands, because
// CurrentCommandState copies both; refreshed earlier, the commands would still be judged by the
// start-up state.
void TFrmMain::EnableCommands()
{
    menuBar()->setEnabled(true);
    m_toolBar1->setEnabled(true);
    m_toolBar2->setEnabled(true);
    m_tabs->tipPanel()->setEnabled(true);
    m_tabs->tabs()->setEnabled(true);
    m_startedUp = true;
    m_protection->OpenTray();
    RefreshCommands(Refresh::Card);
    const QDateTime now = m_seams.now();
    // The session's start, in 24-hour form: five past two in the afternoon becomes 14.05. State
    // and label get the same text.
    m_state.Lab_ses = now.toString(QStringLiteral("hh.mm"));
    m_state.Lab_date = now.toString(QStringLiteral("dd/MM/yyyy"));
    m_labSes->setText(m_state.Lab_ses);
    m_labDate->setText(m_state.Lab_date);
    m_protection->StartTimers();
    RefreshCommands(Refresh::Tray);
}

// The steps that can refuse the close come before those that cannot be taken back: the clipboard
// and the lists are emptied once neither a running job nor the save question can stop it any more.
void TFrmMain::closeEvent(QCloseEvent* event)
{
    // A file-encryption run or folder scan is never cut: the close is refused while it is on.
    if (m_files->busy()) {
        event->ignore();
        return;
    }
    EnsureOptionsFile();
    m_sounds->PlayCloseProgramSound();
    // Taken from the state as it is before the save question, so saving the card does not alter
    // whether the clipboard is cleared.
    const CloseDecision decision =
        decideClose(m_state.Lab_salvico, m_state.inactivityClose, m_state.Lab_clpval, m_state.Lab_pulclip);
    // A save that fails or is cancelled keeps the program open with its card.
    if (decision.askToSave && !m_cards->session().AskSaveChanges()) {
        event->ignore();
        return;
    }
    if (decision.clearClipboard)
        ClearClipboard();
    m_area->tree()->clear();
    m_area->list()->clear();
    // Stores the window's current size, which LoadOptions applies again at the next start.
    WriteOptionsFile();
    if (auto* edit2 = findChild<QLineEdit*>(QStringLiteral("Edit2")))
        edit2->clear();
    event->accept();
    // Quits outright instead of relying on Qt's rule that the last closed window ends the program.
    QApplication::quit();
}

// Looks again every 250 ms while a run is on; a run with one more second to go is checked about
// four times. The timer is bound to the window, so it does not fire once the window is destroyed.
// close() goes through closeEvent, so a failed or cancelled save can still keep the program open.
void TFrmMain::CloseWhenIdle()
{
    if (m_files->busy()) {
        QTimer::singleShot(kCloseRetryMilliseconds, this, &TFrmMain::CloseWhenIdle);
        return;
    }
    close();
}

// The host is a local that lives for this one modal showing, so the window must not keep it
// afterwards. Through loadMainOptions the options window can bring stored values into force while
// it is still open.
void TFrmMain::OpzioniExecute()
{
    OpzioniHost host{m_language,
                     *m_messages,
                     m_options,
                     *m_seams.player,
                     m_modulo.random,
                     m_programDir,
                     QCoreApplication::applicationFilePath(),
                     m_services->xdgFolders(),
                     {},
                     m_state.Lab_dizio};
    host.beginModalDialog = [this] { beginModalDialog(); };
    host.endModalDialog = [this] { endModalDialog(); };
    host.loadMainOptions = [this] { LoadOptions(); };
    host.writeOptionsFile = [this] { return WriteOptionsFile(); };
    host.showHelp = [this](int context) { showHelp(context); };
    showFormModal<TFrmOpzioni>(this, host);
}

// callerCode says which window asked, and handBack receives the generated text. Both are stored
// before the host is built, because the host is filled from the stored values; a later call
// replaces the earlier target.
void TFrmMain::ShowGenerator(int callerCode, std::function<void(const SecureString&)> handBack)
{
    m_state.Lab_gen = callerCode;
    m_generatorHandBack = std::move(handBack);
    generator::GeneratorHost host{m_options,           m_language,    *m_messages,     m_state.Lab_gen,
                                  m_generatorHandBack, m_state.Memo2, &m_modulo.random};
    host.beginModalDialog = [this] { beginModalDialog(); };
    host.endModalDialog = [this] { endModalDialog(); };
    host.showHelp = [this](int context) { showHelp(context); };
    // Opened from the file-encryption window, the generator's export never shows that window again.
    if (callerCode != generator::kFileEncryption)
        host.showFileEncryption = [this] { m_files->show(); };
    showFormModal<generator::TFrmGenera>(this, host);
}

void TFrmMain::LinguaggioExecute()
{
    // Called for its clean-up. The result is ignored on purpose of this command's reach: the
    // language can be changed while the card area is covered.
    Prologue();
    // The cast has to be made inside this class, because LanguageWindowHost is a private base.
    showFormModal<TFrmLanguage>(this, static_cast<LanguageWindowHost&>(*this));
}

// An askYesNo seam answers in place of the message box; without one the question appears as a
// warning.
bool TFrmMain::AskWarning(const QString& question)
{
    if (m_seams.askYesNo)
        return m_seams.askYesNo(question);
    return m_seams.boxes->ask(MessageType::Warning, messageCaption(MessageType::Warning), question);
}

// Brings the whole window in line after a card was opened, closed, locked, unlocked or replaced,
// working from Lab_mod and Lab_lok alone.
void TFrmMain::CardChanged()
{
    // A closed card, or one a new card or an open replaces, leaves no search text for the next one; the
    // box is emptied quietly, as there is no group of the card before to go back to.
    if (m_state.Lab_mod == CardMode::None || m_cards->makingNewCard()) {
        const QSignalBlocker quiet(m_area->searchBox());
        m_area->searchBox()->clear();
    }
    // Both conditions count: a locked card is still loaded in some mode, yet its data must not be
    // on view.
    const bool shown = m_state.Lab_mod != CardMode::None && !m_state.Lab_lok;
    // The cover is set before the lists change. When covering, the list handlers then return early
    // while the area is emptied; when uncovering, the refresh inside ShowCardData already sees the
    // uncovered state.
    SetCovered(!shown);
    if (shown)
        ShowCardData();
    else
        m_area->clear();
    RefreshCommands(Refresh::Card);
    RefreshCardSummary();
    m_protection->ShowLocked(m_state.Lab_lok);
    m_tabs->showLocked(m_state.Lab_lok);
    m_commands->menu(QStringLiteral("MenuFileRecenti"))->menuAction()->setVisible(!m_state.Lab_lok);
    if (shown)
        m_protection->CardShown();
}

// A clearClipboard seam replaces the real work. Otherwise the separate mouse selection is emptied
// too on platforms that have one, such as X11, where a copied text could otherwise still be
// pasted.
void TFrmMain::ClearClipboard()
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

// Needs m_records, m_protection, m_commands and the lists, so it must not run before the
// constructor is done. It is called at each show, from the options window and after a language was
// saved, and therefore has to be repeatable.
void TFrmMain::LoadOptions()
{
    // A missing or unreadable file leaves the defaults in force.
    (void)m_options.load();
    // With none of its four options on, the inactivity action stays what it was.
    MainOptions current;
    current.Lab_Inat = QString::number(m_state.Lab_Inat);
    const MainOptions o = readMainOptions(m_options, current);
    // Sets the name alone; the labels on screen follow when ApplyLanguage runs.
    m_language.setName(o.Lab_lang);
    // For the switches, exactly "1" means on; an empty or different text counts as off.
    m_state.Lab_icolok = o.Lab_icolok == QLatin1String("1");
    m_state.Lab_Inat = o.Lab_Inat.toInt();
    m_state.Lab_pulclip = o.Lab_pulclip == QLatin1String("1");
    m_state.Lab_clip = o.Lab_clip == QLatin1String("1");
    // toInt gives 0 for a text that is no number, so "0", "-3" or a damaged entry becomes 1, while
    // "5" stays 5. The counter gets the corrected value.
    m_state.Lab_minat = std::max(1, o.Lab_minat.toInt());
    Inactivity().setLimit(m_state.Lab_minat);
    Inactivity().setAction(m_state.Lab_Inat);
    m_state.Lab_reg = o.Lab_reg == QLatin1String("1");
    // The countdown has a floor of 15: an entry of 10 or an unreadable one gives 15, and 40 stays
    // 40.
    m_state.Lab_nmclip1 = std::max(15, o.Lab_nmclip1.toInt());
    m_records->clipboardCopy().SetCountdownOptions(m_state.Lab_clip, m_state.Lab_nmclip1);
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
    applyListAppearance(m_area->tree(), o.Tw2);
    applyListAppearance(m_area->list(), o.Lv_pas);
    fitRecordColumns(m_area->list());
    for (const char* panel : {"Shape1", "Shape3"})
        applyPanelColor(findChild<QWidget*>(QString::fromLatin1(panel)), o.workBlockPanelsColor);
    showMenuPictures(m_commands->menu(QStringLiteral("PopupActionBarEx1")), o.groupPopupIcons);
    showMenuPictures(m_commands->menu(QStringLiteral("PopupMenu1")), o.recordPopupIcons);
    showMenuPictures(TrayMenu(), o.trayMenuIcons);
}

bool TFrmMain::WriteOptionsFile()
{
    return writeMainOptions(m_options, size(), m_state.Lab_reg ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFrmMain::ApplyLanguage()
{
    m_tabs->applyLanguage();
    // The namespace is spelled out because the member function of the same name hides the free
    // one. The fourth argument tells whether a card has a path.
    tarvonel::ApplyLanguage(m_language, m_programDir, this, !m_state.Lab_path.isEmpty(), *m_seams.boxes);
    // Relabelling comes first; the column widths, the card summary and the count line are then
    // redone for the new texts.
    fitRecordColumns(m_area->list());
    RefreshCardSummary();
    refreshMainStatus();
}

// Uses an OptionsFile of its own, so the answer is what is on disk now and m_options, with
// whatever it holds, is not disturbed. A file that cannot be loaded gives the default.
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
    if (!m_options.replaceLine(95, TFrmLanguage::LanguageOptionLine(name)) || !m_options.save())
        return false;
    LoadOptions();
    return true;
}

void TFrmMain::refreshMainStatus()
{
    // While the area is covered, nothing is written: the line would tell how many groups and
    // records the card has.
    if (IsCovered())
        return;
    if (!m_card.Lv_pas1.empty())
        m_area->panel(0)->showStatus(CardCountText(m_language, m_card.GroupCount(), int(m_card.Lv_pas1.size())));
}

QIcon TFrmMain::sharedImage(int list, int index) const
{
    // List 3 holds the large pictures; any other list number gives a small one.
    return list == 3 ? icons::large(index) : icons::small(index);
}

// Puts the main window into a plain state before a command works: no clipboard countdown and no
// search-result node. The clean-up happens in either case; the result tells whether the card area
// is open, so a command that needs the card can stop on false.
bool TFrmMain::Prologue()
{
    if (m_records->countdownRunning()) {
        m_records->cancelClipboardCountdown();
        m_area->panel(1)->showStatus(m_card.recordStatus);
    }
    if (m_card.HasSearchResultNode()) {
        // The node leaves the card data first, because the tree is then matched to m_card.
        m_card.RemoveSearchResultNode();
        syncSearchResultItem(m_area->tree(), m_card, icons::small);
    }
    return !IsCovered();
}

// Collects a fresh snapshot for each refresh, so the command table needs no access to the parts
// themselves.
CommandState TFrmMain::CurrentCommandState() const
{
    CommandState s;
    s.startedUp = m_startedUp;
    s.trayOpen = m_protection->TrayOpen();
    s.mode = m_state.Lab_mod;
    s.locked = m_state.Lab_lok;
    s.unsaved = m_state.Lab_salvico;
    s.covered = IsCovered();
    s.hasRecords = !m_card.Lv_pas1.empty();
    // A negative result means that the row stands for no record, so such a row does not count as a
    // selection.
    s.rowSelected = m_card.RecordOfRow(m_card.selectedRow) >= 0;
    s.completeAlphabet = isCompleteAlphabet(m_card.Listalfa);
    // A pointer, not a copy: it leads to the actions in m_card, which the card data recomputes.
    s.list = &m_card.actions;
    const RecordTools::GroupPopupFindings& popup = m_tools->GroupPopupFound();
    s.groupRows = popup.rows;
    s.groupSearch = popup.search;
    s.groupAlphabet = popup.alphabet;
    return s;
}

void TFrmMain::ShowCardData()
{
    // A card opened, unlocked or made shows its first group open; a refill of the same card keeps
    // what the user opened.
    QTreeWidget* tree = m_area->tree();
    const bool making = m_cards->makingNewCard();
    // Has to be found out before the tree is filled, since afterwards it is no longer empty. While
    // a new card is made, the tree may still hold the groups of the card before, so that case
    // counts as new too and is cleared first.
    const bool newTree = tree->topLevelItemCount() == 0 || making;
    if (making)
        tree->clear();
    fillGroupTree(tree, m_card, icons::small);
    if (newTree)
        expandFirstGroup(tree);
    // The card data builds the list, then the view copies it. The status text and
    // ApplyRecordActions come after, because they use what this step computed.
    m_card.FillRecordList(m_services->languageText(), m_records->countdownRunning());
    fillRecordListView(m_area->list(), m_card, icons::small);
    m_area->panel(1)->showStatus(m_card.recordStatus);
    ApplyRecordActions();
    m_area->panel(0)->showStatus(CardCountText(m_language, m_card.GroupCount(), int(m_card.Lv_pas1.size())));
}

void TFrmMain::ApplyRecordActions()
{
    RefreshCommands(Refresh::List);
    // Without the pop-up menu allowed, the list handles no right click itself and leaves it to its
    // parent.
    m_area->list()->setContextMenuPolicy(m_card.actions.PopupMenu1 ? Qt::CustomContextMenu : Qt::NoContextMenu);
    m_area->showSearchBox(!m_card.actions.Pan3);
}

// Also called while the tree is emptied or refilled, when there may be no current item or the area
// is covered; both cases leave the list as it is.
void TFrmMain::OnGroupChanged()
{
    const QTreeWidgetItem* item = m_area->tree()->currentItem();
    if (!item || IsCovered())
        return;
    if (isSearchResultItem(item))
        return; // the hits stay as they are
    // The clipboard copy belongs to the group being left, so it is ended before the records of the
    // next one replace the list.
    m_records->clipboardCopy().StopAndClear();
    m_card.ShowGroup(groupIndexOfItem(item), m_services->languageText());
    fillRecordListView(m_area->list(), m_card, icons::small);
    m_area->panel(1)->showStatus(m_card.recordStatus);
    ApplyRecordActions();
}

// Carries the view's selection into m_card; the status line and the enabled commands are then
// taken from there, so they describe the same record.
void TFrmMain::OnRecordSelectionChanged()
{
    if (IsCovered())
        return;
    m_card.SyncSelectedRecord(selectedRecordRow(m_area->list()), m_services->languageText());
    m_area->panel(1)->showStatus(m_card.recordStatus);
    ApplyRecordActions();
}

// The tabs write the summary and return the hint, which is kept for TrayHint and handed to the
// tray.
void TFrmMain::RefreshCardSummary()
{
    m_trayHint = m_tabs->showCardSummary();
    m_protection->SetTrayHint(m_trayHint);
}

} // namespace tarvonel
