// SPDX-License-Identifier: GPL-3.0-or-later
// The guided run: the dialer started in this process against a composed run, walked through
// as a new user would (welcome, login, home, dial pad search, a call with the keypad, the
// card, recents, contacts, detail, settings, about; with a stored account from home), one
// picture and one line per step.
// Main thread.
#pragma once

#include "e2e/support/DialerUser.h"
#include "e2e/support/InProcessApp.h"
#include "e2e/support/RunEnvironment.h"
#include "e2e/support/SipServerControl.h"

#include <QString>
#include <functional>

class GuidedRun {
public:
    GuidedRun(const RunEnvironment& run, const QString& outDir);

    // 0 when every step reached its state; otherwise 1 after naming the step that did not.
    int exec();

private:
    struct Step {
        const char* name;
        std::function<QString()> act;
        bool callLog;           // a failure shows the SIP server's log too
        bool loginOnly = false; // left out when the account is stored
    };

    QString homeRecents(bool stored);
    QString dialPadSearch();
    QString keypadFive();
    QString recentsAfter();
    QString contactDetail();
    QString aboutPage();
    void reportFailure(const QString& label, bool callLog, const QString& why) const;

    const RunEnvironment& run_;
    QString outDir_;
    InProcessApp app_;
    DialerUser user_;
    SipServerControl sip_;
    QString callee_; // the echo callee the run offers
};
