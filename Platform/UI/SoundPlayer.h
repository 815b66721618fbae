// SPDX-License-Identifier: GPL-3.0-or-later
// Short sounds from the bundle ("Sounds/<name>.wav"), fire and forget. System sounds
// keep one loaded effect per name, at most twelve. Main thread only.
#pragma once

#include <QString>
#include <QStringList>

namespace ui {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    static SoundPlayer& shared();
    virtual void playSystemSound(const QString& name) = 0;
    virtual void playFile(const QString& name) = 0;
};

class EffectSoundPlayer : public SoundPlayer {
public:
    EffectSoundPlayer();
    ~EffectSoundPlayer() override;
    void playSystemSound(const QString& name) override;
    void playFile(const QString& name) override;
    QStringList cachedNames() const; // most recent last

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ui
