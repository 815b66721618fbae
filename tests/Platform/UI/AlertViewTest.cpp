// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/TextField.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Delegate that appends each reported index in order, so a test can check both which button was
// reported and that only one click was.
struct Recorder : AlertViewDelegate {
    QList<int> clicked;
    void clickedButtonAtIndex(AlertView*, int index) override { clicked << index; }
};

// One alert layout, the title to tap and the index the delegate should get: with a cancel title
// the cancel button takes index 0 and the others follow from 1; without one the others start at 0.
struct IndexCase {
    std::optional<QString> cancel;
    QStringList others;
    QString tapped;
    int expected;
};

class AlertIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(AlertIndexTest, TheTappedButtonGivesItsIndex) {
    ScreenHarness harness;
    Recorder recorder;
    const IndexCase& c = GetParam();
    // The alert is held only by a raw pointer; the test checks that after the tap it has left the
    // visible list.
    auto* alert = new AlertView("t", "m", c.cancel, c.others, &recorder);
    alert->show();
    // cancelButtonIndex is 0 when a cancel title is given and -1 without one, the same numbering
    // the cases below rely on.
    EXPECT_EQ(alert->cancelButtonIndex(), c.cancel ? 0 : -1);
    ASSERT_TRUE(tapButtonTitled(c.tapped));
    EXPECT_EQ(recorder.clicked, QList<int>({c.expected}));
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
}

// Worked case: with cancel "取消" and others {"一", "二", "三"}, tapping "三" reports 3, because "取消"
// holds 0, "一" 1 and "二" 2.
INSTANTIATE_TEST_SUITE_P(Buttons, AlertIndexTest,
                         ::testing::Values(IndexCase{QString("取消"), {"确定"}, "取消", 0},
                                           IndexCase{QString("取消"), {"确定"}, "确定", 1},
                                           IndexCase{std::nullopt, {"确定", "重试"}, "确定", 0},
                                           IndexCase{std::nullopt, {"确定", "重试"}, "重试", 1},
                                           IndexCase{QString("取消"), {"一", "二", "三"}, "三", 3},
                                           IndexCase{
                                               QString("取消"), {"一", "二", "三"}, "取消", 0}));

// Enter presses the button listed last; Escape the cancel button, or a notice's only button,
// and nothing on a list of choices without a cancel button (the alert stays: -1).
struct KeyCase {
    std::optional<QString> cancel;
    QStringList others;
    // enter applies to Return and keypad Enter alike; a value of -1 in either field means no click
    // is reported and the alert stays on screen.
    int enter;
    int escape;
};

class AlertKeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AlertKeysTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
    ScreenHarness harness;
    const KeyCase& c = GetParam();
    // Each key gets a fresh alert and recorder, since a reported click closes the alert it came
    // from.
    for (const auto& [key, expected] :
         {std::pair{Qt::Key_Return, c.enter}, std::pair{Qt::Key_Enter, c.enter},
          std::pair{Qt::Key_Escape, c.escape}}) {
        // Labels failures with the key code, since all three keys share the same checks.
        SCOPED_TRACE(key);
        Recorder recorder;
        auto* alert = new AlertView("t", "m", c.cancel, c.others, &recorder);
        alert->show();
        clickKey(Qt::Key_Tab); // stays on the alert
        clickKey(key);
        EXPECT_EQ(recorder.clicked, expected < 0 ? QList<int>() : QList<int>{expected});
        // A handled key closes the alert and an ignored one leaves it up, so visibility and the
        // recorded click must agree.
        EXPECT_EQ(AlertView::visibleAlerts().isEmpty(), expected >= 0);
        // An alert left up by an ignored key is closed without animation so the next key starts
        // with no visible alerts.
        if (expected < 0)
            alert->dismissWithClickedButtonIndex(0, false);
    }
}

// The notice case ({"确定"}, no cancel) gives 0 for Escape through its only button; the last case,
// three choices and no cancel, gives 2 for Enter (the last listed) and -1 for Escape.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AlertKeysTest,
    ::testing::Values(KeyCase{QString("取消"), {"确定"}, 1, 0},
                      KeyCase{std::nullopt, {"确定"}, 0, 0}, KeyCase{QString("确定"), {}, 0, 0},
                      KeyCase{QString("取消"), {"一", "二", "三"}, 3, 0},
                      KeyCase{std::nullopt, {"不再提示", "立即更新", "下次再说"}, 2, -1}));

