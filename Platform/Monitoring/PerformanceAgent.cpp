// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Monitoring/PerformanceAgent.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Shared.h"

namespace platform {

PerformanceAgent& PerformanceAgent::shared() {
    return sharedOr<PerformanceAgent, LoggingPerformanceAgent>();
}

void LoggingPerformanceAgent::start(const QString& appId) {
    Q_UNUSED(appId); // identifies the app to an agent service; none exists here
    startedAtMs_ = Clock::shared().nowMs();
    qCInfo(lcFoundation) << "performance agent started";
}

} // namespace platform
