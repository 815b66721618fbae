// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/ua/UserAgent.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/OptionsResponder.h"
#include "VuDOZAD/Stack/sip/Scramble.h"
#include "VuDOZAD/Stack/sip/StackLock.h"
#include "VuDOZAD/Stack/sip/UdpTransport.h"
#include "VuDOZAD/Stack/ua/Account.h"
#include "VuDOZAD/Stack/ua/CallLayer.h"
#include "VuDOZAD/Stack/ua/MediaSubsystem.h"

#include <algorithm>
#include <pthread.h>

namespace stack {

// Function-local static holding the one instance: create() fills it, instance() reads it and
// destroy() resets it. If destroy() is never called, the static is destroyed at process exit and
// only ~UserAgent runs.
std::unique_ptr<UserAgent>& UserAgent::shared() {
    static std::unique_ptr<UserAgent> instance;
    return instance;
}

UserAgent::UserAgent(const Clock& clock) : clock_(clock) {}

UserAgent::~UserAgent() {
    stopWorkers(); // joined without the stack lock they take (after destroy() none are left)
    StackLock lock;
    config_.callbacks = {}; // the application may be gone already
    // Released in this order so that the endpoint goes last. The OptionsResponder was built on
    // *endpoint_, so endpoint_ must outlive it.
    calls_.reset();
    media_.reset();
    account_.reset();
    options_.reset();
    endpoint_.reset();
}

int UserAgent::create(const Clock* clock) {
    StackLock lock;
    if (shared())
        return Status::InvalidOperation;
    // With no clock given, a SteadyClock is made here. The instance owns it through ownedClock_,
    // and clock_ refers to the same object.
    std::unique_ptr<Clock> owned;
    if (!clock) {
        owned = std::make_unique<SteadyClock>();
        clock = owned.get();
    }
    shared().reset(new UserAgent(*clock));
    // Moving the unique_ptr keeps the clock object where it is, so the clock_ reference bound in
    // the constructor stays valid.
    shared()->ownedClock_ = std::move(owned);
    // The built-in steps come first, so that steps added by addStep() follow them within a shared
    // stage.
    shared()->steps_ = shared()->builtInSteps();
    return Status::Success;
}

UserAgent* UserAgent::instance() {
    return shared().get();
}

QList<UserAgent::Step> UserAgent::builtInSteps() {
    return {
        {"transactions", InitTransactions,
         [](UserAgent& ua) {
             ua.endpoint_ = std::make_unique<Endpoint>(ua.clock_, ua.config_.timers);
             return Status::Success;
         },
         DestroyTransactions, [](UserAgent& ua) { ua.endpoint_.reset(); }},
        {"transport", InitTransactions, [](UserAgent&) { return Status::Success; },
         DestroyTransport,
         [](UserAgent& ua) {
             if (ua.endpoint_)
                 ua.endpoint_->setTransport(nullptr);
             clearScrambleKey();
         }},
        {"options", InitOptions,
         [](UserAgent& ua) {
             ua.options_ = std::make_unique<OptionsResponder>(*ua.endpoint_, ua.config_.userAgent);
             return Status::Success;
         },
         DestroyOptions, [](UserAgent& ua) { ua.options_.reset(); }},
        {"workers", InitWorkers,
         [](UserAgent& ua) {
             // threadCnt is clamped to 0..4: for example, 7 gives 4 workers and -1 gives 0, in
             // which case the caller must drive pollEvents().
             ua.startWorkers(std::clamp(ua.config_.threadCnt, 0, UaConfig::kMaxThreads));
             return Status::Success;
         },
         DestroyWorkers, [](UserAgent& ua) { ua.stopWorkers(); }},
        accountStep(),
        callStep(),
    };
}

int UserAgent::addStep(Step step) {
    StackLock lock;
    if (initCalled_ || !step.init)
        return Status::InvalidOperation;
    // For example, a step at InitWorkers (800) or DestroyWorkers (100) is refused. Every accepted
    // step therefore runs with the workers not yet started or already stopped.
    if (step.initStage >= InitWorkers || step.destroyStage <= DestroyWorkers)
        return Status::InvalidArgument; // the workers start last and stop first
    steps_.append(std::move(step));
    return Status::Success;
}

int UserAgent::init(const UaConfig& config) {
    {
        StackLock lock;
        if (initCalled_)
            return Status::InvalidOperation;
        // Set before any step runs, so a second init() fails even when the first is still running
        // its steps.
        initCalled_ = true;
        config_ = config;
        config_.maxCalls = 1;
        // A stable sort keeps the order of addition within one stage. "transactions" and
        // "transport" both sit at 100, so the endpoint exists before the transport step runs.
        std::stable_sort(steps_.begin(), steps_.end(),
                         [](const Step& a, const Step& b) { return a.initStage < b.initStage; });
        for (const Step& step : steps_) {
            const int status = step.init(*this);
            if (status != Status::Success) {
                // This tears down and resets the shared instance while the lock is still held.
                // After it, only the status is used.
                destroy();
                return status;
            }
            // Only steps whose init succeeded are recorded, so runDestroySteps() never calls the
            // destroy of a failed or unreached step.
            initialized_.append(step);
        }
    }
    return Status::Success;
}

int UserAgent::init(const UaConfig& config, const MediaConfig& media) {
    {
        StackLock lock;
        // Media can be set up once, and only before init(). The media step then runs at InitMedia
        // within init().
        if (initCalled_ || media_)
            return Status::InvalidOperation;
        media_ = std::make_unique<MediaSubsystem>(media);
        if (const int status = addStep(media_->step()); status != Status::Success)
            return status;
    }
    return init(config);
}

int UserAgent::createMediaTransports(const RtpTransportConfig& config) {
    StackLock lock;
    return media_ ? media_->createTransports(config) : Status::InvalidOperation;
}

Conference& UserAgent::conference() {
    // This requires init() with a MediaConfig, because media_ is dereferenced unchecked.
    return media_->conference();
}

CodecManager& UserAgent::codecManager() {
    return media_->codecManager();
}

int UserAgent::createUdpTransport(const TransportConfig& config, int* transportId) {
    StackLock lock;
    if (!endpoint_)
        return Status::InvalidOperation;
    // One SIP transport per user agent, so the id handed back is always 0.
    if (endpoint_->transport())
        return Status::TooMany;
    std::unique_ptr<UdpTransport> transport;
    if (const int status = UdpTransport::create(config, transport); status != Status::Success)
        return status;
    endpoint_->setTransport(std::move(transport));
    if (transportId)
        *transportId = 0;
    return Status::Success;
}

int UserAgent::start() {
    StackLock lock;
    if (!endpoint_)
        return Status::InvalidOperation;
    started_ = true;
    return Status::Success;
}

int UserAgent::pollEvents(int maxWaitMs) {
    // Returns 0 before init() or after the endpoint is gone. This takes no stack lock itself.
    return endpoint_ ? endpoint_->handleEvents(maxWaitMs) : 0;
}

void UserAgent::startWorkers(int count) {
    // The flag is cleared so that workers can be started again after a previous stopWorkers().
    stopWorkers_ = false;
    for (int i = 0; i < count; ++i) {
        workers_.emplace_back([this] {
            // Sleeps until a datagram, a due timer or a wake: an idle stack uses no CPU.
            while (!stopWorkers_.load())
                endpoint_->handleEvents(Endpoint::kWaitForever);
            endpoint_->wake(); // one wake ends one wait: pass it on to the next sleeping worker
        });
        pthread_setname_np(workers_.back().native_handle(), "pjsua");
    }
}

void UserAgent::stopWorkers() {
    stopWorkers_ = true;
    if (endpoint_)
        endpoint_->wake(); // each worker sees the flag once its wait ends
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
}

void UserAgent::runDestroySteps() {
    // The list is copied and cleared first, so each recorded step's destroy runs at most once.
    QList<Step> steps = initialized_;
    initialized_.clear();
    // Sorted ascending, the DestroyWorkers step comes first and runs without the lock. All later
    // steps run with it held.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.destroyStage < b.destroyStage; });
    for (const Step& step : steps) {
        if (step.destroyStage == DestroyWorkers) {
            if (step.destroy)
                step.destroy(*this);
            continue;
        }
        StackLock lock; // after the workers stopped: nobody else is waiting for it
        if (step.destroy)
            step.destroy(*this);
    }
}

int UserAgent::destroy() {
    UserAgent* ua = shared().get();
    if (!ua)
        return Status::Success;
    {
        StackLock lock;
        // The endpoint is marked as shutting down before any destroy step runs.
        if (ua->endpoint_)
            ua->endpoint_->setShuttingDown(true);
    }
    // Workers take the stack lock: they are stopped first, without holding it, unless the
    // lock is already held by this thread (init failing), when no worker runs yet.
    ua->runDestroySteps();
    StackLock lock;
    // Resetting runs ~UserAgent under the lock. Its stopWorkers() finds no workers left, and the
    // remaining members are released.
    shared().reset();
    return Status::Success;
}

} // namespace stack
