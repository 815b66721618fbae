// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Core/Common/BaseViewController.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/NavigationBar.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Logs its name and the animated flag as 0 or 1 each time it is about to appear, before the base
// class runs.
class CountingScreen : public BaseViewController {
public:
    explicit CountingScreen(QStringList& log, QString name) : log_(log), name_(std::move(name)) {}
    void viewWillAppear(bool animated) override {
        log_ << QStringLiteral("%1 %2").arg(name_).arg(animated);
        BaseViewController::viewWillAppear(animated);
    }

private:
    QStringList& log_;
    QString name_;
};

class BaseScreensTest : public ::testing::Test {
protected:
    ScreenHarness harness;
    // Not owning: the window owns the navigation controller after SetUp.
    BaseNavigationController* nav = nullptr;
    QStringList log;
    void SetUp() override {
        // The navigation controller starts with a plain root screen, so the counting screens
        // pushed later are the only ones that log.
        auto n = std::make_unique<BaseNavigationController>(std::make_unique<ViewController>());
        nav = n.get();
        harness.window().setRootViewController(std::move(n));
    }
};

TEST_F(BaseScreensTest, LooksAndBackButton) {
    // Pushing without animation applies the base screen's look and back button immediately.
    nav->push(std::make_unique<CountingScreen>(log, "A"), false);
    ViewController* screen = nav->topViewController();
    EXPECT_EQ(screen->view()->backgroundColor(), QColor(235, 235, 242));
    EXPECT_EQ(nav->navigationBar()->backgroundImage().cacheKey(),
              Images::named("navigationBar_sub_64pts").cacheKey());
    EXPECT_TRUE(nav->navigationBar()->isTranslucent());
    auto* back = qobject_cast<Button*>(screen->navigationItem().leftView.data());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame().size(), QSizeF(30, 44));
    EXPECT_EQ(back->imageEdgeInsets(), (EdgeInsets{0, -20, 0, 0}));
    // Tapping the back button pops after the 300 ms animation, leaving only the root.
    tap(back);
    harness.advance(300);
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

TEST_F(BaseScreensTest, PostRerunsWillAppearOfEveryAliveBaseScreen) {
    nav->push(std::make_unique<CountingScreen>(log, "A"), false);
    nav->push(std::make_unique<CountingScreen>(log, "B"), false);
    log.clear();
    // The "post" notification reruns the will-appear step of every base screen still alive,
    // visible or not, without animation.
    harness.notifications().post("post");
    EXPECT_EQ(log, QStringList({"A 0", "B 0"})); // A is hidden under B and still runs
    nav->pop(false);
    // The popped screen is only deleted once deferred deletes run; until then it would still
    // answer the notification.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    log.clear();
    harness.notifications().post("post");
    EXPECT_EQ(log, QStringList({"A 0"}));
}

TEST_F(BaseScreensTest, SwipeBackIsOffWhileAPushRuns) {
    GestureRecognizer* swipe = nav->interactivePopGestureRecognizer();
    ASSERT_NE(swipe, nullptr);
    // An animated push turns the back swipe off until its 300 ms animation ends.
    nav->push(std::make_unique<CountingScreen>(log, "A"), true);
    EXPECT_FALSE(swipe->isEnabled());
    harness.advance(300);
    EXPECT_TRUE(swipe->isEnabled());
}

} // namespace
