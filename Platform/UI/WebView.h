// SPDX-License-Identifier: GPL-3.0-or-later
// A page of the maker's web site: fetched with one GET and shown as rich text. It runs no
// scripts or plugins and loads nothing else; links open through UrlOpener. A failed load
// shows the address. Main thread only.
#pragma once

#include "Platform/UI/View.h"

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

    void load(const QUrl& url);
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

    QTextBrowser* browser_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QUrl url_;
    bool scales_ = false;
};

} // namespace ui
