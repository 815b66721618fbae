// SPDX-License-Identifier: GPL-3.0-or-later
// Tab 0 of the home screen: the address book in letter sections with a side index, a search
// by spelling and by digits with the matches in red, the empty states, and the way into the
// contact detail. Reads the shared model on every use. Main thread only.
#pragma once

#include "DKVoip/Core/Common/View/DKTipsView.h"
#include "DKVoip/Public/AddressBook/ContactManagerDelegate.h"
#include "DKVoip/Public/SearchCore/RankedHits.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/SearchDisplayController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"
#include "Platform/UI/ViewController.h"

#include <QMap>
#include <QPointer>

// Serves as model delegate, search display delegate, and data source and delegate of both its own
// list and the search results table; every table callback first tells the two tables apart with
// isResults.
class ContactViewController : public ui::ViewController,
                              public ContactManagerDelegate,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ui::SearchDisplayDelegate {
    Q_OBJECT
public:
    explicit ContactViewController(QObject* parent = nullptr);
    ~ContactViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Public so it can run outside viewWillAppear; needs viewDidLoad to have run, since it adds
    // its tip to the table and hides the no-contacts tip.
    void CheckContactsAuthorized();
    void AllContactsArrived(ContactManager* manager, const QList<ZLContact>& list) override;

    // These accessors return null before viewDidLoad and after the views are destroyed.
    ui::TableView* contactTableView() const { return contactTableView_; }
    ui::SearchBar* contactSearchBar() const { return contactSearchBar_; }
    ui::SearchDisplayController* searchDisplayC() const { return searchDisplayC_; }
    ui::View* noContactsView() const { return noContactsView_; }
    ui::View* noAuthorizedView() const { return noAuthorizedView_; }
    ui::Label* indexLabel() const { return indexLabel_; }
    ui::View* noResultView() const { return noResultView_; }

    // Both tables.
    int numberOfSections(ui::TableView* table) override;
    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& ip) override;
    QStringList sectionIndexTitles(ui::TableView* table) override;
    int sectionForSectionIndexTitle(ui::TableView* table, const QString& title, int index) override;
    double heightForRow(ui::TableView* table, const ui::IndexPath& ip) override;
    double heightForHeader(ui::TableView* table, int section) override;
    ui::View* viewForHeader(ui::TableView* table, int section) override;
    void didSelectRow(ui::TableView* table, const ui::IndexPath& ip) override;
    bool shouldReloadForSearchString(ui::SearchDisplayController* controller,
                                     const QString& text) override;

private:
    // True only for the display controller's results table.
    bool isResults(const ui::TableView* table) const;
    void setNavigationBarBackground();
    void styleSearchBar();
    void buildOverlays();
    void fillContactCell(ui::TableViewCell* cell, int recordId) const;
    void fillNameResult(ui::TableViewCell* cell, int recordId, const QString& text) const;
    void fillPhoneResult(ui::TableViewCell* cell, int recordId, const QString& text) const;
    void beganEditing();
    void cancelSearch();

    // Each QPointer turns null when its view is destroyed; the deferred callbacks check them
    // before use.
    QPointer<ui::TableView> contactTableView_;
    QPointer<ui::SearchBar> contactSearchBar_;
    QPointer<ui::SearchDisplayController> searchDisplayC_;
    QPointer<DKTipsView> noContactsView_;
    QPointer<DKTipsView> noAuthorizedView_;
    QPointer<ui::Label> indexLabel_;
    QPointer<ui::View> noResultView_;
    // Name hits for the current query, read only by size and position; their order is the row
    // order.
    searchcore::RankedHits searchByName_; // ranked as far as the table reads it
    // Record ids of phone hits, shown after the name hits.
    QList<int> searchByPhone_;
    // Made with the screen and not used further.
    QList<ZLContact> filteredArray_;
    QMap<int, ZLContact> contactDic_;
    // Handle of the pending hide of the index letter; 0 when none is pending.
    platform::Scheduler::Handle indexHide_ = 0;
};
