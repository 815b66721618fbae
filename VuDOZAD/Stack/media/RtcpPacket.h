// SPDX-License-Identifier: GPL-3.0-or-later
// RTCP sender and receiver reports with one report block and an SDES CNAME (RFC 3550):
// writing ours and length-checked reading of the peer's compound packets. Any thread.
#pragma once

#include "VuDOZAD/Stack/base/Status.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace stack {

struct RtcpReportBlock {
    uint32_t ssrc = 0; // the source reported on
    uint8_t fractionLost = 0;
    int32_t cumulativeLost = 0; // 24-bit signed on the wire
    uint32_t highestSeq = 0;    // extended
    uint32_t jitter = 0;        // timestamp units
    uint32_t lsr = 0;
    uint32_t dlsr = 0;
};

struct RtcpSenderInfo {
    uint64_t ntp = 0;
    uint32_t rtpTimestamp = 0;
    uint32_t packets = 0;
    uint32_t octets = 0;
};

struct RtcpReport {
    uint32_t ssrc = 0;
    bool isSender = false; // SR, else RR
    RtcpSenderInfo sender;
    bool hasBlock = false;
    RtcpReportBlock block;
};

constexpr std::size_t RtcpMaxSize = 128;

// SR (isSender) or RR, then SDES with CNAME; returns the size, 0 when `capacity` is short.
std::size_t writeRtcpReport(const RtcpReport& report, std::string_view cname, uint8_t* out,
                            std::size_t capacity);

// The first SR or RR of a compound packet. InvalidArgument when any part is malformed.
int parseRtcp(const uint8_t* data, std::size_t size, RtcpReport* report);

} // namespace stack
