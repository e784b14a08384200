/*
 * Wires the search box, the search window, the password prints, the analysis windows, the personal
 * alphabet and the group tree's pop-up menu to the commands that start them. Each tool gets a host
 * structure of references and callbacks, through which it reaches the card, the keys and the
 * window. Search results travel through the card data: the search changes it, and ShowSearchView
 * then copies it to tree, list and status panel. The clipboard countdown belongs to RecordCommands
 * and is queried and cancelled through it.
 */
#include "RecordTools.h"

#include "CardArea.h"
#include "DataModule.h"
#include "RecordCommands.h"
#include "RecordViews.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/Sounds.h"
#include "records/Alfa.h"
#include "records/Analizza.h"
#include "records/CardAnalysis.h"
#include "records/Global.h"
#include "records/PersonalAlphabet.h"
#include "records/Ricerca.h"
#include "records/Scheda.h"
#include "records/Search.h"
#include "records/SearchFieldBalloon.h"
#include "records/Stalfa.h"
#include "records/Stpasw.h"
#include "ui/Icons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace tarvonel {

namespace {

// The substitutes of one section of the alphabet's report, in the order of the matrix row.
template <std::size_t N> void fillMatrixRow(std::array<QString, N>& row, const AlphabetReport::Section& section)
{
    // The smaller of the two sizes bounds the copy. With a row of 10 and a section of 8, entries 0
    // to 7 are written and 8 and 9 stay as they were; a section longer than the row is cut.
    const std::size_t count = std::min(N, section.rows.size());
    for (std::size_t i = 0; i < count; ++i)
        row[i] = section.rows[i].substitute;
}

} // namespace

RecordTools::RecordTools(ShellServices& services, CardArea& area, RecordCommands& records)
    : m_services(services), m_area(area), m_records(records)
{
    WireSearch();
    WirePrints();
    WireAnalyses();
    QTreeWidget* tree = m_area.tree();
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
        if (m_services.host.IsCovered())
            return;
        // The item flags are worked out before exec, which blocks until the menu closes.
        PopupActionBarEx1Popup();
        m_services.commands.menu(QStringLiteral("PopupActionBarEx1"))->exec(tree->viewport()->mapToGlobal(at));
    });
}

// Defaulted here, where RecordSearch and TFrmStpasw are complete types, as destroying them through
// a smart pointer needs.
RecordTools::~RecordTools() = default;

void RecordTools::WireSearch()
{
    CommandSet& commands = m_services.commands;
    ShellHost& host = m_services.host;
    const auto countdownRunning = [this] { return m_records.countdownRunning(); };
    m_search = std::make_unique<RecordSearch>(
        m_services.card,
        RecordSearch::Services{m_services.modulo.keys, m_services.language, m_services.messages, countdownRunning});
    QLineEdit* box = m_area.searchBox();
    // The filter sees a key before the box does, which lets the search swallow it.
    box->installEventFilter(this);
    // Only an edit of the text ends the show-all view: keys that move the cursor, select or leave do not.
    connect(box, &QLineEdit::textEdited, this, [this, &host] {
        if (host.IsCovered())
            return;
        m_search->EdRicEdited();
        host.ApplyRecordActions();
    });
    // Unlike textEdited, this signal also comes when code changes the text, so the clear in
    // EdRicKeyPress passes through here too.
    connect(box, &QLineEdit::textChanged, this, [this, &host](const QString& text) {
        if (host.IsCovered())
            return;
        if (m_search->EdRicChange(text)) {
            m_area.tree()->setFocus();
            ShowSearchView();
        }
    });
    commands.onAction("Trovapas", this, [this, &host, countdownRunning] {
        if (!host.Prologue())
            return;
        SearchWindowHost window{m_services.card, m_services.modulo.keys, m_services.language, m_services.messages,
                                m_services.options};
        window.beginModalDialog = m_services.beginModalDialog;
        window.endModalDialog = m_services.endModalDialog;
        window.showHelp = m_services.showHelp;
        window.showSearchResult = [this] { ShowSearchView(); };
        window.applyLanguage = [&host] { host.ApplyLanguage(); };
        window.clipboardCountdownRunning = countdownRunning;
        showFormModal<TFrmRicerca>(&m_services.window, window);
    });
    // The personal alphabet.
    commands.onAction("Crealfa", this, [this] { CrealfaExecute(); });
}

