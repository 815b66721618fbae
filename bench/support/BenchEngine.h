// SPDX-License-Identifier: GPL-3.0-or-later
// The telephony engine as the SIP benchmarks drive it: settings bound to 127.0.0.1, the test
// deployment for servers at 127.a.b.1 and .2 of a SipTestNet (null sound device), a fake audio
// session, and a delegate that counts logins, answers and call ends. Made, used and destroyed
// on the benchmark's thread; the counts move on the engine's threads.
#pragma once

#include "VuDOZAD/VoIPCore.h"
#include "VuDOZAD/VoIPDelegate.h"

#include "Platform/Foundation/Deployment.h"
#include "support/FakeAudioSession.h"
#include "support/SipTestNet.h"
#include "support/TempUserDefaults.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <memory>

class BenchEngine {
public:
    class Counts : public VoIPDelegate {
    public:
        void onLoginOK() override { ++logins; }
        void onCallOK() override { ++answered; }
        void onCallEnd(int) override { ++ended; }
        std::atomic<int> logins{0};
        std::atomic<int> answered{0};
        std::atomic<int> ended{0};
    };

    explicit BenchEngine(const SipTestNet& net);
    ~BenchEngine(); // the delegate is cleared before the engine goes

    VoIPCore& core() { return *core_; }
    // Until `counter` reaches `value`; false when `patience` ran out first.
    static bool waitUntil(const std::atomic<int>& counter, int value,
                          std::chrono::milliseconds patience);

    TempUserDefaults defaults;
    Counts events;

private:
    QTemporaryDir dir_;
    std::unique_ptr<platform::Deployment> deployment_;
    std::unique_ptr<platform::ScopedShared<platform::Deployment>> useDeployment_;
    FakeAudioSession audio_;
    std::unique_ptr<VoIPCore> core_;
};
