// SPDX-License-Identifier: GPL-3.0-or-later
// Packet-loss concealment for G.711 after its Appendix I: a lost frame repeats the last pitch
// period (widening to two and three periods), fades out from 10 ms of loss to silence at 60 ms,
// and the first good frame is overlap-added onto the synthetic signal. Output lags input by
// 3.75 ms so the start of a loss can still be smoothed. One owner thread (the decoder's).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace stack {

class G711Plc {
public:
    static constexpr int PitchMin = 40;  // 200 Hz
    static constexpr int PitchMax = 120; // 66.7 Hz
    static constexpr int OverlapMax = PitchMax / 4;
    static constexpr int HistoryLen = PitchMax * 3 + OverlapMax;
    static constexpr int CorrLen = 160;               // 20 ms correlation window
    static constexpr int EraseOverlapIncr = 32;       // longer merge after longer losses (4 ms)
    static constexpr int FrameSize = 80;              // 10 ms; attenuation and widening steps
    static constexpr int FadeSamples = 5 * FrameSize; // 10 ms full, then silence at 60 ms

    G711Plc();
    void reset();

    // A received frame: merged with the concealment when a loss just ended; then delayed.
    void good(int16_t* samples, std::size_t count);
    // A lost frame: `count` samples of concealment.
    void lost(int16_t* samples, std::size_t count);

    bool concealing() const { return erasedSamples_ > 0; }

private:
    int findPitch() const;
    void startConcealment();
    int16_t nextSynthetic();
    void pushAndDelay(int16_t* samples, std::size_t count);

    std::array<int16_t, HistoryLen> history_{};
    std::array<int16_t, PitchMax * 3> pitchBuffer_{};
    int pitch_ = 0;
    int loopLength_ = 0;
    int position_ = 0;
    int erasedSamples_ = 0;
};

} // namespace stack
