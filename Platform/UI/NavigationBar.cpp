// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/NavigationBar.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"

#include <QPainter>

namespace ui {

namespace {
// Gap in points between the bar's edges and its left and right views.
constexpr double kSideMargin = 16;
}

// Paints the bar's picture from the top of the screen, beneath the bar itself.
class NavigationBar::Backdrop : public View {
public:
    // The backdrop is made a child of the bar's parent, not of the bar, so it can reach above the
    // bar into the status strip.
    Backdrop(NavigationBar* bar, QWidget* parent) : View({}, parent), bar_(bar) {}

protected:
    // A background picture is stretched over the whole backdrop. Without one, the backdrop is
    // filled light grey, with alpha 240 of 255 while translucent.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRectF r = rect();
        const QPixmap& image = bar_->backgroundImage_;
        if (!image.isNull()) {
            painter.drawPixmap(r, image, QRectF(image.rect()));
        } else {
            painter.fillRect(r, bar_->translucent_ ? QColor(248, 248, 248, 240)
                                                   : QColor(248, 248, 248));
        }
        const QPixmap& shadow = bar_->shadowImage_;
        if (!shadow.isNull()) {
            // The shadow picture keeps its own height and is stretched to the backdrop's width,
            // starting at its bottom edge.
            painter.drawPixmap(
                QRectF(0, r.bottom(), r.width(), shadow.deviceIndependentSize().height()), shadow,
                QRectF(shadow.rect()));
        } else if (image.isNull()) {
            // With neither a shadow nor a background picture, a half-point dark line marks the
            // bottom edge.
            painter.fillRect(QRectF(0, r.bottom() - 0.5, r.width(), 0.5), QColor(0, 0, 0, 77));
        }
    }

private:
    NavigationBar* bar_;
};

// The bar starts below the status strip at y = 20. Its backdrop spans y = 0 to 64, covering the
// strip and the bar.
NavigationBar::NavigationBar(QWidget* parent)
    : View(QRectF(0, kStatusBarHeight, 320, kNavigationBarHeight), parent) {
    backdrop_ = new Backdrop(this, parent);
    backdrop_->setUserInteractionEnabled(false);
    backdrop_->setFrame(QRectF(0, 0, 320, kTopBarsHeight));
    title_ = new Label(QRectF(), this);
    title_->setFont(boldSystemFont(17));
    title_->setTextAlignment(Qt::AlignHCenter);
    // The backdrop was created after the bar as a sibling, so it would otherwise lie on top;
    // raising puts the bar above it.
    raise();
}

void NavigationBar::setFrame(const QRectF& frame) {
    View::setFrame(frame);
    // backdrop_ is still null if setFrame runs before the constructor has made it. Example: frame
    // (0, 20, 320, 44) gives a backdrop of (0, 0, 320, 64).
    if (backdrop_) {
        backdrop_->setFrame(QRectF(frame.x(), 0, frame.width(), frame.bottom()));
        backdrop_->stackUnder(this);
    }
}

void NavigationBar::showEvent(QShowEvent* event) {
    View::showEvent(event);
    // The backdrop is a sibling, so it does not follow the bar's visibility by itself; showing and
    // hiding are copied here.
    backdrop_->show();
    backdrop_->stackUnder(this);
}

void NavigationBar::hideEvent(QHideEvent* event) {
    View::hideEvent(event);
    backdrop_->hide();
}

void NavigationBar::bringToFront() {
    // The backdrop is raised first, so the bar still ends above it.
    backdrop_->raise();
    raise();
}

void NavigationBar::setBackgroundImage(const QPixmap& image) {
    backgroundImage_ = image;
    // The backdrop reads these fields when it paints, so each setter repaints it.
    backdrop_->update();
}

void NavigationBar::setShadowImage(const QPixmap& image) {
    shadowImage_ = image;
    backdrop_->update();
}

void NavigationBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    backdrop_->update();
}

void NavigationBar::setTitleColor(const QColor& color) {
    title_->setTextColor(color);
}

void NavigationBar::setTitleFont(const QFont& font) {
    title_->setFont(font);
}

QString NavigationBar::shownTitle() const {
    // Null while a title view replaces the label, and also while the bar itself is hidden, since
    // isVisible looks at ancestors.
    return title_->isVisible() ? title_->text() : QString();
}

void NavigationBar::showItem(const NavigationItem& item, std::function<void()> backAction) {
    // The views of the item shown before leave the bar; their screen still owns them.
    for (QWidget* w : {titleView_.data(), left_.data(), right_.data()}) {
        // A view that has already moved to another parent is left alone.
        if (w && w->parentWidget() == this)
            w->hide();
    }
    // Only the back button belongs to the bar, so it is the only one deleted; the QPointer makes
    // this a no-op when there is none.
    delete back_.data();
    titleView_ = item.titleView;
    left_ = item.leftView;
    right_ = item.rightView;
    // A back button is made only if there is no custom left view, a back action was given, and the
    // item does not hide it.
    if (!left_ && backAction && !item.hidesBackButton) {
        auto* back = new Button(QRectF(8, 0, 60, kNavigationBarHeight), this);
        back->setTitle(QStringLiteral("‹ 返回"));
        back->setTitleColor(QColor(0, 122, 255));
        back->setTitleFont(systemFont(17));
        // The action is copied into the lambda, so it outlives this call.
        connect(back, &Button::touchUpInside, this, [backAction] { backAction(); });
        back_ = back;
    }
    for (QWidget* w : {titleView_.data(), left_.data(), right_.data(), back_.data()}) {
        if (w) {
            addSubview(w);
            w->show();
        }
    }
    title_->setText(item.title);
    // The label and a title view never show together.
    title_->setVisible(!titleView_);
    layoutSubviews();
}

void NavigationBar::layoutSubviews() {
    const double w = frame().width(), h = frame().height();
    // Views are centred vertically: a View through its fractional frame, a plain widget through
    // move, which truncates to whole pixels.
    const auto place = [h](QWidget* view, double x) {
        if (auto* v = qobject_cast<View*>(view))
            v->setFrame(
                QRectF(x, (h - v->frame().height()) / 2, v->frame().width(), v->frame().height()));
        else
            view->move(int(x), int((h - view->height()) / 2));
    };
    if (left_)
        place(left_, kSideMargin);
    if (right_) {
        const double rw = qobject_cast<View*>(right_) ? qobject_cast<View*>(right_)->frame().width()
                                                      : right_->width();
        // The right view's right edge sits kSideMargin from the bar's edge. Example: w = 320 and a
        // 60-point view give x = 244.
        place(right_, w - kSideMargin - rw);
    }
    if (titleView_) {
        const double tw = qobject_cast<View*>(titleView_)
                              ? qobject_cast<View*>(titleView_)->frame().width()
                              : titleView_->width();
        place(titleView_, (w - tw) / 2);
    }
    // The text label spans x = 80 to w − 80, which is 160 points wide on a 320-point bar. The back
    // button keeps the fixed frame set when it was made.
    title_->setFrame(QRectF(80, 0, w - 160, h));
}

} // namespace ui
