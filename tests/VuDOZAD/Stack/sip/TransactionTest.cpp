// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/ServerTransaction.h"

#include "support/EndpointHarness.h"
#include "support/SipTestRequests.h"

#include <gtest/gtest.h>

using namespace stack;

namespace {

// To the server; with a branch, as if the server sent it.
std::unique_ptr<SipMessage> request(const QByteArray& method, const QByteArray& branch = {}) {
    // An empty branch leaves the Via to makeTestRequest; otherwise a Via with the given branch is
    // set, so the server-side tests can match retransmissions by branch.
    return makeTestRequest(method, "sip:6061@127.0.0.2:6061",
                           branch.isEmpty() ? QByteArray()
                                            : "SIP/2.0/UDP 127.0.0.2:6061;rport;branch=" + branch);
}

QByteArray responseTo(const SipMessage& sent, int code, const QByteArray& toTag = "t1") {
    // The To tag is set unless toTag is empty, which lets a test send a 100 without one.
    auto response = SipMessage::createResponse(sent, code);
    if (!toTag.isEmpty())
        response->setToTag(toTag);
    return response->print();
}

struct Outcome {
    QList<int> codes;
    // The handler appends each code it is given, so a test compares the whole sequence a
    // transaction delivered.
    ClientTransaction::ResponseHandler handler() {
        return [this](ClientTransaction&, const SipMessage& r) { codes.append(r.statusCode()); };
    }
};

const HostPort kServer{"127.0.0.2", 6061};

} // namespace

TEST(ClientTransactions, NonInviteRetransmitsIdenticallyThenTimesOutWith408) {
    EndpointHarness h;
    Outcome outcome;
    ASSERT_EQ(h.endpoint.sendRequest(request("REGISTER"), outcome.handler()), 0);
    const qint64 start = h.clock.nowMs();
    QList<qint64> sentAt{0};
    // Steps 1 ms at a time and stamps each new send with its time since the request, recording the
    // retransmission schedule up to just past 64*T1 = 32000.
    for (qint64 ms = 0; ms < 64 * 500 + 10; ++ms) {
        h.advance(1);
        while (sentAt.size() < h.transport->sent.size())
            sentAt.append(h.clock.nowMs() - start);
    }
    // Timer E: 500, 1000, 2000, then every T2 (4000) until Timer F at 32000.
    EXPECT_EQ(sentAt,
              (QList<qint64>{0, 500, 1500, 3500, 7500, 11500, 15500, 19500, 23500, 27500, 31500}));
    for (const auto& sent : h.transport->sent) {
        EXPECT_EQ(sent.bytes, h.transport->sent.first().bytes);
        EXPECT_EQ(sent.destination, kServer);
    }
    // Timer F ends the transaction with a single 408 and removes it.
    EXPECT_EQ(outcome.codes, QList<int>{408});
    EXPECT_EQ(h.endpoint.transactionCount(), 0);
}

TEST(ClientTransactions, NonInviteFinalThenTimerKAndAbsorbedRetransmission) {
    EndpointHarness h;
    Outcome outcome;
    ClientTransaction* tsx = nullptr;
    ASSERT_EQ(h.endpoint.sendRequest(request("REGISTER"), outcome.handler(), &tsx), 0);
    const auto sent = h.sentMessage(0);
    EXPECT_EQ(sent->header("Max-Forwards"), "70");
    EXPECT_TRUE(sent->viaBranch().startsWith("z9hG4bK"));
    EXPECT_TRUE(sent->viaHasParam("rport"));
    // A 100 with no To tag moves the transaction to Proceeding, where it keeps retransmitting.
    h.transport->receive(responseTo(*sent, 100, {}), kServer);
    EXPECT_EQ(tsx->state(), Transaction::State::Proceeding);
    h.advance(4000);
    EXPECT_EQ(h.transport->sent.size(), 2) << "in Proceeding Timer E fires at T2";
    h.transport->receive(responseTo(*sent, 401), kServer);
    // The repeated 401 is absorbed, so the handler sees it once.
    h.transport->receive(responseTo(*sent, 401), kServer);
    EXPECT_EQ(outcome.codes, (QList<int>{100, 401}));
    // Timer K is 5000 ms: at 4999 the transaction is still there, and 1 ms later it is gone;
    // non-INVITE finals get no ACK, so nothing more is sent.
    h.advance(4999);
    EXPECT_EQ(h.endpoint.transactionCount(), 1);
    h.advance(1);
    EXPECT_EQ(h.endpoint.transactionCount(), 0) << "Timer K = T4";
    EXPECT_EQ(h.transport->sent.size(), 2);
}

