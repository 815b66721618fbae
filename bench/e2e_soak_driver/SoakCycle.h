// SPDX-License-Identifier: GPL-3.0-or-later
// One soak cycle against the composed world: log in (REGISTER with digest, XMPP session), call
// the echo callee (through the engine, or through the call screen), keep one second of G.729
// media, hang up, log out (un-REGISTER, XMPP logout). Each step waits for its state, bounded,
// checked where the SIP server stand-in can tell. Main thread.
#pragma once

#include "SoakEvents.h"

#include <QJsonObject>
#include <QString>
#include <functional>

namespace ui {
class ViewController;
}

struct SoakSetup {
    QString number;   // the demo account's telephony number
    QString password; // its password
    QString callee;   // the echo callee's number
    quint16 controlPort = 0;
    ui::ViewController* presenter = nullptr; // call-screen level: presents the call screen
};

class SoakCycle {
public:
    SoakCycle(SoakSetup setup, SoakEvents& events) : setup_(std::move(setup)), events_(events) {}

    // Empty when every step reached its state; else the step that did not, and why.
    QString run();
    // After a failed cycle: hang up, close the call screen and log out, so the next starts clean.
    void recover();
    // Runs the event loop for `ms`: sockets closed by the logout are gone before a sample.
    void settle(int ms) {
        waitFor([] { return false; }, ms);
    }

private:
    QString login();
    QString call();
    QString hangUp();
    QString checkMedia();
    QString logout();
    // Runs the event loop until done() (checked every `everyMs`), at most `timeoutMs`.
    bool waitFor(const std::function<bool()>& done, int timeoutMs, int everyMs = 5);
    QJsonObject serverStatus() const;

    SoakSetup setup_;
    SoakEvents& events_;
    int unregistersBefore_ = 0;
};
