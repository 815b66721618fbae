// SPDX-License-Identifier: GPL-3.0-or-later
// The earn-minutes hub: badges from the pay state and its notification, the no-network toast,
// WeChat and Weibo shares through the application object and the sharing stand-in.
#include "SettingsFixture.h"

#include "DKNetLibrary/Network/NetTestEnvironment.h"
#include "DKVoip/Core/Settings/DownLoadSmvViewController.h"
#include "DKVoip/Core/Settings/PhoneChargeCell.h"
#include "DKVoip/Core/Settings/PhoneRateViewController.h"
#include "DKVoip/Core/Settings/SMSViewController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Sharing/WeiboShare.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableView.h"

#include <QApplication>

namespace {

// Badges are told apart by comparing pixels with these named images.
const QString kBadgeDone = QStringLiteral("alreaycharge.png");
const QString kBadgeOpen = QStringLiteral("20minute.png");

// A Weibo library that records what the hub sends.
class RecordingWeibo : public platform::WeiboShare {
public:
    void setDebugMode(bool) override {}
    bool registerApp(const QString&) override { return true; }
    bool isInstalled() const override { return true; }
    bool send(const platform::WBRequest& request) override {
        sent << request;
        return true;
    }
    bool handleOpenURL(const QUrl&, platform::WeiboSDKDelegate*) override { return false; }
    QList<platform::WBRequest> sent;
};

class EarnHub : public SettingsFixture {
protected:
    // The pay state is written into user defaults before the controller is built, so the hub reads
    // it at creation.
    PhoneRateViewController* openHub(const QVariantMap& payState) {
        platform::UserDefaults::shared().setValue("payState", payState);
        return show(std::make_unique<PhoneRateViewController>());
    }
    // Each row's badge: "done", "open" or "" (none drawn).
    QStringList badges(PhoneRateViewController* hub) {
        QStringList out;
        // The hub has five rows. Any shown image other than the done badge counts as "open",
        // whichever image it is.
        for (int row = 0; row < 5; ++row) {
            auto* cell = qobject_cast<PhoneChargeCell*>(hub->listView()->cellForRow({0, row}));
            const QImage shown = cell ? cell->chargeImgeV()->image().toImage() : QImage();
            out << (shown.isNull()                                     ? ""
                    : shown == ui::Images::named(kBadgeDone).toImage() ? "done"
                                                                       : "open");
        }
        return out;
    }

