// SPDX-License-Identifier: GPL-3.0-or-later
// The pages nothing opens: chosen-password registration, the change-password page, the
// free-minutes page, and the inset text field.
#include "EntryFixture.h"

#include "DKVoip/Core/LoginRegister/AlertPassWordViewController.h"
#include "DKVoip/Core/LoginRegister/DKTextField.h"
#include "DKVoip/Core/LoginRegister/GetFreeCallViewController.h"
#include "DKVoip/Core/LoginRegister/NewPasswordForm.h"
#include "DKVoip/Core/LoginRegister/RegisterInputPWViewController.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Window.h"
#include "support/ui/FakeAnalytics.h"
#include "support/ui/FakeAppServices.h"
#include "support/ui/ScreenFakes.h"
#include "support/ui/Touch.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class Orphans : public EntryFixture {
protected:
    // Phone and code are set before the screen is shown, because the registration call sends them
    // ahead of the password as phone|code|password.
    RegisterInputPWViewController* registerInput() {
        auto screen = std::make_unique<RegisterInputPWViewController>();
        screen->setPhone(QStringLiteral("13900000007"));
        screen->setAuthCode(QStringLiteral("123456"));
        return showAsRoot(std::move(screen));
    }
};

TEST_F(Orphans, ChosenPasswordLengthIsCheckedBeforeAnythingIsSent) {
    // The pairs are length and whether it is sent. They sit on both edges of the 6–16 rule: 5 and
    // 17 just outside, 6 and 16 just inside, and 0 for an empty field.
    const std::pair<int, bool> cases[] = {
        {0, false}, {5, false}, {6, true}, {16, true}, {17, false}};
    RegisterInputPWViewController* screen = registerInput();
    // Accepted lengths get a failing answer, so no account is stored and the screen stays in place
    // for the next case.
    account.script("registerAccount", user(-1));
    for (const auto& [length, accepted] : cases) {
        SCOPED_TRACE(length);
        // Counting before each case means only that case's call is checked, whatever earlier cases
        // sent.
        const int before = account.callCount("registerAccount");
        screen->form()->passwordTextField->setText(QString(length, QLatin1Char('a')));
        screen->done();
        // Advancing a second lets a request that `done` deferred run and answer before the count
        // is read.
        harness.advance(1000);
        EXPECT_EQ(account.callCount("registerAccount"), before + (accepted ? 1 : 0));
        if (!accepted) {
            EXPECT_EQ(hintText(), "密码必须为6～16位");
        }
        // Whether a length is refused or sent, the done button's title ends up back at "确定".
        EXPECT_EQ(screen->form()->doneButton->currentTitle(), "确定");
        harness.settle();
    }
    EXPECT_TRUE(harness.analytics().events().contains("event Register/finishRegister"));
}

TEST_F(Orphans, ChosenPasswordFailuresAndAccounts) {
    RegisterInputPWViewController* screen = registerInput();
    screen->form()->passwordTextField->setText(QStringLiteral("chosen1"));

    // Two answers are queued in order. The first `done` gets no result, giving the unknown-error
    // hint. The second gets an existing account, one not new.
    account.script("registerAccount", std::optional<UserInfoResult>());
    account.script("registerAccount", user(1, false));
    screen->done();
    harness.advance(1000);
    EXPECT_EQ(hintText(), "未知错误,请重试");
    // After the failure the done button takes touches again, which lets the second `done` go
    // through.
    EXPECT_TRUE(screen->form()->doneButton->receivesTouches());

    // An existing account: nothing stored until "登录".
    screen->done();
    harness.advance(1000);
    EXPECT_EQ(calls("registerAccount").last(), "13900000007|123456|chosen1");
    EXPECT_FALSE(UConfig::hasUserInfo());
    // "取消" on the existing-account alert stores nothing and reaches no app service. A further
    // `done` is needed to bring the alert back.
    ASSERT_TRUE(tapAlertButton(QStringLiteral("取消")));
    EXPECT_FALSE(UConfig::hasUserInfo());
    EXPECT_TRUE(harness.app().calls.isEmpty());
    screen->done();
    harness.advance(1000);
    // Only "登录" stores the chosen password. The app is then asked for "login" and then "showHome",
    // in that order.
    ASSERT_TRUE(tapAlertButton(QStringLiteral("登录")));
    EXPECT_EQ(UConfig::getPassword(), "chosen1");
    EXPECT_EQ(harness.app().calls, (QStringList{"login", "showHome"}));
}

