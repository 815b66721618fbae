// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppearanceLog.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBar.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableView.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Home-like tree: tabs of navigation stacks, each with a logging root.
class ContainerTest : public ::testing::Test {
protected:
    ScreenHarness harness;
    QStringList log;
    TabBarController* tabs = nullptr;
    NavigationController* nav0 = nullptr;
    NavigationController* nav1 = nullptr;

    // Tab 0 starts selected, so A is the visible leaf and B has never appeared; the log is cleared
    // last so each test sees only its own calls.
    void SetUp() override {
        auto t = std::make_unique<TabBarController>();
        // Raw pointers are taken before ownership moves into the containers, then used to drive
        // the tree in each test.
        tabs = t.get();
        auto n0 = std::make_unique<NavigationController>(std::make_unique<LoggingScreen>("A", log));
        auto n1 = std::make_unique<NavigationController>(std::make_unique<LoggingScreen>("B", log));
        nav0 = n0.get();
        nav1 = n1.get();
        std::vector<std::unique_ptr<ViewController>> list;
        list.push_back(std::move(n0));
        list.push_back(std::move(n1));
        tabs->setViewControllers(std::move(list), false);
        harness.window().setRootViewController(std::move(t));
        log.clear();
    }
};

TEST_F(ContainerTest, NewRootAppearsWithoutAnimation) {
    QStringList fresh;
    // Replacing the root logs 0 for animation; of the old tree only A, the visible leaf, gets
    // disappear calls, and B gets none.
    harness.window().setRootViewController(std::make_unique<LoggingScreen>("R", fresh));
    EXPECT_EQ(fresh, QStringList({"R will-appear 0", "R did-appear 0"}));
    EXPECT_EQ(log, QStringList({"A will-disappear 0", "A did-disappear 0"}));
}

TEST_F(ContainerTest, PushAndPopCallInThePhonesOrder) {
    // An animated push sends both will- calls at once; the did- calls wait for the 300 ms
    // transition.
    nav0->push(std::make_unique<LoggingScreen>("C", log), true);
    EXPECT_EQ(log, QStringList({"A will-disappear 1", "C will-appear 1"}));
    harness.advance(300);
    EXPECT_EQ(log, QStringList({"A will-disappear 1", "C will-appear 1", "A did-disappear 1",
                                "C did-appear 1"}));
    log.clear();
    // Pop mirrors push: the leaving screen's will-disappear comes first and the uncovered root's
    // did-appear last.
    nav0->pop(true);
    harness.advance(300);
    EXPECT_EQ(log, QStringList({"C will-disappear 1", "A will-appear 1", "C did-disappear 1",
                                "A did-appear 1"}));
    EXPECT_EQ(nav0->viewControllers().size(), 1);
}

TEST_F(ContainerTest, TabSwitchForwardsToTheVisibleLeaves) {
    // D is pushed onto the hidden tab and its calls, if any, are cleared so only the tab switch is
    // logged.
    nav1->push(std::make_unique<LoggingScreen>("D", log), false);
    log.clear();
    // The switch forwards to the visible leaves: A, top of tab 0, disappears and D, top of tab 1
    // rather than its root B, appears, unanimated, both will- calls before both did- calls.
    tabs->setSelectedIndex(1);
    EXPECT_EQ(log, QStringList({"A will-disappear 0", "D will-appear 0", "A did-disappear 0",
                                "D did-appear 0"}));
}

// A screen that names itself when its view loads, as most screens do.
class TitledAtLoad : public LoggingScreen {
public:
    using LoggingScreen::LoggingScreen;
    // The title exists only once the view loads, so the bar showing it proves loading happened.
    void viewDidLoad() override { navigationItem().title = QStringLiteral("Loaded"); }
};

TEST_F(ContainerTest, StylingTheBarOfAHiddenTabLoadsNoScreen) {
    // Replaces the fixture's tabs with a plain screen A on tab 0 and a stack on tab 1 whose root
    // has not loaded its view.
    auto n2 = std::make_unique<NavigationController>(std::make_unique<TitledAtLoad>("T", log));
    NavigationController* nav2 = n2.get();
    std::vector<std::unique_ptr<ViewController>> list;
    list.push_back(std::make_unique<LoggingScreen>("A", log));
    list.push_back(std::move(n2));
    tabs->setViewControllers(std::move(list), false);
    log.clear();

    // Asking the hidden stack for its bar and pop gesture, as styling code does, must not load the
    // root's view.
    ViewController* t = nav2->topViewController();
    ASSERT_TRUE(nav2->navigationBar());
    ASSERT_TRUE(nav2->interactivePopGestureRecognizer());
    EXPECT_FALSE(t->isViewLoaded());
    // Selecting the tab loads the root, puts its view inside the stack's view, and the bar shows
    // the title set in viewDidLoad.
    tabs->setSelectedIndex(1);
    ASSERT_TRUE(t->isViewLoaded());
    EXPECT_EQ(t->view()->parentWidget(), nav2->view());
    EXPECT_TRUE(t->view()->isVisible());
    EXPECT_EQ(nav2->navigationBar()->shownTitle(), QStringLiteral("Loaded"));
    EXPECT_EQ(log, QStringList({"A will-disappear 0", "T will-appear 0", "A did-disappear 0",
                                "T did-appear 0"}));
}

