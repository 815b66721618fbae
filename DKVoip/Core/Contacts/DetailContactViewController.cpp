// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Contacts/DetailContactViewController.h"

#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Core/Contacts/TitleLabel.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/Database/DKDatabase.h"
#include "DKVoip/Public/DateText/DateText.h"
#include "DKVoip/Public/VoIPTools/Util.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

#include <QDateTime>

namespace {

// Tags tell apart the two tables this screen serves: the outer history table and the numbers table
// inside its header.
enum Tag { kHistoryTable = 0, kNumbersTable = 1 };
const QString kNumberCell = QStringLiteral("detailContactCell");
const QString kHistoryCell = QStringLiteral("detailHistoryCell");
const QString kCustomHeader = QStringLiteral("customHeader");
const QColor kBackground = QColor::fromRgbF(0.9216f, 0.9216f, 0.949f);
const QColor kLine = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.5f);
// Height of one number row; the header grows by this much per number.
constexpr double kNumberRow = 55;
constexpr double kHistoryRow = 26;
constexpr double kDayHeader = 35;
// Header height beyond the number rows, for the name, the line and the history heading: 2 numbers
// give 2 * 55 + 140 = 250.
constexpr double kHeaderBase = 140;
// Y of the grey line under the name and top of the numbers table.
constexpr double kLineY = 90;
// Marks the duration label inside a reused history cell so historyCell can find it with
// viewWithTag.
constexpr int kDurationTag = 83;

QDateTime dateOf(const ZLCall& call) {
    // Call dates are milliseconds; integer division drops the fraction, so 1500 and 1999 both
    // become second 1.
    return QDateTime::fromSecsSinceEpoch(qint64(call.date / 1000));
}

ui::Label* greyLabel(const QRectF& frame, QWidget* parent) {
    auto* label = new ui::Label(frame, parent);
    label->setFont(ui::systemFont(12));
    label->setTextColor(Qt::gray);
    return label;
}

} // namespace

DetailContactViewController::DetailContactViewController(QObject* parent)
    : BaseViewController(parent) {}

DetailContactViewController::~DetailContactViewController() {
    // The observer is added only on the first viewWillAppear, so removal is needed only after
    // that.
    if (observing_)
        platform::NotificationCenter::shared().removeObserver(this);
}

QStringList DetailContactViewController::contactNumbers() const {
    // A null position means the screen came from a search result and uses the copy handed over;
    // otherwise position_ holds a record id whose numbers are read live, and a record gone from
    // the model gives none.
    if (position_.isNull())
        return detailContact_.phoneArray;
    return ContactManager::sharedContactManager().contactDic().value(position_.toInt()).phoneArray;
}

void DetailContactViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    ui::View* root = view();
    root->setBackgroundColor(kBackground);
    navigationItem().titleView = makeTitleLabel(QStringLiteral("详情"));

    // The outer table spans the screen below the top bars.
    const double height = ui::screenSize().height() - ui::kTopBarsHeight;
    detailTableView_ =
        new ui::TableView(QRectF(0, 0, 320, height), ui::TableView::Style::Plain, root);
    detailTableView_->setTag(kHistoryTable);
    detailTableView_->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    detailTableView_->setBackgroundColor(kBackground);
    detailTableView_->setDataSource(this, this);
    detailTableView_->setDelegate(this, this);
    detailTableView_->registerCell(kHistoryCell, [] {
        auto* cell = new ui::TableViewCell(ui::TableViewCell::Style::Value1, kHistoryCell);
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(Qt::transparent);
        // Each history row has the time on the left, an outgoing arrow at x 70, the duration at x
        // 83 and the called number on the right.
        auto* arrow = new ui::ImageView(QRectF(70, 9, 7, 8), cell->contentView());
        arrow->setImage(ui::Images::named("call_out"));
        greyLabel(QRectF(83, 0, 100, kHistoryRow), cell->contentView())->setTag(kDurationTag);
        cell->textLabel()->setFont(ui::systemFont(12));
        cell->textLabel()->setTextColor(Qt::gray);
        cell->detailTextLabel()->setFont(ui::systemFont(12));
        cell->detailTextLabel()->setTextColor(Qt::gray);
        return cell;
    });
    detailTableView_->registerHeaderFooter(kCustomHeader, [] {
        auto* header = new ui::View(QRectF(0, 0, 320, kDayHeader));
        header->setBackgroundColor(Qt::transparent);
        auto* title = new ui::Label(QRectF(15, 0, 290, kDayHeader), header);
        title->setFont(ui::systemFont(15));
        title->setTextColor(Qt::black);
        // Tag 1 lets viewForHeader find the title in a reused header.
        title->setTag(1);
        (new ui::View(QRectF(15, 0, 305, 1), header))->setBackgroundColor(kLine);
        return header;
    });

    // Sized by the numbers handed over; layOutHeader resizes it when the model's numbers change.
    const qsizetype count = detailContact_.phoneArray.size();
    headerView_ = new ui::View(QRectF(0, 0, 320, count * kNumberRow + kHeaderBase));
    nameLabel_ = new ui::Label(QRectF(15, 35, 180, 24), headerView_);
    nameLabel_->setText(detailContact_.nameOr(detailContact_.phoneArray.value(0)));
    nameLabel_->setTextColor(Qt::black);
    nameLabel_->setFont(ui::boldSystemFont(22));
    nameLabel_->setAdjustsFontSizeToFitWidth(true);
    nameLabel_->setMinimumFontSize(12); // then the tail is cut
    (new ui::View(QRectF(0, kLineY, 320, 1), headerView_))->setBackgroundColor(kLine);

    // Exactly as tall as its rows and not scrollable, so the outer table scrolls the numbers along
    // with the history.
    contactTableView_ = new ui::TableView(QRectF(0, kLineY, 320, count * kNumberRow),
                                          ui::TableView::Style::Plain, headerView_);
    contactTableView_->setTag(kNumbersTable);
    contactTableView_->setSeparatorStyle(ui::TableView::SeparatorStyle::SingleLine);
    contactTableView_->setScrollEnabled(false);
    contactTableView_->setDataSource(this, this);
    contactTableView_->setDelegate(this, this);
    contactTableView_->registerCell(kNumberCell, [] {
        auto* cell = new ui::TableViewCell(ui::TableViewCell::Style::Value1, kNumberCell);
        cell->setBackgroundColor(Qt::transparent);
        cell->textLabel()->setTextColor(QColor::fromRgbF(0.2275f, 0.4941f, 0.8549f));
        cell->textLabel()->setFont(ui::systemFont(18));
        auto* logo = new ui::ImageView(QRectF(260, 7, 40, 40), cell->contentView());
        logo->setImage(ui::Images::named("calllogo"));
        return cell;
    });

    recordLabel_ = new ui::Label(QRectF(15, 0, 180, 18), headerView_);
    recordLabel_->setText(QStringLiteral("免费通话记录"));
    recordLabel_->setFont(ui::systemFont(14));
    recordLabel_->setTextColor(QColor::fromRgbF(0.48f, 0.48f, 0.4933f));
    // Repeats the frames through layOutHeader, so the first layout and later ones use the same
    // numbers.
    layOutHeader(count);
    detailTableView_->setTableHeaderView(headerView_);
}

// The header for `numberCount` rows: the numbers under the line, the history heading 30 points
// above the bottom.
void DetailContactViewController::layOutHeader(qsizetype numberCount) {
    // For 3 numbers: 3 * 55 + 140 = 305, numbers from y 90 to 255, heading at y 275.
    const double height = numberCount * kNumberRow + kHeaderBase;
    headerView_->setFrame(QRectF(0, 0, 320, height));
    headerView_->setBackgroundColor(Qt::transparent);
    contactTableView_->setFrame(QRectF(0, kLineY, 320, numberCount * kNumberRow));
    recordLabel_->setFrame(QRectF(15, height - 30, 180, 18));
    recordLabel_->setBackgroundColor(Qt::transparent);
}

void DetailContactViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Calls are reloaded on every appearance, so a call placed from this screen shows on return.
    loaCallsdData();
    // The flag keeps later appearances from adding another observer.
    if (!observing_) {
        observing_ = true;
        platform::NotificationCenter::shared().addObserver(
            QStringLiteral("ABAddressBookGet"), this,
            [this](const platform::Notification&) { ABAddressBookGetDataHandle(); });
    }
    detailTableView_->reloadData();
}

