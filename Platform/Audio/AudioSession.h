// SPDX-License-Identifier: GPL-3.0-or-later
// The audio session's category and output route override (earpiece or speaker), as the engine
// and the screens set them. Nothing maps the route to a device: calls play through the one
// default output whatever it says; this object only keeps and announces the state. Thread-safe.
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
    // Activation, the playback category's default-to-speaker option and the microphone
    // permission (always granted on a desktop; `answer` runs at once on the caller's thread).
    virtual void setActive(bool active);
    virtual bool isActive() const;
    virtual void setDefaultToSpeaker(bool on);
    virtual bool defaultToSpeaker() const;
    virtual void requestRecordPermission(const std::function<void(bool granted)>& answer);

private:
    mutable std::mutex mutex_;
    RouteOverride route_ = RouteOverride::None;
    Category category_ = Category::SoloAmbient;
    ChangeCallback callback_;
    bool active_ = false;
    bool defaultToSpeaker_ = false;
};

} // namespace platform
