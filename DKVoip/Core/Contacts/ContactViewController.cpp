// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Contacts/ContactViewController.h"

#include "DKVoip/Core/Common/View/DKTipsView.h"
#include "DKVoip/Core/Contacts/DetailContactViewController.h"
#include "DKVoip/Core/Contacts/TitleLabel.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "DKVoip/Public/SearchCore/SearchCoreManager.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"

namespace {

// Index letters in side index order; sectionForSectionIndexTitle returns a title's place in this
// string, so "A" gives 0, "#" gives 26 and a title not in it gives -1.
const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ#");
const QString kContactCell = QStringLiteral("ContactCell");
const QString kResultCell = QStringLiteral("ContactResultCell");
// White separators at alpha 204 of 255, that is 0.8, used by both the list and the results table.
const QColor kSeparator(255, 255, 255, 204);
constexpr double kRowHeight = 60;
constexpr double kHeaderHeight = 25;
// The big index letter hides this many milliseconds after the last touch on the side index.
constexpr qint64 kIndexLabelMs = 3000;

ContactManager& model() {
    return ContactManager::sharedContactManager();
}

// Also false while the model has no address book, so the not-authorized tip shows until one exists
// with access granted.
bool accessAuthorized() {
    const platform::AddressBook* book = model().addressBook();
    return book && book->authorizationStatus() == platform::AuthorizationStatus::Authorized;
}

// The contact for a record id; an empty one (blank row, nothing to open) when it is gone.
std::optional<ZLContact> contactFor(int recordId) {
    // Looked up in the model on each call, so a contact removed after its row was built yields
    // nullopt and didSelectRow opens nothing.
    const auto& contacts = model().contactDic();
    const auto it = contacts.constFind(recordId);
    if (it == contacts.cend())
        return std::nullopt;
    return *it;
}

// Clear, white 16 pt text, selection in black at alpha 0.2.
ui::TableViewCell* makeContactCell(const QString& identifier) {
    // Both tables register this factory under their own identifier, so list rows and result rows
    // look alike but are reused separately.
    auto* cell = new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, identifier);
    cell->setBackgroundColor(Qt::transparent);
    cell->textLabel()->setFont(ui::systemFont(16));
    cell->textLabel()->setTextColor(Qt::white);
    cell->setSelectedBackgroundColor(QColor(0, 0, 0, 51));
    return cell;
}

ui::View* makeBackground() {
    // The tall screen gets its own picture; the view covers the whole screen from the origin.
    const bool tall = ui::screen() == ui::Screen::Tall;
    auto* background = new ui::ImageView(QRectF(QPointF(0, 0), ui::screenSize()));
    background->setImage(ui::Images::named(tall ? "home_bg_i5" : "home_bg_i4"));
    return background;
}

QColor red() {
    return QColor(255, 0, 0);
}

} // namespace

// All views are built in viewDidLoad, so every view pointer stays null until it runs.
ContactViewController::ContactViewController(QObject* parent) : ui::ViewController(parent) {}

ContactViewController::~ContactViewController() {
    // Removed first because the notice callback captures this and must not run on a destroyed
    // screen.
    platform::NotificationCenter::shared().removeObserver(this);
    // A pending hide of the index letter also captures this; a zero handle means none is pending.
    if (indexHide_)
        platform::Scheduler::shared().cancel(indexHide_);
    // The overlays may sit in views this screen does not own.
    delete indexLabel_.data();
    // Deleting through QPointer does nothing when the view is already gone, since data() is then
    // null.
    delete noResultView_.data();
}

