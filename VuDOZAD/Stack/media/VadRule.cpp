// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/VadRule.h"

namespace stack {

bool vadSuppresses(SilenceDetector& detector, const Frame& input, uint64_t& lastEncoded) {
    const bool silent = detector.detect(static_cast<const int16_t*>(input.buf), input.size / 2);
    // Signed 32-bit difference, so the rule holds across the RTP timestamp wrap.
    const auto since = static_cast<int32_t>(static_cast<uint32_t>(input.timestamp) -
                                            static_cast<uint32_t>(lastEncoded));
    if (silent && since < VadKeepAliveSamples)
        return true;
    lastEncoded = input.timestamp;
    return false;
}

void makeEmptyFrame(const Frame& input, Frame* output) {
    output->type = FrameType::None;
    output->buf = nullptr;
    output->size = 0;
    output->timestamp = input.timestamp;
}

} // namespace stack