TEST(ClientTransactions, TimerKWakesTheStackOnlyWhenNothingElseDoesWithin64T1) {
    EndpointHarness h;
    Outcome outcome;
    ASSERT_EQ(h.endpoint.sendRequest(request("REGISTER"), outcome.handler()), 0);
    const auto sent = h.sentMessage(0);
    h.transport->receive(responseTo(*sent, 200), kServer);
    ASSERT_EQ(h.endpoint.transactionCount(), 1);
    // Timer K carries slack, so with nothing else scheduled the next wake-up is 5000 + 64*500 =
    // 37000 ms away.
    EXPECT_EQ(h.endpoint.timers().msUntilNext(100000), 5000 + 64 * 500)
        << "no wake-up of its own at T4";
    // Any poll from 5000 ms on finds Timer K due and ends the transaction.
    h.clock.advance(5000);
    h.endpoint.timers().poll();
    EXPECT_EQ(h.endpoint.transactionCount(), 0) << "ended at the first wake-up from T4 on";
    EXPECT_EQ(outcome.codes, QList<int>{200});
}

TEST(ClientTransactions, InviteTimersAckAndSetTimeout) {
    EndpointHarness h;
    Outcome outcome;
    ClientTransaction* tsx = nullptr;
    ASSERT_EQ(h.endpoint.sendRequest(request("INVITE"), outcome.handler(), &tsx), 0);
    const auto invite = h.sentMessage(0);
    // Timer A fires at 500, 1500 and 3500 ms, so three retransmissions follow the original INVITE.
    h.advance(500 + 1000 + 2000);
    EXPECT_EQ(h.transport->sent.size(), 4) << "Timer A doubles from T1";

    h.transport->receive(responseTo(*invite, 180), kServer);
    h.advance(10000);
    EXPECT_EQ(h.transport->sent.size(), 4) << "no retransmission once a provisional came";
    h.transport->receive(responseTo(*invite, 486), kServer);
    ASSERT_EQ(h.transport->sent.size(), 5);
    // The ACK for a non-2xx final reuses the INVITE's branch and CSeq number, uses ACK as the CSeq
    // method and copies the To tag from the response.
    const auto ack = h.sentMessage(4);
    EXPECT_EQ(ack->method(), "ACK");
    EXPECT_EQ(ack->viaBranch(), invite->viaBranch());
    EXPECT_EQ(ack->cseq(), invite->cseq());
    EXPECT_EQ(ack->cseqMethod(), "ACK");
    EXPECT_EQ(ack->toTag(), "t1");
    h.transport->receive(responseTo(*invite, 486), kServer);
    EXPECT_EQ(h.transport->sent.size(), 6) << "the repeated final gets the ACK again";
    EXPECT_EQ(h.transport->sent[5].bytes, h.transport->sent[4].bytes);
    EXPECT_EQ(outcome.codes, (QList<int>{180, 486}));
    h.advance(31999);
    EXPECT_EQ(h.endpoint.transactionCount(), 1);
    h.advance(1);
    EXPECT_EQ(h.endpoint.transactionCount(), 0) << "Timer D = 32 s";

    // Giving up before any answer: 1 ms, then 408 and nothing more is sent.
    Outcome early;
    ASSERT_EQ(h.endpoint.sendRequest(request("INVITE"), early.handler(), &tsx), 0);
    const int sentBefore = int(h.transport->sent.size());
    // setTimeout(1) ends the transaction with a locally made 408 after 1 ms, and no retransmission
    // follows.
    tsx->setTimeout(1);
    h.advance(1);
    EXPECT_EQ(early.codes, QList<int>{408});
    h.advance(64 * 500);
    EXPECT_EQ(int(h.transport->sent.size()), sentBefore);

    // After a provisional, the 64*T1 time-out set when cancelling still ends it.
    Outcome cancelled;
    ASSERT_EQ(h.endpoint.sendRequest(request("INVITE"), cancelled.handler(), &tsx), 0);
    // The newest sent message is the third INVITE; its 183 stops Timer A, but the time-out set
    // afterwards still ends the transaction with 408.
    h.transport->receive(responseTo(*h.sentMessage(int(h.transport->sent.size()) - 1), 183),
                         kServer);
    tsx->setTimeout(64 * 500);
    h.advance(64 * 500);
    EXPECT_EQ(cancelled.codes, (QList<int>{183, 408}));
}

TEST(ClientTransactions, Invite2xxEndsAtOnceAndTransportErrorIs503) {
    EndpointHarness h;
    Outcome ok;
    ASSERT_EQ(h.endpoint.sendRequest(request("INVITE"), ok.handler()), 0);
    // A 2xx to an INVITE ends the transaction at once, and the transaction sends no ACK for it.
    h.transport->receive(responseTo(*h.sentMessage(0), 200), kServer);
    EXPECT_EQ(ok.codes, QList<int>{200});
    EXPECT_EQ(h.endpoint.transactionCount(), 0);
    EXPECT_EQ(h.transport->sent.size(), 1) << "the 2xx ACK belongs to the dialog";

    Outcome failed;
    // failSends makes the next send fail; sendRequest still returns 0, and the failure reaches the
    // handler as 503 once the harness advances.
    h.transport->failSends = 1;
    ASSERT_EQ(h.endpoint.sendRequest(request("OPTIONS"), failed.handler()), 0);
    h.advance(0);
    EXPECT_EQ(failed.codes, QList<int>{503});
    EXPECT_EQ(h.endpoint.transactionCount(), 0);
}

