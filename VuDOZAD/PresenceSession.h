// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's view of the presence session that runs beside the SIP registration.
// The engine calls it on its own thread.
#pragma once

#include <QString>

class VoIPDelegate;

class PresenceSession {
public:
    virtual ~PresenceSession() = default;

    // Logs in with the number and the SIP digest password; always true.
    virtual bool loginSync(const QString& number, const QString& passwordHash) = 0;
    virtual void logoutSync() = 0;
    virtual void goAwaySync() = 0;
    // The engine's delegate, not owned; nullptr clears it.
    virtual void setVoipDelegate(VoIPDelegate* delegate) = 0;
};
