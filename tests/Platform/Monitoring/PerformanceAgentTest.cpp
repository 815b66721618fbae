// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Monitoring/PerformanceAgent.h"

#include "Platform/Foundation/Shared.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

// startedAtMs comes from the shared Clock, replaced here by FakeClock through ScopedShared. A
// malformed id is only warned about. Neither the well-formed id nor the malformed one may appear
// in any log line.
TEST(PerformanceAgent, KeepsTheStartTimeAndNeverLogsTheId) {
    const QString appId = "0123456789abcdef0123456789abcdef";
    FakeClock clock;
    platform::ScopedShared<platform::Clock> clockScope(clock);
    LogCapture log;
    platform::LoggingPerformanceAgent agent;
    agent.start(appId);
    EXPECT_EQ(agent.startedAtMs(), FakeClock::kDefaultNowMs);
    EXPECT_TRUE(log.contains("performance agent started"));
    agent.start("not-an-id");
    EXPECT_TRUE(log.contains("not 32 lower-case hexadecimal digits"));
    log.expectNeverContains(appId);
    log.expectNeverContains("not-an-id");
}
