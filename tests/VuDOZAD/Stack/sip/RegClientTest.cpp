// SPDX-License-Identifier: GPL-3.0-or-later
// The registration client on a fake clock and an in-memory transport: what it sends when a
// request is replaced before its answer.
#include "VuDOZAD/Stack/sip/RegClient.h"

#include "VuDOZAD/Stack/base/Status.h"

#include "support/EndpointHarness.h"

#include <gtest/gtest.h>

using namespace stack;

TEST(RegClient, UnregisterWhileRegisterIsPendingEndsTheRegisterFirst) {
    EndpointHarness h;
    RegClient* client = nullptr;
    QList<int> reported;
    ASSERT_EQ(RegClient::create(
                  &h.endpoint, 0,
                  [&](RegClient&, const RegClient::Result& r) { reported.append(r.code); }, {},
                  &client),
              0);
    ASSERT_EQ(client->init("sip:127.0.0.2:6061", "sip:100@127.0.0.2", "sip:100@127.0.0.2",
                           {"<sip:100@127.0.0.1:5061>"}, 20),
              0);
    std::unique_ptr<SipMessage> request;
    ASSERT_EQ(client->buildRegister(true, request), 0);
    ASSERT_EQ(client->send(std::move(request)), 0);
    h.advance(100); // no answer yet: the logout comes now
    ASSERT_EQ(client->buildUnregister(request), 0);
    ASSERT_EQ(client->send(std::move(request)), 0);
    const int sentBeforeLogout = 1;
    h.advance(40000); // past every retransmission and time-out

    int registersAfterLogout = 0;
    int unregisters = 0;
    for (int i = sentBeforeLogout; i < h.transport->sent.size(); ++i) {
        const auto sent = h.sentMessage(i);
        ASSERT_TRUE(sent);
        if (sent->header("Expires").toInt() != 0)
            ++registersAfterLogout;
        else
            ++unregisters;
    }
    EXPECT_EQ(registersAfterLogout, 0) << "the REGISTER is not resent after the logout";
    EXPECT_GT(unregisters, 0);
    EXPECT_EQ(reported, QList<int>{408}) << "only the un-REGISTER's end is reported";
    RegClient::destroyNow(client);
}

namespace {

const HostPort kRegistrar{"127.0.0.2", 6061};

// A client of 100 at the registrar, with its credentials and the headers the account adds.
struct Registration {
    EndpointHarness h;
    RegClient* client = nullptr;
    QList<int> reported;

    Registration() {
        h.endpoint.capabilities().add(Capabilities::Allow, {"INVITE", "ACK", "BYE"});
        RegClient::create(
            &h.endpoint, 0,
            [this](RegClient&, const RegClient::Result& r) { reported.append(r.code); }, {},
            &client);
        client->init("sip:127.0.0.2:6061", "sip:100@127.0.0.2", "sip:100@127.0.0.2",
                     {"<sip:100@127.0.0.1:5061;ob>"}, 20);
        client->setCredentials({{"*", "Digest", "100", "secret"}}, {kRegistrar});
        client->setClientHeaders({{"QUser-Agent", "100*Dialer*3"}});
    }
    ~Registration() { RegClient::destroyNow(client); }

    // Answers the last request sent with `code` and the extra header lines.
    void answerLast(int code, const QList<std::pair<QByteArray, QByteArray>>& headers = {}) {
        const auto request = h.sentMessage(int(h.transport->sent.size()) - 1);
        ASSERT_TRUE(request);
        auto response = SipMessage::createResponse(*request, code);
        response->setToTag("r1");
        for (const auto& [name, value] : headers)
            ASSERT_EQ(response->addHeader(name, value), Status::Success);
        h.transport->receive(response->print(), kRegistrar);
    }
};

// The lines of a request other than those a refresh changes.
QList<QByteArray> unchangedLines(const QByteArray& request) {
    QList<QByteArray> lines;
    for (const QByteArray& line : request.split('\n')) {
        if (!line.startsWith("Via:") && !line.startsWith("CSeq:") &&
            !line.startsWith("Authorization:"))
            lines.append(line);
    }
    return lines;
}

} // namespace

