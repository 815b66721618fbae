// SPDX-License-Identifier: GPL-3.0-or-later
// The privacy terms page pushed from registration: a title bar with a back button over the
// maker's web page "/static/sem/service/services1.html". Main thread only.
#pragma once

#include "Platform/UI/ViewController.h"

#include <QUrl>

namespace ui {
class WebView;
}

class AgreementViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit AgreementViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    void backButton(); // pops the page

    // The page's address on the product family's web site (a deployment setting).
    static QUrl pageUrl();
    ui::WebView* webView() const { return webView_; }

private:
    ui::WebView* webView_ = nullptr;
};
