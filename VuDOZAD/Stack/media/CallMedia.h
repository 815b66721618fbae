// SPDX-License-Identifier: GPL-3.0-or-later
// The media channel of one call slot: its SDP, its stream on the conference bridge, and the
// call's rx/tx levels, which survive every re-creation of the stream (a muted user stays
// muted). Driven by the call layer on the stack thread.
#pragma once

#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/MediaConfig.h"
#include "VuDOZAD/Stack/media/SdpSession.h"
#include "VuDOZAD/Stack/media/Stream.h"

#include <memory>

namespace stack {

class Conference;
class MediaEndpoint;
class RtpTransport;

enum class CallMediaStatus { None, Active, LocalHold, RemoteHold, Error };

class CallMedia {
public:
    enum class Role { Caller, Callee };

    CallMedia(MediaEndpoint& endpoint, Conference& conference, RtpTransport& transport);
    ~CallMedia();
    CallMedia(const CallMedia&) = delete;
    CallMedia& operator=(const CallMedia&) = delete;

    // Readies the channel for a new call: before our offer (caller) or our answer (callee).
    int init(Role role);
    // Everything we can do, as offer or as the base of an answer; the origin version grows
    // with each call. `remoteOffer` may be null.
    int createLocalSdp(const SdpSession* remoteOffer, SdpSession* out);
    // Replaces the stream with one for the negotiated descriptions. A stream that cannot be
    // made leaves status Error and reports "Unable to create media session".
    int update(const SdpSession& activeLocal, const SdpSession& activeRemote);
    // Stream and port gone, transport detached, status None; nothing is sent afterwards.
    void deinit();

    CallMediaStatus status() const { return status_; }
    MediaDirection dir() const { return direction_; }
    int confSlot() const { return slot_; }
    Role role() const { return role_; }
    StreamStats stats() const;

private:
    void destroyStream();

    MediaEndpoint& endpoint_;
    Conference& conference_;
    RtpTransport& transport_;
    Role role_ = Role::Caller;
    std::unique_ptr<Stream> stream_;
    RtpSenderState sender_;
    int slot_ = -1;
    CallMediaStatus status_ = CallMediaStatus::None;
    MediaDirection direction_ = MediaDirection::Inactive;
    float rxLevel_ = 1.0f;
    float txLevel_ = 1.0f;
    uint64_t sessionId_ = 0;
    uint64_t version_ = 0;
    bool offered_ = false;
    std::string cname_;
};

} // namespace stack