TEST_F(Orphans, EditsStopAtSixteenOneByOne) {
    RegisterInputPWViewController* screen = registerInput();
    // Eighteen characters are typed one keystroke at a time. Each keystroke past sixteen is
    // refused, leaving "abcdefghijklmnop".
    typeInto(screen->form()->passwordTextField, QStringLiteral("abcdefghijklmnopqr"));
    EXPECT_EQ(screen->form()->passwordTextField->text(), "abcdefghijklmnop");
}

TEST_F(Orphans, ChangePasswordPageHasItsFieldsAndAConfirmThatDoesNothing) {
    AlertPassWordViewController* page = showAsRoot(std::make_unique<AlertPassWordViewController>());
    // The old-password field is reachable by tag 101 from the page's view.
    EXPECT_EQ(page->view()->viewWithTag(101), page->oldPWTextField());
    EXPECT_EQ(page->oldPWTextField()->placeholder(), "旧密码");
    EXPECT_EQ(page->newPWTextField()->frame(), QRectF(30, 160, 260, 40));
    // "确定" is tapped and then events settle. Afterwards no app call, no account call and no
    // presented controller may appear.
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("确定")));
    harness.settle();
    EXPECT_TRUE(harness.app().calls.isEmpty());
    EXPECT_TRUE(account.calls().isEmpty());
    EXPECT_EQ(harness.window().rootViewController()->presentedViewController(), nullptr);
}

TEST_F(Orphans, InsetTextFieldRectangles) {
    DKTextField field(QRectF(0, 0, 260, 40));
    const QRectF bounds(0, 0, 260, 40);
    // For a 260×40 bounds, text and editing rectangles start 5 in and the placeholder 10 in. All
    // three keep the width 255 and full height.
    EXPECT_EQ(field.textRectForBounds(bounds), QRectF(5, 0, 255, 40));
    EXPECT_EQ(field.editingRectForBounds(bounds), QRectF(5, 0, 255, 40));
    EXPECT_EQ(field.placeholderRectForBounds(bounds), QRectF(10, 0, 255, 40));
    field.setRightView(new ui::ImageView(QRectF(0, 0, 30, 30)));
    EXPECT_EQ(field.rightViewRectForBounds(bounds), QRectF(220, 5, 30, 30));
    // After layout the right view must sit exactly where rightViewRectForBounds reported, 220,5 at
    // 30×30.
    field.layoutSubviews();
    EXPECT_EQ(field.rightView()->frame(), QRectF(220, 5, 30, 30));
}

TEST_F(Orphans, FreeMinutesPagePicksThePictureBySizeAndOpensTheStorePage) {
    const QUrl store(QStringLiteral("https://store.test/family-app"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deployment.plist"));
    // A deployment property list carrying only the store URL is written into a temporary
    // directory. It is made owner read/write and installed as the shared deployment for this
    // test's scope.
    ASSERT_TRUE(platform::PropertyList::writeFile(
        path, QVariantMap{{QStringLiteral("AppDelegate.familyStoreURL"), store.toString()}}));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    platform::Deployment deployment(path);
    platform::ScopedShared<platform::Deployment> deploymentScope(deployment);
    // Each screen size shows a fresh page. The picture is 440 high on a tall screen and 352 on a
    // short one.
    for (const auto screenSize : {ui::Screen::Tall, ui::Screen::Short}) {
        ui::setScreen(screenSize);
        GetFreeCallViewController* page = showAsRoot(std::make_unique<GetFreeCallViewController>());
        EXPECT_EQ(page->picture()->frame().height(), screenSize == ui::Screen::Tall ? 440 : 352);
    }
    // The tap goes to the last page shown, and it must ask to open exactly the configured store
    // URL once, and log the download event.
    ASSERT_TRUE(tapButtonTitled(QStringLiteral("下载DravikSumvane")));
    EXPECT_EQ(harness.urlOpener().asked, QList<QUrl>{store});
    EXPECT_TRUE(harness.analytics().events().contains("event Setting/downApps"));
}

} // namespace
