// SPDX-License-Identifier: GPL-3.0-or-later
// One contact: the name, the numbers (a tap calls through the call screen) and the history of
// calls to any of them grouped by day. Pushed by the contacts list and the recents tab.
// Main thread only.
#pragma once

#include "DKVoip/Core/Common/BaseViewController.h"
#include "DKVoip/Public/Model/ZLCall.h"
#include "DKVoip/Public/Model/ZLContact.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"

#include <QPointer>

class DetailContactViewController : public BaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit DetailContactViewController(QObject* parent = nullptr);
    ~DetailContactViewController() override;

    const ZLContact& detailContact() const { return detailContact_; }
    void setDetailContact(const ZLContact& contact) { detailContact_ = contact; }
    // The record id as text when opened from the contacts list; null otherwise.
    const QString& position() const { return position_; }
    void setPosition(const QString& position) { position_ = position; }
    const QList<QList<ZLCall>>& zlCallsArr() const { return zlCallsArr_; }
    ui::TableView* detailTableView() const { return detailTableView_; }
    ui::TableView* contactTableView() const { return contactTableView_; }
    ui::View* headerView() const { return headerView_; }
    ui::Label* recordLabel() const { return recordLabel_; }
    ui::Label* nameLabel() const { return nameLabel_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loaCallsdData();
    void ABAddressBookGetDataHandle();
    void showDialViewWith(const QString& name, const QString& number, const ZLCall& record);
    // The numbers shown: read afresh from the model when opened from the list.
    QStringList contactNumbers() const;

    int numberOfSections(ui::TableView* table) override;
    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& ip) override;
    double heightForRow(ui::TableView* table, const ui::IndexPath& ip) override;
    double heightForHeader(ui::TableView* table, int section) override;
    ui::View* viewForHeader(ui::TableView* table, int section) override;
    void didSelectRow(ui::TableView* table, const ui::IndexPath& ip) override;

private:
    void layOutHeader(qsizetype numberCount);
    ui::TableViewCell* historyCell(ui::TableView* table, const ZLCall& call);

    ZLContact detailContact_;
    QString position_;
    QList<QList<ZLCall>> zlCallsArr_;
    QPointer<ui::TableView> detailTableView_;
    QPointer<ui::TableView> contactTableView_;
    QPointer<ui::View> headerView_;
    QPointer<ui::Label> recordLabel_;
    QPointer<ui::Label> nameLabel_;
    bool observing_ = false;
};
