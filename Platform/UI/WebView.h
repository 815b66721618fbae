// SPDX-License-Identifier: GPL-3.0-or-later
// A page of the maker's web site: fetched with one GET and shown as rich text. It runs no
// scripts or plugins and loads nothing else; links open through UrlOpener. A failed load
// shows the address; a page past 4 MiB or a load past its time limit fails. Main thread only.
#pragma once

#include "Platform/UI/View.h"

#include <QByteArray>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;

namespace ui {

class WebView : public View {
    Q_OBJECT
public:
    explicit WebView(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~WebView() override;

    static constexpr int kDefaultLoadTimeLimitMs = 30000;

    void load(const QUrl& url);
    // The longest a whole load may take, from the request to the page's last byte.
    void setLoadTimeLimit(int milliseconds);
    void reload();
    void stopLoading();
    QUrl url() const { return url_; }
    bool isLoading() const { return reply_ != nullptr; }
    bool scalesPageToFit() const { return scales_; }
    void setScalesPageToFit(bool scales) { scales_ = scales; } // pages are reflowed anyway
    QString shownText() const;                                 // the page as plain text

    void layoutSubviews() override;

signals:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString& error);

private:
    void finished();
    bool takePage(); // false once the page passed its cap, and the load failed
    void fail(const QString& reason, const QString& shownError);

    QTextBrowser* browser_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QByteArray page_; // what arrived of the page so far
    QTimer loadTimer_;
    QUrl url_;
    bool scales_ = false;
};

} // namespace ui
