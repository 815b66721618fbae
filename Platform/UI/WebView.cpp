// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/WebView.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/UiLog.h"
#include "Platform/UI/UrlOpener.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextBrowser>

namespace ui {

namespace {

constexpr qint64 kMaxPageBytes = 4 * 1024 * 1024;

// Rich text only: images, style sheets and other parts of the page are never fetched.
class PageBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

WebView::WebView(const QRectF& frame, QWidget* parent) : View(frame, parent) {
    setBackgroundColor(Qt::white);
    browser_ = new PageBrowser(this);
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->show();
    connect(browser_, &QTextBrowser::anchorClicked, this,
            [](const QUrl& link) { UrlOpener::shared().open(link); });
    network_ = new QNetworkAccessManager(this);
    layoutSubviews();
}

WebView::~WebView() {
    stopLoading();
}

void WebView::layoutSubviews() {
    browser_->setGeometry(roundedRect(bounds()));
}

QString WebView::shownText() const {
    return browser_->toPlainText();
}

void WebView::load(const QUrl& url) {
    stopLoading();
    url_ = url;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https")) {
        browser_->setPlainText(url.toDisplayString());
        emit didFailLoad(QStringLiteral("unsupported address"));
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::finished, this, &WebView::finished);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kMaxPageBytes && reply_)
            reply_->abort();
    });
    emit didStartLoad();
}

void WebView::reload() {
    if (url_.isValid())
        load(url_);
}

void WebView::stopLoading() {
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void WebView::finished() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcUI) << "page load failed:" << platform::redactUrl(url_) << reply->error();
        browser_->setPlainText(url_.toDisplayString());
        emit didFailLoad(reply->errorString());
        return;
    }
    const QByteArray body = reply->readAll();
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (type.startsWith("text/plain"))
        browser_->setPlainText(QString::fromUtf8(body));
    else
        browser_->setHtml(QString::fromUtf8(body));
    emit didFinishLoad();
}

} // namespace ui
