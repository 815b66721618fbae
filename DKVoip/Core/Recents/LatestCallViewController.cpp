// SPDX-License-Identifier: GPL-3.0-or-later
// Life cycle, the call list and the search rows, taps, detail buttons, swipe deletion,
// scrolling and copy and paste of the number.
#include "DKVoip/Core/Recents/LatestCallViewController.h"

#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Core/Common/PushHidingTabBar.h"
#include "DKVoip/Core/Common/View/CallRunPlace.h"
#include "DKVoip/Core/Common/View/LatestCallCell.h"
#include "DKVoip/Core/Contacts/DetailContactViewController.h"
#include "DKVoip/Core/Recents/NumberPaste.h"
#include "DKVoip/Core/Recents/SearchRowText.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/AppServices/AppServices.h"
#include "DKVoip/Public/Database/DKDatabase.h"
#include "DKVoip/Public/SearchCore/SearchCoreManager.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/EditMenu.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableViewCell.h"

namespace {

// Call-history rows use LatestCallCell under "CellOne"; search rows use the subtitle cell from
// makeContactCell.
const QString kCallCell = QStringLiteral("CellOne");
const QString kContactCell = QStringLiteral("ContactCell");
// The detail button's tag marks the mode that built it: addDetailButton skips a cell already
// holding the tag, and checkButtonTapped picks the analytics label from it.
constexpr int kListDetailTag = 102;
constexpr int kSearchDetailTag = 101;
constexpr double kRowHeight = 60;
// Alpha 51 of 255, about a fifth opaque black.
const QColor kSelected(0, 0, 0, 51);

void report(const char* name, const char* label) {
    platform::Analytics::shared().event(QString::fromLatin1(name), QString::fromLatin1(label));
}

// A call record for dialling a number: only the address and the current clock time in ms are set.
ZLCall newCall(const QString& number) {
    ZLCall call;
    call.address = number;
    call.date = quint64(platform::Clock::shared().nowMs());
    return call;
}

// Looks the record id up in the contact manager's dictionary; an id it lacks, such as the -1
// fallback of accessoryButtonTapped, gives nullopt.
std::optional<ZLContact> contactFor(int recordId) {
    const auto& contacts = ContactManager::sharedContactManager().contactDic();
    const auto it = contacts.constFind(recordId);
    if (it == contacts.cend())
        return std::nullopt;
    return *it;
}

// White text on a transparent background, so the table's background picture shows through search
// rows.
ui::TableViewCell* makeContactCell() {
    auto* cell = new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, kContactCell);
    cell->setBackgroundColor(Qt::transparent);
    cell->setSelectedBackgroundColor(kSelected);
    cell->textLabel()->setTextColor(Qt::white);
    cell->detailTextLabel()->setTextColor(Qt::white);
    return cell;
}

} // namespace

// true calls Notselected, false Canselected; without an app object nothing happens.
void LatestCallViewController::lockTabBar(bool locked) {
    if (AppServices* app = uApp())
        locked ? app->Notselected() : app->Canselected();
}

bool LatestCallViewController::userPayShown() {
    return platform::UserDefaults::shared().boolForKey(QStringLiteral("kIsShowUserPay"));
}

// The repeat reads inputStr_, writes through resetNumberLabel, and hides the no-result tip when it
// finds the number empty.
LatestCallViewController::LatestCallViewController(QObject* parent)
    : ui::ViewController(parent),
      deleteRepeat_([this] { return inputStr_; }, [this](const QString& n) { resetNumberLabel(n); },
                    [this] {
                        if (noSearchCallsView_)
                            noSearchCallsView_->hide();
                    }) {
    // Observed for the controller's whole life, unlike the names handled in observeWhileShown.
    platform::NotificationCenter::shared().addObserver(
        QStringLiteral("CallViewDismissView"), this,
        [this](const platform::Notification&) { callViewDismissView(); });
}

LatestCallViewController::~LatestCallViewController() {
    platform::NotificationCenter::shared().removeObserver(this);
    // Pending pad steps and the post-call fetch are cancelled so no scheduled callback runs after
    // destruction.
    cancelPadSteps();
    if (fetchAfterCall_)
        platform::Scheduler::shared().cancel(fetchAfterCall_);
    // Drops the long-press recognizer on the navigation bar before the other views go.
    recognizer_.reset();
    // These live on the navigation bar and the tab-bar controller's view, not on this screen.
    delete clearBtn_.data();
    delete keyboard_.data();
    delete keyboardBar_.data();
    delete detailView_.data();
    delete dayView_.data();
}

