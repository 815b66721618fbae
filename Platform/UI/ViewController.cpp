// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/ViewController.h"

#include "Platform/UI/Animation.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/UiLog.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <QQueue>

namespace ui {

namespace {
// Length in milliseconds of both the slide up in present() and the slide down in dismiss().
constexpr int kSlideMs = 300;
}

ViewController::ViewController(QObject* parent) : QObject(parent) {}

ViewController::~ViewController() {
    // The presented screen is owned here, so it is destroyed before this screen's own views are
    // deleted.
    presented_.reset();
    // The bar views of the navigation item belong to this screen wherever they are shown.
    delete navigationItem_.leftView.data();
    delete navigationItem_.rightView.data();
    delete navigationItem_.titleView.data();
    // view_ is a QPointer, so a view already destroyed elsewhere reads as null and this delete
    // does nothing.
    delete view_.data();
}

View* ViewController::view() {
    // loadingView_ stops recursion: a loadView() override that calls view() gets null instead of
    // starting a second load.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        // Covers a loadView() override that never calls setView().
        if (!view_)
            setView(new View(QRectF(QPointF(0, 0), screenSize())));
        // The flag is cleared before viewDidLoad(), so viewDidLoad() can call view() and get the
        // finished view.
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    setView(new View(QRectF(QPointF(0, 0), screenSize())));
}

void ViewController::setView(View* view) {
    // Setting the same view again keeps it; a different view replaces the old one, which is
    // deleted later from the event loop.
    if (view_ && view_ != view)
        view_->deleteLater();
    view_ = view;
}

void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}

void ViewController::setTitle(const QString& title) {
    navigationItem_.title = title;
    // Only the top screen's item is shown in the bar, so a screen deeper in the stack changes its
    // title without a bar update.
    if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
        nav->updateBar();
}

NavigationController* ViewController::navigationController() const {
    // Walks parent_, not the QObject parent, starting above this screen, so a NavigationController
    // never finds itself.
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* nav = qobject_cast<NavigationController*>(p))
            return nav;
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* tab = qobject_cast<TabBarController*>(p))
            return tab;
    }
    return nullptr;
}

ViewController* ViewController::presentingViewController() const {
    // Starts at this screen, so a screen inside a presented container finds the screen that
    // presented the container.
    for (const ViewController* p = this; p; p = p->parent_) {
        if (p->presenting_)
            return p->presenting_;
    }
    return nullptr;
}

void ViewController::adopt(ViewController* child) {
    child->parent_ = this;
}

void ViewController::release(std::unique_ptr<ViewController> screen) {
    if (!screen)
        return;
    // The view is hidden at once because the screen itself is only deleted later from the event
    // loop.
    if (screen->view_)
        screen->view_->hide();
    screen->parent_ = nullptr;
    screen.release()->deleteLater();
}

bool ViewController::coversTop() const {
    // Only a direct NavigationController parent counts here; coversBottom() accepts a tab bar
    // controller at any level above.
    const NavigationController* nav = qobject_cast<NavigationController*>(parent_);
    return nav && !nav->isNavigationBarHidden();
}

bool ViewController::coversBottom() const {
    const TabBarController* tab = tabBarController();
    return tab && tab->isTabBarShown();
}

