// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/support/WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// Each round handles events for up to 10 ms, runs deferred deletes, then sleeps 5 ms. `done` is
// checked once more after the deadline, so a condition met in the last round still counts.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
    return true;
}

// The condition never holds, so this always runs for the full `ms`.
void runEventsFor(int ms) {
    waitFor([] { return false; }, ms);
}
