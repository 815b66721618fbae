// SPDX-License-Identifier: GPL-3.0-or-later
// The event bridge: the engine's delegate, turning each of its events into one
// "VoIPEventNotification" on the main thread ("KVoIPEvent" the code, "KVoIPEventInfo" the
// detail). Delegate calls come on the engine's threads and only queue a post; on the main
// thread the post is synchronous. Any thread.
#pragma once

#include "VuDOZAD/VoIPDelegate.h"

#include <QVariantMap>

class VoIPEventHandler : public VoIPDelegate {
public:
    // Makes itself the installed engine's delegate.
    VoIPEventHandler();
    // Made once, under a lock, on first use (or a test's replacement).
    static VoIPEventHandler& sharedInstance();

    void onLoginOK() override;                     // 0
    void onLoginError(int status) override;        // 1, the SIP status
    void onKicked() override;                      // 2
    void onCallEnd(int reason) override;           // 3, the release reason
    void onCallIn(const QString& number) override; // 4, the caller's number when not null
    void onCallOK() override;                      // 5
    void onCallRing() override;                    // 6

    static void postVoIPNotification(const QVariantMap& userInfo);
};
