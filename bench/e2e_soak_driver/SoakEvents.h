// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the engine's events for the soak: as the engine's own delegate (engine level), or
// from the event bridge's "VoIPEventNotification" on the main thread (call-screen level).
// Counters are read on the main thread; the delegate calls come on the engine's threads.
#pragma once

#include "VuDOZAD/VoIPDelegate.h"

#include <QObject>
#include <atomic>

class SoakEvents : public VoIPDelegate {
public:
    void onLoginOK() override { ++logins; }
    void onLoginError(int status) override;
    void onCallOK() override { ++answered; }
    void onCallEnd(int reason) override;

    // Counts the bridge's notifications instead; stops when `owner` goes.
    void observeBridge(QObject* owner);

    std::atomic<int> logins{0};
    std::atomic<int> loginErrors{0};
    std::atomic<int> lastLoginError{0};
    std::atomic<int> answered{0};
    std::atomic<int> ended{0};
    std::atomic<int> lastEndReason{0};
};
