// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/DialPadTone.h"

#include "Platform/Audio/AudioSession.h"
#include "Platform/UI/SoundPlayer.h"

// The tones are named for "mp3" files in the bundle; the sound player reads their WAV
// renditions under "Sounds/".
QString DialPadTone::toneName(const QString& character) {
    QString mapped = character;
    if (character == QLatin1String("#"))
        mapped = QStringLiteral("10");
    else if (character == QLatin1String("*"))
        mapped = QStringLiteral("11");
    return QStringLiteral("dtmf-%1").arg(mapped);
}

void DialPadTone::playSound(const QString& character) {
    auto& session = platform::AudioSession::shared();
    session.setCategory(platform::AudioSession::Category::Playback);
    // The playback category's own speaker option: the route override would stay on for a
    // call dialled from the pad.
    session.setDefaultToSpeaker(true);
    ui::SoundPlayer::shared().playSystemSound(toneName(character));
}
