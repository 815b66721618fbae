// SPDX-License-Identifier: GPL-3.0-or-later
// The call screen driven as the openers, the event bridge and a finger drive it.
#include "CallScreenFixture.h"

#include "DKVoip/Core/Common/CallScreen/CallInfoView.h"
#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Core/Common/CallScreen/EndCallInfoView.h"
#include "DKVoip/Core/Common/CallScreen/RecentCallView.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Images.h"
#include "support/ui/Touch.h"

#include <array>

using namespace std::chrono_literals;

namespace {

// Drives CallViewController the way the app does, opening calls through the fixture's openCall,
// feeding engine events with post, moving virtual time with harness.advance, and sending taps and
// key presses. Each test then checks the engine commands, alerts, sounds, audio-session requests,
// analytics, stored call records and notifications that result. In these tests post(5) starts the
// talk clock and post(3, reason) ends the call with a reason code. The close runs 3200 ms after
// the end unless an alert holds it, after which the controller is deleted; tests hold it in a
// QPointer to see that. kGeneral is the failure text for reason codes that have no text of their
// own.
const QString kGeneral = QStringLiteral("抱歉，呼叫失败！");

// Compares image cache keys, so it is true only when the shown image is the named one and not
// merely a look-alike; it is false when no calling image exists.
bool showsFrame(const CallViewController* call, const QString& name) {
    return call->callingImage() &&
           call->callingImage()->image().cacheKey() == ui::Images::named(name).cacheKey();
}

} // namespace

TEST_F(CallScreenTest, ClickThroughFromDialToClose) {
    NotificationSpy dismissed("CallViewDismissView");
    QPointer<CallViewController> call = openCall("13800138000", "张三");
    ASSERT_TRUE(call);
    // 300 ms covers the presentation animation.
    harness.advance(300);
    EXPECT_EQ(presenter->presentedViewController(), call.data());
    EXPECT_EQ(engineCommands(), QStringList{"call 13800138000"});
    EXPECT_EQ(call->infoView()->number(), "张三");
    EXPECT_TRUE(showsFrame(call, "0000"));

    // The answer shows one second at once and removes the calling animation; 2000 ms later the
    // clock reads 3 s.
    post(5);
    EXPECT_EQ(call->infoView()->status(), "00:00:01");
    EXPECT_EQ(call->callingImage(), nullptr);
    harness.advance(2000);
    EXPECT_EQ(call->infoView()->status(), "00:00:03");

    tap(call->callMenuView()->buttonAtPosition(2)); // 键盘
    harness.advance(400);
    // After the 400 ms slide, the keypad's container sits 450 pt above the bottom of the 568 pt
    // screen.
    EXPECT_EQ(call->phonePadView()->frame(), QRectF(0, 568 - 450, 320, 268));
    tap(call->phonePad()->keyNamed("5"));
    // The first key replaces the name shown; later keys append.
    EXPECT_EQ(call->infoView()->number(), "5");
    tap(call->callMenuView()->buttonAtPosition(1)); // 静音
    EXPECT_TRUE(call->callMenuView()->buttonAtPosition(1)->isSelected());
    tap(call->endButton());
    EXPECT_EQ(engineCommands(),
              (QStringList{"call 13800138000", "sendDTMF 5", "setMute 1", "endCall"}));

    post(3, 0);
    // The card appears 300 ms after the end, centred at 568 / 2 - 100 = 184.
    harness.advance(300);
    ASSERT_TRUE(call->endView());
    EXPECT_TRUE(call->endView()->isVisible());
    EXPECT_EQ(call->endView()->frame(), QRectF(10, 568 / 2 - 100, 300, 200));
    EXPECT_EQ(call->endView()->timeLabel()->text(), "本次通话时长3秒");
    // Three seconds count as one started minute at the half rate.
    EXPECT_EQ(call->endView()->priceLabel()->text(), "约为你节省 0.5  元");
    EXPECT_EQ(callSounds(), 0) << "the user hung up: no end sound";
    EXPECT_EQ(dismissed.count(), 0);

    // 300 plus 2900 makes the 3200 ms after the end at which the record is stored and the
    // dismissal starts.
    harness.advance(2900);
    const QList<ZLCall> calls = store->readAllZLCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].address, "13800138000");
    EXPECT_EQ(calls[0].duration, 3u);
    EXPECT_EQ(calls[0].flags, 5);
    EXPECT_EQ(dismissed.count(), 1);
    finishAnimations();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    // The QPointer goes null only after the controller is deleted, once the dismissal animation
    // has finished.
    EXPECT_FALSE(call) << "released once the dismissal finished";
    EXPECT_TRUE(harness.app().calls.contains("onCallEnd"));
    EXPECT_EQ(harness.analytics().events(),
              (QStringList{"event callRecords/callTimes", "event Call/clickKeyboard",
                           "event Call/clickMute", "event Call/turnedHangup",
                           "event callRecords/callDetails 4", "event callRecords/successedTimes"}));
}

