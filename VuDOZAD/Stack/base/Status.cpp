// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/base/Status.h"

#include <cstring>

namespace stack {

// Named codes are matched first; any other value is tried as an errno status, and whatever is left
// gets "unknown status".
const char* Status::text(int status) {
    switch (status) {
    case Success:
        return "success";
    case NoErrno:
        return "system error without error number";
    case InvalidArgument:
        return "invalid argument";
    case Bug:
        return "bug";
    case InvalidOperation:
        return "invalid operation";
    case TooMany:
        return "too many objects";
    case NoMemory:
        return "out of memory";
    case NotFound:
        return "not found";
    case SessionTerminated:
        return "session already terminated";
    case FailedCredential:
        return "credential failed to authenticate";
    case AuthStaleCount:
        return "too many stale authentication retries";
    case NoCredential:
        return "no suitable credential";
    case InvalidUri:
        return "invalid URI";
    case UriTooLong:
        return "URI too long";
    case MessageTooLong:
        return "message too long";
    case InvalidMessage:
        return "invalid message";
    case NoTransport:
        return "no transport";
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
        break;
    }
    // isErrno accepts only 120001 to 129999, so fromErrno(13), which is 120013, gets the system
    // text for errno 13; 120000 itself is not an errno status.
    if (isErrno(status))
        return strerror(status - ErrnoBase);
    // Any code outside every range, for example 42 or a negative value other than -1.
    return "unknown status";
}

} // namespace stack
