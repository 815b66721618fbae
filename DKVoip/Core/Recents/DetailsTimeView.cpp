// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Recents/DetailsTimeView.h"

#include "DKVoip/Core/Recents/PopupButton.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Screen.h"

namespace {

const QColor kOrange(255, 162, 0);
const QColor kRowText(80, 80, 80);

} // namespace

DetailsTimeView::DetailsTimeView(const QRectF& frame, QWidget* parent) : ui::View(frame, parent) {
    // height4s_ is 0 on the Tall screen and 45 on any other; every vertical position in the panel
    // is lowered by it, e.g. the gain button's top is 330 on Tall and 285 otherwise.
    const bool tall = ui::screen() == ui::Screen::Tall;
    height4s_ = tall ? 0 : 45;
    const double h = height4s_;
    setBackgroundColor(Qt::transparent);
    setCornerRadius(5);

    // The white panel is 280 wide and 390 - h high, so 390 on Tall and 345 on other screens.
    bgView_ = new ui::View(QRectF(20, 20, 280, 390 - h), this);
    bgView_->setBackgroundColor(Qt::white);
    bgView_->setCornerRadius(5);
    auto* tips =
        new ui::ImageView(tall ? QRectF(10, 20, 249, 175) : QRectF(27.5, 10, 211, 148), bgView_);
    tips->setImage(ui::Images::named("user_tips"));
    // Runs after bgView_ and height4s_ are set, since the rows are added to the panel and shifted
    // up by height4s_.
    kindsTime();

    auto* more = new ui::Label(QRectF(15, 300 - h, 240, 21), bgView_);
    more->setText(QStringLiteral("时间不够用？点击        获取更多时长"));
    more->setTextColor(kOrange);
    more->setFont(ui::systemFont(12));
    (new ui::ImageView(QRectF(100, 5, 22, 12), more))->setImage(ui::Images::named("downBtn"));

    gainButton_ =
        makePopupButton(bgView_, QRectF(41, 330 - h, 188, 41), QStringLiteral("赚取时长"), 17);
    connect(gainButton_, &ui::Button::touchUpInside, this, &DetailsTimeView::gainTime);

    // On the view itself, over the panel's top right corner.
    closeButton_ = new ui::Button(QRectF(273, -5, 52, 52), this);
    closeButton_->setImage(ui::Images::named("close"));
    connect(closeButton_, &ui::Button::touchUpInside, this, &DetailsTimeView::hildenView);
}

void DetailsTimeView::kindsTime() {
    const struct {
        int tag;
        double top;
        const char* text;
    } rows[] = {{100, 259, "每天登录赠送20分钟"}, {101, 280, "每月1号赠送60分钟"}};
    for (const auto& row : rows) {
        const double top = row.top - height4s_;
        (new ui::ImageView(QRectF(15, top + 6, 9, 9), bgView_))
            ->setImage(ui::Images::named("star"));
        auto* label = new ui::Label(QRectF(30, top, 200, 21), bgView_);
        label->setTag(row.tag);
        label->setText(QString::fromUtf8(row.text));
        label->setTextColor(kRowText);
        label->setFont(ui::systemFont(12));
    }
}

void DetailsTimeView::setDelegate(DetailsTimeViewDelegate* delegate, QObject* lifetime) {
    delegate_.set(delegate, lifetime);
}

void DetailsTimeView::freeTime(const QString& minutes, const QString&) {
    // The label is made on the first call and reused; it is a QPointer, so if it was deleted the
    // next call makes a new one.
    if (!freeLabel_) {
        freeLabel_ = new ui::Label(QRectF(15, 200 - height4s_, 240, 70), bgView_);
        freeLabel_->setNumberOfLines(0);
        freeLabel_->setFont(ui::systemFont(15));
        freeLabel_->setTextColor(kRowText);
        freeLabel_->show();
    }
    // Only the exact string "0" shows the used-up notice; any other string, empty included, goes
    // into the minutes text.
    if (minutes == QLatin1String("0")) {
        freeLabel_->setText(
            QStringLiteral("本月通话时长已用完，您可在“设置-免费获取通话时长”获取赠送"));
        return;
    }
    const QString text = QStringLiteral("剩余通话时长: %1分钟").arg(minutes);
    // The orange 30-point run starts at 8, the length of the prefix before %1; for "120"
    // characters 8 to 10 are styled.
    freeLabel_->setAttributedText(
        text, {{8, int(minutes.size()), kOrange, std::optional<QFont>(ui::systemFont(30))}});
}

void DetailsTimeView::gainTime() {
    // The close runs first, so closed is emitted and the slide has begun before the delegate
    // pushes the earn-minutes screen.
    hildenView();
    if (DetailsTimeViewDelegate* d = delegate_.get())
        d->pushPhoneRateCtl();
}

void DetailsTimeView::hildenView() {
    emit closed();
    const double screenHeight = ui::screenSize().height();
    // The end frame puts the view's top one screen height above the screen, so it is fully out of
    // sight; the size is set to 320 × 400.
    ui::animate(300, [this, screenHeight] { setFrame(QRectF(0, -screenHeight, 320, 400)); });
}
