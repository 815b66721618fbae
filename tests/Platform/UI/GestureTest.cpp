// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/AppServices/AppServices.h"
#include "Platform/UI/ActivityIndicator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/LongPressRecognizer.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TapRecognizer.h"
#include "Platform/UI/TextField.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace ui;

namespace {

TEST(GestureTest, LongPressBeginsAfterHalfASecondAndCancelsTheButtonUnderIt) {
    ScreenHarness harness;
    View bar(QRectF(0, 20, 320, 44), &harness.window());
    Button button(QRectF(10, 0, 100, 44), &bar);
    QStringList log;
    QObject::connect(&button, &Button::touchUpInside, [&] { log << "button"; });
    // Recogniser on the bar with a 500 ms threshold; the handler logs each state it is called
    // with.
    LongPressRecognizer press(&bar, 500, [&](GestureRecognizer& g) {
        log << QStringLiteral("state %1").arg(int(g.state()));
    });
    // The press lands on the button, a child of the bar, so both the button and the recogniser see
    // it.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 20));
    // At 400 ms nothing has fired; the extra 100 ms reaches the threshold and the gesture begins.
    harness.advance(400);
    EXPECT_TRUE(log.isEmpty());
    harness.advance(100);
    EXPECT_EQ(log, QStringList({QStringLiteral("state %1").arg(int(GestureRecognizer::Began))}));
    // Releasing ends the gesture, and since it had begun the button's touch-up-inside is held
    // back.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(log.back(), QStringLiteral("state %1").arg(int(GestureRecognizer::Ended)));
    EXPECT_FALSE(log.contains("button"));

    // A quick tap is the button's; a detached recogniser sees nothing.
    log.clear();
    // A tap shorter than the threshold belongs to the button; advancing 600 ms afterwards shows
    // the recogniser does not begin late.
    tap(&button);
    harness.advance(600);
    EXPECT_EQ(log, QStringList({"button"}));
    // Once detached, a 600 ms hold no longer begins the gesture and the release reaches the button
    // as a normal tap.
    press.detach();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 20));
    harness.advance(600);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(log, QStringList({"button", "button"}));
}

