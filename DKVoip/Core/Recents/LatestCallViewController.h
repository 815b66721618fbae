// SPDX-License-Identifier: GPL-3.0-or-later
// Tab 1 of the home screen: the recent calls in runs, the dial pad with live T9 search of the
// address book, copy and paste of the number, the title clock, and while "kIsShowUserPay" is
// on the remaining-minutes header with its pop-ups and the daily gift. Main thread only; the
// minutes look-up runs on a worker bound to the screen.
#pragma once

#include "DKVoip/Core/Common/View/DKTipsView.h"
#include "DKVoip/Core/Recents/CallRuns.h"
#include "DKVoip/Core/Recents/DKHeadView.h"
#include "DKVoip/Core/Recents/DeleteRepeat.h"
#include "DKVoip/Core/Recents/DetailsTimeView.h"
#include "DKVoip/Core/Recents/EverydayGiveView.h"
#include "DKVoip/Core/Recents/KeyboardBar.h"
#include "DKVoip/Core/Recents/KeyboardView.h"
#include "DKVoip/Core/Recents/MinutesFetch.h"
#include "DKVoip/Core/Recents/RingFill.h"
#include "DKVoip/Core/Recents/TitleClock.h"
#include "DKVoip/Public/Database/CallRunPages.h"
#include "DKVoip/Public/Model/ZLContact.h"
#include "DKVoip/Public/SearchCore/RankedHits.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/LongPressRecognizer.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/ViewController.h"

#include <QPointer>
#include <memory>

class LatestCallViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public KeyboardBarDelegate,
                                 public KeyboardViewDelegate,
                                 public DetailsTimeViewDelegate,
                                 public EverydayGiveViewDelegate {
    Q_OBJECT
public:
    explicit LatestCallViewController(QObject* parent = nullptr);
    ~LatestCallViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The list (LatestCallViewController.cpp).
    // Reads the history again as far as it was read (the first page at first; more as the
    // list's last row shows) and reloads the list, its rows on screen kept in place.
    void allCallData();
    void showDialViewWith(const QString& name, const QString& number, const ZLCall& record);
    void callViewDismissView();
    void ABAddressBookGetDataHandle();
    void inputClear();
    void checkButtonTapped(ui::Button* button);
    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& ip) override;
    bool canEditRow(ui::TableView* table, const ui::IndexPath& ip) override;
    void commitDelete(ui::TableView* table, const ui::IndexPath& ip) override;
    double heightForRow(ui::TableView* table, const ui::IndexPath& ip) override;
    void didSelectRow(ui::TableView* table, const ui::IndexPath& ip) override;
    void accessoryButtonTapped(ui::TableView* table, const ui::IndexPath& ip) override;
    void willBeginDragging(ui::TableView* table) override;
    void didScroll(ui::TableView* table) override;
    void willEndDragging(ui::TableView* table, const QPointF& velocity) override;
    void didEndDecelerating(ui::TableView* table) override;
    void showMenu();
    void copy();
    void paste();

    // The dial pad (LatestCallViewControllerPad.cpp).
    void handleKeyboardShow();
    void handleKeyboardHide();
    void keyboardHideAndKeyboardBarHide();
    void didNumericKeyPressed(ui::Button* key) override;
    void keyboardView(KeyboardView* pad, const QString& replaceLastDigitWithString) override;
    void upInsederKeyboard();
    void didBackspaceKeyPressed() override;
    void didBackspaceKeyReleased() override;
    void didDialKeyPressed() override;

    // The minutes header and pop-ups (LatestCallViewControllerMinutes.cpp).
    void changeTime();
    void callTime(const QString& talkSeconds);
    void onSwitchGet();
    void show();
    void pushPhoneRateCtl() override;
    void firstTimeLogin();
    void sureToAdd() override;
    void ChargeStateNotification();

    // State for tests, scenes and benchmarks.
    QString inputStr() const { return inputStr_; }
    void setInputStr(const QString& number) { inputStr_ = number; }
    const searchcore::RankedHits& searchByName() const { return searchByName_; }
    const QList<int>& searchByPhone() const { return searchByPhone_; }
    const QList<CallRun>& dataArray() const { return dataArray_; }
    ui::TableView* tableview() const { return tableview_; }
    ui::Label* titleLabel() const { return title_ ? title_->label() : nullptr; }
    TitleClock* titleClock() const { return title_; }
    ui::Button* clearBtn() const { return clearBtn_; }
    DKTipsView* noCallsView() const { return noCallsView_; }
    DKTipsView* noSearchCallsView() const { return noSearchCallsView_; }
    KeyboardView* keyboard() const { return keyboard_; }
    KeyboardBar* keyboardBar() const { return keyboardBar_; }
    ui::LongPressRecognizer* recognizer() const { return recognizer_.get(); }
    DKHeadView* heaerdView() const { return heaerdView_; }
    bool hasHeaderView() const { return hasHeaderView_; }
    ui::Button* showButton() const { return showButton_; }
    DetailsTimeView* detailView() const { return detailView_; }
    EverydayGiveView* dayView() const { return dayView_; }
    QString strMinute() const { return strMinute_; }
    QString strExpireDate() const { return strExpireDate_; }
    bool isEndCall() const { return isEndCall_; }
    const RingFill& ringFill() const { return ringFill_; }

