// SPDX-License-Identifier: GPL-3.0-or-later
// The registration client on a fake clock and an in-memory transport: what it sends when a
// request is replaced before its answer.
#include "VuDOZAD/Stack/sip/RegClient.h"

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
