// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/HTTPRequest/HTTPRequest.h"

#include "DKNetLibrary/Network/NetTestEnvironment.h"
#include "DKVoip/Public/VoIPTools/UConfig.h"
#include "Platform/UI/Label.h"
#include "support/LogCapture.h"
#include "support/NotificationSpy.h"
#include "support/StubHttpServer.h"
#include "support/session/QueueWait.h"
#include "support/session/StandInServer.h"
#include "support/ui/ScreenHarness.h"

#include <gtest/gtest.h>

namespace {

// The fake clock's time in milliseconds. It is sent as the body's timestamp field.
constexpr qint64 kNowMs = 1700000000000;
const QString kPhone = QStringLiteral("13800138000");
const QString kLoginKey = QStringLiteral("test-key-ios_login");
// The key holds "+", "/" and "=" so that any encoded form of it in the log is caught too.
const QString kWenboKey = QStringLiteral("test-key-ios_share_wenbo+/=");
const QString kPath = QStringLiteral("/qe-beacon/voip/presentCharge.do");
// A request's time limit where the server answers: far beyond a loaded machine's delays, so
// only a server that holds its answer makes a request time out.
constexpr int kAnsweredTimeoutS = 20;

// Maps channel codes to their signing keys. A channel not listed here has no key.
QVariantMap channelKeys() {
    return {{"ios_login", kLoginKey}, {"ios_share_wenbo", kWenboKey}};
}

// The request's world: an offscreen window (for toasts), the fake clock at kNowMs, a stored
// phone number and a request queue whose deployment points at `rewardBase`.
class RewardRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_.clock().setNowMs(kNowMs);
        UConfig::setPNumber(kPhone);
    }
    // No test may write a signing key to the log.
    void TearDown() override {
        for (const QString& key : {kLoginKey, kWenboKey})
            log_.expectNeverContains(key);
    }

    // The old environment is destroyed before the new one is built, so two never exist at once.
    void useBase(const QString& rewardBase, const QVariantMap& keys = channelKeys(),
                 int requestTimeoutS = kAnsweredTimeoutS) {
        env_.reset();
        env_ =
            std::make_unique<NetTestEnvironment>(QVariantMap{{"requestTimeout", requestTimeoutS}},
                                                 QVariantMap{{"HTTPRequest.rewardBase", rewardBase},
                                                             {"HTTPRequest.ZLChannelURL", keys}});
    }

    // Sends one request for `channel` with the nonce 10000 + `random` and waits for its reply.
    void send(const QString& channel, quint32 random = 3) {
        auto request = std::make_shared<HTTPRequest>(channel, [random] { return random; });
        request->sendRequest();
        // The wait is twice the request time limit (40 000 ms), so even a request that times out
        // finishes before the wait gives up.
        ASSERT_TRUE(waitForQueueIdle(env_->net(), 2 * kAnsweredTimeoutS * 1000));
    }

    // Looks for a label with exactly this text anywhere under the offscreen window.
    bool toastShown(const QString& text) {
        for (const ui::Label* label : harness_.window().findChildren<ui::Label*>()) {
            if (label->text() == text)
                return true;
        }
        return false;
    }

    LogCapture log_;
    ScreenHarness harness_;
    std::unique_ptr<NetTestEnvironment> env_;
};

