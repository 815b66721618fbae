// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Button.h"

#include "Platform/UI/Font.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace ui {

namespace {
// How far outside its bounds a finger may move and still count as inside.
constexpr double kTouchSlop = 70;
} // namespace

// The normal state's title colour defaults to white, and lookup falls back to it for every state
// that has no colour of its own.
Button::Button(const QRectF& frame, QWidget* parent)
    : View(frame, parent), titleFont_(systemFont(15)) {
    titleColors_.insert(Normal, Qt::white);
    // Tab focus only, so clicking or touching never moves the keyboard focus here.
    setFocusPolicy(Qt::TabFocus); // in the Tab chain, as on a desktop form; a click leaves focus
}

// Keys are the combined state bits. The exact combination is tried first, then Selected alone if
// the selected bit is set, then Normal. For example, with entries only for Selected and Normal,
// state 5 (Selected|Highlighted) gets the Selected entry. With no Normal entry either, the result
// is a default T: an empty string, an invalid colour or a null pixmap.
template <class T> T Button::lookup(const QMap<int, T>& map, State state) const {
    // The most specific state first, then the phone's fallback to normal.
    if (const auto it = map.constFind(state); it != map.constEnd())
        return *it;
    if (state & Selected) {
        if (const auto it = map.constFind(Selected); it != map.constEnd())
            return *it;
    }
    return map.value(Normal);
}

Button::State Button::state() const {
    // Bits add up, so a disabled, selected button is state 6, which lookup then searches for as
    // one key.
    int s = Normal;
    if (!enabled_)
        s |= Disabled;
    if (highlighted_)
        s |= Highlighted;
    if (selected_)
        s |= Selected;
    return State(s);
}

QString Button::title(State state) const {
    return lookup(titles_, state);
}
QColor Button::titleColor(State state) const {
    return lookup(titleColors_, state);
}
QPixmap Button::image(State state) const {
    return lookup(images_, state);
}
QPixmap Button::backgroundImage(State state) const {
    return lookup(backgrounds_, state);
}

// Title, image, font and image/title insets change where content is drawn, so the paint outset is
// recomputed. Colours and background images only need a repaint.
void Button::setTitle(const QString& title, State state) {
    titles_.insert(state, title);
    updateOutset();
    update();
}
void Button::setTitleColor(const QColor& color, State state) {
    titleColors_.insert(state, color);
    update();
}
void Button::setImage(const QPixmap& image, State state) {
    images_.insert(state, image);
    updateOutset();
    update();
}
void Button::setBackgroundImage(const QPixmap& image, State state) {
    backgrounds_.insert(state, image);
    update();
}
void Button::setTitleFont(const QFont& font) {
    titleFont_ = font;
    updateOutset();
    update();
}
void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    contentInsets_ = insets;
    update();
}
void Button::setImageEdgeInsets(const EdgeInsets& insets) {
    imageInsets_ = insets;
    updateOutset();
    update();
}
void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
    titleInsets_ = insets;
    updateOutset();
    update();
}

// Only the stored flag changes. A press in progress keeps tracking.
void Button::setSelected(bool selected) {
    selected_ = selected;
    update();
}

// Sets the drawn state directly without starting or ending tracking. A later touchesMoved or
// touchesEnded during a real press overrides it.
void Button::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    update();
}

void Button::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Disabling mid-press ends the press and emits touchCancel, so no touchUpInside follows.
    if (!enabled)
        cancelTracking();
    update();
}

QRectF Button::contentRectForBounds(const QRectF& bounds) const {
    return contentInsets_.inset(bounds);
}