void LatestCallViewController::viewDidLoad() {
    ui::View* root = view();
    setnavigationBarBackground();

    // The clock label becomes the navigation title view and starts running.
    title_ = new TitleClock(root);
    navigationItem().titleView = title_->label();
    title_->start();

    // Made on the root view, then moved onto the navigation bar when there is a navigation
    // controller; hidden until a number is typed.
    clearBtn_ = new ui::Button(QRectF(279, 0, 44, 44), root);
    clearBtn_->setImage(ui::Images::named("clear"));
    connect(clearBtn_, &ui::Button::touchUpInside, this, &LatestCallViewController::inputClear);
    if (ui::NavigationController* nav = navigationController())
        nav->navigationBar()->addSubview(clearBtn_);
    clearBtn_->hide();

    // Loads the call runs before the table exists; allCallData then returns before reloading,
    // since tableview_ is still null.
    allCallData();

    const double height = ui::screenSize().height();
    tableview_ = new ui::TableView(QRectF(0, 0, 320, height), ui::TableView::Style::Plain, root);
    tableview_->setSeparatorStyle(ui::TableView::SeparatorStyle::SingleLine);
    tableview_->setSeparatorColor(QColor(255, 255, 255, 204));
    tableview_->setBackgroundColor(Qt::transparent);
    tableview_->setTableFooterView(new ui::View(QRectF(0, 0, 320, 0)));
    tableview_->registerCell(kCallCell, [] { return new LatestCallCell(kCallCell); });
    tableview_->registerCell(kContactCell, [] { return makeContactCell(); });
    auto* background = new ui::ImageView(QRectF(QPointF(0, 0), ui::screenSize()));
    background->setImage(
        ui::Images::named(ui::screen() == ui::Screen::Short ? "home_bg_i4" : "home_bg_i5"));
    tableview_->setBackgroundView(background);

    // The kIsShowUserPay default decides both the minutes header with its fetch and where the
    // empty-list tip sits.
    const bool pay = userPayShown();
    if (pay) {
        makeHeader();
        changeTime();
    }

    const double tableHeight = tableview_->frame().height();
    noCallsView_ = new DKTipsView(QRectF(0, 0, 320, 120), 0);
    // At 0.6 of the table height with the header, 0.35 without: 340.8 or 198.8 for a 568-high
    // table.
    noCallsView_->setCenter(QPointF(160, tableHeight * (pay ? 0.6 : 0.35)));
    noCallsView_->hide();
    tableview_->addSubview(noCallsView_);
    noSearchCallsView_ = new DKTipsView(QRectF(0, 0, 320, 120), 3);
    // y is half of what the pad (266) and its bar (64) leave above them; for a 568-high table,
    // (568 - 266 - 64) / 2 = 119.
    noSearchCallsView_->setCenter(QPointF(290, (tableHeight - 266 - 64) / 2));
    noSearchCallsView_->hide();
    tableview_->addSubview(noSearchCallsView_);

    tableview_->setDataSource(this, this);
    tableview_->setDelegate(this, this);

    // postTime is observed from load onwards and never removed in viewWillDisappear.
    platform::NotificationCenter::shared().addObserver(
        QStringLiteral("postTime"), this,
        [this](const platform::Notification& n) { callTime(n.object.toString()); });

    // The gift pop-up covers the whole screen on the overlay host and starts hidden.
    dayView_ = new EverydayGiveView(QRectF(QPointF(0, 0), ui::screenSize()), overlayHost());
    dayView_->setDelegate(this, this);
    dayView_->hide();
}

// The tab-bar controller's view holds the pad, its bar and the pop-ups; a screen shown on
// its own uses its own view.
ui::View* LatestCallViewController::overlayHost() {
    if (ui::TabBarController* tabs = tabBarController())
        return tabs->view();
    return view();
}

