// SPDX-License-Identifier: GPL-3.0-or-later
// The base of pushed screens: a light grey background, the back button, the pushed-screen bar
// picture, and a fresh will-appear step on every "post" notification while it lives.
// Main thread only.
#pragma once

#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/ViewController.h"

namespace ui {
class Button;
}

class BaseViewController : public ui::ViewController, public ui::GestureRecognizerDelegate {
    Q_OBJECT
public:
    explicit BaseViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void setnavigationBarBackground();
    // A new back button: 30 x 44 at the origin, "back_up" moved 20 points left.
    ui::Button* leftBackBarButtonItem();
    virtual void handleBackEvent(QObject* sender);
};