void ContactViewController::viewDidLoad() {
    ui::View* root = view();
    root->setBackgroundColor(Qt::white);
    setNavigationBarBackground();
    navigationItem().titleView = makeTitleLabel(QStringLiteral("联系人"));

    // Makes AllContactsArrived reach this screen when the model finishes loading.
    model().setContactManagerDelegate(this);
    // The model has one delegate slot, which another screen may take; its rebuild notice
    // keeps this list fresh regardless.
    platform::NotificationCenter::shared().addObserver(QStringLiteral("ABAddressBookGet"), this,
                                                       [this](const platform::Notification&) {
                                                           // The QPointer check covers a notice that arrives
                                                           // after the table was destroyed.
                                                           if (contactTableView_)
                                                               contactTableView_->reloadData();
                                                       });

    const QSizeF screen = ui::screenSize();
    // A fixed 320 point width over the full screen height. This screen serves both this table and
    // the results table, and isResults tells them apart.
    contactTableView_ =
        new ui::TableView(QRectF(0, 0, 320, screen.height()), ui::TableView::Style::Plain, root);
    contactTableView_->setDataSource(this, this);
    contactTableView_->setDelegate(this, this);
    contactTableView_->setSeparatorStyle(ui::TableView::SeparatorStyle::SingleLine);
    contactTableView_->setSeparatorColor(kSeparator);
    contactTableView_->setBackgroundColor(Qt::transparent);
    contactTableView_->setSectionIndexColor(Qt::white);
    contactTableView_->registerCell(kContactCell, [] { return makeContactCell(kContactCell); });
    contactTableView_->setBackgroundView(makeBackground());

    // The no-contacts tip lies inside the table, centred at two fifths of the screen height (about
    // 227 points on a 568 point screen); numberOfSections shows or hides it.
    noContactsView_ = new DKTipsView(QRectF(0, 0, 320, 120), 1);
    noContactsView_->setCenter(QPointF(160, screen.height() * 2 / 5));
    noContactsView_->hide();
    contactTableView_->addSubview(noContactsView_);

    // As the table header, the search bar scrolls away with the list.
    contactSearchBar_ = new ui::SearchBar(QRectF(0, 0, 320, 44));
    styleSearchBar();
    contactTableView_->setTableHeaderView(contactSearchBar_);
    auto* footer = new ui::View(QRectF(0, 0, 320, 0));
    footer->setBackgroundColor(Qt::transparent);
    contactTableView_->setTableFooterView(footer);

    // The display controller's results table also takes its rows and selection from this screen,
    // filled from searchByName_ and searchByPhone_.
    searchDisplayC_ = new ui::SearchDisplayController(contactSearchBar_, this);
    searchDisplayC_->setDelegate(this, this);
    searchDisplayC_->setResultsDataSource(this, this);
    searchDisplayC_->setResultsDelegate(this, this);
    ui::TableView* results = searchDisplayC_->searchResultsTableView();
    results->setBackgroundColor(Qt::transparent);
    // The results lie over the list: the same picture keeps the list from showing through.
    results->setBackgroundView(makeBackground());
    results->setSeparatorColor(kSeparator);
    results->registerCell(kResultCell, [] { return makeContactCell(kResultCell); });
    // The Cancel button follows editing: shown on begin, hidden with animation on end, and tapping
    // it clears the query.
    connect(contactSearchBar_, &ui::SearchBar::beganEditing, this,
            &ContactViewController::beganEditing);
    connect(contactSearchBar_, &ui::SearchBar::endedEditing, this,
            [this] { contactSearchBar_->setShowsCancelButton(false, true); });
    connect(contactSearchBar_, &ui::SearchBar::cancelClicked, this,
            &ContactViewController::cancelSearch);

    // Last, because the overlays need both the root view and the results table.
    buildOverlays();
}

void ContactViewController::styleSearchBar() {
    ui::SearchBar* bar = contactSearchBar_;
    bar->setBackgroundColor(Qt::transparent);
    bar->setPlaceholder(QStringLiteral("搜索"));
    bar->setPlaceholderColor(Qt::white);
    bar->setSearchIcon(ui::Images::named("searchbar_white"));
    bar->setBarButtonTitleColor(Qt::white);
    bar->setFieldCornerRadius(13.5);
    ui::TextField* field = bar->textField();
    field->setTextColor(Qt::white);
    field->setBackgroundColor(Qt::transparent);
    field->setBackgroundPattern(ui::Images::named("searchbarbackground"));
}

void ContactViewController::buildOverlays() {
    ui::View* root = view();
    // A 64 point square in the middle of the root view, above the table, hidden until the side
    // index is touched.
    indexLabel_ = new ui::Label(QRectF(0, 0, 64, 64), root);
    indexLabel_->setCenter(root->bounds().center());
    indexLabel_->setBackgroundPattern(ui::Images::named("indexLabelBackground"));
    indexLabel_->setTextColor(Qt::white);
    indexLabel_->setTextAlignment(Qt::AlignHCenter);
    indexLabel_->setFont(ui::boldSystemFont(32));
    indexLabel_->hide();

    ui::TableView* results = searchDisplayC_->searchResultsTableView();
    // Lies in the results table 60 points below its top and shows only when a query finds nothing.
    noResultView_ = new ui::View(QRectF(0, 60, 320, 120), results);
    auto* picture = new ui::ImageView(ui::Images::named("searchbar_noresult"), noResultView_);
    // Centred at x 160, half the 320 width, top at the panel's top; the caption starts 8 points
    // below the picture.
    picture->setCenter(QPointF(160, picture->frame().height() / 2));
    auto* text = new ui::Label(QRectF(0, picture->frame().bottom() + 8, 320, 22), noResultView_);
    text->setText(QStringLiteral("无结果"));
    text->setTextColor(Qt::white);
    text->setFont(ui::systemFont(16));
    text->setTextAlignment(Qt::AlignHCenter);
    noResultView_->hide();
}

