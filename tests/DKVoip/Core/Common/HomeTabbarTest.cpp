// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/HomeTabbar.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/TabBar.h"
#include "support/NotificationSpy.h"
#include "support/ui/ScreenHarness.h"
#include "support/ui/Touch.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// The home screen's three tabs under the custom bar.
class HomeFixture {
public:
    ScreenHarness harness;
    TabBarController* tabs = nullptr;
    HomeTabbar* bar = nullptr;
    // The two spies listen for notice names that differ in case ("Show Keyboard" and "Hide
    // keyboard"), exactly as the bar posts them.
    NotificationSpy show{"Show Keyboard", harness.notifications()};
    NotificationSpy hide{"Hide keyboard", harness.notifications()};
    // Records "name at tab N" for each keyboard notice, in arrival order.
    QStringList order;

    // Builds three plain screens under a tab controller that becomes the window root, then lays
    // the bar over the tab bar using the tab bar's bounds.
    HomeFixture() {
        auto t = std::make_unique<TabBarController>();
        tabs = t.get();
        std::vector<std::unique_ptr<ViewController>> screens;
        for (int i = 0; i < 3; ++i)
            screens.push_back(std::make_unique<ViewController>());
        tabs->setViewControllers(std::move(screens), false);
        harness.window().setRootViewController(std::move(t));
        // The bar receives the tab controller, so its buttons switch tabs through it. The first
        // test expects tab 1 to be selected once the bar exists.
        bar = new HomeTabbar(tabs->tabBar()->bounds(), tabs);
        tabs->tabBar()->addSubview(bar);
        // Records whether the tab had changed when each keyboard notice came.
        for (const char* name : {"Show Keyboard", "Hide keyboard"})
            harness.notifications().addObserver(name, bar, [this](const platform::Notification& n) {
                // The selected index is read when the notice arrives. "Hide keyboard at tab 0"
                // therefore means the notice came before the switch to tab 1.
                order << QStringLiteral("%1 at tab %2").arg(n.name).arg(tabs->selectedIndex());
            });
    }

    // For each button, returns the name of the image it shows, or "?" when none of the six known
    // images matches.
    QStringList images() const {
        QStringList names;
        for (Button* b : {bar->contactButton(), bar->latestCallButton(), bar->settingButton()})
            names << (b->image().cacheKey() == Images::named(imageNameOf(b)).cacheKey()
                          ? imageNameOf(b)
                          : QString("?"));
        return names;
    }
    // Images are matched by cache key, so a button counts as showing a name only if it holds the
    // same cached image that Images::named returns.
    QString imageNameOf(Button* b) const {
        for (const char* n : {"user_normal", "user_press", "keyboard_normal", "keyboard_press",
                              "setting_normal", "setting_press"})
            if (b->image().cacheKey() == Images::named(n).cacheKey())
                return n;
        return "?";
    }
};

TEST(HomeTabbarTest, BuildsOnTabOneWithThreeButtons) {
    HomeFixture home;
    EXPECT_EQ(home.tabs->selectedIndex(), 1);
    // Buttons are 100 wide with a 5-pixel gap: x = 5, 110, 215.
    EXPECT_EQ(home.bar->contactButton()->frame(), QRectF(5, 5, 100, 40));
    EXPECT_EQ(home.bar->latestCallButton()->frame(), QRectF(110, 5, 100, 40));
    EXPECT_EQ(home.bar->settingButton()->frame(), QRectF(215, 5, 100, 40));
    EXPECT_EQ(home.images(), QStringList({"user_normal", "keyboard_press", "setting_normal"}));
}

struct TapCase {
    int start;
    int button; // 0 contacts, 1 dial/recents, 2 settings
    int selected;
    QStringList images;
    QStringList events;
    QStringList notices;
};

// Lets gtest name a failing case by its start tab and button instead of printing raw bytes.
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << "tab " << c.start << ", button " << c.button;
}

class HomeTabbarTapTest : public ::testing::TestWithParam<TapCase> {};

