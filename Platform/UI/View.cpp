// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/View.h"

#include "Platform/UI/Animator.h"
#include "Platform/UI/Geometry.h"

#include <QApplication>
#include <QChildEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace ui {

View::View(const QRectF& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
    // The view paints its own background in paintBackground.
    setAttribute(Qt::WA_NoSystemBackground);
    applyGeometry();
    // A view with no parent stays hidden until the caller shows it.
    if (parent)
        show();
}

View::~View() = default;

void View::setFrame(const QRectF& frame) {
    // When the Animator takes the change, only the set value is stored; the screen then follows
    // the values the Animator pushes through setPresented.
    if (Animator::shared().record(this, Animator::Frame, frame_, frame)) {
        frame_ = frame;
        return;
    }
    frame_ = frame;
    applyGeometry();
}

void View::setCenter(const QPointF& center) {
    QRectF f = frame_;
    f.moveCenter(center);
    setFrame(f);
}

void View::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void View::setBackgroundPattern(const QPixmap& tile) {
    pattern_ = tile;
    update();
}

void View::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    applyMask();
    update();
}

void View::setClipsToBounds(bool clips) {
    clipsToBounds_ = clips;
    applyMask();
}

void View::setAlpha(double alpha) {
    // Alpha is clamped, so 1.4 is stored as 1.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (Animator::shared().record(this, Animator::Alpha, alpha_, alpha)) {
        alpha_ = alpha;
        return;
    }
    alpha_ = alpha;
    applyOpacity();
}

void View::setTranslation(const QPointF& offset) {
    if (Animator::shared().record(this, Animator::Translation, translation_, offset)) {
        translation_ = offset;
        return;
    }
    translation_ = offset;
    applyGeometry();
}

// While an animation runs, the value it gives at this moment (between drawn frames too).
QPointF View::presentedTranslation() const {
    // With no animated value present, the set value is what the screen shows.
    if (!presentedTranslation_)
        return translation_;
    const auto now = Animator::shared().currentValue(this, Animator::Translation);
    // The Animator's value at this moment is preferred; the last pushed value covers the case
    // where it has none.
    return now ? now->toPointF() : *presentedTranslation_;
}

QRectF View::presentedFrame() const {
    if (!presentedFrame_)
        return frame_;
    const auto now = Animator::shared().currentValue(this, Animator::Frame);
    return now ? now->toRectF() : *presentedFrame_;
}

double View::presentedAlpha() const {
    if (!presentedAlpha_)
        return alpha_;
    const auto now = Animator::shared().currentValue(this, Animator::Alpha);
    return now ? now->toDouble() : *presentedAlpha_;
}

// Called by the Animator; nullopt ends the animated value and returns the view to its set value.
void View::setPresented(int property, const std::optional<QVariant>& value) {
    switch (property) {
    case Animator::Frame:
        presentedFrame_ = value ? std::optional(value->toRectF()) : std::nullopt;
        applyGeometry();
        break;
    case Animator::Alpha:
        presentedAlpha_ = value ? std::optional(value->toDouble()) : std::nullopt;
        applyOpacity();
        break;
    case Animator::Translation:
        presentedTranslation_ = value ? std::optional(value->toPointF()) : std::nullopt;
        applyGeometry();
        break;
    }
}

void View::applyGeometry() {
    // The widget rectangle is the shown frame, moved by the translation and grown by the outset,
    // then rounded; frame (10.4,0,100,40), translation (0,5) and a left outset of 4 give
    // (6.4,5,104,40) before rounding.
    setGeometry(roundedRect(presentedFrame().translated(presentedTranslation()) + outset_));
}

void View::setPaintOutset(const QMarginsF& outset) {
    if (outset == outset_)
        return;
    outset_ = outset;
    applyGeometry();
}

void View::applyOpacity() {
    const double a = presentedAlpha();
    // The opacity effect exists only while the view is translucent, and it is removed again at
    // full opacity.
    if (a < 1.0) {
        if (!opacity_) {
            opacity_ = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(opacity_);
        }
        opacity_->setOpacity(a);
    } else if (opacity_) {
        setGraphicsEffect(nullptr); // deletes the effect
        opacity_ = nullptr;
    }
    // Opacity affects touches: below 0.01 a view counts as having no interaction.
    applyInteraction();
}

