// SPDX-License-Identifier: GPL-3.0-or-later
// The account-service commands against the stand-in service on loopback.
#include "VuDOZAD/HTTPInterface.h"

#include "Platform/Foundation/UserDefaults.h"
#include "support/FakeReachability.h"
#include "support/LogCapture.h"
#include "support/NetworkPorts.h"
#include "support/TempUserDefaults.h"
#include "support/account/AccountStandIn.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The value HTTPInterface::des must give for the fixture's password. The same text appears
// URL-encoded in the expected request targets, with '/' as %2F, '+' as %2B and '=' as %3D. It is
// also one of the strings that must never reach the log.
const QString kWrapped = QStringLiteral("v0eGYXj6YQjL8CxcjP6BI6/wLJ2KvrvfNsUavGw59+k=");

// gtest builds a fresh fixture for each TEST_F, so each test starts with its own settings and its
// own running account server. The server's request log is therefore empty at the start of every
// test, which the size and emptiness checks below rely on.
class HTTPInterfaceTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test before any request is made if the server did not start.
    void SetUp() override { ASSERT_TRUE(standIn.isRunning()); }

    // The request targets of the commands (the token requests left out).
    QStringList commands() { return standIn.requestLog().filter(QStringLiteral("/httpservice?")); }

    // Scoped settings that a test may change, such as Account/TimeoutSeconds in TransportFailures.
    TempUserDefaults settings;
    AccountStandIn standIn;
};

// A plain TEST with no fixture, because signing and URL coding are static helpers that send
// nothing.
TEST(HTTPInterfaceSigning, KnownVectors) {
    EXPECT_EQ(
        HTTPInterface::makeSign({QStringLiteral("cmd00112233445566778899AABBCCDDEEFFsdkgetcode")}),
        "00941230dce94c0d89356225564e697f");
    const QVariantList pairs{
        QVariantMap{{"Name", "cmd"}, {"Value", "sdkgetcode"}},
        QVariantMap{{"Name", "type"}, {"Value", "3"}},
        QVariantMap{{"Name", "phone"}, {"Value", "13800000000"}},
        QVariantMap{{"Name", "appid"}, {"Value", "5"}},
    };
    // The pairs go out in the order given, each as name=value after the base that ends in '?'. The
    // signature is appended last as &sign=.
    EXPECT_EQ(HTTPInterface::makeRequestURL("http://127.0.0.1:9999/httpservice?", pairs,
                                            AccountStandIn::kSigningKey),
              "http://127.0.0.1:9999/httpservice?cmd=sdkgetcode&type=3&phone=13800000000&appid=5"
              "&sign=155ede563c32fc1d626f12fc777699b4");
    // Rebuilds the signature input from the same pairs, each as Name, key and Value joined.
    // prepend reverses the order, so appid comes first and cmd last. This checks that
    // makeRequestURL signs exactly this reversed list.
    QStringList signing;
    for (const QVariant& pair : pairs) {
        const QVariantMap entry = pair.toMap();
        signing.prepend(entry["Name"].toString() + AccountStandIn::kSigningKey +
                        entry["Value"].toString());
    }
    EXPECT_EQ(HTTPInterface::makeSign(signing), "155ede563c32fc1d626f12fc777699b4");

    // Each UTF-8 byte becomes %XX in upper-case hex. A space becomes %20 rather than '+', and '+',
    // '/' and '=' are encoded while '~' is kept.
    EXPECT_EQ(HTTPInterface::urlEncode(QStringLiteral("中文 a+b/c=d~e")),
              "%E4%B8%AD%E6%96%87%20a%2Bb%2Fc%3Dd~e");
    // The unreserved characters pass through unchanged.
    EXPECT_EQ(HTTPInterface::urlEncode("AZaz09-._~"), "AZaz09-._~");
    // '%' is itself encoded, so an already encoded string is encoded again rather than left alone.
    EXPECT_EQ(HTTPInterface::urlEncode("%&?#"), "%25%26%3F%23");
    // The inverse: the three bytes %E4%B8%AD fold back into one character.
    EXPECT_EQ(HTTPInterface::urlDecode("%E4%B8%AD%20x"), QStringLiteral("中 x"));
}

// The wrapping is deterministic, which is why the same value can be compared inside the request
// targets below.
TEST_F(HTTPInterfaceTest, PasswordWrapping) {
    EXPECT_EQ(HTTPInterface::des(AccountStandIn::kPassword), kWrapped);
}

