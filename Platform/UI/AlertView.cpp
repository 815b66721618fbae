// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/AlertView.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/UiLog.h"
#include "Platform/UI/Window.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>
#include <memory>

namespace ui {

namespace {

constexpr double kPanelWidth = 270;
constexpr double kButtonHeight = 44;
const QColor kButtonBlue(0, 122, 255);
// runModal(seconds) returns this value when the time runs out.
constexpr int kTimedOut = 3;

// The alerts in the order they were shown, held weakly: an entry whose alert was deleted turns
// null and visibleAlerts skips it.
QList<QPointer<AlertView>>& shownAlerts() {
    static QList<QPointer<AlertView>> alerts;
    return alerts;
}

// Hairlines between the panel's buttons.
class Panel : public View {
public:
    using View::View;
    // These are in panel coordinates and are replaced on every layoutSubviews.
    QList<QLineF> lines;

protected:
    void paintEvent(QPaintEvent* event) override {
        View::paintEvent(event);
        QPainter painter(this);
        painter.setPen(QPen(QColor(0, 0, 0, 50), 0.5));
        for (const QLineF& line : lines)
            painter.drawLine(line);
    }
};

} // namespace

AlertView::AlertView(const QString& title, const QString& message, std::optional<QString> cancel,
                     const QStringList& others, AlertViewDelegate* delegate)
    : View(QRectF()), title_(title), message_(message) {
    if (cancel) {
        hasCancel_ = true;
        titles_ << *cancel;
    }
    titles_ << others;
    // Cancel "A" with others {"B"} gives titles [A, B], default 1 and escape 0. No cancel with
    // others {B, C} gives default 1 and escape -1. A lone other gives escape 0, and no buttons at
    // all give -1 for both.
    defaultIndex_ = int(titles_.size()) - 1;
    escapeIndex_ = hasCancel_ || titles_.size() == 1 ? 0 : -1;
    delegate_.set(delegate);
    build();
}

AlertView::~AlertView() = default;

void AlertView::setDelegate(AlertViewDelegate* delegate, QObject* lifetime) {
    delegate_.set(delegate, lifetime);
}

void AlertView::build() {
    // The 100-point height is only a placeholder until layoutSubviews sizes the panel to its
    // content.
    auto* panel = new Panel(QRectF(0, 0, kPanelWidth, 100), this);
    panel_ = panel;
    panel_->setBackgroundColor(QColor(248, 248, 248, 250));
    panel_->setCornerRadius(7);
    panel_->setClipsToBounds(true);
    titleLabel_ = new Label(QRectF(), panel_);
    titleLabel_->setFont(boldSystemFont(17));
    titleLabel_->setTextAlignment(Qt::AlignHCenter);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title_);
    messageLabel_ = new Label(QRectF(), panel_);
    messageLabel_->setFont(systemFont(13));
    messageLabel_->setTextAlignment(Qt::AlignHCenter);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setText(message_);
    for (int i = 0; i < titles_.size(); ++i) {
        auto* b = new Button(QRectF(), panel_);
        b->setTitle(titles_[i]);
        b->setTitleColor(kButtonBlue);
        b->setTitleFont(i == 0 && hasCancel_ ? boldSystemFont(17) : systemFont(17));
        b->setFocusPolicy(Qt::NoFocus); // the alert itself takes the keys
        // Each button captures its own index, so a press goes through the same checks as a key or
        // tapAlertButton.
        connect(b, &Button::touchUpInside, this, [this, i] { clickButton(i); });
        buttons_ << b;
    }
}

void AlertView::setMessageAlignment(Qt::Alignment alignment) {
    messageLabel_->setTextAlignment(alignment);
}

