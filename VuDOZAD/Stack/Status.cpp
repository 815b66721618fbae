// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/Status.h"

namespace stack {

// Returns each enumerator's own spelling, e.g. Status::CodecFailed gives "CodecFailed"; the switch
// lists every enumerator and has no default case.
const char* statusName(Status status) {
    switch (status) {
    case Status::Success:
        return "Success";
    case Status::InvalidArgument:
        return "InvalidArgument";
    case Status::NoMemory:
        return "NoMemory";
    case Status::InvalidOperation:
        return "InvalidOperation";
    case Status::TooMany:
        return "TooMany";
    case Status::NotFound:
        return "NotFound";
    case Status::CodecUnsupported:
        return "CodecUnsupported";
    case Status::CodecFailed:
        return "CodecFailed";
    case Status::CodecFrameTooShort:
        return "CodecFrameTooShort";
    case Status::CodecPcmTooShort:
        return "CodecPcmTooShort";
    case Status::CodecPcmFrameLength:
        return "CodecPcmFrameLength";
    case Status::InvalidPayloadType:
        return "InvalidPayloadType";
    case Status::SdpNegotiationFailed:
        return "SdpNegotiationFailed";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

} // namespace stack
