#pragma once

#include "appdata/OptionLines.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QSoundEffect;

namespace tarvonel {

// Plays one sound file without waiting; a new sound replaces the one still playing. Failures
// are silent.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& filePath) = 0;
};

// The desktop player: one QSoundEffect, created at the first sound.
class QtSoundPlayer : public SoundPlayer
{
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    void play(const QString& filePath) override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

// Reads one option of section "Tarvonel" of the options file at the moment of the call, with a
// default for a missing file or key.
using OptionReader = std::function<QString(const QString& key, const QString& defaultValue)>;

enum class EventSound {
    OpenProgram,
    CloseProgram,
    Menu,
    LockCard,
    Minimize,
    Restore,
    PopupMenu,
    TrayMenu,
    Message,
    ClipboardWrite,
    ClipboardClear,
    ClipboardManualClear,
    CardAlgorithm,
    Alphabet,
    FileEncrypt,
    FileDecrypt,
};

// An event's sound, chosen on the options line of option.
struct EventSoundInfo
{
    EventSound sound;
    const char* routine;
    Option option;
};

const std::array<EventSoundInfo, 16>& eventSoundTable();
const EventSoundInfo& eventSoundInfo(EventSound sound);

// What a sound line reads as when missing, and the choice of silence.
inline constexpr const char* kNoSound = optionLine(Option::SoundOpenProgram).byDefault;
inline constexpr const char* kSoundFolderKey = optionLine(Option::SoundFolder).key;

// The sound folder of the options; the Windows media folder of the template, in any case,
// is the desktop's sound folder "/usr/share/sounds".
QString resolveSoundFolder(const QString& folder);
// The file a stored sound name plays: a bare ".wav" name (no folder, no "..") of an existing file
// in an absolute sound folder, or nothing.
std::optional<QString> resolveSoundFile(const QString& name, const QString& folder);

// The event sounds. Each reads its option at the moment of the event, so a sound chosen in the
// options window is heard at the next event; "No Sound" (exactly) is silence.
class EventSounds
{
public:
    EventSounds(OptionReader options, SoundPlayer& player);

    void Play(EventSound sound) const;

    void PlayOpenProgramSound() const { Play(EventSound::OpenProgram); }
    void PlayCloseProgramSound() const { Play(EventSound::CloseProgram); }
    void PlayMenuSound() const { Play(EventSound::Menu); }
    void PlayLockCardSound() const { Play(EventSound::LockCard); }
    void PlayMinimizeSound() const { Play(EventSound::Minimize); }
    void PlayRestoreSound() const { Play(EventSound::Restore); }
    void PlayPopupMenuSound() const { Play(EventSound::PopupMenu); }
    void PlayTrayMenuSound() const { Play(EventSound::TrayMenu); }
    void PlayMessageSound() const { Play(EventSound::Message); }
    void PlayClipboardWriteSound() const { Play(EventSound::ClipboardWrite); }
    void PlayClipboardClearSound() const { Play(EventSound::ClipboardClear); }
    void PlayClipboardManualClearSound() const { Play(EventSound::ClipboardManualClear); }
    void PlayCardAlgorithmSound() const { Play(EventSound::CardAlgorithm); }
    void PlayAlphabetSound() const { Play(EventSound::Alphabet); }
    void PlayFileEncryptSound() const { Play(EventSound::FileEncrypt); }
    void PlayFileDecryptSound() const { Play(EventSound::FileDecrypt); }

private:
    OptionReader m_options;
    SoundPlayer& m_player;
};

} // namespace tarvonel
