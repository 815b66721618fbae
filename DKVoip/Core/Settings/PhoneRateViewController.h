// SPDX-License-Identifier: GPL-3.0-or-later
// The earn-minutes hub: the ways to earn free minutes (family app, WeChat moments and friend,
// Weibo, SMS), each with its credit badge from the pay state, refreshed by
// "PhoneRateNofication". Main thread only.
#pragma once

#include "DKVoip/Core/Common/BaseViewController.h"
#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"

#include <QStringList>
#include <QVariantMap>

class AppServices;
class sendMsgToWeChatViewDelegate;

namespace ui {
class TableView;
}

class PhoneRateViewController : public BaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit PhoneRateViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& ip) override;
    double heightForRow(ui::TableView* table, const ui::IndexPath& ip) override;
    double heightForHeader(ui::TableView* table, int section) override;
    void didSelectRow(ui::TableView* table, const ui::IndexPath& ip) override;

    void checkIsCharge();
    void refreshChargeUI(const QVariant& object);
    void initToast();
    static QString messageToShare();

    // The application object performs the WeChat shares; it outlives every screen.
    sendMsgToWeChatViewDelegate* delegate() const { return delegate_; }
    void setDelegate(sendMsgToWeChatViewDelegate* delegate) { delegate_ = delegate; }
    const QVariantMap& checkDic() const { return checkDic_; }
    ui::TableView* listView() const { return listView_; }

private:
    ui::View* makeHeader() const;
    ui::View* makeFooter() const;
    void shareToWeibo();

    QStringList activities_;
    QStringList avatars_;
    QStringList payKeys_;
    QStringList badges_; // the badge drawn on each row, kept while the pay state is empty
    ui::TableView* listView_ = nullptr;
    QVariantMap checkDic_;
    AppServices* uApp_ = nullptr;
    sendMsgToWeChatViewDelegate* delegate_ = nullptr;
    bool observing_ = false;
};
