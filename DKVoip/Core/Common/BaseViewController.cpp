// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/BaseViewController.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/View.h"

BaseViewController::BaseViewController(QObject* parent) : ui::ViewController(parent) {}

void BaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(QColor(235, 235, 242));
    // Each load builds a new back button and hands it to the navigation item.
    navigationItem().leftView = leftBackBarButtonItem();
    // Every alive base screen re-applies its bar look, visible or not, until it is destroyed.
    platform::NotificationCenter::shared().addObserver(
        "post", this, [this](const platform::Notification&) { viewWillAppear(false); });
}

void BaseViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Runs on every appearance and, through the observer, on every "post" notification.
    setnavigationBarBackground();
}

void BaseViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
}

void BaseViewController::didReceiveMemoryWarning() {
    ui::ViewController::didReceiveMemoryWarning();
}

void BaseViewController::setnavigationBarBackground() {
    ui::NavigationController* nav = navigationController();
    // Does nothing outside a navigation stack. The bar belongs to the whole stack, so every screen
    // in it shows this picture.
    if (!nav)
        return;
    ui::NavigationBar* bar = nav->navigationBar();
    bar->setBackgroundImage(ui::Images::named("navigationBar_sub_64pts"));
    bar->setTranslucent(true);
}

ui::Button* BaseViewController::leftBackBarButtonItem() {
    auto* button = new ui::Button(QRectF(0, 0, 30, 44));
    button->setBackgroundColor(Qt::transparent);
    button->setImage(ui::Images::named("back_up"));
    button->setImageEdgeInsets(ui::EdgeInsets{0, -20, 0, 0});
    // The connection is bound to this controller; once it is destroyed, taps on the button do
    // nothing.
    connect(button, &ui::Button::touchUpInside, this, [this, button] { handleBackEvent(button); });
    return button;
}

// Virtual so subclasses can intercept the back tap; the default pops with animation and does
// nothing outside a stack.
void BaseViewController::handleBackEvent(QObject*) {
    if (ui::NavigationController* nav = navigationController())
        nav->pop(true);
}