void ContactViewController::setNavigationBarBackground() {
    // Skipped when the screen is not yet in a navigation controller; viewWillAppear repeats it, so
    // the bar gets this look again on every return.
    if (ui::NavigationController* nav = navigationController()) {
        nav->navigationBar()->setBackgroundImage(ui::Images::named("navigationBar_64pts"));
        nav->navigationBar()->setTranslucent(true);
    }
}

void ContactViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setNavigationBarBackground();
    // Checked on each appearance, so a change in access made while the screen was hidden shows on
    // return.
    CheckContactsAuthorized();
}

void ContactViewController::CheckContactsAuthorized() {
    // Made once, on the first appearance, then only shown or hidden.
    if (!noAuthorizedView_) {
        // Placed as a 320 x 150 view centred at three sevenths of the height, but taller
        // below so that its three lines of advice are not cut off (subviews clip here).
        const double top = ui::screenSize().height() * 3 / 7 - 75;
        noAuthorizedView_ = new DKTipsView(QRectF(0, top, 320, 200), 2);
        noAuthorizedView_->hide();
        contactTableView_->addSubview(noAuthorizedView_);
    }
    if (!accessAuthorized()) {
        noAuthorizedView_->show();
        // Both tips use the same area, so without access the no-contacts tip is hidden. With
        // access its visibility is left to numberOfSections.
        noContactsView_->hide();
    } else {
        noAuthorizedView_->hide();
    }
}

// Reloads from the model rather than from `list`, so this path and the address book notice leave
// the table in the same state.
void ContactViewController::AllContactsArrived(ContactManager*, const QList<ZLContact>& list) {
    Q_UNUSED(list); // a reference is always present here
    // Bound to this screen: dropped when it is gone before the queue runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (contactTableView_)
                contactTableView_->reloadData();
        },
        Qt::QueuedConnection);
}

// Told apart by pointer; before viewDidLoad there is no display controller and every table counts
// as the list.
bool ContactViewController::isResults(const ui::TableView* table) const {
    return searchDisplayC_ && table == searchDisplayC_->searchResultsTableView();
}

int ContactViewController::numberOfSections(ui::TableView* table) {
    // Results form one flat section: name hits, then phone hits.
    if (isResults(table))
        return 1;
    // A side effect of every reload: with access, the no-contacts tip shows exactly when the model
    // holds no contacts.
    if (accessAuthorized() && noContactsView_)
        noContactsView_->setVisible(model().contactDic().isEmpty());
    // One section per entry of the model's section array, empty ones included; those get no header
    // and no index entry.
    return int(model().sectionArray().size());
}

int ContactViewController::numberOfRows(ui::TableView* table, int section) {
    // Name hits then phone hits, so 3 name hits and 2 phone hits make 5 rows.
    if (isResults(table))
        return int(searchByName_.size() + searchByPhone_.size());
    // A section's rows are the record ids, kept as strings, filed under its title in the section
    // dictionary.
    return int(model().sectionDict().value(model().sectionArray().value(section)).size());
}

double ContactViewController::heightForRow(ui::TableView*, const ui::IndexPath&) {
    return kRowHeight;
}

double ContactViewController::heightForHeader(ui::TableView* table, int section) {
    if (isResults(table))
        return 0;
    // Empty sections collapse to zero height, so only letters with contacts show a strip.
    return numberOfRows(table, section) > 0 ? kHeaderHeight : 0;
}

