// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/ua/MediaSubsystem.h"

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/sip/StackLock.h"

namespace stack {

MediaSubsystem::MediaSubsystem(const MediaConfig& config) : config_(config) {}

MediaSubsystem::~MediaSubsystem() {
    destroy();
}

UserAgent::Step MediaSubsystem::step() {
    return UserAgent::Step{"media", UserAgent::InitMedia,
                           [this](UserAgent& ua) { return init(ua); }, UserAgent::DestroyMedia,
                           [this](UserAgent&) { destroy(); }};
}

int MediaSubsystem::init(UserAgent& ua) {
    // enableIce is not acted on: media is plain RTP (the engine tells the user).
    if (const int status = endpoint_.init(config_); status != Status::Success)
        return status;
    timers_ = &ua.endpoint().timers();
    // The idle check runs only while the device is open, so an idle stack has no timer.
    conference().setSoundOpenedHandler([this] {
        StackLock lock; // the device may open on any thread
        if (timers_ && idleTimer_ == TimerHeap::NoTimer)
            scheduleIdleCheck();
    });
    if (conference().isSoundOpen())
        scheduleIdleCheck();
    return Status::Success;
}

void MediaSubsystem::scheduleIdleCheck() {
    idleTimer_ = timers_->schedule(IdleCheckMs, [this] {
        idleTimer_ = TimerHeap::NoTimer;
        conference().checkIdle();
        if (conference().isSoundOpen())
            scheduleIdleCheck();
    });
}

void MediaSubsystem::destroy() {
    if (timers_ && idleTimer_ != TimerHeap::NoTimer)
        timers_->cancel(idleTimer_);
    idleTimer_ = TimerHeap::NoTimer;
    timers_ = nullptr;
    callMedia_.reset(); // its stream leaves the bridge first
    if (endpoint_.conference()) {
        endpoint_.conference()->setSoundOpenedHandler({});
        endpoint_.conference()->closeSound();
    }
    transport_.reset();
    endpoint_.destroy();
}

int MediaSubsystem::createTransports(const RtpTransportConfig& config) {
    if (!endpoint_.isInitialized())
        return Status::InvalidOperation;
    if (transport_)
        return Status::TooMany;
    if (const int status = RtpTransport::create(config, &transport_); status != Status::Success)
        return status;
    callMedia_ = std::make_unique<CallMedia>(endpoint_, conference(), *transport_);
    return Status::Success;
}

CallMedia* MediaSubsystem::callMedia(int callId) {
    return callId == 0 ? callMedia_.get() : nullptr;
}

} // namespace stack
