// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/SearchDisplayController.h"

#include "Platform/UI/SearchBar.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/ViewController.h"

namespace ui {

SearchDisplayController::SearchDisplayController(SearchBar* bar, ViewController* contents)
    : QObject(contents), bar_(bar), contents_(contents) {
    // This loads the contents' view. The results table is its hidden child.
    View* host = contents->view();
    results_ = new TableView(host->bounds(), TableView::Style::Plain, host);
    results_->hide();
    connect(bar, &SearchBar::beganEditing, this, [this] { setActive(true); });
    connect(bar, &SearchBar::cancelClicked, this, [this] { setActive(false); });
    connect(bar, &SearchBar::textChanged, this, &SearchDisplayController::textChanged);
}

SearchDisplayController::~SearchDisplayController() = default;

void SearchDisplayController::setDelegate(SearchDisplayDelegate* delegate, QObject* lifetime) {
    delegate_.set(delegate, lifetime);
}

void SearchDisplayController::setResultsDataSource(TableViewDataSource* source, QObject* lifetime) {
    results_->setDataSource(source, lifetime);
}

void SearchDisplayController::setResultsDelegate(TableViewDelegate* delegate, QObject* lifetime) {
    results_->setDelegate(delegate, lifetime);
}

void SearchDisplayController::setActive(bool active, bool) {
    // A repeated state does nothing, so delegate calls are never doubled.
    if (active == active_)
        return;
    active_ = active;
    if (active) {
        if (auto* d = delegate_.get())
            d->willBeginSearch(this);
        if (bar_)
            bar_->setShowsCancelButton(true);
    } else {
        if (bar_) {
            bar_->setShowsCancelButton(false);
            // Clearing the text emits textChanged. active_ is already false and the text is empty,
            // so this does not reactivate the search.
            bar_->setText(QString());
            bar_->resignFirstResponder();
        }
        if (results_)
            results_->hide();
        if (auto* d = delegate_.get())
            d->didEndSearch(this);
    }
    // Runs in both states; when inactive it hides the results.
    placeResults();
}

void SearchDisplayController::textChanged(const QString& text) {
    // Text set while inactive starts a search; empty text does not.
    if (!active_ && !text.isEmpty())
        setActive(true);
    auto* d = delegate_.get();
    // With no delegate the results always reload.
    if (results_ && (!d || d->shouldReloadForSearchString(this, text)))
        results_->reloadData();
    placeResults();
}

// The results cover the screen below the bar while there is text to search for.
void SearchDisplayController::placeResults() {
    if (!results_ || !bar_ || !contents_)
        return;
    const bool show = active_ && !bar_->text().isEmpty();
    if (!show) {
        results_->hide();
        return;
    }
    View* host = contents_->view();
    // The bar's bottom edge is mapped into the host. Example: a 44-high bar at host y = 64 gives
    // top = 108, and the table is the host height minus 108 tall.
    const double top = bar_->mapTo(host, QPoint(0, bar_->height())).y();
    results_->setFrame(QRectF(0, top, host->frame().width(), host->frame().height() - top));
    results_->show();
    // Raised so the results lie above the screen's other subviews.
    results_->raise();
}

} // namespace ui
