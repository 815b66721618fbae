// SPDX-License-Identifier: GPL-3.0-or-later
// Sounds from the bundle, fire and forget: system sounds ("Sounds/<name>.wav") keep one loaded
// effect per name, at most twelve; a sound file "<name>.<type>" plays from its WAV rendition
// ("<name>.wav"), one at a time. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace ui {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    static SoundPlayer& shared();
    virtual void playSystemSound(const QString& name) = 0;
    // False when the bundle has no such file; the player of the last file is kept for replay.
    virtual bool playFile(const QString& name, const QString& type) = 0;
    virtual void replayLastFile() = 0;
};

class EffectSoundPlayer : public SoundPlayer {
public:
    EffectSoundPlayer();
    ~EffectSoundPlayer() override;
    void playSystemSound(const QString& name) override;
    bool playFile(const QString& name, const QString& type) override;
    void replayLastFile() override;
    QStringList cachedNames() const; // most recent last

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ui
