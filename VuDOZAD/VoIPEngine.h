// SPDX-License-Identifier: GPL-3.0-or-later
// What the application reaches of the telephony engine: commands that return at once and
// queries any thread may ask. VoIPCore is the real one; tests install a fake with
// platform::ScopedShared<VoIPEngine>. Any thread.
#pragma once

#include <QString>

class VoIPDelegate;

class VoIPEngine {
public:
    virtual ~VoIPEngine() = default;

    // VoIPCore::sharedInstance(), unless a test installed another.
    static VoIPEngine& shared();

    virtual void start() = 0;
    virtual void stop() = 0;
    // Nothing happens when either text is null.
    virtual void login(const QString& number, const QString& password) = 0;
    virtual void logout() = 0;
    // Ends the current call; nothing to do for an engine without a call side.
    virtual void endCall() {}
    virtual bool isOnline() const = 0;  // registered
    virtual bool isOffline() const = 0; // idle or logging out; registering is neither
    virtual int getCallState() const = 0;
    // Not owned; it must outlive the engine or be cleared first.
    virtual void setVoipDelegate(VoIPDelegate* delegate) = 0;
};