ui::View* ContactViewController::viewForHeader(ui::TableView* table, int section) {
    if (isResults(table) || numberOfRows(table, section) == 0)
        return nullptr;
    // A 300 point strip inset 10 points on each side of the 320 point row, white at alpha 0.2,
    // with the letter inset 10 more points.
    auto* header = new ui::View(QRectF(0, 0, 320, kHeaderHeight));
    auto* strip = new ui::View(QRectF(10, 0, 300, kHeaderHeight), header);
    strip->setBackgroundColor(QColor(255, 255, 255, 51));
    auto* letter = new ui::Label(QRectF(10, 0, 280, kHeaderHeight), strip);
    letter->setFont(ui::systemFont(15));
    letter->setTextColor(QColor::fromRgbF(0.215f, 0.215f, 0.215f));
    letter->setText(model().sectionArray().value(section));
    return header;
}

QStringList ContactViewController::sectionIndexTitles(ui::TableView* table) {
    QStringList titles;
    if (isResults(table))
        return titles;
    const auto& sections = model().sectionDict();
    // Keeps the section array's order and skips empty sections, matching the headers that are
    // shown.
    for (const QString& title : model().sectionArray())
        if (!sections.value(title).isEmpty())
            titles.append(title);
    return titles;
}

int ContactViewController::sectionForSectionIndexTitle(ui::TableView*, const QString& title, int) {
    indexLabel_->setText(title);
    indexLabel_->show();
    indexLabel_->raise();
    platform::Scheduler& scheduler = platform::Scheduler::shared();
    // The earlier timer is cancelled, so the letter hides 3 seconds after the last touch, not the
    // first.
    if (indexHide_)
        scheduler.cancel(indexHide_);
    indexHide_ = scheduler.after(kIndexLabelMs, this, [this] {
        // Cleared before hiding so the destructor does not cancel a timer that has already fired.
        indexHide_ = 0;
        if (indexLabel_)
            indexLabel_->hide();
    });
    // Returns the title's place in kLetters: "C" gives 2 and "#" gives 26.
    return int(kLetters.indexOf(title));
}

ui::TableViewCell* ContactViewController::cellForRow(ui::TableView* table,
                                                     const ui::IndexPath& ip) {
    if (isResults(table)) {
        ui::TableViewCell* cell = table->dequeueReusableCell(kResultCell);
        // The query is passed on so the fill methods can mark it in red.
        const QString text = contactSearchBar_->text();
        // Row r below the name hit count shows name hit r; with 3 name hits, row 4 shows phone hit
        // 1.
        if (ip.row < searchByName_.size())
            fillNameResult(cell, searchByName_.at(ip.row), text);
        else
            fillPhoneResult(cell, searchByPhone_.value(ip.row - searchByName_.size()), text);
        return cell;
    }
    ui::TableViewCell* cell = table->dequeueReusableCell(kContactCell);
    const QStringList ids = model().sectionDict().value(model().sectionArray().value(ip.section));
    fillContactCell(cell, ids.value(ip.row).toInt());
    return cell;
}

void ContactViewController::fillContactCell(ui::TableViewCell* cell, int recordId) const {
    // A missing record fills the row from an empty contact, leaving it blank.
    const ZLContact contact = contactFor(recordId).value_or(ZLContact{});
    QString text = contact.name;
    // A name of a single space marks a contact without one; the row then shows its first number
    // passed through ContactManager::changeString, or nothing when it has no number.
    if (text == QLatin1String(" "))
        text = contact.phoneArray.isEmpty() ? QString()
                                            : ContactManager::changeString(contact.phoneArray[0]);
    cell->textLabel()->setText(text);
    cell->detailTextLabel()->setText(QString());
}

void ContactViewController::fillNameResult(ui::TableViewCell* cell, int recordId,
                                           const QString& text) const {
    QString pinYin;
    QList<int> positions;
    // With an empty query no spelling is fetched, so `pinYin` and `positions` stay empty.
    if (!text.isEmpty())
        SearchCoreManager::share().GetPinYin(recordId, pinYin, positions);
    const ZLContact contact = contactFor(recordId).value_or(ZLContact{});
    const QString name = contact.name == QLatin1String(" ") ? pinYin : contact.name;
    // The row reads name, space, spelling: name "Li Lei" with spelling "lilei" gives "Li Lei
    // lilei".
    const QString shown = QStringLiteral("%1 %2").arg(name, pinYin);
    QList<ui::TextRun> runs;
    // A whole-query match in any case, anywhere in the row, wins: "lei" in "Li Lei lilei" is found
    // at 3 and those three characters turn red.
    const qsizetype at = text.isEmpty() ? -1 : shown.indexOf(text, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        runs.append({int(at), int(text.size()), red(), std::nullopt});
    } else {
        // Otherwise each position marks one letter in the spelling part, which starts after the
        // name and its space: with a 6 character name, position 0 becomes index 7. Indices outside
        // the row are dropped.
        for (const int p : std::as_const(positions)) {
            const int index = int(name.size()) + 1 + p;
            if (index >= 0 && index < shown.size())
                runs.append({index, 1, red(), std::nullopt});
        }
    }
    cell->textLabel()->setTextColor(Qt::white);
    cell->textLabel()->setAttributedText(shown, runs);
    cell->detailTextLabel()->setText(QString());
}

