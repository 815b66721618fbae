// SPDX-License-Identifier: GPL-3.0-or-later
// An online state a test switches; a change emits onlineChanged at once. Main thread.
#pragma once

#include "Platform/Reachability/NetworkStatus.h"

class FakeNetworkStatus : public platform::NetworkStatus {
    Q_OBJECT
public:
    explicit FakeNetworkStatus(bool online = true, QObject* parent = nullptr)
        : NetworkStatus(parent), online_(online) {}

    bool isOnline() const override { return online_; }
    void setOnline(bool online) {
        if (online == online_)
            return;
        online_ = online;
        emit onlineChanged(online);
    }

private:
    bool online_;
};
