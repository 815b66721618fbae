// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/CallScreen/EndCallInfoView.h"

#include "DKVoip/Public/AppServices/AppServices.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"

EndCallInfoView::EndCallInfoView(const QRectF& frame, QWidget* parent) : ui::View(frame, parent) {
    titleImg_ = new ui::ImageView(QRectF(87, 10, 146, 70));
    titleImg_->setImage(ui::Images::named("end_call"));
    timeLabel_ = new ui::Label(QRectF(0, 80, 280, 42));
    timeLabel_->setBackgroundColor(Qt::transparent);
    timeLabel_->setTextAlignment(Qt::AlignHCenter);
    priceLabel_ = new ui::Label(QRectF(0, 120, 280, 42));
    priceLabel_->setTextAlignment(Qt::AlignHCenter);
    line_ = new ui::View;
    line_->setBackgroundColor(Qt::red);
    priceLabel_->addSubview(line_);
    addSubview(titleImg_);
    addSubview(timeLabel_);
    addSubview(priceLabel_);
    // With no app services the rate stays 2.0.
    const AppServices* app = uApp();
    money_ = app && app->checkChinaMobile() ? 0.5F : 2.0F;
}

void EndCallInfoView::refreshTime(const QString& duration) {
    const QStringList parts = duration.split(QLatin1Char(':'));
    // A missing or zero field gives an empty piece, so zero units are left out. "00:02:05" reads
    // "2分5秒", and "00:00:00" leaves only the prefix.
    const auto part = [&parts](int i, const char* unit) {
        const int value = parts.value(i).toInt();
        return value != 0 ? QString::number(value) + QString::fromUtf8(unit) : QString();
    };
    hour_ = part(0, "时");
    min_ = part(1, "分");
    second_ = part(2, "秒");
    timeLabel_->setText(QStringLiteral("本次通话时长") + hour_ + min_ + second_);
}

void EndCallInfoView::moneyToSave(int seconds) {
    // Seconds round up to started minutes: 61 s gives 2 minutes, which at 2.0 each is "4.0".
    const int minutes = seconds / 60 + (seconds % 60 != 0 ? 1 : 0);
    const float amount = float(minutes) * money_;
    leng_ = QString::asprintf("%.1f", double(amount));
    // The red bar is 20 points per character of the amount, so "4.0" gives a bar 60 wide.
    line_->setFrame(QRectF(142, 22, 20.0 * leng_.size(), 2));
    const QString text = QStringLiteral("约为你节省 %1  元").arg(leng_);
    priceLabel_->setAttributedText(
        text, {ui::TextRun{6, int(leng_.size()), Qt::red, ui::boldSystemFont(36)}});
}
