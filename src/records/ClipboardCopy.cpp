/*
 * Copies a password or user name to the clipboard and takes it off again, by hand or after a
 * countdown. QtClipboardWriter handles the clipboard object itself, while ClipboardCopy decides
 * when a copy is allowed. A copy closes the gate m_Abil_clip, and clearing through ClipboardCopy
 * opens it again. While the timer runs, Timer2Timer replaces the card's status line, whose earlier
 * text waits in m_Lab_text.
 */
#include "ClipboardCopy.h"

#include "card/KeyStore.h"
#include "platform/Cp1252.h"
#include "appdata/Messages.h"
#include "appdata/Sounds.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <exception>

namespace tarvonel {

void wipeUnsharedText(QString& text)
{
    // Only an unshared buffer is overwritten: on a shared one data() would first make a private
    // copy, and the zeros would go there instead of into the original.
    if (text.isDetached())
        std::fill_n(text.data(), text.size(), QChar(u'\0'));
    text.clear();
}

QtClipboardWriter::QtClipboardWriter(QClipboard* clipboard) : m_clipboard(clipboard) {}

QClipboard* QtClipboardWriter::clipboard() const
{
    return m_clipboard ? m_clipboard : QGuiApplication::clipboard();
}

void QtClipboardWriter::writeSecret(const QString& text)
{
    // The previous secret is wiped while its object is still at hand; setMimeData then gives the
    // clipboard ownership of the new one.
    if (m_served)
        m_served->Wipe();
    auto* data = new SecretMimeData(text);
    m_served = data;
    clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void QtClipboardWriter::clear()
{
    // Wiped first, should the clipboard keep the object a while after the clear.
    if (m_served)
        m_served->Wipe();
    QClipboard* board = clipboard();
    board->clear(QClipboard::Clipboard);
    if (board->supportsSelection())
        board->clear(QClipboard::Selection);
}

void QtClipboardWriter::wipeSecret()
{
    if (!m_served)
        return;
    QClipboard* board = clipboard();
    // Content that another program has put there since is left alone: the clipboard is cleared
    // only if it still serves this object.
    const bool served = board->mimeData(QClipboard::Clipboard) == m_served;
    m_served->Wipe();
    if (served)
        board->clear(QClipboard::Clipboard);
}

ClipboardCopy::ClipboardCopy(CardData& card, Services services) : m_card(card), m_services(std::move(services)) {}

// A new duration applies from the next copy, as WriteAndCount loads the counter from it.
void ClipboardCopy::SetCountdownOptions(bool enabled, int seconds)
{
    m_Lab_clip = enabled;
    m_Lab_nmclip1 = std::max(kMinimumSeconds, seconds);
}

QString ClipboardCopy::Text(int index, const char* italian) const
{
    const QString it = QString::fromUtf8(italian);
    return m_services.text ? m_services.text(index, it) : it;
}

void ClipboardCopy::SetTimer2(bool running)
{
    // The timer service is called only on a real change, so repeated stops do no harm.
    if (m_Timer2 == running)
        return;
    m_Timer2 = running;
    m_services.timer2(running);
}

bool ClipboardCopy::CanCopy(bool covered) const
{
    return !covered && m_card.RecordOfRow(m_card.selectedRow) >= 0 && !m_Abil_clip;
}

void ClipboardCopy::WriteAndCount(QString copied)
{
    m_services.clipboard.writeSecret(copied);
    // A user name still shares its buffer with the record, so this call leaves the record's text
    // intact.
    wipeUnsharedText(copied);
    // Without the countdown the gate stays closed until PulclipboExecute or StopAndClear opens it.
    if (!m_Lab_clip)
        return;
    // Saved before the first tick overwrites the status line.
    m_Lab_text = m_card.recordStatus;
    m_Lab_nmclip = m_Lab_nmclip1;
    SetTimer2(true);
}

// The clipboard is cleared before decryption, so a failure leaves it empty rather than holding its
// old content.
bool ClipboardCopy::ClipboExecute(bool covered)
{
    m_card.RemoveSearchResultNode();
    if (!CanCopy(covered))
        return false;
    m_Abil_clip = true;
    m_services.sounds.PlayClipboardWriteSound();
    m_services.clipboard.clear();
    QString password;
    try {
        const TPasswordRecord& record =
            m_card.Lv_pas1[static_cast<std::size_t>(m_card.RecordOfRow(m_card.selectedRow))];
        const SecureString plain = m_services.keys.DecryptWithRecordKey(record.PASSWORD);
        password = cp1252::toUnicode(plain.view());
    } catch (const std::exception&) {
        // Left closed, the gate would refuse every later copy without a word.
        m_Abil_clip = false;
        m_services.messages.ShowMsgOperationFailed();
        return false;
    }
    WriteAndCount(std::move(password));
    return true;
}

bool ClipboardCopy::UserclipboExecute(bool covered)
{
    m_card.RemoveSearchResultNode();
    if (!m_card.actions.Userclipbo || !CanCopy(covered))
        return false;
    m_Abil_clip = true;
    m_services.sounds.PlayClipboardWriteSound();
    m_services.clipboard.clear();
    // A record without a user name holds "------", which is copied as it is.
    WriteAndCount(m_card.Lv_pas1[static_cast<std::size_t>(m_card.RecordOfRow(m_card.selectedRow))].USER_NAME);
    return true;
}

void ClipboardCopy::PulclipboExecute()
{
    m_services.sounds.PlayClipboardManualClearSound();
    // m_Lab_text belongs to a running countdown; at other times it may be out of date and must not
    // be put back.
    if (m_Timer2) {
        SetTimer2(false);
        m_card.recordStatus = m_Lab_text;
    }
    m_services.clipboard.clear();
    m_Abil_clip = false;
}

void ClipboardCopy::Timer2Timer()
{
    // Ignores a tick that arrives after the timer was stopped.
    if (!m_Timer2)
        return;
    if (m_Lab_nmclip > 0)
        --m_Lab_nmclip;
    m_card.recordStatus =
        Text(197, "Cancellazione clipboard tra ") + QString::number(m_Lab_nmclip) + Text(198, " secondi");
    // With 10 seconds and m_Lab_clip1 at 0, the tenth tick reaches 0, clears the clipboard and
    // plays the sound. The eleventh stays at 0, clears once more, raises m_Lab_clip1 to 2 and
    // stops the timer.
    if (m_Lab_nmclip != 0)
        return;

    m_services.clipboard.clear();
    ++m_Lab_clip1;
    m_card.recordStatus = Text(199, "La clipboard è stata cancellata");
    if (m_Lab_clip1 == 1)
        m_services.sounds.PlayClipboardClearSound();
    if (m_Lab_clip1 >= 2) {
        SetTimer2(false);
        m_Lab_clip1 = 0;
        m_card.recordStatus = m_Lab_text;
    }
    m_Abil_clip = false;
    // The row selected at the copy is selected again and shows its status line; a row that is gone
    // leaves no selection and the text above.
    m_card.SyncSelectedRecord(m_card.Lab_rig, m_services.text);
}

void ClipboardCopy::CancelClipboardCountdown()
{
    if (!m_Timer2)
        return;
    m_services.clipboard.clear();
    SetTimer2(false);
    m_Abil_clip = false;
    // The countdown text must not outlive the countdown: the text it replaced comes back, and the
    // selected row's status line when there is one.
    m_card.recordStatus = m_Lab_text;
    m_card.RestoreAfterClipboardCountdown(m_services.text);
}

// Unlike the cancellation above, this clears even when no countdown runs, and it leaves the status
// line as it is.
void ClipboardCopy::StopAndClear()
{
    m_services.clipboard.clear();
    SetTimer2(false);
    m_Abil_clip = false;
}

} // namespace tarvonel
