// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Reachability/NetworkStatus.h"

#include "Platform/Foundation/Shared.h"
#include "Platform/Reachability/SystemNetworkStatus.h"

#include <QCoreApplication>
#include <QPointer>

namespace platform {

NetworkStatus& NetworkStatus::shared() {
    if (NetworkStatus* replaced = SharedSlot<NetworkStatus>::current.load())
        return *replaced;
    // Owned by the application so that it goes before Qt does; main thread only.
    static QPointer<SystemNetworkStatus> real;
    if (!real)
        real = new SystemNetworkStatus(QCoreApplication::instance());
    return *real;
}

} // namespace platform
