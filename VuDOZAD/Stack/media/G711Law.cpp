// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/G711Law.h"

namespace stack {
namespace {

// Upper ends of the eight segments, in the law's reduced magnitude units.
constexpr int AlawSegmentEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr int UlawSegmentEnd[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
constexpr int UlawBias = 0x84;
constexpr int UlawClip = 8159;

// Returns the first segment whose upper end is at least value, or 8 when value is above all eight
// ends.
int segmentOf(int value, const int (&ends)[8]) {
    for (int seg = 0; seg < 8; ++seg) {
        if (value <= ends[seg])
            return seg;
    }
    return 8;
}

} // namespace

uint8_t linearToAlaw(int16_t sample) {
    // Worked case: sample 0 gives pcm 0, segment 0 and mantissa 0, so the result is 0 ^ 0xD5,
    // which is AlawSilence.
    int pcm = sample >> 3;
    int mask = 0xD5;
    if (pcm < 0) {
        mask = 0x55;
        pcm = -pcm - 1;
    }
    const int seg = segmentOf(pcm, AlawSegmentEnd);
    if (seg >= 8)
        return static_cast<uint8_t>(0x7F ^ mask);
    int code = seg << 4;
    code |= seg < 2 ? (pcm >> 1) & 0x0F : (pcm >> seg) & 0x0F;
    return static_cast<uint8_t>(code ^ mask);
}

int16_t alawToLinear(uint8_t code) {
    const int a = code ^ 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    if (seg == 0)
        t += 8;
    else
        t = (t + 0x108) << (seg - 1);
    return static_cast<int16_t>((a & 0x80) ? t : -t);
}

uint8_t linearToUlaw(int16_t sample) {
    int pcm = sample >> 2;
    int mask = 0xFF;
    if (pcm < 0) {
        pcm = -pcm;
        mask = 0x7F;
    }
    // Clipping before the bias keeps pcm at most 8159 + 33 = 8192, which is above the last segment
    // end 0x1FFF. So a full-scale sample such as 32767 takes the seg 8 branch and returns 0x7F ^
    // 0xFF = 0x80.
    if (pcm > UlawClip)
        pcm = UlawClip;
    pcm += UlawBias >> 2;
    const int seg = segmentOf(pcm, UlawSegmentEnd);
    if (seg >= 8)
        return static_cast<uint8_t>(0x7F ^ mask);
    const int code = (seg << 4) | ((pcm >> (seg + 1)) & 0x0F);
    return static_cast<uint8_t>(code ^ mask);
}

int16_t ulawToLinear(uint8_t code) {
    const int u = ~code & 0xFF;
    int t = ((u & 0x0F) << 3) + UlawBias;
    t <<= (u & 0x70) >> 4;
    // Worked case: code 0xFF gives u 0 and t 0x84 with no shift, and the clear top bit selects t -
    // UlawBias = 0.
    return static_cast<int16_t>((u & 0x80) ? (UlawBias - t) : (t - UlawBias));
}

} // namespace stack
