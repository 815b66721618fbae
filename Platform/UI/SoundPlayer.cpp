// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/SoundPlayer.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/UI/UiLog.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>
#include <list>
#include <memory>
#include <utility>

namespace ui {

namespace {

// Upper bound on loaded system-sound effects. When the cache already holds this many, the least
// recently played one is dropped before a new one is added.
constexpr size_t kMaxCached = 12;

// The bundle's "Sounds/<name>.wav" (a test's resource folders first).
std::unique_ptr<QSoundEffect> makeEffect(const QString& name) {
    // Strips a trailing ".wav" so that "click" and "click.wav" both resolve to Sounds/click of
    // type wav. The check is case-sensitive, so "click.WAV" keeps its suffix.
    QString base = name;
    if (base.endsWith(QLatin1String(".wav")))
        base.chop(4);
    const QString path = platform::Bundle::main().pathForResource("Sounds/" + base, "wav");
    if (path.isEmpty()) {
        qCWarning(lcUI) << "no sound named" << name;
        return nullptr;
    }
    auto effect = std::make_unique<QSoundEffect>();
    // A path beginning with ':' is a Qt resource path and needs the "qrc" scheme to become a URL,
    // so ":/Sounds/a.wav" gives "qrc:/Sounds/a.wav". Any other path is taken as a local file.
    effect->setSource(path.startsWith(':') ? QUrl(QStringLiteral("qrc") + path)
                                           : QUrl::fromLocalFile(path));
    return effect;
}

// Whether the desktop has an audio output now. Without one a sound effect warns at every play;
// this says it once and the sound is skipped.
bool canPlay() {
    if (!QMediaDevices::defaultAudioOutput().isNull())
        return true;
    // Function-local static: the warning is logged on the first failed check only, for the life of
    // the process. Every failed call still returns false.
    static bool said = false;
    if (!std::exchange(said, true))
        qCWarning(lcUI) << "no audio output device: the app's sounds are not played";
    return false;
}

} // namespace

SoundPlayer& SoundPlayer::shared() {
    return platform::sharedOr<SoundPlayer, EffectSoundPlayer>();
}

struct EffectSoundPlayer::Impl {
    // Least-recently-used order. playSystemSound moves a hit to the back and evicts from the
    // front, so the front is the oldest entry.
    std::list<std::pair<QString, std::unique_ptr<QSoundEffect>>> cache; // most recent last
    // Holds only the last file's effect. Each playFile replaces it, and replayLastFile plays
    // whatever is held here.
    std::unique_ptr<QSoundEffect> file;
};

EffectSoundPlayer::EffectSoundPlayer() : impl_(std::make_unique<Impl>()) {}
EffectSoundPlayer::~EffectSoundPlayer() = default;

void EffectSoundPlayer::playSystemSound(const QString& requested) {
    // Same normalisation as makeEffect, so cache keys never carry the ".wav" suffix and a name and
    // its ".wav" form share one entry.
    const QString name =
        requested.endsWith(QLatin1String(".wav")) ? requested.chopped(4) : requested;
    auto& cache = impl_->cache;
    auto it =
        std::find_if(cache.begin(), cache.end(), [&](const auto& e) { return e.first == name; });
    if (it == cache.end()) {
        // A failed lookup is not cached, so a missing sound is searched for and warned about again
        // on every request.
        std::unique_ptr<QSoundEffect> effect = makeEffect(name);
        if (!effect)
            return;
        if (cache.size() >= kMaxCached)
            cache.pop_front();
        cache.emplace_back(name, std::move(effect));
    } else {
        // A hit is moved to the back in place: splice relinks the existing node within the same
        // list.
        cache.splice(cache.end(), cache, it);
    }
    // The effect is loaded and cached even when there is no output device, so a later play after a
    // device appears reuses it.
    if (canPlay())
        cache.back().second->play();
}

// Short sounds play as PCM WAV (the media framework's player is not dependable on machines
// without its plug-ins): a WAV rendition beside the named file is preferred.
bool EffectSoundPlayer::playFile(const QString& name, const QString& type) {
    const platform::Bundle& bundle = platform::Bundle::main();
    QString path = bundle.pathForResource(name, QStringLiteral("wav"));
    // Warns only when the requested type is not wav and a file of that type exists. The caller
    // thus learns the file is present but has no playable rendition, and the call still fails
    // below.
    if (path.isEmpty() && type.compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0 &&
        !bundle.pathForResource(name, type).isEmpty())
        qCWarning(lcUI) << "sound file" << name + '.' + type << "has no WAV rendition";
    if (path.isEmpty()) {
        qCWarning(lcUI) << "no sound file" << name;
        return false;
    }
    // A new effect is built on every call, even for the same file, replacing the one kept for
    // replayLastFile.
    impl_->file = std::make_unique<QSoundEffect>();
    impl_->file->setSource(path.startsWith(':') ? QUrl(QStringLiteral("qrc") + path)
                                                : QUrl::fromLocalFile(path));
    if (canPlay())
        impl_->file->play();
    // True means the WAV was found, not that it was heard: with no audio device the effect is set
    // up but not played.
    return true;
}

void EffectSoundPlayer::replayLastFile() {
    // Does nothing before the first successful playFile.
    if (impl_->file && canPlay())
        impl_->file->play();
}

QStringList EffectSoundPlayer::cachedNames() const {
    QStringList names;
    for (const auto& e : impl_->cache)
        names << e.first;
    return names;
}

} // namespace ui
