// SPDX-License-Identifier: GPL-3.0-or-later
// A row of the earn-minutes hub: the way's picture and title, the credit badge, an arrow and a
// light rule along the bottom. Main thread only.
#pragma once

#include "Platform/UI/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

class PhoneChargeCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit PhoneChargeCell(const QString& reuseIdentifier);

    ui::ImageView* avatorImgeV() const { return avatorImgeV_; }
    ui::Label* title() const { return title_; }
    ui::ImageView* chargeImgeV() const { return chargeImgeV_; }
    ui::ImageView* arrow() const { return arrow_; }

    void layoutSubviews() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::ImageView* avatorImgeV_ = nullptr;
    ui::Label* title_ = nullptr;
    ui::ImageView* chargeImgeV_ = nullptr;
    ui::ImageView* arrow_ = nullptr;
};
