// SPDX-License-Identifier: GPL-3.0-or-later
// The end-of-call card: the talk time in words and the money the call saved, the amount in
// large red figures over a red bar. Main thread only.
#pragma once

#include "Platform/UI/View.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

class EndCallInfoView : public ui::View {
    Q_OBJECT
public:
    // The saving per started minute is fixed here: 0.5 on the cheaper carrier, else 2.0.
    explicit EndCallInfoView(const QRectF& frame = {}, QWidget* parent = nullptr);

    void refreshTime(const QString& duration); // "HH:MM:SS"
    void moneyToSave(int seconds);

    float money() const { return money_; }
    QString leng() const { return leng_; }
    ui::Label* timeLabel() const { return timeLabel_; }
    ui::Label* priceLabel() const { return priceLabel_; }
    ui::View* line() const { return line_; }

private:
    ui::ImageView* titleImg_ = nullptr;
    ui::Label* timeLabel_ = nullptr;
    ui::Label* priceLabel_ = nullptr;
    ui::View* line_ = nullptr;
    QString hour_, min_, second_, leng_;
    float money_ = 2.0F;
};
