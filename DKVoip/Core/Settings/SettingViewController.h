// SPDX-License-Identifier: GPL-3.0-or-later
// The settings tab: the user's number and the ways to the earn-minutes hub (while the feature
// switch was on at load), the password reset and the about page. Rows are fixed at load.
// Main thread only.
#pragma once

#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"
#include "Platform/UI/ViewController.h"

#include <QStringList>

namespace ui {
class TableView;
}

class SettingViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit SettingViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& ip) override;
    double heightForRow(ui::TableView* table, const ui::IndexPath& ip) override;
    void didSelectRow(ui::TableView* table, const ui::IndexPath& ip) override;

    QString telePhoneNumber() const { return telePhoneNumber_; }
    const QStringList& titles() const { return titles_; }
    ui::TableView* tableView() const { return table_; }

private:
    void pushScreen(std::unique_ptr<ui::ViewController> screen);

    QStringList titles_;
    QStringList images_;
    QString telePhoneNumber_;
    ui::TableView* table_ = nullptr;
};
