#include "Sounds.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace tarvonel {

const std::array<EventSoundInfo, 16>& eventSoundTable()
{
    static const std::array<EventSoundInfo, 16> table{{
        {EventSound::OpenProgram, "PlayOpenProgramSound", "TarvoDefaultSongOpenPrg", 67},
        {EventSound::CloseProgram, "PlayCloseProgramSound", "TarvoDefaultSongClosePrg", 68},
        {EventSound::Menu, "PlayMenuSound", "TarvoDefaultSongMenuPrg", 69},
        {EventSound::LockCard, "PlayLockCardSound", "TarvoDefaultSongLockCard", 70},
        {EventSound::Minimize, "PlayMinimizeSound", "TarvoDefaultSongApplicationMinimize", 71},
        {EventSound::Restore, "PlayRestoreSound", "TarvoDefaultSongApplicationRestore", 72},
        {EventSound::PopupMenu, "PlayPopupMenuSound", "TarvoDefaultSongMenuPopupPgrm", 73},
        {EventSound::TrayMenu, "PlayTrayMenuSound", "TarvoDefaultSongMenuPopupTryBarPgrm", 74},
        {EventSound::Message, "PlayMessageSound", "TarvoDefaultSongMessage", 75},
        {EventSound::ClipboardWrite, "PlayClipboardWriteSound", "TarvoDefaultSongClipboardWrite", 76},
        {EventSound::ClipboardClear, "PlayClipboardClearSound", "TarvoDefaultSongClipboardClear", 77},
        {EventSound::ClipboardManualClear, "PlayClipboardManualClearSound", "TarvoDefaultSongClipboardManualClear", 78},
        {EventSound::CardAlgorithm, "PlayCardAlgorithmSound", "TarvoDefaultSongAlgorithmCard", 80},
        {EventSound::Alphabet, "PlayAlphabetSound", "TarvoDefaultSongAlgorithmAlphabet", 81},
        {EventSound::FileEncrypt, "PlayFileEncryptSound", "TarvoDefaultSongFileEncrypt", 82},
        {EventSound::FileDecrypt, "PlayFileDecryptSound", "TarvoDefaultSongFileDecrypt", 83},
    }};
    return table;
}

const EventSoundInfo& eventSoundInfo(EventSound sound)
{
    return eventSoundTable()[static_cast<std::size_t>(sound)];
}

QString resolveSoundFolder(const QString& folder)
{
    if (cp1252::equalWithoutCase(folder, QString::fromLatin1(kDefaultSoundFolder)))
        return QStringLiteral("/usr/share/sounds");
    return folder;
}

std::optional<QString> resolveSoundFile(const QString& name, const QString& folder)
{
    if (name.size() <= 4 || !cp1252::endsWithWithoutCase(name, u".wav") || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral("..")))
        return std::nullopt;
    for (const QChar ch : name) {
        if (ch.unicode() < 0x20)
            return std::nullopt;
    }
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return std::nullopt;
    const QFileInfo file(QDir(folder).filePath(name));
    if (!file.isFile())
        return std::nullopt;
    return file.filePath();
}

EventSounds::EventSounds(OptionReader options, SoundPlayer& player) : m_options(std::move(options)), m_player(player) {}

void EventSounds::play(EventSound sound) const
{
    if (!m_options)
        return;
    const QString name = m_options(QLatin1String(eventSoundInfo(sound).optionKey), QLatin1String(kNoSound));
    if (name == QLatin1String(kNoSound))
        return;
    const QString folder =
        resolveSoundFolder(m_options(QLatin1String(kSoundFolderKey), QLatin1String(kDefaultSoundFolder)));
    if (const std::optional<QString> file = resolveSoundFile(name, folder))
        m_player.play(*file);
}

} // namespace tarvonel