TEST_F(RewardRequestTest, BodyKnownAnswersAndEncoding) {
    // Port 9 is never contacted here, because these checks only build bodies.
    useBase("http://127.0.0.1:9");
    struct Case {
        quint32 random;
        QString phone;
        QString body;
    };
    // The nonce is 10000 + random % 89999: 3 gives 10003. The signature covers the timestamp and
    // nonce but not the phone number, so the first and last cases share one. "+" in it is
    // percent-encoded while "/" and "=" are left as they are.
    const Case cases[] = {
        {3, kPhone,
         "phoneNumber=13800138000&channelCode=ios_login&timestamp=1700000000000&nonce=10003&"
         "signature=lJVnNy%2Btrokef45R%2BAPFmgRxlXk="},
        {4, kPhone,
         "phoneNumber=13800138000&channelCode=ios_login&timestamp=1700000000000&nonce=10004&"
         "signature=/3mHGkNUYgHXKkOHL3TUYzWa3mA="},
        // The largest random number: the nonce stays five digits, 99999 never occurs.
        {89998u + 89999u * 3u, kPhone,
         "phoneNumber=13800138000&channelCode=ios_login&timestamp=1700000000000&nonce=99998&"
         "signature=" +
             HTTPRequest("ios_login").getHmacSha1("170000000000099998")},
        // A stored number cannot add form fields.
        {3, "138&x=1 2",
         "phoneNumber=138%26x%3D1%202&channelCode=ios_login&timestamp=1700000000000&nonce=10003&"
         "signature=lJVnNy%2Btrokef45R%2BAPFmgRxlXk="},
    };
    for (const Case& c : cases) {
        UConfig::setPNumber(c.phone);
        EXPECT_EQ(HTTPRequest("ios_login", [&] { return c.random; }).getBodyStr(), c.body);
    }
    // A channel without a key builds no body at all.
    EXPECT_TRUE(HTTPRequest("ios_share_sms_friends").getBodyStr().isNull());
}

TEST_F(RewardRequestTest, SendsOneSignedFormPost) {
    StubHttpServer stub;
    ASSERT_TRUE(stub.start());
    stub.setReply("*", kPath, StubReply::with(200, R"({"resultCode":0})", "application/json"));
    useBase(stub.url("").toString());
    send("ios_login");
    ASSERT_EQ(stub.hits(kPath), 1);
    const StubRequest sent = stub.requests().constFirst();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(sent.body.endsWith("&signature=lJVnNy%2Btrokef45R%2BAPFmgRxlXk="));

    // Without a stored number: the same request without a body, a GET.
    UConfig::setPNumber(QString());
    send("ios_login");
    ASSERT_EQ(stub.hits(kPath), 2);
    EXPECT_EQ(stub.requests().at(1).method, "GET");
    EXPECT_TRUE(stub.requests().at(1).body.isEmpty());
}

TEST_F(RewardRequestTest, ChannelWithoutKeyIsNotSent) {
    StubHttpServer stub;
    ASSERT_TRUE(stub.start());
    useBase(stub.url("").toString());
    // Neither form of the request reaches the server; only a log line is written.
    for (const QString& phone : {kPhone, QString()}) {
        UConfig::setPNumber(phone);
        send("ios_share_sms_friends");
    }
    EXPECT_EQ(stub.hits(kPath), 0);
    EXPECT_TRUE(log_.contains("no key for the reward channel ios_share_sms_friends"));
}

struct ReplyCase {
    const char* name;
    const char* channel;
    // status is 0 when the stub holds its reply.
    int status; // HTTP status; 0 = the server never answers (net state 2)
    QByteArray body;
    bool firstTimeLogin;
    bool toast;
    bool rate;     // "PhoneRateNofication" posted
    // rateNull is true when that notification is posted with a null object.
    bool rateNull; // ... with a null object
};

class RewardReplyTest : public RewardRequestTest,
                        public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(RewardReplyTest, ActsOnlyOnAcceptedObjects) {
    const ReplyCase& c = GetParam();
    StubHttpServer stub;
    ASSERT_TRUE(stub.start());
    // A held reply with a 1 s limit makes the request time out.
    StubReply reply = StubReply::with(c.status ? c.status : 200, c.body, "application/json");
    reply.hold = c.status == 0;
    stub.setReply("*", kPath, reply);
    useBase(stub.url("").toString(), channelKeys(), c.status == 0 ? 1 : kAnsweredTimeoutS);
    // A known stored state, so a reply that should not touch it can be caught overwriting it.
    UConfig::setSavePayState({{"before", 1}});
    NotificationSpy first("firstTimeLogin");
    NotificationSpy rate("PhoneRateNofication");

    send(c.channel);

    EXPECT_EQ(first.count(), c.firstTimeLogin ? 1 : 0);
    EXPECT_EQ(toastShown("赠送成功，稍候为您充值"), c.toast);
    ASSERT_EQ(rate.count(), c.rate ? 1 : 0);
    const QVariantMap stored = UConfig::getPayState();
    // When posted with an object, that object is the stored pay state. A null object, or no
    // notification, leaves {"before": 1} unchanged.
    if (c.rate) {
        const QVariant object = rate.at(0).notification.object;
        EXPECT_EQ(object.isNull(), c.rateNull);
        if (!c.rateNull)
            EXPECT_EQ(object.toMap(), stored);
    }
    if (!c.rate || c.rateNull)
        EXPECT_EQ(stored, (QVariantMap{{"before", 1}}));
}

