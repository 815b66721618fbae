// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/support/BenchEngine.h"

#include "support/SipDeployment.h"

#include <thread>

BenchEngine::BenchEngine(const SipTestNet& net) {
    // Set before the core is built, so the defaults handed to it already hold the loopback bind
    // address.
    defaults->setValue("VuDOZAD/SIPBindAddress", "127.0.0.1");
    deployment_ = makeSipDeployment(dir_.filePath("deployment.plist"), net.host(1), net.host(2));
    // Holds a reference to *deployment_, which is declared before this member and so is destroyed
    // after it.
    useDeployment_ = std::make_unique<platform::ScopedShared<platform::Deployment>>(*deployment_);
    VoIPCore::Dependencies dependencies;
    dependencies.defaults = &defaults.defaults();
    dependencies.deployment = deployment_.get();
    dependencies.audio = &audio_;
    core_ = std::make_unique<VoIPCore>(std::move(dependencies));
    core_->setVoipDelegate(&events);
}

BenchEngine::~BenchEngine() {
    core_->setVoipDelegate(nullptr);
}

bool BenchEngine::waitUntil(const std::atomic<int>& counter, int value,
                            std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The counter is checked before any sleep, so a count that has already been reached returns
    // true at once, even with zero patience.
    while (counter.load() < value) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Polls every 200 µs, so a wait can overshoot the moment the count is reached by about
        // that much.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}
