// SPDX-License-Identifier: GPL-3.0-or-later
// The navigation controller of every screen stack: the swipe-back gesture is off while a push
// runs and on again once the pushed screen shows. Main thread only.
#pragma once

#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/NavigationController.h"

class BaseNavigationController : public ui::NavigationController,
                                 public ui::GestureRecognizerDelegate,
                                 public ui::NavigationControllerDelegate {
    Q_OBJECT
public:
    explicit BaseNavigationController(std::unique_ptr<ui::ViewController> root,
                                      QObject* parent = nullptr);

    void viewDidLoad() override;
    void didShowViewController(ui::NavigationController* nav, ui::ViewController* screen,
                               bool animated) override;

protected:
    void pushViewController(std::unique_ptr<ui::ViewController> screen, bool animated) override;
};
