// The main window's side of the record tools: the quick search box and the search window, the
// personal alphabet, the four print commands and the three analysis windows, with the rules that
// enable their commands.
#include "Main.h"

#include "DataModule.h"
#include "RecordViews.h"
#include "records/Alfa.h"
#include "records/Analizza.h"
#include "records/CardAnalysis.h"
#include "records/Global.h"
#include "records/PersonalAlphabet.h"
#include "records/Ricerca.h"
#include "records/Scheda.h"
#include "records/Search.h"
#include "records/Stalfa.h"
#include "records/Stpasw.h"
#include "ui/Icons.h"
#include "ui/WindowParts.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace tarvonel {

namespace {

// The substitutes of one section of the alphabet's report, in the order of the matrix row.
template <std::size_t N>
void fillMatrixRow(std::array<QString, N>& row, const AlphabetReport::Section& section)
{
    const std::size_t count = std::min(N, section.rows.size());
    for (std::size_t i = 0; i < count; ++i)
        row[i] = section.rows[i].substitute;
}

} // namespace

void TFrmMain::wireRecordTools()
{
    auto on = [this](const char* name, auto handler) {
        connect(action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    const auto countdownRunning = [this] { return m_clipboard && m_clipboard->Timer2Enabled(); };

    // The quick search box and the search window.
    m_search = std::make_unique<RecordSearch>(
        m_card, RecordSearch::Services{m_modulo.keys, m_language, *m_messages, countdownRunning});
    m_edRic->installEventFilter(this);
    connect(m_edRic, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (isCovered())
            return;
        if (m_search->EdRicChange(text)) {
            m_tw2->setFocus();
            showSearchView();
        }
    });
    on("Trovapas", [this, countdownRunning] {
        if (!prologue())
            return;
        SearchWindowHost host{m_card, m_modulo.keys, m_language, *m_messages, m_options};
        host.beginModalDialog = [this] { beginModalDialog(); };
        host.endModalDialog = [this] { endModalDialog(); };
        host.showHelp = [this](int context) { showHelp(context); };
        host.showSearchResult = [this] { showSearchView(); };
        host.applyLanguage = [this] { ApplyLanguage(); };
        host.clipboardCountdownRunning = countdownRunning;
        ShowFormModal<TFrmRicerca>(host);
    });

    // The personal alphabet.
    on("Crealfa", [this] { CrealfaExecute(); });

    // Printing: the card commands print every record, the group pop-up's own items what the list shows.
    PasswordPrintHost print{m_card, m_modulo.keys, m_language, *m_messages, *m_seams.clipboard};
    print.clearClipboardAfterPrint = [this] { return m_state.Lab_print; };
    print.dropping = [this](const QString& text) {
        return SubstituteWithAlphabet(text, m_card.Listalfa, SubstitutionRule::Dropping);
    };
    print.keeping = [this](const QString& text) {
        return SubstituteWithAlphabet(text, m_card.Listalfa, SubstitutionRule::Keeping);
    };
    print.beginModalDialog = [this] { beginModalDialog(); };
    print.endModalDialog = [this] { endModalDialog(); };
    print.runPreview = m_seams.runPreview;
    m_stpasw = std::make_unique<TFrmStpasw>(std::move(print));
    on("Inchiaro", [this] {
        if (prologue())
            m_stpasw->InchiaroExecute(this);
    });
    on("Protetto", [this] {
        if (prologue())
            m_stpasw->ProtettoExecute(this);
    });
    const auto groupPrint = [this](const char* name, bool (TFrmStpasw::*printGroup)(QWidget*)) {
        m_commands->onPopupItem(name, this, [this, printGroup] {
                    m_sounds->PlayMenuSound();
                    resetInactivity();
                    // The hits of a search stay in the list: they are what this print prints.
                    if (m_clipboard->Timer2Enabled()) {
                        m_clipboard->CancelClipboardCountdown();
                        m_sb1Panels[1]->showStatus(m_card.recordStatus);
                    }
                    if (!isCovered())
                        (m_stpasw.get()->*printGroup)(this);
                });
    };
    groupPrint("In1", &TFrmStpasw::In1Click);
    groupPrint("Inmodalitprotetta1", &TFrmStpasw::Inmodalitprotetta1Click);

    // The three analysis windows; the card summary lives as long as the main window.
    m_scheda = new TFrmScheda(analysisHost(), this);
    on("Riepilog", [this] {
        if (prologue())
            m_scheda->exec();
    });
    on("Sicarc", [this] {
        if (!prologue() || m_card.Lv_pas1.empty())
            return;
        ShowFormModal<TFrmGlobal>(analysisHost());
    });
    on("Analipas", [this] {
        if (!prologue() || !m_card.SelectedRecord())
            return;
        ShowFormModal<TFrmAnalizza>(analysisHost());
    });
}

AnalysisHost TFrmMain::analysisHost()
{
    AnalysisHost host{m_card, m_modulo.keys, m_language, m_modulo.random};
    host.cardPath = [this] { return m_state.Lab_path; };
    host.cardCipher = [this] { return m_state.Lab_Alg; };
    host.beginModalDialog = [this] { beginModalDialog(); };
    host.endModalDialog = [this] { endModalDialog(); };
    host.showHelp = [this](int context) { showHelp(context); };
    return host;
}

void TFrmMain::CrealfaExecute()
{
    if (!prologue())
        return;
    AlphabetHost host{m_card, m_language, *m_sounds, m_modulo.random};
    host.beginModalDialog = [this] { beginModalDialog(); };
    host.endModalDialog = [this] { endModalDialog(); };
    host.showHelp = [this](int context) { showHelp(context); };
    host.markChanged = [this] { m_session->markChanged(); };
    // A written alphabet can make protected printing possible, or impossible.
    host.alphabetWritten = [this] { applyRecordActions(); };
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
        AlphabetReportHost reportHost{m_language};
        reportHost.beginModalDialog = [this] { beginModalDialog(); };
        reportHost.endModalDialog = [this] { endModalDialog(); };
        reportHost.runPreview = m_seams.runPreview;
        if (TFrmStalfa(reportHost).PreviewAlphabet(texts, matrix, parent).failed)
            m_messages->ShowMsgOperationFailed();
    };
    ShowFormModal<TFrmAlfa>(host);
}

