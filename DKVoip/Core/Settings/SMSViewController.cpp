// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Settings/SMSViewController.h"

#include "DKVoip/Core/Settings/ContactPersonCell.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/HTTPRequest/HTTPRequest.h"
#include "DKVoip/Public/Popups/AlertViewBlock.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TableView.h"

#include <QLoggingCategory>
#include <QMetaObject>

// All logging from the SMS screen goes to this one category.
Q_LOGGING_CATEGORY(lcSms, "dkvoip.sms")

namespace {

const QString kCellId = QStringLiteral("CellIdentifier");
const QString kInvite = QStringLiteral("短信邀请");
// The same color fills the table and every cell, so the rows blend into the list.
const QColor kListBackground(235, 235, 242);

} // namespace

SMSViewController::SMSViewController(QObject* parent) : BaseViewController(parent) {}

SMSViewController::~SMSViewController() {
    // The button is parented to the navigation bar, or to nothing at all, never to this
    // controller, so it is deleted here. The QPointer reads null if something else already
    // destroyed it.
    if (allSelectButton_)
        delete allSelectButton_.data();
}

void SMSViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // All lists and the flag are cleared before the view is built, so a reloaded view starts with
    // no rows and no selection.
    indexTitle_.clear();
    contactsName_.clear();
    contactsPhone_.clear();
    selectArray_.clear();
    selectflag_ = false;
    ui::View* v = view();
    v->setBackgroundColor(Qt::white);

    titleLabel_ = new ui::Label(QRectF(74, 31, 172, 21));
    titleLabel_->setText(QStringLiteral("选择联系人"));
    titleLabel_->setTextColor(Qt::white);
    titleLabel_->setFont(ui::boldSystemFont(18));
    titleLabel_->setTextAlignment(Qt::AlignHCenter);
    titleLabel_->setBackgroundColor(Qt::transparent);
    navigationItem().titleView = titleLabel_;

    const QSizeF screen = ui::screenSize();
    // A bar button placed 80 points from the screen's right edge. It is added to the navigation
    // bar only when a navigation controller exists.
    auto* allSelect = new ui::Button(QRectF(screen.width() - 80, 15, 80, 20));
    allSelect->setTitle(QStringLiteral("全选"));
    allSelect->setTitleFont(ui::systemFont(14));
    allSelect->setTitleColor(Qt::white);
    allSelect->setTitleColor(Qt::gray, ui::Button::Highlighted);
    connect(allSelect, &ui::Button::touchUpInside, this,
            [this, allSelect] { allSelectButtonAction(allSelect); });
    allSelectButton_ = allSelect;
    if (ui::NavigationController* nav = navigationController())
        nav->navigationBar()->addSubview(allSelect);

    ContactManager::sharedContactManager().setContactManagerDelegate(this);

    // The table stops 70 points short of the screen height, which leaves room for the send button
    // at the bottom.
    contactView_ = new ui::TableView(QRectF(0, 0, screen.width(), screen.height() - 70),
                                     ui::TableView::Style::Plain, v);
    contactView_->setBackgroundColor(kListBackground);
    contactView_->setTableFooterView(new ui::View(QRectF(0, 0, screen.width(), 0)));
    // Each cell's button is connected once, when the cell is made. Reuse therefore never stacks
    // connections, and the row a tap belongs to is looked up when the tap happens, through
    // numberOfButton.
    contactView_->registerCell(kCellId, [this] {
        auto* cell = new ContactPersonCell(kCellId);
        ui::Button* button = cell->selectBtn();
        connect(button, &ui::Button::touchUpInside, this,
                [this, button] { selectButtonAction(button); });
        return cell;
    });
    contactView_->setDataSource(this, this);
    contactView_->setDelegate(this, this);

    const QRectF bounds = v->bounds();
    // The send button is 10 points in from each side, 55 high, and ends 5 points above the bottom
    // of the view.
    senderButton_ = new ui::Button(QRectF(10, bounds.height() - 60, bounds.width() - 20, 55), v);
    senderButton_->setBackgroundColor(QColor(76, 149, 223));
    senderButton_->setCornerRadius(6);
    senderButton_->setTitle(kInvite);
    senderButton_->setTitleColor(Qt::white);
    senderButton_->setTitleFont(ui::boldSystemFont(20));
    connect(senderButton_, &ui::Button::touchUpInside, this,
            [this] { senderButtonAction(senderButton_); });

    // Contacts are read 100 ms later, not at once. The index overlay is created immediately.
    platform::Scheduler::shared().after(100, this, [this] { getContacts(); });
    createIndexLabel();
}

void SMSViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // The button sits on the shared navigation bar, so it is shown here and hidden in
    // viewWillDisappear to appear only with this screen.
    if (allSelectButton_)
        allSelectButton_->setHidden(false);
}

void SMSViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    if (allSelectButton_)
        allSelectButton_->setHidden(true);
}

