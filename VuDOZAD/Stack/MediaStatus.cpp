// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/MediaStatus.h"

namespace stack {

// Maps each of the seven media codes to the same log text that stack::Status::text gives for these
// numbers; any other value, the common codes included, yields null.
const char* MediaStatus::text(int status) {
    switch (status) {
    case CodecUnsupported:
        return "codec unsupported";
    case CodecFailed:
        return "codec failed";
    case CodecFrameTooShort:
        return "codec frame too short";
    case CodecPcmTooShort:
        return "PCM buffer too short";
    case CodecPcmFrameLength:
        return "PCM frame length";
    case InvalidPayloadType:
        return "invalid payload type";
    case SdpNegotiationFailed:
        return "SDP negotiation has failed";
    default:
        return nullptr;
    }
}

} // namespace stack
