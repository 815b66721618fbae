// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/CallScreen/RecentCallView.h"

#include "DKVoip/Core/Common/View/DKTipsView.h"
#include "DKVoip/Core/Common/View/LatestCallCell.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/Database/DKDatabase.h"
#include "DKVoip/Public/DateText/DateText.h"
#include "DKVoip/Public/VoIPTools/Util.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"

#include <QDateTime>

namespace {
const QString kCellIdentifier = QStringLiteral("CellOne");
}

RecentCallView::RecentCallView(const QRectF& frame, QWidget* parent) : ui::View(frame, parent) {
    setBackgroundColor(Qt::transparent);
    tableView_ = new ui::TableView(QRectF(0, 0, 320, 180), ui::TableView::Style::Plain, this);
    tableView_->setRowHeight(60);
    tableView_->setSeparatorStyle(ui::TableView::SeparatorStyle::SingleLine);
    tableView_->setBackgroundColor(Qt::transparent);
    tableView_->registerCell(kCellIdentifier, [] { return new LatestCallCell(kCellIdentifier); });
    tableView_->setTableFooterView(new ui::View(QRectF(0, 0, 320, 0)));

    noCallsView_ = new DKTipsView(QRectF(0, 0, 320, 180), 0);
    noCallsView_->setCenter(QPointF(160, tableView_->frame().height() / 2));
    noCallsView_->hide();
    tableView_->addSubview(noCallsView_);

    loadCallsData();
    tableView_->setDataSource(this, this);
    tableView_->reloadData();
}

void RecentCallView::loadCallsData() {
    zlcalls_.clear();
    for (const ZLCall& call : DKDatabase::sharedDKDatabase().readAllZLCalls()) {
        if (!zlcalls_.isEmpty() && zlcalls_.last().first().address == call.address)
            zlcalls_.last().append(call);
        else
            zlcalls_.append(QList<ZLCall>{call});
    }
}

int RecentCallView::numberOfRows(ui::TableView*, int) {
    noCallsView_->setVisible(zlcalls_.isEmpty());
    return int(zlcalls_.size());
}

ui::TableViewCell* RecentCallView::cellForRow(ui::TableView* table, const ui::IndexPath& ip) {
    auto* cell = static_cast<LatestCallCell*>(table->dequeueReusableCell(kCellIdentifier));
    cell->setBackgroundColor(Qt::transparent);
    cell->setSelectedBackgroundColor(QColor(0, 0, 0, 51));
    for (ui::Label* label :
         {cell->nameLabel, cell->date_timeLabel, cell->useTimesLabel, cell->phoneLabel})
        label->setTextColor(Qt::white);

    const QList<ZLCall>& run = zlcalls_.at(ip.row);
    const ZLCall& call = run.first();
    const auto& contacts = ContactManager::sharedContactManager().contactPhoneDic();
    const auto contact = contacts.constFind(call.address);
    const QString name = contact == contacts.cend() || contact->name == QStringLiteral(" ")
                             ? call.address
                             : contact->name;
    cell->nameLabel->setText(name);

    cell->phoneLabel->setText(run.size() > 1 ? QStringLiteral("(%1)").arg(run.size()) : QString());
    cell->phoneLabel->setFrame(
        QRectF(ui::Label::textWidth(name, cell->nameLabel->font()) + 20, 10, 120, 21));

    const QString date =
        DateText::dateToStringFriendCircle(QDateTime::fromSecsSinceEpoch(qint64(call.date / 1000)));
    cell->date_timeLabel->setText(date);
    cell->useTimesLabel->setText(Util::secondToString(qint32(call.duration)));
    const double d = ui::Label::textWidth(date, cell->date_timeLabel->font());
    cell->callOutImageView->setFrame(QRectF(d + 30, 43, 8, 8));
    cell->useTimesLabel->setFrame(QRectF(d + 44, 35, 156, 21));

    cell->detailBtn->hide();
    cell->setUserInteractionEnabled(false);
    return cell;
}
