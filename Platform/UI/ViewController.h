// SPDX-License-Identifier: GPL-3.0-or-later
// A screen: a lazily made view, the appearance calls in the phone's order, its navigation
// item, its containers and full-screen presentation of another screen. Containers forward the
// appearance calls to their visible child. Main thread only.
#pragma once

#include "Platform/UI/NavigationItem.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace ui {

class NavigationController;
class TabBarController;
class View;

class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    View* view(); // made on first use: loadView(), then viewDidLoad()
    bool isViewLoaded() const { return !view_.isNull(); }

    virtual void loadView(); // a clear full-screen view; overrides call setView
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void didReceiveMemoryWarning() {}

    NavigationItem& navigationItem() { return navigationItem_; }
    QString title() const { return navigationItem_.title; }
    void setTitle(const QString& title);
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    ViewController* parentViewController() const { return parent_; }

    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBar_ = hides; }
    // On: the first table view of the screen gets insets for the bars that cover it.
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { adjustsInsets_ = adjusts; }

    // Shows `screen` over the whole window (a 0.3 s slide up when animated). Refused with a
    // warning while this screen already presents one or `screen` is null or already placed.
    void present(std::unique_ptr<ViewController> screen, bool animated,
                 std::function<void()> done = {});
    // Dismisses what this screen presents, or, when it presents nothing, the presentation
    // that shows this screen.
    void dismiss(bool animated, std::function<void()> done = {});
    ViewController* presentedViewController() const { return presented_.get(); }
    ViewController* presentingViewController() const;

    // Appearance calls of this screen and, through the containers, its visible descendants.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition(bool appearing, bool animated);
    bool isAppeared() const { return appeared_; }

protected:
    void setView(View* view); // takes ownership
    virtual ViewController* visibleChild() const { return nullptr; }
    // Containers adopt their children with these.
    void adopt(ViewController* child);
    static void release(std::unique_ptr<ViewController> screen); // deleted from the event loop
    void adjustScrollViewInsets();
    bool isAncestorScreen(const ViewController* other) const;
    virtual bool coversTop() const;    // whether a navigation bar shows above this screen
    virtual bool coversBottom() const; // whether a tab bar shows below it

private:
    QPointer<View> view_;
    ViewController* parent_ = nullptr;
    QPointer<ViewController> presenting_;
    std::unique_ptr<ViewController> presented_;
    NavigationItem navigationItem_;
    bool hidesBottomBar_ = false;
    bool adjustsInsets_ = true;
    bool appeared_ = false;
    bool loadingView_ = false;

    friend class NavigationController;
    friend class TabBarController;
    friend class Window;
};

} // namespace ui
