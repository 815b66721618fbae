// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/GestureRecognizer.h"

#include "Platform/UI/View.h"

#include <QApplication>
#include <QMouseEvent>

namespace ui {

GestureRecognizer::GestureRecognizer(Action action, QObject* parent)
    : QObject(parent), action_(std::move(action)) {}

// Detaching on destruction removes the application-wide filter and clears the view, so the filter
// is not left behind for the application.
GestureRecognizer::~GestureRecognizer() {
    detach();
}

View* GestureRecognizer::view() const {
    return view_;
}

void GestureRecognizer::attach(View* view) {
    // Detaching first means a recognizer watches at most one view, with the filter installed once,
    // and any half-tracked press on the old view is forgotten. Attaching null leaves it detached
    // with no filter.
    detach();
    view_ = view;
    if (view)
        qApp->installEventFilter(this);
}

void GestureRecognizer::detach() {
    // qApp is null once the application object is gone, which can happen when this runs from the
    // destructor at shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
    // These are plain assignments: detaching calls neither the action nor reset().
    view_ = nullptr;
    tracking_ = false;
    state_ = Possible;
}

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // A running gesture is first reported as Cancelled through setState, which calls the action
    // and then resets. The block below also clears a press that was tracked but had not yet begun.
    if (!enabled && (state_ == Began || state_ == Changed))
        setState(Cancelled);
    if (!enabled) {
        tracking_ = false;
        state_ = Possible;
        reset();
    }
}

void GestureRecognizer::setDelegate(GestureRecognizerDelegate* delegate, QObject* lifetime) {
    delegate_.set(delegate, lifetime);
}

bool GestureRecognizer::shouldBegin() {
    return !delegate_ || delegate_->gestureRecognizerShouldBegin(this);
}

void GestureRecognizer::setState(State state) {
    state_ = state;
    // The action hears every state except Possible and Failed. The guard catches an action that
    // deletes the recognizer; after that, nothing may touch members.
    if (action_ && state != Possible && state != Failed) {
        QPointer<GestureRecognizer> alive = this;
        action_(*this);
        if (!alive)
            return;
    }
    // Terminal states fall back to Possible only after the action has run, so state() read inside
    // the action gives Ended, Cancelled or Failed. Clearing tracking_ makes the rest of the mouse
    // sequence be ignored until the next press.
    if (state == Ended || state == Cancelled || state == Failed) {
        tracking_ = false;
        state_ = Possible;
        reset();
    }
}

bool GestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    // Returning false lets the event go on to its widget untouched.
    if (!enabled_ || !view_ || !watched->isWidgetType() || !view_->isVisible())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != view_ && !view_->isAncestorOf(widget))
        return false;
    if (!view_->receivesTouches())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The event's local position belongs to whichever subview received it, so the position is
    // mapped from the global one into the view's own coordinates.
    location_ = view_->mapFromGlobal(mouse->globalPosition());
    switch (type) {
    case QEvent::MouseButtonPress:
        // Only left-button presses that receivesPressOn accepts start tracking, and pressed()
        // decides whether the widget still sees the press.
        if (mouse->button() != Qt::LeftButton || !receivesPressOn(widget))
            return false;
        tracking_ = true;
        return pressed(location_);
    case QEvent::MouseMove:
        // Moves with no tracked press, such as hover moves, are never passed to moved().
        return tracking_ && moved(location_);
    default:
        // Only the left button's release ends a tracked press.
        if (!tracking_ || mouse->button() != Qt::LeftButton)
            return false;
        tracking_ = false;
        return released(location_);
    }
}

} // namespace ui