// Five commands must produce exactly these five command requests, in this order. Token requests
// are not counted because commands() filters them out.
TEST_F(HTTPInterfaceTest, RequestTargets) {
    const QString phone = AccountStandIn::kPhone;
    EXPECT_EQ(HTTPInterface::getOtherCode(phone), 1);
    EXPECT_EQ(HTTPInterface::checkCode(2, phone, AccountStandIn::kSmsCode), 1);
    EXPECT_TRUE(HTTPInterface::getUserInfo(phone, AccountStandIn::kPassword));
    // The phone goes out as name= and the account number as number=, as the third and fourth
    // expected targets show.
    EXPECT_TRUE(HTTPInterface::getUserInfo(AccountStandIn::kNumber, AccountStandIn::kPassword));
    EXPECT_TRUE(HTTPInterface::getPackageInfo(AccountStandIn::kUid));

    // Each expected entry is a prefix ending at "&sign=". The third one includes its full
    // signature, which pins the complete URL for those inputs. Only the package query has no
    // appid.
    const QStringList expected{
        "/httpservice?cmd=sdkgetcode&type=2&phone=13800000000&appid=5&sign=",
        "/httpservice?cmd=sdkcheckcode&type=2&phone=13800000000&code=123456&appid=5&sign=",
        "/httpservice?cmd=sdkgetuserinfo&name=13800000000&password="
        "v0eGYXj6YQjL8CxcjP6BI6%2FwLJ2KvrvfNsUavGw59%2Bk%3D&appid=5"
        "&sign=1cc8667683e9f4aa739f74c4034dad80",
        "/httpservice?cmd=sdkgetuserinfo&number=95013000001&password="
        "v0eGYXj6YQjL8CxcjP6BI6%2FwLJ2KvrvfNsUavGw59%2Bk%3D&appid=5&sign=",
        "/httpservice?cmd=sdkgetusablebizdetail&uid=10001&sign=",
    };
    const QStringList targets = commands();
    // ASSERT rather than EXPECT, so the loop below cannot index past the end of either list.
    ASSERT_EQ(targets.size(), expected.size());
    // The signature must be the last parameter: 32 lower-case hex digits up to the end of the
    // target.
    static const QRegularExpression signLast("&sign=[0-9a-f]{32}$");
    for (int i = 0; i < targets.size(); ++i) {
        EXPECT_TRUE(targets[i].startsWith(expected[i])) << targets[i].toStdString();
        EXPECT_TRUE(signLast.match(targets[i]).hasMatch()) << targets[i].toStdString();
    }
}

// An error reply still yields a model. A wrong password gives result 402 with empty identity
// fields, while a phone that is already registered gives 301 and a wrong register code gives 502.
TEST_F(HTTPInterfaceTest, ReplyModels) {
    const auto user = HTTPInterface::getUserInfo(AccountStandIn::kPhone, AccountStandIn::kPassword);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->resultCode(), 1);
    EXPECT_EQ(user->strNumber(), AccountStandIn::kNumber);
    EXPECT_EQ(user->strPhone(), AccountStandIn::kPhone);
    EXPECT_EQ(user->strUID(), AccountStandIn::kUid);

    const auto wrong = HTTPInterface::getUserInfo(AccountStandIn::kPhone, "wrong1");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->resultCode(), 402);
    EXPECT_TRUE(wrong->strNumber().isEmpty());

    const auto plans = HTTPInterface::getPackageInfo(AccountStandIn::kUid);
    ASSERT_TRUE(plans);
    EXPECT_EQ(plans->freeArray().size(), 1);
    EXPECT_EQ(plans->payArray().size(), 1);

    EXPECT_EQ(HTTPInterface::getRegisterCode(AccountStandIn::kPhone), 301);
    EXPECT_EQ(HTTPInterface::checkRegisterCode(AccountStandIn::kPhone, "000000"), 502);
}

// registerAccount makes three requests: the register command, a token request and the password
// command. Together with getRegisterCode that makes the four log entries checked below, with the
// token fetched before sdksetpwd is sent.
TEST_F(HTTPInterfaceTest, RegisterChain) {
    const QString phone = QStringLiteral("13900000000");
    ASSERT_EQ(HTTPInterface::getRegisterCode(phone), 1);
    const auto created =
        HTTPInterface::registerAccount(phone, AccountStandIn::kSmsCode, "newpass1");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->resultCode(), 1);
    EXPECT_TRUE(created->isNew());
    EXPECT_EQ(created->strPhone(), phone);
    const QStringList log = standIn.requestLog();
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[1].contains("cmd=sdkregorlogin&name=13900000000&code=123456&isfwd=0&osinfo="));
    // Unlike the other commands, the register command carries no appid.
    EXPECT_FALSE(log[1].contains("appid"));
    EXPECT_EQ(log[2], "/getlogintoken1");
    EXPECT_TRUE(log[3].contains("cmd=sdksetpwd&token="));
    const auto login = HTTPInterface::getUserInfo(phone, "newpass1");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->resultCode(), 1);

    // The password step's failure replaces the register result; the identity stays.
    standIn.setFault({{"cmd", "sdksetpwd"}, {"code", 402}});
    const auto failedPassword =
        HTTPInterface::registerAccount(phone, AccountStandIn::kSmsCode, "newpass2");
    ASSERT_TRUE(failedPassword);
    EXPECT_EQ(failedPassword->resultCode(), 402);
    // The account number still comes from the earlier successful register reply, even though the
    // result code now comes from the failed password step.
    EXPECT_EQ(failedPassword->strNumber(), created->strNumber());

    // A register reply other than 1 fetches no token.
    const int before = standIn.requestLog().size();
    const auto wrongCode = HTTPInterface::registerAccount(phone, "999999", "newpass3");
    ASSERT_TRUE(wrongCode);
    EXPECT_EQ(wrongCode->resultCode(), 502);
    // Exactly one more request was sent: the register command alone.
    EXPECT_EQ(standIn.requestLog().size(), before + 1);

    // Without a password the register step still runs; the password step answers -1.
    const auto noPassword = HTTPInterface::registerAccount(phone, AccountStandIn::kSmsCode, {});
    ASSERT_TRUE(noPassword);
    EXPECT_EQ(noPassword->resultCode(), -1);
}