void LatestCallViewController::observeWhileShown() {
    auto& center = platform::NotificationCenter::shared();
    // Each registration first removes this controller's observer of the same name, so repeated
    // appearances never add a handler twice.
    const auto observe = [this, &center](const char* name, std::function<void()> handler) {
        const QString key = QString::fromLatin1(name);
        center.removeObserver(this, key);
        center.addObserver(
            key, this,
            [handler = std::move(handler)](const platform::Notification&) { handler(); });
    };
    // These three are registered once and kept after the screen disappears; the other three are
    // re-added on each appearance and removed in viewWillDisappear.
    if (!observingAlways_) {
        observingAlways_ = true;
        observe("firstTimeLogin", [this] { firstTimeLogin(); });
        observe("kSwitchGet", [this] { onSwitchGet(); });
        observe("ChargeStateNotification", [this] { ChargeStateNotification(); });
    }
    observe("Show Keyboard", [this] { handleKeyboardShow(); });
    observe("Hide keyboard", [this] { handleKeyboardHide(); });
    observe("ABAddressBookGet", [this] { ABAddressBookGetDataHandle(); });
}

void LatestCallViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    observeWhileShown();
    if (titleLabel())
        titleLabel()->show();
    if (clearBtn_)
        clearBtn_->show();
    // didScroll locks the tab bar only while isFirst_ is true; here it is reset until the next
    // deceleration ends.
    isFirst_ = false;
    lockTabBar(false);
    // The list is reloaded only when no number is typed, so search results stay as they were.
    if (inputStr_.isEmpty()) {
        if (clearBtn_)
            clearBtn_->hide();
        setnavigationBarBackground();
        allCallData();
    }
    // Only a non-animated appearance posts "post".
    if (!animated)
        platform::NotificationCenter::shared().post(QStringLiteral("post"));
}

void LatestCallViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (titleLabel())
        titleLabel()->hide();
    if (clearBtn_)
        clearBtn_->hide();
    // The pad and its bar are put away, so they do not stay over the next screen.
    handleKeyboardHide();
    auto& center = platform::NotificationCenter::shared();
    for (const char* name : {"Show Keyboard", "Hide keyboard", "ABAddressBookGet"})
        center.removeObserver(this, QString::fromLatin1(name));
}

void LatestCallViewController::setnavigationBarBackground() {
    if (ui::NavigationController* nav = navigationController()) {
        nav->navigationBar()->setBackgroundImage(ui::Images::named("navigationBar_64pts"));
        nav->navigationBar()->setTranslucent(true);
    }
}

void LatestCallViewController::setSubNavigationBarBackground() {
    if (ui::NavigationController* nav = navigationController()) {
        nav->navigationBar()->setBackgroundImage(ui::Images::named("navigationBar_sub_64pts"));
        nav->navigationBar()->setTranslucent(true);
    }
}

void LatestCallViewController::allCallData() {
    // The scroll place is taken before the reload and restored after it only when the list is
    // showing; search mode shows other rows, so no place is kept.
    const bool listShown = tableview_ && inputStr_.isEmpty();
    const CallRunPlace place =
        listShown ? CallRunPlace::of(*tableview_, dataArray_) : CallRunPlace();
    // Reloads the runs from the database; each entry of dataArray_ is a run of calls, whose first
    // call stands for the row.
    callPages_.refresh(DKDatabase::sharedDKDatabase());
    dataArray_ = callPages_.runs();
    if (!tableview_)
        return;
    tableview_->reloadData();
    if (listShown)
        place.restore(*tableview_, dataArray_);
}

void LatestCallViewController::showDialViewWith(const QString& name, const QString& number,
                                                const ZLCall& record) {
    CallViewController::open(this, number, name, record);
}

// No number any more: the clear button goes, the list's bar background, title and header
// come back.
void LatestCallViewController::showListChrome(bool hideNoResult) {
    if (clearBtn_)
        clearBtn_->hide();
    if (hideNoResult && noSearchCallsView_)
        noSearchCallsView_->hide();
    setnavigationBarBackground();
    if (title_)
        title_->restore();
    restoreTableHeader();
}

void LatestCallViewController::leaveSearchMode() {
    // Set to "", not a null string.
    inputStr_ = QStringLiteral("");
    showListChrome(true);
    if (tableview_)
        tableview_->reloadData();
}

void LatestCallViewController::inputClear() {
    report("Dial", "clearNum");
    leaveSearchMode();
}

