// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/WebView.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/UiLog.h"
#include "Platform/UI/UrlOpener.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextBrowser>
#include <utility>

namespace ui {

namespace {

constexpr qint64 kMaxPageBytes = 4 * 1024 * 1024;
// What the loading layer may hold before the page reads it: past it, it stops taking from the
// socket, so a server that streams without end cannot fill our memory.
constexpr qint64 kReadBufferBytes = 64 * 1024;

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
    // The whole load, not only a silence, is limited: a server dripping bytes ends too.
    loadTimer_.setSingleShot(true);
    loadTimer_.setInterval(kDefaultLoadTimeLimitMs);
    connect(&loadTimer_, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("took longer than %1 ms").arg(loadTimer_.interval()),
             QStringLiteral("timed out"));
    });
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
    request.setTransferTimeout(kDefaultLoadTimeLimitMs);
    page_.clear();
    reply_ = network_->get(request);
    reply_->setReadBufferSize(kReadBufferBytes);
    connect(reply_, &QIODevice::readyRead, this, &WebView::takePage);
    connect(reply_, &QNetworkReply::finished, this, &WebView::finished);
    // An error status's own error comes just before the reply finishes. Any other error of a
    // page already under way (a body that would not inflate, say) may never be followed by the
    // reply's end while its read buffer is bounded: the load fails now.
    connect(reply_, &QNetworkReply::errorOccurred, this, [this] {
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() < 400)
            fail(QStringLiteral("broke off: %1").arg(QDebug::toString(reply_->error())),
                 reply_->errorString());
    });
    loadTimer_.start();
    emit didStartLoad();
}

void WebView::reload() {
    if (url_.isValid())
        load(url_);
}

void WebView::setLoadTimeLimit(int milliseconds) {
    loadTimer_.setInterval(milliseconds);
}

void WebView::stopLoading() {
    loadTimer_.stop();
    page_.clear();
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

bool WebView::takePage() {
    if (!reply_)
        return false;
    // One byte past the cap tells a page of exactly the cap from a larger one.
    page_ += reply_->read(kMaxPageBytes - page_.size() + 1);
    if (page_.size() <= kMaxPageBytes)
        return true;
    fail(QStringLiteral("passed %1 bytes").arg(kMaxPageBytes), QStringLiteral("page too large"));
    return false;
}

void WebView::fail(const QString& reason, const QString& shownError) {
    qCWarning(lcUI).noquote() << "page load failed:" << platform::redactUrl(url_) << reason;
    stopLoading();
    browser_->setPlainText(url_.toDisplayString());
    emit didFailLoad(shownError);
}

void WebView::finished() {
    if (!reply_ || !takePage())
        return;
    loadTimer_.stop();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    const QByteArray body = std::exchange(page_, QByteArray());
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcUI) << "page load failed:" << platform::redactUrl(url_) << reply->error();
        browser_->setPlainText(url_.toDisplayString());
        emit didFailLoad(reply->errorString());
        return;
    }
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (type.startsWith("text/plain"))
        browser_->setPlainText(QString::fromUtf8(body));
    else
        browser_->setHtml(QString::fromUtf8(body));
    emit didFinishLoad();
}

} // namespace ui
