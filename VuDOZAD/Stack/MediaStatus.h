// SPDX-License-Identifier: GPL-3.0-or-later
// Result codes of the media stack beside the common ones of Status (a range of their own).
// Plain values, usable on any thread.
#pragma once

namespace stack {

struct MediaStatus {
    static constexpr int CodecUnsupported = 220001;     // no factory makes this codec
    static constexpr int CodecFailed = 220002;          // the codec could not be opened
    static constexpr int CodecFrameTooShort = 220003;   // coded frame or output buffer too small
    static constexpr int CodecPcmTooShort = 220004;     // PCM output buffer too small
    static constexpr int CodecPcmFrameLength = 220005;  // PCM input not whole codec frames
    static constexpr int InvalidPayloadType = 220006;   // another pt than the codec was opened with
    static constexpr int SdpNegotiationFailed = 220007; // no usable media in common

    // A short English text for logs, null for a status outside this range.
    static const char* text(int status);
};

} // namespace stack