TEST(GestureTest, TapRecognizerSeesTapsOnSubviewsButNotDrags) {
    ScreenHarness harness;
    View area(QRectF(0, 100, 320, 200), &harness.window());
    View inner(QRectF(10, 10, 100, 100), &area);
    int taps = 0;
    TapRecognizer recognizer(&area, [&](GestureRecognizer&) { ++taps; });
    // A tap on a child view counts for the recogniser on its parent.
    tap(&inner);
    EXPECT_EQ(taps, 1);
    // A press that moves 55 points before release is a drag and is not counted.
    QTest::mousePress(&inner, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&inner, QPoint(60, 5));
    QTest::mouseRelease(&inner, Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(taps, 1);
}

TEST(GestureTest, TapRecognizerLeavesAClickOnATextFieldToTheField) {
    ScreenHarness harness;
    View area(QRectF(0, 100, 320, 200), &harness.window());
    TextField field(QRectF(20, 10, 200, 44), &area);
    int taps = 0;
    TapRecognizer recognizer(&area, [&](GestureRecognizer&) {
        ++taps;
        field.resignFirstResponder();
    });
    // The tap goes to the field: the recogniser does not fire and the field's line edit takes
    // focus, so typed keys reach it.
    tap(&field);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(harness.window().focusWidget(), field.lineEdit());
    typeKeys("42");
    EXPECT_EQ(field.text(), "42");
    // Point 300,150 lies outside the field (x 20 to 220), so the recogniser fires and its handler
    // resigns the field, taking focus away.
    QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_EQ(taps, 1);
    EXPECT_NE(harness.window().focusWidget(), field.lineEdit());
}

TEST(NavigationDelegateTest, WillAndDidShowBracketTheSlide) {
    ScreenHarness harness;
    struct Recorder : NavigationControllerDelegate {
        QStringList log;
        void willShowViewController(NavigationController*, ViewController* s, bool) override {
            log << "will " + s->title();
        }
        void didShowViewController(NavigationController*, ViewController* s, bool) override {
            log << "did " + s->title();
        }
    } recorder;
    auto root = std::make_unique<ViewController>();
    root->setTitle("root");
    auto nav = std::make_unique<NavigationController>(std::move(root));
    NavigationController* raw = nav.get();
    harness.window().setRootViewController(std::move(nav));
    // The delegate is set after the root is shown, so only the push and pop are logged.
    raw->setDelegate(&recorder);
    auto next = std::make_unique<ViewController>();
    next->setTitle("next");
    raw->push(std::move(next), true);
    // Only will is reported while the slide runs; did follows once 300 ms pass.
    EXPECT_EQ(recorder.log, QStringList({"will next"}));
    harness.advance(300);
    raw->pop(true);
    harness.advance(300);
    // A pop reports the screen being shown, the root, not the one leaving.
    EXPECT_EQ(recorder.log, QStringList({"will next", "did next", "will root", "did root"}));
}

TEST(WindowTest, FramesKeepTheirPointsAndScreensTheirSize) {
    {
        // The short screen is 320 by 480 points and the default one 320 by 568.
        ScreenHarness harness(Screen::Short);
        EXPECT_EQ(harness.window().size(), QSize(320, 480));
    }
    ScreenHarness harness;
    EXPECT_EQ(harness.window().size(), QSize(320, 568));
    View view(QRectF(106.5, 65.5, 100.25, 30.5), &harness.window());
    EXPECT_EQ(view.frame(), QRectF(106.5, 65.5, 100.25, 30.5));
    // Worked rounding: left 106.5 to 107 and right 206.75 to 207 give width 100; top 65.5 to 66
    // and bottom 96 give height 30.
    EXPECT_EQ(view.geometry(), QRect(107, 66, 100, 30)); // edges rounded
    // Turning off interaction on a view makes its children ignore mouse events too, including
    // those added afterwards.
    view.setUserInteractionEnabled(false);
    View child(QRectF(0, 0, 10, 10), &view);
    EXPECT_TRUE(child.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(child.receivesTouches());
}

TEST(WindowTest, ANewRootReplacesTheOldOneOnceShown) {
    ScreenHarness harness;
    harness.window().setRootViewController(std::make_unique<ViewController>());
    QPointer<ViewController> old = harness.window().rootViewController();
    harness.window().setRootViewController(std::make_unique<ViewController>());
    EXPECT_FALSE(old.isNull()); // still there until the event loop runs
    // The old root is deleted through a deferred delete, so it lasts until those events are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST(ActivityIndicatorTest, TurnsOnlyWhileAnimatingAndHidesWhenStopped) {
    ScreenHarness harness;
    ActivityIndicator spinner(ActivityIndicator::Style::Gray, &harness.window());
    EXPECT_TRUE(spinner.isHidden());
    spinner.startAnimating();
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_FALSE(spinner.isHidden());
    // After 249 ms the phase is 3; once stopped, 500 more ms leave it at 3 and the spinner is
    // hidden.
    harness.advance(83 * 3);
    EXPECT_EQ(spinner.phase(), 3);
    spinner.stopAnimating();
    harness.advance(500);
    EXPECT_EQ(spinner.phase(), 3);
    EXPECT_TRUE(spinner.isHidden());
}

TEST(AppServicesTest, UAppIsTheInstalledApplication) {
    // No application exists before the harness is built; the harness installs its own, which
    // records each call by name and argument.
    EXPECT_EQ(uApp(), nullptr);
    ScreenHarness harness;
    ASSERT_EQ(uApp(), &harness.app());
    uApp()->Notselected();
    uApp()->setStrMinute("30");
    EXPECT_EQ(harness.app().calls, QStringList({"Notselected", "setStrMinute 30"}));
    EXPECT_EQ(uApp()->window(), &harness.window());
}

} // namespace
