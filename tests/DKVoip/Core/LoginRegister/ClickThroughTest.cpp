// SPDX-License-Identifier: GPL-3.0-or-later
// Each account screen as a mouse and keyboard user meets it: a click into each field keeps the
// keyboard there (the screen's tap-to-end-editing leaves a click on a field alone), the keys
// typed next land in that field, and a click beside the fields ends editing. A screen opens
// with its first field focused; Enter goes from field to field and in the last presses the
// screen's main button. Tab walks the visible fields and buttons, never into a hidden view;
// the welcome screen's buttons are reached with Tab and pressed with Space or Enter; an
// alert's buttons answer Enter and Escape.
#include "EntryFixture.h"

#include "DKVoip/Core/LoginRegister/ActivityButton.h"
#include "DKVoip/Core/LoginRegister/AlertPassWordViewController.h"
#include "DKVoip/Core/LoginRegister/DKTextField.h"
#include "DKVoip/Core/LoginRegister/ForgetInputPWViewController.h"
#include "DKVoip/Core/LoginRegister/ForgetPWViewController.h"
#include "DKVoip/Core/LoginRegister/NewPasswordForm.h"
#include "DKVoip/Core/LoginRegister/SmsCodeForm.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "support/ui/Touch.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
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
    void openLoginByKeys(Qt::Key press);
};

// A screen's fields in order and the button that sends the form.
struct Form {
    QList<ui::TextField*> fields;
    ui::Button* mainButton = nullptr;
};

// One case per screen name; each opens its screen and names its fields in order.
class EachScreen : public ClickThrough, public ::testing::WithParamInterface<const char*> {
protected:
    Form openScreen(const QString& name) {
        if (name == "login") {
            LoginViewController* screen = openLogin();
            return {{screen->phoneTextField(), screen->passwordTextField()}, screen->loginButton()};
        }
        if (name == "registration" || name == "smsLogin") {
            RegisterViewController* screen =
                name == "registration" ? openRegistration()
                                       : loginThen(QStringLiteral("短信验证码登录"))->registerVC();
            return {{screen->form()->phoneTF, screen->form()->verifyCodeTF},
                    screen->form()->nextButton};
        }
        if (name == "resetStep1") {
            ForgetPWViewController* step1 =
                loginThen(QStringLiteral("忘记密码？"))->forgetPasswordViewController();
            return {{step1->form()->phoneTF, step1->form()->verifyCodeTF},
                    step1->form()->nextButton};
        }
        if (name == "resetStep2") {
            auto step2 = std::make_unique<ForgetInputPWViewController>();
            step2->setPhone(QStringLiteral("13900000007"));
            NewPasswordForm* form = showAsRoot(std::move(step2))->form();
            return {{form->passwordTextField}, form->doneButton};
        }
        AlertPassWordViewController* page =
            showAsRoot(std::make_unique<AlertPassWordViewController>());
        return {{page->oldPWTextField(), page->newPWTextField()},
                findButtonTitled(QStringLiteral("确定"))};
    }
};

TEST_P(EachScreen, OpensOnItsFirstFieldAndEnterGoesOnToTheMainButton) {
    const Form form = openScreen(QString::fromLatin1(GetParam()));
    ASSERT_NE(form.mainButton, nullptr);
    QSignalSpy pressed(form.mainButton, &ui::Button::touchUpInside);
    for (qsizetype i = 0; i < form.fields.size(); ++i) {
        ui::TextField* field = form.fields[i];
        SCOPED_TRACE(field->placeholder().toStdString());
        EXPECT_EQ(focused(), field->lineEdit());
        typeKeys(QStringLiteral("1390000000%1").arg(i));
        EXPECT_EQ(field->text(), QStringLiteral("1390000000%1").arg(i));
        EXPECT_EQ(pressed.count(), 0);
        clickKey(Qt::Key_Return);
    }
    EXPECT_EQ(pressed.count(), 1) << "Enter in the last field";
}

TEST_P(EachScreen, ClickedFieldKeepsTheKeysAndAClickBesideEndsEditing) {
    const QList<ui::TextField*> fields = openScreen(QString::fromLatin1(GetParam())).fields;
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
                               findButtonTitled(QStringLiteral("忘记密码？")),
                               findButtonTitled(QStringLiteral("短信验证码登录"))};
    for (QWidget* next : walk) {
        clickKey(Qt::Key_Tab);
        EXPECT_EQ(focused(), next);
    }
    clickKey(Qt::Key_Tab);
    EXPECT_TRUE(qobject_cast<ui::Button*>(focused())) << "the back button";
    clickKey(Qt::Key_Tab);
    EXPECT_EQ(focused(), login->phoneTextField()->lineEdit());
    EXPECT_EQ(login->phoneTextField()->text(), "13900000007");
}

// The welcome screen's buttons by Tab, "登录" pressed with `press`: the login screen opens with
// the keys going into its phone field.
void ClickThrough::openLoginByKeys(Qt::Key press) {
    Login_Register_ViewController* welcome = showWelcome(true);
    clickKey(Qt::Key_Tab);
    EXPECT_EQ(focused(), findButtonTitled(QStringLiteral("一键注册")));
    clickKey(Qt::Key_Tab);
    EXPECT_EQ(focused(), findButtonTitled(QStringLiteral("登录")));
    clickKey(press);
    harness.settle();
    ASSERT_NE(welcome->presentedViewController(), nullptr) << "the login screen opened";
    typeKeys(QStringLiteral("139"));
    LoginViewController* login = LoginViewController::share();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->phoneTextField()->text(), "139") << "typed into the focused phone field";
}

TEST_F(ClickThrough, WelcomeButtonsTakeTabAndSpace) {
    openLoginByKeys(Qt::Key_Space);
}

TEST_F(ClickThrough, WelcomeButtonsTakeTabAndEnter) {
    openLoginByKeys(Qt::Key_Return);
}

// The code request's confirmation: Escape is its "取消", Enter its "确定".
TEST_F(ClickThrough, CodeConfirmationAnswersEscapeAndEnter) {
    RegisterViewController* screen = openRegistration();
    typeKeys(QStringLiteral("13900000007"));
    account.script("getRegisterCode", 1);
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        tap(screen->form()->getVerifyCodeButton);
        ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1);
        clickKey(key);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().isEmpty());
        harness.settle();
        EXPECT_EQ(account.callCount("getRegisterCode"), key == Qt::Key_Return ? 1 : 0);
        EXPECT_EQ(screen->form()->countdown->isValid(), key == Qt::Key_Return);
    }
}

} // namespace
