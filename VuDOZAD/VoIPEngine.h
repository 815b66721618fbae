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
    virtual bool isOnline() const = 0;  // registered
    virtual bool isOffline() const = 0; // idle or logging out; registering is neither
    virtual int getCallState() const = 0;
    // The call: dial a number (text as typed), answer, hang up, one DTMF key by INFO, mute
    // (transmit level), speaker (audio route).
    virtual void call(const QString& number) = 0;
    virtual void answerCall() = 0;
    virtual void endCall() = 0;
    virtual void sendDTMF(const QString& text) = 0;
    virtual void setMute(bool mute) = 0;
    virtual void setSpeaker(bool speaker) = 0;
    // Not owned; it must outlive the engine or be cleared first.
    virtual void setVoipDelegate(VoIPDelegate* delegate) = 0;
};
