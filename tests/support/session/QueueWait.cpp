// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/session/QueueWait.h"

#include "DKNetLibrary/Network/NetController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

bool waitForQueueIdle(const NetController& net, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // Idle means no connection is left in the array and no request is counted as running. Each
    // pass runs queued events for up to 10 ms, then sleeps 2 ms.
    while (!net.connectionArray().empty() || net.runningRequest() > 0) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    // Objects waiting for deferred deletion are destroyed now rather than on a later turn of the
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}
