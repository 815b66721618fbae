// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/TextField.h"

#include "Platform/UI/Font.h"
#include "Platform/UI/Geometry.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace ui {

TextField::TextField(const QRectF& frame, QWidget* parent) : View(frame, parent) {
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    edit_->setFont(systemFont(17));
    // Filtering the line edit lets eventFilter see its focus changes, relayout for the editing
    // rectangle and tell the delegate.
    edit_->installEventFilter(this);
    edit_->show(); // the field itself may already be on screen
    connect(edit_, &QLineEdit::textEdited, this, &TextField::edited);
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        auto* d = delegate_.get();
        // With no delegate, Return is always reported; a delegate that answers false swallows it.
        if (!d || d->shouldReturn(this))
            emit returnPressed();
    });
    layoutSubviews();
}

TextField::~TextField() {
    // The line edit is deleted later with the other children, so the filter is removed first and
    // its last events no longer reach this object.
    edit_->removeEventFilter(this);
}

QString TextField::text() const {
    return edit_->text();
}

void TextField::setText(const QString& text) {
    edit_->setText(text);
    // setText on QLineEdit does not emit textEdited, so accepted_ is moved here; otherwise the
    // next edit would be diffed against older text.
    accepted_ = text;
}

QString TextField::placeholder() const {
    return edit_->placeholderText();
}
void TextField::setPlaceholder(const QString& text) {
    edit_->setPlaceholderText(text);
}

void TextField::setPlaceholderColor(const QColor& color) {
    QPalette p = edit_->palette();
    p.setColor(QPalette::PlaceholderText, color);
    edit_->setPalette(p);
}

void TextField::setFont(const QFont& font) {
    edit_->setFont(font);
}
QFont TextField::font() const {
    return edit_->font();
}

void TextField::setTextColor(const QColor& color) {
    QPalette p = edit_->palette();
    p.setColor(QPalette::Text, color);
    edit_->setPalette(p);
}

void TextField::setTextAlignment(Qt::Alignment alignment) {
    // Vertical centring is always added, so only the horizontal part is the caller's choice.
    edit_->setAlignment(alignment | Qt::AlignVCenter);
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    edit_->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setBorderStyle(BorderStyle style) {
    border_ = style;
    layoutSubviews();
    update();
}

void TextField::setLeftView(View* view) {
    // The field owns its side views: the previous one is deleted, and null leaves the side empty.
    delete left_;
    left_ = view;
    if (view)
        addSubview(view);
    layoutSubviews();
}

void TextField::setRightView(View* view) {
    delete right_;
    right_ = view;
    if (view)
        addSubview(view);
    layoutSubviews();
}

void TextField::setDelegate(TextFieldDelegate* delegate, QObject* lifetime) {
    delegate_.set(delegate, lifetime);
}

QRectF TextField::textRectForBounds(const QRectF& bounds) const {
    // A rounded border reserves 7 points on each side, and a side view replaces that inset with
    // its own width; with bounds 200 wide and a 30-wide left view, the text spans x 30 to 193.
    double left = border_ == BorderStyle::RoundedRect ? 7 : 0;
    double right = left;
    if (left_)
        left = left_->frame().width();
    if (right_)
        right = right_->frame().width();
    return bounds.adjusted(left, 0, -right, 0);
}

QRectF TextField::placeholderRectForBounds(const QRectF& bounds) const {
    return textRectForBounds(bounds);
}

QRectF TextField::editingRectForBounds(const QRectF& bounds) const {
    return textRectForBounds(bounds);
}

void TextField::layoutSubviews() {
    const QRectF b = bounds();
    if (left_)
        left_->setFrame(QRectF(0, (b.height() - left_->frame().height()) / 2,
                               left_->frame().width(), left_->frame().height()));
    if (right_)
        right_->setFrame(QRectF(b.width() - right_->frame().width(),
                                (b.height() - right_->frame().height()) / 2,
                                right_->frame().width(), right_->frame().height()));
    // The rectangle depends on state (focused, then empty, then with text), which is why focus
    // changes call layoutSubviews.
    const QRectF r = edit_->hasFocus()         ? editingRectForBounds(b)
                     : edit_->text().isEmpty() ? placeholderRectForBounds(b)
                                               : textRectForBounds(b);
    edit_->setGeometry(roundedRect(r));
}

void TextField::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (border_ != BorderStyle::RoundedRect)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(204, 204, 204), 0.5));
    painter.setBrush(Qt::white);
    // The half-point inset keeps the 0.5-wide stroke inside the widget, where it is not clipped.
    painter.drawRoundedRect(bounds().adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

// The line edit has already changed: find the one edited span and ask the delegate.
void TextField::edited(const QString& now) {
    // The common prefix gives the start, and the common suffix is capped so it never overlaps that
    // prefix. With "abcd" becoming "abZZcd", start is 2 and tail is 2, so the length is 0 and the
    // replacement is "ZZ".
    const QString& before = accepted_;
    int start = 0;
    while (start < before.size() && start < now.size() && before[start] == now[start])
        ++start;
    int tail = 0;
    while (tail < before.size() - start && tail < now.size() - start &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const int length = int(before.size()) - start - tail;
    const QString replacement = now.mid(start, now.size() - start - tail);
    auto* d = delegate_.get();
    if (d && !d->shouldChange(this, start, length, replacement)) {
        // Restoring the text with setText does not emit textEdited, so a veto causes no second
        // call; the cursor goes after the span the edit would have replaced.
        edit_->setText(before);
        edit_->setCursorPosition(start + length);
        return;
    }
    // accepted_ only advances on allowed edits, so every diff starts from text the delegate has
    // accepted.
    accepted_ = now;
    emit editingChanged();
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn) {
            // Resyncing at focus-in means the first diff starts from what the line edit shows now.
            accepted_ = edit_->text();
            layoutSubviews();
            if (auto* d = delegate_.get())
                d->didBeginEditing(this);
        } else if (event->type() == QEvent::FocusOut) {
            layoutSubviews();
            if (auto* d = delegate_.get())
                d->didEndEditing(this);
        }
    }
    // Focus events are only observed, never consumed, so the line edit still handles them.
    return View::eventFilter(watched, event);
}

bool TextField::becomeFirstResponder() {
    edit_->setFocus(Qt::OtherFocusReason);
    // Without this branch, a field that cannot get focus would never tell its delegate that
    // editing began.
    if (!edit_->hasFocus()) {
        // An offscreen or inactive window gives no focus; editing starts anyway.
        accepted_ = edit_->text();
        if (auto* d = delegate_.get())
            d->didBeginEditing(this);
    }
    // The result is true even when focus was not granted.
    return true;
}

bool TextField::resignFirstResponder() {
    edit_->clearFocus();
    return true;
}

bool TextField::isFirstResponder() const {
    return edit_->hasFocus();
}

} // namespace ui
