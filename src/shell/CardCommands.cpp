/*
 * Connects the card commands of the window to the CardSession that carries them out, and answers
 * the questions the session asks on the way. A command enters through a handler from
 * wireCommands(), runs in the session, and comes back through the private CardSessionUi overrides,
 * which show dialogs, play sounds or refresh the recent cards. The session and these handlers
 * share the AppState flags in m_services, so several steps depend on reading a flag before the
 * session changes it.
 */
#include "CardCommands.h"

#include "DataModule.h"
#include "DiskCardStorage.h"
#include "Setting.h"
#include "ShellIntegration.h"
#include "appdata/LanguageTable.h"
#include "appdata/Sounds.h"
#include "generator/Genera.h"
#include "ui/WindowParts.h"

#include <QAction>
#include <QMenu>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tarvonel {

CardCommands::CardCommands(ShellServices& services) : m_services(services), m_recent(services.options)
{
    // A storage supplied through the seams wins; otherwise a DiskCardStorage is made and owned
    // here, since the session holds just a reference to it.
    CardStorage* storage = services.seams.storage;
    if (!storage) {
        m_ownStorage = std::make_unique<DiskCardStorage>();
        storage = m_ownStorage.get();
    }
    // The cast is needed because CardSessionUi is a private base: the conversion is allowed inside
    // this class but not inside make_unique.
    m_session = std::make_unique<CardSession>(services.state, services.card, services.modulo.keys, *storage,
                                              static_cast<CardSessionUi&>(*this));
    CardDialogHost salvaHost = services.cardDialogHost();
    // The generator hook goes on this copy of the host alone; the open-card dialog below gets a
    // fresh host without it. The lambda reads m_salva when it is called, so it may be set up
    // before the dialog exists.
    salvaHost.openGenerator = [this] {
        m_services.host.ShowGenerator(generator::kMasterKeyDialog, [this](const SecureString& password) {
            generator::handBackTo(generator::kMasterKeyDialog,
                                  {m_salva->KeyField(), m_salva->VerifyField(),
                                   [this](const SecureString& key) { m_salva->ShowKeyStrength(key); }},
                                  password);
        });
    };
    m_salva = new TFrmSalva(salvaHost, &services.window);
    m_apri = new TFrmApri(services.cardDialogHost(), &services.window);
    wireCommands();
}

// Members are destroyed in reverse order of declaration, so m_session goes before m_ownStorage,
// which it refers to.
CardCommands::~CardCommands() = default;

// Needs the CommandSet's actions to exist already. The lambdas capture the local reference host,
// which binds them to the ShellHost itself, so that object has to outlive the connections.
void CardCommands::wireCommands()
{
    CommandSet& commands = m_services.commands;
    ShellHost& host = m_services.host;
    commands.onAction("Nuovascheda", this, [this, &host] {
        host.ClearClipboard();
        if (!m_services.state.Lab_reg)
            registerCardExtension();
        host.Prologue();
        // The card shown so far is offered again among the recent cards.
        if (!m_services.state.Lab_lok)
            refreshRecentMenu();
        // The session calls cardChanged() from inside this call, and makingNewCard() must answer
        // true just then; afterwards the flag drops again even if the user cancelled.
        m_makingNewCard = true;
        m_session->NuovaschedaExecute();
        m_makingNewCard = false;
        host.ApplyLanguage();
    });
    commands.onAction("Aprischeda", this, [this, &host] {
        host.Prologue();
        m_session->AprischedaExecute();
    });
    commands.onAction("Chiudischeda", this, [this] { closeCard(); });
    // The session checks again by itself: the save, save-as and Master Key commands do nothing
    // without a card or while it is locked.
    commands.onAction("Salvscheda", this, m_services.whenShown([this] { m_session->SalvschedaExecute(); }));
    commands.onAction("Salvaconnome", this, m_services.whenShown([this] { m_session->SalvaconnomeExecute(); }));
    commands.onAction("Cambiamaster", this, m_services.whenShown([this] { m_session->CambiamasterExecute(); }));
    commands.onAction("Parametri", this, [this, &host] {
        // Unlike the open and new commands, this one stops when Prologue() returns false.
        if (!host.Prologue())
            return;
        SettingCallbacks callbacks;
        callbacks.beginModalDialog = m_services.beginModalDialog;
        callbacks.endModalDialog = m_services.endModalDialog;
        callbacks.markChanged = [this] { m_session->MarkChanged(); };
        callbacks.showHelp = m_services.showHelp;
        callbacks.playCardAlgorithmSound = [this] { m_services.sounds.PlayCardAlgorithmSound(); };
        showFormModal<TFrmSetting>(&m_services.window, m_services.options, m_services.language, m_services.state,
                                   callbacks, m_services.modulo.random);
    });
    for (const char* name : RecentCards::ActionNames()) {
        QAction* recentCard = commands.action(QString::fromLatin1(name));
        // The path is read from the action's data at the moment of the click, so refilling the
        // menu needs no new connection.
        connect(recentCard, &QAction::triggered, this, [this, &host, recentCard] {
            host.Prologue();
            m_session->OpenRecentCard(recentCard->data().toString());
            // A cancelled open does not reach recentCardUsed(), so the items are shown again here.
            showRecentMenu();
        });
    }
}

