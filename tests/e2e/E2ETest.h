// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end fixture: one composed run on this test's loopback triple, and the dialer
// started in this process against it (the capture sound device in place of the desk's).
// At the end of every test the run's logs are searched for secrets. Test thread.
#pragma once

#include "DKVoip/Public/Model/ZLCall.h"
#include "e2e/support/DialerUser.h"
#include "e2e/support/InProcessApp.h"
#include "e2e/support/RunEnvironment.h"
#include "e2e/support/SipServerControl.h"
#include "support/QtPrinters.h"
#include "support/StandinEnv.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

class E2ETest : public ::testing::Test {
protected:
    // Brings up the run and makes the dialer (not started yet); false (with a failure added)
    // when the run did not come up.
    bool prepareApp(const StandinEnvOptions& options);
    // Starts the prepared dialer as main does.
    void launchApp();
    bool startApp(const StandinEnvOptions& options) {
        if (!prepareApp(options))
            return false;
        launchApp();
        return true;
    }
    // Starts the dialer on a fresh run and logs the demo account in through the screens.
    bool loggedIn(const StandinEnvOptions& options = {});
    void TearDown() override;

    // What the capture side plays from the next call on: a minute of a sine.
    void speakIntoTheMicrophone(double hz);
    // What the user saw until the call screen closed; alerts are confirmed as they come.
    struct Ending {
        QStringList alerts;
        bool card = false;
        bool closed = false;
    };
    Ending followToTheEnd();
    // The call records in the history file under the run's data folder, newest first.
    QList<ZLCall> storedCalls() const;

    // Whether the SIP server counted packets of `payloadType` both ways in `call`.
    static ::testing::AssertionResult rtpBothWays(const QJsonObject& call, int payloadType);
    // How many XMPP sessions of the demo account prosody authenticated so far.
    int prosodySessions() const;

    // The SIP server's view of the last call, and the number of `method` requests it saw.
    QJsonObject lastCall() const { return sip->lastCall(); }
    int requests(const char* method) const;

    std::unique_ptr<StandinEnv> env;
    std::unique_ptr<RunEnvironment> run;
    std::unique_ptr<InProcessApp> app;
    std::unique_ptr<DialerUser> user;
    std::unique_ptr<SipServerControl> sip;
};

// Asserts that a DialerUser step reached its state.
#define ASSERT_STEP(step) ASSERT_EQ(QString(step), QString())
#define EXPECT_STEP(step) EXPECT_EQ(QString(step), QString())
