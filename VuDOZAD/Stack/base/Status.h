// SPDX-License-Identifier: GPL-3.0-or-later
// The stack's integer result codes. None falls in 100..699, so no status is ever mistaken for
// a SIP response code. Plain values, usable on any thread.
#pragma once

namespace stack {

struct Status {
    static constexpr int Success = 0;
    static constexpr int NoErrno = -1; // the system failed without an error number

    static constexpr int InvalidArgument = 70004;
    static constexpr int Bug = 70005;
    static constexpr int InvalidOperation = 70006;
    static constexpr int TooMany = 70007;
    static constexpr int NoMemory = 70008;
    static constexpr int NotFound = 70009;
    static constexpr int SessionTerminated = 70010;
    static constexpr int FailedCredential = 70011; // same nonce rejected after we answered
    static constexpr int AuthStaleCount = 70012;   // too many stale or changed nonces
    static constexpr int NoCredential = 70013;     // no credential for this destination
    static constexpr int InvalidUri = 70014;
    static constexpr int UriTooLong = 70015;
    static constexpr int MessageTooLong = 70016; // printed message over the datagram size
    static constexpr int InvalidMessage = 70017;
    static constexpr int NoTransport = 70018;

    // Media results, in a range of their own.
    static constexpr int CodecUnsupported = 220001;     // no factory makes this codec
    static constexpr int CodecFailed = 220002;          // the codec could not be opened
    static constexpr int CodecFrameTooShort = 220003;   // coded frame or output buffer too small
    static constexpr int CodecPcmTooShort = 220004;     // PCM output buffer too small
    static constexpr int CodecPcmFrameLength = 220005;  // PCM input not whole codec frames
    static constexpr int InvalidPayloadType = 220006;   // another pt than the codec was opened with
    static constexpr int SdpNegotiationFailed = 220007; // no usable media in common

    // Operating-system errors live in a range of their own.
    static constexpr int ErrnoBase = 120000;
    static int fromErrno(int error) { return error ? ErrnoBase + error : NoErrno; }
    static bool isErrno(int status) { return status > ErrnoBase && status < ErrnoBase + 10000; }

    // A short English text for logs ("invalid argument", the OS text for errno statuses).
    static const char* text(int status);
};

} // namespace stack
