// SPDX-License-Identifier: GPL-3.0-or-later
// The account screens against the account-service stand-in and the maker's web stand-in, each
// its own process on 127.0.0.1, through the real client.
#include "EntryFixture.h"

#include "DKVoip/Core/LoginRegister/AgreementViewController.h"
#include "DKVoip/Core/LoginRegister/SmsCodeForm.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "DKVoip/Public/VoIPTools/VoIPHTTPCode.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/WebView.h"
#include "support/account/AccountStandIn.h"
#include "support/session/StandInServer.h"
#include "support/ui/FakeAppServices.h"
#include "support/ui/Touch.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>

namespace {

class StandIn : public EntryFixture {
protected:
    StandIn() { EXPECT_TRUE(service.isRunning()); }

    // The code the stand-in issued to `phone` for registration, from its control route.
    QString issuedCode(const QString& phone) {
        QNetworkAccessManager manager;
        QNetworkRequest request(
            QUrl(service.baseUrl() + "/_standin/sms?phone=" + phone + "&type=3"));
        request.setTransferTimeout(5000);
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // A reply that is not a JSON object gives an empty object and so an empty string; the SMS
        // login test takes empty to mean no code was issued.
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer.value("code").toString();
    }
    void loginWith(LoginViewController* login, const QString& phone, const QString& password) {
        login->phoneTextField()->setText(phone);
        login->passwordTextField()->setText(password);
        login->login();
        // Callers read the results right after this advance, so the look-up's answer must be
        // handled within it.
        harness.advance(1000);
    }

    AccountStandIn service;
    // The screens reach the real client; only the engine stays a recording fake.
    AccountService realService_;
    // This scope is what routes the screens and AccountService::shared() to realService_.
    platform::ScopedShared<AccountService> realClient_{realService_};
};

TEST_F(StandIn, LoginStoresTheAccountAndStartsTheEngine) {
    LoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    loginWith(login, AccountStandIn::kPhone, AccountStandIn::kPassword);
    EXPECT_EQ(UConfig::getUNumber(), AccountStandIn::kNumber);
    EXPECT_EQ(UConfig::getUID(), AccountStandIn::kUid);
    EXPECT_EQ(UConfig::getPassword(), AccountStandIn::kPassword);
    // Exactly one engine command: a login with the number the service returned.
    EXPECT_EQ(engineCommands(),
              QStringList{QStringLiteral("login %1").arg(AccountStandIn::kNumber)});
}

// A mouse and keyboard user: clicks into the fields, types, Tab to "登录" and Space.
TEST_F(StandIn, LoginThroughClicksAndKeysOnly) {
    showWelcome(true);
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("登录")));
    harness.settle();
    LoginViewController* login = LoginViewController::share();
    ASSERT_NE(login, nullptr);
    tap(login->phoneTextField());
    typeKeys(AccountStandIn::kPhone);
    tap(login->passwordTextField());
    typeKeys(AccountStandIn::kPassword);
    clickKey(Qt::Key_Tab);
    clickKey(Qt::Key_Space);
    harness.advance(1000);
    EXPECT_EQ(UConfig::getUNumber(), AccountStandIn::kNumber);
    EXPECT_EQ(engineCommands(),
              QStringList{QStringLiteral("login %1").arg(AccountStandIn::kNumber)});
}

// The service answers a registration-type code request for a number that has an account with
// 301, so SMS-code login never reaches the code check for it: the screen sends the user to the
// password login instead.
TEST_F(StandIn, SmsLoginWithARegisteredNumberIsSentToThePasswordLogin) {
    LoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("短信验证码登录")));
    harness.settle();
    RegisterViewController* sms = login->registerVC();
    ASSERT_NE(sms, nullptr);
    tap(sms->form()->phoneTF);
    typeKeys(AccountStandIn::kPhone);
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("获取验证码")));
    ASSERT_TRUE(tapAlertButton(QStringLiteral("确定")));
    harness.advance(100);
    const QList<ui::AlertView*> alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->message(), "号码已存在,请直接登录");
    // An empty result from the control route means the service sent no SMS for this phone.
    EXPECT_TRUE(issuedCode(AccountStandIn::kPhone).isEmpty()) << "no SMS was sent";
    ASSERT_TRUE(tapAlertButton(QStringLiteral("登录")));
    harness.settle();
    EXPECT_TRUE(login->phoneTextField()->isVisible());
    // Choosing "登录" on the alert brings back the password view and hides the SMS view.
    EXPECT_FALSE(sms->view()->isVisible());
}