void RecordTools::WirePrints()
{
    CommandSet& commands = m_services.commands;
    ShellHost& host = m_services.host;
    CardData& card = m_services.card;
    // The card commands print every record, the group pop-up's own items what the list shows.
    PasswordPrintHost print{card, m_services.modulo.keys, m_services.language, m_services.messages,
                            *m_services.seams.clipboard};
    // Read through a callback, so the value of Lab_print at the time of the print counts, not the
    // one at start-up. The two substitutions below look up Listalfa in the same way and so follow
    // a newly written alphabet.
    print.clearClipboardAfterPrint = [this] { return m_services.state.Lab_print; };
    print.dropping = [&card](const QString& text) {
        return substituteWithAlphabet(text, card.Listalfa, SubstitutionRule::Dropping);
    };
    print.keeping = [&card](const QString& text) {
        return substituteWithAlphabet(text, card.Listalfa, SubstitutionRule::Keeping);
    };
    print.beginModalDialog = m_services.beginModalDialog;
    print.endModalDialog = m_services.endModalDialog;
    print.runPreview = m_services.seams.runPreview;
    m_stpasw = std::make_unique<TFrmStpasw>(std::move(print));
    commands.onAction("Inchiaro", this,
                      m_services.whenShown([this] { m_stpasw->InchiaroExecute(&m_services.window); }));
    commands.onAction("Protetto", this,
                      m_services.whenShown([this] { m_stpasw->ProtettoExecute(&m_services.window); }));
    // These items do not run the prologue, so the handler plays the sound, resets the inactivity
    // time and stops a running countdown itself. The covered check comes last: a covered window
    // blocks the print but not those steps. The member pointer selects which of the two prints
    // runs.
    const auto groupPrint = [this, &host, &card](const char* name, bool (TFrmStpasw::*printGroup)(QWidget*)) {
        m_services.commands.onPopupItem(name, this, [this, &host, &card, printGroup] {
            m_services.sounds.PlayMenuSound();
            host.ResetInactivity();
            // The hits of a search stay in the list: they are what this print prints.
            if (m_records.countdownRunning()) {
                m_records.cancelClipboardCountdown();
                m_area.panel(1)->showStatus(card.recordStatus);
            }
            if (!host.IsCovered())
                (m_stpasw.get()->*printGroup)(&m_services.window);
        });
    };
    groupPrint("In1", &TFrmStpasw::In1Click);
    groupPrint("Inmodalitprotetta1", &TFrmStpasw::Inmodalitprotetta1Click);
}

void RecordTools::WireAnalyses()
{
    CommandSet& commands = m_services.commands;
    ShellHost& host = m_services.host;
    // The three analysis windows; the card summary lives as long as the main window.
    m_scheda = new TFrmScheda(MakeAnalysisHost(), &m_services.window);
    commands.onAction("Riepilog", this, m_services.whenShown([this] { m_scheda->exec(); }));
    commands.onAction("Sicarc", this, [this, &host] {
        // The prologue runs first in either case, and the empty check then sees the card as the
        // prologue left it. The same order holds for the selected record below.
        if (!host.Prologue() || m_services.card.Lv_pas1.empty())
            return;
        showFormModal<TFrmGlobal>(&m_services.window, MakeAnalysisHost());
    });
    commands.onAction("Analipas", this, [this, &host] {
        if (!host.Prologue() || !m_services.card.SelectedRecord())
            return;
        showFormModal<TFrmAnalizza>(&m_services.window, MakeAnalysisHost());
    });
}

// Path and cipher are callbacks, not copies, because the card summary is built once with this
// host: it can then show the values of a card opened long after. The other two windows get a fresh
// host each time they open.
AnalysisHost RecordTools::MakeAnalysisHost()
{
    AnalysisHost host{m_services.card, m_services.modulo.keys, m_services.language, m_services.modulo.random};
    host.cardPath = [this] { return m_services.state.Lab_path; };
    host.cardCipher = [this] { return m_services.state.Lab_Alg; };
    host.beginModalDialog = m_services.beginModalDialog;
    host.endModalDialog = m_services.endModalDialog;
    host.showHelp = m_services.showHelp;
    return host;
}

