// SPDX-License-Identifier: GPL-3.0-or-later
// The user agent's media side: the media endpoint (codecs and bridge), the one RTP transport
// of the call slot (made once, reused by every call) and its media channel, and the sound
// device's idle check on the stack's timers while the device is open. Stack thread, stack lock
// held.
#pragma once

#include "VuDOZAD/Stack/media/CallMedia.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"
#include "VuDOZAD/Stack/media/RtpTransport.h"
#include "VuDOZAD/Stack/ua/UserAgent.h"

#include <memory>

namespace stack {

class MediaSubsystem {
public:
    static constexpr int IdleCheckMs = 500;

    explicit MediaSubsystem(const MediaConfig& config);
    ~MediaSubsystem();

    // The user agent's "media" step: init at InitMedia, destroy at DestroyMedia.
    UserAgent::Step step();
    // RTP on the port and RTCP on port + 1 (bind retry); TooMany when already made.
    int createTransports(const RtpTransportConfig& config);

    MediaEndpoint& endpoint() { return endpoint_; }
    Conference& conference() { return *endpoint_.conference(); }
    CodecManager& codecManager() { return *endpoint_.codecManager(); }
    // The media channel of call slot `callId` (only 0); null before the transports exist.
    CallMedia* callMedia(int callId);
    const RtpTransport* transport() const { return transport_.get(); }

private:
    int init(UserAgent& ua);
    void destroy();
    void scheduleIdleCheck();

    MediaConfig config_;
    MediaEndpoint endpoint_;
    TimerHeap* timers_ = nullptr;
    TimerHeap::TimerId idleTimer_ = TimerHeap::NoTimer;
    std::unique_ptr<RtpTransport> transport_;
    std::unique_ptr<CallMedia> callMedia_;
};

} // namespace stack
