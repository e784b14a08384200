#pragma once

#include "CardSession.h"
#include "RecentCards.h"
#include "ShellServices.h"

#include <QObject>

#include <memory>

namespace tarvonel {

// The card commands of the main window: new, open, close, save, save as, the Master Key, the security
// parameters and the recent cards, with the card session they drive and the dialogs its questions
// show (the Master Key dialog, the open-card dialog, the save and open file choices).
class CardCommands : public QObject, private CardSessionUi
{
public:
    explicit CardCommands(ShellServices& services);
    ~CardCommands() override;

    CardSession& session() { return *m_session; }
    TFrmSalva* masterKeyDialog() const { return m_salva; }
    TFrmApri* openCardDialog() const { return m_apri; }
    // While a new card is being made: the group tree opens its first node when the card shows.
    bool makingNewCard() const { return m_makingNewCard; }

    // The open-card dialog asks for the locked card's key.
    void askUnlock();
    // The close command, also when the inactivity time-out closes the card: the card goes, the card
    // closed is offered among the recent cards and the clipboard is emptied. False when the card stayed
    // open (its save was refused or failed).
    bool closeCard();
    // At every show of the window: the recent list ages and its items are shown again.
    void ageRecentCards();
    // The card folder "Schede" of the program folder, made when missing.
    QString cardFolder() const;

private:
    bool askYesNo(Question question) override;
    std::optional<SecureString> askMasterKey(TFrmSalva::Mode mode) override;
    std::optional<QString> askSavePath() override;
    std::optional<QString> askOpenPath() override;
    bool askCardKey(bool unlocking, const TFrmApri::OkHandler& onOk) override;
    void showMessage(StandardMessage message) override;
    void playMessageSound() override;
    void cardChanged() override;
    void recentCardUsed(const QString& path, bool opened) override;

    void wireCommands();
    // Rebuilds the recent cards from the options lines and shows them; showRecentMenu() only shows
    // the items as the last routine left them.
    void refreshRecentMenu();
    void showRecentMenu();
    void registerCardExtension();

    ShellServices& m_services;
    std::unique_ptr<CardStorage> m_ownStorage;
    std::unique_ptr<CardSession> m_session;
    RecentCards m_recent;
    TFrmSalva* m_salva = nullptr;
    TFrmApri* m_apri = nullptr;
    bool m_makingNewCard = false;
};

} // namespace tarvonel