void RecordTools::CrealfaExecute()
{
    ShellHost& shell = m_services.host;
    if (!shell.Prologue())
        return;
    AlphabetHost host{m_services.card, m_services.language, m_services.sounds, m_services.modulo.random};
    host.beginModalDialog = m_services.beginModalDialog;
    host.endModalDialog = m_services.endModalDialog;
    host.showHelp = m_services.showHelp;
    host.markChanged = [&shell] { shell.MarkCardChanged(); };
    // A written alphabet can make protected printing possible, or impossible.
    host.alphabetWritten = [&shell] { shell.ApplyRecordActions(); };
    // Relies on the report's sections standing in the order upper case, lower case, digits, with
    // all three present, since they are taken by index. Rows and captions must keep the same
    // order, or a caption would head the wrong row.
    host.showReport = [this](const AlphabetReport& report, QWidget* parent) {
        AlphabetMatrix matrix;
        fillMatrixRow(matrix.upper, report.sections[0]);
        fillMatrixRow(matrix.lower, report.sections[1]);
        fillMatrixRow(matrix.digits, report.sections[2]);
        const AlphabetReportTexts texts{report.title,
                                        report.heading,
                                        report.printed,
                                        report.sections[0].caption,
                                        report.sections[1].caption,
                                        report.sections[2].caption};
        AlphabetReportHost reportHost{m_services.language};
        reportHost.beginModalDialog = m_services.beginModalDialog;
        reportHost.endModalDialog = m_services.endModalDialog;
        reportHost.runPreview = m_services.seams.runPreview;
        if (TFrmStalfa(reportHost).previewAlphabet(texts, matrix, parent).failed)
            m_services.messages.ShowMsgOperationFailed();
    };
    showFormModal<TFrmAlfa>(&m_services.window, host);
}

// Returning true keeps the key from the box; false lets the box handle it as usual. While the
// window is covered, keys skip the search and take the default path. The focus event is never
// swallowed, as the box needs it to show its cursor.
bool RecordTools::eventFilter(QObject* watched, QEvent* event)
{
    QLineEdit* box = m_area.searchBox();
    if (watched == box) {
        if (event->type() == QEvent::KeyPress && !m_services.host.IsCovered())
            return EdRicKeyPress(static_cast<QKeyEvent*>(event)->key());
        if (event->type() == QEvent::FocusIn)
            showSearchFieldBalloon(box, m_services.language);
    }
    return QObject::eventFilter(watched, event);
}

bool RecordTools::EdRicKeyPress(int key)
{
    QLineEdit* box = m_area.searchBox();
    // The text passed on is the one before this key, because the box has not handled the key yet.
    const RecordSearch::KeyReply reply = m_search->EdRicKeyPress(key, box->text());
    // ShowSearchView ends with ApplyRecordActions itself, so the second branch is needed only for
    // a consumed key that shows no new view.
    if (reply.showCard)
        ShowSearchView();
    else if (reply.consumed)
        m_services.host.ApplyRecordActions();
    // Clearing can set off EdRicChange, which may move the focus to the tree. Setting the focus
    // has to come after it, or the box could lose the focus again.
    if (reply.clearBox)
        box->clear();
    if (reply.focusBox)
        box->setFocus();
    return reply.consumed;
}

// Brings tree, list, status and actions into line with the card, in that order. Callers must have
// updated the card data first, as nothing is searched here.
void RecordTools::ShowSearchView()
{
    // The card data already holds the hits (or the group's rows): a refill of the list would lose them.
    CardData& card = m_services.card;
    syncSearchResultItem(m_area.tree(), card, icons::small);
    fillRecordListView(m_area.list(), card, icons::small);
    m_area.panel(1)->showStatus(card.recordStatus);
    m_services.host.ApplyRecordActions();
}

void RecordTools::PopupActionBarEx1Popup()
{
    const CardData& card = m_services.card;
    const AppState& state = m_services.state;
    GroupPopup popup;
    if (m_services.host.IsCovered()) {
        // Nothing to list or print: the items stay off.
    } else if (card.HasSearchResultNode()) {
        // The hits stay listed: the group print prints them.
        m_services.sounds.PlayPopupMenuSound();
        // The print depends on Lv_pas and the search on Lv_pas1: with Lv_pas empty and Lv_pas1
        // filled, In1 is off while Trovapas stays on.
        popup.In1 = !card.Lv_pas.empty();
        popup.Trovapas = !card.Lv_pas1.empty();
        popup.Crealfa = popup.Parametri = !state.Lab_path.isEmpty();
    } else {
        // With no search result node, the viewing helper prepares the pop-up from the card, and
        // the list, status and actions are then redrawn to match. The branch above leaves out this
        // refill so that the hits remain.
        popup = m_records.viewing().PopupActionBarEx1Popup(!state.Lab_path.isEmpty(), state.Lab_popup);
        fillRecordListView(m_area.list(), card, icons::small);
        m_area.panel(1)->showStatus(card.recordStatus);
        m_services.host.ApplyRecordActions();
    }
    // Stored before the refresh, so that whatever reads the flags during it finds the new ones.
    // All three branches end here, so a covered window also replaces the flags of an earlier
    // pop-up.
    m_groupPopup = {popup.In1, popup.Trovapas, popup.Crealfa};
    m_services.host.RefreshCommands(Refresh::GroupPopup);
}

} // namespace tarvonel
