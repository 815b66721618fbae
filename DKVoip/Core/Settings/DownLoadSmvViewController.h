// SPDX-License-Identifier: GPL-3.0-or-later
// The family-app page: the family application's download page in a web view with a store
// link over it, reloaded each time the application becomes active. Main thread only.
#pragma once

#include "DKVoip/Core/Common/BaseViewController.h"

namespace ui {
class ActivityIndicator;
class Button;
class Label;
class WebView;
} // namespace ui

class DownLoadSmvViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit DownLoadSmvViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void initWebView();
    void downSMV();
    void webViewDidFinishLoad();
    void DownLoadSmvNotification();

    QString URLStr() const { return URLStr_; }
    void setURLStr(const QString& url) { URLStr_ = url; }
    ui::WebView* webView() const { return webView_; }
    ui::ActivityIndicator* indicatorView() const { return indicatorView_; }
    ui::Button* downBtn() const { return downBtn_; }
    ui::Label* titleLabel() const { return titleLabel_; }

private:
    QString URLStr_;
    ui::WebView* webView_ = nullptr;
    ui::ActivityIndicator* indicatorView_ = nullptr;
    ui::Button* downBtn_ = nullptr;
    ui::Label* titleLabel_ = nullptr;
    bool observing_ = false;
};
