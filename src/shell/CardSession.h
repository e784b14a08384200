#pragma once

#include "AppState.h"
#include "appdata/Messages.h"
#include "records/Apri.h"
#include "card/CardCodec.h"
#include "card/CardData.h"
#include "records/Salva.h"
#include "platform/SecureString.h"

#include <QString>

#include <optional>
#include <string>

namespace tarvonel {

class KeyStore;

// Where cards are written and read: the card file format.
class CardStorage
{
public:
    enum class ReadError { None, CannotOpen, WrongKey, NotACard };
    struct ReadResult
    {
        ReadError error = ReadError::None;
        OpenedCard opened; // meaningful only without error
    };

    virtual ~CardStorage() = default;
    // The whole card or nothing: false leaves an existing file byte-identical.
    virtual bool write(const QString& path, const CardData& card, const std::string& recordKeyLine, int cipher,
                       std::string_view masterString) = 0;
    virtual ReadResult read(const QString& path, std::string_view masterString) = 0;
};

// What the card commands ask of the user; the main window shows dialogs, tests script answers.
class CardSessionUi
{
public:
    enum class Question { ModifiedCard, NewCard };

    virtual ~CardSessionUi() = default;
    virtual bool askYesNo(Question question) = 0;
    // The master string of a new Master Key from the Master Key dialog; nothing when it was closed.
    virtual std::optional<SecureString> askMasterKey(TFrmSalva::Mode mode) = 0;
    virtual std::optional<QString> askSavePath() = 0;
    virtual std::optional<QString> askOpenPath() = 0;
    // The open-card dialog, for opening (locked false) or unlocking; Ok hands the typed key to onOk.
    virtual bool askCardKey(bool unlocking, const TFrmApri::OkHandler& onOk) = 0;
    virtual void showMessage(StandardMessage message) = 0;
    virtual void playMessageSound() = 0;
    // The card data or state changed: show it again.
    virtual void cardChanged() = 0;
    // The card file of path was written or opened: note it among the recent cards.
    virtual void recentCardUsed(const QString& path, bool opened) = 0;
};

// The card commands of the main window, without its windows: new, open, save, save as, close,
// change Master Key, the save question at exit, and the open-card dialog's Ok (open or unlock).
// One changed flag (Lab_salvico) guards every command that would drop the card; a failed or
// cancelled save stops the command that asked for it; a new Master Key is held only once the card
// has been written with it. A storage that throws (out of memory included) fails its read or write
// here, with the message of a failed read or write: no exception leaves a command.
class CardSession
{
public:
    CardSession(AppState& state, CardData& card, KeyStore& keys, CardStorage& storage, CardSessionUi& ui);

    void NuovaschedaExecute();
    void AprischedaExecute();
    // Opens the card at path (a recent card); the shown card's changes are offered for saving first.
    void OpenRecentCard(const QString& path);
    bool ChiudischedaExecute();
    bool SalvschedaExecute();
    bool SalvaconnomeExecute();
    void CambiamasterExecute();
    // At program close: true when the program may close (saved, or the user said No).
    bool AskSaveChanges();

    // Flags a change of groups, records, alphabet or cipher.
    void MarkChanged();
    bool HasCard() const { return m_state.Lab_mod != CardMode::None; }
    bool HasUnsavedChanges() const { return m_state.Lab_salvico; }

    // The open-card dialog's Ok.
    TFrmApri::OkOutcome OpenCardFile(const SecureString& masterKey);
    TFrmApri::OkOutcome UnlockCard(const SecureString& masterKey);

    // Covers the card area and drops the shown card (close, and an open that has begun).
    void ResetCardView();

private:
    // The save question for the shown card; false when the command must stop.
    bool OfferToSave();
    bool SaveWithNewKey();
    bool SaveNewCard(const SecureString& masterString);
    bool SaveCard();
    void OpenChosenCard(const QString& path);

    AppState& m_state;
    CardData& m_card;
    KeyStore& m_keys;
    CardStorage& m_storage;
    CardSessionUi& m_ui;
};

} // namespace tarvonel
