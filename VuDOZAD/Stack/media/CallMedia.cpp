// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/CallMedia.h"
#include "VuDOZAD/Stack/base/Status.h"

#include "VuDOZAD/Stack/base/ErrorReporter.h"
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/Conference.h"
#include "VuDOZAD/Stack/media/LocalSdp.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"

#include <cstdio>
#include <random>

namespace stack {
namespace {

// Packet time used when the peer's value is unusable; a remote ptime must lie in 10..60 ms and be
// a whole number of codec frames.
constexpr unsigned DefaultPtimeMs = 20;
constexpr unsigned MinPtimeMs = 10;
constexpr unsigned MaxPtimeMs = 60;

// SendOnly means only we send, the hold we placed; Inactive gives None, the same as having no
// stream.
CallMediaStatus statusFor(MediaDirection local) {
    switch (local) {
    case MediaDirection::SendRecv:
        return CallMediaStatus::Active;
    case MediaDirection::RecvOnly:
        return CallMediaStatus::RemoteHold; // the peer only sends
    case MediaDirection::SendOnly:
        return CallMediaStatus::LocalHold;
    case MediaDirection::Inactive:
        break;
    }
    return CallMediaStatus::None;
}

// Eight hex digits from a freshly seeded generator, then "@" and the transport's public address,
// e.g. "0000002a@" followed by that address.
std::string randomCname(const std::string& address) {
    std::mt19937 rng(std::random_device{}());
    char text[16];
    std::snprintf(text, sizeof text, "%08x", unsigned(rng()));
    return std::string(text) + "@" + address;
}

} // namespace

CallMedia::CallMedia(MediaEndpoint& endpoint, Conference& conference, RtpTransport& transport)
    : endpoint_(endpoint), conference_(conference), transport_(transport) {}

CallMedia::~CallMedia() {
    deinit();
}

int CallMedia::init(Role role) {
    deinit();
    role_ = role;
    sender_ = RtpSenderState{};
    rxLevel_ = txLevel_ = 1.0f;
    sessionId_ = version_ = ntpSeconds();
    offered_ = false;
    cname_ = randomCname(transport_.publicAddress());
    return Status::Success;
}

// The remote offer is not read; the output depends only on the codec manager, the transport and
// the version counter.
int CallMedia::createLocalSdp(const SdpSession*, SdpSession* out) {
    if (!endpoint_.codecManager())
        return Status::InvalidOperation;
    // Only the first SDP keeps the starting version; each later one raises it by one, e.g. V, then
    // V+1, then V+2.
    if (offered_)
        ++version_;
    offered_ = true;
    return stack::createLocalSdp(
        *endpoint_.codecManager(),
        LocalSdpParams{transport_.publicAddress(), transport_.rtpPort(), sessionId_, version_},
        out);
}

void CallMedia::destroyStream() {
    if (slot_ >= 0) {
        // Keep what the user set (mute) for the next stream of this call.
        const float rx = conference_.rxLevel(slot_);
        const float tx = conference_.txLevel(slot_);
        // A negative level means the conference had none for this slot, so the previously saved
        // value stays.
        if (rx >= 0)
            rxLevel_ = rx;
        if (tx >= 0)
            txLevel_ = tx;
        conference_.removePort(slot_);
        slot_ = -1;
    }
    stream_.reset();
}

// The old stream is always torn down first, so a failure leaves no stream at all. A missing audio
// line or one with port 0 on either side, or an inactive direction, is not an error: the status
// stays None and Success is returned.
int CallMedia::update(const SdpSession& activeLocal, const SdpSession& activeRemote) {
    destroyStream();
    status_ = CallMediaStatus::None;
    direction_ = MediaDirection::Inactive;
    const SdpMedia* local = activeLocal.audio();
    const SdpMedia* remote = activeRemote.audio();
    if (!local || !remote || local->port == 0 || remote->port == 0)
        return Status::Success;
    direction_ = activeLocal.directionOf(*local);
    if (direction_ == MediaDirection::Inactive)
        return Status::Success;

    int status = Status::SdpNegotiationFailed;
    StreamInfo info;
    CodecManager* codecs = endpoint_.codecManager();
    const std::vector<SdpFormat> formats = local->formats();
    if (codecs && !formats.empty()) {
        // Only the first local format is tried; the later ones are never used as a fallback.
        const SdpFormat& chosen = formats.front();
        // Static payload types below 96 are looked up by number alone; dynamic ones also need the
        // encoding name, because their numbers are assigned per session.
        status = codecs->findByPayload(chosen.pt, chosen.pt >= 96 ? chosen.encodingName : "",
                                       chosen.clockRate, &info.codec);
        info.rtpPt = chosen.pt;
    }
    if (status == Status::Success)
        status = codecs->defaultParam(info.codec, &info.param);
    const std::string address = activeRemote.connectionAddress(*remote);
    if (status == Status::Success && !makeAddress(address, remote->port, &info.remoteRtp))
        status = Status::InvalidArgument;
    if (status == Status::Success) {
        const MediaConfig& config = endpoint_.config();
        if (config.noVad)
            info.param.setting.vad = false; // only ever cleared, never set
        // Guards against a codec that reports 0 ms frames, which would otherwise make the modulo
        // below divide by zero.
        const unsigned frameMs = std::max(1u, info.param.info.frameTimeMs);
        const unsigned ptime = remote->ptime();
        // Example: 30 ms with 10 ms frames is kept; 25 ms with 10 ms frames, or 80 ms, falls back
        // to 20.
        info.ptimeMs = ptime >= MinPtimeMs && ptime <= MaxPtimeMs && ptime % frameMs == 0
                           ? ptime
                           : DefaultPtimeMs;
        const int rtcp = remote->rtcpPort();
        // Without an RTCP port from the peer, the RTP port plus one is used, e.g. 4000 gives 4001;
        // a failed address here does not fail the update.
        makeAddress(address, uint16_t(rtcp > 0 ? rtcp : remote->port + 1), &info.remoteRtcp);
        info.direction = direction_;
        // Samples per bridge frame, e.g. 8000 Hz × 20 ms / 1000 × 1 channel = 160.
        info.bridgeSamplesPerFrame =
            info.codec.clockRate * config.audioFramePtime / 1000 * config.channelCount;
        info.jitter.initMs = config.jbInit;
        info.jitter.minPreMs = config.jbMinPre;
        info.jitter.maxPreMs = config.jbMaxPre;
        info.jitter.maxMs = config.jbMax;
        info.cname = cname_;
        status = Stream::create(*codecs, transport_, info, sender_, &stream_);
    }
    if (status == Status::Success)
        status = conference_.addPort(stream_.get(), &slot_);
    // Any failure along the chain drops a half-made stream and its slot, so destroyStream later
    // has nothing to release.
    if (status != Status::Success) {
        stream_.reset();
        slot_ = -1;
        status_ = CallMediaStatus::Error;
        reportError("CallMedia", "Unable to create media session", status);
        return status;
    }
    // Reapplies the levels saved from the previous stream, so mute carries across updates.
    conference_.adjustRxLevel(slot_, rxLevel_);
    conference_.adjustTxLevel(slot_, txLevel_);
    status_ = statusFor(direction_);
    return Status::Success;
}

void CallMedia::deinit() {
    destroyStream();
    status_ = CallMediaStatus::None;
    direction_ = MediaDirection::Inactive;
}

StreamStats CallMedia::stats() const {
    return stream_ ? stream_->stats() : StreamStats{};
}

} // namespace stack
