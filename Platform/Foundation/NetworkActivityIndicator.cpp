// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/NetworkActivityIndicator.h"

#include "Platform/Foundation/Shared.h"

#include <mutex>

namespace platform {

NetworkActivityIndicator& NetworkActivityIndicator::shared() {
    if (auto* replaced = SharedSlot<NetworkActivityIndicator>::current.load())
        return *replaced;
    // Made once and kept for the process: a QObject must not outlive the application object
    // in a static destructor.
    static std::once_flag once;
    static NetworkActivityIndicator* instance = nullptr;
    std::call_once(once, [] { instance = new NetworkActivityIndicator; });
    return *instance;
}

void NetworkActivityIndicator::setVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    emit visibleChanged(visible);
}

} // namespace platform