// Keys typed while an alert is up reach neither the field under it nor the alert below; once
// the alerts close, the field has the keyboard again.
TEST(AlertViewTest, TheTopAlertHoldsTheKeysAndGivesThemBack) {
    ScreenHarness harness;
    // The field is parented to the window, takes focus and holds "12" before any alert appears.
    auto* field = new TextField(QRectF(10, 100, 200, 40), &harness.window());
    field->becomeFirstResponder();
    typeKeys("12");
    Recorder under, top;
    auto* first = new AlertView("t", "m", QString("取消"), {"确定"}, &under);
    first->show();
    auto* second = new AlertView("t", "m", QString("取消"), {"确定"}, &top);
    second->show();
    // Typed with two alerts up; the final text "124" shows this "3" reached no field.
    typeKeys("3");
    // Escape reaches only the top alert and cancels it with 0; the lower alert then holds the
    // keys, so Return presses its last button, index 1.
    clickKey(Qt::Key_Escape);
    EXPECT_EQ(top.clicked, QList<int>{0});
    EXPECT_TRUE(under.clicked.isEmpty());
    clickKey(Qt::Key_Return);
    EXPECT_EQ(under.clicked, QList<int>{1});
    // With both alerts gone focus is back on the field, so "4" lands after "12".
    typeKeys("4");
    EXPECT_EQ(field->text(), "124");
}

TEST(AlertViewTest, ButtonsLieSideBySideForTwoAndStackedOtherwise) {
    ScreenHarness harness;
    auto* two = new AlertView("t", "m", QString("取消"), {"确定"});
    two->show();
    Button* cancel = two->buttonTitled("取消");
    Button* ok = two->buttonTitled("确定");
    // Two buttons share one row, cancel on the left.
    EXPECT_EQ(cancel->frame().y(), ok->frame().y());
    EXPECT_LT(cancel->frame().x(), ok->frame().x());
    // Closed at once so the three-button alert is shown alone.
    two->dismissWithClickedButtonIndex(0, false);
    auto* three = new AlertView("t", "m", QString("取消"), {"一", "二"});
    three->show();
    // With three buttons they stack top to bottom: the others in order, then cancel last.
    EXPECT_LT(three->buttonTitled("一")->frame().y(), three->buttonTitled("二")->frame().y());
    EXPECT_LT(three->buttonTitled("二")->frame().y(), three->buttonTitled("取消")->frame().y());
}

TEST(AlertViewTest, AlertsStackAndOnlyTheTopTakesTaps) {
    ScreenHarness harness;
    Recorder first, second;
    // Each alert has only a cancel button titled "好", so a tap on either reports 0.
    auto* a = new AlertView("a", "", QString("好"), {}, &first);
    auto* b = new AlertView("b", "", QString("好"), {}, &second);
    a->show();
    b->show();
    ASSERT_EQ(AlertView::visibleAlerts().size(), 2);
    tap(a->buttonTitled("好")); // lands on the alert above
    // The tap at a's button position is hit-tested to b, which lies over it, so only second
    // records a click and b closes.
    EXPECT_TRUE(first.clicked.isEmpty());
    EXPECT_EQ(second.clicked, QList<int>({0}));
    a->clickButton(7); // no such button
    // An index with no button is ignored: no delegate call, and a stays up for the tap that
    // follows.
    EXPECT_TRUE(first.clicked.isEmpty());
    // a is now the only alert, so the title finds its button and first gets 0.
    EXPECT_TRUE(tapAlertButton("好"));
    EXPECT_EQ(first.clicked, QList<int>({0}));
}

TEST(AlertViewTest, RunModalReturnsTheTappedIndexWhileTimersRun) {
    ScreenHarness harness;
    int fired = 0;
    // The callback is due at 100 ms of harness time; it must fire while runModal is still
    // blocking.
    platform::Scheduler::shared().after(100, &harness.window(), [&] { ++fired; });
    auto* alert = new AlertView("t", "m", QString("取消"), {"确定"});
    // Queued with a zero delay so it runs inside runModal's own event loop: the clock moves 200
    // ms, then the tap ends the loop.
    QTimer::singleShot(0, [&] {
        harness.advance(200);
        tapAlertButton("确定");
    });
    // runModal returns the tapped index, 1 for "确定" since "取消" holds 0.
    EXPECT_EQ(alert->runModal(), 1);
    // fired being 1 shows timers keep running inside the modal loop.
    EXPECT_EQ(fired, 1);
}

TEST(AlertViewTest, RunModalWithTimeoutGivesThreeAndCloses) {
    ScreenHarness harness;
    Recorder recorder;
    // A QPointer lets the test see the alert's eventual deletion.
    QPointer<AlertView> alert = new AlertView("t", "m", QString("取消"), {"确定"}, &recorder);
    QTimer::singleShot(0, [&] { harness.advance(5000); });
    // Advancing 5000 ms passes the 5-second limit with no tap, so runModal ends with 3, the index
    // of neither button here, and the delegate hears nothing.
    EXPECT_EQ(alert->runModal(5), 3);
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    EXPECT_TRUE(recorder.clicked.isEmpty());
    // Deletion is deferred, so DeferredDelete events must be delivered before the QPointer clears.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alert.isNull());
}

} // namespace