// Image and title sit side by side, centred as a pair, each moved by its own insets.
QRectF Button::imageRectForContentRect(const QRectF& content) const {
    // The pair's width is capped at the content width, and the image starts at the left end of the
    // centred pair. Example: content 100 wide, image 20, title 40 → pair 60, image x = content.x +
    // 20. An image inset of left 5 then moves it 5 right.
    const QPixmap img = currentImage();
    if (img.isNull())
        return {};
    const QSizeF size = img.deviceIndependentSize();
    const QString t = currentTitle();
    const double titleWidth = t.isEmpty() ? 0 : QFontMetricsF(titleFont_).horizontalAdvance(t);
    const double total = std::min(content.width(), size.width() + titleWidth);
    const QRectF r(content.x() + (content.width() - total) / 2,
                   content.y() + (content.height() - size.height()) / 2, size.width(),
                   size.height());
    return r.translated(imageInsets_.left - imageInsets_.right,
                        imageInsets_.top - imageInsets_.bottom);
}

// The title's insets shrink (or, negative, widen) the area it is centred in, as the phone's
// buttons do: an inset of -20 on the right moves a centred title 10 points to the right.
QRectF Button::titleRectForContentRect(const QRectF& content) const {
    const QString t = currentTitle();
    if (t.isEmpty())
        return {};
    // Unlike the image, the title is centred in the inset area. Its width is the smaller of the
    // text's advance and the room left beside the image. Example: area 100, image 20, text 40 →
    // pair 60, title x = area.x + 20 + 20.
    const QRectF area = titleInsets_.inset(content);
    const QFontMetricsF metrics(titleFont_);
    const QPixmap img = currentImage();
    const double imageWidth = img.isNull() ? 0 : img.deviceIndependentSize().width();
    const double width = std::min(area.width() - imageWidth, metrics.horizontalAdvance(t));
    const double total = imageWidth + width;
    return QRectF(area.x() + (area.width() - total) / 2 + imageWidth,
                  area.y() + (area.height() - metrics.height()) / 2, width, metrics.height());
}

void Button::setFrame(const QRectF& frame) {
    // A new frame changes the bounds the outset is measured against.
    View::setFrame(frame);
    updateOutset();
}

// An image or a title moved beyond the bounds by its insets is still drawn whole.
void Button::updateOutset() {
    const QRectF b = bounds();
    const QRectF content = contentRectForBounds(b);
    // The union of image and title rects. Each side's outset is how far that union sticks out past
    // the bounds, rounded up and never negative. Example: title right edge at 104.3 with bounds
    // right at 100 → right outset 5.
    const QRectF r = imageRectForContentRect(content) | titleRectForContentRect(content);
    // With neither image nor title the union is empty, and any earlier outset is cleared.
    if (r.isEmpty()) {
        setPaintOutset({});
        return;
    }
    setPaintOutset(QMarginsF(std::ceil(std::max(0.0, b.left() - r.left())),
                             std::ceil(std::max(0.0, b.top() - r.top())),
                             std::ceil(std::max(0.0, r.right() - b.right())),
                             std::ceil(std::max(0.0, r.bottom() - b.bottom()))));
}

void Button::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Everything below is drawn in bounds coordinates, offset by the origin `outsetOrigin()`
    // gives.
    painter.translate(outsetOrigin());
    paintBackground(painter);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = bounds();
    if (const QPixmap bg = currentBackgroundImage(); !bg.isNull())
        painter.drawPixmap(area, bg, QRectF(bg.rect()));
    const QRectF content = contentRectForBounds(area);
    if (const QPixmap img = currentImage(); !img.isNull())
        painter.drawPixmap(imageRectForContentRect(content), img, QRectF(img.rect()));
    if (const QString t = currentTitle(); !t.isEmpty()) {
        painter.setFont(titleFont_);
        painter.setPen(titleColor(state()));
        const QRectF r = titleRectForContentRect(content);
        // The title rect is capped by the room beside the image, so a longer title is shortened in
        // the middle.
        painter.drawText(r, Qt::AlignCenter,
                         QFontMetricsF(titleFont_).elidedText(t, Qt::ElideMiddle, r.width() + 1));
    }
    // Dimming applies only while highlighted when the current state has no background image and no
    // highlighted-state image is set. The overlay is translucent black over the rounded bounds.
    if (highlighted_ && currentBackgroundImage().isNull() && images_.value(Highlighted).isNull()) {
        // Without a highlighted picture the phone dims the content while pressed.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawRoundedRect(area, cornerRadius(), cornerRadius());
    }
    if (hasFocus()) { // reached with Tab: a ring shows where Space or Enter would press
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), cornerRadius(), cornerRadius());
    }
}

