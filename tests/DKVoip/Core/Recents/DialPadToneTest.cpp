// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/DialPadTone.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/Bundle.h"
#include "support/ui/ScreenHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(DialPadToneTest, EveryKeyHasItsToneInTheBundle) {
    const QString keys = QStringLiteral("0123456789#*");
    QStringList names;
    for (QChar key : keys) {
        names << DialPadTone::toneName(key);
        EXPECT_FALSE(
            platform::Bundle::main().pathForResource("Sounds/" + names.back(), "wav").isEmpty())
            << names.back().toStdString();
    }
    EXPECT_EQ(names.mid(10), QStringList({"dtmf-10", "dtmf-11"}));
    EXPECT_EQ(names.front(), "dtmf-0");
}

// The tones take the playback category's default-to-speaker option and leave the route
// override, which a call dialled next would inherit, as it was.
TEST(DialPadToneTest, PlaysThroughTheSpeakerAsPlayback) {
    ScreenHarness harness;
    ASSERT_FALSE(platform::AudioSession::shared().defaultToSpeaker());
    DialPadTone::playSound("#");
    DialPadTone::playSound("7");
    EXPECT_EQ(harness.sounds().played, QStringList({"system dtmf-10", "system dtmf-7"}));
    EXPECT_EQ(platform::AudioSession::shared().category(),
              platform::AudioSession::Category::Playback);
    EXPECT_TRUE(platform::AudioSession::shared().defaultToSpeaker());
    EXPECT_EQ(platform::AudioSession::shared().routeOverride(),
              platform::AudioSession::RouteOverride::None);
}

} // namespace
