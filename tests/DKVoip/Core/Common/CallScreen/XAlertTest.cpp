// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting alerts: the index each operation returns, the nested loop that keeps the program
// running, and the time-out that closes its alert.
#include "CallScreenFixture.h"

#include "DKVoip/Core/Common/CallScreen/XAlert.h"
#include "DKVoip/Core/Common/CallScreen/XAlertView.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/AlertView.h"

#include <QTimer>
#include <functional>

namespace {

// From inside the nested loop (a real zero-time timer): notes the top alert, then taps
// `title` on it, or, with no title, moves fake time on by 100 ms per turn. A fake-time timer
// keeps counting meanwhile.
class Tapper : public QObject {
public:
    // The fake scheduler's 100 ms repeat counts ticks of fake time. The zero-interval QTimer fires
    // on every turn of whichever event loop is running, including the nested loop inside a waiting
    // XAlert call. That lets drive() act while the call under test is still blocked.
    Tapper(ScreenHarness& harness, QString title) : harness_(harness), title_(std::move(title)) {
        platform::Scheduler::shared().every(100, this, [this] { ++ticks; });
        connect(&timer_, &QTimer::timeout, this, [this] { drive(); });
        timer_.start(0);
    }
    int ticks = 0;
    QStringList seen; // "title|message|buttons" of the alert met first

private:
    // Turns taken before any alert is visible return early, so they neither record anything nor
    // move fake time.
    void drive() {
        const auto alerts = ui::AlertView::visibleAlerts();
        if (alerts.isEmpty())
            return;
        // The last visible alert is taken as the top one, which is the alert the call under test
        // put up.
        const ui::AlertView* a = alerts.last();
        QStringList buttons;
        for (int i = 0; i < a->numberOfButtons(); ++i)
            buttons << a->buttonTitleAtIndex(i);
        // Only the first alert met is recorded, as "title|message|buttons". For example,
        // queryWith("T", "M", "A", "B", …) gives "T|M|A,B".
        if (seen.isEmpty())
            seen << a->title() + "|" + a->message() + "|" + buttons.join(",");
        // Each turn moves fake time by 100 ms, which fires the repeat counter and runs down any
        // time limit. Twenty turns cover two seconds.
        harness_.advance(100);
        // The timer stops only once the tap succeeds. With an empty title it keeps advancing time
        // until the Tapper is destroyed.
        if (!title_.isEmpty() && ui::AlertView::tapAlertButton(title_))
            timer_.stop();
    }
    ScreenHarness& harness_;
    QString title_;
    QTimer timer_;
};

} // namespace

TEST_F(CallScreenTest, WaitingOperationsReturnTheTappedButton) {
    struct Case {
        QString tap;
        std::function<quint32()> run;
        quint32 expected;
        QString shown;
    };
    const Case cases[] = {
        {"B", [] { return XAlert::queryWith("T", "M", "A", "B", false); }, 1, "T|M|A,B"},
        {"A", [] { return XAlert::queryWith("T", "M", "A", "B", true); }, 0, "T|M|A,B"},
        {"x",
         [] {
             // With a null cancel title only the listed buttons appear, so tapping "x" returns 0.
             // The message shows as empty.
             return XAlert::ask("T", QString(), {"x", "y"}, false);
         },
         0, "T||x,y"},
        {"y",
         [] {
             // The string "c" does not become the message. It is shown as the first button, so the
             // buttons are c,x,y and tapping "y" returns 2.
             return XAlert::ask("T", "c", {"x", "y"}, false);
         },
         2, "T||c,x,y"},
        {"Yes", [] { return quint32(XAlert::ask("Q?", false)); }, 1, "Q?||No,Yes"},
        {"No", [] { return quint32(XAlert::ask("Q?", false)); }, 0, "Q?||No,Yes"},
        {"ja", [] { return quint32(XAlert::ask("Q?", "ja", "nein", false)); }, 1, "Q?||nein,ja"},
        {"ja", [] { return quint32(XAlert::ask("T", "M", "ja", "nein", false)); }, 1,
         "T|M|nein,ja"},
        {"OK", [] { return quint32(XAlert::confirm("Sure?", false)); }, 1, "Sure?||Cancel,OK"},
        {"Cancel", [] { return quint32(XAlert::confirm("Sure?", false)); }, 0, "Sure?||Cancel,OK"},
        {"Fine", [] { return quint32(XAlert::alert("T", "M", "Fine", false)); }, 0, "T|M|Fine"},
    };
    // Each case gets a fresh Tapper, destroyed at the end of the iteration, so no timer carries
    // over into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString() + " tap " + c.tap.toStdString());
        Tapper tapper(harness, c.tap);
        // run() blocks in the nested loop until the tapper taps c.tap, then returns that button's
        // index.
        EXPECT_EQ(c.run(), c.expected);
        EXPECT_EQ(tapper.seen.value(0), c.shown);
        EXPECT_GE(tapper.ticks, 1) << "other timers run during the wait";
    }
}

// This overload has no title argument and is given 2 as its limit. The tapper never taps, so only
// the passing fake time can end the wait.
TEST_F(CallScreenTest, QueryWithATimeLimitReturnsThreeAndClosesItsAlert) {
    Tapper tapper(harness, QString());
    EXPECT_EQ(XAlert::queryWith("Still there?", "A", "B", 2), XAlert::kTimedOut);
    // With no title, the question sits in the message slot, which is why the expected string
    // starts with "|".
    EXPECT_EQ(tapper.seen.value(0), "|Still there?|A,B");
    // At least 19 counter ticks means roughly two seconds of fake time, at 100 ms per turn, went
    // by before the time-out.
    EXPECT_GE(tapper.ticks, 19);
    // The time-out also removes the alert, so no stale alert is left for the next call.
    EXPECT_TRUE(ui::AlertView::visibleAlerts().isEmpty());

    // This tapper taps "B" before the limit runs out, so index 1 comes back instead of the
    // time-out value.
    Tapper answer(harness, "B");
    EXPECT_EQ(XAlert::queryWith("Still there?", "A", "B", 2), 1u);
}

TEST_F(CallScreenTest, ShowAlertDoesNotWaitAndCentresItsMessage) {
    // No tapper is running here. The assertions below can only run because showAlert returns
    // without a nested loop.
    XAlert::showAlert("提示", "您的密码可能已被修改，请重新登录!", "确定");
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1);
    auto* alert = qobject_cast<XAlertView*>(ui::AlertView::visibleAlerts().first());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->messageAlignment(), Qt::AlignHCenter);
    EXPECT_FALSE(alert->changeHeight());
    // Tapping the single button is enough to dismiss the alert.
    EXPECT_TRUE(ui::AlertView::tapAlertButton("确定"));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().isEmpty());
}