void AlertView::layoutSubviews() {
    // 270 minus two 16-point margins leaves 238 points for the text. For example, a title 22 high
    // with no message gives y = 19+22+4+19 = 64 before the buttons, and two side-by-side buttons
    // make the panel 108 high.
    const double inner = kPanelWidth - 32;
    double y = 19;
    if (!title_.isEmpty()) {
        const double h = titleLabel_->sizeThatFits(QSizeF(inner, 0)).height();
        titleLabel_->setFrame(QRectF(16, y, inner, h));
        y += h + 4;
    }
    if (!message_.isEmpty()) {
        const double h = messageLabel_->sizeThatFits(QSizeF(inner, 0)).height();
        messageLabel_->setFrame(QRectF(16, y, inner, h));
        y += h;
    }
    y += 19;
    QList<QLineF> lines;
    const int count = int(buttons_.size());
    // With two buttons, index 0 goes on the left: the cancel button when there is one, else the
    // first of the others.
    if (count == 2) {
        // Side by side, the cancel button on the left.
        lines << QLineF(0, y, kPanelWidth, y)
              << QLineF(kPanelWidth / 2, y, kPanelWidth / 2, y + kButtonHeight);
        buttons_[0]->setFrame(QRectF(0, y, kPanelWidth / 2, kButtonHeight));
        buttons_[1]->setFrame(QRectF(kPanelWidth / 2, y, kPanelWidth / 2, kButtonHeight));
        y += kButtonHeight;
    } else {
        // Stacked: the others in index order, the cancel button last.
        QList<Button*> order;
        for (int i = hasCancel_ ? 1 : 0; i < count; ++i)
            order << buttons_[i];
        if (hasCancel_)
            order << buttons_[0];
        for (Button* b : order) {
            lines << QLineF(0, y, kPanelWidth, y);
            b->setFrame(QRectF(0, y, kPanelWidth, kButtonHeight));
            y += kButtonHeight;
        }
    }
    // panel_ is always the Panel made in build().
    static_cast<Panel*>(panel_)->lines = lines;
    const QRectF b = bounds();
    // The panel is centred in the alert, which show() sizes to the whole window.
    panel_->setFrame(QRectF((b.width() - kPanelWidth) / 2, (b.height() - y) / 2, kPanelWidth, y));
}

void AlertView::show() {
    Window* window = Window::keyWindow();
    // shown_ never goes back to false, so a second show() does nothing, even after dismissal.
    if (shown_ || !window) {
        if (!window)
            qCWarning(lcUI) << "alert" << title_ << "not shown: no window";
        return;
    }
    shown_ = true;
    // The first alert dims the window; alerts over it only cover it.
    setBackgroundColor(visibleAlerts().isEmpty() ? QColor(0, 0, 0, 102) : QColor(Qt::transparent));
    shownAlerts() << this;
    setFrame(window->bounds());
    window->addOverlay(this);
    // Layout runs after setFrame so that centring uses the window's size.
    layoutSubviews();
    // The earlier focus is saved before setFocus takes it.
    focusBefore_ = window->focusWidget(); // also while the window is not the active one
    setFocusPolicy(Qt::StrongFocus);
    setFocus(Qt::OtherFocusReason);
    if (auto* d = delegate_.get())
        d->willPresentAlertView(this);
}

void AlertView::keyPressEvent(QKeyEvent* event) {
    // A held key presses only once.
    if (event->isAutoRepeat())
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        clickButton(defaultButtonIndex());
        break;
    case Qt::Key_Escape:
        clickButton(escapeButtonIndex());
        break;
    default:
        break; // no key reaches the screens under the alert
    }
}

// Tab stays on the alert: the screens under it take no keys. Its close gives the keyboard
// back to where it was (Qt would pass it on down the Tab chain).
bool AlertView::focusNextPrevChild(bool) {
    // Reporting the move as done stops Qt from passing focus to a widget under the alert.
    return true;
}

