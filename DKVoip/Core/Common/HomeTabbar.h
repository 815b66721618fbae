// SPDX-License-Identifier: GPL-3.0-or-later
// The three-button bar laid over the home screen's tab bar: contacts, dial/recents and
// settings. It drives the tab selection itself, records each tap and tells the recents tab to
// show or hide its dial pad. Main thread only.
#pragma once

#include "Platform/UI/Button.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/View.h"

#include <QPointer>

class HomeTabbar : public ui::View {
    Q_OBJECT
public:
    // Covers `frame` (the tab bar's bounds) and selects tab 1 before returning.
    HomeTabbar(const QRectF& frame, ui::TabBarController* tabbarController);

    ui::TabBarController* tabbarController() const { return tabbarController_; }
    void setTabbarController(ui::TabBarController* controller);
    ui::Button* contactButton() const { return contactButton_; }
    ui::Button* latestCallButton() const { return latestCallButton_; }
    ui::Button* settingButton() const { return settingButton_; }
    void setContactButton(ui::Button* button) { contactButton_ = button; }
    void setLatestCallButton(ui::Button* button) { latestCallButton_ = button; }
    void setSettingButton(ui::Button* button) { settingButton_ = button; }
    // While set, the contacts and settings buttons ignore taps (the dial button does not look).
    bool NotClick() const { return notClick_; }
    void setNotClick(bool notClick) { notClick_ = notClick; }

    void contactAction();
    void latestCallAction();
    void settingAction();

private:
    void showImagesForTab(int tab);
    void sideAction(int tab, const char* label);
    int selectedTab() const;

    QPointer<ui::TabBarController> tabbarController_;
    QPointer<ui::Button> contactButton_;
    QPointer<ui::Button> latestCallButton_;
    QPointer<ui::Button> settingButton_;
    bool notClick_ = false;
};
