// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/TableViewCell.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

#include <QPainter>

namespace ui {

namespace {
constexpr double kAccessoryWidth = 33;
const QColor kDetailGrey(142, 142, 147);
} // namespace

// Cells start at 320 by 44 until the table resizes them. The detail label exists only for Subtitle
// and Value1, so detail_ stays null in Default; Value1 gets a grey, right-aligned detail and
// Subtitle a smaller 12-point one.
TableViewCell::TableViewCell(Style style, const QString& reuseIdentifier)
    : View(QRectF(0, 0, 320, 44)), style_(style), reuseIdentifier_(reuseIdentifier) {
    setBackgroundColor(Qt::white);
    // The selected background is created before the content view, so as the earlier sibling it
    // sits beneath the content and shows behind the labels.
    selectedBackground_ = new View(bounds(), this);
    selectedBackground_->setBackgroundColor(QColor(217, 217, 217));
    selectedBackground_->setUserInteractionEnabled(false);
    selectedBackground_->hide();
    content_ = new View(bounds(), this);
    image_ = new ImageView(QRectF(), content_);
    image_->hide();
    text_ = new Label(QRectF(), content_);
    text_->setFont(systemFont(style == Style::Subtitle ? 16 : 17));
    if (style != Style::Default) {
        detail_ = new Label(QRectF(), content_);
        detail_->setFont(systemFont(style == Style::Subtitle ? 12 : 17));
        detail_->setTextColor(style == Style::Value1 ? kDetailGrey : Qt::black);
        if (style == Style::Value1)
            detail_->setTextAlignment(Qt::AlignRight);
    }
}

// Passing the view already set keeps it; any other value, null included, schedules the old view
// for deletion. Because accessoryView_ is a QPointer, it reads as null if the view is destroyed
// elsewhere.
void TableViewCell::setAccessoryView(QWidget* view) {
    if (accessoryView_ && accessoryView_ != view)
        accessoryView_->deleteLater();
    accessoryView_ = view;
    if (view)
        addSubview(view);
    layoutSubviews();
}

void TableViewCell::setAccessoryType(Accessory type) {
    accessory_ = type;
    // The detail button is built once and then kept; later calls only show or hide it.
    if (type == Accessory::DetailButton && !detailButton_) {
        detailButton_ = new Button(QRectF(0, 0, 22, 22), this);
        detailButton_->setTitle(QStringLiteral("i"));
        detailButton_->setTitleColor(QColor(0, 122, 255));
        detailButton_->setTitleFont(boldSystemFont(14));
        detailButton_->setCornerRadius(11);
        connect(detailButton_, &Button::touchUpInside, this,
                [this] { emit accessoryTapped(this); });
    }
    if (detailButton_)
        detailButton_->setVisible(type == Accessory::DetailButton && !accessoryView_);
    layoutSubviews();
    update();
}

void TableViewCell::setSelectedBackgroundView(View* view) {
    // The old background is deleted even if null is passed; with none set,
    // setSelectedBackgroundColor does nothing and updateSelectedLook skips it.
    delete selectedBackground_;
    selectedBackground_ = view;
    if (view) {
        view->setParent(this);
        view->setUserInteractionEnabled(false);
        // lower() puts a replacement beneath the content view, matching the stacking of the
        // constructor's default background.
        view->lower();
    }
    updateSelectedLook();
    layoutSubviews();
}

void TableViewCell::setSelectedBackgroundColor(const QColor& color) {
    if (selectedBackground_)
        selectedBackground_->setBackgroundColor(color);
}

// The animated flag is ignored; the look changes at once.
void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    updateSelectedLook();
}

void TableViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateSelectedLook();
}

void TableViewCell::updateSelectedLook() {
    if (selectedBackground_)
        selectedBackground_->setVisible(selectionStyle_ != SelectionStyle::None &&
                                        (selected_ || highlighted_));
}

void TableViewCell::prepareForReuse() {
    // Only selection and highlight are reset; text, image, accessory and separator remain as the
    // previous row left them.
    selected_ = highlighted_ = false;
    updateSelectedLook();
}

void TableViewCell::setSeparator(const QColor& color, double leftInset) {
    separator_ = color;
    separatorInset_ = leftInset;
    update();
}

