// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a search bar over a screen: while active with text, a second table covers the screen
// below the bar and shows the results from its own data source. It shows no "no results"
// text of its own. Main thread only.
#pragma once

#include "Platform/UI/DelegatePointer.h"

#include <QObject>
#include <QPointer>

namespace ui {

class SearchBar;
class SearchDisplayController;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class ViewController;

class SearchDisplayDelegate {
public:
    virtual ~SearchDisplayDelegate() = default;
    // Whether the results table reloads for the new text.
    virtual bool shouldReloadForSearchString(SearchDisplayController*, const QString&) {
        return true;
    }
    virtual void willBeginSearch(SearchDisplayController*) {}
    virtual void didEndSearch(SearchDisplayController*) {}
};

class SearchDisplayController : public QObject {
    Q_OBJECT
public:
    SearchDisplayController(SearchBar* bar, ViewController* contents);
    ~SearchDisplayController() override;

    void setDelegate(SearchDisplayDelegate* delegate, QObject* lifetime = nullptr);
    void setResultsDataSource(TableViewDataSource* source, QObject* lifetime = nullptr);
    void setResultsDelegate(TableViewDelegate* delegate, QObject* lifetime = nullptr);
    TableView* searchResultsTableView() const { return results_; }
    SearchBar* searchBar() const { return bar_; }
    bool isActive() const { return active_; }
    void setActive(bool active, bool animated = false);

private:
    void textChanged(const QString& text);
    void placeResults();

    QPointer<SearchBar> bar_;
    QPointer<ViewController> contents_;
    QPointer<TableView> results_;
    DelegatePointer<SearchDisplayDelegate> delegate_;
    bool active_ = false;
};

} // namespace ui
