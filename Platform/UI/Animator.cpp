// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Animator.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/UI/View.h"

#include <cmath>

namespace ui {

namespace {

// A tick about every 16 ms, roughly 60 frames a second.
constexpr int kFrameMs = 16;

QVariant interpolate(const QVariant& a, const QVariant& b, double t) {
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    if (a.typeId() == QMetaType::QRectF) {
        const QRectF r1 = a.toRectF(), r2 = b.toRectF();
        return QRectF(mix(r1.x(), r2.x()), mix(r1.y(), r2.y()), mix(r1.width(), r2.width()),
                      mix(r1.height(), r2.height()));
    }
    if (a.typeId() == QMetaType::QPointF) {
        const QPointF p1 = a.toPointF(), p2 = b.toPointF();
        return QPointF(mix(p1.x(), p2.x()), mix(p1.y(), p2.y()));
    }
    return mix(a.toDouble(), b.toDouble());
}

} // namespace

Animator& Animator::shared() {
    static Animator* animator = new Animator; // lives as long as the process
    return *animator;
}

// Outside an animate() block nothing is recorded and false is returned. A second change to the
// same view and property within one group only moves the end value: alpha set 1→0.5 and then →0
// gives the track {1, 0}.
bool Animator::record(View* view, Property property, const QVariant& from, const QVariant& to) {
    if (!recording_)
        return false;
    for (Track& track : *recording_) {
        if (track.view == view && track.property == property) {
            track.values.back() = to;
            return true;
        }
    }
    recording_->push_back(Track{view, property, {from, to}});
    return true;
}

void Animator::animate(int ms, const std::function<void()>& changes,
                       std::function<void(bool)> completion) {
    std::vector<Track> tracks;
    // The outer recording is saved and restored so that a nested animate collects into its own
    // group. A zero duration records nothing, so its changes apply at once.
    std::vector<Track>* outer = recording_;
    recording_ = ms > 0 ? &tracks : nullptr;
    if (changes)
        changes();
    recording_ = outer;
    if (ms <= 0 || tracks.empty()) {
        // Nothing to draw over time: the values are already in place.
        for (const Track& track : tracks) {
            if (track.view && !stillAnimated(track.view, track.property))
                track.view->setPresented(track.property, std::nullopt);
        }
        if (completion)
            platform::Scheduler::shared().after(0, this, [completion] { completion(true); });
        return;
    }
    start(Running{0, 0, ms, std::move(tracks), std::move(completion)});
}

void Animator::addKeyframes(View* view, Property property, QVariantList values, int ms,
                            std::function<void(bool)> completion) {
    // Fewer than two values make no segment to move along.
    if (!view || values.size() < 2)
        return;
    start(Running{
        0, 0, std::max(1, ms), {Track{view, property, std::move(values)}}, std::move(completion)});
}

void Animator::start(Running running) {
    // A test that replaced the Scheduler leaves the animations of the old one behind.
    if (scheduler_ != &platform::Scheduler::shared()) {
        running_.clear();
        ticker_ = 0;
        scheduler_ = &platform::Scheduler::shared();
    }
    running.id = nextId_++;
    running.start = platform::Clock::shared().monotonicMs();
    const quint64 id = running.id;
    // The end timer names the animation by id rather than by pointer, because entries move inside
    // running_.
    running.end = platform::Scheduler::shared().after(running.ms, this, [this, id] { finish(id); });
    // Drawing progress 0 at once puts each view at its from value before the first tick.
    for (const Track& track : running.tracks)
        present(track, 0);
    running_.push_back(std::move(running));
    // One ticker serves every running animation.
    if (!ticker_)
        ticker_ = platform::Scheduler::shared().every(kFrameMs, this, [this] { tick(); });
}

QVariant Animator::valueAt(const Track& track, double progress) {
    // Three values give 2 segments, and progress 0.75 gives at=1.5, index 1 and a halfway mix of
    // values[1] and values[2]. The cap on index makes progress 1 use the last segment at t=1.
    const int segments = static_cast<int>(track.values.size()) - 1;
    const double at = std::clamp(progress, 0.0, 1.0) * segments;
    const int index = std::min(segments - 1, static_cast<int>(std::floor(at)));
    return interpolate(track.values[index], track.values[index + 1], at - index);
}

void Animator::present(const Track& track, double progress) {
    if (track.view)
        track.view->setPresented(track.property, valueAt(track, progress));
}

std::optional<QVariant> Animator::currentValue(const View* view, Property property) const {
    const qint64 now = platform::Clock::shared().monotonicMs();
    // The search runs newest first, so the latest animation of the property wins, just as it draws
    // last in tick().
    for (auto it = running_.rbegin(); it != running_.rend(); ++it) {
        for (const Track& track : it->tracks) {
            if (track.view == view && track.property == property)
                return valueAt(track, double(now - it->start) / it->ms);
        }
    }
    return std::nullopt;
}

void Animator::tick() {
    const qint64 now = platform::Clock::shared().monotonicMs();
    // Later animations draw last, so the most recent one shows.
    for (const Running& running : running_) {
        // Progress is capped at 1, and the end timer removes the animation.
        const double progress = double(now - running.start) / running.ms;
        for (const Track& track : running.tracks)
            present(track, std::min(progress, 1.0));
    }
}

bool Animator::stillAnimated(const View* view, Property property) const {
    for (const Running& running : running_) {
        for (const Track& track : running.tracks) {
            if (track.view == view && track.property == property)
                return true;
        }
    }
    return false;
}

void Animator::finish(quint64 id) {
    auto it = std::find_if(running_.begin(), running_.end(),
                           [id](const Running& r) { return r.id == id; });
    if (it == running_.end())
        return;
    Running done = std::move(*it);
    running_.erase(it);
    for (const Track& track : done.tracks) {
        // The presented value is cleared only when no other running animation still drives that
        // property, so the view falls back to its set value.
        if (track.view && !stillAnimated(track.view, track.property))
            track.view->setPresented(track.property, std::nullopt);
    }
    // With nothing left the ticker stops; otherwise one tick redraws the rest right away.
    if (running_.empty() && ticker_) {
        scheduler_->cancel(ticker_);
        ticker_ = 0;
    } else {
        tick();
    }
    // The completion runs after the bookkeeping, so it may start new animations.
    if (done.completion)
        done.completion(true);
}

} // namespace ui