TEST_P(HomeTabbarTapTest, TapSwitchesImagesTabsAndTells) {
    const TapCase& c = GetParam();
    HomeFixture home;
    // Starting tabs 0 and 2 are reached by calling the actions directly. Their events and notices
    // are then cleared, so only the tap's effects are checked.
    if (c.start == 0)
        home.bar->contactAction();
    if (c.start == 2)
        home.bar->settingAction();
    home.harness.analytics().calls.clear();
    home.order.clear();
    Button* buttons[] = {home.bar->contactButton(), home.bar->latestCallButton(),
                         home.bar->settingButton()};
    tap(buttons[c.button]);
    EXPECT_EQ(home.tabs->selectedIndex(), c.selected);
    EXPECT_EQ(home.images(), c.images);
    EXPECT_EQ(home.harness.analytics().events(), c.events);
    EXPECT_EQ(home.order, c.notices);
}

const QStringList kRow0{"user_press", "keyboard_normal", "setting_normal"};
const QStringList kRow1{"user_normal", "keyboard_press", "setting_normal"};
const QStringList kRow2{"user_normal", "keyboard_normal", "setting_press"};

INSTANTIATE_TEST_SUITE_P(
    Taps, HomeTabbarTapTest,
    ::testing::Values(
        TapCase{1, 0, 0, kRow0, {"event bottomNav/clickContacts"}, {}},
        TapCase{1, 2, 2, kRow2, {"event bottomNav/clickSetting"}, {}},
        TapCase{1,
                1,
                1,
                kRow1,
                {"event bottomNav/clickDialbar", "event recentCalls/clickDialbar"},
                {"Show Keyboard at tab 1"}},
        TapCase{0, 1, 1, kRow1, {"event bottomNav/clickRecentCalls"}, {"Hide keyboard at tab 0"}},
        TapCase{2, 1, 1, kRow1, {"event bottomNav/clickRecentCalls"}, {"Hide keyboard at tab 2"}},
        TapCase{0, 0, 0, kRow0, {"event bottomNav/clickContacts"}, {}},
        TapCase{2, 2, 2, kRow2, {"event bottomNav/clickSetting"}, {}},
        TapCase{0, 2, 2, kRow2, {"event bottomNav/clickSetting"}, {}}));

// NotClick alone lets contacts and settings log their events but keeps the tab. The dial button
// still moves from tab 0 to 1 and posts one Hide.
TEST(HomeTabbarTest, NotClickAloneStopsContactsAndSettingsButNotTheDialButton) {
    HomeFixture home;
    home.bar->setNotClick(true);
    tap(home.bar->contactButton());
    tap(home.bar->settingButton());
    EXPECT_EQ(home.tabs->selectedIndex(), 1);
    EXPECT_EQ(home.harness.analytics().events(),
              QStringList({"event bottomNav/clickContacts", "event bottomNav/clickSetting"}));
    home.tabs->setSelectedIndex(0);
    tap(home.bar->latestCallButton());
    EXPECT_EQ(home.tabs->selectedIndex(), 1);
    EXPECT_EQ(home.hide.count(), 1);
}

// With interaction switched off, taps reach no action: no event, no tab change and no keyboard
// notice.
TEST(HomeTabbarTest, ALockedBarIgnoresEveryButton) {
    HomeFixture home;
    // What the application's lock does: interaction off on the three buttons, then NotClick.
    for (Button* b :
         {home.bar->contactButton(), home.bar->latestCallButton(), home.bar->settingButton()})
        b->setUserInteractionEnabled(false);
    home.bar->setNotClick(true);
    tap(home.bar->contactButton());
    tap(home.bar->latestCallButton());
    tap(home.bar->settingButton());
    EXPECT_EQ(home.tabs->selectedIndex(), 1);
    EXPECT_TRUE(home.harness.analytics().events().isEmpty());
    EXPECT_EQ(home.show.count(), 0);
}

TEST(HomeTabbarTest, NoticesCarryTheBar) {
    HomeFixture home;
    tap(home.bar->latestCallButton());
    ASSERT_EQ(home.show.count(), 1);
    // The keyboard notice carries the bar as its object, so observers can tell which bar sent it.
    EXPECT_EQ(home.show.at(0).notification.object.value<QObject*>(), home.bar);
}

} // namespace
