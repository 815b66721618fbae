// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/TabBarController.h"

#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TabBar.h"
#include "Platform/UI/UiLog.h"
#include "Platform/UI/View.h"

namespace ui {

TabBarController::TabBarController(QObject* parent) : ViewController(parent) {}

TabBarController::~TabBarController() = default;

void TabBarController::loadView() {
    // The container covers the whole screen. Tab screens fill it, and the tab bar sits over its
    // bottom strip.
    auto* v = new View(QRectF(QPointF(0, 0), screenSize()));
    v->setBackgroundColor(Qt::white);
    setView(v);
    tabBar_ = new TabBar(v);
    tabBar_->setFrame(
        QRectF(0, v->frame().height() - kTabBarHeight, v->frame().width(), kTabBarHeight));
    // A tapped tab goes straight to setSelectedIndex, which ignores the tab that is already
    // selected.
    connect(tabBar_, &TabBar::itemTapped, this, &TabBarController::setSelectedIndex);
    // Tabs may be set before the view is loaded, so whatever is already set is shown now.
    showSelected();
}

TabBar* TabBarController::tabBar() {
    // The result of view() is discarded; tabBar_ is assigned only inside loadView.
    view();
    return tabBar_;
}

QList<ViewController*> TabBarController::viewControllers() const {
    QList<ViewController*> list;
    for (const auto& s : screens_)
        list << s.get();
    return list;
}

ViewController* TabBarController::selectedViewController() const {
    // Null when there are no tabs, since selected_ is then -1.
    return selected_ >= 0 && selected_ < int(screens_.size()) ? screens_[selected_].get() : nullptr;
}

void TabBarController::setViewControllers(std::vector<std::unique_ptr<ViewController>> screens,
                                          bool) {
    // Appearance calls go to the tabs only while this controller itself has appeared; off screen,
    // the tabs get none.
    const bool onScreen = isAppeared();
    if (ViewController* old = selectedViewController(); old && onScreen) {
        old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition(false, false);
    }
    // Each old tab is moved out to release() before the list is cleared.
    for (auto& s : screens_)
        release(std::move(s));
    screens_.clear();
    for (auto& s : screens) {
        if (!s || s->parentViewController()) {
            qCWarning(lcUI) << "tab refused: null or already placed";
            if (s)
                (void)s.release(); // its owner keeps it
            continue;
        }
        // Accepted tabs keep their order and refused ones leave no gap, so indices count only
        // accepted tabs.
        adopt(s.get());
        screens_.push_back(std::move(s));
    }
    // Selection always resets to the first tab, or to -1 when no tab was accepted.
    selected_ = screens_.empty() ? -1 : 0;
    // Before loadView runs, tabBar_ is null and showSelected uses it, so showing waits until
    // loadView calls it.
    if (isViewLoaded())
        showSelected();
    if (ViewController* now = selectedViewController(); now && onScreen) {
        now->beginAppearanceTransition(true, false);
        now->endAppearanceTransition(true, false);
    }
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= int(screens_.size()) || index == selected_)
        return;
    const bool onScreen = isAppeared();
    // QPointer guards are used because appearance callbacks run screen code that may delete either
    // controller. A destroyed one then reads null and its later calls are skipped.
    QPointer<ViewController> old = selectedViewController();
    QPointer<ViewController> now = screens_[index].get();
    // selected_ is changed before any callback, so code run from those callbacks already sees the
    // new selection.
    selected_ = index;
    // Order: the old tab begins disappearing, the views are swapped, the new tab begins appearing,
    // then old and new each end. Both transitions therefore overlap around the swap.
    if (onScreen && old)
        old->beginAppearanceTransition(false, false);
    if (isViewLoaded())
        showSelected();
    if (onScreen && now)
        now->beginAppearanceTransition(true, false);
    if (onScreen && old)
        old->endAppearanceTransition(false, false);
    if (onScreen && now)
        now->endAppearanceTransition(true, false);
    // Emitted even when the controller is off screen.
    emit selectedIndexChanged(index);
}

void TabBarController::showSelected() {
    View* container = view();
    for (size_t i = 0; i < screens_.size(); ++i) {
        // Only the selected tab's view is created. Others are hidden only if their view already
        // exists, so unvisited tabs stay unloaded.
        if (int(i) == selected_) {
            View* v = screens_[i]->view();
            container->addSubview(v);
            v->setFrame(container->bounds());
            v->show();
        } else if (screens_[i]->isViewLoaded()) {
            screens_[i]->view()->hide();
        }
    }
    // The tab bar and anything laid over it stay above the tab's screen.
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        bool isScreen = false;
        for (const auto& s : screens_)
            isScreen = isScreen || (s->isViewLoaded() && s->view() == w);
        if (w && !isScreen)
            w->raise();
    }
    QStringList titles;
    for (const auto& s : screens_)
        titles << s->title();
    // Titles are gathered afresh on each call, which recreates all the tab buttons.
    tabBar_->setItemTitles(titles, selected_);
    updateTabBarVisibility();
}

bool TabBarController::isTabBarShown() const {
    return tabBar_ && !tabBar_->isHidden();
}

void TabBarController::updateTabBarVisibility() {
    if (!tabBar_)
        return;
    const auto* nav = qobject_cast<NavigationController*>(selectedViewController());
    // The bar hides only when the selected tab is a navigation stack that asks for it; any other
    // kind of screen leaves it shown.
    tabBar_->setVisible(!(nav && nav->hidesBottomBar()));
}

} // namespace ui
