// SPDX-License-Identifier: GPL-3.0-or-later
// The road through a real proxy: dialer -> scrambling relay -> kamailio -> the plain SIP server.
// Digest registration at kamailio, a call with echoed audio, and the callee's BYE with its
// release reason relayed back: the screen closes without card or alert, the record is stored.
#include "E2ETest.h"

#include "Spectrum.h"
#include "e2e/support/WaitFor.h"

class KamailioPath : public E2ETest {};

TEST_F(KamailioPath, RegistersWithDigestCallsWithAudioAndRelaysTheCalleesReleaseReason) {
    ASSERT_TRUE(loggedIn({.kamailio = true}));
    speakIntoTheMicrophone(440);
    ASSERT_STEP(user->dial(QStringLiteral("13900000004"))); // echo; BYE with 533 after 5 s
    ASSERT_STEP(user->waitTalking());
    mediatest::CaptureSoundDevice* device = app->sound()->last();
    ASSERT_NE(device, nullptr);
    // A second of the echo heard, and of RTP each way, however slowly the call starts.
    waitFor(
        [&] { return lastSecondDominatedBy(device->played(), 440) && rtpBothWays(lastCall(), 18); },
        20000);
    EXPECT_TRUE(lastSecondDominatedBy(device->played(), 440));

    const Ending seen = followToTheEnd();
    EXPECT_TRUE(seen.closed);
    EXPECT_FALSE(seen.card);
    EXPECT_EQ(seen.alerts, QStringList());
    EXPECT_EQ(lastCall().value("ended_by").toString(), QStringLiteral("server"));
    EXPECT_TRUE(rtpBothWays(lastCall(), 18));

    const QList<ZLCall> calls = storedCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().address, QStringLiteral("13900000004"));
    EXPECT_EQ(calls.first().flags, 5u);
}
