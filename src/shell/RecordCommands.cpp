/*
 * Binds the group and record commands to the helpers that carry them out, and redraws the window
 * afterwards. The constructor builds the clipboard countdown, the password viewing, the group
 * dialog, the record editor and the drag controller once, and the handlers reuse them. A typical
 * handler lets a helper work on the shared card data, then brings the outcome to the tree, the
 * list or the status panel and refreshes the command states. Group commands and drops both end in
 * afterGroupChange, which needs the expanded groups as they were before the tree is redrawn.
 */
#include "RecordCommands.h"

#include "CardArea.h"
#include "DataModule.h"
#include "RecordViews.h"
#include "appdata/Dictionary.h"
#include "appdata/LanguageTable.h"
#include "appdata/Messages.h"
#include "appdata/Sounds.h"
#include "generator/Genera.h"
#include "records/Clipbo.h"
#include "records/GroupDrag.h"
#include "records/Gruppi.h"
#include "records/Pasw.h"
#include "records/RecordEditor.h"
#include "records/WebSite.h"
#include "ui/Icons.h"

#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace tarvonel {

// The order of construction matters. The timer comes first because the clipboard callback starts
// and stops it, and the clipboard copier comes before the viewing helper, which is given
// *m_clipboard.
RecordCommands::RecordCommands(ShellServices& services, CardArea& area, std::function<void()> clearHint)
    : m_services(services), m_area(area)
{
    m_timer2 = new QTimer(&services.window);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(1000);
    ClipboardCopy::Services clip{
        *services.seams.clipboard, services.sounds,
        services.messages,         services.modulo.keys,
        services.languageText(),   [this](bool running) { running ? m_timer2->start() : m_timer2->stop(); }};
    m_clipboard = std::make_unique<ClipboardCopy>(services.card, clip);
    // Ticks once a second while the timer runs. The status is drawn after Timer2Timer, so the
    // panel shows what this tick left in recordStatus.
    connect(m_timer2, &QTimer::timeout, this, [this] {
        m_clipboard->Timer2Timer();
        showRecordStatus();
    });
    m_viewing = std::make_unique<RecordViewing>(
        services.card, RecordViewing::Services{services.modulo.keys, services.messages, services.sounds, *m_clipboard,
                                               services.languageText()});
    m_gruppi = new TFrmGruppi(services.cardDialogHost(), &services.window);
    wireGroupCommands();
    wireRecordCommands();
    wireRecordEditor();

    GroupDragController::Host drag;
    drag.enabled = [this] { return !m_services.host.IsCovered(); };
    // The expanded groups are read while the arguments are made up, so before afterGroupChange
    // redraws the tree and opens them again.
    drag.dropped = [this](const GroupResult& result) {
        afterGroupChange(result, ExpandedGroups(m_area.tree(), m_services.card));
    };
    // A password that cannot be decrypted becomes nullopt here, so the exception does not travel
    // up through Qt's event handling, which does not support exceptions thrown out of handlers.
    drag.decryptPassword = [this](const TPasswordRecord& record) -> std::optional<SecureString> {
        try {
            return m_services.modulo.keys.DecryptWithRecordKey(record.PASSWORD);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    drag.setTextDropTarget = [](bool) {};
    drag.textDragFinished = std::move(clearHint);
    drag.operationFailed = [this] { m_services.messages.ShowMsgOperationFailed(); };
    m_drag = new GroupDragController(m_area.tree(), m_area.list(), services.card, drag, &services.window);
}

RecordCommands::~RecordCommands()
{
    // The drag controller watches the two lists: it goes before they do.
    delete m_drag;
}

void RecordCommands::cancelClipboardCountdown()
{
    if (m_clipboard->Timer2Enabled())
        m_clipboard->CancelClipboardCountdown();
}

// Calls StopAndClear whether or not a countdown runs, unlike cancelClipboardCountdown.
// HidePasswords returns the cells to rewrite, so the decoded text leaves the list without a
// refill.
void RecordCommands::hideSecrets()
{
    m_clipboard->StopAndClear();
    showPasswordCells(m_viewing->HidePasswords());
}

void RecordCommands::showRecordStatus()
{
    m_area.panel(1)->showStatus(m_services.card.recordStatus);
}

// Writes column 4 of the named rows in place, so no item is replaced and the selection stays.
// topLevelItem returns null for a row outside the list, and such a cell is skipped: with three
// rows listed, rows 0 to 2 are written and row 3 is passed over.
void RecordCommands::showPasswordCells(const std::vector<PasswordCell>& cells)
{
    for (const PasswordCell& cell : cells) {
        if (QTreeWidgetItem* item = m_area.list()->topLevelItem(cell.row))
            item->setText(4, cell.text);
    }
}

GroupCommandHost RecordCommands::groupHost()
{
    GroupCommandHost host;
    host.askGroup = [this](TFrmGruppi::Mode mode, const CardData& card, int group) {
        return m_gruppi->AskGroup(mode, card, group);
    };
    host.confirmDelete = [this](const QString& question) {
        m_services.sounds.PlayMessageSound();
        // Lab_del is raised just while the question is open and lowered whichever way it is
        // answered.
        m_services.state.Lab_del = true;
        const bool yes = m_services.host.AskWarning(question);
        m_services.state.Lab_del = false;
        return yes;
    };
    host.operationFailed = [this] { m_services.messages.ShowMsgOperationFailed(); };
    return host;
}

// A result that is not ok leaves the window and Lab_salvico alone. Otherwise ShowCardData must
// come before RestoreGroupExpansion, which opens groups in the redrawn tree from the earlier list
// and the result of the change.
void RecordCommands::afterGroupChange(const GroupResult& result, const std::vector<int>& expandedBefore)
{
    if (!result.ok())
        return;
    ShellHost& host = m_services.host;
    m_services.state.Lab_salvico = true;
    host.ShowCardData();
    RestoreGroupExpansion(m_area.tree(), m_services.card, expandedBefore, result);
    host.RefreshCommands(Refresh::Card);
    host.RefreshCardSummary();
}

// Holds the steps the four group commands share, so each passes in just its own call. The expanded
// groups are recorded before the command edits the card, while tree and card still match.
void RecordCommands::runGroupCommand(const std::function<GroupResult(const GroupCommandHost&)>& command)
{
    // The selected node is taken before the prologue drops the search result node.
    if (m_services.host.IsCovered())
        return;
    const std::vector<int> expanded = ExpandedGroups(m_area.tree(), m_services.card);
    m_services.host.Prologue();
    afterGroupChange(command(groupHost()), expanded);
}

void RecordCommands::wireGroupCommands()
{
    CommandSet& commands = m_services.commands;
    CardData& card = m_services.card;
    commands.onAction("Gruppo", this, [this, &card] {
        runGroupCommand([&card](const GroupCommandHost& host) { return GruppoExecute(card, host); });
    });
    commands.onAction("Sottogruppo", this, [this, &card] {
        runGroupCommand([&card](const GroupCommandHost& host) { return SottogruppoExecute(card, host); });
    });
    commands.onAction("Modifica", this, [this, &card] {
        runGroupCommand([&card](const GroupCommandHost& host) { return ModificaExecute(card, host); });
    });
    commands.onAction("Cancella", this, [this, &card] {
        runGroupCommand(
            [this, &card](const GroupCommandHost& host) { return CancellaExecute(card, m_services.language, host); });
    });
}

// The handlers outlive this function. Capturing host and card by reference works because both
// names are references to objects reached through m_services; refresh is a true local and is
// captured by copy.
void RecordCommands::wireRecordCommands()
{
    CommandSet& commands = m_services.commands;
    ShellHost& host = m_services.host;
    CardData& card = m_services.card;
    auto refresh = [this, &host] {
        showRecordStatus();
        host.ApplyRecordActions();
    };
    commands.onAction("Clipbo", this, [this, &host, refresh] {
        if (m_clipboard->ClipboExecute(host.IsCovered()))
            refresh();
    });
    commands.onAction("Userclipbo", this, [this, &host, refresh] {
        if (m_clipboard->UserclipboExecute(host.IsCovered()))
            refresh();
    });
    commands.onAction("Pulclipbo", this, [this, refresh] {
        m_clipboard->PulclipboExecute();
        refresh();
    });
    commands.onAction("Vediclipbo", this, [this, &host] {
        host.Prologue();
        showFormModal<TFrmClipbo>(&m_services.window, m_services.language, m_services.showHelp);
    });
    commands.onAction("Paswsel", this, [this, &host, refresh] {
        showPasswordCells(m_viewing->PaswselExecute(host.IsCovered()));
        refresh();
    });
    commands.onAction("Tuttepas", this, [this, &host, refresh] {
        showPasswordCells(m_viewing->TuttepasExecute(host.IsCovered()));
        refresh();
    });
    commands.onAction("Nascondi", this, [this, &host, refresh] {
        showPasswordCells(m_viewing->NascondiExecute(host.IsCovered()));
        refresh();
    });
    commands.onAction("Visualizzatutte", this, [this, &host, &card] {
        host.Prologue();
        // A true result means the rows themselves have to be listed anew, so the whole list is
        // refilled from the card instead of rewriting password cells.
        if (m_viewing->VisualizzatutteExecute(host.IsCovered())) {
            fillRecordListView(m_area.list(), card, icons::small);
            showRecordStatus();
            host.ApplyRecordActions();
        }
    });
    commands.onAction("Apriweb", this,
                      [this, &host, &card] { ApriwebExecute(card, host.IsCovered(), m_services.seams.openUrl); });
    connect(m_area.list(), &QTreeWidget::itemDoubleClicked, this,
            [this, &card] { Lv_pasDblClick(card, m_services.seams.openUrl); });
    // Qt emits this signal only while the list's context menu policy is Qt::CustomContextMenu,
    // which this class does not set itself.
    connect(m_area.list(), &QWidget::customContextMenuRequested, this, &RecordCommands::openRecordPopup);
}

// The callbacks are filled in first because the host is handed to the editor's constructor. The
// generator callback may name m_pasw although it is still null at that point: it reads the member
// only when a password comes back, after the assignment below.
void RecordCommands::wireRecordEditor()
{
    CommandSet& commands = m_services.commands;
    ShellHost& host = m_services.host;
    // The record editor, made once and reused.
    RecordEditorHost editor{m_services.card,     m_services.modulo.keys, m_services.language,
                            m_services.messages, m_services.options,     m_services.modulo.random};
    editor.words = dictionary::wordFileReader(m_services.programDir);
    editor.nivloKey = &m_services.modulo.nivloKey;
    editor.beginModalDialog = m_services.beginModalDialog;
    editor.endModalDialog = m_services.endModalDialog;
    editor.showHelp = m_services.showHelp;
    // A change that does not touch the content still refreshes the commands but leaves Lab_salvico
    // as it was; this callback does not lower the flag.
    editor.markChanged = [this, &host](bool contentChanged) {
        if (contentChanged)
            m_services.state.Lab_salvico = true;
        host.RefreshCommands(Refresh::Card);
    };
    editor.showCardData = [&host] {
        host.ShowCardData();
        host.RefreshCardSummary();
    };
    editor.now = m_services.seams.now;
    editor.openGenerator = [this, &host] {
        host.ShowGenerator(generator::kRecordEditor, [this](const SecureString& password) {
            generator::handBackTo(
                generator::kRecordEditor,
                {m_pasw->PasswordField(), nullptr, [this](const SecureString& p) { m_pasw->ShowPasswordStrength(p); }},
                password);
        });
    };
    m_pasw = new TFrmPasw(editor, &m_services.window);
    commands.onAction("Inseriscipas", this, m_services.whenShown([this] { m_pasw->InseriscipasExecute(); }));
    commands.onAction("Modipasw", this, m_services.whenShown([this] { m_pasw->ModipaswExecute(); }));
    commands.onAction("Cancellapas", this, [this, &host] {
        if (!host.Prologue())
            return;
        // The rows are read after the prologue, so they number the list as it stands then.
        // selectedItems promises no order, hence the sort: rows 7, 2 and 5 reach
        // CancellapasExecute as 2, 5 and 7.
        QTreeWidget* list = m_area.list();
        std::vector<int> rows;
        for (QTreeWidgetItem* item : list->selectedItems())
            rows.push_back(list->indexOfTopLevelItem(item));
        std::sort(rows.begin(), rows.end());
        const auto confirm = [this, &host](const QString& question) {
            m_services.sounds.PlayMessageSound();
            return host.AskWarning(question);
        };
        if (CancellapasExecute(m_services.card, rows, m_services.language, confirm) > 0) {
            m_services.state.Lab_salvico = true;
            host.ShowCardData();
            host.RefreshCommands(Refresh::Card);
            host.RefreshCardSummary();
        }
    });
}

// The menu's state is settled before it opens: the row selected after the prologue goes to
// PopupMenu1Popup, and ApplyRecordActions follows. For a scroll area the signal's point is in
// viewport coordinates, so it is mapped through the viewport; mapping it through the list would
// shift the menu by the frame and header.
void RecordCommands::openRecordPopup(const QPoint& at)
{
    ShellHost& host = m_services.host;
    QTreeWidget* list = m_area.list();
    if (host.IsCovered() || list->topLevelItemCount() == 0)
        return;
    m_services.sounds.PlayPopupMenuSound();
    host.Prologue();
    m_viewing->PopupMenu1Popup(selectedRecordRow(list));
    host.ApplyRecordActions();
    m_services.commands.menu(QStringLiteral("PopupMenu1"))->exec(list->viewport()->mapToGlobal(at));
}

} // namespace tarvonel
