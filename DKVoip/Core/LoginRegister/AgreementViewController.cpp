// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/AgreementViewController.h"

#include "Platform/Foundation/Deployment.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/WebView.h"

AgreementViewController::AgreementViewController(QObject* parent) : ui::ViewController(parent) {}

QUrl AgreementViewController::pageUrl() {
    // Trailing slashes are dropped before the path is joined, so a base ending in "/" or "//"
    // gives the same URL as one ending in neither.
    const QString base =
        platform::Deployment::shared().string(QStringLiteral("AppDelegate.familyWebBase"));
    QString trimmed = base;
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return QUrl(trimmed + QStringLiteral("/static/sem/service/services1.html"));
}

// Frames (points): title bar (0, 0, 320, 64) "navigationBar_sub_64pts"; title
// (74, 31, 172, 21); back (15, 25, 33, 33) "back_up"; web view (0, 64, 320, H - 64).
void AgreementViewController::viewDidLoad() {
    ui::View* v = view();
    v->setBackgroundColor(Qt::white);
    auto* titleView = new ui::View(QRectF(0, 0, 320, 64), v);
    auto* bar = new ui::ImageView(QRectF(0, 0, 320, 64), titleView);
    bar->setImage(ui::Images::named(QStringLiteral("navigationBar_sub_64pts")));
    auto* titleName = new ui::Label(QRectF(74, 31, 172, 21), titleView);
    // The 172-point label runs from x 74 to 246, which centres it on x 160 of the 320-point width.
    titleName->setText(QStringLiteral("隐私协议和条款"));
    titleName->setTextColor(Qt::white);
    titleName->setTextAlignment(Qt::AlignHCenter);
    titleName->setFont(ui::systemFont(17));
    auto* backBtn = new ui::Button(QRectF(15, 25, 33, 33), titleView);
    backBtn->setImage(ui::Images::named(QStringLiteral("back_up")));
    // The back button's only action is to pop this page.
    connect(backBtn, &ui::Button::touchUpInside, this, &AgreementViewController::backButton);
    const double height = ui::screenSize().height();
    // The web view fills the screen below the 64-point bar. On a screen 568 points tall it is 504
    // points high.
    webView_ = new ui::WebView(QRectF(0, 64, 320, height - 64), v);
    // Scales the page to the 320-point width.
    webView_->setScalesPageToFit(true);
    // Loading starts as soon as the view is built; the address is read afresh from the deployment
    // settings each time.
    webView_->load(pageUrl());
}

void AgreementViewController::backButton() {
    // Does nothing when the page is not inside a navigation controller.
    if (ui::NavigationController* nav = navigationController())
        nav->pop(true);
}
