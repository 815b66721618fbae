// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Monitoring/PerformanceAgent.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Shared.h"

#include <QRegularExpression>

namespace platform {

PerformanceAgent& PerformanceAgent::shared() {
    return sharedOr<PerformanceAgent, LoggingPerformanceAgent>();
}

void LoggingPerformanceAgent::start(const QString& appId) {
    // Set on every call, before the id check; a second start replaces the first time.
    startedAtMs_ = Clock::shared().nowMs();
    // Well formed means exactly 32 characters, each in 0-9 or a-f. For example, an id with an
    // upper-case "A" or one of 31 characters gets the parenthetical note; the id itself is never
    // printed.
    const bool wellFormed = appId.size() == 32 && !appId.contains(QRegularExpression("[^0-9a-f]"));
    qCInfo(lcFoundation).noquote() << "performance agent started"
                                   << (wellFormed ? ""
                                                  : "(its application id is not 32 "
                                                    "lower-case hexadecimal digits)");
}

} // namespace platform
