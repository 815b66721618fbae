// SPDX-License-Identifier: GPL-3.0-or-later
// The dial pad from a hardware keyboard: its keys take the on-screen keys' paths (digits and
// their tones, the held delete key's timeline, the dial key, the title's paste) and only while
// the pad is up.
#include "RecentsFixture.h"

#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "Platform/UI/Pasteboard.h"
#include "support/ui/Touch.h"

TEST_F(RecentsTest, KeyboardDigitsBuildTheNumberOnlyWhileThePadIsUp) {
    openHome();
    typeKeys("5");
    EXPECT_EQ(screen->inputStr(), "") << "the pad is down";
    showPad();
    typeKeys("138");
    EXPECT_EQ(screen->inputStr(), "138");
    EXPECT_TRUE(harness.sounds().played.contains("system dtmf-8"));
    EXPECT_FALSE(rows().isEmpty()) << "the live search ran";
    typeKeys("*#");
    EXPECT_EQ(screen->inputStr(), "138*#");
    clickKey(Qt::Key_NumberSign, Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(screen->inputStr(), "138*##");

    tap(screen->keyboardBar()->hideButton());
    harness.settle();
    typeKeys("9");
    EXPECT_EQ(screen->inputStr(), "138*##") << "the pad went down";
}

// A release ends its own key's press however Shift went: the keys go dark and type once.
TEST_F(RecentsTest, ShiftedStarAndHashEndWithTheirKeysWhicheverIsReleasedFirst) {
    openHome();
    showPad();
    for (const bool shiftFirst : {true, false}) {
        SCOPED_TRACE(shiftFirst ? "Shift released first" : "the key released first");
        typeKeys("12");
        typeShifted('*', shiftFirst);
        typeShifted('#', shiftFirst);
        EXPECT_FALSE(screen->keyboard()->keyFor("*")->isHighlighted());
        EXPECT_FALSE(screen->keyboard()->keyFor("#")->isHighlighted());
        EXPECT_EQ(screen->inputStr(), "12*#");
        for (int i = 0; i < 4; ++i)
            clickKey(Qt::Key_Backspace);
        ASSERT_EQ(screen->inputStr(), "");
    }
}

// The held key's repeats (a release and a press each, marked repeated) change nothing: the
// delete key's own timeline runs from the first press to the last release.
TEST_F(RecentsTest, BackspaceHeldRepeatsAsTheDeleteKeyAndStopsAtItsRelease) {
    openHome();
    showPad();
    typeKeys(kZhang);
    ASSERT_EQ(screen->inputStr(), kZhang);
    const QList<QPair<int, int>> lengthAt{{0, 10}, {600, 7}, {800, 6}};
    pressKey(Qt::Key_Backspace);
    EXPECT_TRUE(harness.analytics().events().contains("event Dial/delNum"));
    int at = 0;
    for (const auto& [ms, left] : lengthAt) {
        harness.advance(ms - at);
        at = ms;
        repeatKey(Qt::Key_Backspace);
        EXPECT_EQ(screen->inputStr(), kZhang.left(left)) << ms;
    }
    releaseKey(Qt::Key_Backspace);
    harness.advance(1000);
    EXPECT_EQ(screen->inputStr(), kZhang.left(6)) << "the repeat ends with the release";

    pressKey(Qt::Key_Backspace);
    harness.advance(1000);
    EXPECT_EQ(screen->inputStr(), "") << "the fifth repeat clears what is left";
    releaseKey(Qt::Key_Backspace);
}

TEST_F(RecentsTest, CtrlVPastesTheCleanedNumberAndEnterDialsIt) {
    openHome();
    showPad();
    ui::Pasteboard::setText(QStringLiteral("中文13800138000"));
    clickKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(screen->inputStr(), "") << "refused as the title's paste refuses it";
    ui::Pasteboard::setText(QStringLiteral("(136) 1111-2222"));
    clickKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(screen->inputStr(), kWang);
    EXPECT_EQ(ui::Pasteboard::text(), "(136) 1111-2222");

    clickKey(Qt::Key_Return);
    ASSERT_TRUE(callScreen());
    EXPECT_EQ(engineCalls(), QStringList{kWang});
}

// Enter presses the button the keyboard was tabbed to, as Space does: it dials only from the
// pad itself.
TEST_F(RecentsTest, EnterPressesTheTabbedButtonInsteadOfDialling) {
    openHome();
    showPad();
    typeKeys(kWang);
    ui::Button* hide = screen->keyboardBar()->hideButton();
    for (int i = 0; i < 80 && harness.window().focusWidget() != hide; ++i)
        clickKey(Qt::Key_Tab);
    ASSERT_EQ(harness.window().focusWidget(), hide);
    clickKey(Qt::Key_Return);
    harness.settle();
    EXPECT_FALSE(callScreen());
    EXPECT_TRUE(engineCalls().isEmpty());
    typeKeys("9");
    EXPECT_EQ(screen->inputStr(), kWang) << "the pad went down";
}