void LatestCallViewController::callViewDismissView() {
    // With no view yet only the string is cleared; the chrome is built with the view.
    if (isViewLoaded())
        leaveSearchMode();
    else
        inputStr_ = QStringLiteral("");
}

void LatestCallViewController::ABAddressBookGetDataHandle() {
    // Queued, so the clear and the reload run after the notification's handler has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            inputClear();
            allCallData();
        },
        Qt::QueuedConnection);
}

// While a number is typed the minutes header is taken off the table and kept here.
void LatestCallViewController::removeTableHeader() {
    if (!tableview_ || !tableview_->tableHeaderView())
        return;
    // The header is taken out of the table and held in detachedHeader_ while a number is typed.
    detachedHeader_ = tableview_->takeTableHeaderView();
}

void LatestCallViewController::restoreTableHeader() {
    // Nothing happens when no header was made (hasHeaderView_ false) or the header view is gone.
    if (!tableview_ || !hasHeaderView_ || !heaerdView_)
        return;
    // release() lets go of the held header without deleting it, before heaerdView_ is set as the
    // header again.
    if (detachedHeader_)
        detachedHeader_.release();
    tableview_->setTableHeaderView(heaerdView_);
}

int LatestCallViewController::numberOfRows(ui::TableView*, int) {
    // Row counting also shows or hides the tips: in list mode noCallsView_ shows when there are no
    // runs; in search mode noSearchCallsView_ shows and is raised above the rows when both match
    // lists are empty.
    if (inputStr_.isEmpty()) {
        if (noCallsView_)
            noCallsView_->setVisible(dataArray_.isEmpty());
        return int(dataArray_.size());
    }
    // Name matches plus number matches, e.g. 2 names and 3 numbers give 5 rows.
    const int count = int(searchByName_.size() + searchByPhone_.size());
    if (noSearchCallsView_) {
        noSearchCallsView_->setVisible(count == 0);
        if (count == 0)
            noSearchCallsView_->raise();
    }
    return count;
}

double LatestCallViewController::heightForRow(ui::TableView*, const ui::IndexPath&) {
    return kRowHeight;
}

ui::TableViewCell* LatestCallViewController::cellForRow(ui::TableView* table,
                                                        const ui::IndexPath& ip) {
    if (inputStr_.isEmpty()) {
        // Reaching the last row (row 39 of 40 runs gives 40 >= 40) asks for more runs; the
        // callback takes the grown runs and reloads.
        if (ip.row + 1 >= dataArray_.size())
            callPages_.readMoreLater(this, [this] {
                dataArray_ = callPages_.runs();
                if (tableview_)
                    tableview_->reloadData();
            });
        auto* cell = static_cast<LatestCallCell*>(table->dequeueReusableCell(kCallCell));
        cell->showRun(dataArray_.value(ip.row));
        cell->setAccessoryType(ui::TableViewCell::Accessory::None);
        // The cell's own detail button is hidden; the tagged button added below is used instead.
        cell->detailBtn->hide();
        addDetailButton(cell, kListDetailTag);
        return cell;
    }
    ui::TableViewCell* cell = table->dequeueReusableCell(kContactCell);
    cell->setAccessoryType(ui::TableViewCell::Accessory::None);
    fillSearchRow(cell, ip.row);
    addDetailButton(cell, kSearchDetailTag);
    return cell;
}

// Name matches first, then number matches; an id the model no longer has gives empty texts.
void LatestCallViewController::fillSearchRow(ui::TableViewCell* cell, int row) {
    SearchCoreManager& search = SearchCoreManager::share();
    // Rows below the name count are name matches; the rest index the number matches, e.g. with 2
    // names row 3 is searchByPhone_[1].
    if (row < searchByName_.size()) {
        const int id = searchByName_.at(row);
        QString pinyin;
        QList<int> positions;
        search.GetPinYin(id, pinyin, positions);
        const std::optional<ZLContact> contact = contactFor(id);
        if (!contact) {
            cell->textLabel()->setText(QString());
            cell->detailTextLabel()->setText(QString());
            return;
        }
        const RowText text = SearchRowText::nameRow(contact->name, pinyin, positions);
        cell->textLabel()->setAttributedText(text.text, text.runs);
        // The first number of the contact, or "" when it has none.
        cell->detailTextLabel()->setText(contact->phoneArray.value(0, QStringLiteral("")));
        return;
    }
    // value() gives id 0 for a row past both lists.
    const int id = searchByPhone_.value(row - searchByName_.size());
    QStringList phones;
    QList<QList<int>> positions;
    search.GetPhoneNum(id, phones, positions);
    const QString number = phones.value(0);
    const std::optional<ZLContact> contact = contactFor(id);
    // Without a contact the row's name is empty.
    const QString name = contact ? contact->nameOr(number) : QString();
    cell->textLabel()->setText(name);
    const RowText detail = SearchRowText::phoneDetail(number, inputStr_);
    cell->detailTextLabel()->setAttributedText(detail.text, detail.runs);
}