void TableViewCell::layoutSubviews() {
    const QRectF b = bounds();
    const bool hasAccessory = accessoryView_ || accessory_ != Accessory::None;
    // Any accessory, including a custom view, reserves 33 points: a 320-wide cell gives a 287-wide
    // content view.
    const double contentWidth = b.width() - (hasAccessory ? kAccessoryWidth : 0);
    if (selectedBackground_)
        selectedBackground_->setFrame(b);
    content_->setFrame(QRectF(0, 0, contentWidth, b.height()));
    if (accessoryView_) {
        const QSize s = accessoryView_->size();
        if (auto* v = qobject_cast<View*>(accessoryView_.data()))
            v->setFrame(QRectF(b.width() - 15 - v->frame().width(),
                               (b.height() - v->frame().height()) / 2, v->frame().width(),
                               v->frame().height()));
        else
            accessoryView_->move(int(b.width() - 15 - s.width()),
                                 int((b.height() - s.height()) / 2));
    }
    if (detailButton_)
        detailButton_->setFrame(QRectF(b.width() - 37, (b.height() - 22) / 2, 22, 22));

    // With a 29-point image and a 287-wide content view, x becomes 59 and the text gets 287 - 59 -
    // 15 = 213 points.
    double x = 15;
    if (!image_->image().isNull()) {
        const QSizeF s = image_->image().deviceIndependentSize();
        image_->setFrame(QRectF(15, (b.height() - s.height()) / 2, s.width(), s.height()));
        image_->show();
        x = 15 + s.width() + 15;
    } else {
        image_->hide();
    }
    const double textWidth = contentWidth - x - 15;
    switch (style_) {
    case Style::Default:
        text_->setFrame(QRectF(x, 0, textWidth, b.height()));
        break;
    case Style::Subtitle:
        // Without a detail the title is centred alone, as a one-line row.
        if (detail_->text().isEmpty())
            text_->setFrame(QRectF(x, (b.height() - 20) / 2, textWidth, 20));
        else
            text_->setFrame(QRectF(x, b.height() / 2 - 20, textWidth, 20));
        detail_->setFrame(QRectF(x, b.height() / 2 + 1, textWidth, 16));
        break;
    case Style::Value1: {
        // The detail takes at most half the text width. With no image or accessory at width 320,
        // textWidth is 290; a 60-point detail gets 62, the title 223, and the detail starts at x
        // 243.
        const double detailWidth =
            std::min(textWidth / 2, Label::textWidth(detail_->text(), detail_->font()) + 2);
        text_->setFrame(QRectF(x, 0, textWidth - detailWidth - 5, b.height()));
        detail_->setFrame(QRectF(contentWidth - 15 - detailWidth, 0, detailWidth, b.height()));
        break;
    }
    }
}

void TableViewCell::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF b = bounds();
    // The chevron is painted only when no custom accessory view replaces it, centred 20 points
    // from the right edge.
    if (accessory_ == Accessory::DisclosureIndicator && !accessoryView_) {
        painter.setPen(QPen(QColor(199, 199, 204), 2));
        const double cx = b.width() - 20, cy = b.height() / 2;
        painter.drawPolyline(
            QPolygonF({QPointF(cx - 4, cy - 7), QPointF(cx + 3, cy), QPointF(cx - 4, cy + 7)}));
    }
    if (detailButton_ && detailButton_->isVisible()) {
        painter.setPen(QPen(QColor(0, 122, 255), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(detailButton_->frame().adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // The separator starts transparent, so nothing is drawn until the table calls setSeparator; it
    // is a half-point line along the bottom from the left inset.
    if (separator_.alpha() > 0)
        painter.fillRect(
            QRectF(separatorInset_, b.height() - 0.5, b.width() - separatorInset_, 0.5),
            separator_);
}

void TableViewCell::touchesBegan(const QPointF&) {
    setHighlighted(true);
}

void TableViewCell::touchesEnded(const QPointF& point) {
    setHighlighted(false);
    // The highlight is always cleared, but tapped fires only when the release lands inside the
    // cell, so dragging off cancels the tap.
    if (bounds().contains(point))
        emit tapped(this);
}

void TableViewCell::touchesCancelled() {
    setHighlighted(false);
}

} // namespace ui
