// SPDX-License-Identifier: GPL-3.0-or-later
// The codecs' shared voice-activity rule: silence is not sent, except one frame every 5 s
// (40000 samples at 8 kHz) so the far end keeps seeing the stream. Caller's thread.
#pragma once

#include "VuDOZAD/Stack/media/Codec.h"
#include "VuDOZAD/Stack/media/SilenceDetector.h"

namespace stack {

constexpr int32_t VadKeepAliveSamples = 40000;

// True when `input` is silence and the last sent frame is under 5 s old: the encoder then
// outputs an empty frame at the input's timestamp. Otherwise records the input's timestamp.
bool vadSuppresses(SilenceDetector& detector, const Frame& input, uint64_t& lastEncoded);

// The empty frame a suppressed input becomes.
void makeEmptyFrame(const Frame& input, Frame* output);

} // namespace stack
