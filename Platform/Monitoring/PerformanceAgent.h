// SPDX-License-Identifier: GPL-3.0-or-later
// The network-performance monitoring agent, started first at launch. No agent service exists
// on a desktop: it keeps the start time and logs one line, never the application id. Main
// thread.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

class PerformanceAgent {
public:
    virtual ~PerformanceAgent() = default;
    static PerformanceAgent& shared(); // the logging one, or a test's replacement

    virtual void start(const QString& appId) = 0;
};

class LoggingPerformanceAgent : public PerformanceAgent {
public:
    void start(const QString& appId) override;
    qint64 startedAtMs() const { return startedAtMs_; } // 0 until started

private:
    qint64 startedAtMs_ = 0;
};

} // namespace platform
