// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/NavigationController.h"

#include "Platform/UI/Animation.h"
#include "Platform/UI/EdgePanRecognizer.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/UiLog.h"
#include "Platform/UI/View.h"

namespace ui {

namespace {
// Length of the push and pop slides in milliseconds.
constexpr int kSlideMs = 300;
constexpr double kPopDistance = 80; // how far the edge drag must go to pop
} // namespace

NavigationController::NavigationController(std::unique_ptr<ViewController> root, QObject* parent)
    : ViewController(parent) {
    // The root's entry never hides the bottom bar.
    if (root) {
        adopt(root.get());
        stack_.push_back(Entry{std::move(root), false});
    }
}

NavigationController::~NavigationController() {
    // The gesture goes before the screens. Screens are then destroyed from the top of the stack
    // down.
    popGesture_.reset();
    while (!stack_.empty())
        stack_.pop_back(); // the top goes first
}

void NavigationController::loadView() {
    auto* v = new View(QRectF(QPointF(0, 0), screenSize()));
    v->setBackgroundColor(Qt::white);
    setView(v);
    bar_ = new NavigationBar(v);
    // Applies a setNavigationBarHidden call made before the bar existed.
    bar_->setVisible(!barHidden_); // hidden before the view loaded
    popGesture_ = std::make_unique<EdgePanRecognizer>(v, [this](GestureRecognizer& g) {
        // Pops only when the edge drag ends at least 80 points to the right; a shorter drag does
        // nothing.
        if (g.state() == GestureRecognizer::Ended &&
            static_cast<EdgePanRecognizer&>(g).translation().x() >= kPopDistance)
            pop(true);
    });
    // In bar-only loading the top screen's view is not placed, so it is not loaded yet; only the
    // bar is filled in.
    if (loadingBarOnly_)
        updateBar();
    else
        placeTop();
}

// The bar and the gesture exist once this view does; asking for them loads no screen, so a
// tab styled before it is first shown builds its screen when it appears, as on the phone.
void NavigationController::loadBarOnly() {
    if (isViewLoaded())
        return;
    loadingBarOnly_ = true;
    // view() builds the container through loadView, which reads the flag.
    view();
    loadingBarOnly_ = false;
}

NavigationBar* NavigationController::navigationBar() {
    loadBarOnly();
    return bar_;
}

GestureRecognizer* NavigationController::interactivePopGestureRecognizer() {
    loadBarOnly();
    return popGesture_.get();
}

void NavigationController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    placeTop();
}

// Loading the screen may set its navigation item, so the bar shows it afterwards.
void NavigationController::placeTop() {
    ViewController* top = topViewController();
    // The top screen is placed only if its view is not loaded yet or sits outside this container.
    // The short-circuit avoids calling view() when it is not loaded.
    if (top && (!top->isViewLoaded() || top->view()->parentWidget() != view()))
        place(top);
    updateBar();
}

void NavigationController::setDelegate(NavigationControllerDelegate* delegate, QObject* lifetime) {
    delegate_.set(delegate, lifetime);
}

QList<ViewController*> NavigationController::viewControllers() const {
    QList<ViewController*> list;
    for (const Entry& e : stack_)
        list << e.screen.get();
    return list;
}

ViewController* NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back().screen.get();
}

bool NavigationController::hidesBottomBar() const {
    return !stack_.empty() && stack_.back().hidesBottomBar;
}

// A screen's view fills the whole controller; the bar lies over it.
void NavigationController::place(ViewController* screen) {
    View* v = screen->view();
    View* container = view();
    container->addSubview(v);
    v->setFrame(container->bounds());
    v->show();
    // Each placed screen view covers the bar, so the bar is lifted back above it.
    bar_->bringToFront();
    if (!barHidden_)
        bar_->show();
}

void NavigationController::updateBar() {
    if (!bar_)
        return;
    ViewController* top = topViewController();
    // An empty stack shows an empty item, with no back button.
    if (!top) {
        bar_->showItem({}, {});
        return;
    }
    // The back button can outlive this controller; the QPointer makes a late press do nothing.
    QPointer<NavigationController> self = this;
    std::function<void()> back;
    if (stack_.size() > 1)
        back = [self] {
            if (self)
                self->pop(true);
        };
    bar_->showItem(top->navigationItem(), back);
}

void NavigationController::applyBottomBar() {
    if (TabBarController* tab = tabBarController())
        tab->updateTabBarVisibility();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    // The animated flag is ignored; the bar changes at once.
    barHidden_ = hidden;
    if (bar_)
        bar_->setVisible(!hidden);
}

void NavigationController::push(std::unique_ptr<ViewController> screen, bool animated) {
    pushViewController(std::move(screen), animated);
}