void View::applyMask() {
    if (clipsToBounds_ && cornerRadius_ > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        // The mask is built from rect(), so resizeEvent rebuilds it; it applies only when the view
        // both clips and has a radius.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
}

void View::setUserInteractionEnabled(bool enabled) {
    interactionEnabled_ = enabled;
    applyInteraction();
}

bool View::receivesTouches() const {
    // Widgets that are not Views never block; a View blocks when its interaction is off or it is
    // nearly invisible.
    for (const QWidget* w = this; w; w = w->parentWidget()) {
        if (const auto* v = qobject_cast<const View*>(w)) {
            if (!v->interactionEnabled_ || v->presentedAlpha() < 0.01)
                return false;
        }
    }
    return true;
}

// A view without interaction, and everything inside it, lets the mouse through.
void View::applyInteraction() {
    // Walks the subtree: a widget becomes transparent when anything above it or the widget itself
    // blocks, and non-View widgets opt in through the "ui_transparent" property.
    const std::function<void(QWidget*, bool)> apply = [&](QWidget* w, bool blockedAbove) {
        bool own = false;
        if (auto* v = qobject_cast<View*>(w))
            own = !v->interactionEnabled_ || v->presentedAlpha() < 0.01;
        else
            own = w->property("ui_transparent").toBool();
        const bool blocked = blockedAbove || own;
        w->setAttribute(Qt::WA_TransparentForMouseEvents, blocked);
        for (QObject* child : w->children()) {
            if (child->isWidgetType())
                apply(static_cast<QWidget*>(child), blocked);
        }
    };
    const auto* parentView = qobject_cast<View*>(parentWidget());
    // Starting from the parent's state keeps a re-enabled child transparent while an ancestor
    // still blocks.
    apply(this, parentView && !parentView->receivesTouches());
}

void View::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // A child added to a blocked view turns transparent at once; a child added to a view that
    // takes touches keeps its attribute as it was.
    if (event->added() && event->child()->isWidgetType() && !receivesTouches())
        static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
}

View* View::viewWithTag(int tag) {
    // Depth first, checking this view before its children; every view starts with tag 0, so asking
    // for 0 returns this view.
    if (tag_ == tag)
        return this;
    for (QObject* child : children()) {
        if (auto* v = qobject_cast<View*>(child)) {
            if (View* found = v->viewWithTag(tag))
                return found;
        }
    }
    return nullptr;
}

void View::addSubview(QWidget* view) {
    if (!view || view == this)
        return;
    if (view->parentWidget() != this)
        view->setParent(this);
    view->raise();
    // The view is shown unless it was hidden explicitly.
    if (!view->isHidden() || !view->testAttribute(Qt::WA_WState_ExplicitShowHide))
        view->show();
    // Interaction is recomputed under the new parent.
    if (auto* v = qobject_cast<View*>(view))
        v->applyInteraction();
}

View* View::superview() const {
    return qobject_cast<View*>(parentWidget());
}

void View::removeFromSuperview() {
    if (!parentWidget())
        return;
    // The view is hidden first so it disappears at once, and deletion is deferred so this can run
    // from inside the view's own handlers.
    hide();
    setParent(nullptr);
    deleteLater();
}

std::unique_ptr<View> View::detachFromSuperview() {
    hide();
    setParent(nullptr);
    // The caller now owns the view; the unique_ptr deletes it unless it is released.
    return std::unique_ptr<View>(this);
}

void View::endEditing() {
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == this || isAncestorOf(focused)))
        focused->clearFocus();
}

// Unhandled touches go up to the superview, as along the phone's responder chain.
void View::touchesBegan(const QPointF& point) {
    // The point is mapped into the superview's coordinates before being passed on.
    if (View* s = superview())
        s->touchesBegan(mapTo(s, point));
}
void View::touchesMoved(const QPointF& point) {
    if (View* s = superview())
        s->touchesMoved(mapTo(s, point));
}
void View::touchesEnded(const QPointF& point) {
    if (View* s = superview())
        s->touchesEnded(mapTo(s, point));
}
void View::touchesCancelled() {
    if (View* s = superview())
        s->touchesCancelled();
}

void View::paintBackground(QPainter& painter) const {
    // With neither a colour nor a pattern, nothing is painted.
    if (background_.alpha() == 0 && pattern_.isNull())
        return;
    painter.setRenderHint(QPainter::Antialiasing, cornerRadius_ > 0);
    painter.setPen(Qt::NoPen);
    const QRectF r = bounds();
    const auto fill = [&](const QBrush& brush) {
        painter.setBrush(brush);
        if (cornerRadius_ > 0)
            painter.drawRoundedRect(r, cornerRadius_, cornerRadius_);
        else
            painter.drawRect(r);
    };
    // The colour is drawn first, and the pattern is tiled over it in the same shape.
    if (background_.alpha() > 0)
        fill(background_);
    if (!pattern_.isNull())
        fill(QBrush(pattern_));
}

void View::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBackground(painter);
}

void View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyMask();
    // The mask depends on the size, so it is rebuilt before the subviews are laid out.
    layoutSubviews();
}

// A view takes the press that lands on it (it is the front-most view there), as the phone's
// hit-testing does; views without interaction let it through to what lies beneath.
void View::mousePressEvent(QMouseEvent* event) {
    // Ignored buttons travel on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    touching_ = true;
    // The widget includes the outset, so subtracting its origin gives frame coordinates.
    touchesBegan(event->position() - outsetOrigin());
}

void View::mouseMoveEvent(QMouseEvent* event) {
    if (touching_)
        touchesMoved(event->position() - outsetOrigin());
}

void View::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release that ends a tracked left press becomes touchesEnded.
    if (!touching_ || event->button() != Qt::LeftButton)
        return;
    touching_ = false;
    touchesEnded(event->position() - outsetOrigin());
}

} // namespace ui
