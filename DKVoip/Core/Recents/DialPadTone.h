// SPDX-License-Identifier: GPL-3.0-or-later
// The key tones of the dial pad: the tone of a key's character played as a system sound
// through the speaker. Each tone is loaded once and reused by the sound player. Main thread.
#pragma once

#include <QString>

class DialPadTone {
public:
    // The bundle name of the tone of `character` ("#" is "dtmf-10", "*" is "dtmf-11").
    static QString toneName(const QString& character);
    // Sets the audio session to playback through the speaker and plays the tone; a key
    // without a tone file stays silent.
    static void playSound(const QString& character);
};