TEST_F(StandIn, RefusalAndTimeOutShowTheirTexts) {
    LoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    // The fault is keyed on the command, so only the user-info look-up answers 402.
    service.setFault({{"cmd", "sdkgetuserinfo"}, {"code", 402}});
    loginWith(login, AccountStandIn::kPhone, AccountStandIn::kPassword);
    EXPECT_EQ(hintText(), VoIPHTTPCode::retuenCodeDescription(402));

    platform::UserDefaults::shared().setValue(QStringLiteral("Account/TimeoutSeconds"), 1);
    service.setFault({{"cmd", "sdkgetuserinfo"}, {"reply", "silent"}, {"seconds", 4}});
    loginWith(login, AccountStandIn::kPhone, AccountStandIn::kPassword);
    EXPECT_EQ(hintText(), "请求超时");
    // A timed-out look-up stores no account and sends no engine command.
    EXPECT_FALSE(UConfig::hasUserInfo());
    EXPECT_TRUE(engineCommands().isEmpty());
}

TEST_F(StandIn, RegistrationSetsTheShownPassword) {
    const QString phone = QStringLiteral("13900000123");
    RegisterViewController* screen = openRegistration();
    ASSERT_NE(screen, nullptr);
    screen->form()->phoneTF->setText(phone);
    screen->getVerifyCode();
    ASSERT_TRUE(tapAlertButton(QStringLiteral("确定")));
    const QString code = issuedCode(phone);
    ASSERT_EQ(code.size(), 6);
    screen->form()->verifyCodeTF->setText(code);
    screen->next();
    harness.advance(1000);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1);
    // The shown password is taken from the alert text; if that wording changes, the match fails
    // and the test stops.
    const auto match = QRegularExpression(QStringLiteral("默认密码为:(\\d{6})。"))
                           .match(ui::AlertView::visibleAlerts().first()->message());
    ASSERT_TRUE(match.hasMatch());
    const QString shown = match.captured(1);
    EXPECT_EQ(UConfig::getPassword(), shown);
    // The service now holds the shown password: a look-up with it succeeds.
    const auto info = AccountService::shared().getUserInfo(phone, shown);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->resultCode(), 1);
    ASSERT_TRUE(tapAlertButton(QStringLiteral("确定")));
    // Registration goes on to login and home without a logout, unlike the reset.
    EXPECT_EQ(harness.app().calls, (QStringList{"login", "showHome"}));
}

TEST_F(StandIn, AgreementPageLoadsFromTheMakersSite) {
    auto web = StandInServer::makerWeb();
    ASSERT_TRUE(web->isReady());
    QVariantMap deployment = service.defaultDeployment();
    deployment.insert(QStringLiteral("AppDelegate.familyWebBase"), web->baseUrl());
    service.setDeployment(deployment);
    RegisterViewController* screen = openRegistration();
    ASSERT_NE(screen, nullptr);
    screen->showWebView();
    harness.settle();
    auto* page =
        qobject_cast<AgreementViewController*>(screen->navigationController()->topViewController());
    ASSERT_NE(page, nullptr);
    // qWaitFor keeps the event loop running for up to 5000 ms until loading ends; EXPECT lets the
    // text check run even on a time-out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->webView()->isLoading(); }, 5000));
    EXPECT_TRUE(page->webView()->shownText().contains(QStringLiteral("隐私协议和条款")));
}

} // namespace
