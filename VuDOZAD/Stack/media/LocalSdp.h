// SPDX-License-Identifier: GPL-3.0-or-later
// Our session description: every enabled codec by priority with its rtpmap and fmtp, then
// telephone-event 96 (events 0-15), sendrecv, and the RTCP port. Stack thread.
#pragma once

#include "VuDOZAD/Stack/media/SdpSession.h"

#include <cstdint>
#include <string>

namespace stack {

class CodecManager;

constexpr unsigned TelephoneEventPt = 96;

struct LocalSdpParams {
    std::string address; // the transport's public IPv4 address
    uint16_t rtpPort = 0;
    uint64_t sessionId = 0; // NTP seconds when the call's media began
    uint64_t version = 0;   // grows with every new offer
};

// NotFound when no codec is enabled.
int createLocalSdp(const CodecManager& codecs, const LocalSdpParams& params, SdpSession* out);

// Seconds since 1900 (the NTP era) now: the origin's session id.
uint64_t ntpSeconds();

} // namespace stack