// In each case the server shapes its next token reply, and the test checks whether the reset
// command then went out.
TEST_F(HTTPInterfaceTest, ResetNeedsAWholeToken) {
    const struct {
        QJsonObject token;
        int result;
        bool sent;
    } cases[] = {
        {{{"length", 31}}, -1, false},
        {{{"invalidUtf8", true}}, -1, false},
        {{{"length", 40}}, 1, true},
        {{{"length", 32}}, 1, true},
    };
    for (const auto& c : cases) {
        // Prints the token shape in any failure message from this pass.
        SCOPED_TRACE(QJsonDocument(c.token).toJson().toStdString());
        standIn.setNextToken(c.token);
        // Counted through commands(), so only the reset command can change the count and the token
        // request never does.
        const int before = commands().size();
        EXPECT_EQ(HTTPInterface::resetPassword(AccountStandIn::kPhone, "another1"), c.result);
        const QStringList after = commands();
        EXPECT_EQ(after.size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            // In both sent cases the command carries exactly 32 upper-case hex digits between
            // "&token=" and the next '&'.
            EXPECT_TRUE(QRegularExpression("&token=[0-9A-F]{32}&").match(after.last()).hasMatch());
        }
    }
}

// Each call with an empty required argument returns -1 or no model. The emptiness check at the end
// shows that none of them sent anything.
TEST_F(HTTPInterfaceTest, MissingArgumentsSendNothing) {
    EXPECT_EQ(HTTPInterface::getCode(3, {}), -1);
    EXPECT_EQ(HTTPInterface::checkCode(3, AccountStandIn::kPhone, {}), -1);
    EXPECT_EQ(HTTPInterface::resetPassword(AccountStandIn::kPhone, {}), -1);
    EXPECT_FALSE(HTTPInterface::getUserInfo({}, "x"));
    EXPECT_FALSE(HTTPInterface::getUserInfo("x", {}));
    EXPECT_FALSE(HTTPInterface::registerAccount({}, "1", "x"));
    EXPECT_FALSE(HTTPInterface::getPackageInfo({}));

    // Starts from the server's default deployment and breaks one key, so only the signing key
    // differs.
    QVariantMap badKey = standIn.defaultDeployment();
    badKey["account.signingKey"] = "not-a-key";
    standIn.setDeployment(badKey);
    // Captures log lines from here on, which covers only the getRegisterCode call below.
    LogCapture log;
    EXPECT_EQ(HTTPInterface::getRegisterCode(AccountStandIn::kPhone), -1);
    EXPECT_TRUE(log.contains("account.signingKey"));
    // The log names the bad setting but never prints its value.
    log.expectNeverContains("not-a-key");
    EXPECT_TRUE(standIn.requestLog().isEmpty());
}