void SMSViewController::createIndexLabel() {
    const QRectF bounds = view()->bounds();
    // A 64 by 64 overlay centered in the view. It stays hidden until an index letter is touched.
    indexLabel_ =
        new ui::Label(QRectF(bounds.width() / 2 - 32, bounds.height() / 2 - 32, 64, 64), view());
    indexLabel_->setBackgroundPattern(ui::Images::named(QStringLiteral("indexLabelBackground")));
    indexLabel_->setTextColor(Qt::white);
    indexLabel_->setFont(ui::boldSystemFont(36));
    indexLabel_->setTextAlignment(Qt::AlignHCenter);
    indexLabel_->setHidden(true);
}

void SMSViewController::hideIndexLabel() {
    indexLabel_->setHidden(true);
}

// Walks the manager's sections in order and turns every phone number into one row. A contact with
// two numbers therefore gives two rows with the same name. Ids are parsed as integers, and ids
// with no contact are skipped. Each kept section adds its letter to indexTitle_, and
// sectionIndexTitles splits that string per character, so section letters are expected to be
// single characters.
void SMSViewController::getContacts() {
    const ContactManager& model = ContactManager::sharedContactManager();
    const QMap<int, ZLContact>& contacts = model.contactDic();
    for (const QString& letter : model.sectionArray()) {
        const QStringList ids = model.sectionDict().value(letter);
        if (ids.isEmpty())
            continue;
        QStringList phones;
        QStringList names;
        for (const QString& id : ids) {
            const auto found = contacts.constFind(id.toInt());
            if (found == contacts.constEnd())
                continue;
            for (const QString& number : found->phoneArray) {
                phones << number;
                names << found->name;
            }
        }
        if (phones.isEmpty())
            continue; // people without numbers: no rows, and no empty letter in the index
        contactsPhone_ << phones;
        contactsName_ << names;
        indexTitle_ += letter;
    }
    contactView_->reloadData();
}

void SMSViewController::AllContactsArrived(ContactManager*, const QList<ZLContact>&) {
    // The reload is queued onto this object's thread. It only redraws what getContacts stored and
    // does not read the new list.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (contactView_)
                contactView_->reloadData();
        },
        Qt::QueuedConnection);
}

int SMSViewController::numberOfSections(ui::TableView*) {
    return int(contactsPhone_.size());
}

int SMSViewController::numberOfRows(ui::TableView*, int section) {
    // An out-of-range section gives an empty list, and so zero rows.
    return int(contactsPhone_.value(section).size());
}

ui::TableViewCell* SMSViewController::cellForRow(ui::TableView* table, const ui::IndexPath& ip) {
    auto* cell = static_cast<ContactPersonCell*>(table->dequeueReusableCell(kCellId));
    cell->setBackgroundColor(kListBackground);
    const QString number = contactsPhone_.value(ip.section).value(ip.row);
    cell->phoneLabel()->setText(number);
    cell->nameLabel()->setText(contactsName_.value(ip.section).value(ip.row));
    cell->selectBtn()->setTag(ip.row);
    // Selection is kept per number, not per row, so a reused cell shows its current number's
    // state. Two rows with the same number select together.
    cell->selectBtn()->setSelected(selectArray_.contains(number));
    return cell;
}

double SMSViewController::heightForRow(ui::TableView*, const ui::IndexPath&) {
    return 55;
}

QStringList SMSViewController::sectionIndexTitles(ui::TableView*) {
    QStringList titles;
    // One index title per character of indexTitle_, which means one per section.
    for (const QChar letter : indexTitle_)
        titles << QString(letter);
    return titles;
}

int SMSViewController::sectionForSectionIndexTitle(ui::TableView*, const QString& title, int) {
    // Shows the touched letter in the overlay. Any pending hide is cancelled and a new one set for
    // 3 seconds, so the overlay stays up while the user keeps scrolling the index.
    indexLabel_->setText(title);
    indexLabel_->setHidden(false);
    indexLabel_->raise();
    platform::Scheduler& scheduler = platform::Scheduler::shared();
    scheduler.cancel(hideIndex_);
    hideIndex_ = scheduler.after(3000, this, [this] { hideIndexLabel(); });
    // The character position in indexTitle_ equals the section number because each section adds
    // one character. A title not found gives -1.
    return int(indexTitle_.indexOf(title));
}

void SMSViewController::didSelectRow(ui::TableView* table, const ui::IndexPath& ip) {
    table->deselectRow(ip, true);
    // Tapping a row works like tapping its button. No cell comes back for a row that is not on
    // screen.
    if (auto* cell = qobject_cast<ContactPersonCell*>(table->cellForRow(ip)))
        selectButtonAction(cell->selectBtn());
}

QString SMSViewController::numberOfButton(const ui::Button* button) const {
    // Climbs the button's parents to its cell, then maps the cell's index path to a number. It
    // returns a null string when there is no cell or the cell is not in the table, and
    // selectButtonAction ignores that case.
    for (QObject* up = button->parent(); up; up = up->parent()) {
        if (auto* cell = qobject_cast<ContactPersonCell*>(up)) {
            const std::optional<ui::IndexPath> ip = contactView_->indexPathForCell(cell);
            if (!ip)
                return {};
            return contactsPhone_.value(ip->section).value(ip->row);
        }
    }
    return {};
}

