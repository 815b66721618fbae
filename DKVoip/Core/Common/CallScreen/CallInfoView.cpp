// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/CallScreen/CallInfoView.h"

#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"

CallInfoView::CallInfoView(const QRectF& frame, QWidget* parent) : ui::View(frame, parent) {
    // Two stacked 320-wide rows of 40 points: the callee at y 0 in 30 points, the status at y 40
    // in 16 points.
    numberLabel_ = createLabel(QRectF(0, 0, 320, 40), ui::systemFont(30));
    statusLabel_ = createLabel(QRectF(0, 40, 320, 40), ui::systemFont(16));
    addSubview(numberLabel_);
    addSubview(statusLabel_);
}

CallInfoView* CallInfoView::initWithDefaultSize() {
    // The 96-point height leaves 16 points below the two 40-point rows.
    return new CallInfoView(QRectF(0, 0, 320, 96));
}

CallInfoView::~CallInfoView() {
    // data() is null for a label already destroyed elsewhere, and deleting null does nothing.
    delete numberLabel_.data();
    delete statusLabel_.data();
}

ui::Label* CallInfoView::createLabel(const QRectF& frame, const QFont& font) {
    auto* label = new ui::Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(font);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(15);
    label->setLineBreakMode(ui::LineBreak::Head);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setTextColor(Qt::white);
    return label;
}

void CallInfoView::setNumber(const QString& number) {
    // number_ keeps the full text, so number() returns what was set even when the label shrinks or
    // cuts it at the head. status() reads the label instead.
    number_ = number;
    numberLabel_->setText(number);
}

QString CallInfoView::status() const {
    return statusLabel_->text();
}

void CallInfoView::setStatus(const QString& status) {
    statusLabel_->setText(status);
}
