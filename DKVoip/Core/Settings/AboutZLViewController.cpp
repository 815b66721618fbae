// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Settings/AboutZLViewController.h"

#include "DKNetLibrary/Network/NetController.h"
#include "DKNetLibrary/Network/NetState.h"
#include "DKNetLibrary/VersionControl/DKControllerVersionTool.h"
#include "DKVoip/AppDelegate/AppConfigRequest.h"
#include "DKVoip/Core/LoginRegister/ActivityButton.h"
#include "DKVoip/Core/LoginRegister/NavigationTitle.h"
#include "DKVoip/Public/AppServices/AppServices.h"
#include "DKVoip/Public/Popups/AlertViewBlock.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/UrlOpener.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcAbout, "dkvoip.about")

namespace {

const QString kCheckTitle = QStringLiteral("检查新版本");
const QString kUpdateTitle = QStringLiteral("升级提示");
const QString kUpdateNow = QStringLiteral("立即升级");
const QString kPrompt = QStringLiteral("提示");
// The path is appended to the deployment's "AppDelegate.configBase" value to form the address of
// the configuration request.
const QString kConfigPath = QStringLiteral("/app/ios/zl/iphone_config.xml");
const QString kNote =
    QStringLiteral("应用说明：\n1. 只支持对外拨打，不支持接听功能。 \n2. "
                   "不限地域，全球范围内均可使用ZOdu进行呼叫。 "
                   "\n3. 只支持拨打中国大陆的手机、座机，被叫方无需安装ZOdu。 \n4. "
                   "ZOdu会消耗一定的网络流量，建议在wifi下使用，3G/4G下消耗的流量由用户自己承担。");

// Opens an address through the platform opener; an empty one opens nothing.
void openAddress(const QString& address) {
    // An empty address, whether from the update data or from getAppAddress, logs a warning and
    // returns, so the opener never receives an empty URL.
    if (address.isEmpty()) {
        qCWarning(lcAbout) << "no store page for the active environment: nothing to open";
        return;
    }
    ui::UrlOpener::shared().open(QUrl(address));
}

} // namespace

AboutZLViewController::AboutZLViewController(QObject* parent) : BaseViewController(parent) {}

void AboutZLViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    navigationItem().titleView =
        NavigationTitle::make(QStringLiteral("关于ZOdu"), ui::boldSystemFont(18));

    // The exit button is made without a parent and handed to the navigation item as its right
    // view.
    exitButton_ = new ui::Button(QRectF(0, 0, 80, 54));
    exitButton_->setTitle(QStringLiteral("退出登录"));
    exitButton_->setTitleFont(ui::systemFont(16));
    exitButton_->setTitleColor(Qt::white);
    exitButton_->setTitleColor(Qt::gray, ui::Button::Highlighted);
    exitButton_->setTitleEdgeInsets(ui::EdgeInsets{0, 0, 0, -20});
    connect(exitButton_, &ui::Button::touchUpInside, this, &AboutZLViewController::exitOut);
    navigationItem().rightView = exitButton_;

    ui::View* v = view();
    auto* logo = new ui::ImageView(QRectF(120, 100, 80, 80), v);
    logo->setImage(ui::Images::named(QStringLiteral("logo_icon")));

    versionLabel_ = new ui::Label(QRectF(0, 190, 320, 24), v);
    // The text comes from the bundle's short version string. When that value is missing, the text
    // is only "ZOdu " followed by nothing.
    versionLabel_->setText(
        QStringLiteral("ZOdu %1").arg(platform::Bundle::main()
                                          .infoValue(QStringLiteral("CFBundleShortVersionString"))
                                          .toString()));
    versionLabel_->setFont(ui::systemFont(18));
    versionLabel_->setTextColor(Qt::gray);
    versionLabel_->setTextAlignment(Qt::AlignHCenter);

    verCheckButton_ = new ActivityButton(QRectF(15, 230, 290, 46), kCheckTitle, v);
    connect(verCheckButton_, &ui::Button::touchUpInside, this, &AboutZLViewController::checkVer);

    // The note label starts with height 0 at y 291, which is 15 below the 46-high check button at
    // y 230. Its real height is set only after the text is in place.
    noteLabel_ = new ui::Label(QRectF(15, 230 + 46 + 15, 290, 0), v);
    noteLabel_->setFont(ui::systemFont(14));
    noteLabel_->setTextColor(Qt::gray);
    noteLabel_->setNumberOfLines(0);
    noteLabel_->setLineBreakMode(ui::LineBreak::WordWrap);
    noteLabel_->setText(kNote);
    // The width is fixed at 290 and the height bound of 10000 leaves wrapping free. Resetting the
    // frame to the measured height lets every line of the note show.
    const QSizeF fits = noteLabel_->sizeThatFits(QSizeF(290, 10000));
    noteLabel_->setFrame(QRectF(15, 230 + 46 + 15, 290, fits.height()));
}

ui::ActivityIndicator* AboutZLViewController::indicator() const {
    // Before viewDidLoad the check button does not exist yet, so the indicator is null.
    return verCheckButton_ ? verCheckButton_->indicator() : nullptr;
}