void AlertView::clickButton(int index) {
    // This rejects -1 from an unset default or escape key, indices out of range, a dismissed alert
    // and one never shown.
    if (index < 0 || index >= titles_.size() || dismissed_ || !shown_)
        return;
    // A buttonClicked slot or the delegate may delete the alert, so each later step first checks
    // that it still exists.
    QPointer<AlertView> self = this;
    emit buttonClicked(index);
    if (!self)
        return;
    if (auto* d = delegate_.get())
        d->clickedButtonAtIndex(this, index);
    if (self)
        finish(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
    // animated is ignored, and the delegate hears only didDismissWithButtonIndex.
    finish(index, true);
}

void AlertView::finish(int index, bool tellDelegate) {
    // The flag makes a repeated close, such as a timeout racing a button, do nothing.
    if (dismissed_)
        return;
    dismissed_ = true;
    // The alert leaves the list first, so the focus fallback below cannot pick it.
    shownAlerts().removeAll(this);
    QPointer<AlertView> self = this;
    // Focus is checked before hide(), because hiding moves the focus away.
    const bool hadFocus = window()->focusWidget() == this;
    hide();
    if (hadFocus) {
        if (focusBefore_ && focusBefore_->isVisible())
            focusBefore_->setFocus(Qt::OtherFocusReason);
        else if (!visibleAlerts().isEmpty())
            visibleAlerts().back()->setFocus(Qt::OtherFocusReason);
        else
            clearFocus();
    }
    // Only the timeout path passes false here, so the delegate hears no dismissal then.
    if (tellDelegate) {
        if (auto* d = delegate_.get())
            d->didDismissWithButtonIndex(this, index);
    }
    if (!self)
        return;
    emit dismissed(index);
    // An alert that was never shown is not deleted here; it stays its creator's to delete.
    if (self && shown_)
        deleteLater();
}

int AlertView::runModal() {
    // The shared result lives on in the lambda's copy. It stays -1 when show() fails.
    auto result = std::make_shared<int>(-1);
    QEventLoop loop;
    // With the loop as context, Qt drops this connection when the loop is destroyed at return, so
    // a later dismissed signal touches nothing.
    connect(this, &AlertView::dismissed, &loop, [result, &loop](int index) {
        *result = index;
        loop.quit();
    });
    show();
    if (!shown_)
        return -1;
    loop.exec();
    return *result;
}

int AlertView::runModal(int seconds) {
    auto result = std::make_shared<int>(-1);
    QEventLoop loop;
    QPointer<AlertView> self = this;
    connect(this, &AlertView::dismissed, &loop, [result, &loop](int index) {
        // The timeout sets 3 before calling finish, so the dismissed(3) that follows keeps it and
        // quitting twice is harmless.
        if (*result < 0)
            *result = index;
        loop.quit();
    });
    show();
    if (!shown_)
        return -1;
    // Widening to qint64 keeps a large number of seconds from overflowing int: 5 seconds gives
    // 5000 ms.
    const auto timer =
        platform::Scheduler::shared().after(qint64(seconds) * 1000, &loop, [result, self, &loop] {
            *result = kTimedOut;
            // The alert may already be gone by the time the timer fires.
            if (self)
                self->finish(kTimedOut, false);
            loop.quit();
        });
    loop.exec();
    // When a button ended the wait, the pending timeout is cancelled here.
    platform::Scheduler::shared().cancel(timer);
    return *result;
}

// This returns the first button, in index order, whose current title matches.
Button* AlertView::buttonTitled(const QString& title) const {
    for (Button* b : buttons_) {
        if (b->currentTitle() == title)
            return b;
    }
    return nullptr;
}

QList<AlertView*> AlertView::visibleAlerts() {
    QList<AlertView*> list;
    for (const QPointer<AlertView>& a : shownAlerts()) {
        if (a && a->isVisibleAlert())
            list << a.data();
    }
    return list;
}

// The top alert is the one shown last, and indexOf picks the first button with that title.
bool AlertView::tapAlertButton(const QString& title) {
    const QList<AlertView*> alerts = visibleAlerts();
    if (alerts.isEmpty())
        return false;
    AlertView* top = alerts.back();
    const int index = int(top->titles_.indexOf(title));
    if (index < 0)
        return false;
    top->clickButton(index);
    return true;
}

} // namespace ui
