// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoakEvents.h"

#include "Platform/Foundation/NotificationCenter.h"

// The reason is stored before the count goes up. Because both atomics use sequentially consistent
// order, a main-thread reader that sees the new count and then loads lastLoginError gets this
// reason or a later one.
void SoakEvents::onLoginError(int status) {
    lastLoginError = status;
    ++loginErrors;
}

// Follows the same order as onLoginError, so lastEndReason is written before ended is counted.
void SoakEvents::onCallEnd(int reason) {
    lastEndReason = reason;
    ++ended;
}

void SoakEvents::observeBridge(QObject* owner) {
    platform::NotificationCenter::shared().addObserver(
        QStringLiteral("VoIPEventNotification"), owner,
        [this](const platform::Notification& notification) {
            const int info = notification.userInfo.value(QStringLiteral("KVoIPEventInfo")).toInt();
            // Event codes 0, 1, 3 and 5 go to the same handlers the engine's delegate calls use,
            // and "KVoIPEventInfo" carries the status or reason. All other codes are ignored.
            switch (notification.userInfo.value(QStringLiteral("KVoIPEvent")).toInt()) {
            case 0:
                onLoginOK();
                break;
            case 1:
                onLoginError(info);
                break;
            case 3:
                onCallEnd(info);
                break;
            case 5:
                onCallOK();
                break;
            default:
                break;
            }
        });
}