// resultCode 0 or "0" is accepted. Status 1 posts firstTimeLogin on ios_login and shows a toast on
// the share channel. Status 0 posts only the rate. An HTTP 500 is still acted on. A nonzero,
// missing or non-numeric code, a non-object body, malformed JSON or a timeout does nothing.
INSTANTIATE_TEST_SUITE_P(
    Replies, RewardReplyTest,
    ::testing::Values(
        ReplyCase{"LoginCredit", "ios_login", 200,
                  R"({"resultCode":0,"resultMessage":{"status":1}})", true, false, true, false},
        ReplyCase{"ShareCredit", "ios_share_wenbo", 200,
                  R"({"resultCode":"0","resultMessage":{"status":1,"shareWenbo":1}})", false, true,
                  true, false},
        ReplyCase{"NoCredit", "ios_share_wenbo", 200,
                  R"({"resultCode":0,"resultMessage":{"status":0}})", false, false, true, false},
        ReplyCase{"NoResultMessage", "ios_login", 200, R"({"resultCode":0})", false, false, true,
                  true},
        ReplyCase{"StatusDecidesNothing", "ios_login", 500,
                  R"({"resultCode":0,"resultMessage":{"status":1}})", true, false, true, false},
        ReplyCase{"Refused", "ios_login", 200, R"({"resultCode":1,"resultMessage":"replay"})",
                  false, false, false, false},
        ReplyCase{"NoResultCode", "ios_login", 200, R"({"resultMessage":{"status":1}})", false,
                  false, false, false},
        ReplyCase{"CodeNotANumber", "ios_login", 200,
                  R"({"resultCode":"zero","resultMessage":{"status":1}})", false, false, false,
                  false},
        ReplyCase{"Array", "ios_login", 200, R"([{"resultCode":0}])", false, false, false, false},
        ReplyCase{"Number", "ios_login", 200, "0", false, false, false, false},
        ReplyCase{"Malformed", "ios_login", 200, R"({"resultCode":0,)", false, false, false, false},
        ReplyCase{"TimedOut", "ios_login", 0, "", false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Against the reward stand-in: a real request is credited once; a wrong key, a replay and a
// stale time are refused and claim nothing.
TEST_F(RewardRequestTest, RewardServiceChecksSignatureReplayAndTime) {
    auto service = StandInServer::reward(channelKeys(), {"--clock-ms", QString::number(kNowMs)});
    ASSERT_TRUE(service->isReady());
    NotificationSpy rate("PhoneRateNofication");

    useBase(service->baseUrl());
    send("ios_login", 3);
    ASSERT_EQ(rate.count(), 1);
    EXPECT_EQ(rate.at(0).notification.object.toMap().value("status").toInt(), 1);

    // Same timestamp and nonce, so it is refused as a replay.
    send("ios_login", 3); // the same timestamp and nonce again
    // 601 s ahead, so it is refused as stale.
    harness_.clock().setNowMs(kNowMs + 601 * 1000);
    send("ios_login", 5);
    // Going back to kNowMs + 1 gives a new timestamp, so this last request is refused only for its
    // wrong key.
    harness_.clock().setNowMs(kNowMs + 1);
    useBase(service->baseUrl(), {{"ios_login", "not-the-key"}});
    send("ios_login", 6);
    EXPECT_EQ(rate.count(), 1);

    const QList<QJsonObject> seen = service->requests();
    // All four requests reached the service, but only the first was credited.
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[1].value("reason").toString(), "replay");
    EXPECT_EQ(seen[2].value("reason").toString(), "stale timestamp");
    EXPECT_EQ(seen[3].value("reason").toString(), "bad signature");
}

} // namespace