namespace {

// Auto-repeats are ignored, so holding the key presses once.
bool isPressKey(const QKeyEvent* event) {
    return !event->isAutoRepeat() &&
           (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter);
}

} // namespace

// A button holding the keyboard focus (reached with Tab) is pressed with Space or Enter: the key's
// press is the touch down, its release the lift inside.
void Button::keyPressEvent(QKeyEvent* event) {
    if (!isPressKey(event))
        return View::keyPressEvent(event);
    // The centre always lies inside the bounds, so a key release after this emits touchUpInside as
    // long as tracking began.
    touchesBegan(bounds().center());
}

void Button::keyReleaseEvent(QKeyEvent* event) {
    if (!isPressKey(event))
        return View::keyReleaseEvent(event);
    touchesEnded(bounds().center());
}

void Button::focusInEvent(QFocusEvent* event) {
    View::focusInEvent(event);
    update();
}

void Button::focusOutEvent(QFocusEvent* event) {
    View::focusOutEvent(event);
    // Losing focus mid key-press ends the press, because the key's release would go to another
    // widget.
    cancelTracking();
    update();
}

void Button::touchesBegan(const QPointF&) {
    // Without tracking, the later moved and ended calls return at once, so a disabled button emits
    // nothing.
    if (!enabled_ || !receivesTouches())
        return;
    tracking_ = true;
    highlighted_ = true;
    update();
    emit touchDown();
}

void Button::touchesMoved(const QPointF& point) {
    if (!tracking_)
        return;
    // The press area is the bounds grown by 70 on every side. For a button 100 wide at x 0, a
    // finger at x = 160 still counts as inside.
    const bool inside =
        QRectF(bounds()).adjusted(-kTouchSlop, -kTouchSlop, kTouchSlop, kTouchSlop).contains(point);
    if (inside != highlighted_) {
        highlighted_ = inside;
        update();
    }
}

void Button::touchesEnded(const QPointF& point) {
    if (!tracking_)
        return;
    // Tracking and highlight are cleared before the signals, so handlers see an unpressed button
    // and a nested touchesEnded returns early.
    tracking_ = false;
    highlighted_ = false;
    update();
    const bool inside =
        QRectF(bounds()).adjusted(-kTouchSlop, -kTouchSlop, kTouchSlop, kTouchSlop).contains(point);
    if (inside)
        emit touchUpInside();
    else
        emit touchUpOutside();
}

void Button::touchesCancelled() {
    cancelTracking();
}

void Button::cancelTracking() {
    // touchCancel is emitted only if a press was in progress, so repeated cancels are harmless.
    if (!tracking_)
        return;
    tracking_ = false;
    highlighted_ = false;
    update();
    emit touchCancel();
}

void Button::sendTap() {
    // Visibility is checked here; touchesBegan checks enabled and `receivesTouches()` again
    // itself.
    if (!enabled_ || !receivesTouches() || !isVisible())
        return;
    touchesBegan(bounds().center());
    touchesEnded(bounds().center());
}

void Button::hideEvent(QHideEvent* event) {
    View::hideEvent(event);
    // A button hidden mid-press ends the press with touchCancel.
    cancelTracking();
}

bool Button::event(QEvent* event) {
    switch (event->type()) {
    // Losing the mouse grab or window activation means the finger's release may never arrive, so
    // the press is cancelled. The event still goes on to View.
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
        cancelTracking();
        break;
    default:
        break;
    }
    return View::event(event);
}

} // namespace ui
