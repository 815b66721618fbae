// SPDX-License-Identifier: GPL-3.0-or-later
// Result codes of the stack's operations: Success, or what went wrong. Any thread.
#pragma once

namespace stack {

enum class Status {
    Success = 0,
    InvalidArgument,
    NoMemory,
    InvalidOperation,
    TooMany,
    NotFound,
    // Media
    CodecUnsupported,     // no factory makes this codec
    CodecFailed,          // the codec could not be opened
    CodecFrameTooShort,   // coded frame or output buffer too small
    CodecPcmTooShort,     // PCM output buffer too small
    CodecPcmFrameLength,  // PCM input not a whole number of codec frames
    InvalidPayloadType,   // payload type differs from the one the codec was opened with
    SdpNegotiationFailed, // offer and answer have no usable media in common
};

// A short English name for logs ("CodecFailed").
const char* statusName(Status status);

} // namespace stack