void NavigationController::pushViewController(std::unique_ptr<ViewController> screen,
                                              bool animated) {
    if (!screen) {
        qCWarning(lcUI) << "push refused: no screen";
        return;
    }
    if (screen->parentViewController() || screen->presentingViewController() ||
        screen.get() == this) {
        qCWarning(lcUI) << "push refused: the screen is already placed";
        (void)screen.release(); // its owner keeps it
        return;
    }
    view();
    // The current top is put in place first, so it is there to slide away.
    placeTop();
    QPointer<ViewController> old = topViewController();
    // The new entry hides the bottom bar if the current top entry hides it, the current top asks
    // for that when pushed, or the new screen does. The `!stack_.empty()` test comes first because
    // old is null on an empty stack.
    const bool hides =
        (!stack_.empty() && (stack_.back().hidesBottomBar || old->hidesBottomBarWhenPushed())) ||
        screen->hidesBottomBarWhenPushed();
    QPointer<ViewController> shown = screen.get();
    adopt(screen.get());
    // stack_.size() is read before push_back, so a first screen pushed onto an empty stack never
    // hides the bottom bar.
    stack_.push_back(Entry{std::move(screen), hides && stack_.size() > 0});
    if (auto* d = delegate_.get())
        d->willShowViewController(this, shown, animated);
    // The delegate call may have destroyed the new screen.
    if (!shown)
        return;
    place(shown);
    View* newView = shown->view();
    View* oldView = old ? old->view() : nullptr;
    updateBar();
    applyBottomBar();
    // An ongoing transition counts as on screen, so overlapping pushes still get appearance calls.
    const bool onScreen = isAppeared() || transitions_ > 0;
    if (onScreen) {
        if (old)
            old->beginAppearanceTransition(false, animated);
        shown->beginAppearanceTransition(true, animated);
    }
    QPointer<NavigationController> self = this;
    auto finish = [self, old, shown, oldView = QPointer<View>(oldView), onScreen, animated](bool) {
        if (!self)
            return;
        self->transitions_--;
        // The old view is hidden only if its screen is not back on top, for example after a pop
        // during the slide.
        if (oldView && self->topViewController() != old)
            oldView->hide();
        if (onScreen) {
            if (old)
                old->endAppearanceTransition(false, animated);
            if (shown)
                shown->endAppearanceTransition(true, animated);
        }
        if (auto* d = self->delegate_.get(); d && shown)
            d->didShowViewController(self, shown, animated);
    };
    transitions_++;
    const QRectF full = view()->bounds();
    // Without animation, or with no old screen, the new view fills the container and finish runs
    // at once.
    if (!animated || !oldView) {
        newView->setFrame(full);
        finish(true);
        return;
    }
    // The new view starts one full width to the right. The old view moves a third of the width
    // left: −106.67 for 320 points.
    newView->setFrame(full.translated(full.width(), 0));
    animate(
        kSlideMs,
        [=] {
            newView->setFrame(full);
            oldView->setFrame(full.translated(-full.width() / 3, 0));
        },
        [finish, oldView = QPointer<View>(oldView), full](bool done) {
            // The old view is put back at full size, so it is in place when it is uncovered by a
            // later pop.
            if (oldView)
                oldView->setFrame(full);
            finish(done);
        });
}

void NavigationController::pop(bool animated) {
    // keep = size − 1 removes only the top screen.
    if (stack_.size() > 1)
        popTo(stack_.size() - 1, animated);
}

void NavigationController::popToRoot(bool animated) {
    if (stack_.size() > 1)
        popTo(1, animated);
}

// Keeps the first `keep` screens; the top one slides out, the others between simply go.
void NavigationController::popTo(size_t keep, bool animated) {
    // keep must be less than the stack size, or leaving stays empty and front() has no element.
    // Both callers check this.
    std::vector<std::unique_ptr<ViewController>> leaving;
    while (stack_.size() > keep) {
        leaving.push_back(std::move(stack_.back().screen));
        stack_.pop_back();
    }
    // leaving[0] is the screen that was on top; the ones after it were below it.
    QPointer<ViewController> gone = leaving.front().get();
    QPointer<ViewController> shown = topViewController();
    // Screens between the top and the kept ones are released at once, with no slide or appearance
    // calls.
    for (size_t i = 1; i < leaving.size(); ++i)
        release(std::move(leaving[i]));
    if (auto* d = delegate_.get())
        d->willShowViewController(this, shown, animated);
    if (!shown || !gone)
        return;
    // The leaving screen stays owned here until its slide ends.
    ViewController* goneRaw = leaving.front().release();
    View* newView = shown->view();
    View* oldView = gone->view();
    newView->show();
    // The leaving view is raised above the one being uncovered, and the bar is lifted above both.
    oldView->raise();
    bar_->bringToFront();
    updateBar();
    applyBottomBar();
    const bool onScreen = isAppeared() || transitions_ > 0;
    if (onScreen) {
        gone->beginAppearanceTransition(false, animated);
        shown->beginAppearanceTransition(true, animated);
    }
    QPointer<NavigationController> self = this;
    auto finish = [self, gone, shown, goneRaw, onScreen, animated](bool) {
        if (self)
            self->transitions_--;
        if (onScreen) {
            if (gone)
                gone->endAppearanceTransition(false, animated);
            if (shown)
                shown->endAppearanceTransition(true, animated);
        }
        // goneRaw is released only while the screen still exists, so a screen destroyed during the
        // slide is not freed twice.
        if (gone)
            release(std::unique_ptr<ViewController>(goneRaw));
        if (self) {
            if (auto* d = self->delegate_.get(); d && shown)
                d->didShowViewController(self, shown, animated);
        }
    };
    transitions_++;
    const QRectF full = view()->bounds();
    if (!animated) {
        newView->setFrame(full);
        finish(true);
        return;
    }
    // The uncovered view starts a third of the width to the left and returns to x = 0 while the
    // leaving view slides one width to the right.
    newView->setFrame(full.translated(-full.width() / 3, 0));
    animate(
        kSlideMs,
        [=] {
            newView->setFrame(full);
            oldView->setFrame(full.translated(full.width(), 0));
        },
        finish);
}

} // namespace ui
