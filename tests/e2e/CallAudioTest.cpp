// SPDX-License-Identifier: GPL-3.0-or-later
// Login through the screens, then calls with audio through each codec: what the capture side
// plays comes back (echo callee) or the callee's tone is heard, checked by spectrum and by the
// SIP server's RTP counts both ways; the in-call keypad's key reaches the server as one INFO.
#include "E2ETest.h"

#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "Spectrum.h"
#include "VuDOZAD/XMPPCore.h"
#include "e2e/support/WaitFor.h"

#include <QJsonArray>

class CallAudio : public E2ETest {};

TEST_F(CallAudio, LoginRegistersWithDigestAndEveryCodecCarriesAudioBothWays) {
    ASSERT_TRUE(loggedIn());
    const QJsonObject registered = sip->status();
    const QJsonArray bindings = registered.value("bindings").toArray();
    ASSERT_EQ(bindings.size(), 1);
    EXPECT_EQ(bindings.at(0).toObject().value("user").toString(), run->demoNumber());
    const QJsonArray registers = registered.value("registers").toArray();
    ASSERT_GE(registers.size(), 2);
    EXPECT_EQ(registers.at(0).toObject().value("code").toInt(), 401);
    EXPECT_EQ(registers.at(1).toObject().value("code").toInt(), 200);
    EXPECT_TRUE(registers.at(1).toObject().value("quser_agent").toBool());
    EXPECT_TRUE(user->isHome());
    EXPECT_TRUE(waitFor([] { return XMPPCore::sharedInstance().isOnline(); }, 10000));
    EXPECT_EQ(prosodySessions(), 1);

    speakIntoTheMicrophone(440);
    struct Case {
        const char* codec;
        QJsonObject behaviour; // of the callee 13900000002 (13900000001 stays the echo)
        const char* number;
        int payloadType;
        double heardHz;
        bool keypad;
    };
    const Case cases[] = {
        {"G.729", {}, "13900000001", 18, 440, true},
        {"PCMA",
         {{"media", "tone"}, {"codecs", QJsonArray{8}}, {"ring", 0}, {"final", 200}},
         "13900000002",
         8,
         1000,
         false},
        {"PCMU",
         {{"media", "tone"}, {"codecs", QJsonArray{0}}, {"ring", 0}, {"final", 200}},
         "13900000002",
         0,
         1000,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        if (!c.behaviour.isEmpty())
            ASSERT_TRUE(
                sip->send({{"cmd", "set"}, {"number", c.number}, {"behaviour", c.behaviour}})
                    .value("ok")
                    .toBool());
        ASSERT_STEP(user->dial(c.number));
        ASSERT_STEP(user->waitTalking());
        mediatest::CaptureSoundDevice* device = app->sound()->last();
        ASSERT_NE(device, nullptr);
        // A second of the far side heard, and of RTP each way, however slowly the call starts.
        waitFor(
            [&] {
                return lastSecondDominatedBy(device->played(), c.heardHz) &&
                       rtpBothWays(lastCall(), c.payloadType);
            },
            20000);
        EXPECT_TRUE(lastSecondDominatedBy(device->played(), c.heardHz));
        if (c.keypad) {
            ASSERT_STEP(user->pressKeypadKey("5"));
            const QString info = QStringLiteral("Signal=5\r\nDuration=160");
            EXPECT_TRUE(
                waitFor([&] { return lastCall().value("infos").toArray().contains(info); }, 5000));
            runEventsFor(500);
            EXPECT_EQ(lastCall().value("infos").toArray(), QJsonArray{info});
        }
        ASSERT_STEP(user->hangUp());
        ASSERT_STEP(user->waitCallScreenGone());
        const QJsonObject call = lastCall();
        EXPECT_EQ(call.value("codec").toInt(), c.payloadType);
        EXPECT_TRUE(rtpBothWays(call, c.payloadType));
    }
}
