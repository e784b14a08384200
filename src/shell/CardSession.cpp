#include "CardSession.h"

#include "card/KeyStore.h"

#include <QFileInfo>

#include <exception>

namespace tarvonel {

CardSession::CardSession(AppState& state, CardData& card, KeyStore& keys, CardStorage& storage, CardSessionUi& ui)
    : m_state(state), m_card(card), m_keys(keys), m_storage(storage), m_ui(ui)
{
}

void CardSession::MarkChanged()
{
    m_state.Lab_salvico = true;
    m_ui.cardChanged();
}

bool CardSession::OfferToSave()
{
    if (!HasCard() || !m_state.Lab_salvico)
        return true;
    m_ui.playMessageSound();
    if (m_state.Lab_Opcl || m_state.Lab_path.isEmpty()) {
        if (!m_ui.askYesNo(CardSessionUi::Question::NewCard))
            return true;
        return SaveWithNewKey();
    }
    if (!m_ui.askYesNo(CardSessionUi::Question::ModifiedCard))
        return true;
    return SaveCard();
}

bool CardSession::SaveWithNewKey()
{
    const std::optional<SecureString> masterString = m_ui.askMasterKey(TFrmSalva::Mode::NewCard);
    if (!masterString)
        return false;
    return SaveNewCard(*masterString);
}

bool CardSession::SaveNewCard(const SecureString& masterString)
{
    const std::optional<QString> path = m_ui.askSavePath();
    if (!path || path->isEmpty())
        return false;
    // A first save and a save as keep the record key; the card gets the new Master Key only once
    // its file has been written with it. A writer that throws (memory included) fails like one
    // that reports failure: the card stays unsaved under its old key.
    try {
        if (!m_storage.write(*path, m_card, m_keys.RecordKey(), m_state.Lab_Alg, masterString)) {
            m_ui.showMessage(StandardMessage::OperationFailed);
            return false;
        }
        m_keys.HoldMasterKey(masterString);
    } catch (const std::exception&) {
        m_ui.showMessage(StandardMessage::OperationFailed);
        return false;
    }
    m_keys.DropPendingMasterKey();
    // The alphabet window restores the alphabet as the card file holds it.
    m_card.Lista_alfa = m_card.Listalfa;
    m_state.Lab_path = *path;
    m_state.Percorso = *path;
    m_state.Lab_Opcl = false;
    m_state.Lab_mod = CardMode::InFile;
    m_state.Lab_salvico = false;
    m_ui.recentCardUsed(*path, false);
    m_state.Lab_saveas = false;
    m_ui.cardChanged();
    return true;
}

bool CardSession::SaveCard()
{
    if (m_state.Percorso.isEmpty())
        m_state.Percorso = m_state.Lab_path;
    const QString target = m_state.Percorso;
    try {
        // The record key is renewed at every save of a card that has a file.
        const auto passwords = m_card.RecordPasswords();
        const auto temporary = m_card.TemporaryPasswords();
        m_keys.RotateRecordKey(passwords, temporary);
        const SecureString masterString =
            m_keys.HasPendingMasterKey() ? m_keys.ReadPendingMasterKey() : m_keys.ReadHeldMasterKey();
        if (!m_storage.write(target, m_card, m_keys.RecordKey(), m_state.Lab_Alg, masterString)) {
            m_ui.showMessage(StandardMessage::OperationFailed);
            return false;
        }
    } catch (const std::exception&) {
        m_ui.showMessage(StandardMessage::OperationFailed);
        return false;
    }
    m_card.Lista_alfa = m_card.Listalfa;
    m_keys.CommitPendingMasterKey();
    m_state.Lab_mod = CardMode::InFile;
    m_state.Lab_salvico = false;
    m_ui.cardChanged();
    return true;
}

void CardSession::NuovaschedaExecute()
{
    if (m_state.Lab_lok)
        return;
    if (!OfferToSave())
        return;

    // A new record key, with the temporary passwords of this run moved under it.
    const std::string oldLine = m_keys.RecordKey();
    try {
        const SecureString oldKey = m_keys.UnwrapRecordKey();
        m_keys.MakeRecordKey();
        const SecureString newKey = m_keys.UnwrapRecordKey();
        m_keys.RekeyTemporaryList(oldKey, newKey, m_card.TemporaryPasswords());
    } catch (const std::exception&) {
        if (m_keys.RecordKey() != oldLine)
            m_keys.SetRecordKey(oldLine);
        m_ui.showMessage(StandardMessage::OperationFailed);
        return;
    }
    m_card.Clear();
    m_card.SetDefaultGroups();
    m_keys.ClearMasterKey();
    m_keys.DropPendingMasterKey();
    m_state.Lab_mod = CardMode::New;
    m_state.Lab_Opcl = true;
    m_state.Lab_path.clear();
    m_state.Percorso.clear();
    m_state.Lab_Alg = 0;
    // A new card starts with unsaved changes.
    m_state.Lab_salvico = true;
    m_ui.cardChanged();
}

void CardSession::AprischedaExecute()
{
    if (m_state.Lab_lok)
        return;
    if (HasCard() && m_state.Lab_salvico && (m_state.Lab_Opcl || m_state.Lab_path.isEmpty())) {
        // A card never saved: Yes stores it through the Master Key dialog, and the command ends there.
        m_ui.playMessageSound();
        if (m_ui.askYesNo(CardSessionUi::Question::NewCard)) {
            (void)SaveWithNewKey();
            return;
        }
    } else if (!OfferToSave()) {
        return;
    }
    const std::optional<QString> path = m_ui.askOpenPath();
    if (!path)
        return;
    // Only an existing file whose name ends in exactly ".ovn" is opened.
    if (!path->endsWith(QLatin1String(".ovn"), Qt::CaseSensitive) || !QFileInfo(*path).isFile())
        return;
    OpenChosenCard(*path);
}

void CardSession::OpenRecentCard(const QString& path)
{
    if (m_state.Lab_lok)
        return;
    if (!OfferToSave())
        return;
    OpenChosenCard(path);
}

void CardSession::OpenChosenCard(const QString& path)
{
    // The dialog asks for the key of the card at Lab_path; the shown card is dropped meanwhile.
    ResetCardView();
    m_state.Lab_path = path;
    m_state.Lab_mod = CardMode::None;
    m_state.Lab_salvico = false;
    m_ui.cardChanged();
    const bool opened = m_ui.askCardKey(false, [this](const SecureString& key) { return OpenCardFile(key); });
    if (!opened) {
        m_state.Lab_path.clear();
        m_state.Percorso.clear();
        m_ui.cardChanged();
    }
}

TFrmApri::OkOutcome CardSession::OpenCardFile(const SecureString& masterKey)
{
    SecureString masterString;
    CardStorage::ReadResult read;
    // A reader that throws (memory included) is a card that cannot be read; nothing has changed.
    try {
        masterString = MakeMasterString(masterKey.view());
        read = m_storage.read(m_state.Lab_path, masterString);
    } catch (const std::exception&) {
        m_ui.showMessage(StandardMessage::CannotOpenFile);
        return TFrmApri::OkOutcome::Retry;
    }
    switch (read.error) {
    case CardStorage::ReadError::CannotOpen:
        m_ui.showMessage(StandardMessage::CannotOpenFile);
        return TFrmApri::OkOutcome::Retry;
    case CardStorage::ReadError::WrongKey:
        m_ui.showMessage(StandardMessage::PasswordMismatch);
        return TFrmApri::OkOutcome::Retry;
    case CardStorage::ReadError::NotACard:
        m_ui.showMessage(StandardMessage::FileNotAccepted);
        return TFrmApri::OkOutcome::Retry;
    case CardStorage::ReadError::None:
        break;
    }

    // The card's record key replaces the current one, with the temporary passwords moved under it;
    // on any failure the keys and the temporary list stay as they were. The Master Key is wrapped
    // first, as the pending key, so that taking it afterwards cannot fail.
    const CardCipher cipher = read.opened.cipher;
    bool replaced = false;
    try {
        m_keys.SetPendingMasterKey(masterString);
        replaced = ReplaceOpenCard(m_card, m_keys, std::move(read.opened));
    } catch (const std::exception&) {
        replaced = false;
    }
    if (!replaced) {
        m_keys.DropPendingMasterKey();
        m_ui.showMessage(StandardMessage::FileNotAccepted);
        return TFrmApri::OkOutcome::Retry;
    }

    m_card.Lista_alfa = m_card.Listalfa;
    m_keys.CommitPendingMasterKey();
    m_state.Lab_Alg = static_cast<int>(cipher);
    m_state.Percorso = m_state.Lab_path;
    m_state.Lab_Opcl = false;
    m_state.Lab_mod = CardMode::InFile;
    m_state.Lab_salvico = false;
    m_state.Lab_lok = false;
    m_ui.recentCardUsed(m_state.Lab_path, true);
    m_ui.cardChanged();
    return TFrmApri::OkOutcome::Close;
}

TFrmApri::OkOutcome CardSession::UnlockCard(const SecureString& masterKey)
{
    try {
        if (MakeMasterString(masterKey.view()) != m_keys.ReadHeldMasterKey()) {
            m_ui.showMessage(StandardMessage::PasswordMismatch);
            return TFrmApri::OkOutcome::Retry;
        }
    } catch (const std::exception&) {
        return TFrmApri::OkOutcome::Close; // the card stays locked
    }
    m_state.Lab_lok = false;
    m_ui.cardChanged();
    return TFrmApri::OkOutcome::Close;
}

bool CardSession::ChiudischedaExecute()
{
    if (!HasCard())
        return true;
    if (!OfferToSave())
        return false;
    ResetCardView();
    m_keys.DropPendingMasterKey();
    m_state.Lab_mod = CardMode::None;
    m_state.Lab_path.clear();
    m_state.Percorso.clear();
    m_state.Lab_Opcl = false;
    m_state.Lab_salvico = false;
    m_ui.cardChanged();
    return true;
}

void CardSession::ResetCardView()
{
    // The temporary passwords outlive cards; everything else of the card goes.
    m_card.Clear();
}

bool CardSession::SalvschedaExecute()
{
    if (!HasCard() || m_state.Lab_lok)
        return false;
    if (!m_state.Lab_path.isEmpty() && !m_state.Lab_Opcl)
        return SaveCard();
    return SaveWithNewKey();
}

bool CardSession::SalvaconnomeExecute()
{
    if (!HasCard() || m_state.Lab_lok)
        return false;
    m_state.Lab_saveas = !m_state.Lab_path.isEmpty();
    m_state.Lab_dir = m_state.Lab_path;
    const bool saved = SaveWithNewKey();
    m_state.Lab_saveas = false;
    return saved;
}

void CardSession::CambiamasterExecute()
{
    if (!HasCard() || m_state.Lab_lok)
        return;
    const std::optional<SecureString> masterString = m_ui.askMasterKey(TFrmSalva::Mode::Change);
    if (!masterString)
        return;
    m_keys.SetPendingMasterKey(*masterString);
    MarkChanged();
}

bool CardSession::AskSaveChanges()
{
    return OfferToSave();
}

} // namespace tarvonel
