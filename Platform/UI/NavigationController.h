// SPDX-License-Identifier: GPL-3.0-or-later
// A stack of screens under a navigation bar: push slides the new screen in from the right over
// 0.3 s, pop slides it out, a drag from the left edge pops. It hides the tab bar below while a
// screen pushed with hidesBottomBarWhenPushed is in the stack. Main thread only.
#pragma once

#include "Platform/UI/DelegatePointer.h"
#include "Platform/UI/ViewController.h"

#include <vector>

namespace ui {

class EdgePanRecognizer;
class GestureRecognizer;
class NavigationBar;
class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController*, ViewController*, bool) {}
    virtual void didShowViewController(NavigationController*, ViewController*, bool) {}
};

class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(std::unique_ptr<ViewController> root, QObject* parent = nullptr);
    ~NavigationController() override;

    // Refused with a warning for a null screen or one already placed somewhere.
    void push(std::unique_ptr<ViewController> screen, bool animated);
    void pop(bool animated); // nothing with one screen
    void popToRoot(bool animated);
    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;

    NavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    void setDelegate(NavigationControllerDelegate* delegate, QObject* lifetime = nullptr);
    GestureRecognizer* interactivePopGestureRecognizer();
    // Whether the stack wants the tab bar below hidden now.
    bool hidesBottomBar() const;
    bool isTransitioning() const { return transitions_ > 0; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void updateBar(); // shows the top screen's navigation item

protected:
    // The push itself; subclasses wrap it (push() calls this).
    virtual void pushViewController(std::unique_ptr<ViewController> screen, bool animated);
    ViewController* visibleChild() const override { return topViewController(); }

private:
    struct Entry {
        std::unique_ptr<ViewController> screen;
        bool hidesBottomBar = false; // decided at push time
    };
    void popTo(size_t keep, bool animated);
    void place(ViewController* screen);
    void placeTop(); // the top screen's view into this one, once
    void loadBarOnly();
    void applyBottomBar();

    std::vector<Entry> stack_;
    NavigationBar* bar_ = nullptr;
    bool barHidden_ = false;
    bool loadingBarOnly_ = false;
    DelegatePointer<NavigationControllerDelegate> delegate_;
    std::unique_ptr<EdgePanRecognizer> popGesture_;
    int transitions_ = 0;
};

} // namespace ui