bool TFrmMain::EdRicKeyPress(int key)
{
    const RecordSearch::KeyReply reply = m_search->EdRicKeyPress(key, m_edRic->text());
    if (reply.showCard)
        showSearchView();
    else
        applyRecordActions();
    if (reply.clearBox)
        m_edRic->clear();
    if (reply.focusBox)
        m_edRic->setFocus();
    return reply.consumed;
}

void TFrmMain::showSearchView()
{
    // The card data already holds the hits (or the group's rows): a refill of the list would lose them.
    SyncSearchResultItem(m_tw2, m_card, icons::small);
    FillRecordListView(m_lvPas, m_card, icons::small);
    m_sb1Panels[1]->showStatus(m_card.recordStatus);
    applyRecordActions();
}

void TFrmMain::PopupActionBarEx1Popup()
{
    GroupPopup popup;
    if (isCovered()) {
        // Nothing to list or print: the items stay off.
    } else if (m_card.HasSearchResultNode()) {
        // The hits stay listed: the group print prints them.
        m_sounds->PlayPopupMenuSound();
        popup.In1 = !m_card.Lv_pas.empty();
        popup.Trovapas = !m_card.Lv_pas1.empty();
        popup.Crealfa = popup.Parametri = !m_state.Lab_path.isEmpty();
    } else {
        popup = m_viewing->PopupActionBarEx1Popup(!m_state.Lab_path.isEmpty(), m_state.Lab_popup);
        FillRecordListView(m_lvPas, m_card, icons::small);
        m_sb1Panels[1]->showStatus(m_card.recordStatus);
        applyRecordActions();
    }
    m_groupPopup = {popup.In1, popup.Trovapas, popup.Crealfa};
    refreshCommands(Refresh::GroupPopup);
}

} // namespace tarvonel
