// SPDX-License-Identifier: GPL-3.0-or-later
// Each account screen as a mouse and keyboard user meets it: a click into each field keeps the
// keyboard there (the screen's tap-to-end-editing leaves a click on a field alone), the keys
// typed next land in that field, and a click beside the fields ends editing. On the login
// screen Tab walks the visible fields and the login button, never into a hidden view.
#include "EntryFixture.h"

#include "DKVoip/Core/LoginRegister/ActivityButton.h"
#include "DKVoip/Core/LoginRegister/AlertPassWordViewController.h"
#include "DKVoip/Core/LoginRegister/DKTextField.h"
#include "DKVoip/Core/LoginRegister/ForgetInputPWViewController.h"
#include "DKVoip/Core/LoginRegister/ForgetPWViewController.h"
#include "DKVoip/Core/LoginRegister/NewPasswordForm.h"
#include "DKVoip/Core/LoginRegister/SmsCodeForm.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "support/ui/Touch.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

class ClickThrough : public EntryFixture {
protected:
    // The login screen, then the link titled `link` flips its sub-view in.
    LoginViewController* loginThen(const QString& link) {
        LoginViewController* login = openLogin();
        EXPECT_TRUE(tapButtonTitled(link));
        harness.settle();
        return login;
    }
    // A click at a point of the window where no field lies (left of every field).
    void clickBesideTheFields() {
        QWidget* window = &harness.window();
        const QPoint at(4, 300);
        QWidget* target = window->childAt(at);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
        QApplication::processEvents();
    }
    QWidget* focused() { return harness.window().focusWidget(); }
};

// One case per screen name; each opens its screen and names its fields in order.
class EachScreen : public ClickThrough, public ::testing::WithParamInterface<const char*> {
protected:
    QList<ui::TextField*> openScreen(const QString& name) {
        if (name == "login") {
            LoginViewController* screen = openLogin();
            return {screen->phoneTextField(), screen->passwordTextField()};
        }
        if (name == "registration" || name == "smsLogin") {
            RegisterViewController* screen =
                name == "registration" ? openRegistration()
                                       : loginThen(QStringLiteral("短信验证码登录"))->registerVC();
            return {screen->form()->phoneTF, screen->form()->verifyCodeTF};
        }
        if (name == "resetStep1") {
            ForgetPWViewController* step1 =
                loginThen(QStringLiteral("忘记密码？"))->forgetPasswordViewController();
            return {step1->form()->phoneTF, step1->form()->verifyCodeTF};
        }
        if (name == "resetStep2") {
            auto step2 = std::make_unique<ForgetInputPWViewController>();
            step2->setPhone(QStringLiteral("13900000007"));
            return {showAsRoot(std::move(step2))->form()->passwordTextField};
        }
        AlertPassWordViewController* page =
            showAsRoot(std::make_unique<AlertPassWordViewController>());
        return {page->oldPWTextField(), page->newPWTextField()};
    }
};

TEST_P(EachScreen, ClickedFieldKeepsTheKeysAndAClickBesideEndsEditing) {
    const QList<ui::TextField*> fields = openScreen(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(fields.isEmpty());
    const QString typed = QStringLiteral("123456");
    for (ui::TextField* field : fields) {
        ASSERT_NE(field, nullptr);
        SCOPED_TRACE(field->placeholder().toStdString());
        tap(field);
        EXPECT_EQ(focused(), field->lineEdit());
        typeKeys(typed);
        EXPECT_EQ(field->text(), typed);
    }
    clickBesideTheFields();
    for (ui::TextField* field : fields)
        EXPECT_NE(focused(), field->lineEdit());
}

INSTANTIATE_TEST_SUITE_P(AccountScreens, EachScreen,
                         ::testing::Values("login", "registration", "smsLogin", "resetStep1",
                                           "resetStep2", "changePassword"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST_F(ClickThrough, TabWalksPhonePasswordAndLoginButNeverIntoAHiddenView) {
    LoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    // The other sub-views, once shown, stay behind the phone-and-password view.
    for (const QString link : {QStringLiteral("忘记密码？"), QStringLiteral("短信验证码登录")}) {
        ASSERT_TRUE(tapButtonTitled(link));
        harness.settle();
        login->showSubView(0);
        harness.settle();
    }
    tap(login->phoneTextField());
    typeKeys(QStringLiteral("13900000007"));
    const QList<QWidget*> walk{login->passwordTextField()->lineEdit(), login->loginButton(),
                               login->phoneTextField()->lineEdit()};
    for (QWidget* next : walk) {
        clickKey(Qt::Key_Tab);
        EXPECT_EQ(focused(), next);
    }
    EXPECT_EQ(login->phoneTextField()->text(), "13900000007");
}

} // namespace
