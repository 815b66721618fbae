// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Window.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/UI/FingerReach.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/NativeWindowWatch.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ViewController.h"

#include <QDateTime>
#include <QPainter>

namespace ui {

namespace {

QPointer<Window>& keyWindowSlot() {
    static QPointer<Window> window;
    return window;
}

const char* const kOverlayProperty = "ui_overlay";

// The phone's status bar, drawn only: the clock over the screen's own colour (a desktop has no
// carrier or battery to show).
class StatusStrip : public View {
public:
    explicit StatusStrip(QWidget* parent) : View(QRectF(0, 0, 320, kStatusBarHeight), parent) {
        setUserInteractionEnabled(false);
    }
    QColor color = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(boldSystemFont(12));
        painter.setPen(color);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(platform::Clock::shared().nowMs());
        painter.drawText(rect(), Qt::AlignCenter, now.toString("HH:mm"));
    }
};

} // namespace

Window::Window() : View(QRectF(QPointF(0, 0), screenSize())) {
    setBackgroundColor(Qt::black);
    setFixedSize(roundedSize());
    // Its size only: the desktop places it (a position of its own puts the window manager's
    // frame above the screen's top edge).
    setAttribute(Qt::WA_Moved, false);
    setWindowTitle(QStringLiteral("DKVoip"));
    new NativeWindowWatch(this);
    statusStrip_ = new StatusStrip(this);
    statusStrip_->setProperty(kOverlayProperty, true);
    keyWindowSlot() = this;
}

Window::~Window() {
    // Screens go before the widgets they placed in the window.
    root_.reset();
}

QSize Window::roundedSize() const {
    return frame().size().toSize();
}

Window* Window::keyWindow() {
    return keyWindowSlot();
}

ViewController* Window::frontViewController() const {
    ViewController* front = root_.get();
    while (front && front->presentedViewController())
        front = front->presentedViewController();
    return front;
}

void Window::setRootViewController(std::unique_ptr<ViewController> root) {
    std::unique_ptr<ViewController> old = std::move(root_);
    root_ = std::move(root);
    if (old && old->isAppeared())
        old->beginAppearanceTransition(false, false);
    if (root_) {
        View* v = root_->view();
        v->setFrame(bounds());
        addSubview(v);
        v->lower();
        v->show();
        restack();
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition(true, false);
    }
    if (old) {
        if (old->isAppeared())
            old->endAppearanceTransition(false, false);
        ViewController::release(std::move(old));
    }
}

void Window::addOverlay(QWidget* view) {
    view->setProperty(kOverlayProperty, true);
    addSubview(view);
    restack();
    view->raise();
}

QList<QWidget*> Window::overlays() const {
    QList<QWidget*> list;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != statusStrip_ && w->property(kOverlayProperty).toBool() && w->isVisible())
            list << w;
    }
    return list;
}

void Window::addPresentedView(QWidget* view) {
    addSubview(view);
    restack();
}

// Overlays and the status strip stay above every screen, in the order they came.
void Window::restack() {
    statusStrip_->raise();
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != statusStrip_ && w->property(kOverlayProperty).toBool())
            w->raise();
    }
}

void Window::setStatusStripVisible(bool visible) {
    statusStrip_->setVisible(visible);
}

void Window::setStatusStripLight(bool light) {
    static_cast<StatusStrip*>(statusStrip_)->color = light ? Qt::white : Qt::black;
    statusStrip_->update();
}

bool Window::isStatusStripVisible() const {
    return !statusStrip_->isHidden();
}

// The front screen's view: the presented view shown last, else the root's.
QWidget* Window::frontScreenView() const {
    const QObjectList& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* w = qobject_cast<QWidget*>(*it);
        if (w && w->isVisible() && !w->property(kOverlayProperty).toBool())
            return w;
    }
    return nullptr;
}

// Of the front screen, only what a finger could reach: not what a pop-up over it covers.
bool Window::focusNextPrevChild(bool next) {
    const QWidget* scope = frontScreenView();
    if (!scope)
        return false;
    QWidget* start = focusWidget() ? focusWidget() : this;
    for (QWidget* w = start;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == start)
            return false;
        if (scope->isAncestorOf(w) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            liesOnTop(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

void Window::layoutSubviews() {
    if (root_ && root_->isViewLoaded())
        root_->view()->setFrame(bounds());
}

} // namespace ui
