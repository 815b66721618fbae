// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/GetFreeCallViewController.h"

#include "DKVoip/Core/LoginRegister/ActivityButton.h"
#include "DKVoip/Core/LoginRegister/LoginRegisterImages.h"
#include "DKVoip/Core/LoginRegister/NavigationTitle.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/UrlOpener.h"
#include "Platform/UI/View.h"

GetFreeCallViewController::GetFreeCallViewController(QObject* parent)
    : BaseViewController(parent) {}

// Frames (points): picture (0, 64, 320, its height); button (15, H - 61, 290, 46).
void GetFreeCallViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The title label comes from NavigationTitle::make, so it is white, centred, shrinks to fit
    // and is sized to its text.
    navigationItem().titleView =
        NavigationTitle::make(QStringLiteral("免费获取通话时长"), ui::boldSystemFont(18));
    // The same suffixed name gives both the frame's height and the pixmap, so the picture is never
    // stretched vertically. On the short screen it is "getfreeCall_i4", otherwise
    // "getfreeCall_i5".
    const QString name = LoginRegisterImages::sized(QStringLiteral("getfreeCall"));
    picture_ = new ui::ImageView(
        QRectF(0, ui::kTopBarsHeight, 320, ui::Images::sizeOf(name).height()), view());
    picture_->setImage(ui::Images::named(name));
    // The button's top sits 61 points above the bottom of the view's bounds as they are at load
    // time. With its height of 46, that leaves a 15-point margin below it.
    download_ = new ui::Button(QRectF(15, view()->bounds().height() - 61, 290, 46), view());
    download_->setTitle(QStringLiteral("下载DravikSumvane"));
    ActivityButton::applyBlueLook(download_);
    connect(download_, &ui::Button::touchUpInside, this, &GetFreeCallViewController::downloadSMV);
}

void GetFreeCallViewController::downloadSMV() {
    // The analytics event goes out before the URL is opened, so it is recorded even if opening
    // fails.
    platform::Analytics::shared().event(QStringLiteral("Setting"), QStringLiteral("downApps"));
    ui::UrlOpener::shared().open(
        QUrl(platform::Deployment::shared().string(QStringLiteral("AppDelegate.familyStoreURL"))));
}