// A refresh goes out as the accepted REGISTER did, line for line and byte for byte as the
// printer writes it, with only CSeq, the Via branch and the digest answer (the next nonce
// count) new; what the client's settings change afterwards is in the next refresh.
TEST(RegClient, RefreshIsTheAcceptedRegisterWithNewCSeqBranchAndAnswer) {
    Registration r;
    std::unique_ptr<SipMessage> request;
    ASSERT_EQ(r.client->buildRegister(true, request), 0);
    ASSERT_EQ(r.client->send(std::move(request)), 0);
    r.answerLast(401, {{"WWW-Authenticate", "Digest realm=\"t\", nonce=\"n1\", qop=\"auth\""}});
    r.answerLast(200, {{"Expires", "20"}});
    ASSERT_EQ(r.h.transport->sent.size(), 2);

    for (int refresh = 0; refresh < 2; ++refresh) {
        SCOPED_TRACE(refresh);
        r.h.advance(15000); // the refresh is due 5 s before the 20 s run out
        ASSERT_EQ(r.h.transport->sent.size(), 3 + refresh);
        const QByteArray accepted = r.h.transport->sent.at(1).bytes;
        const QByteArray sent = r.h.transport->sent.last().bytes;
        const auto parsed = r.h.sentMessage(int(r.h.transport->sent.size()) - 1);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->print(), sent) << "as the printer writes it";
        EXPECT_EQ(unchangedLines(sent), unchangedLines(accepted));
        EXPECT_EQ(parsed->cseq(), 3 + refresh);
        EXPECT_NE(parsed->viaBranch(), r.h.sentMessage(1)->viaBranch());
        EXPECT_TRUE(parsed->viaBranch().startsWith("z9hG4bK"));
        const QByteArray answer = parsed->header("Authorization");
        EXPECT_TRUE(answer.contains("nonce=\"n1\""));
        EXPECT_TRUE(answer.contains(", nc=0000000" + QByteArray::number(2 + refresh)));
        r.answerLast(200, {{"Expires", "20"}});
    }
    EXPECT_EQ(r.reported, (QList<int>{200, 200, 200}));

    // A header changed since: the next refresh is built whole and carries it.
    r.client->setClientHeaders({{"QUser-Agent", "100*Dialer*4"}});
    r.h.advance(15000);
    const auto changed = r.h.sentMessage(int(r.h.transport->sent.size()) - 1);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->header("QUser-Agent"), "100*Dialer*4");
    EXPECT_EQ(changed->cseq(), 5);
    EXPECT_TRUE(changed->header("Authorization").contains(", nc=00000004"));
}

// A client header whose value would start a header of its own never reaches the wire.
TEST(RegClient, ClientHeaderWithALineBreakIsRefused) {
    Registration r;
    r.client->setClientHeaders({{"QUser-Agent", "100*Dialer*3\r\nContact: <sip:evil@192.0.2.1>"}});
    std::unique_ptr<SipMessage> request;
    EXPECT_EQ(r.client->buildRegister(true, request), Status::InvalidMessage);
    EXPECT_FALSE(request);
    EXPECT_TRUE(r.h.transport->sent.isEmpty());
}

// A REGISTER the registrar accepted without a challenge, while the answer to an earlier one is
// remembered: its refresh carries that answer with the next nonce count, one count after the
// last sent, as when every refresh was built whole.
TEST(RegClient, RefreshAfterAnUnchallengedAcceptCountsTheNonceOnce) {
    Registration r;
    std::unique_ptr<SipMessage> request;
    ASSERT_EQ(r.client->buildRegister(true, request), 0);
    ASSERT_EQ(r.client->send(std::move(request)), 0);
    r.answerLast(401, {{"WWW-Authenticate", "Digest realm=\"t\", nonce=\"n1\", qop=\"auth\""}});
    r.answerLast(200, {{"Expires", "20"}});               // nc=00000001
    ASSERT_EQ(r.client->buildRegister(true, request), 0); // registered anew, as at a re-login
    ASSERT_EQ(r.client->send(std::move(request)), 0);
    r.answerLast(200, {{"Expires", "20"}}); // accepted without a challenge
    r.h.advance(15000);
    ASSERT_EQ(r.h.transport->sent.size(), 4);
    const auto refresh = r.h.sentMessage(3);
    ASSERT_TRUE(refresh);
    EXPECT_TRUE(refresh->header("Authorization").contains(", nc=00000002"))
        << refresh->header("Authorization").constData();
}
