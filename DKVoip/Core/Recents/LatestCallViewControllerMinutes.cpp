// SPDX-License-Identifier: GPL-3.0-or-later
// The remaining-minutes header of the recents tab, its look-up, the minutes pop-up, the
// daily-gift pop-up and the daily reward request.
#include "DKVoip/Core/Recents/LatestCallViewController.h"

#include "DKVoip/Core/Common/PushHidingTabBar.h"
#include "DKVoip/Core/Recents/GiftFloat.h"
#include "DKVoip/Core/Settings/PhoneRateViewController.h"
#include "DKVoip/Public/AppServices/AppServices.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/BackgroundRunner.h"
#include "Platform/UI/Screen.h"

namespace {

// Delay before the minutes are looked up again after a call with talk time. callTime cancels any
// pending look-up, so only the last call's look-up runs.
constexpr qint64 kFetchAfterCallMs = 2500;
constexpr int kDropStepMs = 300;
// Y positions for the top edge of the minutes pop-up. dropDetailView moves it to each one in turn,
// starting from -500 as set in show, taking kDropStepMs per move.
constexpr double kDropSteps[] = {90, 30, 75, 45, 60};

} // namespace

// The header goes into the table only while no number is typed. Otherwise detachedHeader_ owns it,
// because the table shows no header during a search.
void LatestCallViewController::makeHeader() {
    heaerdView_ = new DKHeadView(QRectF(0, 10, ui::screenSize().width(), 190));
    hasHeaderView_ = true;
    if (inputStr_.isEmpty() && tableview_)
        tableview_->setTableHeaderView(heaerdView_);
    else
        detachedHeader_.reset(heaerdView_);
}

// With the switch off, this stops the ring and takes the header out of the table if it is the one
// shown. It also destroys a detached header and clears the header state. With the switch on and a
// header already present, nothing happens. Otherwise the header is built, the table reloads to
// show it, and a look-up starts.
void LatestCallViewController::onSwitchGet() {
    if (!userPayShown()) {
        ringFill_.stop();
        if (tableview_ && heaerdView_ && tableview_->tableHeaderView() == heaerdView_)
            tableview_->setTableHeaderView(nullptr);
        detachedHeader_.reset();
        heaerdView_ = nullptr;
        hasHeaderView_ = false;
        return;
    }
    if (heaerdView_)
        return;
    makeHeader();
    if (tableview_)
        tableview_->reloadData();
    changeTime();
}

void LatestCallViewController::changeTime() {
    // The spinner starts only while no minutes are known yet. A refresh after a call keeps the old
    // value on screen while it fetches.
    if (strMinute_.isNull() && heaerdView_)
        heaerdView_->refreshStart();
    getUserData();
}

// The credentials are read here on the main thread; the blocking look-up runs on a worker,
// and its result is handled on the main thread only while this screen lives.
void LatestCallViewController::getUserData() {
    const QString uid = UConfig::getUID();
    const QString number = UConfig::getPNumber();
    const QString password = UConfig::getPassword();
    // The worker writes the result and the main-thread completion reads it afterwards, so both
    // lambdas share one heap slot.
    auto result = std::make_shared<std::optional<MinutesInfo>>();
    ui::runInBackground(
        this,
        [result, uid, number, password] {
            *result = MinutesFetch::getUserData(uid, number, password);
        },
        [this, result] {
            if (*result)
                fetchSucceeded(**result);
            else
                fetchFailed();
        });
}

// The values are also stored in the application object, which is what fetchFailed falls back to
// later.
void LatestCallViewController::fetchSucceeded(const MinutesInfo& info) {
    if (AppServices* app = uApp()) {
        app->setStrMinute(info.minutes);
        app->setStrExpireDate(info.expireDate);
        app->setDateArr(info.dateArr);
    }
    strMinute_ = info.minutes;
    strExpireDate_ = info.expireDate;
    dateArr_ = info.dateArr;
    if (heaerdView_) {
        heaerdView_->setIsNotData(false);
        heaerdView_->refreshStop();
        heaerdView_->setProgress(0);
        // The ring starts only for a positive count. For example, "0" or text that is not a number
        // gives toInt() == 0, so there is no ring.
        if (info.minutes.toInt() > 0)
            startRing(info.minutes);
        heaerdView_->refreshTime(info.minutes, isEndCall_);
    }
    // The tap target is shown again whenever the length of the minutes text changes, for example
    // from "95" to "120". Because minuteLeng_ starts at 0, the first non-empty result always shows
    // it.
    if (info.minutes.size() != minuteLeng_) {
        minuteLeng_ = int(info.minutes.size());
        showTapTarget();
    }
}