void DetailContactViewController::loaCallsdData() {
    zlCallsArr_.clear();
    // Without numbers there is nothing to query and the history stays empty.
    if (detailContact_.phoneArray.isEmpty())
        return;
    const QList<ZLCall> calls =
        DKDatabase::sharedDKDatabase().getCallsWithAddress(detailContact_.phoneArray);
    // Runs of records on the group's first day; a day broken up in the list forms several.
    for (const ZLCall& call : calls) {
        // Calls on days A, A, B, A, in that order, make three groups: A with two calls, B, then A
        // again.
        if (zlCallsArr_.isEmpty() ||
            !DateText::isSameDayAsDate(dateOf(call), dateOf(zlCallsArr_.last().first())))
            zlCallsArr_.append(QList<ZLCall>());
        zlCallsArr_.last().append(call);
    }
}

void DetailContactViewController::ABAddressBookGetDataHandle() {
    // Both tables reload, since the number rows and the history rows' number column both follow
    // contactNumbers.
    contactTableView_->reloadData();
    detailTableView_->reloadData();
    // Opened from a search result the numbers are a fixed copy, so the header keeps its size.
    if (position_.isNull())
        return;
    layOutHeader(contactNumbers().size());
    detailTableView_->reloadData(); // takes the header's new height
}

int DetailContactViewController::numberOfSections(ui::TableView* table) {
    // One history section per day group, each with its own date header.
    return table->tag() == kNumbersTable ? 1 : int(zlCallsArr_.size());
}

int DetailContactViewController::numberOfRows(ui::TableView* table, int section) {
    if (table->tag() == kNumbersTable)
        return int(contactNumbers().size());
    return int(zlCallsArr_.value(section).size());
}

double DetailContactViewController::heightForRow(ui::TableView* table, const ui::IndexPath&) {
    return table->tag() == kNumbersTable ? kNumberRow : kHistoryRow;
}

double DetailContactViewController::heightForHeader(ui::TableView* table, int) {
    return table->tag() == kNumbersTable ? 0 : kDayHeader;
}

ui::View* DetailContactViewController::viewForHeader(ui::TableView* table, int section) {
    // A section past the groups gets no header.
    if (table->tag() == kNumbersTable || section >= zlCallsArr_.size())
        return nullptr;
    ui::View* header = table->dequeueReusableHeaderFooter(kCustomHeader);
    if (auto* title = qobject_cast<ui::Label*>(header->viewWithTag(1)))
        title->setText(DateText::dateToStringWithDay(dateOf(zlCallsArr_[section].first())));
    return header;
}

ui::TableViewCell* DetailContactViewController::cellForRow(ui::TableView* table,
                                                           const ui::IndexPath& ip) {
    if (table->tag() == kNumbersTable) {
        ui::TableViewCell* cell = table->dequeueReusableCell(kNumberCell);
        cell->textLabel()->setText(contactNumbers().value(ip.row));
        return cell;
    }
    // value() yields an empty call for an index past the groups.
    return historyCell(table, zlCallsArr_.value(ip.section).value(ip.row));
}

ui::TableViewCell* DetailContactViewController::historyCell(ui::TableView* table,
                                                            const ZLCall& call) {
    ui::TableViewCell* cell = table->dequeueReusableCell(kHistoryCell);
    cell->textLabel()->setText(DateText::timeOfdateToString(dateOf(call)));
    // The called number matters only when there is more than one to tell apart.
    cell->detailTextLabel()->setText(contactNumbers().size() > 1 ? call.address : QString());
    if (auto* duration = qobject_cast<ui::Label*>(cell->contentView()->viewWithTag(kDurationTag)))
        duration->setText(Util::secondToString(qint32(call.duration)));
    return cell;
}

void DetailContactViewController::didSelectRow(ui::TableView* table, const ui::IndexPath& ip) {
    // History rows have selection style none and do nothing on a tap.
    if (table->tag() != kNumbersTable)
        return;
    table->deselectRow(ip, true);
    const QString number = contactNumbers().value(ip.row);
    platform::Analytics::shared().event(QStringLiteral("contactsDetail"),
                                        QStringLiteral("dialContactsdetail"));
    ZLCall record;
    record.address = number;
    // Now in milliseconds rounded down to a whole second: 1234567 becomes 1234000, matching the
    // whole seconds dateOf reads.
    record.date = quint64(platform::Clock::shared().nowMs() / 1000 * 1000);
    showDialViewWith(detailContact_.name, number, record);
}

void DetailContactViewController::showDialViewWith(const QString& name, const QString& number,
                                                   const ZLCall& record) {
    // An empty number, such as a row past the list, opens nothing.
    if (number.isEmpty())
        return;
    CallViewController::open(this, number, name, record);
}
