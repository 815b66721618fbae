// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/LoginRegister/Login_Register_ViewController.h"

#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Core/LoginRegister/LoginRegisterImages.h"
#include "DKVoip/Core/LoginRegister/LoginViewController.h"
#include "DKVoip/Core/LoginRegister/RegisterViewController.h"
#include "Platform/Analytics/Analytics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/View.h"

namespace {
bool switchOn() {
    // The setting is read fresh on each call, so buildLayout and onSwitchGet both see its current
    // value.
    return platform::UserDefaults::shared().boolForKey(QStringLiteral("kIsShowUserPay"));
}
} // namespace

Login_Register_ViewController::Login_Register_ViewController(QObject* parent)
    : ui::ViewController(parent) {}

Login_Register_ViewController::~Login_Register_ViewController() {
    // Removal only happens when viewWillAppear actually added the observer.
    if (observingSwitch_)
        platform::NotificationCenter::shared().removeObserver(this);
}

void Login_Register_ViewController::viewDidLoad() {
    buildLayout();
}

// Frames (points; W, H the screen's size):
//   background pattern       the whole view
//   logo                     (33, 55, 254, 238)
//   slogan                   (0, 300, 320, 40)  two lines, white system 12, centred
//   "一键注册" (switch on)    (W - 305, H - 130, 290, 46)  green
//   "登录"                   (W - 305, H - 70, 290, 46)   blue
void Login_Register_ViewController::buildLayout() {
    ui::View* root = view();
    root->setBackgroundPattern(LoginRegisterImages::background());
    auto* logo = new ui::ImageView(QRectF(33, 55, 254, 238), root);
    logo->setImage(LoginRegisterImages::logo());
    auto* slogan = new ui::Label(QRectF(0, 300, 320, 40), root);
    slogan->setNumberOfLines(2);
    slogan->setLineBreakMode(ui::LineBreak::WordWrap);
    slogan->setFont(ui::systemFont(12));
    slogan->setTextColor(Qt::white);
    slogan->setTextAlignment(Qt::AlignHCenter);
    slogan->setText(QStringLiteral("Dravik免费为您提供通话服务\n零距离沟通从此开始"));
    // hasRegisterButton_ records whether the green button exists, so onSwitchGet never creates a
    // second one.
    if (switchOn()) {
        registerButton_ =
            makeWideButton(130, QStringLiteral("一键注册"), QStringLiteral("buttun_green"));
        hasRegisterButton_ = true;
    } else {
        hasRegisterButton_ = false;
    }
    makeWideButton(70, QStringLiteral("登录"), QStringLiteral("buttun_blue"));
}

ui::Button* Login_Register_ViewController::makeWideButton(double bottomOffset, const QString& title,
                                                          const QString& images) {
    const QSizeF screen = ui::screenSize();
    // The frame is derived from the screen size. On a 320 x 568 screen, offset 130 gives (15, 438,
    // 290, 46), keeping 15 points at the right edge. The button is created without a parent and
    // added to the view below.
    auto* button =
        new ui::Button(QRectF(screen.width() - 305, screen.height() - bottomOffset, 290, 46));
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(ui::systemFont(17));
    button->setBackgroundImage(ui::Images::named(images + QStringLiteral("_normal")));
    button->setBackgroundImage(ui::Images::named(images + QStringLiteral("_press")),
                               ui::Button::Highlighted);
    view()->addSubview(button);
    // The action is chosen from the image stem: "buttun_green" calls registerButtonAction, any
    // other stem calls loginButtonAction.
    const bool isRegister = images == QLatin1String("buttun_green");
    connect(button, &ui::Button::touchUpInside, this, [this, isRegister] {
        if (isRegister)
            registerButtonAction();
        else
            loginButtonAction();
    });
    return button;
}

void Login_Register_ViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The observer is added on the first appearance only; later appearances return here.
    if (observingSwitch_)
        return;
    observingSwitch_ = true;
    platform::NotificationCenter::shared().addObserver(
        QStringLiteral("kSwitchGet"), this,
        [this](const platform::Notification&) { onSwitchGet(); });
}

void Login_Register_ViewController::onSwitchGet() {
    // Switch off removes the button and clears the flag. Switch on creates it only when it is
    // absent, so repeated notifications leave one button.
    if (!switchOn()) {
        hasRegisterButton_ = false;
        if (registerButton_)
            registerButton_->removeFromSuperview();
        registerButton_ = nullptr;
        return;
    }
    if (hasRegisterButton_)
        return;
    registerButton_ =
        makeWideButton(130, QStringLiteral("一键注册"), QStringLiteral("buttun_green"));
    hasRegisterButton_ = true;
}

void Login_Register_ViewController::presentWrapped(std::unique_ptr<ui::ViewController> screen) {
    // The screen is wrapped in a navigation controller with its bar hidden without animation, then
    // presented animated. Ownership moves into the presentation.
    auto nav = std::make_unique<BaseNavigationController>(std::move(screen));
    nav->setNavigationBarHidden(true, false);
    present(std::move(nav), true);
}

void Login_Register_ViewController::loginButtonAction() {
    platform::Analytics::shared().event(QStringLiteral("Launch"), QStringLiteral("clickLogin"));
    // Each tap builds a new login screen.
    presentWrapped(std::make_unique<LoginViewController>());
}

void Login_Register_ViewController::registerButtonAction() {
    platform::Analytics::shared().event(QStringLiteral("Launch"), QStringLiteral("clickRegister"));
    presentWrapped(std::make_unique<RegisterViewController>());
}
