// SPDX-License-Identifier: GPL-3.0-or-later
// What the telephony engine tells the application: login results, call events and the kick.
// Called on the engine's threads (and the XMPP thread for the kick), never on the main thread.
#pragma once

#include <QString>

class VoIPDelegate {
public:
    virtual ~VoIPDelegate() = default;

    virtual void onLoginOK() {}
    virtual void onLoginError(int /*status*/) {}
    virtual void onCallIn(const QString& /*number*/) {}
    virtual void onCallRing() {}
    virtual void onCallOK() {}
    virtual void onCallEnd(int /*status*/) {}
    virtual void onKicked() {}
};
