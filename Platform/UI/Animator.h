// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the layer's animations on the Scheduler: property changes recorded inside animate()
// blocks and key-frame tracks, drawn as presentation values over the views' set values.
// The latest animation of a view's property shows while several run. Main thread only.
#pragma once

#include "Platform/Foundation/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <list>
#include <optional>
#include <vector>

namespace ui {

class View;

class Animator : public QObject {
    Q_OBJECT
public:
    enum Property { Frame, Alpha, Translation };
    static Animator& shared();

    // Inside an animate() block: remembers the change and returns true (the caller stores the
    // new value without drawing it). Outside: false.
    bool record(View* view, Property property, const QVariant& from, const QVariant& to);

    // Runs `changes` while recording; the recorded changes animate over `ms`. Completions
    // receive true when the animation ran to its end.
    void animate(int ms, const std::function<void()>& changes,
                 std::function<void(bool)> completion);
    // Key frames evenly spaced over `ms` for one property of one view.
    void addKeyframes(View* view, Property property, QVariantList values, int ms,
                      std::function<void(bool)> completion = {});

    int runningCount() const { return static_cast<int>(running_.size()); }
    // The value the latest running animation of the property gives now, if any runs.
    std::optional<QVariant> currentValue(const View* view, Property property) const;

private:
    struct Track {
        QPointer<View> view;
        Property property;
        QVariantList values; // two or more, evenly spaced in time
    };
    struct Running {
        quint64 id;
        qint64 start;
        int ms;
        std::vector<Track> tracks;
        std::function<void(bool)> completion;
        platform::Scheduler::Handle end = 0;
    };

    Animator() = default;
    void start(Running running);
    void tick();
    void finish(quint64 id);
    void present(const Track& track, double progress);
    static QVariant valueAt(const Track& track, double progress);
    bool stillAnimated(const View* view, Property property) const;

    std::vector<Track>* recording_ = nullptr;
    std::list<Running> running_;
    quint64 nextId_ = 1;
    platform::Scheduler::Handle ticker_ = 0;
    platform::Scheduler* scheduler_ = nullptr; // the one the running animations are on
};

} // namespace ui
