// SPDX-License-Identifier: GPL-3.0-or-later
// An audio session that keeps its state like the real one and records every request, changed
// or not, so a test sees what the caller asked for. Thread-safe.
#pragma once

#include "Platform/Audio/AudioSession.h"

#include <QList>
#include <QMutex>

class FakeAudioSession : public platform::AudioSession {
public:
    void setRouteOverride(RouteOverride route) override;
    void setCategory(Category category) override;

    QList<RouteOverride> requestedRoutes() const;
    QList<Category> requestedCategories() const;

private:
    mutable QMutex mutex_;
    QList<RouteOverride> routes_;
    QList<Category> categories_;
};
