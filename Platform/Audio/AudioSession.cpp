// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Audio/AudioSession.h"

#include "Platform/Foundation/Shared.h"

namespace platform {

namespace {

// Sets `field` under the lock; gives the callback to run (without the lock) when it changed.
template <class T>
AudioSession::ChangeCallback assign(std::mutex& mutex, T& field, T value,
                                    const AudioSession::ChangeCallback& callback) {
    // Only the compare and the store run under the lock. The callback is handed back so the caller
    // runs it after the guard is released, and a callback may then call back into this object
    // without blocking on the non-recursive mutex.
    const std::lock_guard lock(mutex);
    // Storing the value it already holds returns an empty callback, so a repeated set announces
    // nothing.
    if (field == value)
        return {};
    field = value;
    return callback;
}

} // namespace

AudioSession& AudioSession::shared() {
    return sharedOr<AudioSession, AudioSession>();
}

void AudioSession::setRouteOverride(RouteOverride route) {
    // The callback that runs is the one set when the change happened. A setChangeCallback racing
    // with this setter affects only later changes.
    if (const ChangeCallback callback = assign(mutex_, route_, route, callback_))
        callback();
}

AudioSession::RouteOverride AudioSession::routeOverride() const {
    const std::lock_guard lock(mutex_);
    return route_;
}

void AudioSession::setCategory(Category category) {
    if (const ChangeCallback callback = assign(mutex_, category_, category, callback_))
        callback();
}

AudioSession::Category AudioSession::category() const {
    const std::lock_guard lock(mutex_);
    return category_;
}

void AudioSession::setChangeCallback(ChangeCallback callback) {
    const std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

void AudioSession::setActive(bool active) {
    // An empty callback means assign only stores the value, so activation and default-to-speaker
    // changes never reach the change callback.
    assign(mutex_, active_, active, {}); // not announced: the route and category stay
}

bool AudioSession::isActive() const {
    const std::lock_guard lock(mutex_);
    return active_;
}

void AudioSession::setDefaultToSpeaker(bool on) {
    assign(mutex_, defaultToSpeaker_, on, {});
}

bool AudioSession::defaultToSpeaker() const {
    const std::lock_guard lock(mutex_);
    return defaultToSpeaker_;
}

void AudioSession::requestRecordPermission(const std::function<void(bool granted)>& answer) {
    // An empty function is skipped. Otherwise it is called with true before this method returns.
    if (answer)
        answer(true);
}

} // namespace platform