void LatestCallViewController::fetchFailed() {
    // The tap target appears even on failure, so a tap on it can retry through show.
    showTapTarget();
    const AppServices* app = uApp();
    const QString kept = app ? app->getStrMinute() : QString();
    // An empty kept text counts as none, so row taps keep waiting for real minutes.
    strMinute_ = kept.isEmpty() ? QString() : kept;
    strExpireDate_ = app ? app->getStrExpireDate() : QString();
    dateArr_ = app ? app->getDateArr() : QVariantList();
    if (!heaerdView_)
        return;
    // With no minutes kept from an earlier success, the header shows its no-data state and no
    // ring.
    if (strMinute_.isNull()) {
        heaerdView_->setIsNotData(true);
        heaerdView_->refreshStop();
        return;
    }
    heaerdView_->setIsNotData(false);
    heaerdView_->refreshStop();
    heaerdView_->refreshTime(strMinute_, isEndCall_);
    heaerdView_->setProgress(0);
    startRing(strMinute_);
}

void LatestCallViewController::startRing(const QString& minutes) {
    ringFill_.start(heaerdView_, minutes, ui::screen() == ui::Screen::Tall ? 30 : 10);
}

void LatestCallViewController::showTapTarget() {
    if (!heaerdView_)
        return;
    // The button is made once as a child of the header and goes away with it. Later calls only
    // show it and raise it above the header's content.
    if (!showButton_) {
        showButton_ = new ui::Button(QRectF(84, 20, 152, 152), heaerdView_);
        showButton_->setBackgroundColor(Qt::transparent);
        connect(showButton_, &ui::Button::touchUpInside, this, &LatestCallViewController::show);
    }
    showButton_->show();
    showButton_->raise();
}

void LatestCallViewController::callTime(const QString& talkSeconds) {
    // isEndCall_ is set even for a call with no talk time, but only calls with talk time schedule
    // a new look-up.
    isEndCall_ = true;
    if (talkSeconds == QLatin1String("0"))
        return;
    platform::Scheduler& scheduler = platform::Scheduler::shared();
    if (fetchAfterCall_)
        scheduler.cancel(fetchAfterCall_);
    fetchAfterCall_ = scheduler.after(kFetchAfterCallMs, this, [this] {
        fetchAfterCall_ = 0;
        changeTime();
    });
}

void LatestCallViewController::show() {
    platform::Analytics::shared().event(QStringLiteral("recentCalls"),
                                        QStringLiteral("clickDuration"));
    keyboardHideAndKeyboardBarHide();
    // While no minutes are known, a tap starts a new look-up instead of opening the pop-up.
    if (strMinute_.isNull()) {
        changeTime();
        return;
    }
    // The bar stays locked until the pop-up closes: the pad's bar step leaves it locked.
    minutesShown_ = true;
    lockTabBar(true);
    // The pop-up is made once, starting above the screen. Its closed signal is the only place that
    // clears minutesShown_ and unlocks the tab bar.
    if (!detailView_) {
        detailView_ =
            new DetailsTimeView(QRectF(0, -500, 320, ui::screenSize().height()), overlayHost());
        detailView_->setDelegate(this, this);
        connect(detailView_, &DetailsTimeView::closed, this, [this] {
            minutesShown_ = false;
            lockTabBar(false);
        });
    }
    detailView_->show();
    detailView_->raise();
    detailView_->freeTime(strMinute_, strExpireDate_);
    dropDetailView(0);
}

// Five 0.3 s moves, each starting when the one before ends.
void LatestCallViewController::dropDetailView(int step) {
    // The chain ends after the last position or once the pop-up is gone. The completion checks
    // self because it may run after this screen is destroyed.
    if (!detailView_ || step >= int(std::size(kDropSteps)))
        return;
    const QRectF to(0, kDropSteps[step], 320, ui::screenSize().height());
    QPointer<LatestCallViewController> self = this;
    ui::animate(
        kDropStepMs, [this, to] { detailView_->setFrame(to); },
        [self, step](bool) {
            if (self)
                self->dropDetailView(step + 1);
        });
}

void LatestCallViewController::pushPhoneRateCtl() {
    pushHidingTabBar(*this, std::make_unique<PhoneRateViewController>());
}

void LatestCallViewController::firstTimeLogin() {
    // Does nothing while the switch is off or before the gift view exists.
    if (!userPayShown() || !dayView_)
        return;
    // Made at load, before the tab-bar controller holds this screen: move it over the whole
    // tab-bar controller's view, bars included.
    overlayHost()->addSubview(dayView_);
    dayView_->show();
    dayView_->raise();
}

void LatestCallViewController::sureToAdd() {
    if (userPayShown())
        GiftFloat::show(overlayHost());
}

// The daily-login reward request, sent through the application object.
void LatestCallViewController::ChargeStateNotification() {
    // Does nothing when there is no application object.
    if (AppServices* app = uApp())
        app->shareRequset(QStringLiteral("ios_login"));
}
