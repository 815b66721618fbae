// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Settings/DownLoadSmvViewController.h"

#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ActivityIndicator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/UrlOpener.h"
#include "Platform/UI/WebView.h"

#include <QUrl>

DownLoadSmvViewController::DownLoadSmvViewController(QObject* parent)
    : BaseViewController(parent) {}

// Builds the web view, spinner and button through initWebView before the title, so the page starts
// loading as soon as the view exists. The label then becomes the navigation title view.
void DownLoadSmvViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(QColor::fromRgbF(0.408, 0.594, 0.933));
    initWebView();
    titleLabel_ = new ui::Label(QRectF(74, 31, 172, 21));
    titleLabel_->setText(QStringLiteral("下载Sumvane"));
    titleLabel_->setTextColor(Qt::white);
    titleLabel_->setFont(ui::boldSystemFont(18));
    titleLabel_->setTextAlignment(Qt::AlignHCenter);
    titleLabel_->setBackgroundColor(Qt::transparent);
    navigationItem().titleView = titleLabel_;
}

void DownLoadSmvViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // The observer is added once per controller. Without this flag, every appearance would add
    // another one, and each notification would then rebuild the page once per registration.
    if (observing_)
        return;
    observing_ = true;
    platform::NotificationCenter::shared().addObserver(
        QStringLiteral("DownLoadSmvNotification"), this,
        [this](const platform::Notification&) { DownLoadSmvNotification(); });
}

void DownLoadSmvViewController::initWebView() {
    // A rebuilt page replaces the whole set: web view, spinner and store button.
    for (ui::View* old : {static_cast<ui::View*>(webView_), static_cast<ui::View*>(indicatorView_),
                          static_cast<ui::View*>(downBtn_)}) {
        // On the first call all three members are still nullptr, so there is nothing to tear down.
        if (!old)
            continue;
        // Dropping the old view's connections to this controller matters. Otherwise a discarded
        // web view that finishes loading later would call webViewDidFinishLoad and stop the new
        // spinner early.
        old->disconnect(this);
        old->removeFromSuperview();
    }
    ui::View* v = view();
    // The web view starts at the view's full bounds. DownLoadSmvNotification moves it down
    // afterwards.
    webView_ = new ui::WebView(v->bounds(), v);
    webView_->setScalesPageToFit(true);
    connect(webView_, &ui::WebView::didFinishLoad, this,
            &DownLoadSmvViewController::webViewDidFinishLoad);
    // A page that fails shows its address; the spinner stops all the same.
    connect(webView_, &ui::WebView::didFailLoad, this,
            &DownLoadSmvViewController::webViewDidFinishLoad);

    // A transparent 320 by 45 strip at y 460, created after the web view. A tap there opens the
    // store address instead of reaching the page.
    downBtn_ = new ui::Button(QRectF(0, 460, 320, 45), v);
    downBtn_->setBackgroundColor(Qt::transparent);
    connect(downBtn_, &ui::Button::touchUpInside, this, &DownLoadSmvViewController::downSMV);

    // The spinner keeps running until either load signal arrives from the current web view.
    indicatorView_ = new ui::ActivityIndicator(ui::ActivityIndicator::Style::Gray, v);
    indicatorView_->setFrame(QRectF(145, 125, 30, 30));
    indicatorView_->startAnimating();

    // The test is isNull, not isEmpty, so an address set to an empty string is loaded as it is.
    // Only an address never set falls back to the deployment's web base plus the fixed download
    // page path.
    const QString address =
        !URLStr_.isNull()
            ? URLStr_
            : platform::Deployment::shared().string(QStringLiteral("AppDelegate.familyWebBase")) +
                  QStringLiteral("/static/sem/smvDownload/smvDownload2.html");
    webView_->load(QUrl(address));
}

void DownLoadSmvViewController::downSMV() {
    // The store address is read from the deployment settings on every tap, not cached.
    ui::UrlOpener::shared().open(
        QUrl(platform::Deployment::shared().string(QStringLiteral("AppDelegate.familyStoreURL"))));
}

void DownLoadSmvViewController::webViewDidFinishLoad() {
    if (indicatorView_)
        indicatorView_->stopAnimating();
}

// Rebuilds the whole page, then shifts it 64 points down while keeping the view's full height. For
// a 320 by 568 view the web view's frame becomes (0, 64, 320, 568).
void DownLoadSmvViewController::DownLoadSmvNotification() {
    initWebView();
    const QSizeF size = view()->frame().size();
    webView_->setFrame(QRectF(0, 64, size.width(), size.height()));
}