void LatestCallViewController::addDetailButton(ui::TableViewCell* cell, int tag) {
    // Reused cells keep their button, so a cell already holding the tag gets no second one.
    if (cell->contentView()->viewWithTag(tag))
        return;
    // A 60 × 60 button at x 260 covers the right end of the 60-high row.
    auto* button = new ui::Button(QRectF(260, 0, 60, 60), cell->contentView());
    button->setTag(tag);
    button->setBackgroundColor(Qt::transparent);
    button->setImage(ui::Images::named("detailIndicator"));
    button->setImage(ui::Images::named("detailIndicator_press"), ui::Button::Highlighted);
    connect(button, &ui::Button::touchUpInside, this,
            [this, button] { checkButtonTapped(button); });
}

void LatestCallViewController::didSelectRow(ui::TableView* table, const ui::IndexPath& ip) {
    table->deselectRow(ip, true);
    // Unknown minutes are fetched again, but the tap still dials, as the dial key does.
    if (strMinute_.isNull())
        changeTime();
    if (inputStr_.isEmpty()) {
        if (ip.row < 0 || ip.row >= dataArray_.size())
            return;
        report("recentCalls", "dialContacts");
        // The run's first call is dialled again, with its date set to now.
        ZLCall record = dataArray_.at(ip.row).first();
        record.date = quint64(platform::Clock::shared().nowMs());
        auto* cell = qobject_cast<LatestCallCell*>(table->cellForRow(ip));
        // The name comes from the cell when the row is on screen, otherwise the number stands in.
        const QString name = cell ? cell->nameLabel->text() : record.address;
        showDialViewWith(name, record.address, record);
        return;
    }
    if (ip.row < searchByName_.size()) {
        const std::optional<ZLContact> contact = contactFor(searchByName_.at(ip.row));
        if (!contact)
            return;
        // A contact with exactly one number is dialled at once; none or several push the detail
        // screen instead.
        if (contact->phoneArray.size() == 1) {
            const QString number = contact->phoneArray.first();
            showDialViewWith(contact->name, number, newCall(number));
            return;
        }
        report("Dial", "clickContacts");
        pushDetail(*contact);
        return;
    }
    const int id = searchByPhone_.value(ip.row - searchByName_.size());
    const std::optional<ZLContact> contact = contactFor(id);
    QStringList phones;
    QList<QList<int>> positions;
    SearchCoreManager::share().GetPhoneNum(id, phones, positions);
    // No dial when the contact is gone or the search gives no number.
    if (!contact || phones.isEmpty())
        return;
    report("Dial", "dialContacts");
    showDialViewWith(contact->name, phones.first(), newCall(phones.first()));
}

void LatestCallViewController::checkButtonTapped(ui::Button* button) {
    if (!button || !tableview_)
        return;
    if (button->tag() == kListDetailTag)
        report("recentCalls", "contactsDetail");
    else
        report("Dial", "contactsDetail");
    // The button holds no index, so its centre mapped into the table finds the row; a point on no
    // row does nothing.
    const QPoint at = button->mapTo(tableview_.data(), button->rect().center());
    if (const std::optional<ui::IndexPath> ip = tableview_->indexPathForRowAtPoint(at))
        accessoryButtonTapped(tableview_, *ip);
}

