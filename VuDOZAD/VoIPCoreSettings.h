// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's user-default keys, the defaults it registers, and the deployment keys of the SIP
// servers. Constants; any thread.
#pragma once

#include <QVariantMap>

namespace voipsettings {

inline constexpr char kSIPServerDomain[] = "KSIPServerDomain"; // chosen server, host:6061
inline constexpr char kSIPServer[] = "KSIPServer";             // its IPv4:6061
inline constexpr char kRegInterval[] = "KRegInterval";
inline constexpr char kAliveInterval[] = "KAliveInterval";
inline constexpr char kEnableEC[] = "KEnableEC";
inline constexpr char kEnableVAD[] = "KEnableVAD";
inline constexpr char kEnableNat[] = "KEnableNat";
inline constexpr char kEnableICE[] = "KEnableICE";
inline constexpr char kClockRate[] = "KClockRate";
inline constexpr char kLogLevel[] = "KLogLevel";
inline constexpr char kSIPPort[] = "KSIPPort";
inline constexpr char kRTPPort[] = "KRTPPort";
// Our tuning: the address SIP and RTP bind to and publish (empty: any, published as the
// host's address), the consecutive 301s followed, the transaction timer T1 in ms, and the
// seconds an unanswered incoming call may ring before it is refused with 480.
inline constexpr char kBindAddress[] = "VuDOZAD/SIPBindAddress";
inline constexpr char kRedirectLimit[] = "VuDOZAD/SIPRedirectLimit";
inline constexpr char kTimerT1[] = "VuDOZAD/SIPTimerT1";
inline constexpr char kRingLimit[] = "VuDOZAD/RingLimit";

inline constexpr char kPrimaryHost[] = "sip.primaryHost";
inline constexpr char kBackupHost[] = "sip.backupHost";
inline constexpr char kPrimaryFallbackIP[] = "sip.primaryFallbackIP";
inline constexpr char kBackupFallbackIP[] = "sip.backupFallbackIP";
inline constexpr char kScrambleKey[] = "sip.scrambleKey";

inline constexpr int kServerPort = 6061;

// The twelve defaults of the engine's own keys, and our tuning defaults.
QVariantMap registeredDefaults();

} // namespace voipsettings