bool CardCommands::closeCard()
{
    ShellHost& host = m_services.host;
    host.Prologue();
    // The inactivity time-out covers the card before it closes it: what counts is that a card was open.
    const bool open = m_session->HasCard();
    // False means that the save question stopped the close; the recent list and the clipboard are
    // then left as they are. Without a card the call succeeds at once and the clipboard is still
    // emptied.
    if (!m_session->ChiudischedaExecute())
        return false;
    // The card just closed is offered again among the recent cards.
    if (open) {
        m_recent.AgeRecentList();
        refreshRecentMenu();
    }
    host.ClearClipboard();
    return true;
}

// UnlockCard() asks for a retry on a wrong key and closes the dialog otherwise, so Lab_lok, not
// the dialog's end, tells whether the card was unlocked.
void CardCommands::askUnlock()
{
    m_apri->AskMasterKey([this](const SecureString& key) { return m_session->UnlockCard(key); });
}

void CardCommands::ageRecentCards()
{
    m_recent.AgeRecentList();
    refreshRecentMenu();
}

void CardCommands::refreshRecentMenu()
{
    m_recent.BuildRecentMenu();
    showRecentMenu();
}

void CardCommands::showRecentMenu()
{
    QList<QAction*> actions;
    for (const char* name : RecentCards::ActionNames())
        actions << m_services.commands.action(QString::fromLatin1(name));
    fillRecentMenu(m_recent, actions);
}

void CardCommands::registerCardExtension()
{
    desktop::Associations associations(m_services.xdgFolders(), QCoreApplication::applicationFilePath());
    RegisterCardExtension(
        associations, m_services.options, [this] { return m_services.host.WriteOptionsFile(); },
        m_services.state.Lab_reg);
}

// Although const, this may create the folder on disk. Owner-only permissions are set just when it
// is created here; an existing folder keeps its own. The path is returned even if creation fails.
QString CardCommands::cardFolder() const
{
    const QString folder = QDir(m_services.programDir).filePath(QStringLiteral("Schede"));
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// No means "go on without saving", not "cancel": OfferToSave() returns true on it and the calling
// command continues.
bool CardCommands::askYesNo(Question question)
{
    const LanguageTable& language = m_services.language;
    const QString text =
        question == Question::ModifiedCard
            ? language.text(175, QString::fromUtf8("La scheda è stata modificata: memorizzare i cambiamenti?"))
            : language.text(174, QStringLiteral("E' stata creata una nuova scheda: memorizzarla in archivio?"));
    return m_services.host.AskWarning(text);
}

std::optional<SecureString> CardCommands::askMasterKey(TFrmSalva::Mode mode)
{
    return m_salva->AskMasterKey(mode);
}

// An empty result makes SaveNewCard() stop before anything is written.
std::optional<QString> CardCommands::askSavePath()
{
    if (m_services.seams.askSavePath)
        return m_services.seams.askSavePath(cardFolder());
    QFileDialog dialog(&m_services.window,
                       m_services.language.text(184, QStringLiteral("Memorizzazione in archivio della nuova scheda")),
                       QDir(cardFolder()).filePath(QStringLiteral("Orvane.ovn")),
                       QStringLiteral("Orvane Ship File (*.ovn)"));
    prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return std::nullopt;
    // AprischedaExecute() opens just names ending in ".ovn", so a bare name gets it: "casa"
    // becomes "casa.ovn", while "casa.txt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ovn");
    return path;
}

// The name is not checked here; AprischedaExecute() does that. The shown card is still in place at
// this point, so cancelling loses nothing.
std::optional<QString> CardCommands::askOpenPath()
{
    if (m_services.seams.askOpenPath)
        return m_services.seams.askOpenPath(cardFolder());
    QFileDialog dialog(&m_services.window,
                       m_services.language.text(185, QStringLiteral("Apri scheda presente in archivio")), cardFolder(),
                       QStringLiteral("Orvane Ship File (*.ovn)"));
    prepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() ||
        dialog.selectedFiles().constFirst().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// The first argument is unused, as unlocking goes through askUnlock(). On false the session
// forgets the chosen path.
bool CardCommands::askCardKey(bool, const TFrmApri::OkHandler& onOk)
{
    m_services.host.ClearClipboard();
    const bool closed = m_apri->AskMasterKey(onOk);
    m_services.state.Memo2.clear(); // command-line files are offered once
    return closed;
}

void CardCommands::showMessage(StandardMessage message)
{
    m_services.messages.Show(message);
}

void CardCommands::playMessageSound()
{
    m_services.sounds.PlayMessageSound();
}

void CardCommands::cardChanged()
{
    m_services.host.CardChanged();
}

// The session reports opens and writes under a newly asked path here, not plain saves. It clears
// Lab_saveas after this call, so the flag still tells a save-as from a first save.
void CardCommands::recentCardUsed(const QString& path, bool opened)
{
    if (opened) {
        m_recent.CountRecentCardOpen(path);
    } else {
        // A first save counts twice (it is the card's first use and its new name); a save as once.
        if (!m_services.state.Lab_saveas)
            m_recent.AddRecentCard(path);
        m_recent.AddRecentCard(path);
    }
    // Both routines rebuilt the items and then hid the card just used: shown as they are.
    showRecentMenu();
}

} // namespace tarvonel