private:
    static void lockTabBar(bool locked); // the home bar's lock through the application object
    static bool userPayShown();          // the feature switch "kIsShowUserPay"
    void observeWhileShown();
    void setnavigationBarBackground();
    void setSubNavigationBarBackground();
    ui::View* overlayHost();
    void searchContacts();
    void showSearchModeChrome(); // clear button and bar background when not yet shown
    void removeTableHeader();
    void restoreTableHeader();
    void showListChrome(bool hideNoResult);
    void leaveSearchMode(); // the common part of the clear paths
    void afterDeleteStep(bool hideNoResult);
    void fillSearchRow(ui::TableViewCell* cell, int row);
    void addDetailButton(ui::TableViewCell* cell, int tag);
    void pushDetail(const ZLContact& contact);
    void addLongTap();
    void removeLongTap();
    void keyboardShow();
    void bindPadKeys();
    void keyboardBarHide();
    void resetNumberLabel(const QString& number);
    void cancelPadSteps();
    void makeHeader();
    void getUserData();
    void fetchSucceeded(const MinutesInfo& info);
    void fetchFailed();
    void startRing(const QString& minutes);
    void showTapTarget();
    void dropDetailView(int step);

    QString inputStr_;
    searchcore::RankedHits searchByName_; // ranked as far as the table reads it
    QList<int> searchByPhone_;
    QList<CallRun> dataArray_;
    CallRunPages callPages_;
    QPointer<ui::TableView> tableview_;
    QPointer<TitleClock> title_;
    QPointer<ui::Button> clearBtn_;
    QPointer<DKTipsView> noCallsView_, noSearchCallsView_;
    std::unique_ptr<ui::LongPressRecognizer> recognizer_;
    bool isFirst_ = false;
    bool minutesShown_ = false; // the minutes pop-up is open: the tab bar stays locked
    bool observingAlways_ = false;

    QPointer<KeyboardView> keyboard_;
    QPointer<KeyboardBar> keyboardBar_;
    DeleteRepeat deleteRepeat_;
    platform::Scheduler::Handle padRise_ = 0, barLeave_ = 0;

    QPointer<DKHeadView> heaerdView_;
    std::unique_ptr<ui::View> detachedHeader_; // the header while a number is typed
    bool hasHeaderView_ = false;
    RingFill ringFill_;
    QString strMinute_, strExpireDate_;
    QVariantList dateArr_;
    int minuteLeng_ = 0;
    QPointer<DetailsTimeView> detailView_;
    bool isEndCall_ = false;
    QPointer<ui::Button> showButton_;
    QPointer<EverydayGiveView> dayView_;
    platform::Scheduler::Handle fetchAfterCall_ = 0;
};