TEST(ClientTransactions, OwnerMayDropTheTransactionInsideItsHandler) {
    EndpointHarness h;
    int calls = 0;
    ClientTransaction* tsx = nullptr;
    ASSERT_EQ(h.endpoint.sendRequest(
                  request("REGISTER"),
                  [&](ClientTransaction& t, const SipMessage&) {
                      ++calls;
                      // With the handler cleared inside the 100's callback, the 200 that follows
                      // reaches no handler, so calls stays 1.
                      t.setHandler({}); // the owner goes away inside its own callback
                  },
                  &tsx),
              0);
    h.transport->receive(responseTo(*h.sentMessage(0), 100, {}), kServer);
    h.transport->receive(responseTo(*h.sentMessage(0), 200), kServer);
    EXPECT_EQ(calls, 1);
}

TEST(ClientTransactions, OverLongRequestIsNotSent) {
    EndpointHarness h;
    auto big = request("REGISTER");
    // The 4000-byte header pushes the printed request over the size limit, so sendRequest refuses
    // it without sending or keeping a transaction.
    big->addHeader("X-Padding", QByteArray(4000, 'x'));
    EXPECT_EQ(h.endpoint.sendRequest(std::move(big), {}), Status::MessageTooLong);
    EXPECT_TRUE(h.transport->sent.isEmpty());
    EXPECT_EQ(h.endpoint.transactionCount(), 0);
}

namespace {

IncomingMessage incoming(const SipMessage& message, const HostPort& source = kServer) {
    // Prints and reparses the message and pairs it with the source as a sockaddr_in, the form
    // createServerTransaction takes.
    const QByteArray bytes = message.print();
    sockaddr_in address{};
    source.toSockAddr(address);
    return IncomingMessage{SipMessage::parse(bytes.constData(), int(bytes.size())), address};
}

} // namespace

TEST(ServerTransactions, NonInviteAbsorbsAndRepeats) {
    EndpointHarness h;
    const auto bye = request("BYE", "z9hG4bKbye1");
    ServerTransaction* tsx = h.endpoint.createServerTransaction(incoming(*bye));
    ASSERT_TRUE(tsx);
    // A retransmitted BYE that arrives before any answer gets nothing back; after the 200, the
    // next one gets that 200 resent byte for byte.
    h.transport->receive(bye->print(), kServer);
    EXPECT_TRUE(h.transport->sent.isEmpty()) << "absorbed while nothing was answered";
    ASSERT_EQ(tsx->respond(h.endpoint.createResponse(*bye, 200)), 0);
    h.transport->receive(bye->print(), kServer);
    ASSERT_EQ(h.transport->sent.size(), 2);
    EXPECT_EQ(h.transport->sent[0].bytes, h.transport->sent[1].bytes);
    h.advance(64 * 500);
    EXPECT_EQ(h.endpoint.transactionCount(), 0) << "Timer J = 64*T1";
}

TEST(ServerTransactions, InviteTryingRetransmitsFinalUntilAck) {
    EndpointHarness h;
    const auto invite = request("INVITE", "z9hG4bKinv1");
    auto* tsx = h.endpoint.createServerTransaction(incoming(*invite));
    ASSERT_TRUE(tsx);
    // Creating an INVITE server transaction sends a 100 to the source at once.
    ASSERT_EQ(h.transport->sent.size(), 1);
    EXPECT_EQ(h.sentMessage(0)->statusCode(), 100);
    EXPECT_EQ(h.transport->sent[0].destination, kServer);
    int terminatedWith = 0;
    tsx->setTerminatedHandler([&](Transaction&, int code) { terminatedWith = code; });
    ASSERT_EQ(tsx->respond(h.endpoint.createResponse(*invite, 486)), 0);
    // Timer G doubles from T1 up to T2: 500, 1000, 2000 and 4000 ms give four retransmissions of
    // the 486.
    h.advance(500 + 1000 + 2000 + 4000);
    EXPECT_EQ(h.transport->sent.size(), 6) << "100, 486, then Timer G: T1, 2T1, 4T1, T2";

    auto ack = request("ACK", "z9hG4bKinv1");
    h.transport->receive(ack->print(), kServer);
    h.advance(4000);
    EXPECT_EQ(h.transport->sent.size(), 6) << "the ACK stops Timer G";
    // The terminated handler receives the final code the transaction ended with, and has not run
    // yet.
    EXPECT_EQ(terminatedWith, 0);
    h.advance(1000);
    EXPECT_EQ(terminatedWith, 486) << "Timer I = T4";

    const auto lost = request("INVITE", "z9hG4bKinv2");
    tsx = h.endpoint.createServerTransaction(incoming(*lost));
    tsx->setTerminatedHandler([&](Transaction&, int code) { terminatedWith = code; });
    tsx->respond(h.endpoint.createResponse(*lost, 603));
    // With no ACK, Timer H ends the transaction at 64*T1 and reports 408.
    h.advance(64 * 500);
    EXPECT_EQ(terminatedWith, 408) << "Timer H: no ACK";
}
