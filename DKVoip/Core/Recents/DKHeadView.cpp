// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/DKHeadView.h"

#include "Platform/UI/Font.h"
#include "Platform/UI/Images.h"

#include <QPainter>
#include <QPainterPath>

namespace {

struct Placement {
    double fontSize;
    double x;
    double y;
};

// By the length of the shown text (0 is placed as 1).
Placement placementFor(int length) {
    // Font size and origin depend on the digit count. One digit (and an empty text) uses size 45
    // at (137, 60), two digits move left to x 120, and three or four digits shrink the font and
    // move down.
    switch (length) {
    case 2:
        return {45, 120, 60};
    case 3:
        return {35, 120, 72};
    case 4:
        return {30, 115, 75};
    default:
        return {45, 137, 60};
    }
}

// Labels are centred here; callers that need another alignment change it afterwards.
ui::Label* whiteLabel(QWidget* parent, const QRectF& frame, const QString& text, double points) {
    auto* label = new ui::Label(frame, parent);
    label->setText(text);
    label->setTextColor(Qt::white);
    label->setFont(ui::systemFont(points));
    label->setTextAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

DKHeadView::DKHeadView(const QRectF& frame, QWidget* parent) : ui::View(frame, parent) {
    setBackgroundColor(Qt::transparent);
    makeView();
}

void DKHeadView::makeView() {
    ring_ = new ui::ImageView(QRectF(74, 15, 172, 172), this);
    ring_->setImage(ui::Images::named("1.png"));
    // Both captions are children of ring_, so their frames are in ring coordinates.
    whiteLabel(ring_, QRectF(100, 65, 40, 40), QStringLiteral("分"), 14);
    whiteLabel(ring_, QRectF(45, 90, 80, 40), QStringLiteral("剩余时长"), 12);
    allocTickerLabel();
    // The placeholder starts zero high and stays invisible until refreshStart gives it height.
    noneLabel_ = whiteLabel(this, QRectF(140, 80, 90, 0), QStringLiteral("__ __"), 17);
    noneLabel_->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    indicator_ = new ui::ActivityIndicator(ui::ActivityIndicator::Style::White, this);
    indicator_->setFrame(QRectF(QPointF(160, 70), indicator_->frame().size()));
    refreshImg_ = new ui::ImageView(ui::Images::named("refresh"), this);
    refreshImg_->setFrame(QRectF(QPointF(148, 60), refreshImg_->frame().size()));
}

void DKHeadView::allocTickerLabel() {
    // The ticker starts zero wide; refreshTime sets its real width on every update.
    ticker_ = new ui::TickerLabel(QRectF(120, 60, 0, 40), this);
    ticker_->setTextColor(Qt::white);
    ticker_->show();
}

void DKHeadView::setProgress(float progress) {
    // Each setter only stores the value and schedules a repaint; paintEvent reads the stored
    // values.
    progress_ = progress;
    update();
}

void DKHeadView::setTrackTintColor(const QColor& color) {
    trackTint_ = color;
    update();
}

void DKHeadView::setProgressTintColor(const QColor& color) {
    progressTint_ = color;
    update();
}

void DKHeadView::refreshTime(const QString& text, bool callEnded) {
    // Texts of five or more characters show as "9999". For example, "123" gets font 35 at (120,
    // 72), a character width of 22 and a ticker 66 wide.
    const QString shown = text.size() >= 5 ? QStringLiteral("9999") : text;
    const Placement place = placementFor(int(shown.size()));
    // leng_ remembers the last shown length. The ticker is rebuilt only when that length changes
    // and callEnded is true; otherwise the existing ticker is resized.
    if (shown.size() != leng_) {
        leng_ = int(shown.size());
        if (callEnded) {
            if (ticker_)
                ticker_->removeFromSuperview();
            allocTickerLabel();
        }
    }
    fontSize_ = place.fontSize;
    const double characterWidth = fontSize_ - 13;
    // The rolling label grows to the right from its place, one slot per character.
    ticker_->setFrame(QRectF(place.x, place.y, characterWidth * shown.size(), 40));
    ticker_->setFont(ui::boldSystemFont(fontSize_));
    ticker_->setCharacterWidth(characterWidth);
    ticker_->setText(shown);
    // An empty or "0" text makes the progress pie fully transparent, while the track ring stays
    // drawn.
    const bool none = shown.isEmpty() || shown == QLatin1String("0");
    setProgressTintColor(QColor(179, 225, 113, none ? 0 : 255));
}

void DKHeadView::refreshStart() {
    indicator_->startAnimating();
    // Starting a refresh gives the placeholder 20 points of height and collapses the refresh image
    // to zero height.
    QRectF none = noneLabel_->frame();
    noneLabel_->setFrame(QRectF(none.topLeft(), QSizeF(none.width(), 20)));
    QRectF picture = refreshImg_->frame();
    refreshImg_->setFrame(QRectF(picture.topLeft(), QSizeF(picture.width(), 0)));
}

void DKHeadView::refreshStop() {
    indicator_->stopAnimating();
    QRectF none = noneLabel_->frame();
    noneLabel_->setFrame(QRectF(none.topLeft(), QSizeF(none.width(), 0)));
    const QSizeF own = ui::Images::sizeOf("refresh");
    const QPointF at = refreshImg_->frame().topLeft();
    // When stopping, the placeholder collapses, and the refresh image gets back its natural size
    // only when notData_ is set.
    refreshImg_->setFrame(QRectF(at, notData_ ? own : QSizeF(own.width(), 0)));
}

// The track disc, the pie of the progress clockwise from the top, and the inner disc cleared.
void DKHeadView::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    const double w = frame().width(), h = frame().height();
    // For a 320×200 frame, the centre is (165, 100), the radius is about 71.4 and the inner radius
    // about 57.1, so the ring is a fifth of the radius wide.
    const QPointF centre(h / 2 + 65, w / 2 - 60);
    const double radius = std::min(w, h) / 2.8;
    QPainterPath ring;
    ring.addEllipse(centre, radius, radius);
    QPainterPath inner;
    inner.addEllipse(centre, radius * 0.8, radius * 0.8);
    ring = ring.subtracted(inner);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ring, trackTint_);
    QPainterPath pie;
    pie.moveTo(centre);
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles anticlockwise from three o'clock: start at 90° and sweep negative.
    pie.arcTo(box, 90, -double(progress_) * 359.9);
    pie.closeSubpath();
    // Intersecting with the ring keeps the pie inside the band instead of filling the whole disc.
    painter.fillPath(pie.intersected(ring), progressTint_);
}
