#pragma once

#include "card/CardData.h"
#include "platform/SecureString.h"
#include "records/SecretMimeData.h"

#include <QMimeData>
#include <QPointer>
#include <QString>

#include <functional>

class QClipboard;

namespace tarvonel {

class EventSounds;
class KeyStore;
class StandardMessages;

// Overwrites a text's characters when no other QString shares them (a shared copy belongs to its
// other owner, which keeps it on purpose).
void wipeUnsharedText(QString& text);

// Where the copy commands put their texts.
class ClipboardWriter
{
public:
    virtual ~ClipboardWriter() = default;
    // Puts the text on the clipboard as plain text, marked as a secret.
    virtual void writeSecret(const QString& text) = 0;
    // Empties the clipboard and the X11 selection; a secret written here is wiped.
    virtual void clear() = 0;
    // At exit: wipes a secret written here (and takes it off the clipboard), whatever else the
    // clipboard holds stays.
    virtual void wipeSecret() {}
};

// The desktop clipboard of the application (or the one given).
class QtClipboardWriter final : public ClipboardWriter
{
public:
    explicit QtClipboardWriter(QClipboard* clipboard = nullptr);
    void writeSecret(const QString& text) override;
    void clear() override;
    void wipeSecret() override;
    // The data of the last secret written, while the clipboard keeps it.
    const SecretMimeData* served() const { return m_served; }

private:
    QClipboard* clipboard() const;
    QClipboard* m_clipboard;
    // Owned by the clipboard, which deletes it when replaced or cleared.
    QPointer<SecretMimeData> m_served;
};

// The copy of a record's password or user name to the clipboard with its countdown Timer2, which
// clears the clipboard again after Lab_nmclip1 seconds and once more a second later.
//
// States: idle (Timer2 stopped, gate open); copied without countdown (stopped, gate closed);
// counting (running, gate closed, Lab_clip1 0); cleared once (running, gate open, Lab_clip1 1).
// A copy does nothing while the gate Abil_clip is closed.
//
// Status panel 1 is the card's recordStatus: the routines here write it as the other record
// routines do, and the window shows it after each call.
class ClipboardCopy
{
public:
    static constexpr int kMinimumSeconds = 15;

    struct Services
    {
        ClipboardWriter& clipboard;
        const EventSounds& sounds;
        const StandardMessages& messages;
        const KeyStore& keys;
        LanguageText text = {};
        // Starts (true) or stops (false) the one-second timer whose ticks call Timer2Timer.
        std::function<void(bool running)> timer2 = [](bool) {};
    };

    ClipboardCopy(CardData& card, Services services);

    // Lab_clip (option TarvoOptionsTimeClipboardClear) and Lab_nmclip1 (option
    // TarvoOptionsTimeSecondClipboardClear), raised to 15 seconds when smaller.
    void SetCountdownOptions(bool enabled, int seconds);
    bool Lab_clip() const { return m_Lab_clip; }
    int Lab_nmclip1() const { return m_Lab_nmclip1; }

    // Copies the selected row's password (ClipboExecute) or user name (UserclipboExecute, only while
    // its action is enabled). Nothing happens while the card area is covered, no row is selected or
    // a copy is pending. A password that cannot be decrypted opens the gate again and shows
    // "Impossibile eseguire l'operazione!". True when a text reached the clipboard.
    bool ClipboExecute(bool covered);
    bool UserclipboExecute(bool covered);

    // "Pulisci clip&board...": clears by hand, also while the card area is covered.
    void PulclipboExecute();

    // One second of Timer2.
    void Timer2Timer();

    // What other commands call before they change the card or open a window: ends a running
    // countdown (nothing while none runs) and gives the record list its popup and status line back.
    void CancelClipboardCountdown();

    // Choosing a group, a new, closed or locked card, the open-card dialog and the show-all switch:
    // the clipboard is cleared, Timer2 stops and the gate opens; the status line stays.
    void StopAndClear();

    bool Timer2Enabled() const { return m_Timer2; }
    bool Abil_clip() const { return m_Abil_clip; }
    int Lab_nmclip() const { return m_Lab_nmclip; }
    int Lab_clip1() const { return m_Lab_clip1; }
    const QString& Lab_text() const { return m_Lab_text; }

private:
    bool CanCopy(bool covered) const;
    void WriteAndCount(QString text);
    void SetTimer2(bool running);
    QString Text(int index, const char* italian) const;

    CardData& m_card;
    Services m_services;
    bool m_Lab_clip = true;
    int m_Lab_nmclip1 = kMinimumSeconds;
    bool m_Timer2 = false;
    bool m_Abil_clip = false;
    int m_Lab_nmclip = 0;
    int m_Lab_clip1 = 0;
    QString m_Lab_text;
};

} // namespace tarvonel
