// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/EverydayGiveView.h"

#include "DKVoip/Core/Recents/PopupButton.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"

EverydayGiveView::EverydayGiveView(const QRectF& frame, QWidget* parent) : ui::View(frame, parent) {
    setBackgroundColor(Qt::transparent);
    // The cover fills the view's bounds in half-opaque black, dimming whatever the pop-up's frame
    // lies over.
    auto* cover = new ui::View(bounds(), this);
    cover->setBackgroundColor(Qt::black);
    cover->setAlpha(0.5);

    // The panel is 280 × 310 at (20, 100); inside it the picture spans 10 to 168, the title 158 to
    // 188, the text 188 to 238 and the button 248 to 289.
    panel_ = new ui::View(QRectF(20, 100, 280, 310), this);
    panel_->setBackgroundColor(Qt::white);
    panel_->setCornerRadius(5);
    (new ui::ImageView(QRectF(39, 10, 215, 158), panel_))
        ->setImage(ui::Images::named("loginAddTime"));

    auto* title = new ui::Label(QRectF(0, 158, 280, 30), panel_);
    title->setText(QStringLiteral("登录送时长"));
    title->setFont(ui::boldSystemFont(20));
    title->setTextAlignment(Qt::AlignHCenter);

    auto* text = new ui::Label(QRectF(20, 188, 240, 50), panel_);
    text->setText(QStringLiteral("每天首次登录奖励20分钟，稍候将为您充值。请您笑纳。"));
    text->setTextColor(Qt::gray);
    text->setTextAlignment(Qt::AlignHCenter);
    text->setNumberOfLines(0);

    addButton_ = makePopupButton(panel_, QRectF(43, 248, 188, 41), QStringLiteral("果断收走"), 20);
    connect(addButton_, &ui::Button::touchUpInside, this, &EverydayGiveView::addTime);
    // Made hidden; the owner shows it when the gift is due.
    hide();
}

void EverydayGiveView::setDelegate(EverydayGiveViewDelegate* delegate, QObject* lifetime) {
    delegate_.set(delegate, lifetime);
}

void EverydayGiveView::addTime() {
    // Hidden before the delegate is told, so a delegate that shows it again or starts another view
    // is not undone by this call.
    hide();
    if (EverydayGiveViewDelegate* d = delegate_.get())
        d->sureToAdd();
}
