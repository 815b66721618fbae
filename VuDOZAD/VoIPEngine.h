// SPDX-License-Identifier: GPL-3.0-or-later
// The telephony engine as the rest of the program reaches it: commands queue their twin to the
// engine's thread and return at once; queries answer on the caller's thread. VoIPCore is the
// real one; tests install another with ScopedShared<VoIPEngine>. Any thread.
#pragma once

#include <QString>

class VoIPDelegate;

class VoIPEngine {
public:
    virtual ~VoIPEngine() = default;
    // The installed engine. The program installs VoIPCore's shared instance at start-up.
    static VoIPEngine& shared();

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void login(const QString& number, const QString& password) = 0;
    virtual void logout() = 0;
    virtual void endCall() = 0;
    virtual bool isOnline() const = 0;
    virtual bool isOffline() const = 0;
    virtual int getCallState() const = 0;
    // Not owned; events arrive on the engine's threads.
    virtual void setVoipDelegate(VoIPDelegate* delegate) = 0;
};
