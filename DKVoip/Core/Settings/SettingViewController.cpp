// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Settings/SettingViewController.h"

#include "DKVoip/Core/Common/PushHidingTabBar.h"

#include "DKVoip/Core/LoginRegister/ForgetPWViewController.h"
#include "DKVoip/Core/LoginRegister/NavigationTitle.h"
#include "DKVoip/Core/Settings/AboutZLViewController.h"
#include "DKVoip/Core/Settings/PhoneRateViewController.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TabBar.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

namespace {

const QString kCellId = QStringLiteral("cellOne");
// These titles are both the row labels and the keys didSelectRow matches on, so a tap is handled
// by text, not by row number, which shifts when the earn row is absent.
const QString kEarn = QStringLiteral("赚时长");
const QString kReset = QStringLiteral("重置密码");
const QString kAbout = QStringLiteral("关于ZOdu");

} // namespace

SettingViewController::SettingViewController(QObject* parent) : ui::ViewController(parent) {}

void SettingViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The bar image is set here and set again on every appearance in viewWillAppear, where
    // translucency is also turned on.
    if (ui::NavigationController* nav = navigationController()) {
        nav->navigationBar()->setBackgroundImage(
            ui::Images::named(QStringLiteral("navigationBar_64pts")));
    }
    navigationItem().titleView =
        NavigationTitle::make(QStringLiteral("设置"), ui::boldSystemFont(19));
    // Read once at load; row 0 shows this value, and it is not read again when the screen
    // reappears.
    telePhoneNumber_ = UConfig::getPNumber();

    // titles_ and images_ are parallel: entry i of each describes row i, so every append to one
    // needs a matching append to the other.
    titles_ = {QStringLiteral("手机号")};
    images_ = {QStringLiteral("phoneIcon.png")};
    // The flag is read only here, so changing it later takes effect only when the screen is loaded
    // again. Off gives three rows (number, reset, about); on puts the earn row at index 1, for
    // four.
    if (platform::UserDefaults::shared().boolForKey(QStringLiteral("kIsShowUserPay"))) {
        titles_ << kEarn;
        images_ << QStringLiteral("markHF.png");
    }
    titles_ << kReset << kAbout;
    images_ << QStringLiteral("modify_Psd.png") << QStringLiteral("ZLIcon.png");

    const QSizeF screen = ui::screenSize();
    // The width is fixed at 320 whatever the screen; the height is the full screen height.
    table_ =
        new ui::TableView(QRectF(0, 0, 320, screen.height()), ui::TableView::Style::Plain, view());
    table_->setBackgroundColor(Qt::transparent);
    table_->setSeparatorColor(QColor(255, 255, 255, 204));
    auto* footer = new ui::View(QRectF(0, 0, 320, 0));
    footer->setBackgroundColor(Qt::transparent);
    table_->setTableFooterView(footer);
    const QString background = ui::screen() == ui::Screen::Short ? QStringLiteral("home_bg_i4")
                                                                 : QStringLiteral("home_bg_i5");
    table_->setBackgroundView(new ui::ImageView(ui::Images::named(background)));
    // Value1 cells carry the detail label that row 0 uses for the phone number.
    table_->registerCell(
        kCellId, [] { return new ui::TableViewCell(ui::TableViewCell::Style::Value1, kCellId); });
    // Attached only after titles_ and images_ are filled, so any row query already finds the final
    // lists.
    table_->setDataSource(this, this);
    table_->setDelegate(this, this);
}

void SettingViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::TabBarController* tabs = tabBarController())
        tabs->tabBar()->setVisible(true);
    if (ui::NavigationController* nav = navigationController()) {
        ui::NavigationBar* bar = nav->navigationBar();
        bar->setBackgroundImage(ui::Images::named(QStringLiteral("navigationBar_64pts")));
        bar->setTranslucent(true);
    }
}

int SettingViewController::numberOfRows(ui::TableView*, int) {
    // The section argument is ignored: one list of rows, as many as there are titles.
    return int(titles_.size());
}

ui::TableViewCell* SettingViewController::cellForRow(ui::TableView* table,
                                                     const ui::IndexPath& ip) {
    // A dequeued cell may have shown another row, so both branches set the detail text, accessory
    // and selection style instead of leaving earlier values in place.
    ui::TableViewCell* cell = table->dequeueReusableCell(kCellId);
    cell->setBackgroundColor(Qt::transparent);
    cell->setSelectedBackgroundColor(QColor(0, 0, 0, 51));
    cell->textLabel()->setTextColor(Qt::white);
    // QList::value gives an empty string for a row past the end instead of failing.
    cell->textLabel()->setText(titles_.value(ip.row));
    cell->imageView()->setImage(ui::Images::named(images_.value(ip.row)));
    // Row 0 is always the number row, since titles_ starts with it; it gets no indicator and
    // cannot be selected.
    if (ip.row == 0) {
        cell->detailTextLabel()->setTextColor(Qt::white);
        cell->detailTextLabel()->setText(telePhoneNumber_);
        cell->setAccessoryView(nullptr);
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    } else {
        cell->detailTextLabel()->setText(QString());
        auto* indicator = new ui::ImageView(QRectF(0, 0, 26, 26));
        indicator->setImage(ui::Images::named(QStringLiteral("Indicator")));
        cell->setAccessoryView(indicator);
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::Default);
    }
    return cell;
}

double SettingViewController::heightForRow(ui::TableView*, const ui::IndexPath&) {
    return 60;
}

void SettingViewController::didSelectRow(ui::TableView* table, const ui::IndexPath& ip) {
    // Deselected first, with animation, so the highlight clears whether or not a screen is pushed.
    table->deselectRow(ip, true);
    // The number row, or any title that matches none of the three, pushes nothing.
    const QString item = titles_.value(ip.row);
    if (item == kEarn) {
        // The back button is hidden on this screen's own item before the earn and reset pushes;
        // the about push leaves it as it is.
        navigationItem().hidesBackButton = true;
        pushScreen(std::make_unique<PhoneRateViewController>());
    } else if (item == kReset) {
        navigationItem().hidesBackButton = true;
        auto reset = std::make_unique<ForgetPWViewController>();
        reset->setTitleStr(QStringLiteral("手机号验证"));
        pushScreen(std::move(reset));
    } else if (item == kAbout) {
        platform::Analytics::shared().event(QStringLiteral("Setting"), QStringLiteral("aboutZL"));
        pushScreen(std::make_unique<AboutZLViewController>());
    }
}

void SettingViewController::pushScreen(std::unique_ptr<ui::ViewController> screen) {
    pushHidingTabBar(*this, std::move(screen));
}