void LatestCallViewController::accessoryButtonTapped(ui::TableView*, const ui::IndexPath& ip) {
    if (!inputStr_.isEmpty()) {
        // A row past both lists gives -1, which contactFor finds no contact for, so nothing is
        // pushed.
        const int id = ip.row < searchByName_.size()
                           ? searchByName_.at(ip.row)
                           : searchByPhone_.value(ip.row - searchByName_.size(), -1);
        if (const std::optional<ZLContact> contact = contactFor(id))
            pushDetail(*contact);
        return;
    }
    if (ip.row < 0 || ip.row >= dataArray_.size())
        return;
    const QString number = dataArray_.at(ip.row).first().address;
    // A number owned by a known contact opens that contact; otherwise a one-number contact named
    // by the number is shown.
    const auto& owners = ContactManager::sharedContactManager().contactPhoneDic();
    const auto owner = owners.constFind(number);
    if (owner != owners.cend()) {
        pushDetail(*owner);
        return;
    }
    ZLContact alone;
    alone.name = number;
    alone.phoneArray = QStringList{number};
    pushDetail(alone);
}

void LatestCallViewController::pushDetail(const ZLContact& contact) {
    auto detail = std::make_unique<DetailContactViewController>();
    detail->setDetailContact(contact);
    // The detail screen is handed over to pushHidingTabBar.
    pushHidingTabBar(*this, std::move(detail));
}

bool LatestCallViewController::canEditRow(ui::TableView*, const ui::IndexPath&) {
    // Swipe deletion only in list mode, never on search rows.
    return inputStr_.isEmpty();
}

void LatestCallViewController::commitDelete(ui::TableView*, const ui::IndexPath& ip) {
    report("recentCalls", "delContacts");
    if (ip.row < 0 || ip.row >= dataArray_.size())
        return;
    DKDatabase& store = DKDatabase::sharedDKDatabase();
    // Every call of the run is removed, then the list is reloaded with its scroll place kept.
    for (const ZLCall& call : dataArray_.at(ip.row))
        store.removeZLCall(call);
    allCallData();
}

void LatestCallViewController::willBeginDragging(ui::TableView*) {
    // Queued, so the pad is hidden after the drag-start callback has returned.
    QMetaObject::invokeMethod(
        this, [this] { keyboardHideAndKeyboardBarHide(); }, Qt::QueuedConnection);
}

void LatestCallViewController::didScroll(ui::TableView*) {
    // The lock applies only after a deceleration has ended since the screen appeared; ending a
    // drag or a deceleration unlocks it.
    if (isFirst_)
        lockTabBar(true);
}

void LatestCallViewController::willEndDragging(ui::TableView*, const QPointF&) {
    lockTabBar(false);
}

void LatestCallViewController::didEndDecelerating(ui::TableView*) {
    isFirst_ = true;
    lockTabBar(false);
}

void LatestCallViewController::addLongTap() {
    ui::NavigationController* nav = navigationController();
    // At most one recognizer: a second call while one exists does nothing.
    if (!nav || recognizer_)
        return;
    recognizer_ = std::make_unique<ui::LongPressRecognizer>(
        nav->navigationBar(), 500, [this](ui::GestureRecognizer&) { showMenu(); });
}

void LatestCallViewController::removeLongTap() {
    recognizer_.reset();
}

void LatestCallViewController::showMenu() {
    ui::NavigationController* nav = navigationController();
    if (!nav)
        return;
    // It points at the typed number in the title, clear of it.
    const ui::Label* title = titleLabel();
    // Without a title the menu points at a 1 × 1 rect at (160, 40) in the navigation view.
    const QRectF number = title ? QRectF(title->mapTo(nav->view(), QPoint(0, 0)), title->size())
                                : QRectF(160, 40, 1, 1);
    ui::EditMenu::show(nav->view(), number,
                       {{QStringLiteral("拷贝"), [this] { copy(); }},
                        {QStringLiteral("粘贴"), [this] { paste(); }}});
}

void LatestCallViewController::copy() {
    if (titleLabel())
        ui::Pasteboard::setText(titleLabel()->text());
}

// The pasteboard is only read: a refused paste leaves the user's clipboard as it was.
void LatestCallViewController::paste() {
    // A null result means the pasted text was refused and nothing changes; otherwise the whole
    // number is replaced before upInsederKeyboard runs.
    const QString number = NumberPaste::numberFrom(ui::Pasteboard::text());
    if (number.isNull())
        return;
    inputStr_ = number;
    upInsederKeyboard();
}