TEST_F(CallScreenTest, FailureReasonsOfAnUnansweredCall) {
    struct Case {
        int code;
        QString text;
    };
    const Case cases[] = {
        {775, "抱歉，您呼叫的号码没有应答，请稍后再试！"},
        {530, "抱歉，您呼叫的用户忙，请稍后再试！"},
        {534, "抱歉，您呼叫的号码被禁止呼叫,或因为被过于频繁的呼叫被临时禁止呼叫！"},
        {776, kGeneral},
        {-5, kGeneral},
        {2, kGeneral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Analytics and played sounds are cleared each round, so counts apply to one case only.
        harness.analytics().calls.clear();
        harness.analytics().attributesOf.clear();
        NotificationSpy postTime("postTime");
        QPointer<CallViewController> call = openCall("13800138000");
        post(3, c.code);
        EXPECT_EQ(visibleAlertTitles(), QStringList{"提示|" + c.text});
        EXPECT_EQ(callSounds(), 1);
        harness.advance(5000);
        // An alert holds the close: even 5 s later nothing has been posted until the button is
        // tapped.
        EXPECT_EQ(postTime.count(), 0) << "the close waits for the tap";
        ASSERT_TRUE(tapAlertButton("确定"));
        EXPECT_TRUE(harness.analytics().calls.contains("event Call/CallFailure 1"));
        // The code as decimal text, with the text shown.
        EXPECT_EQ(harness.analytics().attributesOf.value("Call/CallFailure"),
                  (QList<QVariantMap>{QVariantMap{{QString::number(c.code), c.text}}}));
        EXPECT_TRUE(harness.analytics().calls.contains("event callRecords/failedTimes"));
        ASSERT_EQ(postTime.count(), 1);
        // An unanswered call reports zero talk seconds.
        EXPECT_EQ(postTime.at(0).notification.object.toString(), "0");
        // Failures of an unanswered call show the alert and never the card.
        EXPECT_FALSE(call->endView());
        harness.advance(3200);
        finishAnimations();
        EXPECT_FALSE(call);
        harness.sounds().played.clear();
    }
    // Each failed call is still stored, one record per case.
    EXPECT_EQ(store->readAllZLCalls().size(), int(std::size(cases)));
}

TEST_F(CallScreenTest, ReasonOneShowsTheFailureThenTheCard) {
    for (const bool userHungUp : {false, true}) {
        SCOPED_TRACE(userHungUp);
        harness.sounds().played.clear();
        QPointer<CallViewController> call = openCall("13800138000");
        // myselfEndCall marks the hang-up as the user's before the end arrives.
        if (userHungUp)
            call->myselfEndCall();
        post(3, 1);
        ASSERT_TRUE(tapAlertButton("确定"));
        harness.advance(300);
        ASSERT_TRUE(call->endView());
        EXPECT_EQ(call->endView()->timeLabel()->text(), "本次通话时长");
        EXPECT_EQ(call->endView()->leng(), "0.0");
        // The failure sound always plays; the end sound plays only when the user did not hang up,
        // giving 1 or 2.
        EXPECT_EQ(callSounds(), userHungUp ? 1 : 2);
        harness.advance(3200);
        finishAnimations();
    }
}

TEST_F(CallScreenTest, EndsThatCloseWithoutCard) {
    struct Case {
        int answeredSeconds; // -1: never answered
        int code;
        QString postTime;
    };
    const Case cases[] = {{5, 533, "5"}, {-1, 0, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        harness.sounds().played.clear();
        NotificationSpy postTime("postTime");
        QPointer<CallViewController> call = openCall("13800138000");
        if (c.answeredSeconds >= 0) {
            post(5);
            // The answer already shows one second, so (5 - 1) * 1000 ms brings the clock to 5 s.
            harness.advance((c.answeredSeconds - 1) * 1000);
        }
        post(3, c.code);
        EXPECT_TRUE(visibleAlertTitles().isEmpty());
        EXPECT_FALSE(call->endView());
        EXPECT_EQ(callSounds(), 0);
        // With no alert and no card, the status line alone shows that the call ended.
        EXPECT_EQ(call->infoView()->status(), "通话结束");
        ASSERT_EQ(postTime.count(), 1);
        // postTime carries the talk time in whole seconds: "5" after the answered call and "0"
        // when it was never answered.
        EXPECT_EQ(postTime.at(0).notification.object.toString(), c.postTime);
        harness.advance(3200);
        finishAnimations();
        EXPECT_FALSE(call);
    }
}

TEST_F(CallScreenTest, AnsweredCallKeepsItsTalkTime) {
    struct Case {
        int seconds;
        QString shown;
        QString card;
    };
    const Case cases[] = {{59, "00:00:59", "本次通话时长59秒"},
                          {3600, "01:00:00", "本次通话时长1时"},
                          {3725, "01:02:05", "本次通话时长1时2分5秒"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        harness.sounds().played.clear();
        NotificationSpy postTime("postTime");
        NotificationSpy dismissed("CallViewDismissView");
        QPointer<CallViewController> call = openCall("13900000000");
        post(5);
        // The same arithmetic as above: one second at the answer, then seconds - 1 more.
        harness.advance((c.seconds - 1) * 1000);
        EXPECT_EQ(call->infoView()->status(), c.shown);
        post(3, 0);
        harness.advance(300);
        EXPECT_EQ(call->endView()->timeLabel()->text(), c.card);
        EXPECT_EQ(callSounds(), 1) << "the far end hung up";
        EXPECT_EQ(postTime.at(0).notification.object.toString(), QString::number(c.seconds));
        // 300 plus 2850 makes 3150 ms after the end, still short of the close; the next 50 ms
        // reach 3200.
        harness.advance(2850);
        EXPECT_EQ(dismissed.count(), 0);
        harness.advance(50);
        EXPECT_EQ(dismissed.count(), 1);
        EXPECT_EQ(store->readAllZLCalls().first().duration, quint32(c.seconds));
        finishAnimations();
        EXPECT_FALSE(call);
    }
    // Analytics are not cleared in this test, so these entries may come from any of the three
    // calls.
    EXPECT_TRUE(harness.analytics().calls.contains("event callRecords/callDetails 4"));
    EXPECT_TRUE(harness.analytics().calls.contains("event callRecords/hangupTimes"));
}

TEST_F(CallScreenTest, NoNetworkClosesAfterThreePointSevenSeconds) {
    harness.app().connected = false;
    NotificationSpy postTime("postTime");
    NotificationSpy dismissed("CallViewDismissView");
    QPointer<CallViewController> call = openCall("13800138000");
    // The no-network alert comes exactly 500 ms after opening, not at 499.
    harness.advance(499);
    EXPECT_TRUE(visibleAlertTitles().isEmpty());
    harness.advance(1);
    EXPECT_EQ(visibleAlertTitles(), QStringList{"提示|当前网络不可用，无法呼叫，请检查网络设置"});
    // The call is still placed and then ended, and the microphone permission is never asked for.
    EXPECT_EQ(engineCommands(), (QStringList{"call 13800138000", "endCall"}));
    EXPECT_FALSE(audio.asked.contains("permission"));
    harness.advance(3199);
    EXPECT_EQ(dismissed.count(), 0);
    // The close comes 3200 ms after the alert, 3700 ms after opening in all.
    harness.advance(1);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(postTime.count(), 0);
    ASSERT_EQ(store->readAllZLCalls().size(), 1);
    EXPECT_EQ(store->readAllZLCalls().first().duration, 0u);
    EXPECT_TRUE(harness.analytics().calls.contains("event callRecords/networkFailedTimes"));
}

TEST_F(CallScreenTest, NotRegisteredLogsOutAndOffersBothWays) {
    struct Case {
        QString button;
        QStringList after;
    };
    // The confirm button clears the user and shows the login screen; the other button logs in
    // again.
    const Case cases[] = {{"确定", {"logout", "clearUserInfo", "showLoginViewController"}},
                          {"尝试登录", {"logout", "login"}}};
    // With the engine offline, opening a call logs out at once.
    engine.setOnline(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        harness.app().calls.clear();
        NotificationSpy postTime("postTime");
        QPointer<CallViewController> call = openCall("13800138000");
        EXPECT_EQ(harness.app().calls, QStringList{"logout"});
        EXPECT_EQ(visibleAlertTitles(), QStringList{"提示|由于网络原因应用已掉线，请重新登录"});
        harness.advance(3200);
        finishAnimations();
        EXPECT_FALSE(call) << "the close does not wait for the choice";
        ASSERT_TRUE(tapAlertButton(c.button));
        // onCallEnd comes from the close itself, not from the button, so it is dropped before
        // comparing.
        harness.app().calls.removeAll("onCallEnd");
        EXPECT_EQ(harness.app().calls, c.after);
        EXPECT_EQ(postTime.count(), 0);
    }
}

TEST_F(CallScreenTest, SecondEndDuringTheFailureAlertAndTheTimeOutDoNothing) {
    QPointer<CallViewController> call = openCall("13800138000");
    post(3, 530);
    post(3, 0);
    // Each end is counted in analytics, even the second, which otherwise does nothing.
    EXPECT_EQ(harness.analytics().calls.count("event Call/unturnedHangup"), 2);
    EXPECT_EQ(visibleAlertTitles().size(), 1);
    // Well past the 40 s time-out, which must not send an end for a call already ended.
    harness.advance(40000);
    EXPECT_EQ(engineCommands(), QStringList{"call 13800138000"}) << "no end sent at the time-out";
    post(5);
    EXPECT_EQ(call->infoView()->status(), "通话结束") << "an answer after the end starts nothing";
    ASSERT_TRUE(tapAlertButton("确定"));
    harness.advance(3200);
    EXPECT_EQ(store->readAllZLCalls().size(), 1);
}

TEST_F(CallScreenTest, TimeOutEndsAnUnansweredCall) {
    openCall("13800138000");
    // The time-out of an unanswered call fires at exactly 40000 ms.
    harness.advance(39999);
    EXPECT_EQ(engineCommands(), QStringList{"call 13800138000"});
    harness.advance(1);
    EXPECT_EQ(engineCommands(), (QStringList{"call 13800138000", "endCall"}));
}

TEST_F(CallScreenTest, MuteBeforeTheAnswerChangesNothing) {
    CallViewController* call = openCall("13800138000");
    harness.advance(300);
    tap(call->callMenuView()->buttonAtPosition(1));
    // Before the answer, mute is counted in analytics but neither selects the button nor reaches
    // the engine.
    EXPECT_FALSE(call->callMenuView()->buttonAtPosition(1)->isSelected());
    EXPECT_EQ(engineCommands(), QStringList{"call 13800138000"});
    EXPECT_TRUE(harness.analytics().calls.contains("event Call/clickMute"));
}

TEST_F(CallScreenTest, KeypadKeysReplaceThenAppendAndClosingRestoresTheName) {
    CallViewController* call = openCall("13800138000", "李四");
    // Calling the menu handler straight away, without taps or waits, toggles the keypad just as a
    // tap would.
    call->menuButtonClicked(2);
    for (const char* key : {"1", "star", "pone"})
        call->phonePad()->keyNamed(key)->sendTap();
    EXPECT_EQ(call->infoView()->number(), "1*#");
    EXPECT_EQ(engineCommands(),
              (QStringList{"call 13800138000", "sendDTMF 1", "sendDTMF *", "sendDTMF #"}));
    call->menuButtonClicked(2);
    EXPECT_EQ(call->infoView()->number(), "李四");
    harness.advance(400);
    // Closed, the keypad's container rests at y 560, just above the bottom of the 568 pt screen.
    EXPECT_EQ(call->phonePadView()->frame(), QRectF(0, 560, 320, 268));
    call->menuButtonClicked(2);
    call->phonePad()->keyNamed("9")->sendTap();
    EXPECT_EQ(call->infoView()->number(), "9") << "the first key after reopening replaces again";
}

TEST_F(CallScreenTest, KeyboardDigitsSendDtmfWhileTheKeypadShows) {
    CallViewController* call = openCall("13800138000", "李四");
    harness.advance(300);
    // Typed digits are dropped while the keypad is closed.
    typeKeys("7");
    EXPECT_EQ(engineCommands(), QStringList{"call 13800138000"}) << "the keypad is down";
    tap(call->callMenuView()->buttonAtPosition(2)); // 键盘
    harness.advance(400);
    typeKeys("5*#");
    EXPECT_EQ(call->infoView()->number(), "5*#");
    EXPECT_EQ(engineCommands(),
              (QStringList{"call 13800138000", "sendDTMF 5", "sendDTMF *", "sendDTMF #"}));
}

// Each key's release sends its tone, whether Shift or the key was let go first.
TEST_F(CallScreenTest, ShiftedKeysSendTheirTonesWhicheverIsReleasedFirst) {
    CallViewController* call = openCall("13800138000", "李四");
    harness.advance(300);
    tap(call->callMenuView()->buttonAtPosition(2)); // 键盘
    harness.advance(400);
    for (const bool shiftFirst : {true, false}) {
        SCOPED_TRACE(shiftFirst ? "Shift released first" : "the key released first");
        // Only the commands from this round are compared, by slicing from this count.
        const qsizetype before = engineCommands().size();
        typeKeys("123");
        typeShifted('*', shiftFirst);
        typeShifted('#', shiftFirst);
        EXPECT_EQ(
            engineCommands().mid(before),
            (QStringList{"sendDTMF 1", "sendDTMF 2", "sendDTMF 3", "sendDTMF *", "sendDTMF #"}));
        // Neither shifted key may stay highlighted, whichever release came first.
        EXPECT_FALSE(call->phonePad()->keyNamed("star")->isHighlighted());
        EXPECT_FALSE(call->phonePad()->keyNamed("pone")->isHighlighted());
    }
}

TEST_F(CallScreenTest, DialledNumberIsJudged) {
    // The "+86 " prefix is stripped, even when nothing follows it; five-digit numbers starting
    // 4000 gain a 021 prefix, and other numbers are dialled as given.
    const QList<QPair<QString, QString>> cases = {{"+86 13800138000", "13800138000"},
                                                  {"+86 ", ""},
                                                  {"40001", "02140001"},
                                                  {"40002", "02140002"},
                                                  {"400011", "400011"},
                                                  {"13800138000", "13800138000"}};
    for (const auto& [number, dialled] : cases) {
        SCOPED_TRACE(number.toStdString());
        const qsizetype before = engine.commands().size();
        QPointer<CallViewController> call = openCall(number);
        ASSERT_EQ(engine.commands().size(), before + 1);
        EXPECT_EQ(engine.commands().last().name, "call");
        EXPECT_EQ(engine.commands().last().argument, dialled);
        post(3, 0);
        harness.advance(3200);
        finishAnimations();
    }
    // An empty number opens no screen.
    EXPECT_EQ(openCall(""), nullptr);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    CallViewController* first = openCall("13800138000");
    ASSERT_NE(first, nullptr);
    const qsizetype before = engine.commands().size();
    // While one call screen is up, another open returns null and sends nothing.
    EXPECT_EQ(openCall("13900000000"), nullptr) << "one call screen at a time";
    EXPECT_EQ(engine.commands().size(), before);
    EXPECT_EQ(presenter->presentedViewController(), first);
}

TEST_F(CallScreenTest, RefusedMicrophoneWarnsAndTheCallGoesOn) {
    audio.grant = false;
    CallViewController* call = openCall("13800138000");
    // The refused microphone raises an alert, yet the call itself goes on.
    EXPECT_EQ(visibleAlertTitles(),
              QStringList{
                  "未授权“ZOdu” 访问麦克风|请在“设置-隐私-麦克风”选项中允许“ZOdu”访问你的麦克风"});
    ASSERT_TRUE(tapAlertButton("确定"));
    post(5);
    EXPECT_EQ(call->infoView()->status(), "00:00:01");
}

TEST_F(CallScreenTest, CallingAnimationLoopsWithAHoldOnTheFirstFrame) {
    CallViewController* call = openCall("13800138000");
    EXPECT_TRUE(showsFrame(call, "0000"));
    // The first frame holds for 1000 ms, then each frame lasts 30 ms, so frame 0001 shows at 1030
    // ms.
    harness.advance(1000 + 30);
    EXPECT_TRUE(showsFrame(call, "0001"));
    harness.advance(60 * 30);
    EXPECT_TRUE(showsFrame(call, "0061"));
    harness.advance(30);
    // After frame 0061 the loop wraps to the first frame.
    EXPECT_TRUE(showsFrame(call, "0000"));
    harness.advance(990);
    // After wrapping, the first frame again holds for about a second: still 0000 at 990 ms, and
    // 0001 after 40 ms more.
    EXPECT_TRUE(showsFrame(call, "0000")) << "one second on the first frame";
    harness.advance(40);
    EXPECT_TRUE(showsFrame(call, "0001"));
    post(3, 0);
    EXPECT_EQ(call->callingImage(), nullptr);
}

TEST_F(CallScreenTest, SpeakerGoesThroughTheAudioSessionAndTheEndSoundFollowsIt) {
    CallViewController* call = openCall("13800138000");
    audio.asked.clear();
    call->menuButtonClicked(3);
    // Speaker goes through the audio session, as these two requests, not through the engine.
    EXPECT_EQ(audio.asked, (QStringList{"category 4", "route 1"}));
    EXPECT_TRUE(call->callMenuView()->buttonAtPosition(3)->isSelected());
    post(5);
    audio.asked.clear();
    post(3, 0);
    // At the end the session is switched again so that the end sound plays through the speaker.
    EXPECT_EQ(audio.asked, (QStringList{"category 2", "defaultToSpeaker 1"}));
    EXPECT_EQ(callSounds(), 1);
    EXPECT_FALSE(engineCommands().contains("setSpeaker 1"));
}

TEST_F(CallScreenTest, BadEventsAreIgnoredOrReadAsZero) {
    NotificationSpy postTime("postTime");
    CallViewController* call = openCall("13800138000");
    // A non-number, an empty value and an unknown event code are all ignored, so the status stays
    // empty.
    post("five");
    post(QVariant());
    post(7, 3);
    EXPECT_EQ(call->infoView()->status(), "");
    // An end with no reason reads the reason as 0: no alert, and postTime is posted once.
    post(3); // no reason: 0
    EXPECT_TRUE(visibleAlertTitles().isEmpty());
    EXPECT_EQ(postTime.count(), 1);
}

TEST_F(CallScreenTest, RecentPanePreferenceOpensItAndPersists) {
    // A stored true opens the recent pane as soon as the call opens.
    harness.defaults().defaults().setValue("RecentCallsViewShow", true);
    CallViewController* call = openCall("13800138000");
    harness.advance(400);
    // Open, the pane rests at y 200 with its menu button selected.
    EXPECT_EQ(call->recentCallView()->frame(), QRectF(0, 200, 320, 180));
    EXPECT_TRUE(call->callMenuView()->buttonAtPosition(0)->isSelected());

    // The keypad and the pane exclude each other, and each toggle saves the pane's state to the
    // preference.
    call->menuButtonClicked(2); // the keypad closes the pane first
    harness.advance(400);
    EXPECT_EQ(call->recentCallView()->frame(), QRectF(0, 560, 320, 180));
    EXPECT_FALSE(call->callMenuView()->buttonAtPosition(0)->isSelected());
    EXPECT_TRUE(call->callMenuView()->buttonAtPosition(2)->isSelected());
    EXPECT_FALSE(harness.defaults().defaults().boolForKey("RecentCallsViewShow"));

    call->menuButtonClicked(0); // and the pane closes the keypad
    harness.advance(400);
    EXPECT_EQ(call->recentCallView()->frame(), QRectF(0, 200, 320, 180));
    EXPECT_EQ(call->phonePadView()->frame(), QRectF(0, 560, 320, 268));
    EXPECT_FALSE(call->callMenuView()->buttonAtPosition(2)->isSelected());
    EXPECT_TRUE(harness.defaults().defaults().boolForKey("RecentCallsViewShow"));
    call->menuButtonClicked(4); // nothing at 4
}

TEST_F(CallScreenTest, TallLayout) {
    CallViewController* call = openCall("13800138000");
    // The end button's x of 27.5 centres its 265 pt width on the 320 pt screen.
    EXPECT_EQ(call->callMenuView()->frame(), QRectF(0, 568 - 188, 320, 58));
    EXPECT_EQ(call->endButton()->frame(), QRectF(27.5, 568 - 70, 265, 50));
    EXPECT_EQ(call->infoView()->frame(), QRectF(0, 40, 320, 80));
    EXPECT_EQ(call->phonePad()->frame(), QRectF(0, 0, 320, 268)) << "as tall as its keys";
    EXPECT_EQ(call->callingImage()->frame(), QRectF(106, 75, 144, 43));
    // Every image the screen asked for by name was found.
    EXPECT_TRUE(ui::Images::takeMissingNames().isEmpty());
}

TEST_F(ShortCallScreenTest, ShortLayout) {
    CallViewController* call = openCall("13800138000");
    EXPECT_EQ(call->callMenuView()->frame(), QRectF(0, 480 - 168, 320, 58));
    EXPECT_EQ(call->endButton()->frame(), QRectF(27.5, 480 - 70, 265, 50));
    // The keypad's 20 pt rise moves to its container, which holds it whole.
    EXPECT_EQ(call->phonePad()->frame(), QRectF(0, 0, 320, 208));
    call->menuButtonClicked(2);
    harness.advance(400);
    // The keypad's container opens 341 pt above the 480 pt bottom, lifted 20 pt more to hold the
    // raised pad.
    EXPECT_EQ(call->phonePadView()->frame(), QRectF(0, 480 - 341 - 20, 320, 261));
    call->menuButtonClicked(0);
    harness.advance(400);
    EXPECT_EQ(call->recentCallView()->frame(), QRectF(0, 135, 320, 180));
    post(5);
    post(3, 0);
    harness.advance(300);
    // The card is centred at 480 / 2 - 100 = 140, over a cover that fills the whole screen.
    EXPECT_EQ(call->endView()->frame(), QRectF(10, 240 - 100, 300, 200));
    EXPECT_EQ(call->coverView()->frame(), QRectF(0, 0, 320, 480));
    harness.advance(3000);
    // By 3300 ms after the end the card has shrunk to nothing at the screen's centre.
    EXPECT_EQ(call->endView()->frame(), QRectF(160, 240, 0, 0));
    EXPECT_TRUE(ui::Images::takeMissingNames().isEmpty());
}

TEST_F(CallScreenTest, PasswordChangeEndsTheCallAndWarnsAtTheClose) {
    QPointer<CallViewController> call = openCall("13800138000");
    // A password change ends the call at once, but its alert waits for the close 3200 ms after the
    // end.
    call->onPasswordChanged();
    EXPECT_EQ(engineCommands(), (QStringList{"call 13800138000", "endCall"}));
    post(3, 0);
    EXPECT_TRUE(visibleAlertTitles().isEmpty());
    harness.advance(3200);
    EXPECT_EQ(visibleAlertTitles(), QStringList{"提示|您的密码可能已被修改，请重新登录!"});
    finishAnimations();
    EXPECT_FALSE(call);
}

TEST_F(CallScreenTest, ReleasedWithoutAnEndAsksTheEngineToEnd) {
    {
        CallViewController unplaced;
        // Loading the view without placing a call must send no end when the controller is
        // destroyed.
        unplaced.view();
    }
    EXPECT_TRUE(engineCommands().isEmpty());
    {
        CallViewController loose;
        // Placed and then destroyed without an end event, the controller asks the engine to end
        // the call.
        loose.callOut("13800138000", {});
    }
    EXPECT_EQ(engineCommands(), (QStringList{"call 13800138000", "endCall"}));
}

TEST_F(CallScreenTest, MissingEndSoundReplaysThePreviousOne) {
    harness.sounds().fileExists = false;
    openCall("13800138000");
    post(3, 530);
    // Without the sound file, the previous sound is replayed instead.
    EXPECT_EQ(harness.sounds().played, (QStringList{"file lose_clip.mp3", "replay"}));
}

// Every key of the open keypad is drawn whole, where the phone draws it: the keypad's
// container at its open place, the keypad inside it (20 pt higher on the short layout), the
// key at its row and column.
namespace {

// Where the open keypad is expected: its container's y on the screen, the pad's y inside the
// container, each key's height, and the top of each of the four rows inside the pad.
struct KeypadPlace {
    double containerY, padY, keyHeight;
    std::array<double, 4> rows;
};

void expectWholeKeysWherePlaced(CallViewController* call, ScreenHarness& harness,
                                const KeypadPlace& place) {
    // The keypad button is tapped only after the presentation has finished.
    harness.advance(300); // the screen's presentation
    tap(call->callMenuView()->buttonAtPosition(2));
    harness.advance(400);
    ui::View* container = call->phonePadView();
    const char* names[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "star", "0", "pone"};
    // Twelve keys in three columns, so i / 3 picks the row.
    for (int i = 0; i < 12; ++i) {
        ui::Button* key = call->phonePad()->keyNamed(names[i]);
        ASSERT_TRUE(key) << names[i];
        // The key's rect in container coordinates; a key hanging past the container's edge would
        // be drawn cut.
        const QRect inContainer(key->mapTo(container, QPoint(0, 0)), key->size());
        EXPECT_TRUE(container->rect().contains(inContainer)) << names[i] << " is cut";
        EXPECT_TRUE(call->phonePad()->rect().contains(key->geometry())) << names[i] << " is cut";
        EXPECT_EQ(key->frame().height(), place.keyHeight) << names[i];
        const QPoint onScreen = key->mapTo(&harness.window(), QPoint(0, 0));
        // The screen y is truncated to whole points before comparing, since mapTo works in integer
        // points.
        EXPECT_EQ(onScreen.y(), int(place.containerY + place.padY + place.rows[i / 3])) << names[i];
    }
}

} // namespace

TEST_F(CallScreenTest, TheOpenKeypadDrawsEveryKeyWhole) {
    // On the tall layout the container sits at 118 with no lift, and rows start 67 pt apart.
    expectWholeKeysWherePlaced(openCall("13800138000"), harness,
                               {568 - 450, 0, 66, {1, 68, 135, 202}});
}

TEST_F(ShortCallScreenTest, TheOpenKeypadDrawsEveryKeyWhole) {
    // On the short layout the pad rises 20 pt inside a container at 139, and rows start 52 pt
    // apart.
    expectWholeKeysWherePlaced(openCall("13800138000"), harness,
                               {480 - 341, -20, 51, {1, 53, 105, 157}});
}
