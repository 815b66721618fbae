// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdleCpu.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <ctime>

namespace {

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

double idleCpuPercent(int seconds) {
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // One timer, no polling of our own: what is used is the process's.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    return wallSeconds > 0 ? 100.0 * (processCpuSeconds() - cpuBefore) / wallSeconds : 0.0;
}
