// SPDX-License-Identifier: GPL-3.0-or-later
// RTP fixed header (RFC 3550): length-checked parsing of received packets and writing of our
// own. Pure functions, any thread.
#pragma once

#include "VuDOZAD/Stack/base/Status.h"

#include <cstddef>
#include <cstdint>

namespace stack {

struct RtpHeader {
    bool marker = false;
    uint8_t pt = 0;
    uint16_t seq = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
};

constexpr std::size_t RtpHeaderSize = 12;

// Checks version 2, the CSRC list, the extension and the padding against the size, and gives
// the header and the payload. InvalidArgument for anything malformed.
int parseRtp(const uint8_t* data, std::size_t size, RtpHeader* header, const uint8_t** payload,
             std::size_t* payloadSize);

// Writes the 12-byte header (no CSRC, no extension) and returns its size.
std::size_t writeRtpHeader(const RtpHeader& header, uint8_t* out);

} // namespace stack
