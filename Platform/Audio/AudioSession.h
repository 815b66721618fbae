// SPDX-License-Identifier: GPL-3.0-or-later
// The audio session's category and output route (earpiece or speaker). The sound device maps
// the route to an output; this object only keeps and announces the state. Thread-safe.
#pragma once

#include <functional>
#include <mutex>

namespace platform {

class AudioSession {
public:
    enum class RouteOverride { None, Speaker };
    enum class Category { Ambient, SoloAmbient, Playback, Record, PlayAndRecord };
    using ChangeCallback = std::function<void()>;

    virtual ~AudioSession() = default;
    static AudioSession& shared();

    virtual void setRouteOverride(RouteOverride route);
    virtual RouteOverride routeOverride() const;
    virtual void setCategory(Category category);
    virtual Category category() const;
    // Called (on the changing thread, no lock held) after the route or category changed.
    virtual void setChangeCallback(ChangeCallback callback);

private:
    mutable std::mutex mutex_;
    RouteOverride route_ = RouteOverride::None;
    Category category_ = Category::SoloAmbient;
    ChangeCallback callback_;
};

} // namespace platform
