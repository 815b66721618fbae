// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/VoIPCoreSettings.h"

namespace voipsettings {

// Sixteen entries: twelve engine keys, two of them literal, and the four tuning keys. kSIPPort and
// kRTPPort are bases that portFrom offsets at random, and the empty kBindAddress binds to any
// address.
QVariantMap registeredDefaults() {
    return {
        {kRegInterval, 20},
        {kAliveInterval, 0},
        {kEnableEC, true},
        {kEnableVAD, false},
        {kEnableNat, true},
        {kEnableICE, false},
        {"KKeypadPlaySound", true}, // never read
        {"KDTMF", 1},               // never read
        {kClockRate, 8000},
        {kLogLevel, 6},
        {kSIPPort, 5061},
        {kRTPPort, 4000},
        {kBindAddress, QString()},
        {kRedirectLimit, 5},
        {kTimerT1, 500},
        {kRingLimit, 120},
    };
}

} // namespace voipsettings
