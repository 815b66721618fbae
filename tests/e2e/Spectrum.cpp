// SPDX-License-Identifier: GPL-3.0-or-later
#include "Spectrum.h"

#include "Signal.h"

namespace {

// The last second of what a call played is taken as the last kRate samples, so the check holds
// only for audio at this many samples per second.
constexpr int kRate = 8000;
// Each probe's share is set against the expected tone's; a probe equal to the expected frequency
// counts as zero, so any frequency, listed or not, can be checked.
constexpr double kProbes[] = {300, 440, 700, 1000, 1600, 2500};
// Well above the silence and comfort noise of an idle call.
constexpr double kMinimumRms = 100;

} // namespace

::testing::AssertionResult lastSecondDominatedBy(const std::vector<int16_t>& played, double hz) {
    // Fewer samples than one second would make the pointer below start before the buffer, so this
    // case fails first.
    if (played.size() < std::size_t(kRate))
        return ::testing::AssertionFailure() << "only " << played.size() << " samples played";
    const int16_t* last = played.data() + played.size() - kRate;
    const double level = mediatest::rms(last, kRate);
    const double share = mediatest::goertzelShare(last, kRate, hz);
    if (level < kMinimumRms)
        return ::testing::AssertionFailure()
               << "the last second is near silence (rms " << level << ")";
    for (const double other : kProbes) {
        const double otherShare = other == hz ? 0 : mediatest::goertzelShare(last, kRate, other);
        // Every probe must hold under a tenth of the expected share: with 0.6 at the expected
        // tone, a probe at 0.07 gives 0.7 > 0.6 and fails, while one at 0.05 passes.
        if (otherShare * 10 > share)
            return ::testing::AssertionFailure()
                   << other << " Hz holds " << otherShare << " against " << share << " at " << hz;
    }
    return ::testing::AssertionSuccess() << hz << " Hz holds " << share << " at rms " << level;
}