TEST_F(ContainerTest, PresentAndDismissOrder) {
    // Presenting orders calls differently from pushing: the presented screen's did-appear comes
    // before the presenter's did-disappear.
    nav0->topViewController()->present(std::make_unique<LoggingScreen>("P", log), true);
    harness.advance(300);
    EXPECT_EQ(log, QStringList({"A will-disappear 1", "P will-appear 1", "P did-appear 1",
                                "A did-disappear 1"}));
    log.clear();
    bool done = false;
    // The completion runs once the animated dismissal has finished; the calls then follow the same
    // order as a pop.
    nav0->topViewController()->dismiss(true, [&] { done = true; });
    harness.advance(300);
    EXPECT_TRUE(done);
    EXPECT_EQ(log, QStringList({"P will-disappear 1", "A will-appear 1", "P did-disappear 1",
                                "A did-appear 1"}));
}

TEST_F(ContainerTest, RefusedPushesAndPresentsChangeNothing) {
    // A null push, and a pop when only the root is left, leave the stack unchanged.
    nav0->push(nullptr, false);
    nav0->pop(false); // one screen: nothing
    EXPECT_EQ(nav0->viewControllers().size(), 1);
    // A screen already in a stack.
    nav0->push(std::unique_ptr<ViewController>(nav1->topViewController()), false);
    // The push is refused, so both stacks keep their one screen.
    EXPECT_EQ(nav0->viewControllers().size(), 1);
    EXPECT_EQ(nav1->viewControllers().size(), 1);
    ViewController* top = nav0->topViewController();
    // A second present while one is already up is refused: Q never logs even a will-appear.
    top->present(std::make_unique<LoggingScreen>("P", log), false);
    top->present(std::make_unique<LoggingScreen>("Q", log), false);
    ASSERT_NE(top->presentedViewController(), nullptr);
    EXPECT_EQ(log.filter("Q").size(), 0);
}

TEST_F(ContainerTest, BottomBarHidesForScreensPushedWithTheFlag) {
    // The tab bar shows while a stack's root is on top.
    EXPECT_TRUE(tabs->isTabBarShown());
    auto pushed = std::make_unique<LoggingScreen>("C", log);
    pushed->setHidesBottomBarWhenPushed(true);
    // Hiding follows the pushed screen's flag; E, without it, keeps the bar hidden because a
    // hiding screen lies below it, and only the root brings it back.
    nav0->push(std::move(pushed), false);
    EXPECT_FALSE(tabs->isTabBarShown());
    nav0->push(std::make_unique<LoggingScreen>("E", log), false); // pushed by a hiding screen
    EXPECT_FALSE(tabs->isTabBarShown());
    nav0->popToRoot(false);
    EXPECT_TRUE(tabs->isTabBarShown());
}

class TableScreen : public ViewController, public TableViewDataSource {
public:
    TableView* table = nullptr;
    void viewDidLoad() override {
        // The table fills the screen's view, so the bars lie over its ends.
        table = new TableView(view()->bounds(), TableView::Style::Plain, view());
        table->setDataSource(this);
    }
    int numberOfRows(TableView*, int) override { return 3; }
    TableViewCell* cellForRow(TableView*, const IndexPath&) override { return nullptr; }
};

TEST_F(ContainerTest, FirstTableGetsInsetsForTheBarsThatCoverIt) {
    auto screen = std::make_unique<TableScreen>();
    TableScreen* raw = screen.get();
    nav0->push(std::move(screen), false);
    // Worked numbers: with the navigation and tab bars shown the insets are 64 and 49, and the
    // table starts scrolled to -64 so its content begins at the top bar's lower edge.
    EXPECT_EQ(raw->table->contentInset().top, 64);
    EXPECT_EQ(raw->table->contentInset().bottom, 49);
    EXPECT_EQ(raw->table->contentOffset().y(), -64);
    // With the navigation bar hidden and the tab bar hidden by the flag, nothing covers the second
    // table, so both insets are 0.
    nav0->setNavigationBarHidden(true, false);
    auto hiding = std::make_unique<TableScreen>();
    hiding->setHidesBottomBarWhenPushed(true);
    TableScreen* second = hiding.get();
    nav0->push(std::move(hiding), false);
    EXPECT_EQ(second->table->contentInset().top, 0);
    EXPECT_EQ(second->table->contentInset().bottom, 0);
}

TEST_F(ContainerTest, EdgeDragPopsAndCanBeTurnedOff) {
    // C gives the drag a screen to pop.
    nav0->push(std::make_unique<LoggingScreen>("C", log), false);
    View* v = nav0->view();
    const auto drag = [&] {
        // The press starts 5 points from the left edge and the finger moves right about 195 points
        // with 2 points of vertical drift.
        QTest::mousePress(v, Qt::LeftButton, {}, QPoint(5, 300));
        QTest::mouseMove(v, QPoint(60, 300));
        QTest::mouseMove(v, QPoint(200, 302));
        QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(200, 302));
        harness.advance(300);
    };
    // Disabled, the same drag leaves both screens in place; enabled, it pops back to the root once
    // the 300 ms slide runs.
    nav0->interactivePopGestureRecognizer()->setEnabled(false);
    drag();
    EXPECT_EQ(nav0->viewControllers().size(), 2);
    nav0->interactivePopGestureRecognizer()->setEnabled(true);
    drag();
    EXPECT_EQ(nav0->viewControllers().size(), 1);
}

} // namespace