void AboutZLViewController::startActivity() {
    verCheckButton_->startActivity();
}

void AboutZLViewController::stopAcivity() {
    verCheckButton_->stopAcivity();
}

void AboutZLViewController::checkVer() {
    // The spinner starts at once, and the request goes out one second later through the scheduler.
    startActivity();
    platform::Scheduler::shared().after(1000, this, [this] { checkVerButtonTouchInsede(); });
}

void AboutZLViewController::checkVerButtonTouchInsede() {
    sentAppConfigRequest(nullptr);
}

void AboutZLViewController::sentAppConfigRequest(QObject*) {
    // The sender argument is ignored. The answer comes back to callBackWithConnectID through a
    // weak delegate bound to this controller, under connect ID 22.
    const QString base =
        platform::Deployment::shared().string(QStringLiteral("AppDelegate.configBase"));
    NetController::shareNetController().sendRequestWithID(kConnectID, base + kConfigPath, QString(),
                                                          {}, true, 0, CallBackDelegate::weak(this),
                                                          false, nullptr);
}

QString AboutZLViewController::getAppAddress() {
    return AppConfigRequest::getAppAddress();
}

void AboutZLViewController::callBackWithConnectID(int connectID, const QVariant& data,
                                                  int netState) {
    // The spinner stops on every answer before any branching, including successful answers that
    // carry another connect ID.
    stopAcivity();
    if (netState == NetStateTimeout) {
        alert(kPrompt, QStringLiteral("网络连接超时，请检查您的网络设置或重试"));
    } else if (netState == NetStateFailed) {
        alert(kPrompt, QStringLiteral("网络连接失败，请检查您的网络设置或重试"));
    } else if (netState == NetStateSuccess && connectID == kConnectID) {
        // The version state is computed from the whole response, and the update address from its
        // map form. That address may be empty, which the dialogs handle.
        const int state = DKControllerVersionTool::shareVersionTool().versionStateWith(data);
        showUpdate(state, AppConfigRequest::updateAddress(data.toMap()));
    }
}

void AboutZLViewController::showUpdate(int versionState, const QString& address) {
    // Every "$$$" in the hint message becomes a line break.
    const QString hint = DKControllerVersionTool::shareVersionTool().getHintMsg().replace(
        QStringLiteral("$$$"), QStringLiteral("\n"));
    // In the optional-update dialog, button 0 ("下次再说") only sets the pop-hint flag, and button 1
    // starts the update.
    if (versionState == VersionStateHint) {
        auto* a = new ui::AlertView(kUpdateTitle, hint, QStringLiteral("下次再说"), {kUpdateNow});
        showAlertViewWithCompleteBlock(a, [address](int index) {
            if (index == 0) {
                DKControllerVersionTool::setPopHintFlag(true);
            } else if (index == 1) {
                // An address from the update data wins. Only without one is "unzipSuccess" stored
                // as false and synced, and the app address opened instead.
                if (!address.isEmpty()) {
                    openAddress(address);
                    return;
                }
                platform::UserDefaults& defaults = platform::UserDefaults::shared();
                defaults.setValue(QStringLiteral("unzipSuccess"), false);
                defaults.synchronize();
                openAddress(getAppAddress());
            }
        });
    } else if (versionState == VersionStateForce) {
        // In the forced update only index 0 acts, and it opens the data's address, or else the app
        // address. Cancelling closes the dialog and does nothing more.
        auto* a = new ui::AlertView(kUpdateTitle, hint, kUpdateNow, {QStringLiteral("取消")});
        // The update is listed where a cancel button goes: Escape presses "取消", Enter updates.
        a->setDefaultButtonIndex(0);
        a->setEscapeButtonIndex(1);
        showAlertViewWithCompleteBlock(a, [address](int index) {
            if (index == 0)
                openAddress(address.isEmpty() ? getAppAddress() : address);
        });
    } else if (versionState == VersionStateLatest) {
        // Any version state other than hint, force or latest shows no dialog at all.
        alert(kUpdateTitle, QStringLiteral("当前已是最新版本。"));
    }
}

void AboutZLViewController::alert(const QString& title, const QString& message) {
    // The dialog has one "确定" button and no completion block.
    showAlertViewWithCompleteBlock(new ui::AlertView(title, message, QStringLiteral("确定"), {}),
                                   nullptr);
}

void AboutZLViewController::exitOut() {
    // The logout event is recorded when the confirmation opens, before the user answers, so it is
    // also counted when the user cancels.
    platform::Analytics::shared().event(QStringLiteral("Setting"), QStringLiteral("Logout"));
    auto* a = new ui::AlertView(kPrompt, QStringLiteral("您确定要退出吗？"), QStringLiteral("取消"),
                                {QStringLiteral("确定")});
    showAlertViewWithCompleteBlock(a, [](int index) {
        // Only "确定" at index 1 proceeds, and without an application object nothing happens. The
        // order is logout, then clearing the stored user info, then showing the login/register
        // screen.
        if (index != 1)
            return;
        AppServices* app = uApp();
        if (!app)
            return;
        app->logout();
        app->clearUserInfo();
        app->showLogin_Register();
    });
}
