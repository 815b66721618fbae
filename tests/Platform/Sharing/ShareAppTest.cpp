// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Sharing/WeChatShare.h"
#include "Platform/Sharing/WeiboShare.h"
#include "support/LogCapture.h"
#include "support/TempUserDefaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Collects the responses in arrival order, one list per SDK delegate interface.
struct RecordingDelegate : WXApiDelegate, WeiboSDKDelegate {
    void responseReceived(const WXResponse& r) override { wechat << r; }
    void responseReceived(const WBResponse& r) override { weibo << r; }
    QList<WXResponse> wechat;
    QList<WBResponse> weibo;
};

// Both apps installed, answer schemes from a deployment file, the outbox in the test's data
// folder.
class ShareAppTest : public ::testing::Test {
protected:
    // The deployment file gives the answer schemes wxtest and wbtest. It is made readable and
    // writable only by its owner before Deployment opens it.
    void SetUp() override {
        const QString path = dir_.filePath("deployment.plist");
        ASSERT_TRUE(PropertyList::writeFile(
            path, QVariantMap{{"WeChatShare.scheme", "wxtest"}, {"WeiboShare.scheme", "wbtest"}}));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        deployment_ = std::make_unique<Deployment>(path);
        scope_ = std::make_unique<ScopedShared<Deployment>>(*deployment_);
        // Both shares read these flags to decide whether their app is installed. The last test
        // switches one off.
        defaults_->setValue("Sharing/WeChatInstalled", true);
        defaults_->setValue("Sharing/WeiboInstalled", true);
        // Removing the outbox makes each test start with none, so the reply helper only sees
        // requests from this test.
        QFile::remove(ShareOutbox::defaultPath());
    }

    // The answer URL tools/standins/share_reply.py prints for the newest request.
    QString reply(const QStringList& arguments = {}) {
        // The helper script reads the outbox and prints an answer URL for the newest request,
        // shaped by the extra arguments.
        QProcess tool;
        tool.start(DK_SOURCE_DIR "/tools/standins/share_reply.py",
                   QStringList{"--outbox", ShareOutbox::defaultPath()} + arguments);
        EXPECT_TRUE(tool.waitForFinished(10000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir dir_;
    TempUserDefaults defaults_;
    std::unique_ptr<Deployment> deployment_;
    std::unique_ptr<ScopedShared<Deployment>> scope_;
    RecordingDelegate delegate_;
};

TEST_F(ShareAppTest, WeChatSendIsAnsweredOnceThroughTheOutbox) {
    LogCapture log;
    OutboxWeChatShare wechat;
    // The app id passed here must never appear in the log, which is checked at the end.
    EXPECT_TRUE(wechat.registerApp("wx0123456789abcdef"));
    SendMessageToWXReq request;
    request.message = {"t", "d", "DKVoipIcon.png", "http://127.0.0.1/static/ZL/zl_index.html"};
    request.scene = 1;
    ASSERT_TRUE(wechat.sendLinkMessage(request));

    QFile outbox(ShareOutbox::defaultPath());
    // The outbox must grant no group or other permission bits.
    EXPECT_EQ(outbox.permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    ASSERT_TRUE(outbox.open(QIODevice::ReadOnly));
    // Each request is one JSON line, and the request id is 32 characters long.
    const QJsonObject record = QJsonDocument::fromJson(outbox.readLine()).object();
    EXPECT_EQ(record.value("scene").toInt(), 1);
    EXPECT_EQ(record.value("request").toString().size(), 32);

    // The answer uses the wxtest scheme from the deployment file together with the pending
    // request's id.
    const QString answer = reply({"--code", "0"});
    ASSERT_TRUE(answer.startsWith("wxtest://response?request="));
    // Handling the answer consumes the pending request, which is why the same URL fails a second
    // time below.
    EXPECT_TRUE(wechat.handleOpenURL(QUrl(answer), &delegate_));
    ASSERT_EQ(delegate_.wechat.size(), 1);
    EXPECT_EQ(delegate_.wechat[0].kind, WXResponse::Kind::SendMessage);
    EXPECT_EQ(delegate_.wechat[0].errCode, 0);
    // Reused: ignored with one log line.
    EXPECT_FALSE(wechat.handleOpenURL(QUrl(answer), &delegate_));
    EXPECT_EQ(delegate_.wechat.size(), 1);
    EXPECT_TRUE(log.contains("no pending request with that id"));
    log.expectNeverContains("wx0123456789abcdef");
}

TEST_F(ShareAppTest, WeiboAuthorizeAnswerCarriesTheTokenNeverLogged) {
    LogCapture log;
    OutboxWeiboShare weibo;
    // Debug mode is on, yet the token must still stay out of the log.
    weibo.setDebugMode(true);
    WBRequest request;
    request.kind = WBRequest::Kind::Authorize;
    request.authorize.redirectURI = "http://127.0.0.1/redirect";
    ASSERT_TRUE(weibo.send(request));
    // '+' and '/' are characters that query encoding treats specially, so the token checks that
    // they survive the round trip unchanged.
    const QString answer = reply({"--code", "0", "--token", "tok+en/1"});
    EXPECT_TRUE(weibo.handleOpenURL(QUrl(answer), &delegate_));
    ASSERT_EQ(delegate_.weibo.size(), 1);
    EXPECT_EQ(delegate_.weibo[0].kind, WBResponse::Kind::Authorize);
    EXPECT_EQ(delegate_.weibo[0].accessToken, "tok+en/1");
    log.expectNeverContains("tok+en/1");
}

TEST_F(ShareAppTest, ForgedOrMalformedAnswersAreIgnored) {
    OutboxWeiboShare weibo;
    WBRequest request;
    ASSERT_TRUE(weibo.send(request));
    const QString good = reply();
    const QString id = QUrlQuery(QUrl(good)).queryItemValue("request");
    // Each URL breaks one thing: another app's scheme, an unknown id, a mismatched kind, a missing
    // code, a missing id, the wrong host, or an oversized query.
    const QString cases[] = {
        "wxtest://response?request=" + id + "&kind=send&code=0", // another app's scheme
        "wbtest://response?request=00112233445566778899aabbccddeeff&kind=send&code=0",
        "wbtest://response?request=" + id + "&kind=authorize&code=0", // kind differs
        "wbtest://response?request=" + id + "&kind=send",             // no code
        "wbtest://response?kind=send&code=0",                         // no id
        "wbtest://other?request=" + id + "&kind=send&code=0",
        "wbtest://response?request=" + id + "&kind=send&code=0&pad=" + QString(4096, 'x'),
    };
    for (const QString& url : cases)
        EXPECT_FALSE(weibo.handleOpenURL(QUrl(url), &delegate_)) << url.left(100).toStdString();
    EXPECT_TRUE(delegate_.weibo.isEmpty());
    // The real answer still works after all that.
    EXPECT_TRUE(weibo.handleOpenURL(QUrl(good), &delegate_));
}

TEST_F(ShareAppTest, NothingIsSentWhenTheAppIsMissing) {
    defaults_->setValue("Sharing/WeChatInstalled", false);
    OutboxWeChatShare wechat;
    EXPECT_FALSE(wechat.isInstalled());
    // With the app marked missing, sending fails before anything is queued, so no outbox file is
    // created.
    EXPECT_FALSE(wechat.sendLinkMessage({}));
    EXPECT_FALSE(QFile::exists(ShareOutbox::defaultPath()));
}

} // namespace
