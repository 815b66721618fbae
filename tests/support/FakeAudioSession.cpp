// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeAudioSession.h"

// The request is recorded before it reaches the base, so a repeated route shows up twice even when
// the base sees no change; the lock is released before the base call.
void FakeAudioSession::setRouteOverride(RouteOverride route) {
    {
        const QMutexLocker lock(&mutex_);
        routes_.append(route);
    }
    AudioSession::setRouteOverride(route);
}

void FakeAudioSession::setCategory(Category category) {
    {
        const QMutexLocker lock(&mutex_);
        categories_.append(category);
    }
    AudioSession::setCategory(category);
}

// Returns a copy taken under the lock, so the caller can read it while other threads keep
// recording.
QList<FakeAudioSession::RouteOverride> FakeAudioSession::requestedRoutes() const {
    const QMutexLocker lock(&mutex_);
    return routes_;
}

QList<FakeAudioSession::Category> FakeAudioSession::requestedCategories() const {
    const QMutexLocker lock(&mutex_);
    return categories_;
}
