// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/BaseNavigationController.h"

BaseNavigationController::BaseNavigationController(std::unique_ptr<ui::ViewController> root,
                                                   QObject* parent)
    : ui::NavigationController(std::move(root), parent) {}

void BaseNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    // Both delegates are set only when the gesture exists; without it didShowViewController is
    // never called on this object.
    if (ui::GestureRecognizer* swipe = interactivePopGestureRecognizer()) {
        swipe->setDelegate(this);
        setDelegate(this);
    }
}

void BaseNavigationController::pushViewController(std::unique_ptr<ui::ViewController> screen,
                                                  bool animated) {
    // Off during the push, so a swipe cannot pop a screen that is still arriving;
    // didShowViewController turns it back on.
    if (ui::GestureRecognizer* swipe = interactivePopGestureRecognizer())
        swipe->setEnabled(false);
    ui::NavigationController::pushViewController(std::move(screen), animated);
}

// Runs after every shown screen, pushed or popped, so the gesture is back on once any transition
// ends.
void BaseNavigationController::didShowViewController(ui::NavigationController*, ui::ViewController*,
                                                     bool) {
    if (ui::GestureRecognizer* swipe = interactivePopGestureRecognizer())
        swipe->setEnabled(true);
}