// Each case breaks a single endpoint in one of these ways: a command base without its trailing
// '?', a base with a query after the '?', a non-HTTP scheme, no scheme at all, or an empty host.
// The token cases use a file scheme or a relative path.
TEST_F(HTTPInterfaceTest, MalformedEndpointsSendNothingAndNameTheSetting) {
    const QString base = standIn.baseUrl();
    const struct {
        const char* key;
        QString value;
    } cases[] = {
        {"account.commandURL", base + "/httpservice"},
        {"account.commandURL", base + "/httpservice?cmd"},
        {"account.commandURL", "ftp://127.0.0.1/httpservice?"},
        {"account.commandURL", "127.0.0.1/httpservice?"},
        {"account.commandURL", "http:///httpservice?"},
        {"account.tokenURL", "file:///etc/hostname"},
        {"account.tokenURL", "getlogintoken1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        QVariantMap deployment = standIn.defaultDeployment();
        deployment[c.key] = c.value;
        standIn.setDeployment(deployment);
        LogCapture log;
        // The reset needs both endpoints: the token first, then the command.
        EXPECT_EQ(HTTPInterface::resetPassword(AccountStandIn::kPhone, "another1"), -1);
        // Even a bad command base stops the token request that would come first. Both endpoints
        // are checked before anything is sent.
        EXPECT_TRUE(standIn.requestLog().isEmpty());
        // Exactly one log line names the bad key, so the failure is reported once, not once per
        // step.
        EXPECT_EQ(log.lines().filter(QLatin1String(c.key)).size(), 1)
            << log.lines().join('\n').toStdString();
    }
    // The command base alone decides the other commands.
    QVariantMap deployment = standIn.defaultDeployment();
    deployment["account.commandURL"] = base + "/httpservice";
    standIn.setDeployment(deployment);
    EXPECT_EQ(HTTPInterface::getOtherCode(AccountStandIn::kPhone), -1);
    EXPECT_FALSE(HTTPInterface::getUserInfo(AccountStandIn::kPhone, AccountStandIn::kPassword));
    EXPECT_TRUE(standIn.requestLog().isEmpty());

    // Both schemes in either case are endpoints.
    deployment["account.commandURL"] = QString(base).replace("http:", "HTTP:") + "/httpservice?";
    standIn.setDeployment(deployment);
    EXPECT_EQ(HTTPInterface::getOtherCode(AccountStandIn::kPhone), 1);
}

// The one-second time-out keeps the silent case short. The silent reply lasts five seconds and
// must end as -1001 rather than wait it out.
TEST_F(HTTPInterfaceTest, TransportFailures) {
    settings->setValue("Account/TimeoutSeconds", 1);
    const struct {
        const char* name;
        QJsonObject fault;
        int code;
    } cases[] = {
        {"close without a reply", {{"reply", "close"}}, -1},
        {"empty 200", {{"reply", "emptyBody"}}, -1},
        {"silent until the time-out", {{"reply", "silent"}, {"seconds", 5}}, -1001},
        {"over the reply cap", {{"reply", "oversize"}}, -1},
        {"not XML", {{"reply", "notXml"}}, -1},
        {"invalid UTF-8", {{"reply", "invalidUtf8"}}, -1},
        {"HTTP 500 with result 1", {{"status", 500}, {"code", 1}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.setFault(c.fault);
        EXPECT_EQ(HTTPInterface::checkOtherCode(AccountStandIn::kPhone, "1"), c.code);
    }
    // An oversize reply gives no package model at all.
    standIn.setFault({{"reply", "oversize"}});
    EXPECT_FALSE(HTTPInterface::getPackageInfo(AccountStandIn::kUid));

    // A port that is free has nothing listening on it, so the connection is refused and gives
    // -1004.
    const quint16 closedPort = freePort(QHostAddress::LocalHost, Transport::Tcp);
    QVariantMap refused = standIn.defaultDeployment();
    refused["account.commandURL"] =
        QStringLiteral("http://127.0.0.1:%1/httpservice?").arg(closedPort);
    standIn.setDeployment(refused);
    EXPECT_EQ(HTTPInterface::checkOtherCode(AccountStandIn::kPhone, "1"), -1004);
    // A transport failure still yields a user model, with the transport code as its result.
    const auto user = HTTPInterface::getUserInfo(AccountStandIn::kPhone, AccountStandIn::kPassword);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->resultCode(), -1004);

    // A refused connection while the machine has no network.
    FakeReachability offline(false);
    // Replaces the shared reachability with the offline fake for the rest of this scope. The same
    // refused connection then reports -1009 instead of -1004.
    platform::ScopedShared<platform::Reachability> noNetwork(offline);
    EXPECT_EQ(HTTPInterface::checkOtherCode(AccountStandIn::kPhone, "1"), -1009);
}

// Return values are ignored here; only the log matters.
TEST_F(HTTPInterfaceTest, SecretsNeverLogged) {
    LogCapture log;
    HTTPInterface::getUserInfo(AccountStandIn::kPhone, AccountStandIn::kPassword);
    HTTPInterface::resetPassword(AccountStandIn::kPhone, AccountStandIn::kPassword);
    HTTPInterface::getUserInfo(AccountStandIn::kPhone, "wrong1");
    // The last value is the signature of the getuserinfo request for these inputs, which is the
    // same one as in RequestTargets.
    for (const QString& secret :
         {QString(AccountStandIn::kPassword), kWrapped, QString(AccountStandIn::kSigningKey),
          QString(AccountStandIn::kPasswordKey),
          QStringLiteral("1cc8667683e9f4aa739f74c4034dad80")})
        log.expectNeverContains(secret);
    EXPECT_TRUE(log.contains("sdkgetuserinfo"));
}

} // namespace
