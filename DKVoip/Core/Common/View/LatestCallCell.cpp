// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/View/LatestCallCell.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"

LatestCallCell::LatestCallCell(const QString& reuseIdentifier)
    : ui::TableViewCell(Style::Default, reuseIdentifier) {
    buildLayout();
}

// Starting frames in a 320 x 60 row; the fillers move the count, the mark and the talk time
// after the texts they follow.
//
//   outlet            frame                 font / look
//   nameLabel         (15, 10, 200, 21)     system 17
//   date_timeLabel    (15, 35, 150, 21)     system 12
//   phoneLabel        (215, 10, 120, 21)    system 15
//   useTimesLabel     (160, 35, 156, 21)    system 12
//   callOutImageView  (160, 43, 8, 8)       "call_out"
//   detailBtn         (260, 0, 60, 60)      clear button
void LatestCallCell::buildLayout() {
    const auto label = [this](const QRectF& frame, double points) {
        auto* l = new ui::Label(frame, contentView());
        l->setBackgroundColor(Qt::transparent);
        l->setFont(ui::systemFont(points));
        return l;
    };
    nameLabel = label(QRectF(15, 10, 200, 21), 17);
    date_timeLabel = label(QRectF(15, 35, 150, 21), 12);
    phoneLabel = label(QRectF(215, 10, 120, 21), 15);
    useTimesLabel = label(QRectF(160, 35, 156, 21), 12);
    callOutImageView = new ui::ImageView(QRectF(160, 43, 8, 8), contentView());
    callOutImageView->setImage(ui::Images::named("call_out"));
    detailBtn = new ui::Button(QRectF(260, 0, 60, 60), contentView());
}
