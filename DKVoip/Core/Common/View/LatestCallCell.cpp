// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/View/LatestCallCell.h"

#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/DateText/DateText.h"
#include "DKVoip/Public/VoIPTools/Util.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"

#include <QDateTime>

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
    // The row shows its own labels: the cell's text label stays empty, so it is neither
    // shown nor painted.
    textLabel()->hide();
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

void LatestCallCell::showRun(const QList<ZLCall>& run) {
    setBackgroundColor(Qt::transparent);
    setSelectedBackgroundColor(QColor(0, 0, 0, 51));
    for (ui::Label* label : {nameLabel, date_timeLabel, useTimesLabel, phoneLabel})
        label->setTextColor(Qt::white);
    if (run.isEmpty())
        return;

    const ZLCall& call = run.first();
    const auto& contacts = ContactManager::sharedContactManager().contactPhoneDic();
    const auto contact = contacts.constFind(call.address);
    const QString name = contact == contacts.cend() ? call.address : contact->nameOr(call.address);
    nameLabel->setText(name);

    phoneLabel->setText(run.size() > 1 ? QStringLiteral("(%1)").arg(run.size()) : QString());
    phoneLabel->setFrame(QRectF(ui::Label::textWidth(name, nameLabel->font()) + 20, 10, 120, 21));

    const QString date =
        DateText::dateToStringFriendCircle(QDateTime::fromSecsSinceEpoch(qint64(call.date / 1000)));
    date_timeLabel->setText(date);
    useTimesLabel->setText(Util::secondToString(qint32(call.duration)));
    const double d = ui::Label::textWidth(date, date_timeLabel->font());
    callOutImageView->setFrame(QRectF(d + 30, 43, 8, 8));
    useTimesLabel->setFrame(QRectF(d + 44, 35, 156, 21));
}
