// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/HomeTabbar.h"

#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/TabBarController.h"

namespace {

// The normal-state pictures of the three buttons for each selected tab.
struct TabImages {
    const char* contact;
    const char* latestCall;
    const char* setting;
};
// Indexed by tab 0 to 2. Each row gives the press picture only to the button of the selected tab.
// showImagesForTab indexes this table directly, so callers pass only 0, 1 or 2.
constexpr TabImages kImages[] = {
    {"user_press.png", "keyboard_normal.png", "setting_normal.png"},
    {"user_normal.png", "keyboard_press.png", "setting_normal.png"},
    {"user_normal.png", "keyboard_normal.png", "setting_press.png"},
};

} // namespace

HomeTabbar::HomeTabbar(const QRectF& frame, ui::TabBarController* tabbarController)
    : ui::View(frame), tabbarController_(tabbarController) {
    setBackgroundPattern(ui::Images::named("tabbar_bg"));
    // Each button is 100 by 40 at y 5. They start at x 5, 110 and 215, leaving 5 points between
    // them, and each one's touchUpInside runs the given member on this bar.
    const auto make = [this](double x, void (HomeTabbar::*action)()) {
        auto* button = new ui::Button(QRectF(x, 5, 100, 40), this);
        connect(button, &ui::Button::touchUpInside, this, action);
        return button;
    };
    contactButton_ = make(5, &HomeTabbar::contactAction);
    latestCallButton_ = make(110, &HomeTabbar::latestCallAction);
    settingButton_ = make(215, &HomeTabbar::settingAction);
    // Both the pictures and the controller are put on tab 1 before the constructor returns. The
    // controller step is skipped when no controller was given.
    showImagesForTab(1);
    if (tabbarController_)
        tabbarController_->setSelectedIndex(1);
}

// Only the pointer changes: neither the pictures nor the new controller's selection are brought in
// line.
void HomeTabbar::setTabbarController(ui::TabBarController* controller) {
    tabbarController_ = controller;
}

int HomeTabbar::selectedTab() const {
    // Returns -1 with no controller, so no tab compares equal and side taps still switch the
    // pictures.
    return tabbarController_ ? tabbarController_->selectedIndex() : -1;
}

void HomeTabbar::showImagesForTab(int tab) {
    // Buttons that were replaced with null or destroyed are skipped through their QPointers.
    const TabImages& row = kImages[tab];
    if (contactButton_)
        contactButton_->setImage(ui::Images::named(row.contact));
    if (latestCallButton_)
        latestCallButton_->setImage(ui::Images::named(row.latestCall));
    if (settingButton_)
        settingButton_->setImage(ui::Images::named(row.setting));
}

void HomeTabbar::contactAction() {
    sideAction(0, "clickContacts");
}

void HomeTabbar::settingAction() {
    sideAction(2, "clickSetting");
}

// Contacts and settings: the tap is recorded first, whatever happens next.
void HomeTabbar::sideAction(int tab, const char* label) {
    platform::Analytics::shared().event("bottomNav", label);
    // A tap on the tab already selected, or one made while notClick_ is set, changes nothing
    // beyond the recorded event.
    if (notClick_ || selectedTab() == tab)
        return;
    // The pictures change even when there is no controller to switch.
    showImagesForTab(tab);
    if (tabbarController_)
        tabbarController_->setSelectedIndex(tab);
}

void HomeTabbar::latestCallAction() {
    auto& analytics = platform::Analytics::shared();
    auto& center = platform::NotificationCenter::shared();
    // On the tab that is already selected, the dial button counts as a dial-bar tap in two
    // categories and asks for the keypad. The tab itself does not change.
    if (selectedTab() == 1) {
        analytics.event("bottomNav", "clickDialbar");
        analytics.event("recentCalls", "clickDialbar");
        center.post("Show Keyboard", QVariant::fromValue<QObject*>(this));
        return;
    }
    analytics.event("bottomNav", "clickRecentCalls");
    // Observers of "Hide keyboard" may run inside post and could destroy this bar. A null self
    // ends the method before any member is touched.
    QPointer<HomeTabbar> self = this;
    center.post("Hide keyboard", QVariant::fromValue<QObject*>(this));
    if (!self)
        return;
    showImagesForTab(1);
    if (tabbarController_)
        tabbarController_->setSelectedIndex(1);
}
