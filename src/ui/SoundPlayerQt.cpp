#include "appdata/Sounds.h"

#include <QSoundEffect>
#include <QUrl>

namespace tarvonel {

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const QString& filePath)
{
    // Created at the first sound, so a program that plays none never opens an audio device.
    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(filePath));
    // Plays once loaded; a file that cannot be decoded leaves the effect in its error state, silently.
    m_effect->play();
}

} // namespace tarvonel