    // weibo is declared before weiboScope, so it is built first and destroyed last, because
    // members are destroyed in reverse order.
    RecordingWeibo weibo;
    platform::ScopedShared<platform::WeiboShare> weiboScope{weibo};
};

// shareWenbo counts as set whether it is 1 or "1", while "x" and 0 do not. An empty state draws no
// badge on any row.
TEST_F(EarnHub, BadgesFollowThePayStateAndItsNotification) {
    const struct {
        QVariantMap payState;
        QStringList badges;
    } cases[] = {
        {{{"shareWenbo", 1}}, {"", "open", "open", "done", "open"}},
        {{{"shareWenbo", "1"}, {"shareSMSFriends", "x"}, {"shareWenxinFriends", 0}},
         {"", "open", "open", "done", "open"}},
        {{}, {"", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        PhoneRateViewController* hub = openHub(c.payState);
        EXPECT_EQ(badges(hub), c.badges);
    }
    PhoneRateViewController* hub = openHub({{"shareWenbo", 1}});
    auto& center = platform::NotificationCenter::shared();
    // The notification's map replaces the state rather than merging with it: the SMS row turns
    // done and the Weibo row goes back to open.
    center.post("PhoneRateNofication", QVariantMap{{"shareSMSFriends", 1}});
    EXPECT_EQ(badges(hub), (QStringList{"", "open", "open", "open", "done"}));
    // A nil object empties the state and leaves the badges as drawn.
    center.post("PhoneRateNofication", QVariant());
    EXPECT_TRUE(hub->checkDic().isEmpty());
    EXPECT_EQ(badges(hub), (QStringList{"", "open", "open", "open", "done"}));
}

TEST_F(EarnHub, NoNetworkShowsTheToastAndStillFiveRows) {
    harness.app().reachable = false;
    PhoneRateViewController* hub = openHub({});
    // With no network the toast shows, yet the list still has all five rows.
    EXPECT_TRUE(labelShown("当前无网络连接，无法赠送时长"));
    EXPECT_EQ(hub->listView()->numberOfRows(0), 5);
}

TEST_F(EarnHub, SharesGoThroughTheApplicationObjectOnlyWhenInstalled) {
    const QString redirect = QStringLiteral("https://weibo.test/oauth/default-redirect");
    // The redirect setting given to the network environment is what the Weibo request must carry.
    NetTestEnvironment env({}, {{"WeiboShare.redirectURI", redirect}});
    const struct {
        int row;
        bool installed;
        QStringList calls;
        int weiboSent;
    } cases[] = {
        {1, false, {"setIsWXShare 1"}, 0},
        {2, false, {"setIsWXShare 1"}, 0},
        {3, false, {"setIsWXShare 0"}, 0},
        {1, true, {"setIsWXShare 1", "changeScene 1", "sendLinkContent"}, 0},
        {2, true, {"setIsWXShare 1", "changeScene 0", "sendLinkContent"}, 0},
        {3, true, {"setIsWXShare 0"}, 1},
    };
    // Rows 1 and 2 call setIsWXShare with 1 and pick scene 1 or 0; row 3 calls it with 0 and goes
    // to Weibo. Installation is read from the app object, because the recording Weibo always
    // claims to be installed.
    for (const auto& c : cases) {
        harness.app().calls.clear();
        harness.app().weixin = harness.app().weibo = c.installed;
        harness.app().token = "token-1";
        weibo.sent.clear();
        PhoneRateViewController* hub = openHub({});
        // No toast may be left over from the previous case; the wait and flush at the end of each
        // pass make that hold.
        ASSERT_FALSE(labelShown("您尚未安装客户端, 请安装后再分享"));
        hub->listView()->tapRow({0, c.row});
        EXPECT_EQ(harness.app().calls, c.calls) << c.row << c.installed;
        EXPECT_EQ(labelShown("您尚未安装客户端, 请安装后再分享"), !c.installed) << c.row;
        ASSERT_EQ(weibo.sent.size(), c.weiboSent);
        if (c.weiboSent) {
            // The Weibo request carries the shared message and the app's token.
            EXPECT_EQ(weibo.sent[0].text, PhoneRateViewController::messageToShare());
            EXPECT_EQ(weibo.sent[0].accessToken, "token-1");
            // It carries an authorisation request for every right, back to the setting's
            // address, and no user information.
            EXPECT_EQ(weibo.sent[0].authorize.redirectURI, redirect);
            EXPECT_EQ(weibo.sent[0].authorize.scope, "all");
            EXPECT_TRUE(weibo.sent[0].userInfo.isEmpty());
        }
        harness.advance(3000); // the toast fades
        harness.settle();
        flushDeletes();
    }
    // The message starts with the fixed text followed by a blank, and ends with "/zl".
    EXPECT_TRUE(PhoneRateViewController::messageToShare().startsWith(
        "拨号神器！秒杀微信电话本，国际国内漫游全免费，手机座机随便打，送你60分钟时长，领走，不谢！"
        " "));
    EXPECT_TRUE(PhoneRateViewController::messageToShare().endsWith("/zl"));
}

// The bottom toast leaves the footer's lines readable.
TEST_F(EarnHub, TheBottomToastLeavesTheFooterReadable) {
    harness.app().weixin = false;
    PhoneRateViewController* hub = openHub({});
    hub->listView()->tapRow({0, 1});
    // Finds the first visible label with exactly this text and maps its position through its
    // parent into window coordinates. An empty rect means no such label is shown.
    const auto shownRect = [this](const QString& text) {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* label = qobject_cast<ui::Label*>(widget);
            if (label && label->text() == text && label->isVisible()) {
                QWidget* box = label->parentWidget(); // the toast, or the footer
                return QRect(box->mapTo(&harness.window(), label->pos()), label->size());
            }
        }
        return QRect();
    };
    const QRect toast = shownRect("您尚未安装客户端, 请安装后再分享");
    ASSERT_FALSE(toast.isEmpty());
    // Both footer lines must be found, and neither may overlap the toast.
    for (const char* line : {"每天登录赠送20分钟", "每月1号赠送60分钟"}) {
        const QRect footer = shownRect(line);
        ASSERT_FALSE(footer.isEmpty()) << line;
        EXPECT_FALSE(toast.intersects(footer)) << line;
    }
    // Lets the toast fade and be deleted before the fixture ends.
    harness.advance(3000);
    harness.settle();
    flushDeletes();
}

TEST_F(EarnHub, FamilyAndSmsRowsPushTheirScreens) {
    // Row 0 pushes the download screen and row 4 the SMS screen. Each push hides the hub's back
    // button and the bottom bar.
    for (const int row : {0, 4}) {
        PhoneRateViewController* hub = openHub({});
        hub->listView()->tapRow({0, row});
        harness.settle();
        if (row == 0)
            EXPECT_NE(qobject_cast<DownLoadSmvViewController*>(top()), nullptr);
        else
            EXPECT_NE(qobject_cast<SMSViewController*>(top()), nullptr);
        EXPECT_TRUE(hub->navigationItem().hidesBackButton);
        EXPECT_TRUE(nav()->hidesBottomBar());
    }
}

} // namespace