// The first table view of the screen, looked for level by level.
void ViewController::adjustScrollViewInsets() {
    if (!adjustsInsets_ || !view_)
        return;
    // Breadth first: a table directly in the view wins over one nested deeper, even if the deeper
    // one's branch comes first.
    QQueue<QWidget*> queue;
    queue.enqueue(view_);
    while (!queue.isEmpty()) {
        QWidget* w = queue.dequeue();
        if (auto* table = qobject_cast<TableView*>(w)) {
            EdgeInsets insets = table->contentInset();
            // Only the top and bottom edges are set, to a bar height or 0; the left and right
            // insets are kept.
            insets.top = coversTop() ? kTopBarsHeight : 0;
            insets.bottom = coversBottom() ? kTabBarHeight : 0;
            table->setContentInset(insets);
            return;
        }
        for (QObject* child : w->children()) {
            if (child->isWidgetType())
                queue.enqueue(static_cast<QWidget*>(child));
        }
    }
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // An appearance callback may delete this screen; the guard stops the call from going on to a
    // child through a dead object.
    QPointer<ViewController> self = this;
    if (appearing) {
        // Loads the view first, so the insets and viewWillAppear() work on a view that exists.
        view();
        adjustScrollViewInsets();
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    if (!self)
        return;
    if (ViewController* child = visibleChild())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition(bool appearing, bool animated) {
    QPointer<ViewController> self = this;
    // Set before the callbacks, so isAppeared() already gives the new state inside them.
    appeared_ = appearing;
    if (appearing)
        viewDidAppear(animated);
    else
        viewDidDisappear(animated);
    if (!self)
        return;
    if (ViewController* child = visibleChild())
        child->endAppearanceTransition(appearing, animated);
}

void ViewController::present(std::unique_ptr<ViewController> screen, bool animated,
                             std::function<void()> done) {
    Window* window = Window::keyWindow();
    if (!screen || presented_ || screen->parent_ || screen->presenting_ || !window) {
        qCWarning(lcUI) << "present refused:"
                        << (!screen      ? "no screen"
                            : presented_ ? "already presenting"
                            : !window    ? "no window"
                                         : "screen already placed");
        // An already placed screen belongs to its container or presenter, so it is given up
        // without deleting it; in the other refusals the screen is deleted here.
        if (screen && (screen->parent_ || screen->presenting_))
            (void)screen.release(); // its owner keeps it
        return;
    }
    ViewController* front = window->frontViewController();
    // Only the front screen, or a screen inside it, may present: front has to be this screen or
    // one of its ancestors.
    if (front && !front->isAncestorScreen(this)) {
        qCWarning(lcUI) << "present refused: the screen is covered by another presentation";
        return;
    }
    presented_ = std::move(screen);
    presented_->presenting_ = this;
    // QPointers let the finish step skip a screen that was deleted while the slide ran.
    QPointer<ViewController> shown = presented_.get();
    QPointer<ViewController> under = front;
    View* v = shown->view();
    const QRectF full = window->bounds();
    window->addPresentedView(v);
    // Animated, the view starts one full height below the window and slides up to fill it.
    v->setFrame(animated ? full.translated(0, full.height()) : full);
    if (under)
        under->beginAppearanceTransition(false, animated);
    shown->beginAppearanceTransition(true, animated);
    auto finish = [shown, under, done, animated](bool) {
        if (shown)
            shown->endAppearanceTransition(true, animated);
        if (under)
            under->endAppearanceTransition(false, animated);
        if (done)
            done();
    };
    // Without animation every end call and done run before present() returns.
    if (!animated) {
        finish(true);
        return;
    }
    animate(
        kSlideMs, [v, full] { v->setFrame(full); }, finish);
}

bool ViewController::isAncestorScreen(const ViewController* other) const {
    for (const ViewController* p = other; p; p = p->parent_) {
        if (p == this)
            return true;
    }
    return false;
}

void ViewController::dismiss(bool animated, std::function<void()> done) {
    if (!presented_) {
        if (ViewController* presenter = presentingViewController())
            presenter->dismiss(animated, std::move(done));
        return;
    }
    // Anything the presented screen presents itself goes with it.
    std::unique_ptr<ViewController> leaving = std::move(presented_);
    // A nested presentation is destroyed at once and gets no disappearance calls.
    leaving->presented_.reset();
    // The outermost container reappears, and it forwards the calls to its visible child.
    ViewController* top = this;
    while (top->parent_)
        top = top->parent_;
    QPointer<ViewController> back = top;
    QPointer<ViewController> gone = leaving.get();
    leaving->beginAppearanceTransition(false, animated);
    if (back)
        back->beginAppearanceTransition(true, animated);
    // Ownership passes to the finish step, which wraps the raw pointer again and hands it to
    // release().
    ViewController* raw = leaving.release();
    raw->presenting_ = nullptr;
    auto finish = [gone, back, animated, done](bool) {
        if (gone) {
            gone->endAppearanceTransition(false, animated);
            release(std::unique_ptr<ViewController>(gone.data()));
        }
        if (back)
            back->endAppearanceTransition(true, animated);
        if (done)
            done();
    };
    View* v = gone->view();
    // With no view there is nothing to slide, so the end calls run at once.
    if (!animated || !v) {
        finish(true);
        return;
    }
    // The view slides down by its own height from where it stands.
    const QRectF to = v->frame().translated(0, v->frame().height());
    animate(
        kSlideMs, [v, to] { v->setFrame(to); }, finish);
}

} // namespace ui