void ContactViewController::fillPhoneResult(ui::TableViewCell* cell, int recordId,
                                            const QString& text) const {
    QStringList phones;
    QList<QList<int>> positions;
    if (!text.isEmpty())
        SearchCoreManager::share().GetPhoneNum(recordId, phones, positions);
    // Only the first number returned is shown and searched.
    const QString number = phones.value(0);
    const ZLContact contact = contactFor(recordId).value_or(ZLContact{});
    cell->textLabel()->setTextColor(Qt::white);
    // A contact without a name shows its number as the title too.
    cell->textLabel()->setText(contact.name == QLatin1String(" ") ? number : contact.name);
    QList<ui::TextRun> runs;
    // Digits are matched case-sensitively as one contiguous run; with no match the number shows
    // uncoloured.
    const qsizetype at = text.isEmpty() ? -1 : number.indexOf(text, 0, Qt::CaseSensitive);
    if (at >= 0)
        runs.append({int(at), int(text.size()), red(), std::nullopt});
    cell->detailTextLabel()->setTextColor(Qt::white);
    cell->detailTextLabel()->setAttributedText(number, runs);
}

bool ContactViewController::shouldReloadForSearchString(ui::SearchDisplayController*,
                                                        const QString& text) {
    // Both hit lists are emptied before the search fills them, so nothing from the previous query
    // remains.
    searchByName_.clear();
    searchByPhone_.clear();
    SearchCoreManager::share().Search(text, nullptr, searchByName_, &searchByPhone_);
    ui::TableView* results = searchDisplayC_->searchResultsTableView();
    const bool none = searchByName_.isEmpty() && searchByPhone_.isEmpty();
    // With no hits scrolling stops and the no-results panel is raised above the empty rows.
    results->setScrollEnabled(!none);
    noResultView_->setVisible(none);
    if (none)
        noResultView_->raise();
    // Always true, so the results table reloads on every change to the query.
    return true;
}

void ContactViewController::didSelectRow(ui::TableView* table, const ui::IndexPath& ip) {
    table->deselectRow(ip, true);
    const bool fromResults = isResults(table);
    int recordId = 0;
    if (fromResults) {
        // The same row mapping as cellForRow: name hits first, then phone hits.
        recordId = ip.row < searchByName_.size()
                       ? searchByName_.at(ip.row)
                       : searchByPhone_.value(ip.row - searchByName_.size());
    } else {
        const QStringList ids =
            model().sectionDict().value(model().sectionArray().value(ip.section));
        recordId = ids.value(ip.row).toInt();
    }
    const std::optional<ZLContact> contact = contactFor(recordId);
    ui::NavigationController* nav = navigationController();
    // Nothing opens when the record has left the model or the screen has no navigation controller.
    if (!contact || !nav)
        return;
    auto detail = std::make_unique<DetailContactViewController>();
    // Only list rows pass the record id, letting the detail read the contact's numbers live from
    // the model; a result row hands over just the contact copy.
    if (!fromResults)
        detail->setPosition(QString::number(recordId));
    detail->setDetailContact(*contact);
    platform::Analytics::shared().event(QStringLiteral("Contacts"),
                                        QStringLiteral("contactsDetail"));
    // Raised only for this push and lowered right after it.
    setHidesBottomBarWhenPushed(true);
    nav->push(std::move(detail), true);
    setHidesBottomBarWhenPushed(false);
}

void ContactViewController::beganEditing() {
    platform::Analytics::shared().event(QStringLiteral("Contacts"),
                                        QStringLiteral("clickSearchbox"));
    contactSearchBar_->setBarButtonTitleColor(Qt::white);
    contactSearchBar_->setShowsCancelButton(true, true);
}

void ContactViewController::cancelSearch() {
    platform::Analytics::shared().event(QStringLiteral("Contacts"), QStringLiteral("cancelSearch"));
    // Ends editing before the field is emptied.
    contactSearchBar_->resignFirstResponder();
    contactSearchBar_->setText(QString());
}