void SMSViewController::selectButtonAction(ui::Button* sender) {
    const QString number = numberOfButton(sender);
    if (number.isNull())
        return;
    // The button and the list are toggled separately. removeOne drops only the first copy of a
    // number that appears more than once.
    sender->setSelected(!sender->isSelected());
    if (selectArray_.contains(number))
        selectArray_.removeOne(number);
    else
        selectArray_ << number;
    updateSenderTitle();
}

void SMSViewController::allSelectButtonAction(ui::Button* sender) {
    // The list is emptied first in both branches, so "cancel all" needs no further list work.
    selectArray_.clear();
    if (!selectflag_) {
        selectflag_ = true;
        sender->setTitle(QStringLiteral("取消全选"));
        // Every number in every section is added, not just the visible ones. Cells on screen are
        // marked directly, and the others pick up the state in cellForRow. For example, sections
        // of 2, 1 and 4 numbers make the title "(7)".
        for (int section = 0; section < contactsPhone_.size(); ++section) {
            qCInfo(lcSms, "count:%d", section);
            const QStringList& numbers = contactsPhone_.at(section);
            for (int row = 0; row < numbers.size(); ++row) {
                if (auto* cell = qobject_cast<ContactPersonCell*>(
                        contactView_->cellForRow(ui::IndexPath{section, row})))
                    cell->selectBtn()->setSelected(true);
                selectArray_ << numbers.at(row);
            }
        }
    } else {
        sender->setTitle(QStringLiteral("全选"));
        // The list is already empty, so after unmarking the visible cells the reload redraws the
        // rest as unselected.
        for (ui::TableViewCell* cell : contactView_->visibleCells()) {
            if (auto* person = qobject_cast<ContactPersonCell*>(cell))
                person->selectBtn()->setSelected(false);
        }
        contactView_->reloadData();
        selectflag_ = false;
    }
    updateSenderTitle();
}

void SMSViewController::updateSenderTitle() {
    // With no numbers selected, the plain invite title returns; otherwise the count is shown in
    // brackets.
    senderButton_->setTitle(
        selectArray_.isEmpty() ? kInvite : QStringLiteral("短信邀请(%1)").arg(selectArray_.size()));
}

void SMSViewController::senderButtonAction(ui::Button*) {
    showSMSPicker();
}

void SMSViewController::showSMSPicker() {
    const ui::MessageComposer& composer = ui::MessageComposer::shared();
    // If the composer cannot be shown at all, nothing happens. If it cannot send text, an alert
    // says so instead.
    if (!composer.isAvailable())
        return;
    if (!composer.canSendText()) {
        showAlertViewWithCompleteBlock(new ui::AlertView(QString(),
                                                         QStringLiteral("设备不支持短信功能"),
                                                         QStringLiteral("确定"), {}),
                                       nullptr);
        return;
    }
    displaySMSComposerSheet();
}

QString SMSViewController::smsBody() {
    const QString link =
        platform::Deployment::shared().string(QStringLiteral("AppDelegate.shortLinkBase")) +
        QStringLiteral("/zl");
    // Static. It embeds the same short link as the hub's share text.
    return QStringLiteral(
               "【ZOdu】亲，我在ZOdu送了你60分钟通话时长，国际/国内漫游全免费，手机座机随便"
               "打哦，下载应用填手机号就能用，") +
           link + QStringLiteral(" 打电话，不花钱！");
}

void SMSViewController::displaySMSComposerSheet() {
    // The result callback can come after this controller is gone. The QPointer then reads null and
    // the result is dropped.
    QPointer<SMSViewController> self = this;
    ui::MessageComposer::shared().present(this, selectArray_, smsBody(),
                                          [self](ui::MessageComposer::Result result) {
                                              if (self)
                                                  self->messageComposeFinished(result);
                                          });
}

void SMSViewController::messageComposeFinished(ui::MessageComposer::Result result) {
    switch (result) {
    case ui::MessageComposer::Result::Failed:
        qCInfo(lcSms) << "MessageComposeResultFailed";
        break;
    case ui::MessageComposer::Result::Sent:
        qCInfo(lcSms) << "MessageComposeResultSent";
        // Only a sent message asks for the sharing credit. Failed and cancelled messages are just
        // logged.
        shareRequest();
        break;
    case ui::MessageComposer::Result::Cancelled:
        qCInfo(lcSms) << "MessageComposeResultCancelled";
        break;
    }
    // Whatever the result, the all-select button leaves the bar, the composer is dismissed, and
    // the screen pops 500 ms later.
    if (allSelectButton_)
        allSelectButton_->removeFromSuperview();
    if (presentedViewController())
        dismiss(true);
    platform::Scheduler::shared().after(500, this, [this] { back(); });
}

void SMSViewController::shareRequest() {
    // The request is fired with its fixed name, and its reply is not read here.
    std::make_shared<HTTPRequest>(QStringLiteral("ios_share_sms_friends"))->sendRequest();
}

void SMSViewController::back() {
    // Pops without animation, and only when a navigation controller is present.
    if (ui::NavigationController* nav = navigationController())
        nav->pop(false);
}
