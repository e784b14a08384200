/*
 * Turns a program event into a sound file and hands it to the player. Play looks the event up in a
 * fixed table, reads the chosen sound name and then the folder through the option reader, and lets
 * the two resolve functions decide whether they lead to a playable file. Nothing is kept between
 * calls, and a name or folder that does not resolve ends in silence, not in an error.
 */
#include "Sounds.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace tarvonel {

const std::array<EventSoundInfo, 16>& eventSoundTable()
{
    static const std::array<EventSoundInfo, 16> table{{
        {EventSound::OpenProgram, "PlayOpenProgramSound", Option::SoundOpenProgram},
        {EventSound::CloseProgram, "PlayCloseProgramSound", Option::SoundCloseProgram},
        {EventSound::Menu, "PlayMenuSound", Option::SoundMenu},
        {EventSound::LockCard, "PlayLockCardSound", Option::SoundLockCard},
        {EventSound::Minimize, "PlayMinimizeSound", Option::SoundMinimize},
        {EventSound::Restore, "PlayRestoreSound", Option::SoundRestore},
        {EventSound::PopupMenu, "PlayPopupMenuSound", Option::SoundPopupMenu},
        {EventSound::TrayMenu, "PlayTrayMenuSound", Option::SoundTrayMenu},
        {EventSound::Message, "PlayMessageSound", Option::SoundMessage},
        {EventSound::ClipboardWrite, "PlayClipboardWriteSound", Option::SoundClipboardWrite},
        {EventSound::ClipboardClear, "PlayClipboardClearSound", Option::SoundClipboardClear},
        {EventSound::ClipboardManualClear, "PlayClipboardManualClearSound", Option::SoundClipboardManualClear},
        {EventSound::CardAlgorithm, "PlayCardAlgorithmSound", Option::SoundCardAlgorithm},
        {EventSound::Alphabet, "PlayAlphabetSound", Option::SoundAlphabet},
        {EventSound::FileEncrypt, "PlayFileEncryptSound", Option::SoundFileEncrypt},
        {EventSound::FileDecrypt, "PlayFileDecryptSound", Option::SoundFileDecrypt},
    }};
    return table;
}

const EventSoundInfo& eventSoundInfo(EventSound sound)
{
    // The enumerator's value is the index, so the table must list its entries in the order of
    // EventSound; an entry out of place would make an event read another event's option.
    return eventSoundTable()[static_cast<std::size_t>(sound)];
}

QString resolveSoundFolder(const QString& folder)
{
    if (cp1252::equalWithoutCase(folder, QString::fromLatin1(optionLine(Option::SoundFolder).byDefault)))
        return QStringLiteral("/usr/share/sounds");
    return folder;
}

std::optional<QString> resolveSoundFile(const QString& name, const QString& folder)
{
    // ".wav" alone has 4 characters and is refused: there must be a name before the extension.
    if (name.size() <= 4 || !cp1252::endsWithWithoutCase(name, u".wav") || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral("..")))
        return std::nullopt;
    for (const QChar ch : name) {
        if (ch.unicode() < 0x20)
            return std::nullopt;
    }
    // A relative folder would be looked up from the process's working directory, so it counts as
    // no folder.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return std::nullopt;
    const QFileInfo file(QDir(folder).filePath(name));
    if (!file.isFile())
        return std::nullopt;
    return file.filePath();
}

// The player is held by reference and must outlive this object.
EventSounds::EventSounds(OptionReader options, SoundPlayer& player) : m_options(std::move(options)), m_player(player) {}

void EventSounds::Play(EventSound sound) const
{
    // Calling an empty std::function throws, so an unset reader is treated as silence.
    if (!m_options)
        return;
    const Option option = eventSoundInfo(sound).option;
    const QString name = m_options(optionKey(option), QLatin1String(optionLine(option).byDefault));
    if (name == QLatin1String(kNoSound))
        return;
    const QString folder = resolveSoundFolder(
        m_options(optionKey(Option::SoundFolder), QLatin1String(optionLine(Option::SoundFolder).byDefault)));
    if (const std::optional<QString> file = resolveSoundFile(name, folder))
        m_player.play(*file);
}

} // namespace tarvonel
